#pragma once

#include <QStringList>

class QIODevice;

namespace velkin {

class TextRecognizer;

// `velkin-snap ocr IMAGE...`: writes to `out` the text the app would store for
// each image, in order, each followed by a line feed, and nothing for an image
// without text. A missing or unreadable file is reported on `err` and the
// others are still read; so is a recognition that failed or timed out. Returns
// the exit status: 0; 2 when a file could not be read; else 1 when a
// recognition gave no answer.
int runOcrCommand(const QStringList &files, const TextRecognizer &recognizer, QIODevice *out, QIODevice *err);

} // namespace velkin
