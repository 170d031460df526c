#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <deque>
#include <functional>

namespace velkin {

class SnapStore;
class TextRecognizer;

// Recognises the text of every snap the store receives, one at a time on the
// recognition background queue, in the order they came, and hands each result
// back to the store on the main thread. Main thread only.
//
// A burst of captures waits here without holding pixels: when its turn comes
// a snap's page is taken from the store's recent list, from whatever still
// shows the snap (an open editor), or read back from its kept original. A
// snap that is none of these any more is not recognised: no list, index or
// window could show its text.
class RecognitionQueue : public QObject
{
    Q_OBJECT

public:
    // The pixels of a snap that something still shows; a null image when
    // nothing does.
    using ShownImage = std::function<QImage(const QUuid &snapId)>;

    // How often, a second apart, a kept original that is not on disk yet is
    // looked for before the snap is passed over.
    static constexpr int originalLookups = 5;

    // Neither is owned; the recogniser outlives every job queued here.
    RecognitionQueue(const TextRecognizer *recognizer, SnapStore *store, QObject *parent = nullptr);

    void setShownImage(ShownImage shownImage) { m_shownImage = std::move(shownImage); }

    // Snaps waiting for their turn (the one being recognised not counted).
    int waitingCount() const { return static_cast<int>(m_waiting.size()); }

Q_SIGNALS:
    // A snap's recognition ended, with or without text, or was passed over.
    void snapDone(const QUuid &snapId);

private:
    struct Waiting
    {
        QUuid id;
        QString original; // where its original is kept; empty when it is not
        int lookups = 0;
    };

    void startNext();
    void run(const Waiting &snap, const QImage &image);
    void finished(const Waiting &snap, const std::optional<QString> &text, bool originalMissing);
    QImage imageInMemory(const QUuid &snapId) const;

    const TextRecognizer *m_recognizer = nullptr;
    QPointer<SnapStore> m_store;
    ShownImage m_shownImage;
    std::deque<Waiting> m_waiting;
    bool m_running = false;
    bool m_paused = false;
};

} // namespace velkin
