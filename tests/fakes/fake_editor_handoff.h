#pragma once

#include "capture/editor_handoff.h"
#include "library/snap_store.h"

#include <QList>

// Records what reached the editors, and what the store held at that moment.
class FakeEditorHandoff : public velkin::EditorHandoff
{
public:
    struct Opened
    {
        velkin::Snap snap;
        velkin::SnapStore *store;
        bool alreadyInStore;
    };

    QList<Opened> opened;
    QList<QPair<QString, QUuid>> textUpdates;

    void open(const velkin::Snap &snap, velkin::SnapStore *store) override
    {
        const bool inStore = store && !store->snaps().isEmpty() && store->snaps().first().id == snap.id;
        opened.append({snap, store, inStore});
    }

    void updateRecognizedText(const QString &text, const QUuid &snapId) override { textUpdates.append({text, snapId}); }

    // No editor window shows anything.
    QImage shownImage(const QUuid &) const override { return {}; }
};
