#include "library/snap_store.h"

#include "library/png_encoder.h"
#include "support/atomic_file.h"
#include "support/background_tasks.h"
#include "support/log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTimeZone>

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
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const auto decoded = decodeIndex(file.readAll());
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
    for (int n = 1; QFileInfo::exists(aside); ++n)
        aside = path + QStringLiteral(".unreadable-") + stamp + QLatin1Char('-') + QString::number(n);
    if (!QFile::exists(path) || QFile::rename(path, aside)) {
        if (QFile::exists(aside))
            logLine(QStringLiteral("VelkinSnap: unreadable snap index moved aside to ") + aside);
        m_unreadableIndexOnDisk = false;
        return true;
    }
    logLine(QStringLiteral("VelkinSnap: failed to write snap index: cannot move the unreadable index aside"));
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
