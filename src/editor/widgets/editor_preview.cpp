/*
 * Lays out and drives the editor's central preview. relayout is the hub: from the drawing area and
 * the model's canvas size and visible rectangle it builds a PreviewGeometry, either fitted or at a
 * fixed zoom with a clamped scroll offset. It then places the composition layer, the gesture
 * overlay, the scroll bars and the label field, and emits zoomChanged when the shown scale
 * changes. Zoom shortcuts, the wheel, the scroll bars and space-drag panning all end in setZoom or
 * scrollBy, which change m_zoom or m_scroll and call relayout. Model changes arrive through
 * followModel, which lays out again only when the canvas size changed.
 */
#include "editor/widgets/editor_preview.h"

#include "editor/checkerboard.h"
#include "editor/editor_model.h"
#include "editor/widgets/annotation_gesture_overlay.h"
#include "editor/widgets/composition_layer.h"
#include "editor/widgets/editor_colours.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QShortcut>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace velkin {

EditorPreview::EditorPreview(EditorModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_composition(new CompositionLayer(model, this))
    , m_overlay(new AnnotationGestureOverlay(model, this))
    , m_labelField(new QLineEdit(this))
    , m_horizontal(new QScrollBar(Qt::Horizontal, this))
    , m_vertical(new QScrollBar(Qt::Vertical, this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Leaves room for the inset and the preview margin on both sides in each direction.
    setMinimumSize(2 * inset + 2 * int(previewMargin), 2 * inset + 2 * int(previewMargin));

    QFont fieldFont = m_labelField->font();
    fieldFont.setPixelSize(13);
    m_labelField->setFont(fieldFont);
    m_labelField->setPlaceholderText(QStringLiteral("Label"));
    m_labelField->setFixedWidth(int(labelFieldWidth));
    m_labelField->hide();
    // Each edit goes into the model through the text binding of the label being typed; with no
    // label attached, or no binding for it, the text is dropped.
    connect(m_labelField, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (!m_fieldLabel)
            return;
        if (const auto binding = m_model.textBinding(*m_fieldLabel))
            binding->set(text);
    });
    connect(m_labelField, &QLineEdit::returnPressed, this, [this] { m_model.commitTextEditing(); });

    // Both bars start hidden, and relayout shows each one only when its scroll range is above
    // zero. relayout also sets the bars' values back under signal blockers, so this slot does not
    // call itself again.
    for (QScrollBar *bar : {m_horizontal, m_vertical}) {
        bar->hide();
        bar->setCursor(Qt::ArrowCursor);
        connect(bar, &QScrollBar::valueChanged, this, [this] {
            m_scroll = QPointF(m_horizontal->value(), m_vertical->value());
            relayout();
        });
    }
    // Each shortcut is parented to the preview, so it is destroyed along with it.
    const auto shortcut = [this](const QKeySequence &keys, auto action) {
        connect(new QShortcut(keys, this), &QShortcut::activated, this, action);
    };
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Equal), [this] { zoomIn(); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Plus), [this] { zoomIn(); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus), [this] { zoomOut(); });
    // Ctrl+0 clears the zoom and returns to the fitted view; Ctrl+1 fixes the scale at 1.
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_0), [this] { setZoom(std::nullopt); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_1), [this] { setZoom(1.0); });
    // Space is watched wherever the keys go in this window; the layers'
    // mouse events pan while it is held.
    qApp->installEventFilter(this);
    // The layers' own mouse events also pass through eventFilter, where they become panning while
    // space is held.
    m_composition->installEventFilter(this);
    m_overlay->installEventFilter(this);

    connect(&m_model, &EditorModel::changed, this, &EditorPreview::followModel);
    // The checkerboard behind a transparent canvas is painted here.
    connect(&m_model, &EditorModel::backgroundChanged, this, qOverload<>(&QWidget::update));
    // m_laidOutCanvas starts as a default-constructed size, so this first call normally lays
    // everything out as well as setting the layers' tool state.
    followModel();
}

void EditorPreview::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The whole widget gets the under-page colour; the composition layer draws the canvas over it.
    painter.fillRect(rect(), editorColours::underPage(palette()));
    if (m_model.background() == BackgroundPreset::transparent) {
        const QRectF canvas(m_geometry.canvasOrigin + QPointF(inset, inset), m_geometry.displayedCanvas);
        // Only the part of the shown canvas inside the widget is checkered, which bounds the work
        // when zoomed far in.
        Checkerboard::paint(painter, canvas & QRectF(rect()));
    }
}

void EditorPreview::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

QSizeF EditorPreview::drawingArea() const
{
    // Clamped at zero, so a widget narrower than two insets gives an empty area rather than a
    // negative one.
    return QSizeF(std::max(0, width() - 2 * inset), std::max(0, height() - 2 * inset));
}

void EditorPreview::relayout()
{
    const QSizeF area = drawingArea();
    // Records the canvas size that was laid out, so followModel can tell when a model change needs
    // a new layout.
    m_laidOutCanvas = m_model.canvasSize();
    const QRectF visible = m_model.visibleRect();
    if (m_zoom) {
        const QSizeF range = scrollRange(area, m_laidOutCanvas, *m_zoom);
        // The offset is clamped again on every layout, so a shrinking canvas or a growing widget
        // never leaves it past the end of the range.
        m_scroll = QPointF(std::clamp(m_scroll.x(), 0.0, range.width()), std::clamp(m_scroll.y(), 0.0, range.height()));
        m_geometry = zoomedPreviewGeometry(area, m_laidOutCanvas, visible.size(), *m_zoom, m_scroll);
        const QSignalBlocker quietH(m_horizontal);
        const QSignalBlocker quietV(m_vertical);
        // The range is rounded up so the bar can reach the last fraction of a point, and each page
        // step is the visible extent, so clicking the trough moves one screenful.
        m_horizontal->setRange(0, int(std::ceil(range.width())));
        m_horizontal->setPageStep(int(area.width()));
        m_horizontal->setValue(int(std::lround(m_scroll.x())));
        m_vertical->setRange(0, int(std::ceil(range.height())));
        m_vertical->setPageStep(int(area.height()));
        m_vertical->setValue(int(std::lround(m_scroll.y())));
        m_horizontal->setVisible(range.width() > 0);
        m_vertical->setVisible(range.height() > 0);
        // Both bars take the vertical bar's width as their thickness, and each one stops short of
        // the corner only when the other bar is also shown.
        const int thickness = m_vertical->sizeHint().width();
        m_horizontal->setGeometry(0, height() - thickness, width() - (range.height() > 0 ? thickness : 0), thickness);
        m_vertical->setGeometry(width() - thickness, 0, thickness, height() - (range.width() > 0 ? thickness : 0));
        // Raised so the bars stay above the layers, which can cover the same pixels.
        m_horizontal->raise();
        m_vertical->raise();
    } else {
        // The fitted view forgets the scroll offset; the next zoom computes a fresh one in
        // setZoom.
        m_scroll = QPointF();
        m_geometry = previewGeometry(area, m_laidOutCanvas, visible.size());
        m_horizontal->hide();
        m_vertical->hide();
    }
    const QPointF offset(inset, inset);
    // The layers cover only what shows of the canvas and image: zoomed in,
    // they stay the size of the preview however large the snap is shown.
    const QRectF shownArea(offset, area);

    // Children sit on whole logical pixels; the painter's scale uses the
    // exact fit, so image points still map exactly through it.
    const QRectF canvas(m_geometry.canvasOrigin + offset, m_geometry.displayedCanvas);
    // When zoomed, the canvas is first cut to the shown area; then it is rounded outward to whole
    // pixels. For example, a canvas at x 10.3 and 200.4 wide covers pixels 10 to 211, which leaves
    // a placement offset of 0.3.
    const QRect canvasPixels = (m_zoom ? canvas & shownArea : canvas).toAlignedRect();
    m_composition->setGeometry(canvasPixels);
    // Passing that fractional remainder as the origin lets the layer paint the canvas at its exact
    // sub-pixel position.
    m_composition->setPlacement(m_geometry.fit, canvas.topLeft() - QPointF(canvasPixels.topLeft()));
    const QRectF image(m_geometry.imageOrigin + offset, m_geometry.displayedImage);
    const QRect imagePixels = (m_zoom ? image & shownArea : image).toAlignedRect();
    m_overlay->setGeometry(imagePixels);
    // Image points map to the overlay from the image's own corner, which lies
    // outside it when a crop hides the top or left.
    m_overlay->setPlacement(
        m_geometry.fit, image.topLeft() - QPointF(imagePixels.topLeft()) - visible.topLeft() * m_geometry.fit);
    // The label field follows the new geometry in the same pass.
    followLabel();
    update();
    // zoomChanged fires only when the shown scale differs from the one last announced, so
    // scrolling alone stays quiet.
    if (m_geometry.fit != m_announcedFit) {
        m_announcedFit = m_geometry.fit;
        Q_EMIT zoomChanged();
    }
}

void EditorPreview::setZoom(std::optional<double> zoom, std::optional<QPointF> anchor)
{
    // A fixed zoom is clamped between 1 % and whatever zoomedIn returns for a huge scale; a fitted
    // view (no value) passes through unchanged.
    if (zoom)
        zoom = std::clamp(*zoom, 0.01, zoomedIn(1e9));
    // The same zoom, fitted to fitted included, changes nothing.
    if (zoom == m_zoom)
        return;
    if (zoom) {
        // The anchor is moved into drawing-area coordinates. scrollKeeping uses the geometry still
        // in force, before m_zoom changes, to find the offset that keeps that point under the
        // anchor.
        const QPointF at = anchor.value_or(QPointF(width(), height()) / 2) - QPointF(inset, inset);
        m_scroll = scrollKeeping(m_geometry, at, *zoom);
    }
    m_zoom = zoom;
    // Fit and a zoom of the same scale read differently.
    m_announcedFit = -1;
    relayout();
}

void EditorPreview::zoomIn(std::optional<QPointF> anchor)
{
    // Steps from the scale shown now: from a fit of 0.37, the next zoom is zoomedIn(0.37) rather
    // than a step from 1.
    setZoom(zoomedIn(m_geometry.fit), anchor);
}

void EditorPreview::zoomOut(std::optional<QPointF> anchor)
{
    setZoom(zoomedOut(m_geometry.fit), anchor);
}

QString EditorPreview::zoomText() const
{
    // Fitted, as every editor opens, nothing is added beside the info text.
    if (!m_zoom)
        return {};
    // For example, a fit of 1.5 gives "150"; the no-break space keeps the number and the percent
    // sign on one line.
    return QString::number(std::lround(m_geometry.fit * 100)) + QStringLiteral("\u00A0%");
}

void EditorPreview::scrollBy(QPointF by)
{
    // A fitted view has nothing to scroll, so scroll input is ignored.
    if (!m_zoom)
        return;
    m_scroll += by;
    relayout();
}

void EditorPreview::wheelEvent(QWheelEvent *event)
{
    // angleDelta is measured in eighths of a degree; a usual notch reports 120.
    const QPoint steps = event->angleDelta();
    if (event->modifiers() & Qt::ControlModifier) {
        // Only the vertical component sets the direction; a zero delta zooms nothing, but the
        // event is still accepted.
        if (steps.y() > 0)
            zoomIn(event->position());
        else if (steps.y() < 0)
            zoomOut(event->position());
        event->accept();
        return;
    }
    // A notch (120) moves 48 points; Shift turns the wheel sideways.
    QPointF by = -QPointF(steps) * 0.4;
    if (event->modifiers() & Qt::ShiftModifier)
        by = QPointF(by.y(), by.x());
    scrollBy(by);
    event->accept();
}

bool EditorPreview::panEvent(QEvent *event)
{
    // The pointer is read only in the mouse cases of the switch; every other type returns false
    // untouched.
    auto *mouse = static_cast<QMouseEvent *>(event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // Only the left button starts a pan, and other buttons go on to the layer. A double click
        // counts as a press, so the second press of a quick pair still pans.
        if (mouse->button() != Qt::LeftButton)
            return false;
        // Global positions are used because relayout moves the layers during a pan, which would
        // shift local coordinates under the cursor.
        m_panFrom = mouse->globalPosition();
        return true;
    case QEvent::MouseMove:
        if (m_panFrom) {
            // The difference runs old minus new, so dragging right lowers the offset and the
            // content follows the hand.
            scrollBy(*m_panFrom - mouse->globalPosition());
            m_panFrom = mouse->globalPosition();
        }
        // A move is consumed even with no button down, so the layer does not hover or draw while
        // space is held.
        return true;
    case QEvent::MouseButtonRelease:
        // The release is consumed along with the press, so the layer never receives a release
        // without its press.
        m_panFrom.reset();
        return true;
    default:
        return false;
    }
}

bool EditorPreview::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // The filter sees the whole application, so keys are considered only while the preview is
    // visible.
    if ((type == QEvent::KeyPress || type == QEvent::KeyRelease) && isVisible()) {
        auto *key = static_cast<QKeyEvent *>(event);
        auto *target = qobject_cast<QWidget *>(watched);
        // Keys aimed at another window are ignored, so space pressed there does not start panning
        // here.
        const bool inThisWindow = target && target->window() == window();
        // While a line edit such as the label field has focus, space is left to it for typing.
        const bool typing = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        if (inThisWindow && !typing && key->key() == Qt::Key_Space && !key->isAutoRepeat()
            && m_spaceHeld != (type == QEvent::KeyPress)) {
            m_spaceHeld = type == QEvent::KeyPress;
            for (QWidget *layer : {static_cast<QWidget *>(m_composition), static_cast<QWidget *>(m_overlay)}) {
                if (m_spaceHeld)
                    layer->setCursor(Qt::OpenHandCursor);
                else
                    layer->unsetCursor();
            }
            // Releasing space restores the overlay's crosshair and drops any pan still in
            // progress.
            if (!m_spaceHeld) {
                m_overlay->setCursor(Qt::CrossCursor);
                m_panFrom.reset();
            }
            // The space key is consumed, so it never reaches a focused button as a click.
            return true;
        }
        return false;
    }
    // Mouse events on the two layers turn into panning only while space is held or a pan is under
    // way; otherwise they reach the layers unchanged.
    if ((watched == m_composition || watched == m_overlay) && (m_spaceHeld || m_panFrom)
        && (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick || type == QEvent::MouseMove
            || type == QEvent::MouseButtonRelease))
        return panEvent(event);
    return false;
}

void EditorPreview::followModel()
{
    // Gestures are on while a tool is active or a crop is being chosen; then the overlay takes the
    // mouse and the composition stops offering drag-out.
    const bool gestures = m_model.activeTool().has_value() || m_model.pendingCrop().has_value();
    m_composition->setDragSource(!gestures);
    m_overlay->setVisible(gestures);
    // Only the padding changes the fit; the composition layer repaints
    // itself, a moving draft only where it moves.
    if (m_model.canvasSize() != m_laidOutCanvas)
        relayout();
    else
        followLabel();
}

void EditorPreview::followLabel()
{
    // The field is shown only when the label being edited is still among the annotations and has a
    // text binding; in any other case it is hidden and cleared.
    std::optional<QUuid> shown;
    QPointF start;
    if (const auto &id = m_model.editingTextID()) {
        const auto &annotations = m_model.annotations();
        const auto label = std::find_if(
            annotations.cbegin(), annotations.cend(), [&id](const Annotation &a) { return a.id == *id; });
        if (label != annotations.cend() && m_model.textBinding(*id)) {
            shown = id;
            start = label->start;
        }
    }
    if (!shown) {
        m_fieldLabel.reset();
        if (m_labelField->isVisible()) {
            m_labelField->hide();
            m_labelField->clear();
        }
        return;
    }

    // A different label, or a field that is hidden, counts as new. Only then is the field shown,
    // raised and focused, so repositioning it on each model change does not pull focus back.
    const bool newField = m_fieldLabel != shown || !m_labelField->isVisible();
    m_fieldLabel = shown;
    const QString text = m_model.textBinding(*shown)->get();
    // The text is set only when it differs, so the model's echo of the user's own typing does not
    // reset the cursor.
    if (m_labelField->text() != text)
        m_labelField->setText(text);
    const QPointF centre
        = labelFieldCentre(m_geometry, start - m_model.visibleRect().topLeft()) + QPointF(inset, inset);
    const QSize size(int(labelFieldWidth), m_labelField->sizeHint().height());
    // Centred on that point and rounded to whole pixels.
    m_labelField->setGeometry(int(std::lround(centre.x() - size.width() / 2.0)),
        int(std::lround(centre.y() - size.height() / 2.0)), size.width(), size.height());
    if (newField) {
        m_labelField->show();
        m_labelField->raise();
        m_labelField->setFocus(Qt::OtherFocusReason);
    }
}

} // namespace velkin
