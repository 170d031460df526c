#include "recognition/ocr_image_preparation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <vector>

namespace velkin {

namespace {

struct Grid
{
    int width;
    int height;
    size_t index(int x, int y) const { return size_t(y) * size_t(width) + size_t(x); }
    size_t size() const { return size_t(width) * size_t(height); }
};

class DisjointSets
{
public:
    explicit DisjointSets(size_t n)
        : m_parent(n)
    {
        std::iota(m_parent.begin(), m_parent.end(), 0u);
    }
    uint32_t find(uint32_t i)
    {
        while (m_parent[i] != i) {
            m_parent[i] = m_parent[m_parent[i]];
            i = m_parent[i];
        }
        return i;
    }
    void unite(uint32_t a, uint32_t b)
    {
        a = find(a);
        b = find(b);
        if (a != b)
            m_parent[std::max(a, b)] = std::min(a, b);
    }

private:
    std::vector<uint32_t> m_parent;
};

// Pixels whose 3x3 neighbourhood varies by at most `tolerance` grey levels.
std::vector<uint8_t> flatPixels(const QImage &grey, const Grid &grid, int tolerance)
{
    std::vector<uint8_t> flat(grid.size(), 0);
    for (int y = 0; y < grid.height; ++y) {
        for (int x = 0; x < grid.width; ++x) {
            int low = 255, high = 0;
            for (int dy = -1; dy <= 1; ++dy) {
                const int yy = std::clamp(y + dy, 0, grid.height - 1);
                const uchar *line = grey.constScanLine(yy);
                for (int dx = -1; dx <= 1; ++dx) {
                    const int g = line[std::clamp(x + dx, 0, grid.width - 1)];
                    low = std::min(low, g);
                    high = std::max(high, g);
                }
            }
            flat[grid.index(x, y)] = high - low <= tolerance;
        }
    }
    return flat;
}

// Chessboard distance of each flat pixel to the nearest pixel that is not
// flat (or to the image border), capped at 255.
std::vector<uint8_t> flatDepth(const std::vector<uint8_t> &flat, const Grid &grid)
{
    std::vector<uint8_t> depth(grid.size(), 0);
    auto at = [&](int x, int y) -> int {
        if (x < 0 || y < 0 || x >= grid.width || y >= grid.height)
            return 0;
        return depth[grid.index(x, y)];
    };
    for (int y = 0; y < grid.height; ++y) {
        for (int x = 0; x < grid.width; ++x) {
            if (!flat[grid.index(x, y)])
                continue;
            const int d = std::min({at(x - 1, y), at(x - 1, y - 1), at(x, y - 1), at(x + 1, y - 1)}) + 1;
            depth[grid.index(x, y)] = uint8_t(std::min(d, 255));
        }
    }
    for (int y = grid.height - 1; y >= 0; --y) {
        for (int x = grid.width - 1; x >= 0; --x) {
            if (!flat[grid.index(x, y)])
                continue;
            const int d = std::min({at(x + 1, y) + 1, at(x + 1, y + 1) + 1, at(x, y + 1) + 1, at(x - 1, y + 1) + 1,
                int(depth[grid.index(x, y)])});
            depth[grid.index(x, y)] = uint8_t(std::min(d, 255));
        }
    }
    return depth;
}

// Marks the fills: connected flat areas (neighbours within `tolerance`, so a
// gentle gradient is one area) that somewhere are at least `thickness` pixels
// away from anything that is not flat. Strokes of text never are.
std::vector<uint8_t> fillPixels(const QImage &grey, const Grid &grid, int tolerance, int thickness)
{
    const std::vector<uint8_t> flat = flatPixels(grey, grid, tolerance);
    const std::vector<uint8_t> depth = flatDepth(flat, grid);
    DisjointSets sets(grid.size());
    for (int y = 0; y < grid.height; ++y) {
        const uchar *line = grey.constScanLine(y);
        const uchar *above = y > 0 ? grey.constScanLine(y - 1) : nullptr;
        for (int x = 0; x < grid.width; ++x) {
            const size_t i = grid.index(x, y);
            if (!flat[i])
                continue;
            if (x > 0 && flat[i - 1] && std::abs(line[x] - line[x - 1]) <= tolerance)
                sets.unite(uint32_t(i), uint32_t(i - 1));
            if (above && flat[i - size_t(grid.width)] && std::abs(line[x] - above[x]) <= tolerance)
                sets.unite(uint32_t(i), uint32_t(i - size_t(grid.width)));
        }
    }
    std::vector<uint8_t> deepest(grid.size(), 0);
    for (size_t i = 0; i < grid.size(); ++i) {
        if (flat[i]) {
            const uint32_t root = sets.find(uint32_t(i));
            deepest[root] = std::max(deepest[root], depth[i]);
        }
    }
    std::vector<uint8_t> fill(grid.size(), 0);
    for (size_t i = 0; i < grid.size(); ++i)
        fill[i] = flat[i] && deepest[sets.find(uint32_t(i))] >= thickness;
    return fill;
}

// The background of every pixel: the grey of the nearest fill pixel (breadth
// first from all fills at once). Without any fill the whole image is page.
std::vector<int16_t> nearestFillGrey(const QImage &grey, const Grid &grid, const std::vector<uint8_t> &fill)
{
    std::vector<int16_t> background(grid.size(), -1);
    std::vector<uint32_t> queue;
    queue.reserve(grid.size());
    for (int y = 0; y < grid.height; ++y) {
        const uchar *line = grey.constScanLine(y);
        for (int x = 0; x < grid.width; ++x) {
            const size_t i = grid.index(x, y);
            if (fill[i]) {
                background[i] = line[x];
                queue.push_back(uint32_t(i));
            }
        }
    }
    for (size_t head = 0; head < queue.size(); ++head) {
        const uint32_t i = queue[head];
        const int x = int(i % uint32_t(grid.width)), y = int(i / uint32_t(grid.width));
        const auto visit = [&](int nx, int ny) {
            if (nx < 0 || ny < 0 || nx >= grid.width || ny >= grid.height)
                return;
            const size_t n = grid.index(nx, ny);
            if (background[n] >= 0)
                return;
            background[n] = background[i];
            queue.push_back(uint32_t(n));
        };
        visit(x - 1, y);
        visit(x + 1, y);
        visit(x, y - 1);
        visit(x, y + 1);
    }
    return background;
}

// Rules, frames and grids (table lines, the borders of fields and buttons,
// separators) are drawn the same way as strokes, but the recogniser takes a
// frame around a word for letters. Every connected shape of ink that holds a
// straight horizontal or vertical run of `length` pixels is erased, with the
// pixel around it: letters never hold such runs, frames and grids always do.
void eraseRules(QImage &ink, const Grid &grid, int length)
{
    std::vector<uint8_t> dark(grid.size(), 0);
    for (int y = 0; y < grid.height; ++y) {
        const uchar *line = ink.constScanLine(y);
        for (int x = 0; x < grid.width; ++x)
            dark[grid.index(x, y)] = line[x] < 128;
    }
    std::vector<uint8_t> rule(grid.size(), 0);
    for (int y = 0; y < grid.height; ++y) {
        int run = 0;
        for (int x = 0; x <= grid.width; ++x) {
            if (x < grid.width && dark[grid.index(x, y)]) {
                ++run;
                continue;
            }
            if (run >= length) {
                for (int k = x - run; k < x; ++k)
                    rule[grid.index(k, y)] = 1;
            }
            run = 0;
        }
    }
    for (int x = 0; x < grid.width; ++x) {
        int run = 0;
        for (int y = 0; y <= grid.height; ++y) {
            if (y < grid.height && dark[grid.index(x, y)]) {
                ++run;
                continue;
            }
            if (run >= length) {
                for (int k = y - run; k < y; ++k)
                    rule[grid.index(x, k)] = 1;
            }
            run = 0;
        }
    }

    // Flood the shapes that hold a rule, from the rules outwards.
    std::vector<uint32_t> queue;
    for (size_t i = 0; i < grid.size(); ++i) {
        if (rule[i])
            queue.push_back(uint32_t(i));
    }
    if (queue.empty())
        return;
    for (size_t head = 0; head < queue.size(); ++head) {
        const uint32_t i = queue[head];
        const int x = int(i % uint32_t(grid.width)), y = int(i / uint32_t(grid.width));
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const int nx = x + dx, ny = y + dy;
                if (nx < 0 || ny < 0 || nx >= grid.width || ny >= grid.height)
                    continue;
                const size_t n = grid.index(nx, ny);
                if (dark[n] && !rule[n]) {
                    rule[n] = 1;
                    queue.push_back(uint32_t(n));
                }
            }
        }
    }
    for (int y = 0; y < grid.height; ++y) {
        for (int x = 0; x < grid.width; ++x) {
            if (!rule[grid.index(x, y)])
                continue;
            for (int dy = -1; dy <= 1; ++dy) {
                const int ny = y + dy;
                if (ny < 0 || ny >= grid.height)
                    continue;
                uchar *line = ink.scanLine(ny);
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx;
                    if (nx >= 0 && nx < grid.width)
                        line[nx] = 255;
                }
            }
        }
    }
}

} // namespace

int recognitionUpscale(const QSize &size, const OcrPreparation &options)
{
    const double megapixels = double(size.width()) * double(size.height()) / 1e6;
    int factor = std::max(1, options.upscale);
    while (factor > 1 && megapixels * factor * factor > options.maximumMegapixels)
        --factor;
    return factor;
}

QImage prepareForRecognition(const QImage &image, const OcrPreparation &options)
{
    if (image.isNull() || image.width() < 1 || image.height() < 1)
        return {};
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    const Grid grid {grey.width(), grey.height()};
    const std::vector<uint8_t> fill = fillPixels(grey, grid, options.flatTolerance, options.fillThickness);
    const std::vector<int16_t> background = nearestFillGrey(grey, grid, fill);

    // Ink is whatever stands out from its background, lighter or darker.
    const double low = options.faintContrast, high = std::max(options.faintContrast + 1, options.fullContrast);
    QImage ink(grid.width, grid.height, QImage::Format_Grayscale8);
    for (int y = 0; y < grid.height; ++y) {
        const uchar *in = grey.constScanLine(y);
        uchar *out = ink.scanLine(y);
        for (int x = 0; x < grid.width; ++x) {
            const int bg = background[grid.index(x, y)];
            const double contrast = bg < 0 ? 0.0 : std::abs(int(in[x]) - bg);
            const double darkness = std::clamp((contrast - low) / (high - low), 0.0, 1.0);
            out[x] = static_cast<uchar>(std::lround(255 * (1 - darkness)));
        }
    }

    if (options.ruleLength > 0)
        eraseRules(ink, grid, options.ruleLength);

    const int factor = recognitionUpscale(grey.size(), options);
    if (factor == 1)
        return ink;
    return ink.scaled(grid.width * factor, grid.height * factor, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace velkin
