#pragma once

#include "capture/selection_overlay_model.h"

#include <QImage>
#include <QWidget>

namespace velkin {

// The content of the selection overlay: dims the screen except for the chosen
// rectangle, outlines it with a badge, shows the hint, and turns pointer input
// into the overlay's callbacks. Over a still image of the screen when one is
// given, else over whatever the translucent window lets through.
class SelectionOverlayView : public QWidget
{
    Q_OBJECT

public:
    static constexpr double dimmingOpacity = 0.28;
    static constexpr double badgeOpacity = 0.85;

    SelectionOverlayView(CaptureMode mode, std::optional<QList<WindowInfo>> windows, SelectionCallbacks callbacks,
        QImage still, QWidget *parent = nullptr);
    ~SelectionOverlayView() override;

    const SelectionOverlayModel &model() const { return m_model; }
    // What differs from the plain dimmed screen: the hole with its outline,
    // the badge and the hint. A change repaints only the old and new ones.
    QRect decorationRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void repaintChange();
    void pushCursor();
    void popCursor();

    SelectionOverlayModel m_model;
    QImage m_still;
    QRect m_decorations;
    bool m_cursorPushed = false;
};

} // namespace velkin
