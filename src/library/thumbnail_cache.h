#pragma once

#include <QFileInfo>
#include <QImage>
#include <QSize>
#include <QString>

namespace velkin {

// Small pictures of kept snaps, made from their files and kept on disk, one
// file each, named after the snap's file path, its size and its modification
// time: a changed file gets a new thumbnail, a missing or damaged thumbnail
// is made again. Safe to use from any thread; it holds no pictures itself.
class ThumbnailCache
{
public:
    struct Thumbnail
    {
        enum class Status
        {
            made, // from the snap's file, and stored
            reused, // read from the cache
            missing, // the snap's file is not there
            unreadable, // the snap's file is there but no image could be read from it
        };
        Status status = Status::missing;
        QImage image; // fits `box`, keeping the aspect ratio
        QSize sourceSize; // the snap's size in pixels
        QString problem; // why the snap's file could not be read
    };

    // Thumbnails fit into `box` (pixels) and are kept in `folder`.
    ThumbnailCache(QString folder, QSize box);

    // "VelkinSnap/thumbnails" in the user's cache folder; empty when the
    // system gives none.
    static QString defaultFolder();

    // Snap files larger than this are not read.
    static constexpr qint64 maximumSourceFileSize = qint64(256) << 20;

    QString folder() const { return m_folder; }
    QSize box() const { return m_box; }

    // The thumbnail of the image file at `path`: from the cache when it holds
    // a good one for the file as it is now, else made from the file (and
    // stored). Slow: call it off the main thread.
    Thumbnail thumbnail(const QString &path) const;

    // Where the thumbnail of `path` as it is now is stored.
    QString cacheFilePath(const QString &path) const;

    // Removes the thumbnails written longest ago until those left take at
    // most `maximumBytes`, so that the cache stays small. Slow: off the main
    // thread.
    void trim(qint64 maximumBytes) const;

    // `source` scaled down to fit `box` (never up), smoothly.
    static QImage fitInto(const QImage &source, QSize box);

private:
    QString cacheFilePath(const QString &path, const QFileInfo &info) const;
    Thumbnail readCached(const QString &cacheFile) const;

    QString m_folder;
    QSize m_box;
};

} // namespace velkin
