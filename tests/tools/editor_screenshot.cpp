// Renders the editor as users first see it, for docs/screenshots: a sample
// snap with one annotation of each kind, in the light or the dark palette;
// or with a mark selected, a crop being chosen, numbered steps, or sensitive
// text found on it.
//
//   editor_screenshot [--dark] [--selected | --crop | --steps | --findings] OUTPUT.png

#include "editor/sensitive_review.h"
#include "editor_screenshot_scene.h"
#include "recognition/text_recognizer.h"

#include <QPainter>

using namespace velkin;

namespace {

// The plain sample's billing page: five rows that sampleSnap draws one per row slot, with the card
// shortened to its last digits.
const QStringList billingRows {"Plan: Team (12 seats)", "Next invoice: 1 February", "Card: Visa ending 4242",
    "Billing email: accounts@example.org", "VAT number: GB 123 4567 89"};
// The same page showing what should not be shared: after each row's label,
// the secret.
const QStringList secretRows {"Plan: Team (12 seats)", "Card: 4242 4242 4242 4242",
    "Billing email: accounts@example.org", "Phone: +44 20 7946 0958", "Next invoice: 1 February"};
// Row i's 40-pixel text box starts at rowsTop + i * rowStep in both sampleSnap and secretFindings,
// so the finding rectangles land on the drawn text; row 2, for instance, starts at y = 136 + 2 *
// 64 = 264.
constexpr int rowsTop = 136;
constexpr int rowStep = 64;

// Returns the given font at the 17-pixel regular size and weight that sampleSnap uses for its
// rows, so secretFindings measures the text at the size it was drawn.
QFont rowFont(QFont font)
{
    font.setPixelSize(17);
    font.setBold(false);
    return font;
}

// A settings page of some application, 1200 x 760 pixels.
QImage sampleSnap(const QStringList &rows)
{
    // Drawn in layers over the fill: a 56-pixel header bar, a 260-pixel sidebar below it, the
    // section list, the page heading, the rows and two buttons.
    QImage image(1200, 760, QImage::Format_RGB32);
    image.fill(QColor(246, 247, 249));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(QRect(0, 0, 1200, 56), QColor(38, 50, 72));
    QFont font = painter.font();
    font.setPixelSize(22);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(32, 0, 600, 56), Qt::AlignVCenter, QStringLiteral("Account settings"));
    painter.fillRect(QRect(0, 56, 260, 704), QColor(232, 236, 242));
    font.setPixelSize(17);
    font.setBold(false);
    painter.setFont(font);
    const QStringList sections {"Profile", "Billing", "Notifications", "Security", "Team members", "API keys"};
    for (int i = 0; i < sections.size(); ++i) {
        // Section 1 ("Billing") gets a tinted band behind it; sections step 48 pixels down from y
        // = 80, so Billing's band spans 128 to 168.
        if (i == 1)
            painter.fillRect(QRect(12, 80 + i * 48, 236, 40), QColor(210, 220, 236));
        painter.setPen(QColor(40, 48, 60));
        painter.drawText(QRect(32, 80 + i * 48, 220, 40), Qt::AlignVCenter, sections[i]);
    }
    font.setPixelSize(26);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRect(300, 84, 800, 40), Qt::AlignVCenter, QStringLiteral("Billing"));
    font.setPixelSize(17);
    font.setBold(false);
    painter.setFont(font);
    for (int i = 0; i < rows.size(); ++i) {
        painter.setPen(QColor(222, 226, 232));
        // Each separator at 176 + i * 64 lies exactly 40 pixels below its row's top (136 + i * 64
        // + 40), along the bottom of the row's text box.
        painter.drawLine(300, 176 + i * 64, 1160, 176 + i * 64);
        painter.setPen(QColor(50, 58, 70));
        painter.drawText(QRect(300, rowsTop + i * rowStep, 800, 40), Qt::AlignVCenter, rows[i]);
    }
    painter.setBrush(QColor(31, 120, 200));
    painter.setPen(Qt::NoPen);
    // The buttons span y 520 to 568, below the last row, which ends at 136 + 4 * 64 + 40 = 432.
    painter.drawRoundedRect(QRect(300, 520, 180, 48), 8, 8);
    painter.setPen(Qt::white);
    painter.drawText(QRect(300, 520, 180, 48), Qt::AlignCenter, QStringLiteral("Update card"));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(190, 196, 206), 1.5));
    painter.drawRoundedRect(QRect(500, 520, 180, 48), 8, 8);
    painter.setPen(QColor(50, 58, 70));
    painter.drawText(QRect(500, 520, 180, 48), Qt::AlignCenter, QStringLiteral("Download PDF"));
    return image;
}

// Where the secret of each of rows 1 to 3 of secretRows lies, as the search
// would find it.
QList<SensitiveFinding> secretFindings()
{
    // For each secret, the width of the label up to and including ": " gives its left edge. For
    // row 1, "Card: …", indexOf gives 4, so label is 6 and left is 300 plus the advance of "Card:
    // ". The box is widened by 4 pixels on each side and set 6 pixels into the 40-pixel row, 28
    // pixels tall; kinds[row - 1] matches rows 1, 2 and 3 to card, email and phone.
    const QFontMetrics metrics(rowFont(QApplication::font()));
    const SensitiveKind kinds[] = {SensitiveKind::card, SensitiveKind::email, SensitiveKind::phone};
    QList<SensitiveFinding> findings;
    for (int row = 1; row <= 3; ++row) {
        const QString text = secretRows.at(row);
        const int label = int(text.indexOf(QLatin1String(": "))) + 2;
        const int left = 300 + metrics.horizontalAdvance(text.left(label));
        const int width = metrics.horizontalAdvance(text.mid(label));
        findings.append({kinds[row - 1], QRect(left - 4, rowsTop + row * rowStep + 6, width + 8, 28), QString()});
    }
    return findings;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList arguments = QApplication::arguments().mid(1);
    const bool dark = arguments.contains(QStringLiteral("--dark"));
    // The output is always the last argument and the flags may come in any order before it; a
    // missing output, or a flag in its place, exits with status 2.
    const QString output = arguments.isEmpty() ? QString() : arguments.last();
    if (output.isEmpty() || output.startsWith(QLatin1String("--"))) {
        std::fprintf(
            stderr, "usage: editor_screenshot [--dark] [--selected | --crop | --steps | --findings] OUTPUT.png\n");
        return 2;
    }

    Snap snap;
    snap.id = QUuid::createUuid();
    snap.createdAt = QDateTime::currentDateTime();
    const bool findings = arguments.contains(QStringLiteral("--findings"));
    snap.image = sampleSnap(findings ? secretRows : billingRows);
    snap.scale = 1;
    snap.kind = Snap::Kind::window;
    const bool steps = arguments.contains(QStringLiteral("--steps"));
    const bool selected = arguments.contains(QStringLiteral("--selected"));
    const bool cropping = arguments.contains(QStringLiteral("--crop"));
    // --findings takes precedence and returns early, so --steps, --selected and --crop are ignored
    // alongside it; those three are otherwise checked independently and can be combined.
    if (findings) {
        // The findings as a search answers them; the card already accepted.
        const NoTextRecognizer recognizer;
        return screenshot::renderEditor(
            snap, QStringLiteral("Billing"), dark, output, [](EditorModel &) {}, &recognizer,
            [](EditorView &view) {
                // This runs in renderEditor's prepare step, before the view is resized and shown,
                // so the findings are present in the first grab.
                view.sensitiveReview()->showFindings(secretFindings());
                view.sensitiveReview()->accept(0);
            });
    }
    return screenshot::renderEditor(snap, QStringLiteral("Billing"), dark, output, [=](EditorModel &model) {
        // Selects the tool only when it is not already active, then ends a drag that starts and
        // stops at one point, placing a single mark there.
        const auto place = [&model](AnnotationTool tool, QPointF at) {
            if (model.activeTool() != tool)
                model.selectTool(tool);
            model.dragEnded(at, at);
        };
        if (steps) {
            model.setMarkColour(QColor(229, 57, 53));
            place(AnnotationTool::step, {240, 104});
            place(AnnotationTool::step, {240, 152});
            place(AnnotationTool::step, {500, 544});
            screenshot::mark(model, AnnotationTool::rectangle, {288, 508}, {496, 580});
        } else {
            // The highlight covers row 1's text box (200 to 240), the redaction covers part of row
            // 2's (264 to 304), the rectangle frames the "Update card" button (300..480 by
            // 520..568) with a 12-pixel margin, and the arrow runs up to the buttons' lower edge
            // from just beside where the label sits.
            screenshot::mark(model, AnnotationTool::highlight, {292, 194}, {700, 242});
            screenshot::mark(model, AnnotationTool::redact, {412, 270}, {560, 306});
            screenshot::mark(model, AnnotationTool::rectangle, {288, 508}, {496, 580});
            screenshot::mark(model, AnnotationTool::arrow, {760, 660}, {510, 585});
            screenshot::label(model, {770, 640}, QStringLiteral("Update before Friday"));
        }
        // Whatever the scene, the rectangle tool ends up as the active tool.
        if (model.activeTool() != AnnotationTool::rectangle)
            model.selectTool(AnnotationTool::rectangle);
        if (selected) {
            // Picked up on its tip: the arrow shows its two handles.
            model.dragChanged({510, 585}, {510, 585});
            model.dragEnded({510, 585}, {510, 585});
        }
        // The pending crop spans x 270 to 1150 and y 70 to 690, which leaves out the header bar
        // and most of the sidebar.
        if (cropping) {
            model.beginCrop();
            model.setPendingCrop(QRectF(270, 70, 880, 620));
        }
    });
}
