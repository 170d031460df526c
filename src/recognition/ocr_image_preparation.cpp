#include "recognition/ocr_image_preparation.h"

#include <algorithm>
#include <climits>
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

// Taller shapes are pictures, not letters, at any screen scale.
constexpr int largestLetter = 120;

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

// The lowest and highest fill grey within `radius` pixels of every pixel
// (-1 where there is no fill that near): separable running minimum and
// maximum, rows then columns.
struct FillRange
{
    std::vector<int16_t> low;
    std::vector<int16_t> high;
};

FillRange nearbyFillRange(const QImage &grey, const Grid &grid, const std::vector<uint8_t> &fill, int radius)
{
    constexpr int16_t none = -1;
    std::vector<int16_t> rowLow(grid.size(), none), rowHigh(grid.size(), none);
    for (int y = 0; y < grid.height; ++y) {
        const uchar *line = grey.constScanLine(y);
        for (int x = 0; x < grid.width; ++x) {
            int16_t low = none, high = none;
            for (int k = std::max(0, x - radius); k <= std::min(grid.width - 1, x + radius); ++k) {
                if (!fill[grid.index(k, y)])
                    continue;
                const int16_t g = line[k];
                low = low == none ? g : std::min(low, g);
                high = std::max(high, g);
            }
            rowLow[grid.index(x, y)] = low;
            rowHigh[grid.index(x, y)] = high;
        }
    }
    FillRange range {std::vector<int16_t>(grid.size(), none), std::vector<int16_t>(grid.size(), none)};
    for (int y = 0; y < grid.height; ++y) {
        for (int x = 0; x < grid.width; ++x) {
            int16_t low = none, high = none;
            for (int k = std::max(0, y - radius); k <= std::min(grid.height - 1, y + radius); ++k) {
                const size_t n = grid.index(x, k);
                if (rowLow[n] != none)
                    low = low == none ? rowLow[n] : std::min(low, rowLow[n]);
                high = std::max(high, rowHigh[n]);
            }
            range.low[grid.index(x, y)] = low;
            range.high[grid.index(x, y)] = high;
        }
    }
    return range;
}

// Rules, frames and grids (table lines, the borders of fields and buttons,
// separators) are drawn the same way as strokes, but the recogniser takes a
// frame around a word for letters. Every connected shape of ink that holds a
// straight horizontal or vertical run of `length` pixels is erased, with the
// pixel around it: letters never hold such runs, frames and grids always do.
void eraseRules(QImage &ink, const Grid &grid, int length)
{
    // Light grey grid lines on a shaded header come out as faint ink: they
    // count as much as dark ones.
    constexpr int ruleInk = 200;
    std::vector<uint8_t> dark(grid.size(), 0);
    for (int y = 0; y < grid.height; ++y) {
        const uchar *line = ink.constScanLine(y);
        for (int x = 0; x < grid.width; ++x)
            dark[grid.index(x, y)] = line[x] < ruleInk;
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

QList<QRect> letterShapes(const QImage &ink)
{
    if (ink.isNull())
        return {};
    const QImage page
        = ink.format() == QImage::Format_Grayscale8 ? ink : ink.convertToFormat(QImage::Format_Grayscale8);
    const Grid grid {page.width(), page.height()};
    // Connected shapes of ink, eight neighbours each.
    DisjointSets sets(grid.size());
    std::vector<uint8_t> dark(grid.size(), 0);
    for (int y = 0; y < grid.height; ++y) {
        const uchar *line = page.constScanLine(y);
        for (int x = 0; x < grid.width; ++x) {
            if (line[x] >= 128)
                continue;
            const size_t i = grid.index(x, y);
            dark[i] = 1;
            if (x > 0 && dark[i - 1])
                sets.unite(uint32_t(i), uint32_t(i - 1));
            if (y > 0) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx;
                    if (nx >= 0 && nx < grid.width && dark[grid.index(nx, y - 1)])
                        sets.unite(uint32_t(i), uint32_t(grid.index(nx, y - 1)));
                }
            }
        }
    }
    struct Box
    {
        int top = INT32_MAX, bottom = -1, left = INT32_MAX, right = -1;
    };
    std::vector<Box> boxes;
    std::vector<int32_t> boxOf(grid.size(), -1);
    for (int y = 0; y < grid.height; ++y) {
        for (int x = 0; x < grid.width; ++x) {
            const size_t i = grid.index(x, y);
            if (!dark[i])
                continue;
            const uint32_t root = sets.find(uint32_t(i));
            if (boxOf[root] < 0) {
                boxOf[root] = int32_t(boxes.size());
                boxes.emplace_back();
            }
            Box &box = boxes[size_t(boxOf[root])];
            box.top = std::min(box.top, y);
            box.bottom = std::max(box.bottom, y);
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x);
        }
    }
    // Letters and digits: neither specks (dots, commas) nor long shapes
    // (underlines, joined words, pictures).
    QList<QRect> shapes;
    for (const Box &box : boxes) {
        const int height = box.bottom - box.top + 1, width = box.right - box.left + 1;
        if (height >= 4 && height <= largestLetter && width <= 2 * height)
            shapes.append(QRect(box.left, box.top, width, height));
    }
    return shapes;
}

int typicalLetterHeight(const QList<QRect> &shapes)
{
    if (shapes.isEmpty())
        return 0;
    std::vector<int> heights;
    heights.reserve(size_t(shapes.size()));
    for (const QRect &shape : shapes)
        heights.push_back(shape.height());
    std::nth_element(heights.begin(), heights.begin() + ptrdiff_t(heights.size() / 2), heights.end());
    return heights[heights.size() / 2];
}

bool holdsLetterPair(QList<QRect> shapes)
{
    std::sort(shapes.begin(), shapes.end(), [](const QRect &a, const QRect &b) { return a.left() < b.left(); });
    for (qsizetype i = 0; i < shapes.size(); ++i) {
        const QRect &a = shapes.at(i);
        for (qsizetype j = i + 1; j < shapes.size(); ++j) {
            const QRect &b = shapes.at(j);
            const int tallest = std::max(a.height(), b.height()), shortest = std::min(a.height(), b.height());
            const int gap = b.left() - a.right() - 1;
            if (5 * gap > 2 * largestLetter)
                break; // every later shape starts further right still
            if (5 * gap > 2 * tallest || 2 * shortest < tallest)
                continue;
            const int overlap = std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top()) + 1;
            if (2 * overlap >= shortest)
                return true;
        }
    }
    return false;
}

double recognitionScale(const QSize &size, int letterHeight, const OcrPreparation &options)
{
    double factor = letterHeight > 0 ? options.letterHeight / letterHeight : options.maximumUpscale;
    factor = std::clamp(factor, 1.0, std::max(1.0, options.maximumUpscale));
    const double megapixels = double(size.width()) * double(size.height()) / 1e6;
    if (megapixels * factor * factor > options.maximumMegapixels)
        factor = std::max(1.0, std::sqrt(options.maximumMegapixels / std::max(megapixels, 1e-9)));
    return factor;
}

RecognitionPage prepareForRecognition(const QImage &image, const OcrPreparation &options)
{
    if (image.isNull() || image.width() < 1 || image.height() < 1)
        return {};
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    const Grid grid {grey.width(), grey.height()};
    const std::vector<uint8_t> fill = fillPixels(grey, grid, options.flatTolerance, options.fillThickness);
    const std::vector<int16_t> background = nearestFillGrey(grey, grid, fill);
    // Where two fills of different grey meet (the rounded corner of a button,
    // a hill against the sky, a swatch on a page) the smoothed edge between
    // them stands out from both fills but is no stroke: a pixel near two
    // different fills whose grey lies between theirs is page.
    const FillRange nearby = nearbyFillRange(grey, grid, fill, options.edgeRadius);

    // Ink is whatever stands out from its background, lighter or darker.
    const double faint = options.faintContrast, full = std::max(options.faintContrast + 1, options.fullContrast);
    QImage ink(grid.width, grid.height, QImage::Format_Grayscale8);
    for (int y = 0; y < grid.height; ++y) {
        const uchar *in = grey.constScanLine(y);
        uchar *out = ink.scanLine(y);
        for (int x = 0; x < grid.width; ++x) {
            const size_t i = grid.index(x, y);
            const int bg = background[i];
            const int low = nearby.low[i], high = nearby.high[i];
            const bool fillEdge = low >= 0 && high - low > 2 * options.flatTolerance
                && in[x] >= low - options.flatTolerance && in[x] <= high + options.flatTolerance;
            const double contrast = bg < 0 || fillEdge ? 0.0 : std::abs(int(in[x]) - bg);
            const double darkness = std::clamp((contrast - faint) / (full - faint), 0.0, 1.0);
            out[x] = static_cast<uchar>(std::lround(255 * (1 - darkness)));
        }
    }

    if (options.ruleLength > 0)
        eraseRules(ink, grid, options.ruleLength);

    const QList<QRect> letters = letterShapes(ink);
    const bool mayHoldText = holdsLetterPair(letters);
    const double factor = recognitionScale(grey.size(), typicalLetterHeight(letters), options);
    if (factor <= 1.0)
        return {ink, 1.0, mayHoldText};
    const QSize scaled(std::lround(grid.width * factor), std::lround(grid.height * factor));
    return {ink.scaled(scaled, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), double(scaled.width()) / grid.width,
        mayHoldText};
}

} // namespace velkin
