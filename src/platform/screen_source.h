#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

#include <optional>

namespace velkin {

// One monitor as the capture flows see it.
struct ScreenInfo
{
    QString name; // output name, stable while the screen exists
    QRect geometry; // global logical points, origin top-left of the virtual desktop
    double devicePixelRatio = 1.0; // pixels per point

    friend bool operator==(const ScreenInfo &, const ScreenInfo &) = default;
};

// Screens and the pointer, for choosing the screen a capture happens on.
class ScreenSource
{
public:
    virtual ~ScreenSource() = default;
    // In the system's order.
    virtual QList<ScreenInfo> screens() const = 0;
    virtual std::optional<ScreenInfo> primaryScreen() const = 0;
    // Global logical points.
    virtual QPoint pointerPosition() const = 0;
};

// The screens Qt knows about (QGuiApplication::screens(), QCursor::pos()).
class QtScreenSource : public ScreenSource
{
public:
    QList<ScreenInfo> screens() const override;
    std::optional<ScreenInfo> primaryScreen() const override;
    QPoint pointerPosition() const override;
};

} // namespace velkin
