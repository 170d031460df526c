// Renders screen-like samples in many looks, for text recognition that must
// hold on screens it was not tuned on: spreadsheets, code editors, menus,
// notifications and banners, web pages, dialogs, terminals, and images without
// text, each in several themes, fonts (DejaVu, Liberation, Noto), sizes and
// scales, with different words in every variant.
//
//   make_screen_samples TUNING_FOLDER VALIDATION_FOLDER
//
// The split is fixed by position: within each kind, variants alternate
// between the tuning and the validation folder, so both hold every kind and
// neither is chosen by how well it reads. The expected text is gathered from
// what is drawn: texts whose baselines are within a third of a line form one
// row, read left to right and joined by single spaces.
//
// Run with QT_QPA_PLATFORM=offscreen. Fonts: fonts-dejavu-core,
// fonts-liberation2, fonts-noto-core, fonts-noto-mono.

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRandomGenerator>
#include <QStyle>
#include <QStyleFactory>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

namespace {

// Generates screen-like samples from seven drawing kinds plus six images without text, and writes
// each as NAME.png with NAME.txt into one of two folders. Each kind is rendered in several Looks
// that vary theme, font family, size, scale and word seed. Most kinds draw on a Screen, which
// records every text with its baseline, left edge and line height; finished() turns those records
// into the expected lines, so the drawing and the expected text come from the same calls. The
// widget dialog instead renders real Fusion widgets and builds its lines by hand. main first
// checks that every face named in families is installed, then writes each variant to a folder
// chosen by its position.
struct Family
{
    QString sans;
    QString mono;
    QString serif;
};

// Rows 0, 1 and 2 match familyNames in lookName, so the order of these rows and of that list must
// stay the same.
const Family families[] = {
    {QStringLiteral("DejaVu Sans"), QStringLiteral("DejaVu Sans Mono"), QStringLiteral("DejaVu Serif")},
    {QStringLiteral("Liberation Sans"), QStringLiteral("Liberation Mono"), QStringLiteral("Liberation Serif")},
    {QStringLiteral("Noto Sans"), QStringLiteral("Noto Mono"), QStringLiteral("Noto Serif")},
};

// How one variant looks.
struct Look
{
    bool dark = false;
    int family = 0; // index into `families`
    int size = 12; // text size in points
    double scale = 1; // pixels per point
    int seed = 1; // chooses the words
};

// Colour roles shared by the painted kinds: page background, main text, dimmed text, grid rules,
// header shade, accent and selection.
struct Theme
{
    QColor window, text, dim, rule, header, accent, selection;
};

// Returns the dark or the light set. Both branches list the seven colours in the declared field
// order, which the brace initialisation relies on.
Theme themeOf(bool dark)
{
    if (dark)
        return {QColor(37, 38, 41), QColor(226, 226, 226), QColor(150, 152, 158), QColor(70, 72, 76),
            QColor(52, 54, 58), QColor(102, 168, 255), QColor(38, 79, 120)};
    return {QColor(255, 255, 255), QColor(32, 33, 36), QColor(104, 108, 114), QColor(218, 220, 224),
        QColor(242, 243, 245), QColor(26, 115, 232), QColor(210, 227, 252)};
}

// Rounds to whole pixels: s * 0.9 with s = 11 gives 9.9, which is drawn at 10. Hinting is left at
// the default.
QFont fontOf(const QString &family, double pixels, bool bold = false)
{
    QFont f(family);
    f.setPixelSize(qRound(pixels));
    f.setBold(bold);
    return f;
}

// One sample being drawn in points; texts are remembered with their baselines
// for the expected text.
class Screen
{
public:
    // Allocates size times look.scale pixels, so a 300x200 sample at scale 2 is 600x400. The image
    // is filled before painting begins.
    Screen(QString name, QSizeF size, const Look &look, QColor background)
        : m_name(std::move(name))
        , m_image(qRound(size.width() * look.scale), qRound(size.height() * look.scale), QImage::Format_RGB32)
    {
        m_image.fill(background);
        m_painter.begin(&m_image);
        m_painter.setRenderHint(QPainter::Antialiasing);
        m_painter.setRenderHint(QPainter::TextAntialiasing);
        m_painter.scale(look.scale, look.scale);
    }

    QPainter &painter() { return m_painter; }

    // Draws `text` with its left edge at x (or its right edge, for `right`);
    // returns the advance.
    qreal text(qreal x, qreal baseline, const QString &text, const QFont &font, QColor colour, bool right = false)
    {
        // Width comes from the metrics of the unscaled font, which match the painter's point
        // coordinates. For right alignment the left edge is x minus that width, and that left edge
        // is what gets recorded, so row sorting places right-aligned text correctly.
        const QFontMetricsF metrics(font);
        const qreal width = metrics.horizontalAdvance(text);
        const qreal left = right ? x - width : x;
        m_painter.setFont(font);
        m_painter.setPen(colour);
        m_painter.drawText(QPointF(left, baseline), text);
        // Each record keeps the font's line height, which finish() uses to decide which baselines
        // belong to one row.
        m_items.append({baseline, left, metrics.height(), text});
        return width;
    }

    // Text drawn in pieces of different colours that read as one word run.
    qreal pieces(qreal x, qreal baseline, const QList<std::pair<QString, QColor>> &parts, const QFont &font)
    {
        // Pieces are drawn end to end, each advanced by its measured width. They are recorded as
        // one item, so colour changes inside a word or prompt do not split it.
        const QFontMetricsF metrics(font);
        m_painter.setFont(font);
        QString all;
        qreal advance = 0;
        for (const auto &[piece, colour] : parts) {
            m_painter.setPen(colour);
            m_painter.drawText(QPointF(x + advance, baseline), piece);
            advance += metrics.horizontalAdvance(piece);
            all += piece;
        }
        m_items.append({baseline, x, metrics.height(), all});
        return advance;
    }

    void fill(const QRectF &rect, QColor colour) { m_painter.fillRect(rect, colour); }

    void rounded(const QRectF &rect, qreal radius, QColor colour)
    {
        QPainterPath path;
        path.addRoundedRect(rect, radius, radius);
        m_painter.fillPath(path, colour);
    }

    void line(QPointF from, QPointF to, QColor colour, qreal width = 1)
    {
        m_painter.setPen(QPen(colour, width));
        m_painter.drawLine(from, to);
    }

    void frame(const QRectF &rect, QColor colour, qreal width)
    {
        m_painter.setPen(QPen(colour, width));
        m_painter.setBrush(Qt::NoBrush);
        m_painter.drawRect(rect);
    }

    // Call once, after all drawing. It appends the rows to *lines and returns the name and the
    // finished image.
    std::pair<QString, QImage> finish(QStringList *lines)
    {
        m_painter.end();
        // Records are sorted by baseline. An item starts a new row when it lies more than a third
        // of its own height below the row's first item. With height 15 the limit is 5, so
        // baselines 20 and 22 share a row and 40 starts another.
        std::sort(m_items.begin(), m_items.end(), [](const Item &a, const Item &b) { return a.baseline < b.baseline; });
        QList<QList<Item>> rows;
        for (const Item &item : m_items) {
            if (rows.isEmpty() || item.baseline - rows.last().first().baseline > item.height / 3)
                rows.append(QList<Item>());
            rows.last().append(item);
        }
        for (QList<Item> &row : rows) {
            // Within a row, texts are ordered by left edge and joined by spaces. The outer
            // simplified() removes doubled spaces left by padded or empty pieces.
            std::sort(row.begin(), row.end(), [](const Item &a, const Item &b) { return a.left < b.left; });
            QStringList words;
            for (const Item &item : row)
                words.append(item.text.simplified());
            lines->append(words.join(QLatin1Char(' ')).simplified());
        }
        return {m_name, m_image};
    }

private:
    // One recorded text: baseline and left edge in points, the font's line height, and the string
    // as drawn.
    struct Item
    {
        qreal baseline;
        qreal left;
        qreal height;
        QString text;
    };
    QString m_name;
    QImage m_image;
    QPainter m_painter;
    QList<Item> m_items;
};

struct Sample
{
    QString name;
    QImage image;
    QStringList lines;
};

// Moves the name and image returned by finish() into a Sample whose lines finish() has just
// filled.
Sample finished(Screen &screen)
{
    Sample sample;
    std::tie(sample.name, sample.image) = screen.finish(&sample.lines);
    return sample;
}

QString pick(QRandomGenerator &random, const QStringList &words)
{
    // bounded(size) stays below size, so every index is valid as long as words is not empty.
    return words.at(random.bounded(words.size()));
}

// Builds kind-theme-family-size and appends -scaleN when the scale is not 1. A sheet with the look
// {false, 0, 12, 2, 8} is named sheet-light-dejavu-12-scale2.
QString lookName(const QString &kind, const Look &look)
{
    static const char *familyNames[] = {"dejavu", "liberation", "noto"};
    QString name = QStringLiteral("%1-%2-%3-%4")
                       .arg(kind, look.dark ? "dark" : "light", familyNames[look.family])
                       .arg(look.size);
    if (look.scale != 1)
        name += QStringLiteral("-scale%1").arg(look.scale);
    return name;
}

// Inserts a comma every three digits from the right, stopping before the leading digit or after a
// minus sign: 1234567 gives 1,234,567 and -1234 gives -1,234. With decimals, appends a point and a
// random 0 to 99 padded to `decimals` digits (7 becomes .07). That padding consumes one draw from
// `random`.
QString thousands(qint64 value, int decimals, QRandomGenerator &random)
{
    QString digits = QString::number(value);
    for (int i = digits.size() - 3; i > (value < 0 ? 1 : 0); i -= 3)
        digits.insert(i, QLatin1Char(','));
    if (decimals > 0)
        digits += QLatin1Char('.') + QString::number(random.bounded(100)).rightJustified(decimals, QLatin1Char('0'));
    return digits;
}

// A spreadsheet: shaded column letters and row numbers, thin grey rules, a
// bold header row, right-aligned numbers with thousands separators, one
// selected cell with a coloured outline.
Sample spreadsheet(const Look &look)
{
    // Seeding from look.seed alone makes each variant's numbers the same on every run. The
    // multiplier gives this kind a seed different from other kinds with the same look.seed.
    QRandomGenerator random(quint32(look.seed) * 7919u);
    const Theme theme = themeOf(look.dark);
    const Family &family = families[look.family];
    // All geometry scales with look.size. At size 12, rows are 21 points tall, the row-number
    // column is 36 points wide, and the four columns are 120, 84, 102 and 90.
    const qreal rowHeight = look.size * 1.75, numberWidth = look.size * 3;
    const qreal widths[] = {look.size * 10.0, look.size * 7.0, look.size * 8.5, look.size * 7.5};
    const int rows = 7;
    // Width is the columns plus 20 points: an 8-point margin on each side and 4 points beyond the
    // last rule. Height holds the letter row, the header and seven data rows, plus 16 points of
    // margin.
    const qreal width = numberWidth + widths[0] + widths[1] + widths[2] + widths[3] + 20;
    Screen screen(
        lookName(QStringLiteral("sheet"), look), QSizeF(width, rowHeight * (rows + 2) + 16), look, theme.window);
    const QFont normal = fontOf(family.sans, look.size), bold = fontOf(family.sans, look.size, true);
    const QColor headerShade = look.dark ? QColor(48, 50, 54) : QColor(241, 243, 244);
    const QColor headerText = look.dark ? QColor(170, 172, 176) : QColor(95, 99, 104);

    const QStringList items {"Brackets", "Copper wire", "Hinges", "Gaskets", "Fuses", "Rivets", "Pulleys", "Valves",
        "Washers", "Bearings", "Springs", "Clamps", "Sockets", "Cables", "Filters", "Nozzles"};
    const QStringList headers[] = {{"Item", "Units", "Revenue", "Margin"}, {"Product", "Count", "Total", "Change"},
        {"Part", "Stock", "Value", "Share"}};
    // The header set rotates with the seed; seed 4 uses headers[1], "Product Count Total Change".
    const QStringList &header = headers[look.seed % 3];

    const qreal top = 8, left = 8;
    screen.fill(QRectF(left, top, width - 16, rowHeight), headerShade);
    screen.fill(QRectF(left, top, numberWidth, rowHeight * (rows + 2)), headerShade);
    qreal x = left + numberWidth;
    // Column letters A to D sit roughly centred in row 0. They are recorded texts, so the first
    // expected line is "A B C D".
    for (int c = 0; c < 4; ++c) {
        screen.text(
            x + widths[c] / 2 - look.size * 0.3, top + rowHeight * 0.7, QString(QChar('A' + c)), normal, headerText);
        x += widths[c];
    }
    // Row 1 holds the header and rows 2 to 8 the seven data rows. The right-aligned row number is
    // the leftmost text, so each expected line starts with it, such as "1 Item Units Revenue
    // Margin".
    for (int r = 1; r <= rows + 1; ++r) {
        const qreal y = top + rowHeight * r;
        screen.text(left + numberWidth - 6, y + rowHeight * 0.7, QString::number(r), normal, headerText, true);
        QStringList cells;
        if (r == 1) {
            cells = header;
        } else {
            // The braced list evaluates left to right, so the draws happen in column order. Item
            // names step by 3 through the 16 names, starting at seed * 5. Units run from 900 to
            // 47999, revenue has two decimals, and the margin runs from -15.0 to 39.9 percent (-37
            // becomes "-3.7%").
            cells = {items.at((look.seed * 5 + r * 3) % items.size()), thousands(random.bounded(900, 48000), 0, random),
                thousands(random.bounded(1000, 9999999), 2, random),
                QStringLiteral("%1%").arg(random.bounded(-150, 400) / 10.0, 0, 'f', 1)};
        }
        x = left + numberWidth;
        for (int c = 0; c < 4; ++c) {
            // Column A is left-aligned 5 points in; the numeric columns end 5 points before the
            // next rule.
            const bool number = c > 0;
            if (number)
                screen.text(x + widths[c] - 5, y + rowHeight * 0.7, cells[c], r == 1 ? bold : normal, theme.text, true);
            else
                screen.text(x + 5, y + rowHeight * 0.7, cells[c], r == 1 ? bold : normal, theme.text);
            x += widths[c];
        }
    }
    // Rules over the text, as a grid is drawn.
    for (int r = 0; r <= rows + 2; ++r)
        screen.line(QPointF(left, top + rowHeight * r), QPointF(width - 8, top + rowHeight * r), theme.rule);
    x = left;
    screen.line(QPointF(x, top), QPointF(x, top + rowHeight * (rows + 2)), theme.rule);
    x += numberWidth;
    for (int c = 0; c <= 4; ++c) {
        screen.line(QPointF(x, top), QPointF(x, top + rowHeight * (rows + 2)), theme.rule);
        if (c < 4)
            x += widths[c];
    }
    // The outline lands on a data row (2 to 8) and on column B, C or D; seed 3 gives row 5, column
    // B. It is drawn after the rules, so its 2-point line covers them.
    const int selectedRow = 2 + look.seed % rows, selectedColumn = 1 + look.seed % 3;
    qreal sx = left + numberWidth;
    for (int c = 0; c < selectedColumn; ++c)
        sx += widths[c];
    screen.frame(QRectF(sx, top + rowHeight * selectedRow, widths[selectedColumn], rowHeight),
        look.dark ? QColor(138, 180, 248) : QColor(26, 115, 232), 2);
    return finished(screen);
}

// A code editor: line-number gutter, current-line highlight, syntax colours.
Sample codeEditor(const Look &look)
{
    QRandomGenerator random(quint32(look.seed) * 104729u);
    const Family &family = families[look.family];
    const QColor background = look.dark ? QColor(30, 31, 34) : QColor(255, 255, 255);
    const QColor gutter = look.dark ? QColor(43, 45, 48) : QColor(245, 245, 245);
    const QColor number = look.dark ? QColor(110, 112, 118) : QColor(150, 150, 150);
    const QColor plain = look.dark ? QColor(188, 190, 196) : QColor(8, 8, 8);
    const QColor keyword = look.dark ? QColor(207, 142, 109) : QColor(0, 51, 179);
    const QColor string = look.dark ? QColor(106, 171, 115) : QColor(6, 125, 23);
    const QColor comment = look.dark ? QColor(122, 126, 133) : QColor(140, 140, 140);
    const QColor call = look.dark ? QColor(86, 168, 245) : QColor(0, 98, 122);
    const QColor literal = look.dark ? QColor(42, 172, 184) : QColor(23, 80, 235);

    const QStringList names {"buffer", "count", "offset", "total", "limit", "result", "index", "width"};
    const QStringList calls {"append", "resize", "flush", "reserve", "insert", "update", "clear", "measure"};
    using Parts = QList<std::pair<QString, QColor>>;
    QList<Parts> lines;
    for (int i = 0; i < 9; ++i) {
        const QString name = pick(random, names), other = pick(random, names), fn = pick(random, calls);
        const int value = random.bounded(2, 640);
        // The template cycles with i + seed over six choices, so consecutive seeds shift which
        // template each of the nine lines gets. Each line is a list of coloured pieces that
        // finish() reads as one text.
        switch ((i + look.seed) % 6) {
        case 0:
            lines.append({{"// " + fn + " the " + name + " before reading", comment}});
            break;
        case 1:
            lines.append({{"const ", keyword}, {"int ", keyword}, {name + " = ", plain},
                {QString::number(value), literal}, {";", plain}});
            break;
        case 2:
            lines.append({{"if ", keyword}, {"(" + name + " > " + other + ") {", plain}});
            break;
        case 3:
            lines.append({{"    " + other + ".", plain}, {fn, call}, {"(" + name + ");", plain}});
            break;
        case 4:
            lines.append({{"    log(", plain}, {"\"" + fn + " failed: %d\"", string}, {", " + name + ");", plain}});
            break;
        default:
            lines.append({{"return ", keyword}, {name + " + " + other + ";", plain}});
            break;
        }
    }
    const qreal lineHeight = look.size * 1.5;
    const QFont font = fontOf(family.mono, look.size);
    // Character width is measured on 'm' of the monospaced font. The gutter holds four characters
    // plus 12 points, and the text area holds 50 characters.
    const qreal charWidth = QFontMetricsF(font).horizontalAdvance(QLatin1Char('m'));
    const qreal gutterWidth = charWidth * 4 + 12;
    Screen screen(lookName(QStringLiteral("code"), look),
        QSizeF(gutterWidth + charWidth * 50, lineHeight * (lines.size() + 1)), look, background);
    screen.fill(QRectF(0, 0, gutterWidth, lineHeight * (lines.size() + 1)), gutter);
    // current runs from 1 to 8 and is never the first line. The highlight spans lineHeight *
    // (current + 0.4) to (current + 1.4), which contains baseline (current + 1.2) of the line at
    // index current.
    const int current = 1 + look.seed % (lines.size() - 1);
    screen.fill(QRectF(gutterWidth, lineHeight * (current + 0.5) - lineHeight * 0.1, charWidth * 50, lineHeight),
        look.dark ? QColor(38, 40, 44) : QColor(252, 250, 237));
    // Line numbers start at 10 + seed * 7, so seed 2 shows 24 to 32.
    const int first = 10 + look.seed * 7;
    for (int i = 0; i < lines.size(); ++i) {
        // The first baseline sits 1.2 line heights down and the rest follow one line height apart.
        // The right-aligned number shares each baseline and lies left of the code, so it leads
        // each expected row.
        const qreal baseline = lineHeight * (i + 1.2);
        screen.text(gutterWidth - 8, baseline, QString::number(first + i), font, number, true);
        screen.pieces(gutterWidth + 8, baseline, lines[i], font);
    }
    return finished(screen);
}

// A pop-up menu: items with shortcuts in a right-hand column, separators, one
// highlighted item, a disabled one.
Sample menu(const Look &look)
{
    const Theme theme = themeOf(look.dark);
    const Family &family = families[look.family];
    // Entries come in pairs of label and shortcut. "-" marks a separator, and an empty shortcut
    // means none.
    const QList<QStringList> menus {
        {"New Window", "Ctrl+N", "Open File...", "Ctrl+O", "Open Recent", "", "-", "", "Save", "Ctrl+S", "Save As...",
            "Ctrl+Shift+S", "-", "", "Print...", "Ctrl+P", "Close Tab", "Ctrl+W", "Quit", "Ctrl+Q"},
        {"Undo", "Ctrl+Z", "Redo", "Ctrl+Shift+Z", "-", "", "Cut", "Ctrl+X", "Copy", "Ctrl+C", "Paste", "Ctrl+V",
            "Select All", "Ctrl+A", "-", "", "Find...", "Ctrl+F", "Replace...", "Ctrl+H", "Preferences", "Ctrl+,"},
        {"Zoom In", "Ctrl++", "Zoom Out", "Ctrl+-", "Actual Size", "Ctrl+0", "-", "", "Full Screen", "F11",
            "Show Sidebar", "F9", "Show Status Bar", "", "-", "", "Developer Tools", "Ctrl+Shift+I"},
    };
    const QStringList &items = menus[look.seed % menus.size()];
    const QFont font = fontOf(family.sans, look.size);
    const qreal itemHeight = look.size * 2, separatorHeight = 9, width = look.size * 20;
    qreal height = 12;
    // Height is 12 points of padding plus 2 * size per item and 9 per separator, counted over the
    // label positions only.
    for (int i = 0; i < items.size(); i += 2)
        height += items[i] == "-" ? separatorHeight : itemHeight;
    const QColor surface = look.dark ? QColor(43, 43, 46) : QColor(250, 250, 250);
    Screen screen(lookName(QStringLiteral("menu"), look), QSizeF(width + 16, height + 16), look,
        look.dark ? QColor(24, 24, 26) : QColor(214, 216, 220));
    screen.rounded(QRectF(8, 8, width, height), 6, surface);
    qreal y = 14;
    int item = 0;
    for (int i = 0; i < items.size(); i += 2) {
        // Separators do not advance the item counter, so the highlighted and disabled indexes
        // count only real items.
        if (items[i] == "-") {
            screen.line(QPointF(16, y + separatorHeight / 2), QPointF(width, y + separatorHeight / 2), theme.rule);
            y += separatorHeight;
            continue;
        }
        // The highlighted item is 1 to 3 and the disabled item 4 or 5, so no item is both. Seed 1
        // highlights the third item and greys the sixth.
        const bool highlighted = item == 1 + look.seed % 3;
        const bool disabled = item == 4 + look.seed % 2;
        if (highlighted)
            screen.rounded(QRectF(12, y, width - 8, itemHeight), 4, theme.accent);
        const QColor text = highlighted ? QColor(255, 255, 255) : disabled ? theme.dim : theme.text;
        const qreal baseline = y + itemHeight * 0.68;
        screen.text(34, baseline, items[i], font, text);
        // Shortcuts are right-aligned 10 points inside the edge on the label's baseline, giving
        // rows such as "Save Ctrl+S". The Open Recent entry has no shortcut and gets a drawn arrow
        // instead, which is not text.
        if (!items[i + 1].isEmpty())
            screen.text(width - 10, baseline, items[i + 1], font, highlighted ? text : theme.dim, true);
        else if (items[i] == "Open Recent")
            screen.painter().fillPath(
                [&] {
                    QPainterPath arrow;
                    arrow.moveTo(width - 16, baseline - look.size * 0.7);
                    arrow.lineTo(width - 11, baseline - look.size * 0.35);
                    arrow.lineTo(width - 16, baseline);
                    return arrow;
                }(),
                theme.dim);
        y += itemHeight;
        ++item;
    }
    return finished(screen);
}

// A notification pop-up over a desktop, and a coloured banner across a page.
Sample notification(const Look &look)
{
    QRandomGenerator random(quint32(look.seed) * 31337u);
    const Theme theme = themeOf(look.dark);
    const Family &family = families[look.family];
    const qreal s = look.size;
    Screen screen(lookName(QStringLiteral("notice"), look), QSizeF(s * 34, s * 16), look,
        look.dark ? QColor(20, 24, 32) : QColor(236, 238, 242));
    const QStringList apps {"Calendar", "Mail", "Backup", "Updates", "Downloads"};
    const QStringList titles {
        "Meeting in 10 minutes", "Backup finished", "3 new messages", "Download complete", "Battery low"};
    const QStringList bodies {"Weekly planning with the design team", "All 2,418 files were copied to Archive",
        "From Dana Whitfield and 2 others", "report-2026-q4.pdf (4.2 MB)", "Plug in your charger soon"};
    // One draw picks the app, title and body that go together, so the three lists must keep the
    // same length.
    const int which = int(random.bounded(apps.size()));
    // Banner: white text on a strong colour, with a button.
    const QColor bannerColours[] = {QColor(176, 0, 32), QColor(0, 110, 70), QColor(26, 95, 180), QColor(200, 120, 0)};
    const QColor banner = bannerColours[look.seed % 4];
    screen.fill(QRectF(0, 0, s * 34, s * 3), banner);
    const QStringList banners {"Your trial ends in 5 days.", "You are offline. Changes will sync later.",
        "A new version is available.", "Storage almost full: 92% used."};
    screen.text(s * 3, s * 1.9, banners[look.seed % banners.size()], fontOf(family.sans, s), QColor(255, 255, 255));
    screen.rounded(QRectF(s * 26, s * 0.5, s * 6.5, s * 2), 3, QColor(255, 255, 255, 60));
    // "Details" is centred on 29.25 * s, the middle of the button from 26 s to 32.5 s. It shares
    // baseline 1.9 s with the banner message, so both form one expected line.
    screen.text(s * 29.25 - QFontMetricsF(fontOf(family.sans, s, true)).horizontalAdvance("Details") / 2, s * 1.9,
        QStringLiteral("Details"), fontOf(family.sans, s, true), QColor(255, 255, 255));
    // Icon circle in the banner: no text.
    screen.painter().setBrush(QColor(255, 255, 255));
    screen.painter().setPen(Qt::NoPen);
    screen.painter().drawEllipse(QPointF(s * 1.5, s * 1.5), s * 0.6, s * 0.6);

    // Notification card.
    const QRectF card(s * 8, s * 5, s * 24, s * 9.5);
    // The card is drawn twice: first a rect one point larger in the border colour, then the card
    // on top, which leaves a one-point edge.
    screen.rounded(card.adjusted(-1, -1, 1, 1), 10, look.dark ? QColor(60, 62, 68) : QColor(210, 212, 216));
    screen.rounded(card, 10, look.dark ? QColor(44, 46, 52) : QColor(255, 255, 255));
    screen.rounded(QRectF(card.left() + s, card.top() + s * 0.9, s * 1.3, s * 1.3), 3, theme.accent);
    // App name and "now" share a baseline and read as one row. Title, body and Dismiss each get
    // their own row.
    screen.text(card.left() + s * 3, card.top() + s * 2, apps[which], fontOf(family.sans, s * 0.9), theme.dim);
    screen.text(
        card.right() - s, card.top() + s * 2, QStringLiteral("now"), fontOf(family.sans, s * 0.9), theme.dim, true);
    screen.text(card.left() + s, card.top() + s * 4.3, titles[which], fontOf(family.sans, s, true), theme.text);
    screen.text(card.left() + s, card.top() + s * 6.1, bodies[which], fontOf(family.sans, s), theme.text);
    screen.text(
        card.left() + s, card.top() + s * 8.3, QStringLiteral("Dismiss"), fontOf(family.sans, s, true), theme.accent);
    return finished(screen);
}

// A web page: navigation bar, heading, paragraphs, a link and a button.
Sample webPage(const Look &look)
{
    QRandomGenerator random(quint32(look.seed) * 65537u);
    const Theme theme = themeOf(look.dark);
    const Family &family = families[look.family];
    const qreal s = look.size, width = s * 46;
    // Odd seeds set the body text in the serif face and even seeds in the sans face.
    const QFont body = fontOf(look.seed % 2 ? family.serif : family.sans, s);
    const QStringList words {"the", "project", "release", "notes", "describe", "changes", "since", "version", "with",
        "faster", "start-up", "fixes", "for", "printing", "and", "better", "support", "of", "large", "files", "users",
        "can", "now", "export", "their", "settings", "to", "a", "single", "archive", "which", "makes", "moving",
        "machines", "easier", "than", "before", "thanks", "everyone", "who", "reported", "problems"};
    // Wrapped paragraphs, measured with the font.
    QStringList paragraphLines;
    // Each paragraph is 30 random words, wrapped greedily: a word starts a new line when adding it
    // would pass the width minus 4 * s, the two side margins. The first word is capitalised, the
    // last line ends with a full stop, and an empty entry follows each paragraph as a blank line.
    for (int p = 0; p < 2; ++p) {
        QString line;
        for (int w = 0; w < 30; ++w) {
            QString word = pick(random, words);
            if (w == 0)
                word[0] = word[0].toUpper();
            const QString next = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            if (QFontMetricsF(body).horizontalAdvance(next) > width - s * 4) {
                paragraphLines.append(line);
                line = word;
            } else {
                line = next;
            }
        }
        paragraphLines.append(line + QLatin1Char('.'));
        paragraphLines.append(QString());
    }
    const qreal lineHeight = s * 1.6;
    // Height reserves 10 * s for the bar and heading, one line height per paragraph line including
    // the blank ones, and 4 * s for the link row.
    const qreal height = s * 10 + lineHeight * paragraphLines.size() + s * 4;
    Screen screen(lookName(QStringLiteral("web"), look), QSizeF(width, height), look, theme.window);
    screen.fill(QRectF(0, 0, width, s * 3.2), look.dark ? QColor(28, 30, 34) : QColor(36, 41, 47));
    qreal x = s * 2;
    // Navigation items are placed by their measured widths plus gaps of 1.6 * s. All share
    // baseline 2 * s, so the bar forms one expected line.
    for (const char *item : {"Home", "Docs", "Download", "Community", "Blog"})
        x += screen.text(x, s * 2, QString::fromLatin1(item), fontOf(family.sans, s), QColor(240, 240, 240)) + s * 1.6;
    const QStringList headings {
        "Release notes for version 4.2", "Getting started", "Frequently asked questions", "Changes in this update"};
    screen.text(s * 2, s * 6.5, headings[look.seed % headings.size()], fontOf(family.sans, s * 1.7, true), theme.text);
    screen.text(s * 2, s * 8.6, QStringLiteral("Published 12 March 2026 by the maintainers"),
        fontOf(family.sans, s * 0.9), theme.dim);
    qreal y = s * 11;
    // Empty entries advance y without drawing, so they leave space but no recorded text.
    for (const QString &line : paragraphLines) {
        if (!line.isEmpty())
            screen.text(s * 2, y, line, body, theme.text);
        y += lineHeight;
    }
    // The link's returned width sets the length of its underline, 2 points below the baseline.
    const qreal linkWidth = screen.text(s * 2, y, QStringLiteral("Read the full changelog"), body, theme.accent);
    screen.line(QPointF(s * 2, y + 2), QPointF(s * 2 + linkWidth, y + 2), theme.accent);
    screen.rounded(QRectF(width - s * 11, y - s * 1.3, s * 9, s * 2), 4, theme.accent);
    // The label is centred at width - 6.5 s, the middle of the button from width - 11 s to width -
    // 2 s. It shares the link's baseline, so both form the last expected line.
    screen.text(width - s * 6.5 - QFontMetricsF(fontOf(family.sans, s, true)).horizontalAdvance("Download") / 2, y,
        QStringLiteral("Download"), fontOf(family.sans, s, true), QColor(255, 255, 255));
    return finished(screen);
}

// A terminal: coloured prompt, a listing, an error line.
Sample terminal(const Look &look)
{
    QRandomGenerator random(quint32(look.seed) * 2654435761u);
    const Family &family = families[look.family];
    struct Scheme
    {
        QColor background, text, user, path, directory, error;
    };
    const Scheme schemes[] = {
        {QColor(0, 0, 0), QColor(204, 204, 204), QColor(78, 154, 6), QColor(52, 101, 164), QColor(114, 159, 207),
            QColor(239, 41, 41)},
        {QColor(48, 10, 36), QColor(255, 255, 255), QColor(138, 226, 52), QColor(114, 159, 207), QColor(114, 159, 207),
            QColor(239, 41, 41)},
        {QColor(253, 246, 227), QColor(88, 110, 117), QColor(133, 153, 0), QColor(38, 139, 210), QColor(38, 139, 210),
            QColor(220, 50, 47)},
        {QColor(255, 255, 255), QColor(0, 0, 0), QColor(0, 140, 0), QColor(0, 0, 200), QColor(0, 0, 200),
            QColor(200, 0, 0)},
    };
    // Dark looks use scheme 0 or 1 and light looks use 2 or 3, chosen by seed parity. (seed + 2) %
    // 2 equals seed % 2, so a light look with seed 3 gets 1 + 2 = 3.
    const Scheme &scheme = schemes[(look.seed + (look.dark ? 0 : 2)) % 2 + (look.dark ? 0 : 2)];
    const QFont font = fontOf(family.mono, look.size);
    // The line pitch is the font height plus one point. The screen holds 10.5 pitches for nine
    // lines, the first baseline one pitch down.
    const qreal lineHeight = QFontMetricsF(font).height() + 1;
    const qreal charWidth = QFontMetricsF(font).horizontalAdvance(QLatin1Char('m'));
    const QStringList users {"dana", "builder", "ops", "kim"};
    const QString user = pick(random, users), host = QStringLiteral("box") + QString::number(random.bounded(2, 40));
    const QStringList files {"notes.txt", "build.log", "setup.sh", "photo.jpg", "index.html", "data.csv", "main.c"};
    Screen screen(
        lookName(QStringLiteral("terminal"), look), QSizeF(charWidth * 64, lineHeight * 10.5), look, scheme.background);
    qreal y = lineHeight;
    // Each prompt is four coloured pieces recorded as one text, and it moves y down one line.
    const auto prompt = [&](const QString &command) {
        screen.pieces(4, y,
            {{user + "@" + host, scheme.user}, {":", scheme.text}, {"~/work", scheme.path},
                {"$ " + command, scheme.text}},
            font);
        y += lineHeight;
    };
    prompt(QStringLiteral("ls -l"));
    screen.text(4, y, QStringLiteral("total %1").arg(random.bounded(8, 300)), font, scheme.text);
    y += lineHeight;
    for (int i = 0; i < 4; ++i) {
        const bool directory = i == 0;
        // File names step by 2 through the list from the seed, so variants list different files.
        const QString name = directory ? QStringLiteral("backups") : files[(look.seed + i * 2) % files.size()];
        // Both %2 places take the user name. Size is padded to 6 characters and the day to 2, and
        // the trailing space separates the name piece. finish() collapses the padding in the
        // expected line.
        const QString row = QStringLiteral("%1 1 %2 %2 %3 Mar %4 09:%5 ")
                                .arg(directory ? "drwxr-xr-x" : "-rw-r--r--", user)
                                .arg(random.bounded(120, 99999), 6)
                                .arg(random.bounded(1, 28), 2)
                                .arg(random.bounded(10, 59));
        screen.pieces(4, y, {{row, scheme.text}, {name, directory ? scheme.directory : scheme.text}}, font);
        y += lineHeight;
    }
    prompt(QStringLiteral("cat missing.conf"));
    screen.text(4, y, QStringLiteral("cat: missing.conf: No such file or directory"), font, scheme.error);
    y += lineHeight;
    // An empty command leaves a bare prompt. The trailing space of "$ " is removed when rows are
    // simplified.
    prompt(QString());
    return finished(screen);
}

// A dialog made of real widgets (Fusion style): message, detail, a field, a
// check box and a row of buttons.
Sample dialog(const Look &look)
{
    const Family &family = families[look.family];
    QPalette palette = QApplication::style()->standardPalette();
    if (look.dark) {
        palette.setColor(QPalette::Window, QColor(49, 54, 59));
        palette.setColor(QPalette::WindowText, QColor(239, 240, 241));
        palette.setColor(QPalette::Base, QColor(35, 38, 41));
        palette.setColor(QPalette::Text, QColor(239, 240, 241));
        palette.setColor(QPalette::Button, QColor(64, 70, 76));
        palette.setColor(QPalette::ButtonText, QColor(239, 240, 241));
    }
    const QList<QStringList> texts {
        {"Replace the existing file?", "A file named \"budget.ods\" already exists in Documents.",
            "New name:", "budget (2).ods", "Apply to all 3 files", "Keep Both", "Cancel", "Replace"},
        {"Delete 14 items permanently?", "Items in the Trash cannot be restored afterwards.", "Type DELETE:", "",
            "Do not ask again", "Help", "Cancel", "Delete"},
        {"Connect to server", "Enter the address of the shared folder you want to open.",
            "Address:", "smb://files.local/team", "Remember this server", "Browse", "Cancel", "Connect"},
    };
    // Each text set holds the title, detail, field label, field text, check box label, and the
    // help, reject and accept button labels, in that order.
    const QStringList &t = texts[look.seed % texts.size()];
    QWidget window;
    window.setPalette(palette);
    window.setFont(fontOf(family.sans, look.size));
    auto *column = new QVBoxLayout(&window);
    auto *title = new QLabel(t[0]);
    title->setFont(fontOf(family.sans, look.size * 1.25, true));
    column->addWidget(title);
    column->addWidget(new QLabel(t[1]));
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(t[2]));
    row->addWidget(new QLineEdit(t[3]));
    column->addLayout(row);
    column->addWidget(new QCheckBox(t[4]));
    auto *buttons = new QDialogButtonBox;
    buttons->addButton(t[5], QDialogButtonBox::HelpRole);
    buttons->addButton(t[6], QDialogButtonBox::RejectRole);
    buttons->addButton(t[7], QDialogButtonBox::AcceptRole)->setDefault(true);
    column->addWidget(buttons);
    // adjustSize fits the window to its content. show and processEvents let layout finish before
    // rendering and before button positions are read.
    window.adjustSize();
    window.show();
    QApplication::processEvents();
    // The image is the window size times look.scale. Setting that ratio makes render() paint at
    // the look's scale, and resetting it to 1 leaves an image measured in plain pixels.
    QImage image((QSizeF(window.size()) * look.scale).toSize(), QImage::Format_RGB32);
    image.setDevicePixelRatio(look.scale);
    window.render(&image);
    image.setDevicePixelRatio(1);
    // The button order is the style's: read it from the laid-out buttons.
    QList<QAbstractButton *> placed = buttons->buttons();
    // Buttons are ordered by their x position within the window, which gives the expected button
    // row the order the style placed them in.
    std::sort(placed.begin(), placed.end(), [&](QAbstractButton *a, QAbstractButton *b) {
        return a->mapTo(&window, QPoint()).x() < b->mapTo(&window, QPoint()).x();
    });
    QStringList buttonRow;
    for (QAbstractButton *button : placed)
        buttonRow.append(button->text());
    // When the field text is empty, as in the second text set, the field label stands alone on its
    // line.
    QStringList lines {t[0], t[1], t[3].isEmpty() ? t[2] : t[2] + ' ' + t[3], t[4], buttonRow.join(' ')};
    return {lookName(QStringLiteral("dialog"), look), image, lines};
}

// Images without text: a photo-like picture, a toolbar of icons, a chart
// without labels, an empty form, a pattern.
Sample textFree(int which, const Look &look)
{
    // Seeded from `which`, not from the look, so each picture is the same whichever theme it is
    // drawn in.
    QRandomGenerator random(quint32(which + 1) * 7777u);
    const Theme theme = themeOf(look.dark);
    const QStringList names {"photo", "toolbar", "chart", "empty-form", "pattern", "swatches"};
    // Names follow blank-KIND-THEME. No text goes through Screen::text here, so finish() adds no
    // lines and the .txt file is empty.
    Screen screen(QStringLiteral("blank-%1-%2").arg(names[which], look.dark ? "dark" : "light"), QSizeF(360, 220), look,
        theme.window);
    QPainter &p = screen.painter();
    switch (which) {
    case 0: { // soft sky, hills and a sun
        QLinearGradient sky(0, 0, 0, 220);
        sky.setColorAt(0, QColor(96, 150, 220));
        sky.setColorAt(1, QColor(230, 200, 160));
        p.fillRect(QRectF(0, 0, 360, 220), sky);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 230, 120));
        p.drawEllipse(QPointF(280, 60), 26, 26);
        for (int i = 0; i < 3; ++i) {
            QPainterPath hill;
            hill.moveTo(0, 220);
            // Hill points are placed every 20 points along a sine wave shifted per hill, plus up
            // to 5 points of noise. Each later, lower hill is painted over the one before.
            for (int x = 0; x <= 360; x += 20)
                hill.lineTo(x, 140 + i * 25 + 18 * std::sin(x / 40.0 + i) + random.bounded(6));
            hill.lineTo(360, 220);
            p.fillPath(hill, QColor(40 + i * 30, 110 + i * 20, 50 + i * 10));
        }
        break;
    }
    case 1: // toolbar icons
        screen.fill(QRectF(0, 0, 360, 40), theme.header);
        // Nine 24-point cells, 38 points apart, cycle through square, circle, plus and tick
        // shapes.
        for (int i = 0; i < 9; ++i) {
            const QRectF cell(10 + i * 38, 8, 24, 24);
            p.setPen(QPen(theme.text, 2));
            p.setBrush(Qt::NoBrush);
            switch (i % 4) {
            case 0:
                p.drawRect(cell.adjusted(4, 4, -4, -4));
                break;
            case 1:
                p.drawEllipse(cell.adjusted(4, 4, -4, -4));
                break;
            case 2:
                p.drawLine(cell.topLeft() + QPointF(4, 12), cell.topRight() + QPointF(-4, 12));
                p.drawLine(cell.topLeft() + QPointF(12, 4), cell.bottomLeft() + QPointF(12, -4));
                break;
            default:
                p.drawPolyline(QPolygonF({cell.topLeft() + QPointF(4, 14), cell.topLeft() + QPointF(10, 20),
                    cell.topLeft() + QPointF(20, 6)}));
                break;
            }
        }
        break;
    case 2: { // bar and line chart without labels
        screen.line(QPointF(30, 190), QPointF(340, 190), theme.dim);
        screen.line(QPointF(30, 20), QPointF(30, 190), theme.dim);
        for (int i = 0; i < 8; ++i) {
            // Bar heights run from 30 to 159, each bar standing on the axis at y 190.
            const qreal h = random.bounded(30, 160);
            screen.fill(QRectF(45 + i * 36, 190 - h, 22, h), theme.accent);
        }
        break;
    }
    case 3: // empty fields and buttons
        for (int i = 0; i < 3; ++i) {
            screen.fill(QRectF(30, 25 + i * 45, 300, 28), look.dark ? QColor(28, 28, 30) : QColor(255, 255, 255));
            screen.frame(QRectF(30, 25 + i * 45, 300, 28), theme.rule, 1);
        }
        screen.rounded(QRectF(230, 170, 100, 30), 4, theme.accent);
        break;
    case 4: // checks and stripes
        // 18 by 11 cells of 20 points cover the 360x220 canvas. Filling the cells where x + y is
        // odd gives a checkerboard.
        for (int y = 0; y < 11; ++y)
            for (int x = 0; x < 18; ++x)
                if ((x + y) % 2)
                    screen.fill(QRectF(x * 20, y * 20, 20, 20), theme.rule);
        break;
    default: // colour swatches with thin outlines
        for (int i = 0; i < 12; ++i) {
            const QRectF cell(20 + (i % 6) * 55, 40 + (i / 6) * 80, 40, 40);
            // Hues step 30 degrees from 0 to 330, over two rows of six swatches.
            screen.rounded(cell, 6, QColor::fromHsv(i * 30, 160, 220));
        }
        break;
    }
    return finished(screen);
}

bool writeSample(const QString &folder, const Sample &sample)
{
    if (!sample.image.save(folder + QLatin1Char('/') + sample.name + QStringLiteral(".png")))
        return false;
    QFile text(folder + QLatin1Char('/') + sample.name + QStringLiteral(".txt"));
    if (!text.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // Empty lines are dropped before joining, so a blank row never shows up as an empty line. A
    // sample with no lines yields a zero-byte file.
    QStringList lines = sample.lines;
    lines.removeAll(QString());
    QByteArray bytes = lines.join(QLatin1Char('\n')).toUtf8();
    if (!bytes.isEmpty())
        bytes.append('\n');
    return text.write(bytes) == bytes.size();
}

bool fontsPresent()
{
    // Checks installed families by name rather than loading files. It stops at the first missing
    // face after naming it on stderr.
    const QStringList installed = QFontDatabase::families();
    for (const Family &family : families) {
        for (const QString &name : {family.sans, family.mono, family.serif}) {
            if (!installed.contains(name)) {
                std::fprintf(stderr, "make_screen_samples: font \"%s\" is missing\n", qPrintable(name));
                return false;
            }
        }
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Fusion is set before any widget exists, so the dialog samples look the same whatever the
    // platform style.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    // Exactly two folders are expected, tuning first and validation second. A usage error exits
    // with 2.
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: make_screen_samples TUNING_FOLDER VALIDATION_FOLDER\n");
        return 2;
    }
    if (!fontsPresent())
        return 1;

    // Each kind's variants run through themes, fonts, sizes (9-14 points at
    // scale 1) and scales; the seed changes the words.
    using Maker = Sample (*)(const Look &);
    // A drawing function with its list of looks. A look's position in that list decides which
    // folder its sample goes to.
    struct Kind
    {
        Maker make;
        QList<Look> looks;
    };
    // Looks are {dark, family, size, scale, seed}. For example, {false, 0, 12, 2, 8} is a light
    // DejaVu sheet at size 12, drawn at twice the pixels.
    const QList<Kind> kinds {
        {spreadsheet,
            {{false, 0, 11, 1, 1}, {false, 1, 10, 1, 2}, {true, 2, 12, 1, 3}, {true, 0, 13, 1, 4}, {false, 2, 9, 1, 5},
                {false, 1, 14, 1, 6}, {true, 1, 11, 1, 7}, {false, 0, 12, 2, 8}}},
        {codeEditor,
            {{false, 0, 12, 1, 1}, {true, 1, 13, 1, 2}, {true, 2, 11, 1, 3}, {false, 1, 12, 2, 4}, {true, 0, 12, 2, 5},
                {false, 2, 10, 1, 6}, {false, 0, 14, 1, 7}, {true, 0, 9, 1, 8}}},
        {menu,
            {{false, 0, 12, 1, 1}, {true, 1, 11, 1, 2}, {false, 2, 13, 1, 3}, {true, 0, 10, 1, 4}, {false, 1, 9, 1, 5},
                {true, 2, 12, 2, 6}}},
        {notification,
            {{false, 1, 12, 1, 1}, {true, 0, 11, 1, 2}, {true, 2, 13, 1, 3}, {false, 0, 10, 1, 4}, {false, 2, 12, 2, 5},
                {true, 1, 14, 1, 6}}},
        {webPage,
            {{false, 2, 13, 1, 1}, {false, 0, 12, 1, 2}, {true, 1, 14, 1, 3}, {true, 0, 11, 1, 4}, {false, 1, 12, 2, 5},
                {false, 0, 10, 1, 6}}},
        {terminal,
            {{true, 0, 12, 1, 1}, {true, 1, 11, 1, 2}, {false, 2, 13, 1, 3}, {false, 0, 12, 2, 4}, {true, 2, 10, 1, 5},
                {false, 1, 14, 1, 6}}},
        {dialog,
            {{false, 0, 12, 1, 1}, {true, 1, 12, 1, 2}, {false, 2, 11, 1, 3}, {true, 0, 13, 1, 4}, {false, 1, 10, 1, 5},
                {true, 2, 12, 2, 6}}},
    };
    const QString halves[] = {arguments.at(0), arguments.at(1)};
    for (const QString &folder : halves)
        QDir().mkpath(folder);
    int written = 0;
    // position % 2 picks the folder: 0 for tuning, 1 for validation. written counts only
    // successful writes.
    const auto write = [&](const Sample &sample, int position) {
        if (!writeSample(halves[position % 2], sample)) {
            std::fprintf(stderr, "make_screen_samples: cannot write %s\n", qPrintable(sample.name));
            return false;
        }
        ++written;
        return true;
    };
    // The spreadsheet's eight looks split four and four, and the six-look kinds split three and
    // three; the seven kinds give 46 samples.
    for (const Kind &kind : kinds) {
        for (int i = 0; i < kind.looks.size(); ++i) {
            // The first failed write ends the run with exit code 1 and leaves the files already
            // written in place.
            if (!write(kind.make(kind.looks[i]), i))
                return 1;
        }
    }
    // Six text-free images use seed i. The test i % 3 == 1 makes pictures 1 and 4 dark, and even i
    // go to tuning, for 52 samples in all when every write succeeds.
    for (int i = 0; i < 6; ++i) {
        if (!write(textFree(i, Look {i % 3 == 1, 0, 12, 1, i}), i))
            return 1;
    }
    std::printf("%d samples written to %s and %s\n", written, qPrintable(halves[0]), qPrintable(halves[1]));
    return 0;
}
