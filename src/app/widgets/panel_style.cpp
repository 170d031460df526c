/*
 * Maps the panel's text styles to pixel-sized copies of the application font and derives text
 * colours from a palette. Secondary and tertiary are the window text colour with its alpha
 * reduced, and orange picks its shade by how light the window colour is. setTextColor writes one
 * colour into three palette roles so that labels, buttons and edited text all use it.
 */
#include "app/widgets/panel_style.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

namespace velkin::panelstyle {

namespace {

bool isDark(const QPalette &palette)
{
    // Lightness runs from 0 to 255; a window colour below 128 counts as dark.
    return palette.color(QPalette::Window).lightness() < 128;
}

} // namespace

QFont font(TextStyle style, QFont::Weight weight)
{
    QFont result = QApplication::font();
    switch (style) {
    case TextStyle::headline:
        result.setPixelSize(14);
        // Headlines turn the default Normal into DemiBold but keep any other weight passed in; the
        // early return skips the shared setWeight below.
        result.setWeight(weight == QFont::Normal ? QFont::DemiBold : weight);
        return result;
    case TextStyle::callout:
        result.setPixelSize(12);
        break;
    case TextStyle::caption:
        result.setPixelSize(11);
        break;
    case TextStyle::caption2:
        result.setPixelSize(10);
        break;
    }
    result.setWeight(weight);
    return result;
}

void setFont(QWidget *widget, TextStyle style, QFont::Weight weight)
{
    widget->setFont(font(style, weight));
}

QColor primary(const QPalette &palette)
{
    return palette.color(QPalette::WindowText);
}

QColor secondary(const QPalette &palette)
{
    return withOpacity(primary(palette), 0.62);
}

QColor tertiary(const QPalette &palette)
{
    return withOpacity(primary(palette), 0.42);
}

QColor orange(const QPalette &palette)
{
    // Darker on light backgrounds, so that small text stays readable.
    return isDark(palette) ? QColor(255, 159, 10) : QColor(201, 102, 0);
}

QColor withOpacity(QColor color, qreal opacity)
{
    // Multiplies rather than sets, so a colour that is already translucent gets fainter still:
    // alpha 0.5 at opacity 0.62 becomes 0.31.
    color.setAlphaF(color.alphaF() * opacity);
    return color;
}

void setTextColor(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::ButtonText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

} // namespace velkin::panelstyle
