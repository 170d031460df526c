#include "editor/widgets/composition_layer.h"

#include "editor/drag_export.h"
#include "editor/editor_model.h"
#include "editor/mark_kinds.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QtMath>

#include <cmath>

namespace velkin {

CompositionLayer::CompositionLayer(EditorModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_view(model)
{
    setDragSource(true);
    // The fit changes continuously while the padding slider moves.
    m_view.shadow().setReuseNearbyResolutions(true);
    // The model announces a draft move as draftChanged then changed; every
    // other change (settings, annotations, the label being typed, the
    // image) reaches the part under the draft.
    connect(&m_model, &EditorModel::draftChanged, this, [this] { m_draftOnlyChange = true; });
    // A mark picked up into the draft or put back from it changes what lies
    // under the draft.
    connect(&m_model, &EditorModel::annotationsChanged, this, [this] {
        m_draftOnlyChange = false;
        m_baseValid = false;
    });
    connect(&m_model, &EditorModel::changed, this, &CompositionLayer::followModel);
}

void CompositionLayer::followModel()
{
    const QRect draft = draftArea();
    if (m_draftOnlyChange && m_baseValid) {
        // Only where the draft was and is now.
        update(m_draftShown.united(draft));
    } else {
        m_baseValid = false;
        update();
    }
    m_draftShown = draft;
    m_draftOnlyChange = false;
}

QRect CompositionLayer::draftArea() const
{
    const auto &draft = m_model.draft();
    if (!draft)
        return {};
    // The mark's own extent, and a margin for antialiasing.
    constexpr double reach = 4;
    // Image points from the corner of the part shown (a crop may hide the rest).
    const QRectF inImage = markKind(draft->tool)
                               .bounds(*draft)
                               .adjusted(-reach, -reach, reach, reach)
                               .translated(-m_model.visibleRect().topLeft());
    const QPointF origin = canvasOrigin() + QPointF(m_model.padding(), m_model.padding()) * m_fit;
    const QRectF shown(origin + inImage.topLeft() * m_fit, inImage.size() * m_fit);
    return shown.toAlignedRect().adjusted(-2, -2, 2, 2) & rect();
}

void CompositionLayer::setPlacement(double fit, QPointF origin)
{
    if (m_fit == fit && m_origin == origin)
        return;
    m_fit = fit;
    m_origin = origin;
    m_baseValid = false;
    update();
}

void CompositionLayer::setDragSource(bool enabled)
{
    m_dragSource = enabled;
    setToolTip(enabled ? QStringLiteral("Drag to share the finished image") : QString());
    if (!enabled)
        m_pressedAt.reset();
}

QPointF CompositionLayer::canvasOrigin() const
{
    // The canvas starts on a whole device pixel, or at a fractional ratio
    // (1.5) every pixel of an unscaled snap would be blended with the next.
    const qreal ratio = devicePixelRatioF();
    const QPointF inWindow = QPointF(mapTo(window(), QPoint(0, 0))) + m_origin;
    const QPointF snapped(std::round(inWindow.x() * ratio) / ratio, std::round(inWindow.y() * ratio) / ratio);
    return m_origin + (snapped - inWindow);
}

void CompositionLayer::paintCanvas(QPainter &painter, BeautifiedSnapPainter::Part part)
{
    painter.translate(canvasOrigin());
    painter.scale(m_fit, m_fit);
    m_view.setHiddenTextID(m_model.editingTextID());
    m_view.paint(painter, part);
}

void CompositionLayer::paintEvent(QPaintEvent *)
{
    if (m_fit <= 0)
        return;
    const qreal ratio = devicePixelRatioF();
    const QSize pixels(qCeil(width() * ratio), qCeil(height() * ratio));
    if (!m_baseValid || m_base.size() != pixels || m_base.devicePixelRatio() != ratio) {
        m_base = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        if (m_base.isNull()) {
            // No memory for the cache: paint straight onto the screen.
            QPainter painter(this);
            paintCanvas(painter, BeautifiedSnapPainter::Part::everything);
            return;
        }
        m_base.setDevicePixelRatio(ratio);
        m_base.fill(Qt::transparent);
        QPainter base(&m_base);
        paintCanvas(base, BeautifiedSnapPainter::Part::withoutDraft);
        m_baseValid = true;
        ++m_basePaints;
    }
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), m_base);
    paintCanvas(painter, BeautifiedSnapPainter::Part::draftOnly);
}

void CompositionLayer::mousePressEvent(QMouseEvent *event)
{
    if (m_dragSource && event->button() == Qt::LeftButton)
        m_pressedAt = event->position().toPoint();
    QWidget::mousePressEvent(event);
}

void CompositionLayer::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragSource && m_pressedAt && (event->buttons() & Qt::LeftButton)
        && (event->position().toPoint() - *m_pressedAt).manhattanLength() >= QApplication::startDragDistance()) {
        m_pressedAt.reset();
        startDrag();
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void CompositionLayer::mouseReleaseEvent(QMouseEvent *event)
{
    m_pressedAt.reset();
    QWidget::mouseReleaseEvent(event);
}

void CompositionLayer::startDrag()
{
    // Rendered and written now, as the drag begins; a drag whose file could
    // not be made still happens, carrying nothing.
    std::unique_ptr<QMimeData> data = dragItemProvider(m_model);
    if (!data)
        data = std::make_unique<QMimeData>();
    auto *drag = new QDrag(this); // owned by this layer, deleted with it or by Qt after exec
    drag->setMimeData(data.release()); // the drag owns its data
    const QPixmap shown = grab();
    if (!shown.isNull()) {
        const QPixmap thumbnail
            = shown.scaled(QSize(160, 160) * shown.devicePixelRatio(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        drag->setPixmap(thumbnail);
        drag->setHotSpot(QPoint(thumbnail.width(), thumbnail.height()) / (2 * thumbnail.devicePixelRatio()));
    }
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}

} // namespace velkin
