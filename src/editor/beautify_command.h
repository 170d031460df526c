#pragma once

#include <QByteArray>
#include <QImage>
#include <QStringList>

namespace velkin {

// `velkin-snap beautify INPUT -o OUTPUT.png [--background NAME] [--padding N]
// [--corner-radius N] [--no-shadow] [--scale S]`: the finished image of any
// image file, made without a display or a running instance. `arguments` are
// those after the verb. Returns the exit status: 0, or 2 with one message on
// standard error and nothing written.
int runBeautifyCommand(const QStringList &arguments);

// The scale an image file records: its resolution over 72 pixels per inch,
// at least 1; 1 when the file records none. `file` is the file's bytes,
// `decoded` the image read from them.
double recordedScale(const QByteArray &file, const QImage &decoded);

} // namespace velkin
