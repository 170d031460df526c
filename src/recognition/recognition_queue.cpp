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
        const QUuid id = snap.id;
        // Recognition reads only the grey of each pixel. A snap waiting behind
        // others (a burst of captures) holds just that, a quarter of its
        // colour image, which it no longer keeps alive once the store and
        // the editor have let go of it. Converted on the faster queue.
        runInBackground(
            [store, recognizer, image = snap.image, id]() mutable {
                QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
                image = QImage();
                runInBackground(
                    [store, recognizer, grey = std::move(grey), id] {
                        std::optional<QString> text = recognizer->recognizeText(grey);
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
            },
            BackgroundQueue::files);
    });
}

} // namespace velkin
