/*
 * Makes thumbnails of image files that fit a box and caches each one in a folder, under a name
 * hashed from the source's absolute path, size, modification time and the box, so a changed source
 * or a different box never matches an old entry. thumbnail() first tries readCached(), which
 * accepts a file only if it has the tag, a sane recorded source size and a picture no larger than
 * the box. Otherwise it reads the source, scales it with fitInto() and writes the encoded result
 * atomically. trim() enforces a byte budget only when it is called.
 */
#include "library/thumbnail_cache.h"

#include "support/atomic_file.h"
#include "support/log.h"
#include "support/regular_file_read.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QStandardPaths>

namespace velkin {

namespace {

// A stored thumbnail: this tag, the snap's width and height in pixels (so the
// history can say it without opening the snap), then the picture as JPEG.
constexpr char cacheTag[] = "VSNPTHM1";
// sizeof counts the terminating zero, which the file does not store.
constexpr qsizetype cacheTagSize = sizeof(cacheTag) - 1;
// The tag is followed by two quint32 values, 8 bytes in all.
constexpr qsizetype cacheHeaderSize = cacheTagSize + 8;
// Far above any thumbnail; a bigger file in the cache is not one of ours.
constexpr qint64 maximumCacheFileSize = qint64(4) << 20;

// Returns empty when JPEG encoding fails, so the caller stores nothing.
QByteArray encodeCached(const QImage &thumbnail, QSize sourceSize)
{
    QByteArray bytes;
    {
        // Scoped so the stream is gone before the buffer appends the picture after the header.
        QDataStream header(&bytes, QIODevice::WriteOnly);
        header.writeRawData(cacheTag, cacheTagSize);
        header << quint32(sourceSize.width()) << quint32(sourceSize.height());
    }
    QBuffer buffer(&bytes);
    // Append mode puts the JPEG after the 16 header bytes instead of over them.
    buffer.open(QIODevice::Append);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(85);
    // JPEG carries no alpha, so the picture is converted to an opaque format first.
    if (!writer.write(thumbnail.convertToFormat(QImage::Format_RGB32)))
        return {};
    return bytes;
}

} // namespace

ThumbnailCache::ThumbnailCache(QString folder, QSize box)
    : m_folder(std::move(folder))
    , m_box(box)
{
}

QString ThumbnailCache::defaultFolder()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (base.isEmpty())
        return {};
    return base + QStringLiteral("/VelkinSnap/thumbnails");
}

QString ThumbnailCache::cacheFilePath(const QString &path) const
{
    return cacheFilePath(path, QFileInfo(path));
}

QString ThumbnailCache::cacheFilePath(const QString &path, const QFileInfo &info) const
{
    if (m_folder.isEmpty())
        return {};
    // Any change to these fields gives a new hash, so stale entries are simply never found again;
    // trim() removes them later.
    const QByteArray key = QFileInfo(path).absoluteFilePath().toUtf8() + '\n' + QByteArray::number(info.size()) + '\n'
        + QByteArray::number(info.lastModified().toMSecsSinceEpoch()) + '\n' + QByteArray::number(m_box.width()) + 'x'
        + QByteArray::number(m_box.height());
    const QByteArray hash = QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex();
    return m_folder + QLatin1Char('/') + QString::fromLatin1(hash) + QStringLiteral(".thumbnail");
}

QImage ThumbnailCache::fitInto(const QImage &source, QSize box)
{
    if (source.isNull() || box.isEmpty())
        return {};
    QSize size = source.size();
    // Only shrinks: an image already inside the box keeps its size.
    if (size.width() > box.width() || size.height() > box.height())
        size.scale(box, Qt::KeepAspectRatio);
    // Keeps a very thin source from reaching zero: 10000x1 scaled into 200x200 gives 200x0, which
    // becomes 200x1.
    size = size.expandedTo(QSize(1, 1));
    QImage image = source;
    // A huge image first halves quickly; the last step is smooth.
    while (image.width() > 4 * size.width() && image.height() > 4 * size.height())
        image = image.scaled(image.size() / 2, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    // For 4000x1000 into 200x200 the target is 200x50; halving stops at 500x125, then this smooth
    // step gives 200x50.
    image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The size in pixels is what the box means, whatever ratio the source carried.
    image.setDevicePixelRatio(1);
    return image;
}

void ThumbnailCache::trim(qint64 maximumBytes) const
{
    if (m_folder.isEmpty())
        return;
    // Newest first; only our own files.
    const QFileInfoList files = QDir(m_folder).entryInfoList(
        {QStringLiteral("*.thumbnail")}, QDir::Files | QDir::NoSymLinks | QDir::Hidden, QDir::Time);
    qint64 kept = 0;
    // A running total, newest first: the file that crosses the budget and every older one are
    // removed.
    for (const QFileInfo &file : files) {
        kept += file.size();
        if (kept > maximumBytes)
            QFile::remove(file.filePath());
    }
}

ThumbnailCache::Thumbnail ThumbnailCache::readCached(const QString &cacheFile) const
{
    const RegularFileRead file = readRegularFile(cacheFile, maximumCacheFileSize);
    // A file no longer than the header has no picture to decode.
    if (file.status != RegularFileRead::Status::read || file.bytes.size() <= cacheHeaderSize
        || !file.bytes.startsWith(QByteArrayView(cacheTag, cacheTagSize)))
        return {};
    quint32 width = 0, height = 0;
    // Read with the same default byte order that encodeCached wrote.
    QDataStream header(file.bytes.mid(cacheTagSize, 8));
    header >> width >> height;
    Thumbnail cached;
    cached.image = QImage::fromData(QByteArrayView(file.bytes).sliced(cacheHeaderSize), "jpeg");
    // A picture of another size was made for another box: not ours.
    if (cached.image.isNull() || width == 0 || height == 0 || width > 1u << 20 || height > 1u << 20
        || cached.image.width() > m_box.width() || cached.image.height() > m_box.height())
        return {};
    cached.status = Thumbnail::Status::reused;
    cached.sourceSize = QSize(int(width), int(height));
    return cached;
}

ThumbnailCache::Thumbnail ThumbnailCache::thumbnail(const QString &path) const
{
    const QFileInfo info(path);
    const QString cacheFile = cacheFilePath(path, info);
    Thumbnail result;
    // A broken link is not treated as absent here; the read below decides what it is.
    if (!info.exists() && !info.isSymLink())
        return result;
    if (!cacheFile.isEmpty()) {
        result = readCached(cacheFile);
        if (result.status == Thumbnail::Status::reused)
            return result;
    }

    const RegularFileRead file = readRegularFile(path, maximumSourceFileSize);
    // Gone since the check: the same empty result as a path that never existed.
    if (file.status == RegularFileRead::Status::missing)
        return Thumbnail {};
    // Set first, so both failures below report the image as unreadable.
    result.status = Thumbnail::Status::unreadable;
    if (file.status == RegularFileRead::Status::unusable) {
        result.problem = file.problem;
        return result;
    }
    QBuffer buffer;
    buffer.setData(file.bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QImage source = reader.read();
    if (source.isNull()) {
        result.problem = reader.errorString();
        return result;
    }
    result.status = Thumbnail::Status::made;
    result.image = fitInto(source, m_box);
    result.sourceSize = source.size();
    // Without a cache folder, the thumbnail is made but never stored.
    if (cacheFile.isEmpty())
        return result;
    const QByteArray bytes = encodeCached(result.image, result.sourceSize);
    // Caching is best effort: the made thumbnail is returned even if it cannot be stored.
    if (bytes.isEmpty() || !QDir().mkpath(m_folder))
        return result;
    // Pictures of the user's snaps: for the user alone.
    QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (const auto error = writeFileAtomically(cacheFile, bytes))
        logLine(QStringLiteral("VelkinSnap: failed to write thumbnail: ") + *error);
    return result;
}

} // namespace velkin
