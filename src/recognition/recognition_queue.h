#pragma once

#include <QObject>

namespace velkin {

class SnapStore;
class TextRecognizer;

// Recognises the text of every snap the store receives, one job at a time on
// the recognition background queue, and hands each result back to the store
// on the main thread. Main thread only.
class RecognitionQueue : public QObject
{
    Q_OBJECT

public:
    // Neither is owned; the recogniser outlives every job queued here.
    RecognitionQueue(const TextRecognizer *recognizer, SnapStore *store, QObject *parent = nullptr);
};

} // namespace velkin
