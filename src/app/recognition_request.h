#pragma once

#include "recognition/text_recognizer.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <functional>
#include <optional>

namespace velkin {

// Recognition asked of the running instance by a command-line call, so that
// the call uses the instance's warm worker instead of loading a model of its
// own. The caller sends the image itself (the page's grey, as the worker
// takes it), never a path: the instance opens no file a caller names.
//
// Request: the message "recognize-text" or "recognize-words" with the image
// as its bytes (see InstanceServer). Answer, one line: "text BASE64" (the
// text in UTF-8), "no-text", "words BASE64" (the word lines of
// word_box_lines.h, one a line), "failed" or "timed-out".
enum class RecognitionRequest
{
    text,
    words,
};

QString recognitionRequestMessage(RecognitionRequest request);
std::optional<RecognitionRequest> recognitionRequestFromMessage(const QString &message);

// The bytes sent for `image`: its grey as PGM, byte for byte what the worker
// is given, so that the answer is the one a worker of the caller's own gives.
QByteArray recognitionRequestImage(const QImage &image);
// The image back; a null image when the bytes are not such a page.
QImage imageFromRecognitionRequest(const QByteArray &bytes);

QString textAnswer(const TextRecognizer::Result &result);
QString wordsAnswer(const TextRecognizer::WordsResult &result);
// The result an answer carries; none when the answer is not one (an instance
// that refused the request, or a garbled line).
std::optional<TextRecognizer::Result> resultFromTextAnswer(const QString &answer);
std::optional<TextRecognizer::WordsResult> resultFromWordsAnswer(const QString &answer);

} // namespace velkin

namespace velkin {

// Takes a request a caller sent with its image: recognises it in the
// background, behind at most the recognition under way (snaps wait their
// turn one at a time), and calls `reply` with the answer on the main thread.
// False for a message that is no such request or bytes that are no such
// image. Neither the text nor the words are logged.
bool serveRecognitionRequest(const TextRecognizer *recognizer, const QString &message, const QByteArray &payload,
    const std::function<void(const QString &answer)> &reply);

} // namespace velkin
