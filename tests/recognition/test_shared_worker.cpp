#include "fakes/process_scan.h"
#include "recognition/worker_text_recognizer.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <latch>
#include <thread>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace velkin;

namespace {

const QString workerProgram = QStringLiteral(VELKIN_OCR_WORKER);

QImage textImage()
{
    QImage image(420, 70, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(20);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPointF(16, 42), QStringLiteral("Shared worker answers"));
    return image;
}

WorkerTextRecognizer::Settings sharedSettings(const QString &socketPath, int idleSeconds = 30)
{
    WorkerTextRecognizer::Settings settings {workerProgram, {}};
    settings.sharedSocketPath = socketPath;
    settings.sharedIdleSeconds = idleSeconds;
    return settings;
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
            QTRY_VERIFY(processesMentioning(QFile::encodeName(m_socket)).isEmpty());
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

    // A caller that connects and never asks anything is hung up on, and the
    // callers after it are served.
    void silentCallerDoesNotHoldTheOthersUp()
    {
        QCOMPARE(WorkerTextRecognizer(sharedSettings(m_socket)).recognizeText(textImage()), m_expected);
        const int silent = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(m_socket);
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        QCOMPARE(::connect(silent, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        QCOMPARE(WorkerTextRecognizer(sharedSettings(m_socket)).recognizeText(textImage()), m_expected);
        char byte = 0;
        QCOMPARE(read(silent, &byte, 1), ssize_t(0)); // hung up on
        close(silent);
    }

private:
    std::optional<QString> m_expected;
    std::optional<QTemporaryDir> m_dir;
    QString m_socket;
};

QTEST_MAIN(TestSharedWorker)
#include "test_shared_worker.moc"
