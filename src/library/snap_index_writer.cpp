#include "library/snap_index_writer.h"

#include "support/atomic_file.h"
#include "support/background_tasks.h"
#include "support/log.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <sys/stat.h>

namespace velkin {

namespace {

const QString failure = QStringLiteral("VelkinSnap: failed to write snap index: ");

// Whether anything at all, even a dangling link, is at `path`.
bool somethingAt(const QString &path)
{
    struct stat info
    {
    };
    return lstat(QFile::encodeName(path).constData(), &info) == 0;
}

} // namespace

struct SnapIndexWriter::Shared
{
    Settings settings;
    QString path;

    std::mutex mutex;
    std::condition_variable idle;
    std::optional<SnapIndexEntries> next; // handed in, not yet taken
    bool writing = false; // a job runs

    // Touched only by the one job that runs at a time.
    bool moveAside = false;
    bool moveAsideFailureLogged = false;

    // Moves what could not be read out of the way; whether the path is free.
    bool moveUnreadableAside()
    {
        if (!somethingAt(path))
            return true;
        const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
        QString aside = path + QStringLiteral(".unreadable-") + stamp;
        for (int n = 1; somethingAt(aside); ++n)
            aside = path + QStringLiteral(".unreadable-") + stamp + QLatin1Char('-') + QString::number(n);
        // rename(2) moves a link or a folder itself, whatever it points at or holds.
        if (std::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) == 0) {
            logLine(QStringLiteral("VelkinSnap: unreadable snap index moved aside to ") + aside);
            return true;
        }
        // Said once: every later write would only repeat it.
        if (!moveAsideFailureLogged) {
            logLine(failure + QStringLiteral("cannot move the unreadable index aside: ") + qt_error_string(errno));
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

    // The background job: writes until nothing newer waits.
    static void drain(const std::shared_ptr<Shared> &shared)
    {
        for (;;) {
            std::optional<SnapIndexEntries> entries;
            {
                std::lock_guard lock(shared->mutex);
                if (!shared->next) {
                    shared->writing = false;
                    shared->idle.notify_all();
                    return;
                }
                entries = std::move(shared->next);
                shared->next.reset();
            }
            shared->writeOne(*entries);
        }
    }
};

SnapIndexWriter::SnapIndexWriter(Settings settings)
    : m_shared(std::make_shared<Shared>())
{
    m_shared->settings = std::move(settings);
    if (!m_shared->settings.folder.isEmpty())
        m_shared->path = m_shared->settings.folder + QStringLiteral("/index.json");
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
    std::lock_guard lock(m_shared->mutex);
    m_shared->next = std::move(entries);
    if (m_shared->writing)
        return;
    m_shared->writing = true;
    runInBackground([shared = m_shared] { Shared::drain(shared); });
}

bool SnapIndexWriter::waitForWrites(int timeoutMs)
{
    std::unique_lock lock(m_shared->mutex);
    const auto done = [this] { return !m_shared->writing; };
    if (timeoutMs < 0) {
        m_shared->idle.wait(lock, done);
        return true;
    }
    return m_shared->idle.wait_for(lock, std::chrono::milliseconds(timeoutMs), done);
}

} // namespace velkin
