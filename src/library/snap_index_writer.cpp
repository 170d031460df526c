#include "library/snap_index_writer.h"

#include "support/atomic_file.h"
#include "support/background_tasks.h"
#include "support/log.h"
#include "support/path_kind.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace velkin {

namespace {

const QString failure = QStringLiteral("VelkinSnap: failed to write snap index: ");

} // namespace

struct SnapIndexWriter::Shared
{
    Settings settings;
    QString path;

    std::mutex mutex;
    std::condition_variable idle;
    std::optional<SnapIndexEntries> next; // handed in, not yet taken
    bool writing = false; // a job runs
    bool urgent = false; // quitting: no pause between writes
    std::chrono::steady_clock::time_point due; // when the next write may start

    // Touched only by the one job that runs at a time (set before the first).
    bool moveAside = false;
    bool moveAsideFailureLogged = false;

    // Moves what could not be read out of the way; whether the path is free.
    bool moveUnreadableAside()
    {
        if (!anythingAt(path))
            return true;
        const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
        QString aside = path + QStringLiteral(".unreadable-") + stamp;
        for (int n = 1; anythingAt(aside); ++n)
            aside = path + QStringLiteral(".unreadable-") + stamp + QLatin1Char('-') + QString::number(n);
        // A link or a folder moves itself, whatever it points at or holds.
        const std::optional<QString> error = renameEntry(path, aside);
        if (!error) {
            logLine(QStringLiteral("VelkinSnap: unreadable snap index moved aside to ") + aside);
            return true;
        }
        // Said once: every later write would only repeat it.
        if (!moveAsideFailureLogged) {
            logLine(failure + QStringLiteral("cannot move the unreadable index aside: ") + *error);
            moveAsideFailureLogged = true;
        }
        return false;
    }

    void writeOne(const SnapIndexEntries &entries)
    {
        if (settings.folder.isEmpty()) {
            logLine(failure + QStringLiteral("no data folder for this user"));
            return;
        }
        if (!QDir().mkpath(settings.folder)) {
            logLine(failure + QStringLiteral("cannot create folder ") + settings.folder);
            return;
        }
        if (moveAside) {
            if (!moveUnreadableAside())
                return;
            moveAside = false;
        }
        // A file the next start would refuse would cost the whole history.
        if (entries.fileSize() > settings.maximumFileSize) {
            logLine(failure
                + QStringLiteral("it would be %1 bytes, more than the %2 read back at start")
                      .arg(entries.fileSize())
                      .arg(settings.maximumFileSize));
            return;
        }
        const QList<QByteArrayView> parts = entries.fileParts();
        const std::optional<QString> error
            = settings.writeFile ? settings.writeFile(path, parts) : writeFileAtomically(path, parts);
        if (error)
            logLine(failure + *error);
    }

    // The background job: writes until nothing newer waits, or until the
    // next write has to wait for its turn (the writer starts that one).
    static void drain(const std::shared_ptr<Shared> &shared, SnapIndexWriter *writer)
    {
        for (;;) {
            std::optional<SnapIndexEntries> entries;
            {
                std::lock_guard lock(shared->mutex);
                if (shared->next && !shared->urgent && std::chrono::steady_clock::now() < shared->due) {
                    // Told with the lock held: the writer waits for this job before it goes.
                    QMetaObject::invokeMethod(writer, &SnapIndexWriter::startWhenDue, Qt::QueuedConnection);
                }
                if (!shared->next || (!shared->urgent && std::chrono::steady_clock::now() < shared->due)) {
                    shared->writing = false;
                    shared->idle.notify_all();
                    return;
                }
                entries = std::move(shared->next);
                shared->next.reset();
            }
            const auto start = std::chrono::steady_clock::now();
            shared->writeOne(*entries);
            const auto end = std::chrono::steady_clock::now();
            std::lock_guard lock(shared->mutex);
            shared->due
                = end + std::min<std::chrono::steady_clock::duration>(4 * (end - start), std::chrono::seconds(2));
        }
    }
};

SnapIndexWriter::SnapIndexWriter(Settings settings, QObject *parent)
    : QObject(parent)
    , m_shared(std::make_shared<Shared>())
{
    m_shared->settings = std::move(settings);
    if (!m_shared->settings.folder.isEmpty())
        m_shared->path = m_shared->settings.folder + QStringLiteral("/index.json");
    m_pause.setSingleShot(true);
    connect(&m_pause, &QTimer::timeout, this, &SnapIndexWriter::startWhenDue);
}

SnapIndexWriter::~SnapIndexWriter()
{
    waitForWrites();
}

QString SnapIndexWriter::filePath() const
{
    return m_shared->path;
}

void SnapIndexWriter::moveAsideBeforeFirstWrite()
{
    std::lock_guard lock(m_shared->mutex);
    m_shared->moveAside = true;
}

void SnapIndexWriter::write(SnapIndexEntries entries)
{
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->next = std::move(entries);
    }
    startWhenDue();
}

void SnapIndexWriter::startWhenDue()
{
    std::lock_guard lock(m_shared->mutex);
    if (m_shared->writing || !m_shared->next)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (!m_shared->urgent && now < m_shared->due) {
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(m_shared->due - now);
        if (!m_pause.isActive())
            m_pause.start(wait);
        return;
    }
    m_pause.stop();
    m_shared->writing = true;
    runInBackground([shared = m_shared, writer = this] { Shared::drain(shared, writer); });
}

bool SnapIndexWriter::waitForWrites(int timeoutMs)
{
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->urgent = true;
    }
    startWhenDue();
    std::unique_lock lock(m_shared->mutex);
    const auto done = [this] { return !m_shared->writing && !m_shared->next; };
    bool finished = true;
    if (timeoutMs < 0)
        m_shared->idle.wait(lock, done);
    else
        finished = m_shared->idle.wait_for(lock, std::chrono::milliseconds(timeoutMs), done);
    m_shared->urgent = false;
    return finished;
}

} // namespace velkin
