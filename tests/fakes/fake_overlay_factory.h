/*
 * Stands in for the overlay factory in tests. Each create call records its arguments and callbacks
 * in `created` and returns an Overlay that shares a State with that record. The overlay only sets
 * State flags when it is presented, withdrawn or destroyed. A test can therefore read those flags
 * through `created` after the code under test has dropped the overlay, and can call the recorded
 * callbacks itself.
 */
#pragma once

#include "capture/selection_overlay.h"

#include <QPointer>

// Hands out overlays that only remember whether they are on screen; the test
// drives the callbacks of the latest one.
class FakeOverlayFactory : public velkin::SelectionOverlayFactory
{
public:
    struct State
    {
        bool presented = false;
        bool withdrawn = false;
        bool destroyed = false;
    };

    class Overlay : public velkin::SelectionOverlay
    {
    public:
        explicit Overlay(std::shared_ptr<State> state)
            : m_state(std::move(state))
        {
        }
        ~Overlay() override { m_state->destroyed = true; }
        void present() override { m_state->presented = true; }
        void withdraw() override { m_state->withdrawn = true; }

    private:
        std::shared_ptr<State> m_state;
    };

    struct Created
    {
        velkin::CaptureMode mode;
        velkin::ScreenInfo screen;
        std::optional<QList<velkin::WindowInfo>> windows;
        QImage still;
        velkin::SelectionCallbacks callbacks;
        std::shared_ptr<State> state;
    };

    QList<Created> created;

    std::unique_ptr<velkin::SelectionOverlay> create(velkin::CaptureMode mode, const velkin::ScreenInfo &screen,
        const std::optional<QList<velkin::WindowInfo>> &windows, const QImage &still,
        velkin::SelectionCallbacks callbacks) override
    {
        // Shared, not owned by the overlay, so the `destroyed` flag set in its destructor can
        // still be read afterwards.
        auto state = std::make_shared<State>();
        created.append({mode, screen, windows, still, std::move(callbacks), state});
        return std::make_unique<Overlay>(state);
    }
};
