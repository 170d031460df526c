#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace velkin {

// Puts a finished image (PNG bytes) on the desktop's clipboard for a program
// that may have no window with the keyboard focus, as after a capture from
// the command line. Main thread only.
class ImageClipboard
{
public:
    // Empty: the image is on the clipboard; otherwise what went wrong.
    using Done = std::function<void(const QString &error)>;

    virtual ~ImageClipboard() = default;

    // `done` is called exactly once, later, on the main thread.
    virtual void putPng(const QByteArray &png, Done done) = 0;
};

} // namespace velkin
