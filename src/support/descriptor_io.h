#pragma once

#include <QByteArrayView>
#include <QtGlobal>

namespace velkin {

// Reads and writes on an open file descriptor (a pipe, a socket, a file) that
// carry on after a signal interrupts them and after a partial transfer.

inline constexpr int standardInput = 0;
inline constexpr int standardOutput = 1;

// Writes every byte of `bytes` to `fd`. On a non-blocking descriptor that is
// full it waits for room, at most `waitMs` milliseconds each time (-1: as long
// as it takes). False when the reader has gone (never a SIGPIPE), on any other
// error, or when a wait ran out.
bool writeAll(int fd, QByteArrayView bytes, int waitMs = -1);

// Reads until `size` bytes are in `into`, waiting for input the way writeAll
// waits for room. The number of bytes read: fewer when the input ended, an
// error came up or a wait ran out.
qsizetype readAll(int fd, char *into, qsizetype size, int waitMs = -1);

// Whether `fd` has input, or its end, within `waitMs` milliseconds.
bool waitForInput(int fd, int waitMs);

} // namespace velkin
