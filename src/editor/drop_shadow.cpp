/*
 * Draws the shadow of a rounded card. render fills the card's shape into an 8-bit alpha image,
 * blurs it with three box passes that approximate a Gaussian, and tints the result with the
 * style's colour. paint works out the device scale and re-renders only when the Key (card size,
 * corner radius and scale) changes. It then draws the cached image, placed using the m_margin and
 * m_pointsPerPixel that render set.
 */
#include "editor/drop_shadow.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace velkin {

namespace {

// Widths of three box blurs whose sequence approximates a Gaussian of `sigma`.
std::array<int, 3> boxWidthsForGaussian(double sigma)
{
    constexpr int passes = 3;
    // ideal is the box width whose three passes give the wanted variance; lower is the odd width
    // at or below it, and m is how many passes use lower. Example: sigma 4 gives ideal √65 ≈ 8.06,
    // lower 7 and upper 9. m = (192 − 147 − 84 − 9) / (−32) = 1.5, which rounds to 2, giving
    // widths 7, 7 and 9.
    const double ideal = std::sqrt(12 * sigma * sigma / passes + 1);
    int lower = static_cast<int>(std::floor(ideal));
    if (lower % 2 == 0)
        --lower;
    const int upper = lower + 2;
    const double m
        = (12 * sigma * sigma - passes * lower * lower - 4 * passes * lower - 3 * passes) / (-4.0 * lower - 4);
    const int lowerCount = static_cast<int>(std::lround(m));
    std::array<int, 3> widths {};
    for (int i = 0; i < passes; ++i)
        widths[i] = i < lowerCount ? lower : upper;
    return widths;
}

// One box pass over `count` values spaced `stride` apart; outside is zero.
void boxPass(const float *in, float *out, int count, int stride, int radius)
{
    // Keeps a running sum over the window from i − radius to i + radius, adding the entering value
    // and dropping the leaving one, so a pass costs time linear in count. Positions outside 0 to
    // count − 1 count as zero, which fades the edges. The divisor is always the full window width.
    const float scale = 1.0f / float(2 * radius + 1);
    float sum = 0;
    // The first window covers 0 to radius, cut short when count is smaller.
    for (int i = 0; i <= std::min(radius, count - 1); ++i)
        sum += in[i * stride];
    for (int i = 0; i < count; ++i) {
        out[i * stride] = sum * scale;
        const int entering = i + radius + 1;
        const int leaving = i - radius;
        if (entering < count)
            sum += in[entering * stride];
        if (leaving >= 0)
            sum -= in[leaving * stride];
    }
}

void gaussianBlur(std::vector<float> &values, int width, int height, double sigma)
{
    if (sigma <= 0)
        return;
    std::vector<float> scratch(values.size());
    for (int boxWidth : boxWidthsForGaussian(sigma)) {
        const int radius = (boxWidth - 1) / 2;
        // Width 1 has radius 0 and would leave the values unchanged, so it is skipped; small
        // sigmas, such as 0.5, produce it.
        if (radius < 1)
            continue;
        // Rows blur from values into scratch, and columns blur from scratch back into values, so
        // each box width ends with its result in values.
        for (int y = 0; y < height; ++y)
            boxPass(&values[size_t(y) * width], &scratch[size_t(y) * width], width, 1, radius);
        for (int x = 0; x < width; ++x)
            boxPass(&scratch[size_t(x)], &values[size_t(x)], height, width, radius);
    }
}

} // namespace

DropShadow::DropShadow(Style style)
    : m_style(std::move(style))
{
}

void DropShadow::paint(QPainter &painter, const QRectF &card, double cornerRadius)
{
    if (m_style.colour.alpha() == 0 || card.isEmpty())
        return;
    const QTransform device = painter.deviceTransform();
    // The square root of the determinant's magnitude is the linear scale: a painter scaled by 2 on
    // both axes has determinant 4 and deviceScale 2. The check on the next line also turns away
    // NaN.
    double deviceScale = std::sqrt(std::abs(device.determinant()));
    if (!(deviceScale > 0))
        return;
    if (m_reuseNearby)
        deviceScale = std::exp2(std::ceil(std::log2(deviceScale) * 8) / 8);
    const Key key {card.size(), cornerRadius, deviceScale};
    // A matching key with a null image means the last render produced nothing, so the render is
    // tried again.
    if (!(key == m_key) || m_image.isNull())
        render(key);
    if (m_image.isNull())
        return;

    // The image covers the card plus m_margin on every side, so its top-left lies m_margin before
    // the card's. Its pixel size is converted back to points.
    const QRectF target(card.x() - m_margin + m_style.offset.x(), card.y() - m_margin + m_style.offset.y(),
        m_image.width() * m_pointsPerPixel, m_image.height() * m_pointsPerPixel);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, m_image);
    painter.restore();
}

void DropShadow::render(const Key &key)
{
    m_key = key;
    ++m_blurCount;
    const double sigmaPoints = m_style.radius / 2;
    const double sigmaDevice = sigmaPoints * key.deviceScale;
    // A wide blur is smooth: compute it on a coarser grid (about three pixels
    // of sigma) and let the painter stretch it back. Same look, a fraction of
    // the work for large cards at high resolution.
    const double coarsening = std::max(1.0, std::floor(sigmaDevice / 3));
    const double pixelsPerPoint = key.deviceScale / coarsening;
    const double sigmaPixels = sigmaPoints * pixelsPerPoint;
    // Three sigma, plus one point, of empty border around the card on every side.
    m_margin = std::ceil(3 * sigmaPoints) + 1;
    m_pointsPerPixel = 1 / pixelsPerPoint;

    const int width = static_cast<int>(std::ceil((key.card.width() + 2 * m_margin) * pixelsPerPoint));
    const int height = static_cast<int>(std::ceil((key.card.height() + 2 * m_margin) * pixelsPerPoint));
    // A null image leaves nothing to draw; paint checks for that after render.
    QImage shape(width, height, QImage::Format_Alpha8);
    if (shape.isNull()) {
        m_image = QImage();
        return;
    }
    // A new QImage's pixels are not initialised, so the background is cleared to zero coverage
    // first.
    shape.fill(0);
    {
        // The painter is scoped so it finishes before the pixels are read.
        QPainter painter(&shape);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(pixelsPerPoint, pixelsPerPoint);
        QPainterPath path;
        path.addRoundedRect(QRectF(QPointF(m_margin, m_margin), key.card), key.cornerRadius, key.cornerRadius);
        painter.fillPath(path, Qt::black);
    }

    // Scan lines may be padded, so each row is copied on its own into a tightly packed float
    // buffer.
    std::vector<float> alpha(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        const uchar *line = shape.constScanLine(y);
        std::copy(line, line + width, alpha.begin() + ptrdiff_t(y) * width);
    }
    gaussianBlur(alpha, width, height, sigmaPixels);

    m_image = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
    const float opacity = float(m_style.colour.alphaF());
    const QColor colour = m_style.colour;
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(m_image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // Blurred coverage (0 to 255) times the colour's alpha, clamped to 0 to 1, becomes the
            // pixel's alpha. qPremultiply then scales the colour channels to suit the
            // premultiplied format.
            const float a = std::clamp(alpha[size_t(y) * width + x] * opacity / 255.0f, 0.0f, 1.0f);
            line[x] = qPremultiply(qRgba(colour.red(), colour.green(), colour.blue(), int(std::lround(a * 255))));
        }
    }
}

} // namespace velkin
