/*
 * Draws the findings of a sensitive-text review over the editor preview as outlined boxes with
 * label chips, and turns clicks on them into review decisions. placed computes all geometry: it
 * maps a finding's image box through the preview's fit and visible rect, then places its chip and
 * drop cross. follow, paintEvent, mousePressEvent and the box and drop queries all go through
 * placed. follow sizes the overlay to the preview and masks it to the drawn parts, so clicks
 * elsewhere reach the preview. It runs on review and model changes and, queued, after each paint
 * or resize of the preview.
 */
#include "editor/widgets/sensitive_findings_overlay.h"

#include "editor/editor_model.h"
#include "editor/sensitive_review.h"
#include "editor/widgets/editor_preview.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

namespace velkin {

namespace {

// Warm enough to stand out on light and dark snaps alike.
const QColor findingColour(214, 72, 16);
// The chip's height and text padding, and the side of the square drop target at its right end, in
// pixels.
constexpr double labelHeight = 17;
constexpr double labelPadding = 5;
constexpr double dropSide = 16;

// Works on a copy of the given font, so the widget's own font is untouched.
QFont labelFont(QFont font)
{
    font.setPixelSize(11);
    font.setWeight(QFont::DemiBold);
    return font;
}

// The kind, and a tick once accepted.
QString labelText(const SensitiveReview::Finding &finding)
{
    return finding.decision == SensitiveReview::Decision::accepted
        ? sensitiveKindLabel(finding.kind) + QStringLiteral(" \u2713")
        : sensitiveKindLabel(finding.kind);
}

} // namespace

SensitiveFindingsOverlay::SensitiveFindingsOverlay(EditorPreview *preview, EditorModel &model, SensitiveReview &review)
    : QWidget(preview)
    , m_preview(preview)
    , m_model(model)
    , m_review(review)
{
    // The pointing hand only shows over the masked parts, since the rest of the overlay takes no
    // events.
    setCursor(Qt::PointingHandCursor);
    // The preview lays its layers out on resizes, zooms and scrolls, and
    // repaints each time: the overlay follows whenever it paints.
    preview->installEventFilter(this);
    // A decision or an edit can change what is drawn without moving any box, so these changes
    // always repaint.
    connect(&review, &SensitiveReview::changed, this, [this] { follow(true); });
    connect(&model, &EditorModel::changed, this, [this] { follow(true); });
    follow(true);
}

// The preview rect less the inset on every side, cut back where a scroll bar is visible, then
// intersected with the displayed image. Example: the inset-offset image rect trims this to the
// part of the image actually on screen.
QRectF SensitiveFindingsOverlay::shownArea() const
{
    const PreviewGeometry &geometry = m_preview->geometry();
    const QPointF offset(EditorPreview::inset, EditorPreview::inset);
    QRectF area
        = QRectF(m_preview->rect())
              .adjusted(EditorPreview::inset, EditorPreview::inset, -EditorPreview::inset, -EditorPreview::inset);
    if (m_preview->verticalScrollBar()->isVisible())
        area.setRight(std::min(area.right(), double(m_preview->verticalScrollBar()->x())));
    if (m_preview->horizontalScrollBar()->isVisible())
        area.setBottom(std::min(area.bottom(), double(m_preview->horizontalScrollBar()->y())));
    return area & QRectF(geometry.imageOrigin + offset, geometry.displayedImage);
}

std::optional<SensitiveFindingsOverlay::Placed> SensitiveFindingsOverlay::placed(int index) const
{
    // No places outside reviewing, and none for an out-of-range index, so callers may pass any
    // index.
    if (m_review.state() != SensitiveReview::State::reviewing || index < 0 || index >= m_review.findings().size())
        return std::nullopt;
    const SensitiveReview::Finding &finding = m_review.findings().at(index);
    if (finding.decision == SensitiveReview::Decision::dropped)
        return std::nullopt;
    const PreviewGeometry &geometry = m_preview->geometry();
    // An image point p maps to imageOrigin + inset + (p - visibleRect.topLeft) * fit. Example:
    // with fit 0.5, visible top-left (100,40) and a box at (300,200), the box lands (100,80) past
    // the image origin plus inset.
    const QPointF origin = geometry.imageOrigin + QPointF(EditorPreview::inset, EditorPreview::inset)
        - m_model.visibleRect().topLeft() * geometry.fit;
    const QRectF box(origin + finding.box.topLeft() * geometry.fit, finding.box.size() * geometry.fit);
    const QRectF shown = shownArea();
    // A box scrolled or cropped wholly out of view gets no place, so it is neither masked, painted
    // nor clickable.
    if (!box.intersects(shown))
        return std::nullopt;

    const QFontMetricsF metrics(labelFont(font()));
    // Text, padding on both sides, and the drop square together, so the text never runs under the
    // cross.
    const double width = metrics.horizontalAdvance(labelText(finding)) + 2 * labelPadding + dropSide;
    // Above the box where there is room, else just inside its top.
    double top = box.top() - labelHeight - 2;
    // Without room above, the chip goes 2 px below the box, but no lower than a chip's height
    // above the shown bottom. Example: shown top 0, box top 10 gives top -9, so this branch is
    // taken.
    if (top < shown.top())
        top = std::min(box.bottom() + 2, shown.bottom() - labelHeight);
    // The std::max keeps the upper bound at least the lower one when the area is narrower than the
    // chip. Example: shown 0 to 200, width 80, box left 150 gives a left of 120.
    const double left = std::clamp(box.left(), shown.left(), std::max(shown.left(), shown.right() - width));
    const QRectF label(left, top, width, labelHeight);
    // The drop square sits 1 px in from the chip's right end, centred in height: (17 - 16) / 2 =
    // 0.5.
    const QRectF drop(label.right() - dropSide - 1, label.top() + (labelHeight - dropSide) / 2, dropSide, dropSide);
    return Placed {box, label, drop};
}

std::optional<QRectF> SensitiveFindingsOverlay::boxArea(int index) const
{
    const auto place = placed(index);
    return place ? std::optional<QRectF>(place->box) : std::nullopt;
}

std::optional<QRectF> SensitiveFindingsOverlay::dropArea(int index) const
{
    const auto place = placed(index);
    return place ? std::optional<QRectF>(place->drop) : std::nullopt;
}

void SensitiveFindingsOverlay::follow(bool repaint)
{
    setGeometry(m_preview->rect());
    QRegion mask;
    const QRectF shown = shownArea();
    for (int i = 0; i < m_review.findings().size(); ++i) {
        if (const auto place = placed(i)) {
            // Boxes are grown 2 px to take in the outline stroke, then cut to the shown area.
            // Chips are added whole.
            mask += (place->box.adjusted(-2, -2, 2, 2) & shown).toAlignedRect();
            mask += place->label.toAlignedRect();
        }
    }
    // Storing the empty mask makes the next non-empty mask count as a change.
    if (mask.isEmpty()) {
        hide();
        m_laidOutMask = mask;
        return;
    }
    // Repainting here repaints the preview under it, which calls this again:
    // only a change of place repaints.
    if (mask != m_laidOutMask) {
        m_laidOutMask = mask;
        setMask(mask);
        repaint = true;
    }
    // A hidden overlay is shown again even when its mask did not change.
    if (repaint || isHidden()) {
        // Raised so it stays above any other children of the preview.
        raise();
        show();
        update();
    }
}

bool SensitiveFindingsOverlay::eventFilter(QObject *watched, QEvent *event)
{
    // Queued so follow runs after the preview has finished painting and laying out, not inside its
    // paint. follow(false) repaints only on a change of mask, which ends the loop.
    if (watched == m_preview && (event->type() == QEvent::Paint || event->type() == QEvent::Resize))
        QMetaObject::invokeMethod(
            this, [this] { follow(false); }, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

void SensitiveFindingsOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shown = shownArea();
    // scale maps finding boxes onto the pixelated image's pixels; a scale of 0 or less counts as
    // 1. Example: scale 2 turns box (10,20,30,8) into source (20,40,60,16).
    const double scale = m_model.snap().scale > 0 ? m_model.snap().scale : 1;
    const std::optional<QImage> &blocks = m_model.pixelatedImage();
    for (int i = 0; i < m_review.findings().size(); ++i) {
        const auto place = placed(i);
        if (!place)
            continue;
        const SensitiveReview::Finding &finding = m_review.findings().at(i);
        const bool accepted = finding.decision == SensitiveReview::Decision::accepted;
        painter.save();
        // The clip reaches 2 px past the shown area so outlines at its edge keep their full width.
        // Chips are drawn after restore, unclipped.
        painter.setClipRect(shown.adjusted(-2, -2, 2, 2));
        // An accepted finding previews its redaction with that part of the pixelated image.
        // Anything else, or an accepted finding with no pixelated image, gets a translucent fill.
        if (accepted && blocks) {
            const QRectF source(finding.box.topLeft() * scale, finding.box.size() * scale);
            painter.drawImage(place->box, *blocks, source);
        } else {
            painter.fillRect(place->box, QColor(findingColour.red(), findingColour.green(), findingColour.blue(), 40));
        }
        // A light line under the dashes keeps them visible on dark text.
        painter.setPen(QPen(QColor(255, 255, 255, 220), 2));
        painter.drawRect(place->box);
        // The outline is solid once accepted, dashed while undecided.
        QPen outline(findingColour, 2, accepted ? Qt::SolidLine : Qt::DashLine);
        painter.setPen(outline);
        painter.drawRect(place->box);
        painter.restore();

        QPainterPath chip;
        chip.addRoundedRect(place->label, 4, 4);
        painter.fillPath(chip, findingColour);
        painter.setPen(Qt::white);
        painter.setFont(labelFont(font()));
        painter.drawText(
            place->label.adjusted(labelPadding, 0, -dropSide, 0), Qt::AlignLeft | Qt::AlignVCenter, labelText(finding));
        painter.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap));
        // Inset 4.5 px inside the 16 px drop square, which leaves a 7 px cross.
        const QRectF cross = place->drop.adjusted(4.5, 4.5, -4.5, -4.5);
        painter.drawLine(cross.topLeft(), cross.bottomRight());
        painter.drawLine(cross.topRight(), cross.bottomLeft());
    }
}

void SensitiveFindingsOverlay::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const QPointF at = event->position();
    // The last drawn lies on top.
    for (int i = int(m_review.findings().size()) - 1; i >= 0; --i) {
        const auto place = placed(i);
        if (!place)
            continue;
        // The drop square lies inside the chip, so it is tested before the chip and box.
        if (place->drop.contains(at)) {
            m_review.drop(i);
            return;
        }
        if (place->box.contains(at) || place->label.contains(at)) {
            m_review.toggle(i);
            return;
        }
    }
    // Ignored clicks pass on to the preview underneath.
    event->ignore();
}

} // namespace velkin
