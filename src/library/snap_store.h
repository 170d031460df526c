#pragma once

#include "library/snap.h"
#include "library/snap_index.h"

#include <QList>
#include <QObject>
#include <QString>

class QSettings;

namespace velkin {

// The recent snaps of this run (newest first, at most ten) and, when the user
// keeps originals, the history folder with index.json and one PNG per snap.
// Main thread only.
class SnapStore : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool keepOriginals READ keepOriginals WRITE setKeepOriginals NOTIFY keepOriginalsChanged)

public:
    static constexpr int maximumRecentSnaps = 10;
    // Far beyond any real history (about 200 bytes an entry plus its text),
    // small enough that reading it cannot exhaust memory.
    static constexpr qint64 maximumIndexFileSize = qint64(128) << 20;

    struct Dependencies
    {
        QSettings *settings = nullptr; // user preferences; not owned
        QString snapsFolder; // history folder; empty when the system gives none
    };

    explicit SnapStore(Dependencies dependencies, QObject *parent = nullptr);

    const QList<Snap> &snaps() const { return m_snaps; }
    const QList<IndexEntry> &index() const { return m_index; }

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

Q_SIGNALS:
    void snapsChanged();
    // A new snap, after it is in the list (and, when kept, in the index).
    void snapAdded(const velkin::Snap &snap);
    // Text recognised in a snap was recorded.
    void recognizedTextApplied(const QString &text, const QUuid &snapId);
    void keepOriginalsChanged(bool keep);

private:
    void loadIndex();
    void persistSnap(const Snap &snap);
    void writeIndex();
    bool moveUnreadableIndexAside();

    QList<Snap> m_snaps;
    bool m_keepOriginals = false;
    QList<IndexEntry> m_index;
    Dependencies m_deps;
    QString m_snapsFolder;
    // Set when index.json existed but did not decode: it is moved aside before
    // the first write replaces it, so a damaged history is never lost.
    bool m_unreadableIndexOnDisk = false;
    bool m_moveAsideFailureLogged = false;
};

} // namespace velkin
