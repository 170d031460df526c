/*
 * Encodes and decodes the line protocol through which a command-line call has the running
 * instance's warm worker recognise an image. The message names text or words, the payload is a
 * binary grey PGM image, and the answer is one line. The caller builds the message and image with
 * recognitionRequestMessage and recognitionRequestImage. serveRecognitionRequest checks them,
 * recognises off the main thread and answers through textAnswer or wordsAnswer. The caller turns
 * that line back into a result with resultFromTextAnswer or resultFromWordsAnswer, which give
 * nothing for any malformed line.
 */
#include "app/recognition_request.h"

#include "recognition/word_box_lines.h"
#include "support/background_tasks.h"

#include <QBuffer>
#include <QCoreApplication>

namespace velkin {

namespace {

const QLatin1String textMessage("recognize-text");
const QLatin1String wordsMessage("recognize-words");
const QLatin1String textPrefix("text ");
const QLatin1String wordsPrefix("words ");

// What follows `prefix` in `answer`; none when it does not start so. The
// answer arrives trimmed: nothing after the prefix leaves no space either.
std::optional<QString> afterPrefix(const QString &answer, QLatin1String prefix)
{
    // For example, empty recognised text is answered "text " and arrives trimmed as "text"; that
    // matches "text " chopped by one character and yields an empty string.
    if (answer == prefix.chopped(1))
        return QString();
    if (!answer.startsWith(prefix))
        return std::nullopt;
    return answer.mid(prefix.size());
}
// Separates finished with no text at all from finished with empty text.
const QLatin1String noTextAnswer("no-text");
const QLatin1String failedAnswer("failed");
const QLatin1String timedOutAnswer("timed-out");

QString unfinishedAnswer(TextRecognizer::Result::Outcome outcome)
{
    // Any outcome other than timedOut gives "failed"; only unfinished outcomes are passed here.
    return outcome == TextRecognizer::Result::Outcome::timedOut ? QString(timedOutAnswer) : QString(failedAnswer);
}

// The outcome of an answer that carries no result; none for any other line.
std::optional<TextRecognizer::Result::Outcome> unfinishedOutcome(const QString &answer)
{
    if (answer == failedAnswer)
        return TextRecognizer::Result::Outcome::failed;
    if (answer == timedOutAnswer)
        return TextRecognizer::Result::Outcome::timedOut;
    return std::nullopt;
}

std::optional<QByteArray> strictBase64(const QString &encoded)
{
    // Aborting on bad characters, instead of skipping them, makes a damaged answer yield no result
    // rather than garbled text.
    auto decoded = QByteArray::fromBase64Encoding(encoded.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

} // namespace

QString recognitionRequestMessage(RecognitionRequest request)
{
    return request == RecognitionRequest::text ? QString(textMessage) : QString(wordsMessage);
}

std::optional<RecognitionRequest> recognitionRequestFromMessage(const QString &message)
{
    if (message == textMessage)
        return RecognitionRequest::text;
    if (message == wordsMessage)
        return RecognitionRequest::words;
    return std::nullopt;
}

QByteArray recognitionRequestImage(const QImage &image)
{
    // Reuses an image that is already grey and converts only other formats.
    const QImage grey
        = image.format() == QImage::Format_Grayscale8 ? image : image.convertToFormat(QImage::Format_Grayscale8);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A null image or a failed encode gives empty bytes, which imageFromRecognitionRequest refuses
    // because they lack the P5 header.
    if (grey.isNull() || !grey.save(&buffer, "PGM"))
        return {};
    return bytes;
}

QImage imageFromRecognitionRequest(const QByteArray &bytes)
{
    // Only the plain grey page is taken: no other decoder sees what a caller sent.
    QImage image;
    // P5 is the binary PGM magic number. Checking it first, and naming the format, keeps Qt from
    // guessing the format from the content.
    if (!bytes.startsWith("P5") || !image.loadFromData(bytes, "PGM"))
        return {};
    // Converts so the recognizer always gets 8-bit grey, whatever format the PGM decoder produced.
    return image.convertToFormat(QImage::Format_Grayscale8);
}

QString textAnswer(const TextRecognizer::Result &result)
{
    if (result.outcome != TextRecognizer::Result::Outcome::finished)
        return unfinishedAnswer(result.outcome);
    if (!result.text)
        return noTextAnswer;
    // Base64 of the UTF-8 text keeps newlines in the text from breaking the one-line answer.
    return textPrefix + QString::fromLatin1(result.text->toUtf8().toBase64());
}

QString wordsAnswer(const TextRecognizer::WordsResult &result)
{
    if (result.outcome != TextRecognizer::Result::Outcome::finished)
        return unfinishedAnswer(result.outcome);
    // An empty list of lines encodes as "words ", which arrives as "words" and decodes to no
    // lines.
    return wordsPrefix + QString::fromLatin1(encodeWordLines(result.lines).join('\n').toBase64());
}

std::optional<TextRecognizer::Result> resultFromTextAnswer(const QString &answer)
{
    // Checked first, because "failed" and "timed-out" carry no prefix.
    if (const auto outcome = unfinishedOutcome(answer))
        return TextRecognizer::Result {*outcome, std::nullopt};
    if (answer == noTextAnswer)
        return TextRecognizer::Result {TextRecognizer::Result::Outcome::finished, std::nullopt};
    const auto encoded = afterPrefix(answer, textPrefix);
    if (!encoded)
        return std::nullopt;
    const auto utf8 = strictBase64(*encoded);
    if (!utf8)
        return std::nullopt;
    return TextRecognizer::Result {TextRecognizer::Result::Outcome::finished, QString::fromUtf8(*utf8)};
}

std::optional<TextRecognizer::WordsResult> resultFromWordsAnswer(const QString &answer)
{
    if (const auto outcome = unfinishedOutcome(answer))
        return TextRecognizer::WordsResult {*outcome, {}};
    const auto base64 = afterPrefix(answer, wordsPrefix);
    if (!base64)
        return std::nullopt;
    const auto encoded = strictBase64(*base64);
    if (!encoded)
        return std::nullopt;
    // Handled before splitting, because splitting empty bytes yields one empty element that
    // decodeWordLines would then have to take.
    if (encoded->isEmpty())
        return TextRecognizer::WordsResult {TextRecognizer::Result::Outcome::finished, {}};
    auto lines = decodeWordLines(encoded->split('\n'));
    if (!lines)
        return std::nullopt;
    return TextRecognizer::WordsResult {TextRecognizer::Result::Outcome::finished, std::move(*lines)};
}

bool serveRecognitionRequest(const TextRecognizer *recognizer, const QString &message, const QByteArray &payload,
    const std::function<void(const QString &answer)> &reply)
{
    const auto request = recognitionRequestFromMessage(message);
    // Returning false makes the server answer "error" at once, for example for an unknown message
    // or a missing recognizer.
    if (!recognizer || !request)
        return false;
    QImage image = imageFromRecognitionRequest(payload);
    if (image.isNull())
        return false;
    // Recognition runs on the recognition background queue. The answer is queued back to the
    // application object's thread instead of being sent from the worker thread.
    runInBackground(
        [recognizer, request = *request, image = std::move(image), reply] {
            const QString answer = request == RecognitionRequest::text ? textAnswer(recognizer->recognize(image))
                                                                       : wordsAnswer(recognizer->recognizeWords(image));
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [reply, answer] { reply(answer); }, Qt::QueuedConnection);
        },
        BackgroundQueue::recognition);
    // True promises that reply runs exactly once, after the background task ends.
    return true;
}

} // namespace velkin
