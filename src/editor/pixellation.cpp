/*
 * Builds the block image used for redaction. The image is converted to premultiplied ARGB and
 * walked one band of blockSize rows at a time. Each block's channels are summed across the band,
 * the sums become rounded averages, and each average is written back over its block. Blocks at the
 * right and bottom edges are cut short and are averaged over only the pixels they hold.
 */
#include "editor/pixellation.h"

#include <algorithm>
#include <vector>

namespace velkin {

int pixellationBlockSize(int pixelWidth)
{
    // For example, an image 2400 pixels wide gives 30, and any width under 880 gives 10.
    return std::max(10, pixelWidth / 80);
}

std::optional<QImage> pixellate(const QImage &image, int blockSize)
{
    if (image.isNull() || blockSize < 1)
        return std::nullopt;
    // Averaging premultiplied values keeps transparent pixels from darkening
    // their neighbours' colours.
    QImage result = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return std::nullopt;

    const int width = result.width();
    const int height = result.height();
    // There are four running sums per block column: alpha, red, green and blue. The column count
    // rounds up so a partial block at the right edge gets its own slot; a width of 25 with blocks
    // of 10 gives 3 columns.
    std::vector<quint64> sums(static_cast<size_t>((width + blockSize - 1) / blockSize) * 4);

    for (int top = 0; top < height; top += blockSize) {
        const int bottom = std::min(top + blockSize, height);
        // The sums are reset for each band, because a block spans only the rows of its band.
        std::fill(sums.begin(), sums.end(), 0);
        for (int y = top; y < bottom; ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(result.constScanLine(y));
            quint64 *sum = sums.data();
            for (int left = 0; left < width; left += blockSize, sum += 4) {
                const int right = std::min(left + blockSize, width);
                quint32 alpha = 0, red = 0, green = 0, blue = 0;
                for (int x = left; x < right; ++x) {
                    const QRgb pixel = line[x];
                    alpha += qAlpha(pixel);
                    red += qRed(pixel);
                    green += qGreen(pixel);
                    blue += qBlue(pixel);
                }
                sum[0] += alpha;
                sum[1] += red;
                sum[2] += green;
                sum[3] += blue;
            }
        }
        std::vector<QRgb> colours(sums.size() / 4);
        for (size_t block = 0; block < colours.size(); ++block) {
            const int left = static_cast<int>(block) * blockSize;
            // This is the block's pixel count, which is smaller at the edges. In a 25 by 15 image
            // with blocks of 10, the bottom-right block is 5 by 5 = 25 pixels.
            const quint64 count = quint64(std::min(left + blockSize, width) - left) * quint64(bottom - top);
            const quint64 *sum = &sums[block * 4];
            // Adding half the count before dividing rounds to the nearest value instead of down.
            auto average = [count](quint64 value) { return static_cast<int>((value + count / 2) / count); };
            colours[block] = qRgba(average(sum[1]), average(sum[2]), average(sum[3]), average(sum[0]));
        }
        for (int y = top; y < bottom; ++y) {
            auto *line = reinterpret_cast<QRgb *>(result.scanLine(y));
            for (size_t block = 0; block < colours.size(); ++block) {
                const int left = static_cast<int>(block) * blockSize;
                std::fill(line + left, line + std::min(left + blockSize, width), colours[block]);
            }
        }
    }
    // The result counts as one pixel per point, whatever the input's ratio.
    result.setDevicePixelRatio(1);
    return result;
}

} // namespace velkin
