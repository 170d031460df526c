#pragma once

#include "library/snap_index_entries.h"

#include <QByteArrayView>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace velkin {

// Writes index.json in the background, one write at a time. What is handed
// in while a write runs waits for it, and only the newest of those is written
// next: a burst of changes costs two writes, not one per change. Each write
// replaces the file atomically; a failed one leaves the file as it was and is
// logged, and the next write carries its entries. Handing in returns at once;
// call from one thread (the main thread).
class SnapIndexWriter
{
public:
    // Writes the parts, joined, to the path atomically; the system's words on failure.
    using FileWriter = std::function<std::optional<QString>(const QString &path, const QList<QByteArrayView> &parts)>;

    struct Settings
    {
        QString folder; // the history folder; empty: every write fails
        qint64 maximumFileSize = 0; // what the next start still reads
        FileWriter writeFile; // empty: writeFileAtomically
    };

    explicit SnapIndexWriter(Settings settings);
    // Waits for the writes handed in.
    ~SnapIndexWriter();
    SnapIndexWriter(const SnapIndexWriter &) = delete;
    SnapIndexWriter &operator=(const SnapIndexWriter &) = delete;

    QString filePath() const;

    // What is at the file's path could not be read: before the first write
    // replaces it, it is moved aside, so a damaged history is never lost.
    void moveAsideBeforeFirstWrite();

    void write(SnapIndexEntries entries);

    // Blocks until every write handed in has ended, or `timeoutMs` has passed
    // (negative: no limit). Returns whether they have.
    bool waitForWrites(int timeoutMs = -1);

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
};

} // namespace velkin
