/*
 * Draws a background preset as a rounded swatch button. When selected, it adds an accent border
 * with a second line inside it, whose colour is chosen by contrast with the preset's average
 * colour. The average comes from painting the preset into a small image the same way the swatch
 * paints itself.
 */
#include "editor/widgets/background_swatch.h"

#include "appearance/palette.h"
#include "editor/checkerboard.h"
#include "editor/widgets/editor_colours.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace velkin {

namespace {

// Relative luminance of an sRGB colour: each channel is linearised, then weighted by its share of
// perceived brightness.
double luminance(const QColor &colour)
{
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

// The swatch's colour on average, as it shows in the swatch.
QColor averageFill(BackgroundPreset preset)
{
    // Starting from white means anything the preset leaves uncovered averages in as white.
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    if (preset == BackgroundPreset::transparent)
        Checkerboard::paint(painter, QRectF(image.rect()));
    else
        fillBackground(painter, preset, QRectF(image.rect()));
    painter.end();
    double red = 0, green = 0, blue = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            red += pixel.redF();
            green += pixel.greenF();
            blue += pixel.blueF();
        }
    }
    const double count = double(image.width()) * image.height();
    return QColor::fromRgbF(float(red / count), float(green / count), float(blue / count));
}

} // namespace

QColor BackgroundSwatch::ringLineOn(BackgroundPreset preset)
{
    // White or near black, whichever stands out more from the swatch.
    const double fill = luminance(averageFill(preset));
    const QColor dark(16, 24, 32);
    // Contrast ratios are (lighter + 0.05) / (darker + 0.05), with white at luminance 1. A fill of
    // 0.5 gives about 1.9 against white and about 9 against the dark colour, so the dark line
    // wins. Ties go to white.
    const double onWhite = 1.05 / (fill + 0.05);
    const double onDark = (fill + 0.05) / (luminance(dark) + 0.05);
    return onWhite >= onDark ? QColor(Qt::white) : dark;
}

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
    // Clipped to the rounded face, then restored so the border is not clipped.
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
    // Inset by half the pen width so the whole stroke lies inside the face; the radius is cut by
    // the same amount so the corners stay concentric.
    const QRectF inner = face.adjusted(width / 2, width / 2, -width / 2, -width / 2);
    border.addRoundedRect(inner, 6 - width / 2, 6 - width / 2);
    painter.setPen(QPen(colour, width));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(border);
    if (!m_selected)
        return;
    // The accent alone fades into a swatch of the accent's colour, and a light
    // one into a light window: a line that stands out from the swatch runs
    // inside it.
    const double line = 1.5;
    // The line sits just inside the border: with the selected width of 2 and a line of 1.5, its
    // centre is 2.75 in and its radius 3.25.
    const double inset = width + line / 2;
    QPainterPath inside;
    inside.addRoundedRect(face.adjusted(inset, inset, -inset, -inset), 6 - inset, 6 - inset);
    painter.setPen(QPen(ringLineOn(m_preset), line));
    painter.drawPath(inside);
}

} // namespace velkin
