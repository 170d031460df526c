/*
 * Keeps one editor window and one long-lived EditorModel per snap id in two ordered maps, plus a
 * hash of PNG bytes for models whose pixels were released. open finds or makes the model, taking
 * recognised text from the store only when the model is first made. It then restores the pixels
 * and asks the factory for a window whose close callback hands off to the scheduler. Later,
 * forgetWindow drops the handle and either packs the image in the background or, if the snap has
 * left the store's list, frees unreachable models; the store's snapsChanged signal triggers the
 * same release.
 */
#include "editor/editor_window_manager.h"

#include "editor/editor_window_factory.h"
#include "editor/main_thread_scheduler.h"
#include "library/png_encoder.h"
#include "library/snap_store.h"
#include "support/background_tasks.h"
#include "support/log.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>

namespace velkin {

EditorWindowManager::EditorWindowManager(
    EditorWindowFactory &windows, MainThreadScheduler &scheduler, const SnapStore *store, QObject *parent)
    : QObject(parent)
    , m_windows(windows)
    , m_scheduler(scheduler)
{
    // Goes through setStore rather than assigning m_store, so the snapsChanged connection is made
    // here too.
    setStore(store);
}

void EditorWindowManager::setStore(const SnapStore *store)
{
    // Drops the link to any previous store first, so changes in an old store no longer release
    // models.
    disconnect(m_storeChanges);
    m_store = store;
    if (store)
        m_storeChanges = connect(store, &SnapStore::snapsChanged, this, &EditorWindowManager::releaseUnreachable);
}

bool EditorWindowManager::canBeReopened(const QUuid &snapId) const
{
    // Without a store no snap can be ruled out, so every model is kept.
    if (!m_store)
        return true;
    const QList<Snap> &recent = m_store->snaps();
    return std::any_of(recent.cbegin(), recent.cend(), [&snapId](const Snap &snap) { return snap.id == snapId; });
}

void EditorWindowManager::releaseUnreachable()
{
    // erase returns the following entry, so the iterator is advanced by hand only for entries that
    // are kept.
    for (auto entry = m_models.begin(); entry != m_models.end();) {
        const QUuid id = entry->first;
        // An open window keeps its model even after the snap has left the recent list.
        if (hasWindow(id) || canBeReopened(id)) {
            ++entry;
            continue;
        }
        m_packedImages.remove(id);
        entry = m_models.erase(entry);
    }
}

// Windows go before the models their views show.
EditorWindowManager::~EditorWindowManager()
{
    // Members are destroyed in reverse order of declaration, so m_models would otherwise go before
    // m_controllers; clearing here reverses that.
    m_controllers.clear();
}

void EditorWindowManager::open(const Snap &snap)
{
    open(snap, m_store);
}

void EditorWindowManager::open(const Snap &snap, SnapStore *store)
{
    // The cast selects the private const overload; without it this call would resolve to this same
    // overload again.
    open(snap, static_cast<const SnapStore *>(store));
}

void EditorWindowManager::open(const Snap &snap, const SnapStore *store)
{
    // An open window is raised rather than duplicated, and its model is left untouched.
    const auto window = m_controllers.find(snap.id);
    if (window != m_controllers.end()) {
        window->second->bringToFront();
        return;
    }

    // operator[] inserts an empty pointer for a new id, so the model is made once here and reused
    // on every later open.
    auto &model = m_models[snap.id];
    if (!model) {
        std::optional<QString> text;
        if (store) {
            // The text stays empty when the store has no snap with this id.
            for (const Snap &stored : store->snaps()) {
                if (stored.id == snap.id) {
                    text = stored.ocrText;
                    break;
                }
            }
        }
        model = std::make_unique<EditorModel>(snap, text);
    }
    // A model whose window closed earlier may have released its pixels; they must be back before a
    // window shows them.
    unpackImage(*model, snap);

    // The handle is only known once made; the close callback reads it later.
    auto made = std::make_shared<EditorWindowHandle *>(nullptr);
    std::unique_ptr<EditorWindowHandle> handle
        = m_windows.create(*model, [self = QPointer<EditorWindowManager>(this), made] {
              if (self && *made)
                  self->windowClosing(*made);
          });
    // If the factory fails, the model stays in m_models without a window and is still subject to
    // releaseUnreachable.
    if (!handle)
        return;
    *made = handle.get();
    // The raw pointer is taken before the move leaves handle empty.
    EditorWindowHandle *shown = handle.get();
    m_controllers[snap.id] = std::move(handle);
    shown->bringToFront();
}

void EditorWindowManager::updateRecognizedText(const QString &text, const QUuid &snapId)
{
    // Wraps the text and forwards it to the optional overload.
    updateRecognizedText(std::optional<QString>(text), snapId);
}

void EditorWindowManager::updateRecognizedText(const std::optional<QString> &text, const QUuid &snapId)
{
    // Without a model the text reaches it from the store on first open.
    if (EditorModel *found = model(snapId))
        found->setOcrText(text);
}

EditorModel *EditorWindowManager::model(const QUuid &snapId) const
{
    const auto found = m_models.find(snapId);
    return found == m_models.end() ? nullptr : found->second.get();
}

qsizetype EditorWindowManager::packedImageBytes() const
{
    qsizetype total = 0;
    // Iterating a QHash yields its values, here the packed bytes.
    for (const QByteArray &bytes : m_packedImages)
        total += bytes.size();
    return total;
}

QImage EditorWindowManager::shownImage(const QUuid &snapId) const
{
    // Models kept for closed editors give a null image here.
    const EditorModel *shown = hasWindow(snapId) ? model(snapId) : nullptr;
    return shown ? shown->snap().image : QImage();
}

void EditorWindowManager::windowClosing(EditorWindowHandle *window)
{
    // Not inside the close itself: the window finishes closing first, and an
    // open in between still finds it and brings it back.
    m_scheduler.runLater(std::chrono::milliseconds(0), this, [this, window] { forgetWindow(window); });
}

void EditorWindowManager::forgetWindow(EditorWindowHandle *window)
{
    // The map is keyed by id, so the handle is found by a linear scan comparing pointers; the
    // pointer is dereferenced only after a match proves it is still held.
    for (auto entry = m_controllers.begin(); entry != m_controllers.end(); ++entry) {
        if (entry->second.get() != window)
            continue;
        // Brought back to the front before this ran: it is open again.
        if (window->isShown())
            return;
        const QUuid id = entry->first;
        // The id is copied out first because the entry is invalid after erase, which also destroys
        // the handle.
        m_controllers.erase(entry);
        if (canBeReopened(id))
            packImage(id);
        else
            releaseUnreachable();
        return;
    }
}

void EditorWindowManager::packImage(const QUuid &snapId)
{
    EditorModel *found = model(snapId);
    // Nothing to pack when the model is gone or has no pixels.
    if (!found || found->snap().image.isNull())
        return;
    const QImage image = found->snap().image;
    const double scale = found->snap().scale;
    QPointer<EditorWindowManager> self(this);
    runInBackground([self, image, scale, snapId] {
        PngOptions options;
        options.rowFilters = PngOptions::RowFilters::up;
        QByteArray png = encodePng(image, scale, options);
        // The result is queued to the application object, so the checks and the hash update run on
        // the main thread.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, png = std::move(png), key = image.cacheKey(), snapId] {
                if (!self)
                    return;
                EditorModel *model = self->model(snapId);
                // Reopened meanwhile, or nothing to keep: the pixels stay.
                if (!model || self->hasWindow(snapId) || model->snap().image.cacheKey() != key)
                    return;
                if (png.isEmpty()) {
                    logLine(QStringLiteral("VelkinSnap: failed to pack a closed editor's image"));
                    return;
                }
                // insert replaces any earlier bytes held for this id.
                self->m_packedImages.insert(snapId, png);
                model->releaseImages();
                Q_EMIT self->imagePacked(snapId);
            },
            Qt::QueuedConnection);
    });
}

void EditorWindowManager::unpackImage(EditorModel &model, const Snap &callersCopy)
{
    // Only a model that released its images needs them restored.
    if (!model.imagesReleased())
        return;
    const QUuid id = model.snap().id;
    // The caller's copy usually still shares the recent list's pixels.
    if (callersCopy.id == id && model.restoreImage(callersCopy.image)) {
        m_packedImages.remove(id);
        return;
    }
    // An id with no packed bytes yields an empty array and so a null image.
    if (!model.restoreImage(QImage::fromData(m_packedImages.value(id), "PNG"))) {
        logLine(QStringLiteral("VelkinSnap: failed to unpack a closed editor's image"));
        return;
    }
    // The bytes go once the pixels are back, so packedImageBytes counts only closed editors.
    m_packedImages.remove(id);
}

} // namespace velkin
