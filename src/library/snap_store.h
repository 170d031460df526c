#pragma once

#include "library/snap.h"
#include "library/snap_index.h"
#include "library/snap_index_entries.h"
#include "library/snap_index_writer.h"
#include "support/regular_file_read.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

class QSettings;

namespace velkin {

// The recent snaps of this run (newest first, at most ten) and, when the user
// keeps originals, the history folder with index.json and one PNG per snap.
// Main thread only. Nothing here waits for the disk: the index is read and
// written, and originals are written, in the background. A snap's entry joins
// the index only once its PNG is completely on disk.
class SnapStore : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool keepOriginals READ keepOriginals WRITE setKeepOriginals NOTIFY keepOriginalsChanged)

public:
    static constexpr int maximumRecentSnaps = 10;
    // The history grows by design without end, and the whole of it is in
    // memory while the program runs; this only keeps something that is not
    // an index (a huge file put in its place) from exhausting memory. The
    // writer never writes a file larger than this, so every index written is
    // read back.
    static constexpr qint64 maximumIndexFileSize = qint64(4) << 30;

    struct Dependencies
    {
        Dependencies(QSettings *settings = nullptr, QString snapsFolder = {})
            : settings(settings)
            , snapsFolder(std::move(snapsFolder))
        {
        }

        QSettings *settings = nullptr; // user preferences; not owned
        QString snapsFolder; // history folder; empty when the system gives none
        qint64 maximumIndexFileSize = SnapStore::maximumIndexFileSize;
        SnapIndexWriter::FileWriter writeIndexFile; // empty: written atomically to the folder
        // Reads the index file on a background thread; empty: readRegularFile.
        std::function<RegularFileRead(const QString &path, qint64 maximumSize)> readIndexFile;
    };

    // Reads nothing yet: see loadIndex().
    explicit SnapStore(Dependencies dependencies, QObject *parent = nullptr);
    // Waits until everything handed to the disk is there (finishWriting).
    ~SnapStore() override;

    const QList<Snap> &snaps() const { return m_snaps; }

    bool keepOriginals() const { return m_keepOriginals; }
    void setKeepOriginals(bool keep);

    void add(const Snap &snap);

    QString snapsFolder() const { return m_snapsFolder; }
    QString indexFilePath() const;
    // Where the original of a kept snap is written; empty without a folder.
    QString originalFilePath(const QUuid &snapId) const;

    // The folder of the user's data location where originals are kept.
    static QString defaultSnapsFolder();

    // Recognition hands its result back here, on the main thread. Empty or
    // missing text changes nothing.
    void applyRecognizedText(const std::optional<QString> &text, const QUuid &snapId);

    // The index: the entries read at start followed by the kept snaps of this
    // run, in the order they were added. Until the file has been read, only
    // this run's part; isIndexLoaded() and indexLoaded() tell when it is whole.
    bool isIndexLoaded() const { return m_indexLoaded; }
    // Starts reading the index file in the background, unless that has begun.
    // The app calls it once it is up; whatever needs the index (a kept snap,
    // text for an earlier entry, waitForIndex) calls it too.
    void loadIndex();
    // Blocks until the file has been read (for callers with nothing else to
    // do); returns whether it has within `timeoutMs` (negative: no limit).
    bool waitForIndex(int timeoutMs = -1);
    // A copy that shares the entries' bytes: cheap, read-only, and safe to
    // hand to another thread (to search it, for example).
    SnapIndexEntries indexEntries() const;
    // Every entry decoded: for tests and small histories.
    QList<IndexEntry> index() const;

    // Whether the original of a snap of this run is still being written.
    bool isWritingOriginal(const QUuid &snapId) const;
    // Why the original of a snap of this run could not be kept; empty when it
    // was, when it is still being written, or when it was never to be kept.
    QString originalError(const QUuid &snapId) const;
    // Why the newest original that was written or failed could not be kept;
    // empty when it was kept (or none has been yet).
    QString lastOriginalError() const { return m_lastOriginalError; }

    // Called when quitting: waits for the originals still being written and
    // for the index to be read, then until the index on disk holds every
    // entry. Returns whether all that happened within `timeoutMs`
    // (negative: no limit).
    bool finishWriting(int timeoutMs = -1);

Q_SIGNALS:
    void snapsChanged();
    // A new snap, after it is in the list (and, when kept, while its original
    // is being written).
    void snapAdded(const velkin::Snap &snap);
    // Text recognised in a snap was recorded.
    void recognizedTextApplied(const QString &text, const QUuid &snapId);
    void keepOriginalsChanged(bool keep);
    // The original of a snap is on disk and its entry in the index (`error`
    // empty), or it could not be written and the snap has no entry.
    void originalSettled(const QUuid &snapId, const QString &error);
    // The index file has been read (or found missing or unreadable).
    void indexLoaded();

private:
    struct Loading;
    struct OriginalsInFlight;

    // A snap of this run that is kept on disk.
    struct KeptSnap
    {
        enum class State
        {
            writing, // its original is being written; not in the index yet
            kept, // its original is on disk; in the index
            failed, // its original could not be written; never in the index
        };
        QUuid id;
        IndexEntry entry;
        QByteArray encoded; // the entry's bytes in the file, once kept
        State state = State::writing;
        QString error;
    };

    void takeLoadedIndex();
    void takeWrittenOriginals();
    void persistSnap(const Snap &snap);
    KeptSnap *keptSnap(const QUuid &id);
    const KeptSnap *keptSnap(const QUuid &id) const;
    // Hands the index as it is now to the writer (once it has been read).
    void writeIndex();

    QList<Snap> m_snaps;
    bool m_keepOriginals = false;
    Dependencies m_deps;
    QString m_snapsFolder;

    std::shared_ptr<Loading> m_loading;
    bool m_indexLoaded = false;
    SnapIndexEntries m_loaded;
    // A change waits for the index to be read before it is written.
    bool m_changedWhileLoading = false;
    // Text for entries this run did not add, while the index is being read.
    QList<std::pair<QString, QString>> m_textForEarlierEntries;

    QList<KeptSnap> m_kept;
    QString m_lastOriginalError;
    // Every snap added in this run, kept or not: text for one of them never
    // needs a search of the earlier entries.
    QSet<QUuid> m_addedThisRun;
    std::shared_ptr<OriginalsInFlight> m_originals;
    std::unique_ptr<SnapIndexWriter> m_writer;
};

} // namespace velkin
