#pragma once

#include <QColor>
#include <QFont>

class QPalette;
class QWidget;

namespace velkin::panelstyle {

// The text styles the panel uses, as pixel-sized fonts.
enum class TextStyle
{
    headline,
    callout,
    caption,
    caption2,
};

QFont font(TextStyle style, QFont::Weight weight = QFont::Normal);
void setFont(QWidget *widget, TextStyle style, QFont::Weight weight = QFont::Normal);

// Text of the palette at the strengths of secondary and tertiary text.
QColor primary(const QPalette &palette);
QColor secondary(const QPalette &palette);
QColor tertiary(const QPalette &palette);
// Warnings: the notice and the recorder's messages.
QColor orange(const QPalette &palette);

// `color` with its alpha multiplied by `opacity`.
QColor withOpacity(QColor color, qreal opacity);

// Sets the widget's text colour.
void setTextColor(QWidget *widget, const QColor &color);

} // namespace velkin::panelstyle
