/*
 * Runs text recognition on a grey copy of an image on the recognition background queue, scans the
 * lines it reads for sensitive text there too, and posts the answer back to the main thread as
 * finished or failed. Each start or cancel bumps m_search, and an answer is dropped unless the
 * number it started with is still current, so only the latest search reports.
 */
#include "editor/sensitive_text_search.h"

#include "recognition/text_recognizer.h"
#include "support/background_tasks.h"

#include <QPointer>

namespace velkin {

SensitiveTextSearch::SensitiveTextSearch(const TextRecognizer *recognizer, QObject *parent)
    : QObject(parent)
    , m_recognizer(recognizer)
{
}

void SensitiveTextSearch::start(const QImage &image)
{
    // The number this search's answer must still match when it arrives.
    const quint64 search = ++m_search;
    setRunning(true);
    if (!m_recognizer || image.isNull()) {
        // Even an unreadable input's failure is posted, so failed always comes after start
        // returns, as a real answer would.
        QMetaObject::invokeMethod(
            this,
            [this, search] {
                if (search != m_search)
                    return;
                setRunning(false);
                Q_EMIT failed();
            },
            Qt::QueuedConnection);
        return;
    }
    // Recognition reads only the grey of each pixel.
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    runInBackground(
        [self = QPointer<SensitiveTextSearch>(this), recognizer = m_recognizer, grey, search] {
            const TextRecognizer::WordsResult words = recognizer->recognizeWords(grey);
            const bool read = words.outcome == TextRecognizer::Result::Outcome::finished;
            QList<SensitiveFinding> findings = read ? findSensitiveText(words.lines) : QList<SensitiveFinding>();
            // With no searcher left, there is nothing to post the answer to.
            if (!self)
                return;
            QMetaObject::invokeMethod(
                self.data(),
                [self, search, read, findings = std::move(findings)] {
                    // Checked again on the main thread, because a start or cancel since then makes
                    // this answer stale.
                    if (!self || search != self->m_search)
                        return;
                    self->setRunning(false);
                    if (read)
                        Q_EMIT self->finished(findings);
                    else
                        Q_EMIT self->failed();
                },
                Qt::QueuedConnection);
        },
        BackgroundQueue::recognition);
}

void SensitiveTextSearch::cancel()
{
    // Any answer still on its way becomes stale; the recognition itself runs on.
    ++m_search;
    setRunning(false);
}

void SensitiveTextSearch::setRunning(bool running)
{
    if (m_running == running)
        return;
    m_running = running;
    Q_EMIT runningChanged(running);
}

} // namespace velkin
