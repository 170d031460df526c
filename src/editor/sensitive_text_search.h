#pragma once

#include "sensitive/sensitive_text_finder.h"

#include <QImage>
#include <QObject>

namespace velkin {

class TextRecognizer;

// Finds the sensitive text of a snap for the editor, on the recognition
// background queue, so that the editor stays usable meanwhile. One search at
// a time: starting another or cancelling drops the answer of the one under
// way (its recognition ends in the background and is thrown away). Main
// thread only; the findings are not kept here.
class SensitiveTextSearch : public QObject
{
    Q_OBJECT

public:
    // The recogniser is not owned and outlives every search.
    explicit SensitiveTextSearch(const TextRecognizer *recognizer, QObject *parent = nullptr);

    void start(const QImage &image);
    void cancel();
    bool isRunning() const { return m_running; }

Q_SIGNALS:
    void runningChanged(bool running);
    // Findings in pixels of the image searched; none found: an empty list.
    void finished(const QList<velkin::SensitiveFinding> &findings);
    // The image could not be read for text.
    void failed();

private:
    void setRunning(bool running);

    const TextRecognizer *m_recognizer;
    quint64 m_search = 0; // which search an answer belongs to
    bool m_running = false;
};

} // namespace velkin
