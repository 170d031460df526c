#pragma once

#include "app/command_line.h"

#include <QObject>
#include <QPointer>
#include <QUuid>

#include <functional>
#include <memory>

namespace velkin {

class AppState;
struct CaptureResult;

// A capture asked for from the command line: waits the delay, runs the
// capture, writes the PNG to the output file and the clipboard when asked,
// and only then answers, so that the command can exit with the outcome.
// Main thread only; encoding and writing run in the background.
class ScriptedCapture : public QObject
{
    Q_OBJECT

public:
    // Answer lines: "ok", "cancelled" or "error " and a message.
    using Reply = std::function<void(const QString &answer)>;
    // Empty: the image is on the clipboard; otherwise what went wrong.
    using ClipboardDone = std::function<void(const QString &error)>;
    // Hands the PNG to the clipboard (QClipboard by default) and calls `done`
    // once, now or later, on the main thread.
    using ClipboardWriter = std::function<void(const QByteArray &png, ClipboardDone done)>;

    explicit ScriptedCapture(AppState *appState, ClipboardWriter clipboard = {}, QObject *parent = nullptr);

    // Where the toolkit's clipboard needs a focused window, a writer that
    // does not. Empty: QClipboard.
    void setClipboardWriter(ClipboardWriter clipboard);

    // Hands over a callback to run when the caller stops waiting.
    using WhenCallerGone = std::function<void(std::function<void()> callback)>;

    // `command` is a capture command; `reply` is called exactly once. When
    // the caller goes (Ctrl-C on the command) before the capture has ended,
    // a delay still running or a selection still shown is given up.
    void run(const Command &command, Reply reply, const WhenCallerGone &whenGone = {});

    // The command's side: exit status for an answer (0 taken, 1 otherwise)
    // and the line to print on stderr (empty when there is none).
    static int exitStatusForAnswer(const QString &answer, QString *message);

private:
    // How far one command has come; shared with its callbacks.
    struct Progress
    {
        bool selects = false; // an area or a window: it shows a selection
        bool started = false;
        bool ended = false;
        bool callerGone = false;
    };

    void start(const Command &command, const Reply &reply, const std::shared_ptr<Progress> &progress);
    void finish(const CaptureOptions &options, const CaptureResult &result, const Reply &replyToCaller);
    // "ok" only once a kept snap's original is on disk; an error when it
    // could not be written.
    void replyOnceOriginalSettled(const QUuid &snapId, const QString &answer, const Reply &reply);

    QPointer<AppState> m_appState;
    ClipboardWriter m_clipboard;
};

} // namespace velkin
