/*
 * Draws the selection overlay and passes pointer input to a SelectionOverlayModel, which holds the
 * selection state and returns true when something visible changed. On true, a handler calls
 * repaintChange, which repaints the union of the previous and current decoration rectangles so
 * that only the area that differs is redrawn. paintEvent then refills only the dirty rectangle
 * from the still image (or clears it to transparent), dims everything outside the highlight,
 * outlines the highlight and draws the badges. showEvent records the starting decoration rectangle
 * and pushes a cross cursor; hideEvent and the destructor pop it, and a flag keeps each push
 * matched by one pop.
 */
#include "capture/widgets/selection_overlay_view.h"

#include "appearance/palette.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace velkin {

namespace {

// The look of one kind of badge: font pixel size, margins around the text, and a corner radius; an
// empty radius becomes half the box height, giving fully round ends.
struct BadgeStyle
{
    int pixelSize;
    double horizontalMargin;
    double verticalMargin;
    std::optional<double> cornerRadius; // none: a capsule
};

constexpr BadgeStyle sizeBadge {11, 8, 4, 5.0};
constexpr BadgeStyle windowBadge {12, 10, 5, std::nullopt};
constexpr BadgeStyle hintBadge {13, 14, 7, std::nullopt};
constexpr double hintTop = 24;
constexpr double outlineWidth = 2;

QFont badgeFont(const BadgeStyle &style)
{
    QFont font = QApplication::font();
    font.setPixelSize(style.pixelSize);
    font.setWeight(QFont::Medium);
    return font;
}

// The text's advance plus both margins on each axis; for example, text 60 wide and 14 high in
// sizeBadge gives 76 by 22.
QSizeF badgeSize(const BadgeStyle &style, const QString &text)
{
    const QFontMetricsF metrics(badgeFont(style));
    return QSizeF(
        metrics.horizontalAdvance(text) + 2 * style.horizontalMargin, metrics.height() + 2 * style.verticalMargin);
}

void drawBadge(QPainter &painter, const BadgeStyle &style, const QPointF &origin, const QString &text)
{
    const QRectF box(origin, badgeSize(style, text));
    // For a capsule 20 high the radius is 10, so each end is a half circle.
    const double radius = style.cornerRadius.value_or(box.height() / 2);
    QColor background = palette::navy();
    background.setAlphaF(SelectionOverlayView::badgeOpacity);
    QPainterPath shape;
    shape.addRoundedRect(box, radius, radius);
    painter.fillPath(shape, background);
    painter.setFont(badgeFont(style));
    painter.setPen(Qt::white);
    painter.drawText(box, Qt::AlignCenter, text);
}

} // namespace

SelectionOverlayView::SelectionOverlayView(CaptureMode mode, std::optional<QList<WindowInfo>> windows,
    SelectionCallbacks callbacks, QImage still, QWidget *parent)
    : QWidget(parent)
    , m_model(mode, std::move(windows), std::move(callbacks))
    , m_still(std::move(still))
{
    setMouseTracking(true);
    // With a still image, paintEvent covers every dirty pixel itself, so Qt need not erase first;
    // without one the window is translucent and paintEvent clears the area itself.
    setAttribute(Qt::WA_OpaquePaintEvent, !m_still.isNull());
}

SelectionOverlayView::~SelectionOverlayView()
{
    popCursor();
}

// Must cover everything paintEvent draws beyond plain dimming, or old outlines and badges stay on
// screen; it chooses the badge the same way paintEvent does (the size badge before the hovered
// window's).
QRect SelectionOverlayView::decorationRect() const
{
    QRectF area;
    if (const std::optional<QRectF> highlight = m_model.highlightRect()) {
        area = highlight->adjusted(-1, -1, 1, 1);
        const QSizeF viewSize(size());
        if (m_model.selectsArea()) {
            const QString text = SelectionOverlayModel::sizeLabelText(*highlight);
            area |= QRectF(SelectionOverlayModel::sizeLabelOrigin(viewSize, *highlight), badgeSize(sizeBadge, text));
        } else if (m_model.hovered()) {
            const QString &text = m_model.hovered()->appName;
            area
                |= QRectF(SelectionOverlayModel::windowLabelOrigin(viewSize, *highlight), badgeSize(windowBadge, text));
        }
    }
    if (m_model.hintVisible()) {
        const QSizeF box = badgeSize(hintBadge, m_model.hintText());
        // Centred horizontally at hintTop, the same box that paintEvent draws.
        area |= QRectF(QPointF((width() - box.width()) / 2, hintTop), box);
    }
    // Whole pixels, with room for anti-aliasing.
    return area.toAlignedRect().adjusted(-2, -2, 2, 2);
}

void SelectionOverlayView::repaintChange()
{
    const QRect now = decorationRect();
    // The old rectangle is repainted to erase what was there, and the new one to draw the current
    // state; it is then kept as the baseline for the next change.
    update(QRegion(m_decorations) | now);
    m_decorations = now;
}

void SelectionOverlayView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Most repaints are the small area a drag step changed.
    const QRect dirty = event->rect();
    if (!m_still.isNull()) {
        const double scale = m_still.devicePixelRatio();
        // The source rectangle is in the still's device pixels: a dirty rectangle (10, 10, 100×50)
        // at ratio 2 reads (20, 20, 200×100).
        painter.drawImage(dirty, m_still,
            QRectF(dirty.x() * scale, dirty.y() * scale, dirty.width() * scale, dirty.height() * scale));
    } else {
        // Source mode writes the transparent pixels in place of what is there; SourceOver with a
        // transparent colour would leave the old pixels. SourceOver is restored for the drawing
        // that follows.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(dirty, Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }

    const std::optional<QRectF> highlight = m_model.highlightRect();
    QPainterPath dimming;
    // With odd-even filling, the highlight inside the full rectangle becomes a hole, so the chosen
    // area is not dimmed.
    dimming.setFillRule(Qt::OddEvenFill);
    dimming.addRect(QRectF(QPointF(0, 0), QSizeF(size())));
    if (highlight)
        dimming.addRect(*highlight);
    painter.fillPath(dimming, QColor::fromRgbF(0, 0, 0, dimmingOpacity));

    if (highlight) {
        QPen outline(palette::tealAccent(), outlineWidth);
        outline.setJoinStyle(Qt::MiterJoin);
        outline.setMiterLimit(10);
        painter.setPen(outline);
        painter.setBrush(Qt::NoBrush);
        // Inside the rectangle's edge.
        const double inset = outlineWidth / 2;
        // A 2-point pen centred 1 point inside the edge lies entirely within the highlight.
        painter.drawRect(highlight->adjusted(inset, inset, -inset, -inset));

        const QSizeF viewSize(size());
        if (m_model.selectsArea()) {
            drawBadge(painter, sizeBadge, SelectionOverlayModel::sizeLabelOrigin(viewSize, *highlight),
                SelectionOverlayModel::sizeLabelText(*highlight));
        } else if (m_model.hovered()) {
            drawBadge(painter, windowBadge, SelectionOverlayModel::windowLabelOrigin(viewSize, *highlight),
                m_model.hovered()->appName);
        }
    }

    if (m_model.hintVisible()) {
        const QString hint = m_model.hintText();
        const QSizeF box = badgeSize(hintBadge, hint);
        drawBadge(painter, hintBadge, QPointF((width() - box.width()) / 2, hintTop), hint);
    }
}

void SelectionOverlayView::mousePressEvent(QMouseEvent *event)
{
    // Only the left button starts or ends a selection; moves are passed on whatever buttons are
    // held.
    if (event->button() != Qt::LeftButton)
        return;
    if (m_model.press(event->position()))
        repaintChange();
}

void SelectionOverlayView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_model.move(event->position()))
        repaintChange();
}

void SelectionOverlayView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The callbacks may close the overlay; repaint only what is still shown.
    if (m_model.release(event->position()) && isVisible())
        repaintChange();
}

void SelectionOverlayView::enterEvent(QEnterEvent *event)
{
    // The overlay usually appears under a pointer that is not moving.
    if (m_model.move(event->position()))
        repaintChange();
}

void SelectionOverlayView::leaveEvent(QEvent *)
{
    if (m_model.leave())
        repaintChange();
}

void SelectionOverlayView::showEvent(QShowEvent *)
{
    // Only sets the baseline: the first paint after showing covers the whole widget anyway.
    m_decorations = decorationRect();
    pushCursor();
}

void SelectionOverlayView::hideEvent(QHideEvent *)
{
    popCursor();
}

void SelectionOverlayView::pushCursor()
{
    // The flag makes pushing twice a no-op, so one pop always restores the cursor that was in
    // place before.
    if (m_cursorPushed)
        return;
    QGuiApplication::setOverrideCursor(Qt::CrossCursor);
    m_cursorPushed = true;
}

void SelectionOverlayView::popCursor()
{
    // Both hideEvent and the destructor call this; after the first call, the flag makes the second
    // a no-op.
    if (!m_cursorPushed)
        return;
    QGuiApplication::restoreOverrideCursor();
    m_cursorPushed = false;
}

} // namespace velkin
