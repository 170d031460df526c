/*
 * Builds the dark palette by setting window, base, text, button, tooltip and bevel colours on a
 * default palette; any role not set here keeps its default colour.
 */
#pragma once

// The dark palette the screenshot tools render with, as a dark desktop theme
// gives it.

#include <QPalette>

inline QPalette darkPalette()
{
    QPalette dark;
    const QColor window(40, 42, 46), base(30, 32, 35), text(232, 234, 237);
    dark.setColor(QPalette::Window, window);
    dark.setColor(QPalette::WindowText, text);
    dark.setColor(QPalette::Base, base);
    // Alternate rows use the window colour rather than the base colour.
    dark.setColor(QPalette::AlternateBase, window);
    dark.setColor(QPalette::Text, text);
    dark.setColor(QPalette::Button, window);
    dark.setColor(QPalette::ButtonText, text);
    dark.setColor(QPalette::ToolTipBase, base);
    dark.setColor(QPalette::ToolTipText, text);
    dark.setColor(QPalette::PlaceholderText, QColor(140, 144, 150));
    dark.setColor(QPalette::Light, QColor(70, 72, 76));
    dark.setColor(QPalette::Midlight, QColor(58, 60, 64));
    dark.setColor(QPalette::Mid, QColor(50, 52, 56));
    dark.setColor(QPalette::Dark, QColor(20, 21, 23));
    dark.setColor(QPalette::Shadow, Qt::black);
    return dark;
}
