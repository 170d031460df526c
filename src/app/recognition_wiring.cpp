#include "app/recognition_wiring.h"

#include "capture/editor_handoff.h"
#include "library/snap_store.h"
#include "recognition/recognition_queue.h"

namespace velkin {

RecognitionQueue *wireRecognition(const TextRecognizer *recognizer, SnapStore *store, EditorHandoff *editors)
{
    QObject::connect(store, &SnapStore::recognizedTextApplied, store,
        [editors](const QString &text, const QUuid &snapId) { editors->updateRecognizedText(text, snapId); });
    if (!recognizer)
        return nullptr;
    auto *queue = new RecognitionQueue(recognizer, store, store);
    // A snap that left the recent list is still recognised while its editor shows it.
    queue->setShownImage([editors](const QUuid &snapId) { return editors->shownImage(snapId); });
    return queue;
}

} // namespace velkin
