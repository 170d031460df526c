#pragma once

#include "library/snap_index_entries.h"

#include <QByteArrayView>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace velkin {

// Writes index.json in the background, one write at a time. What is handed
// in while a write runs waits for it, and only the newest of those is written
// next: a burst of changes costs a few writes, not one per change. After a
// write, the next one waits four times as long as that write took (a large
// index is not rewritten back to back while captures need the disk), except
// when quitting. Each write replaces the file atomically; a failed one leaves
// the file as it was and is logged, and the next write carries its entries.
// Handing in returns at once. Main thread only.
class SnapIndexWriter : public QObject
{
    Q_OBJECT

public:
    // Writes the parts, joined, to the path atomically; the system's words on failure.
    using FileWriter = std::function<std::optional<QString>(const QString &path, const QList<QByteArrayView> &parts)>;

    struct Settings
    {
        QString folder; // the history folder; empty: every write fails
        qint64 maximumFileSize = 0; // what the next start still reads
        FileWriter writeFile; // empty: writeFileAtomically
    };

    explicit SnapIndexWriter(Settings settings, QObject *parent = nullptr);
    // Writes what was handed in, without waiting between writes.
    ~SnapIndexWriter() override;

    QString filePath() const;

    // What is at the file's path could not be read: before the first write
    // replaces it, it is moved aside, so a damaged history is never lost.
    void moveAsideBeforeFirstWrite();

    void write(SnapIndexEntries entries);

    // Writes what was handed in without waiting between writes, and blocks
    // until it is written or `timeoutMs` has passed (negative: no limit).
    // Returns whether everything was written.
    bool waitForWrites(int timeoutMs = -1);

private:
    struct Shared;

    // Starts a write of what waits, now or once the pause after the last one is over.
    void startWhenDue();

    std::shared_ptr<Shared> m_shared;
    QTimer m_pause;
};

} // namespace velkin
