/*
 * Runs text recognition for each snap the store announces, one job at a time. The snapAdded
 * handler queues the snap's id with its kept original's path, and startNext takes the front entry
 * and looks for its pixels in the store or through the shown-image callback. run hands the job to
 * the recognition background queue, which reads the original from disk when no pixels were found,
 * converts to grey and recognises. The answer comes back queued to the main thread in finished,
 * which stores the text, retries a missing original after a pause, or passes the snap over.
 * m_running keeps one job in flight, and m_paused holds the queue while a missing original is
 * waited for.
 */
#include "recognition/recognition_queue.h"

#include "library/snap_store.h"
#include "recognition/text_recognizer.h"
#include "support/background_tasks.h"
#include "support/log.h"
#include "support/regular_file_read.h"

#include <QCoreApplication>
#include <QTimer>

namespace velkin {

namespace {

// Far above any kept original's size; what is read is held in memory.
constexpr qint64 maximumOriginalFileSize = qint64(512) << 20;

// A kept original, read back: none when it is not (yet) there.
QImage readOriginal(const QString &path)
{
    // Any status other than read gives a null image, which run reports as a missing original.
    const RegularFileRead file = readRegularFile(path, maximumOriginalFileSize);
    return file.status == RegularFileRead::Status::read ? QImage::fromData(file.bytes, "PNG") : QImage();
}

} // namespace

RecognitionQueue::RecognitionQueue(const TextRecognizer *recognizer, SnapStore *store, QObject *parent)
    : QObject(parent)
    , m_recognizer(recognizer)
    , m_store(store)
{
    // Without either collaborator nothing is connected, so the queue stays empty and never runs.
    if (!recognizer || !store)
        return;
    connect(store, &SnapStore::snapAdded, this, [this](const Snap &snap) {
        if (!m_store)
            return;
        // The path is taken at arrival and only when the store keeps originals; an empty path
        // means the snap can be recognised only from pixels still in memory.
        m_waiting.push_back(
            Waiting {snap.id, m_store->keepOriginals() ? m_store->originalFilePath(snap.id) : QString(), 0});
        startNext();
    });
}

// The store's recent list is searched first. Only when the id is not there is the shown-image
// callback asked; without one the result is null.
QImage RecognitionQueue::imageInMemory(const QUuid &snapId) const
{
    if (m_store) {
        for (const Snap &snap : m_store->snaps()) {
            if (snap.id == snapId)
                return snap.image;
        }
    }
    return m_shownImage ? m_shownImage(snapId) : QImage();
}

void RecognitionQueue::startNext()
{
    // Entries with neither pixels nor an original are reported done at once and the loop moves on.
    // The first entry that can be read starts a job and ends the loop.
    while (!m_running && !m_paused && !m_waiting.empty()) {
        const Waiting next = m_waiting.front();
        m_waiting.pop_front();
        const QImage image = imageInMemory(next.id);
        if (!image.isNull() || !next.original.isEmpty()) {
            run(next, image);
            return;
        }
        Q_EMIT snapDone(next.id);
    }
}

void RecognitionQueue::run(const Waiting &snap, const QImage &image)
{
    // Set before the job leaves, so that snaps added meanwhile only queue up behind it.
    m_running = true;
    // The guard lets the result be dropped if the queue is destroyed while the job runs.
    const QPointer<RecognitionQueue> self(this);
    runInBackground(
        [self, recognizer = m_recognizer, snap, held = QImage(image)]() mutable {
            // Recognition reads only the grey of each pixel; the colour
            // image is let go as soon as that is taken.
            QImage colour = held.isNull() ? readOriginal(snap.original) : std::move(held);
            // True only when no pixels were held and the original could not be read; a recogniser
            // answer of none still counts as not missing.
            const bool missing = colour.isNull();
            std::optional<QString> text;
            if (!missing) {
                QImage grey = colour.convertToFormat(QImage::Format_Grayscale8);
                colour = QImage();
                text = recognizer->recognizeText(grey);
            }
            // The result is posted to the application object rather than to this queue, so it runs
            // on the main thread even if the queue is gone; self then tells whether to deliver it.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, snap, text = std::move(text), missing] {
                    if (self)
                        self->finished(snap, text, missing);
                },
                Qt::QueuedConnection);
        },
        BackgroundQueue::recognition);
}

void RecognitionQueue::finished(const Waiting &snap, const std::optional<QString> &text, bool originalMissing)
{
    m_running = false;
    // With originalLookups at 5, lookups 0 to 3 pass this test and are retried; the pass with
    // lookups 4 gives up, so the original is tried five times in all.
    if (originalMissing) {
        // Kept originals are written on their own queue: one still on its
        // way is waited for, a little.
        if (snap.lookups + 1 < originalLookups) {
            Waiting again = snap;
            ++again.lookups;
            // Pushed to the front so the snap keeps its place ahead of later snaps; m_paused stops
            // startNext from taking any entry until the timer fires.
            m_waiting.push_front(again);
            m_paused = true;
            QTimer::singleShot(1000, this, [this] {
                m_paused = false;
                startNext();
            });
            return;
        }
        logLine(QStringLiteral("VelkinSnap: no text recognition for a snap whose original cannot be read: ")
            + snap.original);
    } else if (m_store) {
        // The text may be none, and it is handed to the store as it is.
        m_store->applyRecognizedText(text, snap.id);
    }
    // Reached for stored text, for no text and for a snap given up on; then the next waiting snap
    // starts.
    Q_EMIT snapDone(snap.id);
    startNext();
}

} // namespace velkin
