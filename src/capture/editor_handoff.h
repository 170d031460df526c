#pragma once

#include "library/snap.h"

#include <QImage>

namespace velkin {

class SnapStore;

// The editor windows as the capture flows and recognition see them.
class EditorHandoff
{
public:
    virtual ~EditorHandoff() = default;
    // Opens the snap's editor, or raises it when it is already open.
    virtual void open(const Snap &snap, SnapStore *store) = 0;
    // Gives recognised text to the editor open for that snap, if any.
    virtual void updateRecognizedText(const QString &text, const QUuid &snapId) = 0;
    // The pixels an open editor shows for the snap; null when none is open.
    virtual QImage shownImage(const QUuid &snapId) const = 0;
};

// Stands in until editor windows exist: does nothing.
class NoEditorHandoff : public EditorHandoff
{
public:
    void open(const Snap &, SnapStore *) override { }
    void updateRecognizedText(const QString &, const QUuid &) override { }
    QImage shownImage(const QUuid &) const override { return {}; }
};

} // namespace velkin
