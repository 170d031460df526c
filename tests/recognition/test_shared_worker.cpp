#include "fakes/process_scan.h"
#include "recognition/worker_text_recognizer.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <latch>
#include <thread>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace velkin;

namespace {

const QString workerProgram = QStringLiteral(VELKIN_OCR_WORKER);

// Dark lines of DejaVu Sans on white, `spacing` apart.
QImage pageOfLines(QSize size, int pixelSize, int spacing, const QStringList &lines)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (int line = 0; line < lines.size(); ++line)
        painter.drawText(QPointF(16, 40 + spacing * line), lines[line]);
    return image;
}

QImage textImage()
{
    return pageOfLines(QSize(420, 70), 20, 0, {QStringLiteral("Shared worker answers")});
}

// A page of many lines, which takes the engine a while.
QImage longPage()
{
    QStringList lines;
    for (int line = 0; line < 70; ++line)
        lines.append(QStringLiteral("Line %1: the quick brown fox jumps over the lazy dog, then reads the report again")
                         .arg(line));
    return pageOfLines(QSize(1400, 1800), 16, 25, lines);
}

WorkerTextRecognizer::Settings sharedSettings(const QString &socketPath, int idleSeconds = 30)
{
    WorkerTextRecognizer::Settings settings {workerProgram, {}};
    settings.sharedSocketPath = socketPath;
    settings.sharedIdleSeconds = idleSeconds;
    return settings;
}

int connectTo(const QString &socketPath)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(socketPath);
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// One line from `fd`, without its line feed; what came before the end when
// the input ends first.
QByteArray readLineFrom(int fd)
{
    QByteArray line;
    char c = 0;
    while (read(fd, &c, 1) == 1 && c != '\n')
        line.append(c);
    return line;
}

// The request the recognizer would send for `image`.
QByteArray requestFor(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.convertToFormat(QImage::Format_Grayscale8).save(&buffer, "PGM");
    return QByteArray::number(bytes.size()) + '\n' + bytes;
}

// CPU time a process has used, in clock ticks.
qint64 cpuTicks(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray fields = stat.readAll();
    const QList<QByteArray> after = fields.mid(fields.lastIndexOf(')') + 2).split(' ');
    return after.value(11).toLongLong() + after.value(12).toLongLong(); // utime + stime
}

qint64 parentOf(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray fields = stat.readAll();
    // After the command name, which may hold spaces: state, then the parent.
    return fields.mid(fields.lastIndexOf(')') + 2).split(' ').value(1).toLongLong();
}

} // namespace

// Short-lived callers sharing one recognition worker through a socket path.
class TestSharedWorker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        m_expected = WorkerTextRecognizer({workerProgram, {}}).recognizeText(textImage());
        QVERIFY(m_expected && m_expected->contains(QLatin1String("Shared")));
    }

    void init()
    {
        QVERIFY(m_dir.emplace().isValid());
        m_socket = m_dir->filePath(QStringLiteral("worker.socket"));
    }

    void cleanup()
    {
        killProcessesMentioning(QFile::encodeName(m_socket));
        m_dir.reset();
    }

    // Callers one after another, each with a recognizer of its own, as
    // commands are: the first starts the worker, the later ones find it;
    // every one gets what a worker of its own would give.
    void callersAfterTheFirstFindTheWorkerRunning()
    {
        QList<qint64> workers;
        for (int call = 0; call < 3; ++call) {
            QCOMPARE(WorkerTextRecognizer(sharedSettings(m_socket)).recognizeText(textImage()), m_expected);
            workers += processesMentioning(QFile::encodeName(m_socket));
        }
        QCOMPARE(workers.size(), 3);
        QCOMPARE(workers.count(workers.first()), 3);
        // Detached: not a child this process would have to reap.
        QVERIFY(parentOf(workers.first()) != qint64(getpid()));
    }

    // Callers that come at the same time, none finding a worker, start one.
    void callersAtOnceStartOneWorker()
    {
        std::vector<std::optional<QString>> texts(6);
        std::latch ready(std::ptrdiff_t(texts.size()));
        const QImage image = textImage();
        std::vector<std::thread> callers;
        for (size_t i = 0; i < texts.size(); ++i) {
            callers.emplace_back([&texts, &ready, &image, i, this] {
                const WorkerTextRecognizer recognizer(sharedSettings(m_socket));
                ready.arrive_and_wait();
                texts[i] = recognizer.recognizeText(image);
            });
        }
        for (std::thread &caller : callers)
            caller.join();
        for (const std::optional<QString> &text : texts)
            QCOMPARE(text, m_expected);
        QCOMPARE(processesMentioning(QFile::encodeName(m_socket)).size(), 1);
    }

    // Idle for its time, the worker ends and takes its socket along; the
    // next caller starts a fresh one.
    void idleWorkerEndsAndTheNextCallerStartsAnother()
    {
        QCOMPARE(WorkerTextRecognizer(sharedSettings(m_socket, 1)).recognizeText(textImage()), m_expected);
        const QList<qint64> first = processesMentioning(QFile::encodeName(m_socket));
        QCOMPARE(first.size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(processesMentioning(QFile::encodeName(m_socket)).isEmpty(), 10000);
        QVERIFY(!QFileInfo::exists(m_socket));

        QCOMPARE(WorkerTextRecognizer(sharedSettings(m_socket, 1)).recognizeText(textImage()), m_expected);
        const QList<qint64> second = processesMentioning(QFile::encodeName(m_socket));
        QCOMPARE(second.size(), 1);
        QVERIFY(second != first);
    }

    // A worker that was killed leaves its socket file behind, and something
    // else may sit at the path: the next caller starts a worker there anyway.
    void leftoversAtThePathAreReplaced_data()
    {
        QTest::addColumn<QString>("leftover");
        QTest::newRow("socket of a killed worker") << QStringLiteral("killed");
        QTest::newRow("socket nobody listens on") << QStringLiteral("unbound");
        QTest::newRow("a plain file") << QStringLiteral("file");
    }

    void leftoversAtThePathAreReplaced()
    {
        QFETCH(QString, leftover);
        if (leftover == QLatin1String("killed")) {
            QCOMPARE(WorkerTextRecognizer(sharedSettings(m_socket)).recognizeText(textImage()), m_expected);
            killProcessesMentioning(QFile::encodeName(m_socket));
            // Gone once its socket refuses: its command line goes a little earlier.
            const auto refuses = [this] {
                const int fd = connectTo(m_socket);
                if (fd >= 0)
                    close(fd);
                return fd < 0;
            };
            QTRY_VERIFY(refuses());
        } else if (leftover == QLatin1String("unbound")) {
            const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address {};
            address.sun_family = AF_UNIX;
            const QByteArray path = QFile::encodeName(m_socket);
            std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
            QCOMPARE(bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
            close(fd);
        } else {
            QFile file(m_socket);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QVERIFY(QFileInfo::exists(m_socket));
        QCOMPARE(WorkerTextRecognizer(sharedSettings(m_socket)).recognizeText(textImage()), m_expected);
        QCOMPARE(processesMentioning(QFile::encodeName(m_socket)).size(), 1);
    }

    // No worker can be shared (a path no socket can have): the recognizer
    // starts one of its own, which leaves nothing behind.
    void unusablePathFallsBackToAnOwnWorker()
    {
        const QString tooLong = m_dir->filePath(QString(120, QLatin1Char('s')));
        const QString missingFolder = m_dir->filePath(QStringLiteral("missing/worker.socket"));
        for (const QString &path : {tooLong, missingFolder}) {
            QCOMPARE(WorkerTextRecognizer(sharedSettings(path)).recognizeText(textImage()), m_expected);
            QCOMPARE(processesMentioning(QFile::encodeName(path)), QList<qint64>());
        }
    }

    // A caller that connects and never asks anything is hung up on; the
    // callers meanwhile are not held up by it.
    void silentCallerDoesNotHoldTheOthersUp()
    {
        QCOMPARE(WorkerTextRecognizer(sharedSettings(m_socket)).recognizeText(textImage()), m_expected);
        const int silent = connectTo(m_socket);
        QVERIFY(silent >= 0);
        QCOMPARE(WorkerTextRecognizer(sharedSettings(m_socket)).recognizeText(textImage()), m_expected);
        QCOMPARE(readLineFrom(silent), QByteArray("ready"));
        QCOMPARE(readLineFrom(silent), QByteArray()); // then hung up on
        close(silent);
    }

    // A caller's time limit runs from when the worker turns to it: waiting
    // behind a long page of another caller is not running out of time.
    void timeLimitStartsWithTheCallersTurn()
    {
        QCOMPARE(WorkerTextRecognizer(sharedSettings(m_socket)).recognizeText(textImage()), m_expected);
        const QByteArray longRequest = requestFor(longPage());
        const int first = connectTo(m_socket);
        QVERIFY(first >= 0);
        QCOMPARE(readLineFrom(first), QByteArray("ready"));
        QCOMPARE(write(first, longRequest.constData(), size_t(longRequest.size())), ssize_t(longRequest.size()));
        std::thread firstWaits([first] {
            readLineFrom(first); // the answer, seconds later
            close(first);
        });
        WorkerTextRecognizer::Settings quick = sharedSettings(m_socket);
        quick.timeoutMilliseconds = 1000; // far less than the long page takes, far more than the short one
        quick.sharedTurnMilliseconds = 60000; // waits its turn
        const std::optional<QString> text = WorkerTextRecognizer(quick).recognizeText(textImage());
        firstWaits.join();
        QCOMPARE(text, m_expected);
    }

    // A caller that goes away while its page is read (it gave up waiting,
    // or was interrupted) does not have the rest of that page read for
    // nobody: the worker's CPU for such a page and a small one after it stays
    // well under what the page takes when somebody waits for it.
    void pageOfACallerThatLeftIsGivenUp()
    {
        QCOMPARE(WorkerTextRecognizer(sharedSettings(m_socket)).recognizeText(textImage()), m_expected);
        const QList<qint64> workers = processesMentioning(QFile::encodeName(m_socket));
        QCOMPARE(workers.size(), 1);
        const qint64 worker = workers.first();
        const QByteArray longRequest = requestFor(longPage());

        const qint64 beforeWaited = cpuTicks(worker);
        const int waiting = connectTo(m_socket);
        QVERIFY(waiting >= 0);
        QCOMPARE(readLineFrom(waiting), QByteArray("ready"));
        QCOMPARE(write(waiting, longRequest.constData(), size_t(longRequest.size())), ssize_t(longRequest.size()));
        QVERIFY(readLineFrom(waiting).startsWith("ok "));
        close(waiting);
        QCOMPARE(WorkerTextRecognizer(sharedSettings(m_socket)).recognizeText(textImage()), m_expected);
        const qint64 waited = cpuTicks(worker) - beforeWaited;

        const qint64 beforeLeft = cpuTicks(worker);
        const int leaving = connectTo(m_socket);
        QVERIFY(leaving >= 0);
        QCOMPARE(readLineFrom(leaving), QByteArray("ready"));
        QCOMPARE(write(leaving, longRequest.constData(), size_t(longRequest.size())), ssize_t(longRequest.size()));
        QThread::msleep(100);
        close(leaving);
        QCOMPARE(WorkerTextRecognizer(sharedSettings(m_socket)).recognizeText(textImage()), m_expected);
        const qint64 left = cpuTicks(worker) - beforeLeft;
        QVERIFY2(left * 2 < waited, qPrintable(QStringLiteral("%1 ticks against %2").arg(left).arg(waited)));
    }

    // A caller that finds the worker busy with another does not queue: it
    // starts a worker of its own (its child), as callers did before sharing.
    void busyWorkerMakesTheCallerStartItsOwn()
    {
        QCOMPARE(WorkerTextRecognizer(sharedSettings(m_socket)).recognizeText(textImage()), m_expected);
        const QByteArray longRequest = requestFor(longPage());
        const int busy = connectTo(m_socket);
        QVERIFY(busy >= 0);
        QCOMPARE(readLineFrom(busy), QByteArray("ready"));
        QCOMPARE(write(busy, longRequest.constData(), size_t(longRequest.size())), ssize_t(longRequest.size()));

        const WorkerTextRecognizer recognizer(sharedSettings(m_socket));
        QCOMPARE(recognizer.recognizeText(textImage()), m_expected);
        const QList<qint64> running = processesMentioning(QFile::encodeName(workerProgram));
        const bool ownWorker
            = std::any_of(running.begin(), running.end(), [](qint64 pid) { return parentOf(pid) == qint64(getpid()); });
        QVERIFY(readLineFrom(busy).startsWith("ok "));
        close(busy);
        QVERIFY2(ownWorker, "no worker of its own was started");
    }

private:
    std::optional<QString> m_expected;
    std::optional<QTemporaryDir> m_dir;
    QString m_socket;
};

QTEST_MAIN(TestSharedWorker)
#include "test_shared_worker.moc"
