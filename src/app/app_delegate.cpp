/*
 * Ties the application state to the tray icon, the global hot keys and the panel. Construction
 * builds the state and a hot-key manager without a backend; a backend set later is owned here and
 * lent to the manager. start(), effective once, routes hot-key actions to the capture coordinator.
 * It then either shows a tray icon whose click toggles the panel or, when there is no tray, shows
 * the panel at once. The panel is created on first need, as a popup only if a tray icon exists by
 * then, and is placed by the icon or the pointer.
 */
#include "app/app_delegate.h"

#include "app/widgets/menu_bar_icon.h"
#include "app/widgets/simple_panel.h"
#include "capture/capture_manager.h"
#include "shortcuts/hotkey_wiring.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QSystemTrayIcon>

namespace velkin {

AppDelegate::AppDelegate(
    SnapStore::Dependencies storeDependencies, AppState::CaptureFactory captureFactory, QObject *parent)
    : QObject(parent)
    , m_appState(std::make_unique<AppState>(std::move(storeDependencies), std::move(captureFactory)))
    , m_hotkeys(std::make_unique<HotkeyManager>(nullptr))
{
}

// The manager only gets a raw pointer, so the backend is kept here; the header declares it before
// m_hotkeys so that it is destroyed after the manager.
void AppDelegate::setHotkeyBackend(std::unique_ptr<HotkeyBackend> backend)
{
    m_hotkeyBackend = std::move(backend);
    m_hotkeys->setBackend(m_hotkeyBackend.get());
}

AppDelegate::~AppDelegate() = default;

void AppDelegate::start()
{
    // A second call returns at once, so hot keys are wired and the tray icon created only once.
    if (m_started)
        return;
    m_started = true;

    // The callback holds a QPointer, so an action arriving after this delegate is destroyed is
    // dropped rather than calling into freed memory.
    const QPointer<AppDelegate> self(this);
    wireHotkeys(m_hotkeys.get(), m_appState->shortcuts(), [self](HotkeyManager::Action action) {
        if (self)
            self->runHotkeyAction(action);
    });

    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        m_trayIcon = new QSystemTrayIcon(menuBarIcon(), this);
        m_trayIcon->setToolTip(QStringLiteral("Velkin Snap"));
        connect(m_trayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            // Other activation reasons, such as the context menu or a middle click, leave the
            // panel alone.
            if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
                togglePanel();
        });
        m_trayIcon->show();
    } else {
        // Nowhere to put an icon: the panel is the program's window.
        showPanel();
    }
}

SimplePanel *AppDelegate::panel()
{
    if (!m_panel) {
        // Popup or not is fixed when the panel is first made, so a panel made before start()
        // creates the icon stays a plain window.
        const bool popup = m_trayIcon != nullptr;
        m_panel = std::make_unique<SimplePanel>(m_appState.get(), popup);
        connect(m_panel.get(), &SimplePanel::quitRequested, qApp, &QCoreApplication::quit);
    }
    return m_panel.get();
}

void AppDelegate::showPanel()
{
    SimplePanel *p = panel();
    p->adjustSize();
    if (p->windowType() == Qt::Popup) {
        // Next to the tray icon, or near the pointer when the tray does not say where it is.
        const QRect iconRect = m_trayIcon ? m_trayIcon->geometry() : QRect();
        const QPoint anchor = iconRect.isValid() ? iconRect.bottomLeft() : QCursor::pos();
        QScreen *screen = QGuiApplication::screenAt(anchor);
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        // Keeps the panel inside the screen's available area. A panel running off the bottom is
        // lifted to end just above the icon, or at the area's bottom when placed by the pointer.
        // One running off the right is pulled left, and clamping left and top last wins when the
        // panel is larger than the area. For example, a 400x300 panel at pointer (1800, 1060) on a
        // 1920x1080 area ends with top 780 and left 1520.
        QRect target(anchor, p->size());
        if (screen) {
            const QRect area = screen->availableGeometry();
            if (target.bottom() > area.bottom())
                target.moveBottom(iconRect.isValid() ? iconRect.top() - 1 : area.bottom());
            if (target.right() > area.right())
                target.moveRight(area.right());
            target.moveLeft(std::max(target.left(), area.left()));
            target.moveTop(std::max(target.top(), area.top()));
        }
        p->move(target.topLeft());
    }
    p->show();
    p->raise();
    p->activateWindow();
}

void AppDelegate::togglePanel()
{
    // The panel is closed rather than destroyed, so the next toggle shows the same object again.
    if (m_panel && m_panel->isVisible())
        m_panel->close();
    else
        showPanel();
}

void AppDelegate::runHotkeyAction(HotkeyManager::Action action)
{
    // The coordinator is created here on the first hot key if nothing has asked for it before.
    CaptureManager *capture = m_appState->capture();
    switch (action) {
    case HotkeyManager::Action::fullScreen:
        capture->captureFullScreen();
        break;
    case HotkeyManager::Action::area:
        capture->captureArea();
        break;
    case HotkeyManager::Action::window:
        capture->captureWindow();
        break;
    }
}

bool AppDelegate::perform(Command::Kind command)
{
    switch (command) {
    // Launching again while running, or asking for the panel, both just bring the panel forward.
    case Command::Kind::launch:
    case Command::Kind::panel:
        showPanel();
        return true;
    case Command::Kind::captureScreen:
        m_appState->capture()->captureFullScreen();
        return true;
    case Command::Kind::captureArea:
        m_appState->capture()->captureArea();
        return true;
    case Command::Kind::captureWindow:
        m_appState->capture()->captureWindow();
        return true;
    case Command::Kind::quit:
        QCoreApplication::quit();
        return true;
    // Any other kind returns false, telling the caller this instance did not take it.
    default:
        return false;
    }
}

} // namespace velkin
