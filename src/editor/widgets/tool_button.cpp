/*
 * Draws a fixed 30 x 26 symbol button whose face follows three states, checked in order: active,
 * disabled, pressed. The glyph is tinted again on each paint through symbols::tinted.
 */
#include "editor/widgets/tool_button.h"

#include "appearance/palette.h"
#include "editor/widgets/editor_colours.h"
#include "editor/widgets/symbol_icon.h"

#include <QPainter>
#include <QPainterPath>

namespace velkin {

namespace {

// The symbol's box: a 14-point glyph with its side bearings.
constexpr int symbolSize = 17;

} // namespace

ToolButton::ToolButton(const QString &symbol, const QString &label, QWidget *parent)
    : QAbstractButton(parent)
    , m_symbol(symbol)
{
    setToolTip(label);
    setAccessibleName(label);
    setFixedSize(30, 26);
    // Clicking never moves keyboard focus onto the button.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
}

void ToolButton::setActive(bool active)
{
    // Setting the state it already has returns before update(), so no repaint is scheduled.
    if (m_active == active)
        return;
    m_active = active;
    update();
}

void ToolButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor ink = palette::adaptiveInk();
    if (m_active) {
        QPainterPath face;
        face.addRoundedRect(QRectF(rect()), 6, 6);
        painter.fillPath(face, palette::tealAccent());
        // Active wins over disabled and pressed, giving a white glyph on the accent face.
        ink = Qt::white;
    } else if (!isEnabled()) {
        ink = editorColours::withAlpha(editorColours::secondary(palette()), 0.4);
    } else if (isDown()) {
        QPainterPath face;
        face.addRoundedRect(QRectF(rect()), 6, 6);
        painter.fillPath(face, editorColours::withAlpha(ink, 0.12));
    }
    const QPixmap glyph
        = symbols::tinted(m_symbol, QSize(symbolSize, symbolSize), ink, painter.device()->devicePixelRatioF());
    const QRectF target(
        QPointF((width() - symbolSize) / 2.0, (height() - symbolSize) / 2.0), QSizeF(symbolSize, symbolSize));
    painter.drawPixmap(target, glyph, QRectF(glyph.rect()));
}

} // namespace velkin
