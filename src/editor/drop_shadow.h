#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>

class QPainter;

namespace velkin {

// The blurred shadow of a rounded rectangle. The blur is the expensive part,
// so the last one is kept and reused while the card's size, corner radius and
// the device resolution stay the same (dragging an annotation, moving the
// card with the padding).
class DropShadow
{
public:
    struct Style
    {
        QColor colour;
        // Blur radius in points; the Gaussian's sigma is half of it.
        double radius = 0;
        QPointF offset;
    };

    explicit DropShadow(Style style);

    // Paints the shadow of `card` (a rectangle rounded by `cornerRadius`, in
    // the painter's coordinates) offset by the style's offset.
    void paint(QPainter &painter, const QRectF &card, double cornerRadius);

    // How many blurs were made so far.
    int blurCount() const { return m_blurCount; }

    // For views that change size continuously (the editor's preview while a
    // slider moves): a blur made at up to 1/8 octave more resolution than
    // needed is reused, stretched, instead of a new one for every size.
    // Off by default, so exported images always get the exact blur.
    void setReuseNearbyResolutions(bool reuse) { m_reuseNearby = reuse; }

private:
    struct Key
    {
        QSizeF card;
        double cornerRadius = -1;
        double deviceScale = 0;
        bool operator==(const Key &) const = default;
    };

    void render(const Key &key);

    Style m_style;
    Key m_key;
    QImage m_image;
    // Points per pixel of m_image and where its top-left lies relative to
    // the card's top-left, in points.
    double m_pointsPerPixel = 1;
    double m_margin = 0;
    int m_blurCount = 0;
    bool m_reuseNearby = false;
};

} // namespace velkin
