#include "app/widgets/panel_window.h"

#include "app/app_state.h"
#include "app/panel_placement.h"
#include "app/widgets/main_view.h"
#include "appearance/palette.h"
#include "platform/taskbar_hint.h"
#include "platform/window_placement.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

namespace velkin {

PanelWindow::PanelWindow(AppState *appState, PanelActions actions, bool trayPopup, QWidget *parent)
    : QWidget(parent, trayPopup ? Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint : Qt::Window)
    , m_appState(appState)
    , m_trayPopup(trayPopup)
    , m_keys(this)
{
    setFocusPolicy(Qt::StrongFocus);
    setWindowTitle(QStringLiteral("Velkin Snap"));
    setObjectName(QStringLiteral("velkinPanel"));
    // The accent of everything inside.
    QPalette tinted = palette();
    tinted.setColor(QPalette::Highlight, palette::tealAccent());
    tinted.setColor(QPalette::Link, palette::tealAccent());
    setPalette(tinted);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The panel's size is set by fit() alone: left to itself the layout would
    // only ever grow the window, downwards and over the edge of the screen.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    m_mainView = new MainView(appState, std::move(actions), &m_keys, this);
    layout->addWidget(m_mainView);
    connect(
        m_mainView, &MainView::contentChanged, this, [this] { fit(); }, Qt::QueuedConnection);
    // Shown again after a capture, the panel does not have the focus, so it
    // would never lose it: another of this program's windows taking the focus
    // (the new snap's editor) closes it as a click elsewhere does.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow *focused) {
        if (focused && focused != windowHandle())
            closeUnlessKeptOpen();
    });
    fit();
}

void PanelWindow::closeUnlessKeptOpen()
{
    if (m_trayPopup && isVisible() && !(m_keepOpenWhile && m_keepOpenWhile()))
        close();
}

void PanelWindow::open(const QRect &iconGeometry)
{
    m_iconGeometry = iconGeometry;
    m_pointer = QCursor::pos();
    m_mainView->resetViewState();
    fit();
    show();
    raise();
    activateWindow();
    // The panel itself holds the focus, so that no button shows a focus ring.
    setFocus(Qt::PopupFocusReason);
}

int PanelWindow::contentHeight(bool freshLayouts) const
{
    // A child shown or hidden just now has only posted its news to the layouts
    // above it; their cached sizes would still count the old content.
    if (!freshLayouts) {
        for (QLayout *nested : findChildren<QLayout *>())
            nested->invalidate();
        layout()->invalidate();
    }
    layout()->activate();
    const int width = MainView::panelWidth;
    return layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : sizeHint().height();
}

void PanelWindow::fit(bool freshLayouts)
{
    const QSize fitted(MainView::panelWidth, contentHeight(freshLayouts));
    const bool resized = fitted != size() || minimumSize() != fitted || maximumSize() != fitted;
    if (resized)
        setFixedSize(fitted);
    if (!m_trayPopup)
        return;
    QList<ScreenArea> screens;
    for (const QScreen *screen : QGuiApplication::screens())
        screens.append({screen->geometry(), screen->availableGeometry()});
    // Where the pointer was when the panel opened: a panel that grows stays
    // in its corner.
    const QPoint topLeft = m_placement ? panelPositionNearTop(size(), m_pointer, screens)
                                       : panelPosition(size(), m_iconGeometry, m_pointer, screens);
    // Layout requests come often; the compositor hears only of a change.
    const bool moved = topLeft != m_topLeft;
    m_topLeft = topLeft;
    move(m_topLeft);
    if (resized || moved)
        askCompositorToPlace();
}

void PanelWindow::askCompositorToPlace()
{
    if (m_trayPopup && m_placement && isVisible() && windowHandle())
        m_placement->place(windowHandle(), m_topLeft);
}

bool PanelWindow::event(QEvent *event)
{
    if (event->type() == QEvent::WindowDeactivate)
        closeUnlessKeptOpen();
    const bool handled = QWidget::event(event);
    // Something inside changed its size (a message under a shortcut, a
    // section opened): the panel follows at once, within the work area. The
    // request reaches the window last, once the layouts inside are up to date.
    if (event->type() == QEvent::LayoutRequest && !m_fitting) {
        m_fitting = true;
        fit(true);
        m_fitting = false;
    }
    return handled;
}

void PanelWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PanelWindow::showEvent(QShowEvent *event)
{
    // Before the window is mapped, so that no task bar lists it even briefly.
    if (m_trayPopup && m_taskbarHint && windowHandle())
        m_taskbarHint->skipTaskbar(windowHandle());
    m_appState->refreshScreenPermission();
    QWidget::showEvent(event);
    askCompositorToPlace();
}

} // namespace velkin
