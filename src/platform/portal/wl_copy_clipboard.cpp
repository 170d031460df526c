#include "platform/portal/wl_copy_clipboard.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <memory>

namespace velkin {

namespace {

// wl-copy returns once the compositor has the offer; one that waits longer
// waits for a focus it will not get.
constexpr int timeoutMs = 5000;

} // namespace

WlCopyClipboard::WlCopyClipboard(QString program, QObject *parent)
    : QObject(parent)
    , m_program(program.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("wl-copy")) : std::move(program))
{
}

void WlCopyClipboard::putPng(const QByteArray &png, Done done)
{
    if (m_program.isEmpty()) {
        QTimer::singleShot(
            0, this, [done] { done(QStringLiteral("wl-copy is not installed (package wl-clipboard)")); });
        return;
    }
    auto *process = new QProcess(this);
    auto answered = std::make_shared<bool>(false);
    const auto finish = [process, answered, done](const QString &error) {
        if (*answered)
            return;
        *answered = true;
        done(error);
        process->deleteLater();
    };
    // The copy that keeps offering the image outlives this call; it must not
    // hold a pipe of ours, or it would die writing to it once ours is closed.
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    connect(process, &QProcess::errorOccurred, this, [process, finish](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            finish(QStringLiteral("wl-copy did not start: ") + process->errorString());
    });
    connect(process, &QProcess::finished, this, [finish](int exitCode, QProcess::ExitStatus status) {
        if (status == QProcess::NormalExit && exitCode == 0) {
            finish({});
            return;
        }
        finish(status == QProcess::NormalExit ? QStringLiteral("wl-copy failed with exit status %1").arg(exitCode)
                                              : QStringLiteral("wl-copy crashed"));
    });
    QTimer::singleShot(timeoutMs, process, [process, finish] {
        process->kill();
        finish(QStringLiteral("wl-copy did not finish"));
    });
    process->start(m_program, {QStringLiteral("--type"), QStringLiteral("image/png")});
    process->write(png);
    process->closeWriteChannel();
}

} // namespace velkin
