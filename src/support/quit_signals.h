#pragma once

#include <QObject>

class QSocketNotifier;

namespace velkin {

// Turns SIGTERM (a logout), SIGINT and SIGHUP into a signal on the main
// thread, so that the program can quit in order instead of being cut off.
// One at a time per process.
class QuitSignals : public QObject
{
    Q_OBJECT

public:
    explicit QuitSignals(QObject *parent = nullptr);
    ~QuitSignals() override;

Q_SIGNALS:
    void received(int signal);

private:
    void readPending();

    QSocketNotifier *m_notifier = nullptr;
};

} // namespace velkin
