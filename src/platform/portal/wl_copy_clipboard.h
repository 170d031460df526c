#pragma once

#include "platform/image_clipboard.h"

#include <QObject>

namespace velkin {

// The clipboard of a Wayland session through wl-copy (wl-clipboard). A
// Wayland client may set the clipboard only from a window that has the focus;
// wl-copy knows how to do it without one and keeps offering the image after
// it returns.
class WlCopyClipboard : public QObject, public ImageClipboard
{
    Q_OBJECT

public:
    // `program`: the wl-copy to run; by default the one on PATH.
    explicit WlCopyClipboard(QString program = {}, QObject *parent = nullptr);

    void putPng(const QByteArray &png, Done done) override;

private:
    QString m_program;
};

} // namespace velkin
