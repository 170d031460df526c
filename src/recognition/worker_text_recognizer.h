#pragma once

#include "recognition/text_recognizer.h"

#include <QStringList>

#include <atomic>

namespace velkin {

// Recognises text in a separate worker process, one per image, so that a
// crash, a runaway or the memory of the recogniser never reaches the app.
// The worker gets the image on its standard input and answers with the
// recognised lines on its standard output; it runs at low priority with
// OMP_THREAD_LIMIT=1 in its environment from the start. A worker that cannot
// start, fails, or runs past the time limit (it is killed) gives none, quietly.
//
// recognizeText blocks its calling thread until the worker has finished: call
// it from a background task, never from the main thread. Several calls may
// run at once.
class WorkerTextRecognizer : public TextRecognizer
{
public:
    struct Settings
    {
        QString program;
        QStringList arguments;
        int timeoutMilliseconds = 120000;
    };

    explicit WorkerTextRecognizer(Settings settings);

    // velkin-snap-ocr-worker next to the running executable.
    static QString installedWorkerPath();

    std::optional<QString> recognizeText(const QImage &image) const override;

    // Ends every recognition under way (their workers are killed, they give
    // none) and makes later ones give none at once. For quitting: nobody
    // waits for text that can no longer be shown or stored.
    void cancelAll() { m_cancelled = true; }

private:
    Settings m_settings;
    std::atomic<bool> m_cancelled = false;
};

} // namespace velkin
