#pragma once

#include "editor/main_thread_scheduler.h"

#include <QPointer>

#include <algorithm>
#include <vector>

// Deferred main-thread work on a clock that only moves when the test says so.
class ManualScheduler : public velkin::MainThreadScheduler
{
public:
    void runLater(std::chrono::milliseconds delay, QObject *context, std::function<void()> task) override
    {
        m_tasks.push_back({m_now + delay, m_sequence++, QPointer<QObject>(context), std::move(task)});
    }

    // Runs every task due up to now + `by`, in time order (ties in the order
    // they were scheduled), with the clock at each task's time.
    void advance(std::chrono::milliseconds by)
    {
        const std::chrono::milliseconds until = m_now + by;
        for (;;) {
            auto next = std::min_element(m_tasks.begin(), m_tasks.end(), [](const Task &a, const Task &b) {
                return a.due < b.due || (a.due == b.due && a.sequence < b.sequence);
            });
            if (next == m_tasks.end() || next->due > until)
                break;
            Task task = std::move(*next);
            m_tasks.erase(next);
            m_now = task.due;
            if (task.context)
                task.run();
        }
        m_now = until;
    }

    int pending() const { return static_cast<int>(m_tasks.size()); }
    std::chrono::milliseconds now() const { return m_now; }

private:
    struct Task
    {
        std::chrono::milliseconds due;
        int sequence;
        QPointer<QObject> context;
        std::function<void()> run;
    };
    std::vector<Task> m_tasks;
    std::chrono::milliseconds m_now {0};
    int m_sequence = 0;
};
