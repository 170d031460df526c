#include "app/cli/foreground_recognizer.h"

#include "app/cli/cli_output.h"
#include "app/cli/process_state.h"
#include "support/runtime_dir.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFileInfo>

namespace velkin {

namespace {

int sharedIdleSeconds()
{
    const QByteArray value = qgetenv("VELKIN_OCR_WORKER_IDLE_SECONDS");
    if (value.isEmpty())
        return defaultSharedWorkerIdleSeconds;
    bool ok = false;
    const int seconds = value.toInt(&ok);
    if (ok && seconds >= 0 && seconds <= 24 * 3600)
        return seconds;
    printFailure(QStringLiteral("VELKIN_OCR_WORKER_IDLE_SECONDS is not a number of seconds from 0 to 86400; "
                                "%1 seconds apply")
                     .arg(defaultSharedWorkerIdleSeconds));
    return defaultSharedWorkerIdleSeconds;
}

// One socket per worker build and what the worker takes from the command
// that starts it: a command never talks to the worker of another
// installation or build, or one reading with another model
// (TESSDATA_PREFIX) or running at another priority.
QString sharedSocketPath(const QString &program, int niceness)
{
    const QString dir = privateRuntimeDir();
    const QFileInfo worker(program);
    if (dir.isEmpty() || !worker.exists())
        return {};
    const QByteArray identity = QFile::encodeName(worker.canonicalFilePath()) + '\0' + QByteArray::number(worker.size())
        + '\0' + QByteArray::number(worker.lastModified().toMSecsSinceEpoch()) + '\0' + qgetenv("TESSDATA_PREFIX")
        + '\0' + QByteArray::number(niceness);
    const QByteArray key = QCryptographicHash::hash(identity, QCryptographicHash::Sha256).toHex().left(16);
    return dir + QStringLiteral("/ocr-worker-") + QString::fromLatin1(key) + QStringLiteral(".socket");
}

} // namespace

WorkerTextRecognizer::Settings foregroundRecognitionWorker()
{
    WorkerTextRecognizer::Settings worker {WorkerTextRecognizer::installedWorkerPath(), {}};
    worker.limits.niceness = ownNiceness();
    worker.sharedIdleSeconds = sharedIdleSeconds();
    if (worker.sharedIdleSeconds > 0)
        worker.sharedSocketPath = sharedSocketPath(worker.program, worker.limits.niceness);
    return worker;
}

} // namespace velkin
