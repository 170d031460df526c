#pragma once

namespace velkin {

class EditorHandoff;
class RecognitionQueue;
class SnapStore;
class TextRecognizer;

// The path from a snap to its recognised text in the editors: every snap
// `store` receives is recognised in the background, also while only an open
// editor still shows it, and the text the store takes reaches `editors`.
// Returns the queue, a child of the store; none without a `recognizer`, when
// only text handed to the store reaches the editors. The recogniser and the
// editors outlive the store.
RecognitionQueue *wireRecognition(const TextRecognizer *recognizer, SnapStore *store, EditorHandoff *editors);

} // namespace velkin
