/*
 * Holds one snap's editing state and turns drags, tool picks, crop choices and style changes into
 * edits of an EditDocument, recording each as one command in an EditHistory. dragChanged starts a
 * Gesture on its first call and shows work in progress as the draft; dragEnded turns the draft or
 * press into a list change and an undo step. Marks change only by copying the list, editing the
 * copy and handing it to setAnnotations, which emits annotationsChanged then changed. Undo and
 * redo run a command on a copy of the document and install the result through applyDocument. A
 * label being typed is committed before undo, redo, tool changes, placing a mark and starting a
 * crop.
 */
#include "editor/editor_model.h"

#include "editor/add_marks_command.h"
#include "editor/mark_kinds.h"
#include "editor/pixellation.h"
#include "support/screen_pixels.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace velkin {

namespace {

// A drag smaller than this in both directions is a click, not a mark.
constexpr double minimumMarkSize = 3;

// Linear search by id. Returns -1 when absent, else the position, so callers can both test for the
// mark and index with the result.
qsizetype indexOfMark(const QList<Annotation> &marks, const QUuid &id)
{
    const auto found
        = std::find_if(marks.cbegin(), marks.cend(), [&id](const Annotation &mark) { return mark.id == id; });
    return found == marks.cend() ? -1 : found - marks.cbegin();
}

} // namespace

TextBinding::TextBinding(EditorModel *model, const QUuid &id)
    : m_model(model)
    , m_id(id)
{
}

QString TextBinding::get() const
{
    if (!m_model)
        return {};
    const Annotation *annotation = m_model->findAnnotation(m_id);
    return annotation ? annotation->text : QString();
}

// Replaces the whole list through setAnnotations, so views hear annotationsChanged. No undo step
// is pushed here; commitTextEditing records one later for labels opened through editLabel.
void TextBinding::set(const QString &value) const
{
    if (!m_model || !m_model->findAnnotation(m_id))
        return;
    QList<Annotation> annotations = m_model->annotations();
    for (Annotation &annotation : annotations) {
        if (annotation.id == m_id) {
            annotation.text = value;
            break;
        }
    }
    m_model->setAnnotations(std::move(annotations));
}

EditorModel::EditorModel(const Snap &snap, std::optional<QString> ocrText, Pixellator pixellator, QObject *parent)
    : QObject(parent)
    , m_snap(snap)
    , m_imagePixelSize(snap.image.size())
    , m_ocrText(std::move(ocrText))
    , m_pixellator(std::move(pixellator))
{
    // With no pixellator given, falls back to block pixellation, with the block size chosen from
    // the image width.
    if (!m_pixellator) {
        m_pixellator = [](const QImage &image) { return pixellate(image, pixellationBlockSize(image.width())); };
    }
    // Captures come opaque; this keeps an RGB32 image from elsewhere whose
    // fourth byte is not 0xff from being painted as see-through.
    m_snap.image = withOpaqueRgb32Bytes(std::move(m_snap.image));
}

// Uses the pixel size stored at construction, so it stays valid after releaseImages. Example: 2880
// x 1800 pixels at scale 2 gives 1440 x 900 points.
QSizeF EditorModel::imageSize() const
{
    const double scale = m_snap.scale > 0 ? m_snap.scale : 1;
    return QSizeF(m_imagePixelSize.width() / scale, m_imagePixelSize.height() / scale);
}

QRectF EditorModel::visibleRect() const
{
    const QRectF whole(QPointF(0, 0), imageSize());
    if (m_pendingCrop || !m_document.crop)
        return whole;
    return *m_document.crop;
}

void EditorModel::beginCrop()
{
    // A second call while cropping keeps the pending rect as it is.
    if (m_pendingCrop)
        return;
    commitTextEditing();
    selectMark(std::nullopt);
    if (m_activeTool)
        setActiveTool(std::nullopt);
    // Starts from the applied crop, or from the whole image when there is none.
    m_pendingCrop = m_document.crop.value_or(QRectF(QPointF(0, 0), imageSize()));
    Q_EMIT cropChanged();
    Q_EMIT changed();
}

void EditorModel::setPendingCrop(const QRectF &rect)
{
    if (!m_pendingCrop)
        return;
    const QRectF whole(QPointF(0, 0), imageSize());
    // On whole pixels of the snap, so that the cropped image stays sharp.
    const double scale = m_snap.scale > 0 ? m_snap.scale : 1;
    const QRectF pixels = QRectF(rect.normalized().topLeft() * scale, rect.normalized().size() * scale);
    // Rounds each edge to a whole pixel. Example: at scale 2, the rect (10.3, 5) sized 20 x 8
    // becomes pixels 20.6 to 60.6 and 10 to 26, rounds to 21 to 61, and maps back to x 10.5 to
    // 30.5.
    const QRectF snapped(QPointF(std::round(pixels.left()), std::round(pixels.top())) / scale,
        QPointF(std::round(pixels.right()), std::round(pixels.bottom())) / scale);
    const QRectF kept = snapped & whole;
    // Cut to the image. A result under one pixel wide or high is ignored, and the previous pending
    // crop stays.
    if (kept.width() * scale < 1 || kept.height() * scale < 1)
        return;
    m_pendingCrop = kept;
    Q_EMIT cropChanged();
    Q_EMIT changed();
}

void EditorModel::applyCrop()
{
    if (!m_pendingCrop)
        return;
    const QRectF whole(QPointF(0, 0), imageSize());
    // A pending crop equal to the whole image is stored as no crop. Choosing the full size while
    // nothing was cropped therefore pushes no step.
    const std::optional<QRectF> chosen = *m_pendingCrop == whole ? std::nullopt : std::optional<QRectF>(*m_pendingCrop);
    const std::optional<QRectF> before = m_document.crop;
    m_pendingCrop.reset();
    m_document.crop = chosen;
    // Comparing the optionals means none against none, or equal rects, records nothing.
    if (chosen != before)
        pushEdit(std::make_unique<CropCommand>(before, chosen));
    Q_EMIT cropChanged();
    Q_EMIT changed();
}

void EditorModel::cancelCrop()
{
    if (!m_pendingCrop)
        return;
    m_pendingCrop.reset();
    Q_EMIT cropChanged();
    Q_EMIT changed();
}

void EditorModel::resetCrop()
{
    // Also drops a pending crop without applying it. The signals fire even when nothing changed.
    m_pendingCrop.reset();
    if (m_document.crop) {
        const std::optional<QRectF> before = m_document.crop;
        m_document.crop.reset();
        pushEdit(std::make_unique<CropCommand>(before, std::nullopt));
    }
    Q_EMIT cropChanged();
    Q_EMIT changed();
}

QSizeF EditorModel::canvasSize() const
{
    // Example: a visible part of 400 x 300 with padding 48 gives a canvas of 496 x 396.
    const QSizeF image = visibleRect().size();
    return QSizeF(image.width() + 2 * m_padding, image.height() + 2 * m_padding);
}

void EditorModel::setPadding(double padding)
{
    m_padding = padding;
    Q_EMIT paddingChanged();
    Q_EMIT changed();
}

void EditorModel::setCornerRadius(double radius)
{
    m_cornerRadius = radius;
    Q_EMIT cornerRadiusChanged();
    Q_EMIT changed();
}

void EditorModel::setShadowEnabled(bool enabled)
{
    m_shadowEnabled = enabled;
    Q_EMIT shadowEnabledChanged();
    Q_EMIT changed();
}

void EditorModel::setBackground(BackgroundPreset preset)
{
    m_background = preset;
    Q_EMIT backgroundChanged();
    Q_EMIT changed();
}

void EditorModel::setOcrText(const std::optional<QString> &text)
{
    m_ocrText = text;
    Q_EMIT ocrTextChanged();
    Q_EMIT changed();
}

void EditorModel::setAnnotations(QList<Annotation> annotations)
{
    m_document.marks = std::move(annotations);
    Q_EMIT annotationsChanged();
    Q_EMIT changed();
}

void EditorModel::setDraft(std::optional<Annotation> draft)
{
    m_draft = std::move(draft);
    Q_EMIT draftChanged();
    Q_EMIT changed();
}

void EditorModel::setEditingTextID(std::optional<QUuid> id)
{
    m_editingTextID = id;
    Q_EMIT editingTextIDChanged();
    Q_EMIT changed();
}

void EditorModel::setActiveTool(std::optional<AnnotationTool> tool)
{
    m_activeTool = tool;
    Q_EMIT activeToolChanged();
    Q_EMIT changed();
}

QPointF EditorModel::clamped(QPointF point) const
{
    // Clamps each axis separately. While a crop is pending, this is the whole image.
    const QRectF area = visibleRect();
    return QPointF(std::min(std::max(point.x(), area.left()), area.right()),
        std::min(std::max(point.y(), area.top()), area.bottom()));
}

Annotation *EditorModel::findAnnotation(const QUuid &id)
{
    const qsizetype index = indexOfMark(m_document.marks, id);
    // The pointer points into the current list, and replacing the list through setAnnotations
    // leaves it dangling.
    return index < 0 ? nullptr : &m_document.marks[index];
}

int EditorModel::stepNumber(const QUuid &id) const
{
    // Counts step marks in list order until the id is found. Example: [step A, arrow, step B]
    // gives A 1 and B 2; the arrow and unknown ids give 0.
    int number = 0;
    for (const Annotation &mark : m_document.marks) {
        if (mark.tool != AnnotationTool::step)
            continue;
        ++number;
        if (mark.id == id)
            return number;
    }
    return 0;
}

std::optional<QUuid> EditorModel::markAt(QPointF point) const
{
    // Walks from the end, because later marks are drawn over earlier ones, so the topmost hit
    // wins.
    for (auto it = m_document.marks.crbegin(); it != m_document.marks.crend(); ++it) {
        if (markKind(it->tool).contains(*it, point, m_hitSlop))
            return it->id;
    }
    return std::nullopt;
}

std::optional<int> EditorModel::handleAt(QPointF point) const
{
    if (!m_selectedID)
        return std::nullopt;
    const qsizetype index = indexOfMark(m_document.marks, *m_selectedID);
    if (index < 0)
        return std::nullopt;
    const Annotation &mark = m_document.marks.at(index);
    const QList<QPointF> handles = markKind(mark.tool).handles(mark);
    // Handles are drawn a little larger than the slop around their point.
    const double reach = m_hitSlop + 2;
    // Each handle is hit within plus or minus reach on each axis; where handles overlap, the first
    // in the kind's order wins. With the default slop of 4, reach is 6.
    for (int i = 0; i < handles.size(); ++i) {
        if (std::abs(handles.at(i).x() - point.x()) <= reach && std::abs(handles.at(i).y() - point.y()) <= reach)
            return i;
    }
    return std::nullopt;
}

Annotation EditorModel::styled(Annotation mark) const
{
    // Colour is copied only to kinds that use it, while stroke width goes to every mark.
    if (markKind(mark.tool).usesColour())
        mark.colour = m_markColour;
    mark.strokeWidth = m_strokeWidth;
    return mark;
}

QPointF EditorModel::clampedMove(const Annotation &mark, QPointF by) const
{
    // The move stops where the first of the mark's anchor points meets an
    // edge of the visible image.
    const QRectF area = visibleRect();
    double dx = by.x();
    double dy = by.y();
    for (const QPointF &point : markKind(mark.tool).anchorPoints(mark)) {
        // Each anchor narrows the allowed offset in turn. Both bounds include 0, so a point
        // already outside only blocks moving further out. Example: with left edge 0 and anchors at
        // x 5 and 20, a dx of -10 becomes -5.
        dx = std::clamp(dx, std::min(0.0, area.left() - point.x()), std::max(0.0, area.right() - point.x()));
        dy = std::clamp(dy, std::min(0.0, area.top() - point.y()), std::max(0.0, area.bottom() - point.y()));
    }
    return QPointF(dx, dy);
}

void EditorModel::beginGesture(QPointF first)
{
    Gesture gesture;
    const auto handle = handleAt(first);
    // A handle of the selected mark wins over any mark lying under the press, so the selected mark
    // resizes even when another mark covers it.
    const auto picked = handle ? m_selectedID : markAt(first);
    if (picked) {
        // A copy of the mark as it was; every drag update offsets from this copy.
        gesture.original = *findAnnotation(*picked);
        gesture.kind = handle ? Gesture::Kind::resize : Gesture::Kind::move;
        gesture.handle = handle.value_or(-1);
        selectMark(picked);
    } else {
        selectMark(std::nullopt);
        // Empty space: the active tool decides whether the release places a mark or the drag draws
        // one. Both callers return before this point when no tool is active.
        gesture.kind = markKind(*m_activeTool).placedByClick() ? Gesture::Kind::place : Gesture::Kind::draw;
    }
    m_gesture = gesture;
}

void EditorModel::dragChanged(QPointF first, QPointF current)
{
    if (!m_activeTool)
        return;
    // The first update fixes the gesture's kind, and it holds until dragEnded resets it.
    if (!m_gesture)
        beginGesture(first);
    switch (m_gesture->kind) {
    case Gesture::Kind::place:
        return;
    case Gesture::Kind::draw: {
        if (!m_draft) {
            // The first update creates the draft, with a fresh id, from the clamped press. Later
            // updates move only its end, keeping the start and style.
            setDraft(styled(markKind(*m_activeTool).drawn(QUuid::createUuid(), clamped(first), clamped(current))));
            return;
        }
        Annotation moved = *m_draft;
        moved.end = clamped(current);
        setDraft(std::move(moved));
        return;
    }
    case Gesture::Kind::move: {
        const Annotation &original = m_gesture->original;
        // Offsets always run from the press and the original mark rather than accumulating, so
        // clamping in one update does not carry into the next.
        const QPointF by = clampedMove(original, current - first);
        Annotation moved = original;
        moved.start += by;
        moved.end += by;
        // The mark leaves the list's drawing for the draft's: everything under
        // it is drawn again once, then only the draft moves.
        if (!m_draft)
            Q_EMIT annotationsChanged();
        setDraft(std::move(moved));
        return;
    }
    case Gesture::Kind::resize: {
        const Annotation &original = m_gesture->original;
        const MarkKind &kind = markKind(original.tool);
        // The handle keeps its distance from the pointer.
        const QPointF handle = kind.handles(original).value(m_gesture->handle) + (current - first);
        if (!m_draft)
            Q_EMIT annotationsChanged();
        setDraft(kind.resized(original, m_gesture->handle, clamped(handle)));
        return;
    }
    }
}

void EditorModel::finishReshaping()
{
    // Copies are taken before m_gesture and m_draft are reset. Only a draft whose start or end
    // moved, on a mark still in the list, becomes a ChangeMarkCommand; otherwise views just redraw
    // the list.
    const Annotation original = m_gesture->original;
    const std::optional<Annotation> shaped = m_draft;
    m_gesture.reset();
    const qsizetype index = indexOfMark(m_document.marks, original.id);
    const bool changedShape = shaped && index >= 0 && (shaped->start != original.start || shaped->end != original.end);
    // The mark goes back from the draft to the list: views draw what lies
    // under the draft again (annotationsChanged), then follow (changed).
    m_draft.reset();
    Q_EMIT draftChanged();
    if (!changedShape) {
        Q_EMIT annotationsChanged();
        Q_EMIT changed();
        return;
    }
    QList<Annotation> marks = m_document.marks;
    marks[index] = *shaped;
    setAnnotations(std::move(marks));
    pushEdit(std::make_unique<ChangeMarkCommand>(original, *shaped));
}

void EditorModel::placeMark(AnnotationTool tool, QPointF at)
{
    const QPointF point = clamped(at);
    // Start and end are the same clamped point; the kind decides how the mark extends from it.
    Annotation mark = styled(markKind(tool).drawn(QUuid::createUuid(), point, point));
    const QUuid id = mark.id;
    QList<Annotation> marks = m_document.marks;
    marks.append(mark);
    setAnnotations(std::move(marks));
    // After setAnnotations the new mark is last, so its index is size minus one.
    pushEdit(std::make_unique<AddMarkCommand>(std::move(mark), m_document.marks.size() - 1));
    // A new label opens for typing at once. Its m_editingBefore stays none, so commitTextEditing
    // records no separate text change for it.
    if (tool == AnnotationTool::text)
        setEditingTextID(id);
}

void EditorModel::dragEnded(QPointF first, QPointF last)
{
    // With no tool, any gesture and draft are thrown away and nothing is added.
    if (!m_activeTool) {
        m_gesture.reset();
        setDraft(std::nullopt);
        return;
    }
    // A press that never moved reaches here first.
    if (!m_gesture)
        beginGesture(first);
    switch (m_gesture->kind) {
    case Gesture::Kind::move:
    case Gesture::Kind::resize:
        finishReshaping();
        return;
    case Gesture::Kind::place:
        m_gesture.reset();
        // A label being typed is committed before the new mark is placed.
        commitTextEditing();
        placeMark(*m_activeTool, first);
        setDraft(std::nullopt);
        return;
    case Gesture::Kind::draw:
        break;
    }
    m_gesture.reset();
    // The size test uses the gesture's own points: a drag that starts outside
    // the image is measured as the hand moved, then stored clamped.
    const QRectF gesture = QRectF(first, last).normalized();
    // Either side reaching 3 counts. Example: a drag from (10,10) to (12,11) is a 2 x 1 click and
    // adds nothing, while a drag to (13,10) adds a mark.
    if (gesture.width() >= minimumMarkSize || gesture.height() >= minimumMarkSize) {
        Annotation mark = styled(markKind(*m_activeTool).drawn(QUuid::createUuid(), clamped(first), clamped(last)));
        QList<Annotation> marks = m_document.marks;
        marks.append(mark);
        setAnnotations(std::move(marks));
        pushEdit(std::make_unique<AddMarkCommand>(std::move(mark), m_document.marks.size() - 1));
    }
    // The draft is cleared whether or not a mark was added.
    setDraft(std::nullopt);
}

void EditorModel::addRedactions(const QList<QRectF> &rects)
{
    QList<Annotation> added;
    for (const QRectF &rect : rects) {
        // Also where a crop hides it: the crop can be undone.
        const QRectF inside = rect.normalized() & QRectF(QPointF(), imageSize());
        // Rects wholly outside the image, or with no area, are skipped.
        if (inside.isEmpty())
            continue;
        added.append(styled(
            markKind(AnnotationTool::redact).drawn(QUuid::createUuid(), inside.topLeft(), inside.bottomRight())));
    }
    if (added.isEmpty())
        return;
    // Appended after every existing mark, so they draw on top, and recorded as one
    // AddMarksCommand.
    setAnnotations(m_document.marks + added);
    pushEdit(std::make_unique<AddMarksCommand>(std::move(added)));
}

void EditorModel::commitTextEditing()
{
    if (!m_editingTextID)
        return;
    const QUuid id = *m_editingTextID;
    // The saved label is taken and cleared first, so each typing session records at most one step.
    const std::optional<Annotation> before = std::exchange(m_editingBefore, std::nullopt);
    // Typing ends before the label is looked up, so views stop editing even when the label has
    // gone.
    setEditingTextID(std::nullopt);
    const qsizetype index = indexOfMark(m_document.marks, id);
    if (index < 0)
        return;
    const Annotation label = m_document.marks.at(index);
    if (label.text.trimmed().isEmpty()) {
        QList<Annotation> marks = m_document.marks;
        marks.removeAt(index);
        if (m_selectedID == id)
            selectMark(std::nullopt);
        setAnnotations(std::move(marks));
        // A fresh label was never an edit of its own beyond its placing; a
        // label emptied again is removed as one step.
        if (before)
            pushEdit(std::make_unique<RemoveMarkCommand>(*before, index));
        return;
    }
    // A reopened label records a change only when its text differs from when it was opened.
    if (before && before->text != label.text)
        pushEdit(std::make_unique<ChangeMarkCommand>(*before, label));
}

void EditorModel::editLabel(const QUuid &id)
{
    const Annotation *label = findAnnotation(id);
    // Unknown ids, marks that are not text, and the label already being typed are ignored.
    if (!label || label->tool != AnnotationTool::text || m_editingTextID == id)
        return;
    commitTextEditing();
    // Looked up again, because commitTextEditing may have replaced the list and left the earlier
    // pointer dangling.
    m_editingBefore = *findAnnotation(id);
    setEditingTextID(id);
}

void EditorModel::selectTool(AnnotationTool tool)
{
    commitTextEditing();
    // Picking a tool keeps the crop chosen so far.
    applyCrop();
    // Marks are picked up only while a tool is selected.
    if (m_activeTool == tool)
        selectMark(std::nullopt);
    // Toggle: picking the active tool again clears it, after first dropping the selection.
    setActiveTool(m_activeTool == tool ? std::nullopt : std::optional<AnnotationTool>(tool));
}

void EditorModel::clearTool()
{
    commitTextEditing();
    // Unlike selectTool, a pending crop is discarded here, not applied.
    cancelCrop();
    selectMark(std::nullopt);
    if (m_activeTool)
        setActiveTool(std::nullopt);
}

void EditorModel::selectMark(const std::optional<QUuid> &id)
{
    // No signals fire when the selection is unchanged.
    if (m_selectedID == id)
        return;
    m_selectedID = id;
    Q_EMIT selectionChanged();
    Q_EMIT changed();
}

void EditorModel::deleteSelection()
{
    if (!m_selectedID)
        return;
    const QUuid id = *m_selectedID;
    // Deleting the label being typed ends its session without recording a text change.
    if (m_editingTextID == id) {
        m_editingBefore.reset();
        setEditingTextID(std::nullopt);
    }
    selectMark(std::nullopt);
    const qsizetype index = indexOfMark(m_document.marks, id);
    if (index < 0)
        return;
    QList<Annotation> marks = m_document.marks;
    const Annotation removed = marks.takeAt(index);
    setAnnotations(std::move(marks));
    pushEdit(std::make_unique<RemoveMarkCommand>(removed, index));
}

void EditorModel::restyleSelection(const std::function<void(Annotation &)> &change)
{
    if (!m_selectedID)
        return;
    const qsizetype index = indexOfMark(m_document.marks, *m_selectedID);
    if (index < 0)
        return;
    const Annotation before = m_document.marks.at(index);
    Annotation after = before;
    change(after);
    // Only colour and stroke width are compared, so a change that alters neither records nothing.
    if (after.colour == before.colour && after.strokeWidth == before.strokeWidth)
        return;
    QList<Annotation> marks = m_document.marks;
    marks[index] = after;
    setAnnotations(std::move(marks));
    pushEdit(std::make_unique<ChangeMarkCommand>(before, after));
}

void EditorModel::setMarkColour(const std::optional<QColor> &colour)
{
    m_markColour = colour;
    Q_EMIT markStyleChanged();
    // The style is kept for future marks even with no selection; a selected mark changes as one
    // undo step.
    restyleSelection([&colour](Annotation &mark) {
        if (markKind(mark.tool).usesColour())
            mark.colour = colour;
    });
}

void EditorModel::setStrokeWidth(double width)
{
    m_strokeWidth = width;
    Q_EMIT markStyleChanged();
    restyleSelection([width](Annotation &mark) { mark.strokeWidth = width; });
}

void EditorModel::pushEdit(std::unique_ptr<EditCommand> done)
{
    m_history.push(std::move(done));
    Q_EMIT historyChanged();
}

void EditorModel::undo()
{
    commitTextEditing();
    // The command runs on a copy, so m_document changes only through applyDocument.
    EditDocument document = m_document;
    if (m_history.undo(document))
        applyDocument(std::move(document));
}

void EditorModel::redo()
{
    commitTextEditing();
    EditDocument document = m_document;
    if (m_history.redo(document))
        applyDocument(std::move(document));
}

void EditorModel::applyDocument(EditDocument document)
{
    // A mark being moved may be the one the step takes back; a crop being
    // chosen starts from the crop that was.
    if (m_gesture && m_gesture->kind != Gesture::Kind::draw) {
        m_gesture.reset();
        setDraft(std::nullopt);
    }
    const bool wasCropping = m_pendingCrop.has_value();
    m_pendingCrop.reset();
    // The selection is dropped when the step removed the selected mark.
    if (m_selectedID && indexOfMark(document.marks, *m_selectedID) < 0)
        selectMark(std::nullopt);
    // Any pending crop is discarded, so cropChanged fires even when the applied crop stays the
    // same.
    const bool cropChanges = wasCropping || document.crop != m_document.crop;
    m_document.crop = document.crop;
    if (cropChanges)
        Q_EMIT cropChanged();
    setAnnotations(std::move(document.marks));
    Q_EMIT historyChanged();
}

std::optional<TextBinding> EditorModel::textBinding(const QUuid &id)
{
    // Existence is checked only here; the binding looks the id up again on every use.
    if (!findAnnotation(id))
        return std::nullopt;
    return TextBinding(this, id);
}

const std::optional<QImage> &EditorModel::pixelatedImage() const
{
    // Released pixels: nothing to block out until the image is back.
    if (!m_pixelatedComputed && !m_snap.image.isNull()) {
        m_pixelatedComputed = true;
        m_pixelatedImage = m_pixellator(m_snap.image);
    }
    return m_pixelatedImage;
}

void EditorModel::releaseImages()
{
    m_snap.image = QImage();
    m_pixelatedImage.reset();
    m_pixelatedComputed = false;
}

bool EditorModel::restoreImage(const QImage &image)
{
    // Compared with the pixel size stored at construction, which releaseImages leaves untouched.
    if (image.size() != m_imagePixelSize)
        return false;
    // Converted the same way as in the constructor. The pixelated blocks are rebuilt on their next
    // use.
    m_snap.image = withOpaqueRgb32Bytes(image);
    Q_EMIT changed();
    return true;
}

} // namespace velkin
