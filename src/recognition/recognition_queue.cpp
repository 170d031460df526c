#include "recognition/recognition_queue.h"

#include "library/snap_store.h"
#include "recognition/text_recognizer.h"
#include "support/background_tasks.h"

#include <QPointer>

namespace velkin {

RecognitionQueue::RecognitionQueue(const TextRecognizer *recognizer, SnapStore *store, QObject *parent)
    : QObject(parent)
{
    if (!recognizer || !store)
        return;
    connect(store, &SnapStore::snapAdded, this, [recognizer, store = QPointer<SnapStore>(store)](const Snap &snap) {
        const QImage image = snap.image;
        const QUuid id = snap.id;
        runInBackground(
            [store, recognizer, image, id] {
                std::optional<QString> text = recognizer->recognizeText(image);
                if (!store)
                    return;
                QMetaObject::invokeMethod(
                    store.data(),
                    [store, text = std::move(text), id] {
                        if (store)
                            store->applyRecognizedText(text, id);
                    },
                    Qt::QueuedConnection);
            },
            BackgroundQueue::recognition);
    });
}

} // namespace velkin
