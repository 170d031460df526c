#pragma once

#include "shortcuts/shortcut_recorder.h"

// Key presses delivered by hand; counts installed monitors. Can be told to
// refuse, as a platform that cannot listen would.
class FakeKeyMonitorSource : public velkin::KeyMonitorSource
{
public:
    class FakeMonitor : public Monitor
    {
    public:
        FakeMonitor(FakeKeyMonitorSource *source, std::function<void(const velkin::KeyPress &)> handler)
            : m_source(source)
        {
            m_source->m_handler = std::move(handler);
            ++m_source->m_installed;
        }
        ~FakeMonitor() override
        {
            --m_source->m_installed;
            m_source->m_handler = nullptr;
        }

    private:
        FakeKeyMonitorSource *m_source;
    };

    std::unique_ptr<Monitor> install(std::function<void(const velkin::KeyPress &)> handler) override
    {
        if (m_refuse)
            return nullptr;
        return std::make_unique<FakeMonitor>(this, std::move(handler));
    }

    // Delivers a key press to the installed monitor; false when none is.
    bool press(const velkin::KeyPress &key)
    {
        if (!m_handler)
            return false;
        const auto handler = m_handler;
        handler(key);
        return true;
    }

    int installed() const { return m_installed; }
    void setRefuse(bool refuse) { m_refuse = refuse; }

private:
    std::function<void(const velkin::KeyPress &)> m_handler;
    int m_installed = 0;
    bool m_refuse = false;
};
