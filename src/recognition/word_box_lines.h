#pragma once

#include "recognition/recognized_text.h"

#include <QByteArray>
#include <QByteArrayList>

#include <optional>

namespace velkin {

// How the recognition worker hands words with their boxes to the app: one
// word a line, "LINE LEFT TOP WIDTH HEIGHT CONFIDENCE TEXT" separated by tabs,
// LINE counting the recognised lines from 0 in reading order. Tabs and line
// breaks inside a word become spaces; words without text are left out.
QByteArrayList encodeWordLines(const QList<RecognizedLine> &lines);

// The lines back from what encodeWordLines wrote, in the order given; none
// when any line is garbled or the line numbers run backwards.
std::optional<QList<RecognizedLine>> decodeWordLines(const QByteArrayList &encoded);

} // namespace velkin
