#include "recognition/worker_text_recognizer.h"

#include "recognition/recognized_text.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>

#include <sys/resource.h>

namespace velkin {

namespace {

constexpr rlim_t workerAddressSpace = rlim_t(4) << 30;
constexpr int cancelCheckMilliseconds = 100;

// Uncompressed, so that neither side spends time on encoding.
QByteArray imageBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PPM"))
        return {};
    return bytes;
}

} // namespace

WorkerTextRecognizer::WorkerTextRecognizer(Settings settings)
    : m_settings(std::move(settings))
{
}

QString WorkerTextRecognizer::installedWorkerPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/velkin-snap-ocr-worker");
}

std::optional<QString> WorkerTextRecognizer::recognizeText(const QImage &image) const
{
    if (image.isNull() || m_cancelled)
        return std::nullopt;
    const QByteArray input = imageBytes(image);
    if (input.isEmpty())
        return std::nullopt;

    QProcess worker;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
    worker.setProcessEnvironment(environment);
    worker.setStandardErrorFile(QProcess::nullDevice());
    worker.setChildProcessModifier([] {
        // Between fork and exec: only async-signal-safe calls here.
        setpriority(PRIO_PROCESS, 0, 10);
        // A runaway fails its own allocations instead of pressing on the desktop.
        const rlimit memory {workerAddressSpace, workerAddressSpace};
        setrlimit(RLIMIT_AS, &memory);
    });
    worker.start(m_settings.program, m_settings.arguments);
    if (!worker.waitForStarted(10000))
        return std::nullopt;
    worker.write(input);
    worker.closeWriteChannel();
    QDeadlineTimer deadline(m_settings.timeoutMilliseconds);
    while (!worker.waitForFinished(cancelCheckMilliseconds)) {
        if (worker.state() == QProcess::NotRunning)
            break;
        if (m_cancelled || deadline.hasExpired()) {
            worker.kill();
            worker.waitForFinished(5000);
            return std::nullopt;
        }
    }
    if (worker.exitStatus() != QProcess::NormalExit || worker.exitCode() != 0)
        return std::nullopt;
    return joinRecognizedLines(QString::fromUtf8(worker.readAllStandardOutput()).split(QLatin1Char('\n')));
}

} // namespace velkin
