#pragma once

#include "library/snap.h"

namespace velkin {

class SnapStore;

// The editor windows as the capture flows see them; recognised text reaches
// them from the composition root.
class EditorHandoff
{
public:
    virtual ~EditorHandoff() = default;
    // Opens the snap's editor, or raises it when it is already open.
    virtual void open(const Snap &snap, SnapStore *store) = 0;
    // Gives recognised text to the editor open for that snap, if any.
    virtual void updateRecognizedText(const QString &text, const QUuid &snapId) = 0;
};

// Stands in until editor windows exist: does nothing.
class NoEditorHandoff : public EditorHandoff
{
public:
    void open(const Snap &, SnapStore *) override { }
    void updateRecognizedText(const QString &, const QUuid &) override { }
};

} // namespace velkin
