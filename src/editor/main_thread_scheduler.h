#pragma once

#include <QObject>

#include <chrono>
#include <functional>

namespace velkin {

// Deferred work on the main thread. A task does not run once its context
// object is gone. Replaceable so that tests can move time by hand.
class MainThreadScheduler
{
public:
    virtual ~MainThreadScheduler() = default;
    virtual void runLater(std::chrono::milliseconds delay, QObject *context, std::function<void()> task) = 0;
};

// The event loop's timers.
class QtMainThreadScheduler : public MainThreadScheduler
{
public:
    void runLater(std::chrono::milliseconds delay, QObject *context, std::function<void()> task) override;
};

} // namespace velkin
