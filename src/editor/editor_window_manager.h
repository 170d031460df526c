#pragma once

#include "capture/editor_handoff.h"
#include "editor/editor_model.h"
#include "library/snap.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QUuid>

#include <map>
#include <memory>
#include <optional>

namespace velkin {

class EditorWindowFactory;
class EditorWindowHandle;
class MainThreadScheduler;
class SnapStore;

// One editor window per snap, and one EditorModel per snap for the whole run:
// a closed editor reopens with its annotations, settings, undo history and
// recognised text. Opening a snap whose window is open brings that window to
// the front. Main thread only.
//
// Closed editors keep their edits but not their pixels: once a window has
// closed, the snap's image is packed into PNG bytes in the background and
// unpacked (or taken from the caller's copy of the snap) when it reopens.
//
// Only the store's recent snaps can be reopened: once a snap is neither in
// that list nor shown in a window, its model and packed image are let go.
// Without a store every model stays.
class EditorWindowManager : public QObject, public EditorHandoff
{
    Q_OBJECT

public:
    // `store` (may be null) is where the newest recognised text of a snap is
    // looked up when its model is made.
    EditorWindowManager(EditorWindowFactory &windows, MainThreadScheduler &scheduler, const SnapStore *store = nullptr,
        QObject *parent = nullptr);
    ~EditorWindowManager() override;

    // Where open(snap) looks up recognised text and which snaps are recent;
    // the store outlives its use.
    void setStore(const SnapStore *store);

    // Shows the editor of `snap`: a new window, or the open one brought to
    // the front. The entry point for every caller (captures, recent snaps).
    void open(const Snap &snap);
    // The same, reading the recognised text from `store`.
    void open(const Snap &snap, SnapStore *store) override;

    // Recognised text that arrived after the snap's model was made; reaches
    // the model whether or not its window is open.
    void updateRecognizedText(const QString &text, const QUuid &snapId) override;
    void updateRecognizedText(const std::optional<QString> &text, const QUuid &snapId);

    bool hasWindow(const QUuid &snapId) const { return m_controllers.count(snapId) > 0; }
    int windowCount() const { return static_cast<int>(m_controllers.size()); }
    // The snap's model, made on its first open; null before.
    EditorModel *model(const QUuid &snapId) const;
    int modelCount() const { return static_cast<int>(m_models.size()); }
    // Bytes held for closed editors' images (memory accounting, tests).
    qsizetype packedImageBytes() const;
    // The pixels an open window shows for the snap; null when none is open.
    QImage shownImage(const QUuid &snapId) const override;

Q_SIGNALS:
    // A closed editor's image is now held packed.
    void imagePacked(const QUuid &snapId);

private:
    void open(const Snap &snap, const SnapStore *store);
    void windowClosing(EditorWindowHandle *window);
    void forgetWindow(EditorWindowHandle *window);
    void packImage(const QUuid &snapId);
    void unpackImage(EditorModel &model, const Snap &callersCopy);
    bool canBeReopened(const QUuid &snapId) const;
    void releaseUnreachable();

    EditorWindowFactory &m_windows;
    MainThreadScheduler &m_scheduler;
    const SnapStore *m_store = nullptr;
    std::map<QUuid, std::unique_ptr<EditorWindowHandle>> m_controllers;
    std::map<QUuid, std::unique_ptr<EditorModel>> m_models;
    QHash<QUuid, QByteArray> m_packedImages;
    QMetaObject::Connection m_storeChanges;
};

} // namespace velkin
