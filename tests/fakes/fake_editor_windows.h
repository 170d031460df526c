#pragma once

#include "editor/editor_window_factory.h"

#include <QList>

#include <functional>

namespace velkin {
class EditorModel;
}

// Editor windows without widgets: they record being brought to the front and
// close when the test closes them.
class FakeEditorWindows : public velkin::EditorWindowFactory
{
public:
    class Window : public velkin::EditorWindowHandle
    {
    public:
        Window(FakeEditorWindows &owner, velkin::EditorModel &model, std::function<void()> closing)
            : m_owner(owner)
            , m_closing(std::move(closing))
            , model(&model)
        {
            m_owner.live.append(this);
        }
        ~Window() override { m_owner.live.removeOne(this); }

        void bringToFront() override
        {
            shown = true;
            ++broughtToFront;
        }
        bool isShown() const override { return shown; }

        // What the user's click on the close button does.
        void close()
        {
            shown = false;
            m_closing();
        }

    private:
        FakeEditorWindows &m_owner;
        std::function<void()> m_closing;

    public:
        velkin::EditorModel *model;
        bool shown = false;
        int broughtToFront = 0;
    };

    std::unique_ptr<velkin::EditorWindowHandle> create(
        velkin::EditorModel &model, std::function<void()> closing) override
    {
        ++created;
        return std::make_unique<Window>(*this, model, std::move(closing));
    }

    // Windows that exist (not yet destroyed by their manager).
    QList<Window *> live;
    int created = 0;
};
