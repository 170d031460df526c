#pragma once

#include "editor/drop_shadow.h"

#include <QImage>
#include <QSizeF>
#include <QUuid>

#include <optional>

class QPainter;

namespace velkin {

class EditorModel;

// The finished image of one editor: the background, the snap as a card with
// rounded corners and a drop shadow, and the annotations over it. The editor
// preview and export both paint through this, so they cannot differ. Keeps
// the shadow's blur between paints.
class BeautifiedSnapPainter
{
public:
    explicit BeautifiedSnapPainter(const EditorModel &model, std::optional<QUuid> hiddenTextID = std::nullopt);

    void setHiddenTextID(std::optional<QUuid> id) { m_hiddenTextID = id; }
    const std::optional<QUuid> &hiddenTextID() const { return m_hiddenTextID; }

    // The model's canvas size, in points.
    QSizeF size() const;
    // What to paint: all of it, or split so that a view can keep everything
    // but the draft and paint the draft over it while a drag moves. The two
    // parts painted in turn are the whole.
    enum class Part
    {
        everything,
        withoutDraft,
        draftOnly,
    };

    // Paints the canvas in points with its top-left at the painter's origin;
    // the painter's transform and the device's pixel ratio decide the
    // resolution.
    void paint(QPainter &painter, Part part = Part::everything);

    // Off screen at `scale` pixels per point, with alpha; null when the
    // image cannot be made.
    QImage render(double scale);

    const DropShadow &shadow() const { return m_shadow; }
    DropShadow &shadow() { return m_shadow; }

private:
    const EditorModel &m_model;
    std::optional<QUuid> m_hiddenTextID;
    DropShadow m_shadow;
};

} // namespace velkin
