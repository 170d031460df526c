// Renders the text-recognition sample set: screen-like images (dialogs, code,
// terminals, tables, dark themes, coloured buttons, small text at scale 1 and
// 2, real widget forms, and images without text) with the text a reader sees in them, one row of
// the screen per line.
//
//   make_ocr_samples OUTPUT_FOLDER            the sample set (NAME.png + NAME.txt)
//   make_ocr_samples --dense OUTPUT_FOLDER    one 1920x1080 text-dense capture
//
// Run with QT_QPA_PLATFORM=offscreen. Fonts come from fonts-dejavu-core.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRandomGenerator>
#include <QStyleFactory>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cstdio>
#include <functional>

namespace {

// Draws a fixed set of synthetic screen images with QPainter or real Qt widgets, and writes each
// as NAME.png beside NAME.txt, which holds the text a reader should find, one screen row per line.
// Each sample function builds its image on a Canvas, or grabs a shown widget, and returns a Sample
// of name, image and expected lines. main gathers all samples, then writeSample saves each pair
// and stops at the first failure. The expected lines are written by hand next to the drawing
// calls, so a text changed or moved in one place must be changed in the other. The three family
// names must match the faces that loadFonts registers.
const QString sans = QStringLiteral("DejaVu Sans");
const QString mono = QStringLiteral("DejaVu Sans Mono");
const QString serif = QStringLiteral("DejaVu Serif");

// Sizes the font in pixels of the canvas's point space, so a Canvas with scale 2 renders size 12
// as 24 device pixels. Full hinting is requested, so glyph outlines snap to the pixel grid.
QFont font(const QString &family, int pixelSize, bool bold = false)
{
    QFont f(family);
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferFullHinting);
    return f;
}

// One sample being drawn: sizes are in points, the image has `scale` pixels
// per point. Every text drawn with `text` may add its row to the expected text.
class Canvas
{
public:
    // Allocates width*scale by height*scale pixels (420x170 at scale 2 gives 840x340) and fills
    // the background before painting starts. It then scales the painter, so every later coordinate
    // and font size is in points.
    Canvas(int width, int height, double scale, QColor background)
        : m_image(qRound(width * scale), qRound(height * scale), QImage::Format_RGB32)
    {
        m_image.fill(background);
        m_painter.begin(&m_image);
        m_painter.setRenderHint(QPainter::Antialiasing);
        m_painter.setRenderHint(QPainter::TextAntialiasing);
        m_painter.scale(scale, scale);
    }

    QPainter &painter() { return m_painter; }

    // x is the left edge and baseline is the text baseline. Font and pen are set on every call
    // because samples switch fonts and colours freely between calls.
    void text(int x, int baseline, const QString &string, const QFont &f, QColor colour)
    {
        m_painter.setFont(f);
        m_painter.setPen(colour);
        m_painter.drawText(QPointF(x, baseline), string);
    }

    void fill(const QRectF &rect, QColor colour) { m_painter.fillRect(rect, colour); }

    void roundedFill(const QRectF &rect, qreal radius, QColor colour)
    {
        QPainterPath path;
        path.addRoundedRect(rect, radius, radius);
        m_painter.fillPath(path, colour);
    }

    void outline(const QRectF &rect, QColor colour)
    {
        m_painter.setPen(QPen(colour, 1));
        m_painter.setBrush(Qt::NoBrush);
        m_painter.drawRect(rect);
    }

    // Ends painting before handing out the image, so nothing may be drawn through painter()
    // afterwards. Every sample calls it once, as its last drawing step.
    QImage finish()
    {
        m_painter.end();
        return m_image;
    }

private:
    // Declared before m_painter, so it is destroyed after the painter that draws on it.
    QImage m_image;
    QPainter m_painter;
};

// Sub-pixel text as an LCD-tuned renderer leaves it: each colour channel is
// sampled at its own third of the pixel, which gives coloured fringes.
QImage subpixelRender(int width, int height, const std::function<void(Canvas &)> &draw, QColor background)
{
    // Draws at three times the width with an extra horizontal scale of 3, so the callback keeps
    // using the same point coordinates as on a normal canvas.
    Canvas wide(width * 3, height, 1.0, background);
    wide.painter().scale(3.0, 1.0);
    draw(wide);
    const QImage hi = wide.finish();
    QImage out(width, height, QImage::Format_RGB32);
    // Output pixel x takes red from wide column 3x, green from 3x+1 and blue from 3x+2. For x = 5
    // those are columns 15, 16 and 17, so a glyph edge that falls between them leaves the channels
    // at different levels.
    for (int y = 0; y < height; ++y) {
        // Both images are Format_RGB32, so each scan line can be read directly as an array of
        // QRgb.
        const auto *src = reinterpret_cast<const QRgb *>(hi.constScanLine(y));
        auto *dst = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < width; ++x)
            dst[x] = qRgb(qRed(src[3 * x]), qGreen(src[3 * x + 1]), qBlue(src[3 * x + 2]));
    }
    return out;
}

// One output pair. name becomes the file stem, image becomes the PNG, and lines hold the expected
// text, one screen row per entry. Samples without text carry an empty list.
struct Sample
{
    QString name;
    QImage image;
    QStringList lines;
};

// A modal dialog: title bar, message, buttons in one row.
Sample dialog(double scale)
{
    Canvas c(420, 170, scale, QColor(246, 246, 246));
    // The title bar strip is filled first, so the bold title is painted on top of it.
    c.fill(QRectF(0, 0, 420, 28), QColor(225, 225, 228));
    c.text(12, 19, QStringLiteral("Unsaved Changes"), font(sans, 13, true), QColor(40, 40, 40));
    c.text(20, 60, QStringLiteral("Save changes to \"quarterly-report.odt\" before closing?"), font(sans, 12),
        QColor(20, 20, 20));
    c.text(20, 82, QStringLiteral("Your changes will be lost if you don't save them."), font(sans, 11),
        QColor(90, 90, 90));
    const QStringList buttons {
        QStringLiteral("Close without Saving"), QStringLiteral("Cancel"), QStringLiteral("Save")};
    // Left edges and widths of the three buttons, in points. Each label starts 12 points inside
    // its button.
    const int xs[] = {20, 230, 320};
    const int ws[] = {170, 76, 80};
    for (int i = 0; i < 3; ++i) {
        const bool primary = i == 2;
        // Only the last button (Save) gets the blue fill and white text. The other two get a grey
        // fill with dark text.
        c.roundedFill(QRectF(xs[i], 124, ws[i], 28), 4, primary ? QColor(53, 132, 228) : QColor(222, 222, 222));
        c.text(xs[i] + 12, 143, buttons[i], font(sans, 12), primary ? Qt::white : QColor(30, 30, 30));
    }
    // All three button labels share baseline 143, so they form one expected line joined by single
    // spaces. Any scale above 1 selects the -scale2 name.
    return {scale > 1 ? QStringLiteral("dialog-scale2") : QStringLiteral("dialog"), c.finish(),
        {QStringLiteral("Unsaved Changes"), QStringLiteral("Save changes to \"quarterly-report.odt\" before closing?"),
            QStringLiteral("Your changes will be lost if you don't save them."),
            QStringLiteral("Close without Saving Cancel Save")}};
}

// Eight source lines, drawn with their indentation but expected trimmed. code() derives the image
// height and the gutter numbers from this count.
const QStringList codeLines {
    QStringLiteral("int main(int argc, char **argv)"),
    QStringLiteral("{"),
    QStringLiteral("    QApplication app(argc, argv);"),
    QStringLiteral("    if (argc < 2)"),
    QStringLiteral("        return usage(\"missing file\");"),
    QStringLiteral("    const auto size = readSize(argv[1]);"),
    QStringLiteral("    return size > 4096 ? 1 : 0;"),
    QStringLiteral("}"),
};

// Source code in a monospaced font; light or dark theme, line numbers in a gutter.
Sample code(bool dark, bool subpixel)
{
    const QColor background = dark ? QColor(30, 30, 30) : QColor(255, 255, 255);
    const QColor ink = dark ? QColor(212, 212, 212) : QColor(36, 41, 46);
    const QColor keyword = dark ? QColor(86, 156, 214) : QColor(0, 92, 197);
    const QColor gutter = dark ? QColor(133, 133, 133) : QColor(150, 150, 150);
    // Leaves 20 points down to the first baseline and 17 per further line: 20 + 17 * 8 = 156
    // points for the eight lines.
    const int width = 380, height = 20 + 17 * codeLines.size();
    // The drawing steps are a lambda, so the same steps run either through subpixelRender or on a
    // plain canvas.
    auto draw = [&](Canvas &c) {
        for (int i = 0; i < codeLines.size(); ++i) {
            const int baseline = 20 + 17 * i;
            c.text(8, baseline, QString::number(i + 1), font(mono, 12), gutter);
            QString line = codeLines[i];
            // Colour is chosen per whole line. A trimmed line starting with return, if or const
            // uses the keyword colour; every other line uses the ink colour.
            const bool isKeywordLine = line.trimmed().startsWith(QLatin1String("return"))
                || line.trimmed().startsWith(QLatin1String("if")) || line.trimmed().startsWith(QLatin1String("const"));
            // Code starts at x 36, so the gutter numbers drawn at x 8 keep their own column on the
            // same baseline.
            c.text(36, baseline, line, font(mono, 12), isKeywordLine ? keyword : ink);
        }
    };
    QImage image;
    if (subpixel) {
        image = subpixelRender(width, height, draw, background);
    } else {
        Canvas c(width, height, 1.0, background);
        draw(c);
        image = c.finish();
    }
    QStringList lines;
    for (int i = 0; i < codeLines.size(); ++i)
        lines.append(QString::number(i + 1) + QLatin1Char(' ') + codeLines[i].trimmed());
    // Gives code-light or code-dark, with -subpixel appended for the sub-pixel render.
    return {QStringLiteral("code-%1%2")
                .arg(dark ? QLatin1String("dark") : QLatin1String("light"),
                    subpixel ? QLatin1String("-subpixel") : QLatin1String("")),
        image, lines};
}

// A terminal: prompt, command output in columns, coloured names.
Sample terminal(double scale)
{
    Canvas c(470, 150, scale, QColor(0, 43, 54));
    const QFont f = font(mono, 12);
    // All rows use one 12-pixel monospaced font. Green marks the prompts, blue the directory row,
    // and the pale ink everything else.
    const QColor ink(238, 232, 213), green(133, 153, 0), blue(38, 139, 210);
    c.text(8, 18, QStringLiteral("user@build-07:~/src/velkin$ ls -l --sort=size"), f, green);
    c.text(8, 36, QStringLiteral("total 148"), f, ink);
    const QStringList rows {
        QStringLiteral("-rw-r--r-- 1 user staff 81920 Mar 14 09:12 archive.tar"),
        QStringLiteral("-rw-r--r-- 1 user staff 40211 Mar 13 17:45 notes.md"),
        QStringLiteral("drwxr-xr-x 5 user staff  4096 Mar 12 08:03 build"),
        QStringLiteral("-rwxr-xr-x 1 user staff  2048 Mar 11 22:30 run.sh"),
    };
    // Rows sit 18 points apart from baseline 54, so they end at 108. The row at index 2, the
    // directory, is drawn in blue.
    for (int i = 0; i < rows.size(); ++i)
        c.text(8, 54 + 18 * i, rows[i], f, i == 2 ? blue : ink);
    c.text(8, 138, QStringLiteral("user@build-07:~/src/velkin$"), f, green);
    QStringList lines {QStringLiteral("user@build-07:~/src/velkin$ ls -l --sort=size"), QStringLiteral("total 148")};
    // simplified() collapses the padding of the size column, so "staff  4096" is expected as
    // "staff 4096".
    for (const QString &row : rows)
        lines.append(row.simplified());
    // The bare prompt at baseline 138 becomes the last expected line.
    lines.append(QStringLiteral("user@build-07:~/src/velkin$"));
    return {scale > 1 ? QStringLiteral("terminal-scale2") : QStringLiteral("terminal"), c.finish(), lines};
}

// A table with a header, striped rows and wide columns: must be read row by row.
Sample table(bool dark)
{
    const QColor background = dark ? QColor(37, 37, 38) : Qt::white;
    const QColor stripe = dark ? QColor(45, 45, 48) : QColor(242, 245, 250);
    const QColor header = dark ? QColor(60, 60, 64) : QColor(228, 232, 238);
    const QColor ink = dark ? QColor(220, 220, 220) : QColor(33, 33, 33);
    Canvas c(520, 150, 1.0, background);
    // Left edges of the four columns in points. Header and data cells share these edges.
    const int columns[] = {10, 190, 300, 410};
    const QStringList head {
        QStringLiteral("Name"), QStringLiteral("Size"), QStringLiteral("Type"), QStringLiteral("Modified")};
    const QList<QStringList> rows {
        {QStringLiteral("invoice-2291.pdf"), QStringLiteral("84 KB"), QStringLiteral("Document"),
            QStringLiteral("Yesterday")},
        {QStringLiteral("holiday.jpg"), QStringLiteral("2.4 MB"), QStringLiteral("Image"), QStringLiteral("12 May")},
        {QStringLiteral("budget.ods"), QStringLiteral("17 KB"), QStringLiteral("Spreadsheet"),
            QStringLiteral("3 April")},
        {QStringLiteral("setup.sh"), QStringLiteral("912 bytes"), QStringLiteral("Script"), QStringLiteral("Today")},
    };
    c.fill(QRectF(0, 0, 520, 26), header);
    for (int k = 0; k < 4; ++k)
        c.text(columns[k], 18, head[k], font(sans, 12, true), ink);
    // Expected rows join cells with single spaces, however wide the gap between columns, so the
    // header reads "Name Size Type Modified".
    QStringList lines {head.join(QLatin1Char(' '))};
    for (int r = 0; r < rows.size(); ++r) {
        // Each data row is 28 points tall and starts below the 26-point header, so row 1 spans 54
        // to 82. Odd rows get the stripe before their text is painted.
        const int top = 26 + 28 * r;
        if (r % 2 == 1)
            c.fill(QRectF(0, top, 520, 28), stripe);
        for (int k = 0; k < 4; ++k)
            c.text(columns[k], top + 19, rows[r][k], font(sans, 12), ink);
        lines.append(rows[r].join(QLatin1Char(' ')));
    }
    return {dark ? QStringLiteral("table-dark") : QStringLiteral("table"), c.finish(), lines};
}

// Log lines with columns of time, level and message; levels in colour.
Sample logView()
{
    Canvas c(560, 120, 1.0, QColor(250, 250, 250));
    const QFont f = font(mono, 11);
    // One log line. The strings are Latin-1 literals, converted when drawn, and colour applies to
    // the level column only.
    struct Row
    {
        const char *time, *level, *message;
        QColor colour;
    };
    const Row rows[] = {
        {"09:14:02.117", "INFO", "server listening on port 8080", QColor(30, 30, 30)},
        {"09:14:05.480", "WARN", "slow response from cache (412 ms)", QColor(181, 118, 0)},
        {"09:14:07.002", "ERROR", "connection refused: db-primary", QColor(200, 30, 30)},
        {"09:14:09.915", "INFO", "retrying in 5 seconds", QColor(30, 30, 30)},
        {"09:14:15.023", "DEBUG", "pool size 12, idle 9", QColor(110, 110, 110)},
    };
    QStringList lines;
    // Five rows, matching the array, at baselines 20, 41, 62, 83 and 104.
    for (int i = 0; i < 5; ++i) {
        const int baseline = 20 + 21 * i;
        // Columns start at 8, 130 and 200 points. Time is grey, the level is bold in its row
        // colour, and the message is near-black.
        c.text(8, baseline, QString::fromLatin1(rows[i].time), f, QColor(120, 120, 120));
        c.text(130, baseline, QString::fromLatin1(rows[i].level), font(mono, 11, true), rows[i].colour);
        c.text(200, baseline, QString::fromLatin1(rows[i].message), f, QColor(30, 30, 30));
        // The expected line joins time, level and message with single spaces, whatever the column
        // gaps.
        lines.append(QStringLiteral("%1 %2 %3")
                         .arg(QString::fromLatin1(rows[i].time), QString::fromLatin1(rows[i].level),
                             QString::fromLatin1(rows[i].message)));
    }
    return {QStringLiteral("log"), c.finish(), lines};
}

// A property list: labels on the left, values far to the right.
Sample properties()
{
    Canvas c(360, 150, 1.0, QColor(236, 236, 236));
    const QList<std::pair<QString, QString>> rows {
        {QStringLiteral("Width"), QStringLiteral("1920 pixels")},
        {QStringLiteral("Height"), QStringLiteral("1080 pixels")},
        {QStringLiteral("Colour depth"), QStringLiteral("24 bits")},
        {QStringLiteral("Refresh rate"), QStringLiteral("59.94 Hz")},
        {QStringLiteral("Connector"), QStringLiteral("HDMI-2")},
        {QStringLiteral("Primary"), QStringLiteral("Yes")},
    };
    QStringList lines;
    for (int i = 0; i < rows.size(); ++i) {
        // Rows are 22 points apart from baseline 22. Grey labels sit at x 16 and dark values at x
        // 200 on the same baseline, so each pair forms one expected line.
        const int baseline = 22 + 22 * i;
        c.text(16, baseline, rows[i].first, font(sans, 12), QColor(100, 100, 100));
        c.text(200, baseline, rows[i].second, font(sans, 12), QColor(20, 20, 20));
        lines.append(rows[i].first + QLatin1Char(' ') + rows[i].second);
    }
    return {QStringLiteral("properties"), c.finish(), lines};
}

// Buttons with light text on saturated fills and dark text on a light one.
Sample buttons(double scale)
{
    Canvas c(440, 100, scale, QColor(250, 250, 250));
    // Label, fill, text colour, left edge and width in points for one button.
    struct Button
    {
        const char *label;
        QColor fill, ink;
        int x, w;
    };
    const Button row1[] = {
        {"Sign in", QColor(26, 115, 232), Qt::white, 16, 90},
        {"Delete account", QColor(217, 48, 37), Qt::white, 120, 140},
        {"Continue", QColor(30, 142, 62), Qt::white, 274, 110},
    };
    const Button row2[] = {
        {"Learn more", QColor(251, 188, 4), QColor(32, 33, 36), 16, 120},
        {"Upgrade to Pro", QColor(123, 31, 162), Qt::white, 150, 150},
    };
    // Draws one row of 32-point-high rounded buttons at `top`. Labels are bold, start 14 points in
    // from the left edge, and sit on baseline top + 21.
    auto drawRow = [&c](const Button *buttons, int count, int top) {
        for (int i = 0; i < count; ++i) {
            c.roundedFill(QRectF(buttons[i].x, top, buttons[i].w, 32), 6, buttons[i].fill);
            c.text(buttons[i].x + 14, top + 21, QString::fromLatin1(buttons[i].label), font(sans, 13, true),
                buttons[i].ink);
        }
    };
    drawRow(row1, 3, 12);
    drawRow(row2, 2, 56);
    // The labels in each row share a baseline, so each of the two rows gives one expected line.
    return {scale > 1 ? QStringLiteral("buttons-scale2") : QStringLiteral("buttons"), c.finish(),
        {QStringLiteral("Sign in Delete account Continue"), QStringLiteral("Learn more Upgrade to Pro")}};
}

// A dark context menu with shortcuts right-aligned.
Sample darkMenu()
{
    Canvas c(260, 170, 1.0, QColor(43, 43, 43));
    const QList<std::pair<QString, QString>> items {
        {QStringLiteral("Undo"), QStringLiteral("Ctrl+Z")},
        {QStringLiteral("Redo"), QStringLiteral("Ctrl+Shift+Z")},
        {QStringLiteral("Cut"), QStringLiteral("Ctrl+X")},
        {QStringLiteral("Copy"), QStringLiteral("Ctrl+C")},
        {QStringLiteral("Paste"), QStringLiteral("Ctrl+V")},
        {QStringLiteral("Select All"), QStringLiteral("Ctrl+A")},
    };
    QStringList lines;
    for (int i = 0; i < items.size(); ++i) {
        // Items are 26 points apart. Index 2 (Cut) gets the selection fill, which is painted
        // before its text.
        const int top = 8 + 26 * i;
        if (i == 2)
            c.fill(QRectF(4, top, 252, 24), QColor(0, 120, 212));
        c.text(16, top + 17, items[i].first, font(sans, 12), QColor(240, 240, 240));
        // Shortcuts start at x 150 in a dimmer grey. Label and shortcut share a baseline and form
        // one expected line, such as "Undo Ctrl+Z".
        c.text(150, top + 17, items[i].second, font(sans, 12), QColor(170, 170, 170));
        lines.append(items[i].first + QLatin1Char(' ') + items[i].second);
    }
    return {QStringLiteral("menu-dark"), c.finish(), lines};
}

// A paragraph of small text, as in a status bar or a tooltip.
Sample smallText(double scale)
{
    Canvas c(400, 84, scale, QColor(255, 255, 240));
    const QStringList lines {
        QStringLiteral("Tip: drag a file onto the window to open it."),
        QStringLiteral("Press F2 to rename the selected item, or Delete"),
        QStringLiteral("to move it to the trash. Changes sync every 30 s."),
    };
    // Three 10-pixel lines, 16 points apart, at baselines 20, 36 and 52. The 9-pixel version line
    // follows at 76.
    for (int i = 0; i < lines.size(); ++i)
        c.text(10, 20 + 16 * i, lines[i], font(sans, 10), QColor(60, 60, 60));
    c.text(10, 76, QStringLiteral("Version 4.12.0 (build 8871)"), font(sans, 9), QColor(120, 120, 120));
    // The expected text is the three lines plus the version line, in top-to-bottom order.
    QStringList expected = lines;
    expected.append(QStringLiteral("Version 4.12.0 (build 8871)"));
    return {scale > 1 ? QStringLiteral("small-text-scale2") : QStringLiteral("small-text"), c.finish(), expected};
}

// A settings page: heading, serif body text and a check box with its label.
Sample settingsPage()
{
    Canvas c(420, 140, 1.0, Qt::white);
    c.text(16, 30, QStringLiteral("Appearance"), font(sans, 18, true), QColor(20, 20, 20));
    c.text(16, 62, QStringLiteral("Choose how windows and menus look."), font(serif, 12), QColor(60, 60, 60));
    c.text(16, 82, QStringLiteral("Dark mode follows the time of day."), font(serif, 12), QColor(60, 60, 60));
    // The check box is a filled rounded square with a white tick drawn as a polyline. It is not
    // text, so only its label is expected.
    c.roundedFill(QRectF(16, 102, 16, 16), 3, QColor(53, 132, 228));
    c.painter().setPen(QPen(Qt::white, 2));
    c.painter().drawPolyline(QPolygonF({QPointF(19, 110), QPointF(23, 114), QPointF(29, 106)}));
    c.text(42, 115, QStringLiteral("Use dark theme at night"), font(sans, 12), QColor(30, 30, 30));
    return {QStringLiteral("settings"), c.finish(),
        {QStringLiteral("Appearance"), QStringLiteral("Choose how windows and menus look."),
            QStringLiteral("Dark mode follows the time of day."), QStringLiteral("Use dark theme at night")}};
}

// A real widget form (Fusion style): group box, fields with frames, a check
// box, a table with a grid, buttons. Light or dark palette.
Sample widgetForm(bool dark)
{
    // Starts from the standard palette of the style set in main. The dark variant overrides only
    // the window, base and button roles and their text roles.
    QPalette palette = QApplication::style()->standardPalette();
    if (dark) {
        palette.setColor(QPalette::Window, QColor(45, 45, 45));
        palette.setColor(QPalette::WindowText, QColor(230, 230, 230));
        palette.setColor(QPalette::Base, QColor(30, 30, 30));
        palette.setColor(QPalette::Text, QColor(230, 230, 230));
        palette.setColor(QPalette::Button, QColor(60, 60, 60));
        palette.setColor(QPalette::ButtonText, QColor(230, 230, 230));
    }
    // A top-level window on the stack. The layouts and widgets created below end up parented to it
    // and are destroyed with it when the function returns.
    QWidget window;
    window.setPalette(palette);
    window.setFont(font(sans, 13));
    auto *column = new QVBoxLayout(&window);
    auto *group = new QGroupBox(QStringLiteral("Connection settings"));
    auto *form = new QFormLayout(group);
    form->addRow(QStringLiteral("Server address:"), new QLineEdit(QStringLiteral("mail.example.org")));
    form->addRow(QStringLiteral("Port:"), new QLineEdit(QStringLiteral("993")));
    auto *security = new QComboBox;
    security->addItem(QStringLiteral("SSL/TLS"));
    form->addRow(QStringLiteral("Security:"), security);
    column->addWidget(group);
    column->addWidget(new QCheckBox(QStringLiteral("Remember my password")));
    auto *table = new QTableWidget(3, 3);
    table->setHorizontalHeaderLabels({QStringLiteral("Folder"), QStringLiteral("Messages"), QStringLiteral("Unread")});
    const QStringList cells {QStringLiteral("Inbox"), QStringLiteral("1204"), QStringLiteral("17"),
        QStringLiteral("Archive"), QStringLiteral("8831"), QStringLiteral("0"), QStringLiteral("Drafts"),
        QStringLiteral("6"), QStringLiteral("2")};
    // Fills the 3x3 table row by row: cell i goes to row i / 3 and column i % 3, so "Archive" (i =
    // 3) lands at row 1, column 0.
    for (int i = 0; i < cells.size(); ++i)
        table->setItem(i / 3, i % 3, new QTableWidgetItem(cells[i]));
    // Hiding the row header keeps row numbers out of the image, which matches expected rows that
    // start with the folder name.
    table->verticalHeader()->hide();
    table->setFixedHeight(130);
    column->addWidget(table);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(new QPushButton(QStringLiteral("Cancel")));
    auto *connect = new QPushButton(QStringLiteral("Connect"));
    connect->setDefault(true);
    buttons->addWidget(connect);
    column->addLayout(buttons);
    // show() and processEvents() let layout and polishing run before grab(), so the captured
    // pixels show the laid-out widgets at 420x380.
    window.resize(420, 380);
    window.show();
    QApplication::processEvents();
    // The grabbed pixmap is converted to RGB32, the format of the painted samples.
    const QImage image = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Expected lines follow the layout top to bottom. Each form label is joined with its field's
    // text, table header and rows are joined with spaces, and both buttons form one row.
    return {dark ? QStringLiteral("form-dark") : QStringLiteral("form"), image,
        {QStringLiteral("Connection settings"), QStringLiteral("Server address: mail.example.org"),
            QStringLiteral("Port: 993"), QStringLiteral("Security: SSL/TLS"), QStringLiteral("Remember my password"),
            QStringLiteral("Folder Messages Unread"), QStringLiteral("Inbox 1204 17"), QStringLiteral("Archive 8831 0"),
            QStringLiteral("Drafts 6 2"), QStringLiteral("Cancel Connect")}};
}

// No text at all: what a snap of a picture or a toolbar of icons looks like.
Sample gradient()
{
    // A diagonal three-stop gradient covers the whole image, so no pixel is left unset. The
    // expected text is empty.
    QImage image(400, 240, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, 400, 240);
    g.setColorAt(0, QColor(255, 94, 98));
    g.setColorAt(0.5, QColor(255, 195, 113));
    g.setColorAt(1, QColor(70, 130, 220));
    p.fillRect(image.rect(), g);
    p.end();
    return {QStringLiteral("no-text-gradient"), image, {}};
}

Sample icons()
{
    Canvas c(360, 60, 1.0, QColor(245, 245, 245));
    QPainter &p = c.painter();
    p.setPen(QPen(QColor(60, 60, 60), 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(12, 14, 30, 30));
    p.drawRect(QRectF(60, 14, 30, 30));
    p.drawLine(QPointF(108, 44), QPointF(138, 14));
    p.drawLine(QPointF(108, 14), QPointF(138, 44));
    p.setBrush(QColor(31, 168, 154));
    p.drawPolygon(QPolygonF({QPointF(156, 44), QPointF(171, 14), QPointF(186, 44)}));
    p.setBrush(QColor(230, 120, 40));
    p.drawRoundedRect(QRectF(204, 18, 40, 24), 6, 6);
    // Angles are in sixteenths of a degree. The pie starts at 30 degrees and spans 300; the arc
    // below spans 0 to 270.
    p.drawPie(QRectF(262, 14, 30, 30), 30 * 16, 300 * 16);
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(310, 14, 30, 30), 0, 270 * 16);
    return {QStringLiteral("no-text-icons"), c.finish(), {}};
}

Sample photoNoise()
{
    QImage image(320, 200, QImage::Format_RGB32);
    // A fixed seed of 7 gives the same sequence of draws on each run.
    QRandomGenerator random(7);
    QPainter p(&image);
    p.fillRect(image.rect(), QColor(90, 120, 80));
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 60; ++i) {
        // Alpha 120 lets overlapping blobs blend. bounded(a, b) stays below b, so radii run from 8
        // to 39, and each blob is squashed vertically to 0.7 of its width.
        const QColor colour(random.bounded(60, 200), random.bounded(80, 200), random.bounded(40, 160), 120);
        const qreal r = random.bounded(8, 40);
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawEllipse(QPointF(random.bounded(320), random.bounded(200)), r, r * 0.7);
    }
    p.end();
    return {QStringLiteral("no-text-blobs"), image, {}};
}

Sample solid()
{
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(QColor(31, 168, 154));
    return {QStringLiteral("no-text-solid"), image, {}};
}

// A full 1920x1080 screen of an editor session: menu, file tree, code, terminal.
Sample denseScreen()
{
    // Drawn at scale 1, so the image is exactly 1920x1080 pixels.
    Canvas c(1920, 1080, 1.0, QColor(30, 30, 30));
    QStringList lines;
    c.fill(QRectF(0, 0, 1920, 28), QColor(60, 60, 60));
    const QString menu = QStringLiteral("File Edit Selection View Go Run Terminal Help");
    c.text(10, 19, menu, font(sans, 13), QColor(220, 220, 220));
    c.fill(QRectF(0, 28, 300, 1052), QColor(37, 37, 38));
    // The file tree and the code share rows, so each row reads as one line.
    QRandomGenerator random(11);
    const QStringList words {QStringLiteral("value"), QStringLiteral("index"), QStringLiteral("buffer"),
        QStringLiteral("result"), QStringLiteral("width"), QStringLiteral("height"), QStringLiteral("count"),
        QStringLiteral("offset"), QStringLiteral("return"), QStringLiteral("const"), QStringLiteral("auto"),
        QStringLiteral("image"), QStringLiteral("scale"), QStringLiteral("window"), QStringLiteral("text")};
    // 36 rows at 20-point spacing from baseline 50 reach 750, above the panel filled from 770.
    for (int i = 0; i < 36; ++i) {
        // File names combine two random words around an underscore, such as "index_scale.cpp".
        // Seed 11 makes the picks repeat on each run.
        const QString name = words[random.bounded(words.size())] + QLatin1Char('_')
            + words[random.bounded(words.size())] + QStringLiteral(".cpp");
        c.text(24, 50 + 20 * i, name, font(sans, 12), QColor(204, 204, 204));
        QStringList parts;
        // Each code line has 4 to 9 words, because bounded(6) yields 0 to 5.
        const int n = 4 + random.bounded(6);
        for (int k = 0; k < n; ++k)
            parts.append(words[random.bounded(words.size())]);
        const QString code = QStringLiteral("    ") + parts.join(QLatin1Char(' ')) + QLatin1Char(';');
        const int baseline = 50 + 20 * i;
        c.text(320, baseline, QString::number(i + 1), font(mono, 12), QColor(133, 133, 133));
        c.text(370, baseline, code, font(mono, 12), QColor(212, 212, 212));
        // The expected row reads the tree name, then the line number, then the code without its
        // four-space indent.
        lines.append(name + QLatin1Char(' ') + QString::number(i + 1) + QLatin1Char(' ') + code.trimmed());
    }
    c.fill(QRectF(300, 770, 1620, 310), QColor(24, 24, 24));
    // Fourteen build lines from baseline 792 to 1052 at 20-point spacing, inside the dark panel.
    for (int i = 0; i < 14; ++i) {
        // The arg() calls fill %1, %2 and %3 in turn, for example "[3/14] Building CXX object
        // src/CMakeFiles/core.dir/width.cpp.o".
        const QString row = QStringLiteral("[%1/%2] Building CXX object src/CMakeFiles/core.dir/%3.cpp.o")
                                .arg(i + 1)
                                .arg(14)
                                .arg(words[random.bounded(words.size())]);
        c.text(320, 792 + 20 * i, row, font(mono, 12), QColor(200, 200, 200));
        lines.append(row);
    }
    return {QStringLiteral("dense-1920x1080"), c.finish(), lines};
}

// Writes NAME.png, then NAME.txt, in folder. Returns false as soon as the image cannot be saved,
// the text file cannot be opened, or fewer bytes are written than prepared.
bool writeSample(const QString &folder, const Sample &sample)
{
    if (!sample.image.save(folder + QLatin1Char('/') + sample.name + QStringLiteral(".png")))
        return false;
    QFile text(folder + QLatin1Char('/') + sample.name + QStringLiteral(".txt"));
    if (!text.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // Lines are joined with newlines and get one trailing newline. An empty list yields a
    // zero-byte file rather than a lone newline.
    QByteArray bytes = sample.lines.join(QLatin1Char('\n')).toUtf8();
    if (!bytes.isEmpty())
        bytes.append('\n');
    return text.write(bytes) == bytes.size();
}

bool loadFonts()
{
    // Fonts are read from this fixed folder only, not from the system font search path.
    const QString folder = QStringLiteral("/usr/share/fonts/truetype/dejavu/");
    bool ok = true;
    for (const char *file :
        {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf", "DejaVuSerif.ttf"}) {
        // addApplicationFont runs before the &&, so every file is tried even after one fails. ok
        // ends false if any call returned -1.
        ok = QFontDatabase::addApplicationFont(folder + QString::fromLatin1(file)) >= 0 && ok;
    }
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Fusion is set before any widget exists, so the widget-form samples do not depend on the
    // platform's default style.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QStringList arguments = QCoreApplication::arguments().mid(1);
    // --dense may appear anywhere. removeAll both detects it and strips it, so a valid call leaves
    // exactly one folder argument.
    const bool dense = arguments.removeAll(QStringLiteral("--dense")) > 0;
    if (arguments.size() != 1) {
        std::fprintf(stderr, "usage: make_ocr_samples [--dense] OUTPUT_FOLDER\n");
        // Exit code 2 marks a usage error; 1 marks missing fonts or a failed write.
        return 2;
    }
    if (!loadFonts()) {
        std::fprintf(stderr, "make_ocr_samples: DejaVu fonts are missing (install fonts-dejavu-core)\n");
        return 1;
    }
    const QString folder = arguments.first();
    // The result of mkpath is not checked. A folder that cannot be created shows up as a write
    // failure below.
    QDir().mkpath(folder);

    QList<Sample> samples;
    if (dense) {
        samples = {denseScreen()};
    } else {
        // All 23 samples in this list are rendered before any file is written.
        samples = {dialog(1), dialog(2), code(false, false), code(false, true), code(true, true), terminal(1),
            terminal(2), table(false), table(true), logView(), properties(), buttons(1), buttons(2), darkMenu(),
            smallText(1), smallText(2), settingsPage(), widgetForm(false), widgetForm(true), gradient(), icons(),
            photoNoise(), solid()};
    }
    // Stops at the first sample that cannot be written and leaves the files written before it in
    // place.
    for (const Sample &sample : samples) {
        if (!writeSample(folder, sample)) {
            std::fprintf(stderr, "make_ocr_samples: cannot write %s\n", qPrintable(sample.name));
            return 1;
        }
    }
    std::printf("%lld samples written to %s\n", static_cast<long long>(samples.size()), qPrintable(folder));
    return 0;
}
