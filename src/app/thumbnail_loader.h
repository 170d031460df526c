#pragma once

#include "library/snap_history.h"
#include "library/thumbnail_cache.h"

#include <QCache>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSet>
#include <QSize>
#include <QString>
#include <QThreadPool>

namespace velkin {

// Thumbnails for the history, made on a background thread: kept snaps through
// the on-disk cache, this run's snaps from their image. Only the most recently
// asked-for pictures stay in memory (those in view); what is known about each
// snap's file (its size, whether it could be read) is small and kept for all.
// Main thread only.
class ThumbnailLoader : public QObject
{
    Q_OBJECT

public:
    struct Known
    {
        ThumbnailCache::Thumbnail::Status status = ThumbnailCache::Thumbnail::Status::missing;
        QSize sourceSize;
        QString problem;
    };

    // Thumbnails held take at most `memoryKiB` (a window full of them must
    // fit, or they would be made again and again).
    ThumbnailLoader(ThumbnailCache cache, int memoryKiB, QObject *parent = nullptr);
    ~ThumbnailLoader() override;

    // How a thumbnail is known, whatever the item.
    static QString keyOf(const HistoryItem &item);

    // The thumbnail of `item` if it is in memory; otherwise a null image, and
    // it is made (loaded() follows).
    QImage thumbnail(const HistoryItem &item);
    // What was learnt when the item's thumbnail was last made; nothing before.
    const Known *known(const QString &key) const;

    QSize box() const { return m_cache.box(); }
    int picturesHeld() const { return static_cast<int>(m_pictures.size()); }
    // How many requests wait or run.
    int busy() const { return static_cast<int>(m_waiting.size() + m_running.size()); }

    // Waits for running work (tests, benchmarks).
    void waitForIdle();

Q_SIGNALS:
    void loaded(const QString &key);

private:
    // Requests beyond this many waiting are for items long scrolled past.
    static constexpr int maximumWaiting = 64;
    static constexpr int threads = 2;

    struct Request
    {
        QString key;
        QString filePath;
        QImage image; // this run's snaps
    };

    void startWaiting();
    void finished(const QString &key, const ThumbnailCache::Thumbnail &thumbnail);

    ThumbnailCache m_cache;
    QCache<QString, QImage> m_pictures;
    QHash<QString, Known> m_known;
    QList<Request> m_waiting; // newest at the back
    QSet<QString> m_running;
    QThreadPool m_pool;
};

} // namespace velkin
