/*
 * Merges index entries with this run's snaps in memory into the list the history shows, and reads
 * the index file for it. Each entry becomes a kept item, its date read by a fast path for the
 * index's own spelling; a recent snap with the same id lends it its image, its scale and, when the
 * entry has none, its text. Recent snaps absent from the index follow as unkept items, and the
 * list is then ordered newest first with unreadable dates last.
 */
#include "library/snap_history.h"

#include "library/snap_store.h"
#include "support/regular_file_read.h"

#include <QHash>

#include <algorithm>

namespace velkin {

namespace {

// A plain file name, never a path: the index is only data.
bool isPlainFileName(const QString &name)
{
    // A name with a slash, "." or ".." could reach outside the folder, and an empty one would name
    // the folder itself; such entries get no file path.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

// The index's own form, YYYY-MM-DDTHH:MM:SS.sssZ, read without the general
// parser (a long history has thousands); anything else goes through it.
QDateTime parseStoredDate(const QString &text)
{
    static constexpr char pattern[] = "dddd-dd-ddTdd:dd:dd.dddZ";
    // Any other length cannot be the index's form, so the general parser decides.
    if (text.size() != qsizetype(sizeof(pattern) - 1))
        return QDateTime::fromString(text, Qt::ISODateWithMs);
    int digits[17];
    int n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (pattern[i] == 'd') {
            if (c < u'0' || c > u'9')
                return QDateTime::fromString(text, Qt::ISODateWithMs);
            // Digits are collected in order: 4 for the year, then 2 each for month, day, hour,
            // minute and second, and 3 for milliseconds, 17 in all, so number(14, 3) reads the
            // milliseconds.
            digits[n++] = c - u'0';
        } else if (c != char16_t(pattern[i])) {
            return QDateTime::fromString(text, Qt::ISODateWithMs);
        }
    }
    const auto number = [&digits](int from, int count) {
        int value = 0;
        for (int i = from; i < from + count; ++i)
            value = value * 10 + digits[i];
        return value;
    };
    const QDate date(number(0, 4), number(4, 2), number(6, 2));
    const QTime time(number(8, 2), number(10, 2), number(12, 2), number(14, 3));
    // Well-formed digits can still name no real day or time, such as month 13; the general parser
    // then gives its own answer.
    if (!date.isValid() || !time.isValid())
        return QDateTime::fromString(text, Qt::ISODateWithMs);
    return QDateTime::fromMSecsSinceEpoch(
        date.startOfDay(Qt::UTC).toMSecsSinceEpoch() + time.msecsSinceStartOfDay(), Qt::UTC);
}

HistoryItem itemForEntry(const IndexEntry &entry, const QString &snapsFolder)
{
    HistoryItem item;
    item.id = entry.id;
    item.createdAt = parseStoredDate(entry.createdAt);
    item.storedDate = entry.createdAt;
    item.kind = entry.kind;
    item.text = entry.ocrText.value_or(QString());
    if (isPlainFileName(entry.file) && !snapsFolder.isEmpty())
        item.filePath = snapsFolder + QLatin1Char('/') + entry.file;
    // Every index entry is kept; only this run's snaps that are missing from the index are not.
    item.kept = true;
    return item;
}

} // namespace

QString kindDisplayText(const QString &rawKind)
{
    const std::optional<Snap::Kind> kind = kindFromRawValue(rawKind);
    return kind ? kindTitle(*kind) : rawKind;
}

QString searchableText(const HistoryItem &item)
{
    return kindDisplayText(item.kind) + QLatin1Char('\n') + item.text;
}

HistoryItem historyItem(const Snap &snap, const QString &snapsFolder, bool kept)
{
    HistoryItem item;
    item.id = uuidString(snap.id);
    item.createdAt = snap.createdAt;
    item.storedDate = indexDateString(snap.createdAt);
    item.kind = kindRawValue(snap.kind);
    item.text = snap.ocrText.value_or(QString());
    item.image = snap.image;
    item.scale = snap.scale;
    item.kept = kept;
    if (kept && !snapsFolder.isEmpty())
        item.filePath = snapsFolder + QLatin1Char('/') + item.id + QStringLiteral(".png");
    return item;
}

QList<HistoryItem> snapHistory(const QList<IndexEntry> &index, const QString &snapsFolder, const QList<Snap> &recent)
{
    QHash<QString, qsizetype> recentById;
    // Keys use uuidString's upper-case spelling, so they match index ids written in that spelling.
    for (qsizetype i = 0; i < recent.size(); ++i)
        recentById.insert(uuidString(recent.at(i).id), i);

    QList<HistoryItem> items;
    items.reserve(index.size() + recent.size());
    QList<bool> recentKept(recent.size(), false);
    // Newest last in the file; listed newest first.
    for (auto entry = index.crbegin(); entry != index.crend(); ++entry) {
        HistoryItem item = itemForEntry(*entry, snapsFolder);
        if (const auto found = recentById.constFind(entry->id); found != recentById.cend()) {
            // Its image is still in memory; the file may not be written yet.
            const Snap &snap = recent.at(*found);
            item.image = snap.image;
            item.scale = snap.scale;
            // The index's text wins; the in-memory text fills in only when the entry has none.
            if (snap.ocrText && item.text.isEmpty())
                item.text = *snap.ocrText;
            // Marks the recent snap as listed, so the loop below does not add it a second time.
            recentKept[*found] = true;
        }
        items.append(item);
    }
    for (qsizetype i = 0; i < recent.size(); ++i) {
        if (!recentKept.at(i))
            items.append(historyItem(recent.at(i), snapsFolder, false));
    }
    // Unknown dates last; otherwise the file's order (newest first) stands.
    const auto newerFirst = [](const HistoryItem &a, const HistoryItem &b) {
        // A valid date sorts before an invalid one; two invalid dates compare equal, so the stable
        // sort keeps their order.
        if (a.createdAt.isValid() != b.createdAt.isValid())
            return a.createdAt.isValid();
        return a.createdAt > b.createdAt;
    };
    // An index only grows at its end: it is usually in order already.
    if (!std::is_sorted(items.cbegin(), items.cend(), newerFirst))
        std::stable_sort(items.begin(), items.end(), newerFirst);
    return items;
}

std::optional<QList<IndexEntry>> readIndexFile(const QString &snapsFolder, QString *problem)
{
    if (snapsFolder.isEmpty())
        return std::nullopt;
    const QString path = snapsFolder + QStringLiteral("/index.json");
    const RegularFileRead file = readRegularFile(path, SnapStore::maximumIndexFileSize);
    switch (file.status) {
    case RegularFileRead::Status::missing:
        return std::nullopt;
    case RegularFileRead::Status::unusable:
        // An unreadable file still counts as an index: callers get an empty list and the reason,
        // while a missing file gives nothing.
        if (problem)
            *problem = file.problem;
        return QList<IndexEntry> {};
    case RegularFileRead::Status::read:
        break;
    }
    auto decoded = decodeIndex(file.bytes);
    if (!decoded) {
        if (problem)
            *problem = QStringLiteral("it is not a snap index");
        return QList<IndexEntry> {};
    }
    return decoded;
}

} // namespace velkin
