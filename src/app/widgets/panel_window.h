#pragma once

#include "app/widgets/application_key_monitor.h"
#include "app/widgets/panel_actions.h"

#include <QRect>
#include <QWidget>

#include <functional>

namespace velkin {

class AppState;
class MainView;
class TaskbarHint;
class WindowPlacement;

// The tray panel's window. As a tray pop-up it is frameless, opens next to
// the tray icon and closes on Esc or when another window takes the focus;
// without a tray it is an ordinary window.
class PanelWindow : public QWidget
{
    Q_OBJECT

public:
    PanelWindow(AppState *appState, PanelActions actions, bool trayPopup, QWidget *parent = nullptr);

    MainView *mainView() const { return m_mainView; }
    bool isTrayPopup() const { return m_trayPopup; }

    // While this says so, losing the focus does not close the panel (a
    // capture started from it has put its own window in front).
    void setKeepOpenWhile(std::function<bool()> condition) { m_keepOpenWhile = std::move(condition); }

    // Where the compositor places windows (not owned; null: the toolkit moves
    // the panel, beside the tray icon). The panel then asks for a place near
    // the top of the screen.
    void setPlacement(WindowPlacement *placement) { m_placement = placement; }

    // How a tray pop-up, which is no task of its own, stays out of the task
    // bar (not owned; null: it cannot).
    void setTaskbarHint(TaskbarHint *taskbar) { m_taskbarHint = taskbar; }

    // Shows the panel as it looks when newly built, next to `iconGeometry`
    // (global; an invalid rectangle when the tray does not say where the icon
    // is) and gives it the focus.
    void open(const QRect &iconGeometry);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // Sizes the panel to its content and places it. `freshLayouts`: the
    // layouts inside have just been brought up to date.
    void fit(bool freshLayouts = false);
    int contentHeight(bool freshLayouts) const;
    void askCompositorToPlace();
    void closeUnlessKeptOpen();

    AppState *m_appState;
    bool m_trayPopup;
    ApplicationKeyMonitor m_keys;
    MainView *m_mainView;
    QRect m_iconGeometry;
    QPoint m_pointer;
    WindowPlacement *m_placement = nullptr;
    TaskbarHint *m_taskbarHint = nullptr;
    QPoint m_topLeft;
    bool m_fitting = false;
    std::function<bool()> m_keepOpenWhile;
};

} // namespace velkin
