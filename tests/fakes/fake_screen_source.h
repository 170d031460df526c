/*
 * Reports the screens, primary screen and pointer position the test assigns to its public fields,
 * unchanged, so screen-dependent code runs against a fixed layout.
 */
#pragma once

#include "platform/screen_source.h"

class FakeScreenSource : public velkin::ScreenSource
{
public:
    QList<velkin::ScreenInfo> screenList;
    std::optional<velkin::ScreenInfo> primary;
    QPoint pointer;

    QList<velkin::ScreenInfo> screens() const override { return screenList; }
    std::optional<velkin::ScreenInfo> primaryScreen() const override { return primary; }
    QPoint pointerPosition() const override { return pointer; }
};
