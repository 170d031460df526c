#pragma once

#include "platform/own_windows.h"

// This program's windows, as a test declares them.
class FakeOwnWindows : public velkin::OwnWindows
{
public:
    QList<quint32> ids;
    int hides = 0;
    int restores = 0;

    int hideVisible() override
    {
        ++hides;
        return 0;
    }
    void restoreHidden() override { ++restores; }
    QList<quint32> windowIds() const override { return ids; }
};
