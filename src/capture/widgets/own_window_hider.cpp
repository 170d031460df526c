/*
 * Hides this program's visible windows around a display capture and shows them again afterwards;
 * nested hides are counted, so only the outermost restore shows them. An application-wide event
 * filter notes when any window was last hidden, and a window gone within the last 100 ms still
 * adds one to the count hideVisible returns. Popups are closed instead of hidden and never come
 * back.
 */
#include "capture/widgets/own_window_hider.h"

#include <QApplication>
#include <QWindow>

namespace velkin {

namespace {

bool isTrayIcon(const QWidget *widget)
{
    // The tray icon is a small widget embedded in the tray host's panel.
    return widget->inherits("QSystemTrayIconSys");
}

} // namespace

OwnWindowHider::OwnWindowHider()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
}

bool OwnWindowHider::eventFilter(QObject *watched, QEvent *event)
{
    // The tray icon and tooltips are left out here, as in hideVisible.
    if (event->type() == QEvent::Hide && watched->isWidgetType()) {
        const auto *widget = static_cast<QWidget *>(watched);
        if (widget->isWindow() && !isTrayIcon(widget) && widget->windowType() != Qt::ToolTip)
            m_sinceLastHide.start();
    }
    // Only watches: every event goes on to its target.
    return false;
}

int OwnWindowHider::hideVisible()
{
    ++m_depth;
    int count = 0;
    // One window hidden now plus an overlay closed 50 ms ago gives a count of 2.
    if (m_sinceLastHide.isValid() && m_sinceLastHide.elapsed() < recentlyHiddenMs)
        ++count;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (!widget->isVisible() || isTrayIcon(widget) || widget->windowType() == Qt::ToolTip)
            continue;
        // A popup closes when it loses the screen; it is not brought back.
        if (widget->windowType() == Qt::Popup) {
            widget->close();
            ++count;
            continue;
        }
        widget->hide();
        m_hidden.append(widget);
        ++count;
    }
    return count;
}

QList<quint32> OwnWindowHider::windowIds() const
{
    // Every window, not only widgets: dialogs, menus and drag images too.
    QList<quint32> ids;
    for (const QWindow *window : QGuiApplication::allWindows()) {
        if (window->handle())
            ids.append(static_cast<quint32>(window->winId()));
    }
    return ids;
}

void OwnWindowHider::restoreHidden()
{
    if (m_depth > 0)
        --m_depth;
    if (m_depth > 0)
        return;
    // Widgets deleted while hidden come back as null pointers and are skipped.
    const QList<QPointer<QWidget>> hidden = std::exchange(m_hidden, {});
    for (const QPointer<QWidget> &widget : hidden) {
        if (!widget)
            continue;
        // Shown without taking focus, then the attribute is set back to what the widget had.
        const bool quiet = widget->testAttribute(Qt::WA_ShowWithoutActivating);
        widget->setAttribute(Qt::WA_ShowWithoutActivating, true);
        widget->show();
        widget->setAttribute(Qt::WA_ShowWithoutActivating, quiet);
    }
}

} // namespace velkin
