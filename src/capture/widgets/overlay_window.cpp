/*
 * Shows the selection view in a frameless, always-on-top window over one screen and sends Esc to
 * the escape callback. present puts the window on the screen named in its ScreenInfo, goes full
 * screen under Wayland, then keeps trying to take the keyboard, which is refused until the window
 * is mapped. withdraw and the destructor release the keyboard. The factory builds one window per
 * call.
 */
#include "capture/widgets/overlay_window.h"

#include "capture/widgets/selection_overlay_view.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace velkin {

OverlayWindow::OverlayWindow(CaptureMode mode, const ScreenInfo &screen,
    const std::optional<QList<WindowInfo>> &windows, const QImage &still, SelectionCallbacks callbacks)
    : QWidget(nullptr,
        Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint
            | Qt::NoDropShadowWindowHint)
    , m_screen(screen)
{
    // Esc is taken out before the callbacks move into the view, so the view receives them with no
    // escape handler and the window alone answers Esc.
    onEscape = std::move(callbacks.onEscape);
    setWindowTitle(QStringLiteral("Velkin Snap selection"));
    // Over a still image the window paints every pixel itself; otherwise it
    // lets the live screen show through.
    if (still.isNull())
        setAttribute(Qt::WA_TranslucentBackground);

    m_view = new SelectionOverlayView(mode, windows, std::move(callbacks), still, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view);
}

OverlayWindow::~OverlayWindow()
{
    if (m_keyboardGrabbed)
        releaseKeyboard();
}

void OverlayWindow::present()
{
    // Screens are matched by name; without a match no native window is placed here and only the
    // geometry decides where it appears.
    for (QScreen *screen : QGuiApplication::screens()) {
        if (screen->name() == m_screen.name) {
            create();
            windowHandle()->setScreen(screen);
            break;
        }
    }
    setGeometry(m_screen.geometry);
    // A Wayland compositor places windows itself: only full-screen covers the output.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        showFullScreen();
    else
        show();
    raise();
    activateWindow();
    grabKeyboardWhenMapped(keyboardGrabAttempts);
}

void OverlayWindow::grabKeyboardWhenMapped(int attemptsLeft)
{
    // Stops once the window has been hidden again or already holds the keyboard.
    if (!isVisible() || m_keyboardGrabbed)
        return;
    if (windowHandle() && windowHandle()->setKeyboardGrabEnabled(true)) {
        m_keyboardGrabbed = true;
        return;
    }
    // Forty attempts 25 ms apart give up after about a second.
    if (attemptsLeft <= 1)
        return;
    // The timer has this window as context, so a pending retry is dropped if the window is
    // destroyed.
    QTimer::singleShot(keyboardGrabRetryMs, this, [this, attemptsLeft] { grabKeyboardWhenMapped(attemptsLeft - 1); });
}

void OverlayWindow::withdraw()
{
    if (m_keyboardGrabbed && windowHandle())
        windowHandle()->setKeyboardGrabEnabled(false);
    m_keyboardGrabbed = false;
    hide();
}

void OverlayWindow::keyPressEvent(QKeyEvent *event)
{
    // Accepted so Esc goes no further than this window.
    if (event->key() == Qt::Key_Escape || event->matches(QKeySequence::Cancel)) {
        if (onEscape)
            onEscape();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

std::unique_ptr<SelectionOverlay> OverlayWindowFactory::create(CaptureMode mode, const ScreenInfo &screen,
    const std::optional<QList<WindowInfo>> &windows, const QImage &still, SelectionCallbacks callbacks)
{
    return std::make_unique<OverlayWindow>(mode, screen, windows, still, std::move(callbacks));
}

} // namespace velkin
