#pragma once

#include <QString>

namespace velkin {

// The per-user lock that makes one process the running instance: an
// exclusive flock on a file in the private runtime folder, held until the
// process ends (the system drops it even after a crash). Child processes do
// not inherit it.
class InstanceLock
{
public:
    enum class State
    {
        held, // this process is the instance
        heldElsewhere, // another process is
        failed, // no lock could be taken; error() says why
    };

    // Tries once, without waiting.
    explicit InstanceLock(const QString &path);
    ~InstanceLock();
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    State state() const { return m_state; }
    QString error() const { return m_error; }

    // Whether some process holds the lock at `path` now.
    static bool isHeld(const QString &path);

private:
    int m_fd = -1;
    State m_state = State::failed;
    QString m_error;
};

// The lock file in the private runtime folder; empty when there is none.
QString instanceLockPath();

} // namespace velkin
