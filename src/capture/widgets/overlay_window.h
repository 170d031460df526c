#pragma once

#include "capture/selection_overlay.h"

#include <QWidget>

#include <functional>

namespace velkin {

class SelectionOverlayView;

// The borderless window that covers one screen while the user chooses an
// area or a window. It stays above everything, takes the keyboard so that Esc
// reaches it, and holds a SelectionOverlayView as its whole content.
class OverlayWindow : public QWidget, public SelectionOverlay
{
    Q_OBJECT

public:
    // How often, and how far apart, taking the keyboard is tried: the server
    // refuses it until the window is on screen.
    static constexpr int keyboardGrabAttempts = 40;
    static constexpr int keyboardGrabRetryMs = 25;

    OverlayWindow(CaptureMode mode, const ScreenInfo &screen, const std::optional<QList<WindowInfo>> &windows,
        const QImage &still, SelectionCallbacks callbacks);
    ~OverlayWindow() override;

    std::function<void()> onEscape;

    void present() override;
    void withdraw() override;

    SelectionOverlayView *view() const { return m_view; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void grabKeyboardWhenMapped(int attemptsLeft);

    ScreenInfo m_screen;
    SelectionOverlayView *m_view = nullptr;
    bool m_keyboardGrabbed = false;
};

// Makes OverlayWindows for the capture flows.
class OverlayWindowFactory : public SelectionOverlayFactory
{
public:
    std::unique_ptr<SelectionOverlay> create(CaptureMode mode, const ScreenInfo &screen,
        const std::optional<QList<WindowInfo>> &windows, const QImage &still, SelectionCallbacks callbacks) override;
};

} // namespace velkin
