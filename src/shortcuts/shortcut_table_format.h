#pragma once

#include "shortcuts/shortcut.h"

#include <QByteArray>
#include <QList>
#include <QMap>

#include <optional>
#include <utility>

namespace velkin {

// The stored form of the shortcut table: compact JSON, one array alternating
// keys (the capture mode's number) and shortcut objects:
//   [2,{"keyCode":21,"carbonModifiers":2560,"keyLabel":"4"}, ...]

QByteArray encodeShortcutPairs(const QList<std::pair<quint32, Shortcut>> &pairs);

// Every key of the stored value with its shortcut (a repeated key keeps its
// last value). None when the bytes are not that form: not JSON, not an array,
// odd length, a key that is not a whole number in the unsigned 32-bit range,
// or a value without one of the three members or with one of the wrong type
// or range. Members beyond the three are ignored.
std::optional<QMap<quint32, Shortcut>> decodeShortcutPairs(const QByteArray &bytes);

} // namespace velkin
