#pragma once

#include "recognition/text_recognizer.h"
#include "support/worker_process.h"

#include <QDeadlineTimer>
#include <QStringList>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace velkin {

// Recognises text in a separate, long-lived worker process, so that a crash,
// a runaway or the memory of the recogniser never reaches the app, and the
// recogniser's model is loaded once rather than for every snap.
//
// Protocol, over the worker's standard input and output: the app sends a line
// with the byte count of an image, then the image (uncompressed PPM); the
// worker answers "ok N" and N lines of text, or "failed". The same line after
// "words " asks for the words with their boxes (see word_box_lines.h). The
// worker runs at
// the lowest priority (nice 19, below the threads that write kept originals
// and far below the UI), with an address-space limit and OMP_THREAD_LIMIT=1
// from the start. It may end itself when idle; a worker that ended or crashed
// is started again for the next image. A worker that cannot start, fails on
// an image, or runs past the time limit (it is killed) gives none, quietly.
//
// One recognition runs at a time: further calls wait their turn, so that on a
// two-core machine recognition never takes more than one core.
// recognizeText blocks its calling thread: call it from a background task,
// never from the main thread.
class WorkerTextRecognizer : public TextRecognizer
{
public:
    struct Settings
    {
        Settings(QString program, QStringList arguments = {}, int timeoutMilliseconds = 120000)
            : program(std::move(program))
            , arguments(std::move(arguments))
            , timeoutMilliseconds(timeoutMilliseconds)
        {
        }

        QString program; // a path; PATH is not searched
        QStringList arguments;
        int timeoutMilliseconds;
        WorkerProcess::Limits limits;
        // Set: a worker shared with other short-lived callers, reached (or
        // started) at this socket path, that stays for `sharedIdleSeconds`
        // after its last caller. Should it fail, or be busy with another
        // caller for longer than `sharedTurnMilliseconds` (callers running at
        // the same time then recognise side by side, as before sharing), the
        // recognizer starts a worker of its own.
        QString sharedSocketPath;
        int sharedIdleSeconds = 0;
        int sharedTurnMilliseconds = 300;
    };

    explicit WorkerTextRecognizer(Settings settings);
    ~WorkerTextRecognizer() override;

    // velkin-snap-ocr-worker next to the running executable (a build tree),
    // else in the libexec folder of its installation.
    static QString installedWorkerPath();

    // Starts the worker now rather than with the first image, so that its
    // model loads while the caller reads that image (a one-shot command).
    void expectImage() const override;

    std::optional<QString> recognizeText(const QImage &image) const override;
    Result recognize(const QImage &image) const override;
    WordsResult recognizeWords(const QImage &image) const override;

    // Ends the recognition under way (its worker is killed, it gives none)
    // and makes later ones give none at once. For quitting: nobody waits for
    // text that can no longer be shown or stored.
    void cancelAll() { m_cancelled = true; }

private:
    enum class Outcome
    {
        answered,
        failed, // the worker said so, and can go on
        lost, // the worker ended or crashed before answering
        stopped, // time limit or cancelled: the worker was killed
    };
    // The time limit runs from when the worker turns to this request: a
    // shared worker may serve other callers first.
    Outcome exchange(const QByteArray &request, std::optional<QDeadlineTimer> *deadline, QByteArrayList *lines) const;
    // One request to the worker, started when needed: the answer's lines, or
    // why there are none.
    Result::Outcome run(const QImage &image, const QByteArray &header, QByteArrayList *lines) const;
    // The shared worker while it serves, else a worker of our own.
    std::unique_ptr<WorkerProcess> startWorker() const;

    Settings m_settings;
    std::atomic<bool> m_cancelled = false;
    mutable bool m_sharedFailed = false;
    mutable std::mutex m_mutex;
    mutable std::unique_ptr<WorkerProcess> m_worker;
};

} // namespace velkin
