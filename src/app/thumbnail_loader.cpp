#include "app/thumbnail_loader.h"

#include "support/thread_priority.h"

#include <QCoreApplication>

#include <algorithm>

namespace velkin {

ThumbnailLoader::ThumbnailLoader(ThumbnailCache cache, int memoryKiB, QObject *parent)
    : QObject(parent)
    , m_cache(std::move(cache))
    , m_pictures(std::max(1, memoryKiB))
{
    m_pool.setMaxThreadCount(threads);
}

ThumbnailLoader::~ThumbnailLoader()
{
    m_waiting.clear();
    m_pool.waitForDone();
}

QString ThumbnailLoader::keyOf(const HistoryItem &item)
{
    // This run's snaps that are not on disk yet are known by their id.
    return item.image.isNull() ? item.filePath : QStringLiteral("snap:") + item.id;
}

const ThumbnailLoader::Known *ThumbnailLoader::known(const QString &key) const
{
    const auto found = m_known.constFind(key);
    return found == m_known.cend() ? nullptr : &found.value();
}

QImage ThumbnailLoader::thumbnail(const HistoryItem &item)
{
    const QString key = keyOf(item);
    if (const QImage *picture = m_pictures.object(key))
        return *picture;
    if (item.image.isNull() && item.filePath.isEmpty())
        return {};
    if (m_running.contains(key))
        return {};
    // A file that could not be read is not tried again at every paint.
    if (const Known *before = known(key); before && before->status != ThumbnailCache::Thumbnail::Status::made
        && before->status != ThumbnailCache::Thumbnail::Status::reused)
        return {};
    // Asked again: to the back, where the next free thread looks.
    m_waiting.removeIf([&key](const Request &request) { return request.key == key; });
    m_waiting.append(Request {key, item.filePath, item.image});
    while (m_waiting.size() > maximumWaiting)
        m_waiting.removeFirst();
    startWaiting();
    return {};
}

void ThumbnailLoader::startWaiting()
{
    while (!m_waiting.isEmpty() && m_running.size() < threads) {
        const Request request = m_waiting.takeLast();
        m_running.insert(request.key);
        const ThumbnailCache cache = m_cache;
        // The destructor waits for these jobs, so `this` outlives them; a
        // result that arrives after it is gone is dropped with the event.
        m_pool.start([this, cache, request] {
            setCurrentThreadNiceValue(std::min(processNiceValue() + 10, 19));
            ThumbnailCache::Thumbnail made;
            if (!request.image.isNull()) {
                made.status = ThumbnailCache::Thumbnail::Status::made;
                made.image = ThumbnailCache::fitInto(request.image, cache.box());
                made.sourceSize = request.image.size();
            } else {
                made = cache.thumbnail(request.filePath);
            }
            QMetaObject::invokeMethod(
                this, [this, key = request.key, made] { finished(key, made); }, Qt::QueuedConnection);
        });
    }
}

void ThumbnailLoader::finished(const QString &key, const ThumbnailCache::Thumbnail &thumbnail)
{
    m_running.remove(key);
    m_known.insert(key, Known {thumbnail.status, thumbnail.sourceSize, thumbnail.problem});
    if (!thumbnail.image.isNull())
        m_pictures.insert(
            key, new QImage(thumbnail.image), std::max<qsizetype>(1, thumbnail.image.sizeInBytes() / 1024));
    Q_EMIT loaded(key);
    startWaiting();
}

void ThumbnailLoader::waitForIdle()
{
    while (busy() > 0) {
        m_pool.waitForDone();
        QCoreApplication::sendPostedEvents(this);
    }
}

} // namespace velkin
