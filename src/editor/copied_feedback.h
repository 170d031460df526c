#pragma once

#include <QObject>

#include <chrono>

namespace velkin {

class MainThreadScheduler;

// The copy button's "Copied" state: on after each successful copy, off again
// 1.2 s after it. A later copy does not cancel an earlier copy's reset, so two
// copies 1 s apart read "Copy" again 0.2 s after the second.
class CopiedFeedback : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds resetDelay {1200};

    explicit CopiedFeedback(MainThreadScheduler &scheduler, QObject *parent = nullptr);

    bool copied() const { return m_copied; }
    void copySucceeded();

Q_SIGNALS:
    void copiedChanged(bool copied);

private:
    void setCopied(bool copied);

    MainThreadScheduler &m_scheduler;
    bool m_copied = false;
};

} // namespace velkin
