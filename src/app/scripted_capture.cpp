/*
 * Carries out a command-line capture and turns its outcome into one answer line. run() checks the
 * command, arranges for a departing caller to cancel a shown selection, and after any delay calls
 * start(), which hands a CaptureRequest to the capture manager whose done callback leads to
 * finish(). finish() answers at once for a cancelled or failed capture, or else encodes and writes
 * the PNG on the thread pool and goes back to the main thread for the clipboard. An answer for a
 * captured snap passes through replyOnceOriginalSettled() while this object lives. A shared
 * Progress tells the callbacks how far the command has come.
 */
#include "app/scripted_capture.h"

#include "app/app_state.h"
#include "capture/capture_manager.h"
#include "editor/clipboard_export.h"
#include "library/png_encoder.h"
#include "support/atomic_file.h"
#include "support/path_kind.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QThreadPool>
#include <QTimer>

namespace velkin {

namespace {

const QString okAnswer = QStringLiteral("ok");
const QString cancelledAnswer = QStringLiteral("cancelled");
const QString errorPrefix = QStringLiteral("error ");

// Newlines become spaces, so exitStatusForAnswer can strip the prefix and print the rest as a
// single line.
QString errorAnswer(const QString &message)
{
    // The answer is one line.
    return errorPrefix + QString(message).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

// The default writer reports "no clipboard" when the application has none; otherwise it hands the
// PNG to QClipboard and calls done with an empty error straight away.
void putOnQtClipboard(const QByteArray &png, const ScriptedCapture::ClipboardDone &done)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard) {
        done(QStringLiteral("no clipboard"));
        return;
    }
    clipboard->setMimeData(new FinishedImageMimeData(png)); // the clipboard owns it
    done({});
}

} // namespace

ScriptedCapture::ScriptedCapture(AppState *appState, ClipboardWriter clipboard, QObject *parent)
    : QObject(parent)
    , m_appState(appState)
{
    setClipboardWriter(std::move(clipboard));
}

void ScriptedCapture::setClipboardWriter(ClipboardWriter clipboard)
{
    // An empty writer falls back to putOnQtClipboard, so m_clipboard is never empty and finish
    // calls it without a check.
    m_clipboard = clipboard ? std::move(clipboard) : ClipboardWriter(putOnQtClipboard);
}

void ScriptedCapture::run(const Command &command, Reply reply, const WhenCallerGone &whenGone)
{
    if (command.kind != Command::Kind::capture) {
        reply(errorAnswer(QStringLiteral("not a capture command")));
        return;
    }
    const auto progress = std::make_shared<Progress>();
    // Only a non-screen capture shows a selection, so only then is there something to cancel when
    // the caller goes.
    progress->selects = command.captureMode != CaptureMode::screen;
    if (whenGone) {
        const QPointer<ScriptedCapture> self(this);
        whenGone([self, progress] {
            progress->callerGone = true;
            // A selection started and not ended is this one's (a newer request
            // would have ended it); a full-screen capture has none to give up.
            if (self && self->m_appState && progress->selects && progress->started && !progress->ended) {
                if (CaptureManager *capture = self->m_appState->capture())
                    capture->cancelSelection();
            }
        });
    }
    // With a zero or negative delay the capture starts now; otherwise a timer starts it later,
    // answering cancelled instead if the caller left during the wait.
    if (command.capture.delayMs <= 0) {
        start(command, reply, progress);
        return;
    }
    QTimer::singleShot(command.capture.delayMs, this, [this, command, reply, progress] {
        if (progress->callerGone) {
            reply(cancelledAnswer);
            return;
        }
        start(command, reply, progress);
    });
}

void ScriptedCapture::start(const Command &command, const Reply &reply, const std::shared_ptr<Progress> &progress)
{
    if (!m_appState) {
        reply(errorAnswer(QStringLiteral("the app is quitting")));
        return;
    }
    const QPointer<ScriptedCapture> self(this);
    CaptureRequest request;
    request.openEditor = command.capture.openEditor;
    // Set before the capture begins, so a caller who leaves while the selection is shown sees
    // started without ended and cancels it.
    progress->started = true;
    request.done = [self, options = command.capture, reply, progress](const CaptureResult &result) {
        progress->ended = true;
        if (self)
            self->finish(options, result, reply);
        else
            reply(errorAnswer(QStringLiteral("the app is quitting")));
    };
    m_appState->capture()->capture(command.captureMode, std::move(request));
}

void ScriptedCapture::finish(const CaptureOptions &options, const CaptureResult &result, const Reply &replyToCaller)
{
    switch (result.status) {
    case CaptureResult::Status::cancelled:
        replyToCaller(cancelledAnswer);
        return;
    case CaptureResult::Status::failed:
        replyToCaller(errorAnswer(result.error.isEmpty() ? QStringLiteral("capture failed") : result.error));
        return;
    case CaptureResult::Status::captured:
        break;
    }
    const QPointer<ScriptedCapture> self(this);
    // Wraps the caller's reply so that each later answer is routed through
    // replyOnceOriginalSettled; once this object is gone the answer goes straight to the caller.
    const Reply reply = [self, snapId = result.snap.id, toCaller = replyToCaller](const QString &answer) {
        if (self)
            self->replyOnceOriginalSettled(snapId, answer, toCaller);
        else
            toCaller(answer);
    };
    if (options.outputPath.isEmpty() && !options.clipboard) {
        reply(okAnswer);
        return;
    }

    const QImage image = result.snap.image;
    const double scale = result.snap.scale;
    // Someone is waiting for this file: it is encoded at normal priority, not
    // behind the low-priority background queues.
    QThreadPool::globalInstance()->start([self, image, scale, options, reply] {
        // The fastest filter choice: a script waits for the file.
        const QByteArray png = encodePng(image, scale, PngOptions {1, PngOptions::RowFilters::up});
        // An empty encoding counts as failure; the error string, empty when all went well, is what
        // decides the answer back on the main thread.
        QString error = png.isEmpty() ? QStringLiteral("cannot encode the image as PNG") : QString();
        if (error.isEmpty() && !options.outputPath.isEmpty()) {
            // Checked by the command already; something else may have taken
            // the name while the capture waited. Only a file is replaced.
            if (const QString problem = replaceableFileProblem(options.outputPath); !problem.isEmpty())
                error = QStringLiteral("cannot write %1: %2").arg(options.outputPath, problem);
            // A reader of the path sees the old file or the whole new one.
            else if (const auto failure = writeFileAtomically(options.outputPath, png))
                error = QStringLiteral("cannot write %1: %2").arg(options.outputPath, *failure);
        }
        // The clipboard belongs to the main thread.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, png, error, options, reply] {
                if (!error.isEmpty()) {
                    reply(errorAnswer(error));
                    return;
                }
                // Without a clipboard request, or with this object gone so that m_clipboard cannot
                // be reached, the answer is ok.
                if (!options.clipboard || !self) {
                    reply(okAnswer);
                    return;
                }
                // A command told "ok" expects the image to be there.
                self->m_clipboard(png, [reply](const QString &failure) {
                    reply(failure.isEmpty()
                            ? okAnswer
                            : errorAnswer(QStringLiteral("cannot put the image on the clipboard: ") + failure));
                });
            },
            Qt::QueuedConnection);
    });
}

void ScriptedCapture::replyOnceOriginalSettled(const QUuid &snapId, const QString &answer, const Reply &reply)
{
    // Only ok is held back; cancellation, errors, or an app whose store is gone pass through
    // unchanged.
    SnapStore *store = m_appState ? m_appState->store() : nullptr;
    if (answer != okAnswer || !store) {
        reply(answer);
        return;
    }
    const auto settled = [reply](const QString &error) {
        reply(error.isEmpty() ? okAnswer : errorAnswer(QStringLiteral("Could not keep the original: ") + error));
    };
    // No write under way: the answer follows the error the store kept for this original, where
    // empty means it was kept.
    if (!store->isWritingOriginal(snapId)) {
        settled(store->originalError(snapId));
        return;
    }
    // Held in a shared pointer so the lambda can disconnect itself once its own snap settles;
    // signals for other snaps are ignored.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(
        store, &SnapStore::originalSettled, this, [snapId, settled, connection](const QUuid &id, const QString &error) {
            if (id != snapId)
                return;
            QObject::disconnect(*connection);
            settled(error);
        });
}

// ok gives 0 and an empty message; anything else gives 1, with a fixed message for cancelled or an
// unknown line and the text after the prefix for an error.
int ScriptedCapture::exitStatusForAnswer(const QString &answer, QString *message)
{
    if (answer == okAnswer) {
        message->clear();
        return 0;
    }
    if (answer == cancelledAnswer)
        *message = QStringLiteral("capture cancelled");
    else if (answer.startsWith(errorPrefix))
        *message = answer.mid(errorPrefix.size());
    else
        *message = QStringLiteral("capture failed");
    return 1;
}

} // namespace velkin
