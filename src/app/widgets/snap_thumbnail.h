#pragma once

#include "library/snap.h"

#include <QAbstractButton>
#include <QPixmap>

namespace velkin {

// A recent snap in the panel: its image filling a small rounded frame.
// Clicking it opens the snap's editor.
class SnapThumbnail : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr QSize frameSize {52, 37};
    static constexpr qreal cornerRadius = 5;

    explicit SnapThumbnail(const Snap &snap, QWidget *parent = nullptr);

    const Snap &snap() const { return m_snap; }
    // "Area — open in editor", "Full screen — open in editor", ...
    static QString helpText(Snap::Kind kind);

    QSize sizeHint() const override { return frameSize; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Snap m_snap;
    QPixmap m_face; // the cropped, scaled image at the last device pixel ratio
};

} // namespace velkin
