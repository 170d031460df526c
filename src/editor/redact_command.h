#pragma once

#include "sensitive/sensitive_text_finder.h"

#include <QImage>
#include <QStringList>

class QIODevice;

namespace velkin {

class TextRecognizer;

// `velkin-snap redact INPUT -o OUTPUT.png [--kinds email,card,...] [--list]`:
// finds the sensitive text of an image and writes the image with every
// finding pixelated as the editor's redactions are, or with --list prints the
// findings, one a line: kind, box in pixels (x,y width x height) and the
// matched text masked (maskedSecret). `arguments` are those after the verb.
// Returns the exit status: 0 when written (or listed); 1 when recognition
// failed; 2 for bad arguments or an unreadable input, with one message on
// `err`. OUTPUT is never written on failure. Findings and their text go
// nowhere else: no log, no file but the redacted image.
int runRedactCommand(const QStringList &arguments, const TextRecognizer &recognizer, QIODevice *out, QIODevice *err);

// The image with each finding's box (clipped to the image) pixelated as in
// the editor: blocks of pixellationBlockSize over the whole image, shown only
// inside the boxes.
QImage redactedImage(const QImage &image, const QList<SensitiveFinding> &findings);

} // namespace velkin
