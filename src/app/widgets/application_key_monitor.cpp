#include "app/widgets/application_key_monitor.h"

#include <QApplication>
#include <QKeyEvent>

namespace velkin {

namespace {

class InstalledMonitor : public QObject, public KeyMonitorSource::Monitor
{
public:
    InstalledMonitor(std::function<void(const KeyPress &)> handler, QWidget *keyboardOwner)
        : m_handler(std::move(handler))
        , m_keyboardOwner(keyboardOwner)
    {
        qApp->installEventFilter(this);
        if (m_keyboardOwner && m_keyboardOwner->isVisible()) {
            QWidget *window = m_keyboardOwner->window();
            window->activateWindow();
            window->grabKeyboard();
            m_grabbed = window;
        }
    }

    ~InstalledMonitor() override
    {
        if (m_grabbed)
            m_grabbed->releaseKeyboard();
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::ShortcutOverride:
            // Claimed, so that no shortcut of a widget acts on it.
            event->accept();
            return true;
        case QEvent::KeyPress: {
            // The handler may end the recording and with it this monitor: it
            // runs from a copy, and nothing here is touched afterwards.
            if (const auto press = KeyPress::fromEvent(*static_cast<QKeyEvent *>(event))) {
                const auto handler = m_handler;
                handler(*press);
            }
            return true;
        }
        default:
            return false;
        }
    }

private:
    std::function<void(const KeyPress &)> m_handler;
    QPointer<QWidget> m_keyboardOwner;
    QPointer<QWidget> m_grabbed;
};

} // namespace

ApplicationKeyMonitor::ApplicationKeyMonitor(QWidget *keyboardOwner)
    : m_keyboardOwner(keyboardOwner)
{
}

std::unique_ptr<KeyMonitorSource::Monitor> ApplicationKeyMonitor::install(std::function<void(const KeyPress &)> handler)
{
    return std::make_unique<InstalledMonitor>(std::move(handler), m_keyboardOwner);
}

} // namespace velkin
