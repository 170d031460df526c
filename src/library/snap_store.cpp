#include "library/snap_store.h"

#include "library/png_encoder.h"
#include "support/atomic_file.h"
#include "support/background_tasks.h"
#include "support/log.h"
#include "support/regular_file_read.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QSettings>
#include <QStandardPaths>

#include <condition_variable>
#include <mutex>

namespace velkin {

namespace {

const QString keepOriginalsKey = QStringLiteral("keepOriginals");
const QString indexFileName = QStringLiteral("index.json");

// Background job: encode and write one original, flushed to the disk before
// it takes its name. Holds only the values it was given. Returns what went
// wrong, or nothing.
std::optional<QString> writePngFile(const QImage &image, double scale, const QString &folder, const QString &target)
{
    if (folder.isEmpty())
        return QStringLiteral("no data folder for this user");
    if (!QDir().mkpath(folder))
        return QStringLiteral("cannot create folder ") + folder;
    const QByteArray png = encodePng(image, scale, PngOptions {6});
    if (png.isEmpty())
        return QStringLiteral("cannot encode the image as PNG");
    return writeFileAtomically(target, QList<QByteArrayView> {png}, FileFlush::beforeRename);
}

int remainingMs(const QDeadlineTimer &deadline)
{
    return deadline.isForever() ? -1 : int(deadline.remainingTime());
}

} // namespace

// The index file being read on a background thread.
struct SnapStore::Loading
{
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    // Set once finished.
    SnapIndexEntries entries;
    bool unreadable = false;
};

// Originals being written on background threads, and what became of them.
struct SnapStore::OriginalsInFlight
{
    struct Outcome
    {
        QUuid id;
        std::optional<QString> error;
    };
    std::mutex mutex;
    std::condition_variable settled;
    int writing = 0;
    QList<Outcome> outcomes; // not yet taken by the main thread
};

SnapStore::SnapStore(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
    , m_snapsFolder(m_deps.snapsFolder)
    , m_originals(std::make_shared<OriginalsInFlight>())
    , m_writer(std::make_unique<SnapIndexWriter>(
          SnapIndexWriter::Settings {m_snapsFolder, m_deps.maximumIndexFileSize, m_deps.writeIndexFile}))
{
    if (m_deps.settings)
        m_keepOriginals = m_deps.settings->value(keepOriginalsKey, false).toBool();
    m_indexLoaded = indexFilePath().isEmpty();
}

SnapStore::~SnapStore()
{
    finishWriting();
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
    if (m_indexLoaded || m_loading)
        return;
    const QString path = indexFilePath();
    m_loading = std::make_shared<Loading>();
    const qint64 maximumSize = m_deps.maximumIndexFileSize;
    const std::function<RegularFileRead(const QString &, qint64)> read = m_deps.readIndexFile
        ? m_deps.readIndexFile
        : [](const QString &file, qint64 size) { return readRegularFile(file, size); };
    // The store waits for the job to finish before it goes: it is alive when
    // the job tells it. The least urgent work there is, on the lowest
    // background queue: the app's start and its captures go first.
    runInBackground(
        [loading = m_loading, path, maximumSize, read, store = this] {
            // Anything but a regular file of sane size (a FIFO, a link, a folder,
            // a file we may not read) counts as unreadable and is moved aside
            // before the first write.
            RegularFileRead file = read(path, maximumSize);
            std::optional<SnapIndexEntries> entries;
            if (file.status == RegularFileRead::Status::read)
                entries = SnapIndexEntries::fromFile(std::move(file.bytes));
            std::lock_guard lock(loading->mutex);
            loading->unreadable = file.status == RegularFileRead::Status::unusable
                || (file.status == RegularFileRead::Status::read && !entries);
            if (entries)
                loading->entries = std::move(*entries);
            loading->finished = true;
            // Told with the lock held: the store cannot see the load finished,
            // and go, before it has been told.
            QMetaObject::invokeMethod(
                store, [store] { store->takeLoadedIndex(); }, Qt::QueuedConnection);
            loading->done.notify_all();
        },
        BackgroundQueue::recognition);
}

bool SnapStore::waitForIndex(int timeoutMs)
{
    if (m_indexLoaded)
        return true;
    loadIndex();
    {
        std::unique_lock lock(m_loading->mutex);
        const auto finished = [this] { return m_loading->finished; };
        if (timeoutMs < 0)
            m_loading->done.wait(lock, finished);
        else if (!m_loading->done.wait_for(lock, std::chrono::milliseconds(timeoutMs), finished))
            return false;
    }
    takeLoadedIndex();
    return true;
}

void SnapStore::takeLoadedIndex()
{
    if (m_indexLoaded)
        return;
    {
        std::lock_guard lock(m_loading->mutex);
        if (!m_loading->finished)
            return;
        m_loaded = std::move(m_loading->entries);
        if (m_loading->unreadable)
            m_writer->moveAsideBeforeFirstWrite();
    }
    m_indexLoaded = true;
    for (const auto &[id, text] : std::as_const(m_textForEarlierEntries)) {
        const qsizetype i = m_loaded.indexOf(id);
        if (i < 0)
            continue;
        IndexEntry entry = m_loaded.at(i);
        entry.ocrText = text;
        m_loaded.replace(i, entry);
        m_changedWhileLoading = true;
    }
    m_textForEarlierEntries.clear();
    if (m_changedWhileLoading)
        writeIndex();
    m_changedWhileLoading = false;
    Q_EMIT indexLoaded();
}

SnapIndexEntries SnapStore::indexEntries() const
{
    SnapIndexEntries entries = m_loaded;
    for (const KeptSnap &kept : m_kept) {
        if (kept.state == KeptSnap::State::kept)
            entries.appendEncoded(kept.encoded);
    }
    return entries;
}

QList<IndexEntry> SnapStore::index() const
{
    const SnapIndexEntries entries = indexEntries();
    QList<IndexEntry> decoded;
    decoded.reserve(entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i)
        decoded.append(entries.at(i));
    return decoded;
}

void SnapStore::writeIndex()
{
    if (!m_indexLoaded) {
        // Written once the earlier entries are known, after them.
        m_changedWhileLoading = true;
        loadIndex();
        return;
    }
    m_writer->write(indexEntries());
}

void SnapStore::add(const Snap &snap)
{
    m_snaps.prepend(snap);
    while (m_snaps.size() > maximumRecentSnaps)
        m_snaps.removeLast();
    m_addedThisRun.insert(snap.id);
    Q_EMIT snapsChanged();

    if (m_keepOriginals)
        persistSnap(snap);
    Q_EMIT snapAdded(snap);
}

void SnapStore::persistSnap(const Snap &snap)
{
    KeptSnap kept;
    kept.id = snap.id;
    kept.entry.id = uuidString(snap.id);
    kept.entry.file = kept.entry.id + QStringLiteral(".png");
    kept.entry.createdAt = indexDateString(snap.createdAt);
    kept.entry.kind = kindRawValue(snap.kind);
    kept.entry.ocrText = snap.ocrText;
    m_kept.append(kept);

    const QString folder = m_snapsFolder;
    const QString target = folder.isEmpty() ? QString() : folder + QLatin1Char('/') + kept.entry.file;
    const QImage image = snap.image;
    const double scale = snap.scale;
    {
        std::lock_guard lock(m_originals->mutex);
        ++m_originals->writing;
    }
    // As with loading: the store waits for every job it started before it goes.
    runInBackground([originals = m_originals, store = this, id = snap.id, image, scale, folder, target] {
        const std::optional<QString> error = writePngFile(image, scale, folder, target);
        std::lock_guard lock(originals->mutex);
        originals->outcomes.append({id, error});
        --originals->writing;
        // Told with the lock held, once the outcome is there to take.
        QMetaObject::invokeMethod(
            store, [store] { store->takeWrittenOriginals(); }, Qt::QueuedConnection);
        originals->settled.notify_all();
    });
}

void SnapStore::takeWrittenOriginals()
{
    QList<OriginalsInFlight::Outcome> outcomes;
    {
        std::lock_guard lock(m_originals->mutex);
        outcomes.swap(m_originals->outcomes);
    }
    if (outcomes.isEmpty())
        return;
    bool indexChanged = false;
    for (const OriginalsInFlight::Outcome &outcome : std::as_const(outcomes)) {
        KeptSnap *kept = keptSnap(outcome.id);
        if (!kept)
            continue;
        m_lastOriginalError = outcome.error.value_or(QString());
        if (outcome.error) {
            kept->state = KeptSnap::State::failed;
            kept->error = *outcome.error;
            logLine(QStringLiteral("VelkinSnap: failed to write original: ") + *outcome.error);
        } else {
            kept->state = KeptSnap::State::kept;
            kept->encoded = encodeIndexEntry(kept->entry);
            indexChanged = true;
        }
    }
    // One write for every original that arrived together.
    if (indexChanged)
        writeIndex();
    for (const OriginalsInFlight::Outcome &outcome : std::as_const(outcomes))
        Q_EMIT originalSettled(outcome.id, outcome.error.value_or(QString()));
}

SnapStore::KeptSnap *SnapStore::keptSnap(const QUuid &id)
{
    for (KeptSnap &kept : m_kept) {
        if (kept.id == id)
            return &kept;
    }
    return nullptr;
}

const SnapStore::KeptSnap *SnapStore::keptSnap(const QUuid &id) const
{
    return const_cast<SnapStore *>(this)->keptSnap(id);
}

bool SnapStore::isWritingOriginal(const QUuid &snapId) const
{
    const KeptSnap *kept = keptSnap(snapId);
    return kept && kept->state == KeptSnap::State::writing;
}

QString SnapStore::originalError(const QUuid &snapId) const
{
    const KeptSnap *kept = keptSnap(snapId);
    return kept ? kept->error : QString();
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

    if (KeptSnap *kept = keptSnap(snapId)) {
        kept->entry.ocrText = *text;
        // One still being written gets its text with its entry.
        if (kept->state == KeptSnap::State::kept) {
            kept->encoded = encodeIndexEntry(kept->entry);
            writeIndex();
        }
    } else if (!m_addedThisRun.contains(snapId)) {
        // Not from this run: an earlier entry may have this id.
        const QString id = uuidString(snapId);
        if (!m_indexLoaded) {
            m_textForEarlierEntries.append({id, *text});
            loadIndex();
        } else if (const qsizetype i = m_loaded.indexOf(id); i >= 0) {
            IndexEntry entry = m_loaded.at(i);
            entry.ocrText = *text;
            m_loaded.replace(i, entry);
            writeIndex();
        }
    }

    Q_EMIT recognizedTextApplied(*text, snapId);
}

bool SnapStore::finishWriting(int timeoutMs)
{
    const QDeadlineTimer deadline = timeoutMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(timeoutMs);
    {
        std::unique_lock lock(m_originals->mutex);
        const auto settled = [this] { return m_originals->writing == 0; };
        if (deadline.isForever())
            m_originals->settled.wait(lock, settled);
        else if (!m_originals->settled.wait_for(lock, std::chrono::milliseconds(remainingMs(deadline)), settled))
            return false;
    }
    takeWrittenOriginals();
    // Not read yet and never needed: nothing waits to be written.
    if (m_loading && !waitForIndex(remainingMs(deadline)))
        return false;
    return m_writer->waitForWrites(remainingMs(deadline));
}

} // namespace velkin
