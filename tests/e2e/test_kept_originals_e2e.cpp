#include "e2e/app_session.h"
#include "library/snap_index.h"

#include <QImage>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <linux/fs.h>
#include <memory>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// The history on disk as a person who keeps originals sees it: the real
// executable on the test display, stopped the hard way and given folders it
// cannot write into.
namespace {

// Why an entry of the index is not backed by its PNG; empty when it is.
QString missingOriginal(const AppSession &session, const QJsonObject &entry)
{
    const QString file = entry.value(QStringLiteral("file")).toString();
    QImage image;
    if (!image.load(session.snapsFolder() + QLatin1Char('/') + file))
        return file + QStringLiteral(" is not a readable PNG");
    if (image.size() != QSize(1920, 1080))
        return file + QStringLiteral(" is not the whole screen");
    return {};
}

// A folder the app may not write into while this lives: permission bits,
// and for root (whom they do not stop) the file system's immutable flag.
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(const QString &path)
        : m_path(QFile::encodeName(path))
    {
        QDir().mkpath(path);
        ::chmod(m_path.constData(), 0555);
        if (geteuid() == 0)
            m_works = setImmutable(true);
    }
    ~ReadOnlyFolder()
    {
        if (m_works && geteuid() == 0)
            setImmutable(false);
        ::chmod(m_path.constData(), 0755);
    }
    bool works() const { return m_works; }

private:
    bool setImmutable(bool on)
    {
        const int fd = ::open(m_path.constData(), O_RDONLY | O_DIRECTORY);
        if (fd < 0)
            return false;
        int flags = 0;
        bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = done && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(fd);
        return done;
    }

    QByteArray m_path;
    bool m_works = true;
};

// An index of `count` entries with twelve lines of text each, as years of
// kept snaps leave it.
QList<velkin::IndexEntry> earlierEntries(int count)
{
    QList<velkin::IndexEntry> entries;
    for (int i = 0; i < count; ++i) {
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        QStringList lines;
        for (int line = 0; line < 12; ++line)
            lines.append(
                QStringLiteral("Line %1 of snap %2: the quarterly figures, page %3").arg(line).arg(i).arg(line));
        entries.append({id, id + QStringLiteral(".png"), QStringLiteral("2024-05-01T10:00:00.000Z"),
            QStringLiteral("area"), lines.join(QLatin1Char('\n'))});
    }
    return entries;
}

} // namespace

class TestKeptOriginalsEndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (AppSession::binary().isEmpty())
            QSKIP("VELKIN_SNAP_BINARY is not set");
    }

    // kill -9 in the middle of bursts of captures: snaps in flight may be
    // lost, but every entry the index holds names a complete PNG.
    void killDuringABurstLeavesNoEntryWithoutItsOriginal()
    {
        AppSession session(true);
        qsizetype entriesSeen = 0;
        for (int round = 0; round < 3; ++round) {
            // The killed instance leaves its socket behind: without it, the
            // start below waits until the new instance is listening.
            QFile::remove(session.runtimeDir() + QStringLiteral("/velkin-snap.socket"));
            QVERIFY(session.start());
            std::vector<std::unique_ptr<QProcess>> captures;
            for (int i = 0; i < 16; ++i)
                captures.push_back(session.begin({"capture", "screen", "--no-editor"}));
            // Killed once the first of this round's entries are in the index,
            // with the other captures still on their way.
            QTRY_VERIFY_WITH_TIMEOUT(session.index().size() >= entriesSeen + 2, 20000);
            // A pid of 0 would signal this test's whole process group.
            const auto pid = static_cast<pid_t>(session.app().processId());
            QVERIFY2(pid > 0, "the instance ended before it could be killed");
            QCOMPARE(::kill(pid, SIGKILL), 0);
            QVERIFY(session.app().waitForFinished(5000));
            for (auto &capture : captures)
                AppSession::finish(*capture);
            // A command that found nothing running started an instance of
            // its own: it quits, as a person would quit it.
            session.run({"quit"});
            QTRY_COMPARE_WITH_TIMEOUT(session.runningProcesses(), 0, 15000);

            QFile file(session.snapsFolder() + QStringLiteral("/index.json"));
            if (!file.exists())
                continue;
            QVERIFY(file.open(QIODevice::ReadOnly));
            const auto decoded = velkin::decodeIndex(file.readAll());
            QVERIFY2(decoded, "the index does not parse");
            QVERIFY(decoded->size() >= entriesSeen);
            entriesSeen = decoded->size();
            for (const QJsonValue &entry : session.index()) {
                const QString missing = missingOriginal(session, entry.toObject());
                QVERIFY2(missing.isEmpty(), qPrintable(missing));
            }
        }
        QVERIFY(entriesSeen > 0);
    }

    // Nowhere to keep the original: the command says so and fails, the
    // index gets no entry, and the next capture after the folder is writable
    // again is kept.
    void unwritableHistoryFolderIsReported()
    {
        AppSession session(true);
        QVERIFY(session.start());
        {
            ReadOnlyFolder readOnly(session.snapsFolder());
            if (!readOnly.works())
                QSKIP("this file system cannot make a folder read-only for this user");
            QString errors;
            QCOMPARE(session.run({"capture", "screen", "--no-editor"}, &errors), 1);
            QVERIFY2(
                errors.startsWith(QStringLiteral("velkin-snap: Could not keep the original: ")), qPrintable(errors));
            QVERIFY(!QFile::exists(session.snapsFolder() + QStringLiteral("/index.json")));
            QCOMPARE(session.app().state(), QProcess::Running);
        }
        QCOMPARE(session.run({"capture", "screen", "--no-editor"}), 0);
        // The command returns once the original is on disk; its entry follows.
        QTRY_COMPARE_WITH_TIMEOUT(session.index().size(), 1, 10000);
        QCOMPARE(missingOriginal(session, session.index().first().toObject()), QString());
    }

    // A long history is read in the background: captures taken meanwhile, and
    // a SIGTERM soon after them, leave every earlier entry and every new one.
    void quitWhileALongHistoryLoadsKeepsEverything()
    {
        AppSession session(true);
        const QList<velkin::IndexEntry> earlier = earlierEntries(30000);
        QDir().mkpath(session.snapsFolder());
        {
            QFile file(session.snapsFolder() + QStringLiteral("/index.json"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(velkin::encodeIndex(earlier));
        }
        QVERIFY(session.start());
        for (int i = 0; i < 3; ++i)
            QCOMPARE(session.run({"capture", "screen", "--no-editor"}), 0);
        const auto pid = static_cast<pid_t>(session.app().processId());
        QVERIFY2(pid > 0, "the instance ended before it could be stopped");
        QCOMPARE(::kill(pid, SIGTERM), 0);
        QVERIFY(session.app().waitForFinished(15000));
        QCOMPARE(session.app().exitCode(), 0);

        QFile file(session.snapsFolder() + QStringLiteral("/index.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const auto decoded = velkin::decodeIndex(file.readAll());
        QVERIFY(decoded);
        QCOMPARE(decoded->size(), earlier.size() + 3);
        QCOMPARE(decoded->mid(0, earlier.size()), earlier);
        const QJsonArray index = session.index();
        for (qsizetype i = earlier.size(); i < index.size(); ++i) {
            const QString missing = missingOriginal(session, index.at(i).toObject());
            QVERIFY2(missing.isEmpty(), qPrintable(missing));
        }
    }
};

QTEST_MAIN(TestKeptOriginalsEndToEnd)
#include "test_kept_originals_e2e.moc"
