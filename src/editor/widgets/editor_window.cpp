#include "editor/widgets/editor_window.h"

#include "editor/widgets/editor_view.h"
#include "platform/window_activation.h"

#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace velkin {

EditorWindow::EditorWindow(EditorModel &model, MainThreadScheduler &scheduler, QSettings &settings,
    WindowActivation &activation, std::function<void()> closing)
    : QWidget(nullptr, Qt::Window)
    , m_view(new EditorView(model, scheduler, settings, this))
    , m_activation(activation)
    , m_closing(std::move(closing))
{
    setWindowTitle(QStringLiteral("Velkin Snap"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    resize(initialContentSize);
    centreOnScreen();
}

void EditorWindow::bringToFront()
{
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    m_activation.activate(windowHandle());
}

void EditorWindow::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    if (event->isAccepted() && m_closing)
        m_closing();
}

void EditorWindow::centreOnScreen()
{
    QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    QRect frame(QPoint(0, 0), initialContentSize);
    frame.moveCenter(available.center());
    // On a screen smaller than the window, keep the title bar reachable.
    frame.moveTopLeft(QPoint(std::max(frame.left(), available.left()), std::max(frame.top(), available.top())));
    move(frame.topLeft());
}

EditorWindowWidgetFactory::EditorWindowWidgetFactory(
    MainThreadScheduler &scheduler, QSettings &settings, WindowActivation &activation)
    : m_scheduler(scheduler)
    , m_settings(settings)
    , m_activation(activation)
{
}

std::unique_ptr<EditorWindowHandle> EditorWindowWidgetFactory::create(EditorModel &model, std::function<void()> closing)
{
    return std::make_unique<EditorWindow>(model, m_scheduler, m_settings, m_activation, std::move(closing));
}

} // namespace velkin
