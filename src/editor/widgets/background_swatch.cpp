#include "editor/widgets/background_swatch.h"

#include "editor/checkerboard.h"
#include "editor/widgets/editor_colours.h"
#include "support/palette.h"

#include <QPainter>
#include <QPainterPath>

namespace velkin {

BackgroundSwatch::BackgroundSwatch(BackgroundPreset preset, QWidget *parent)
    : QAbstractButton(parent)
    , m_preset(preset)
{
    setObjectName(rawValue(preset));
    setToolTip(displayName(preset));
    setAccessibleName(displayName(preset));
    setFixedSize(26, 26);
    setFocusPolicy(Qt::NoFocus);
}

void BackgroundSwatch::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

void BackgroundSwatch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF face(rect());
    QPainterPath shape;
    shape.addRoundedRect(face, 6, 6);
    painter.save();
    painter.setClipPath(shape);
    if (m_preset == BackgroundPreset::transparent)
        Checkerboard::paint(painter, face);
    else
        fillBackground(painter, m_preset, face);
    painter.restore();

    // The border lies inside the face.
    const double width = m_selected ? 2 : 1;
    const QColor colour
        = m_selected ? palette::tealAccent() : editorColours::withAlpha(editorColours::primary(palette()), 0.15);
    QPainterPath border;
    const QRectF inner = face.adjusted(width / 2, width / 2, -width / 2, -width / 2);
    border.addRoundedRect(inner, 6 - width / 2, 6 - width / 2);
    painter.setPen(QPen(colour, width));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(border);
}

} // namespace velkin
