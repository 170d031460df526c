#include "library/snap_store.h"

#include "library/png_encoder.h"
#include "support/atomic_file.h"
#include "support/background_tasks.h"
#include "support/log.h"
#include "support/regular_file_read.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTimeZone>

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>

namespace velkin {

namespace {

const QString keepOriginalsKey = QStringLiteral("keepOriginals");
const QString indexFileName = QStringLiteral("index.json");

// Background job: encode and write one original. Holds only the values it was given.
void writePngFile(const QImage &image, double scale, const QString &target)
{
    const QByteArray png = encodePng(image, scale, PngOptions {6});
    if (png.isEmpty())
        return;
    if (const std::optional<QString> error = writeFileAtomically(target, png))
        logLine(QStringLiteral("VelkinSnap: failed to write original: ") + *error);
}

// Whether anything at all, even a dangling link, is at `path`.
bool somethingAt(const QString &path)
{
    struct stat info
    {
    };
    return lstat(QFile::encodeName(path).constData(), &info) == 0;
}

} // namespace

SnapStore::SnapStore(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
    , m_snapsFolder(m_deps.snapsFolder)
{
    if (m_deps.settings)
        m_keepOriginals = m_deps.settings->value(keepOriginalsKey, false).toBool();
    loadIndex();
}

QString SnapStore::defaultSnapsFolder()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        return {};
    return base + QStringLiteral("/VelkinSnap/snaps");
}

QString SnapStore::indexFilePath() const
{
    if (m_snapsFolder.isEmpty())
        return {};
    return m_snapsFolder + QLatin1Char('/') + indexFileName;
}

QString SnapStore::originalFilePath(const QUuid &snapId) const
{
    if (m_snapsFolder.isEmpty())
        return {};
    return m_snapsFolder + QLatin1Char('/') + uuidString(snapId) + QStringLiteral(".png");
}

void SnapStore::setKeepOriginals(bool keep)
{
    if (m_deps.settings) {
        m_deps.settings->setValue(keepOriginalsKey, keep);
        m_deps.settings->sync();
    }
    if (m_keepOriginals == keep)
        return;
    m_keepOriginals = keep;
    Q_EMIT keepOriginalsChanged(keep);
}

void SnapStore::loadIndex()
{
    const QString path = indexFilePath();
    if (path.isEmpty())
        return;
    // Anything but a regular file of sane size (a FIFO, a link, a folder, a
    // file we may not read) counts as unreadable and is moved aside later.
    const RegularFileRead file = readRegularFile(path, maximumIndexFileSize);
    if (file.status == RegularFileRead::Status::missing)
        return;
    const auto decoded = file.status == RegularFileRead::Status::read ? decodeIndex(file.bytes) : std::nullopt;
    if (!decoded) {
        m_unreadableIndexOnDisk = true;
        return;
    }
    m_index = *decoded;
}

void SnapStore::add(const Snap &snap)
{
    m_snaps.prepend(snap);
    while (m_snaps.size() > maximumRecentSnaps)
        m_snaps.removeLast();
    Q_EMIT snapsChanged();

    if (m_keepOriginals)
        persistSnap(snap);
    Q_EMIT snapAdded(snap);
}

void SnapStore::persistSnap(const Snap &snap)
{
    IndexEntry entry;
    entry.id = uuidString(snap.id);
    entry.file = entry.id + QStringLiteral(".png");
    entry.createdAt = indexDateString(snap.createdAt);
    entry.kind = kindRawValue(snap.kind);
    entry.ocrText = snap.ocrText;
    m_index.append(entry);
    writeIndex();

    if (m_snapsFolder.isEmpty())
        return;
    const QString target = m_snapsFolder + QLatin1Char('/') + entry.file;
    const QImage image = snap.image;
    const double scale = snap.scale;
    runInBackground([image, scale, target] { writePngFile(image, scale, target); });
}

bool SnapStore::moveUnreadableIndexAside()
{
    const QString path = indexFilePath();
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    QString aside = path + QStringLiteral(".unreadable-") + stamp;
    for (int n = 1; somethingAt(aside); ++n)
        aside = path + QStringLiteral(".unreadable-") + stamp + QLatin1Char('-') + QString::number(n);
    // rename(2) moves a link or a folder itself, whatever it points at or holds.
    if (!somethingAt(path)) {
        m_unreadableIndexOnDisk = false;
        return true;
    }
    if (std::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) == 0) {
        logLine(QStringLiteral("VelkinSnap: unreadable snap index moved aside to ") + aside);
        m_unreadableIndexOnDisk = false;
        return true;
    }
    // Said once: every later write would only repeat it.
    if (!m_moveAsideFailureLogged) {
        logLine(QStringLiteral("VelkinSnap: failed to write snap index: cannot move the unreadable index aside: ")
            + qt_error_string(errno));
        m_moveAsideFailureLogged = true;
    }
    return false;
}

void SnapStore::writeIndex()
{
    const QString failure = QStringLiteral("VelkinSnap: failed to write snap index: ");
    if (m_snapsFolder.isEmpty()) {
        logLine(failure + QStringLiteral("no data folder for this user"));
        return;
    }
    if (!QDir().mkpath(m_snapsFolder)) {
        logLine(failure + QStringLiteral("cannot create folder ") + m_snapsFolder);
        return;
    }
    if (m_unreadableIndexOnDisk && !moveUnreadableIndexAside())
        return;

    const QByteArray bytes = encodeIndex(m_index);
    if (const std::optional<QString> error = writeFileAtomically(indexFilePath(), bytes))
        logLine(failure + *error);
}

void SnapStore::applyRecognizedText(const std::optional<QString> &text, const QUuid &snapId)
{
    if (!text || text->isEmpty())
        return;

    for (Snap &snap : m_snaps) {
        if (snap.id == snapId) {
            snap.ocrText = *text;
            Q_EMIT snapsChanged();
            break;
        }
    }

    const QString idString = uuidString(snapId);
    for (IndexEntry &entry : m_index) {
        if (entry.id == idString) {
            entry.ocrText = *text;
            writeIndex();
            break;
        }
    }

    Q_EMIT recognizedTextApplied(*text, snapId);
}

} // namespace velkin
