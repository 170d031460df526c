#pragma once

#include "library/snap.h"
#include "library/snap_index.h"

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QString>

#include <optional>

namespace velkin {

// One snap as the history lists it: a kept one, whose image is its file in the
// history folder, or one of this run's snaps that was not kept, whose image is
// in memory.
struct HistoryItem
{
    QString id; // as the index spells it (any string for a hand-edited entry)
    QDateTime createdAt; // invalid when the index's date cannot be read
    QString storedDate; // created_at as the index spells it
    QString kind; // raw value ("area", …), as stored
    QString text; // recognised text; empty when none
    QString filePath; // the kept file; empty when not kept or the entry names no usable file
    QImage image; // this run's snaps
    double scale = 1.0;
    bool kept = false;
};

// "Area", "Window", "Full screen"; an unknown stored kind as it is.
QString kindDisplayText(const QString &rawKind);

// The text searching looks through: the kind's title and the recognised text.
QString searchableText(const HistoryItem &item);

// Kept snaps from the index entries (oldest first, as stored) and this run's
// snaps (newest first, as the recent list holds them; those also in the index
// take their image from memory), newest first. Entries are listed as they
// are, odd ones included: an unreadable date sorts as oldest, a file name that
// would lead out of `snapsFolder` leaves the file path empty.
QList<HistoryItem> snapHistory(
    const QList<IndexEntry> &index, const QString &snapsFolder, const QList<Snap> &recent = {});

// One of this run's snaps; `kept` when it is in the index (its file then lies
// in `snapsFolder`).
HistoryItem historyItem(const Snap &snap, const QString &snapsFolder, bool kept);

// The index file of `snapsFolder`, read without changing anything on disk:
// nothing when there is no index; an empty list with `problem` set when it
// cannot be read or decoded.
std::optional<QList<IndexEntry>> readIndexFile(const QString &snapsFolder, QString *problem = nullptr);

} // namespace velkin
