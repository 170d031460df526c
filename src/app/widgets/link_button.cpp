/*
 * A text-only button that paints its label in a set colour. The label is underlined while hovered
 * or focused and drawn fainter while pressed. Its size hint is the text's width plus one pixel, by
 * one line of height.
 */
#include "app/widgets/link_button.h"

#include <QPainter>

namespace velkin {

LinkButton::LinkButton(const QString &text, const QColor &color, QWidget *parent)
    : QAbstractButton(parent)
    , m_color(color)
{
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // WA_Hover makes the widget repaint when the mouse enters or leaves, which is what lets the
    // underline tied to underMouse() appear and disappear.
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void LinkButton::setColor(const QColor &color)
{
    m_color = color;
    update();
}

QSize LinkButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    return QSize(metrics.horizontalAdvance(text()) + 1, metrics.height());
}

void LinkButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QFont shown = font();
    shown.setUnderline(underMouse() || hasFocus());
    painter.setFont(shown);
    QColor ink = m_color;
    if (isDown())
        ink.setAlphaF(ink.alphaF() * 0.6);
    painter.setPen(ink);
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, text());
}

} // namespace velkin
