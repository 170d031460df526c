#pragma once

#include "recognition/recognized_text.h"

#include <QImage>
#include <QString>

#include <optional>

namespace velkin {

// Turns an image into its text: the recognised lines in reading order joined by
// single line feeds, or nothing when there is no text or recognition failed.
// Called from background threads; implementations must be thread-safe.
class TextRecognizer
{
public:
    // One recognition, for callers that must tell "no text" from no answer.
    struct Result
    {
        enum class Outcome
        {
            finished, // `text` is the answer (none: no text)
            failed,
            timedOut,
        };
        Outcome outcome = Outcome::finished;
        std::optional<QString> text;
    };

    // The words of an image with their boxes, for finding what to hide:
    // every line the recogniser reports, in reading order, each word with its
    // box in pixels of `image` and its confidence. Asked only when needed;
    // the text of a snap is recognised without them.
    struct WordsResult
    {
        Result::Outcome outcome = Result::Outcome::finished;
        QList<RecognizedLine> lines;
    };

    virtual ~TextRecognizer() = default;
    virtual std::optional<QString> recognizeText(const QImage &image) const = 0;
    virtual Result recognize(const QImage &image) const
    {
        return Result {Result::Outcome::finished, recognizeText(image)};
    }
    // An image follows soon: a recogniser may start loading its model.
    virtual void expectImage() const { }
    // Recognisers that cannot tell where words stand give none.
    virtual WordsResult recognizeWords(const QImage &) const { return WordsResult {Result::Outcome::failed, {}}; }
};

// Used where no recogniser is available: never finds text.
class NoTextRecognizer : public TextRecognizer
{
public:
    std::optional<QString> recognizeText(const QImage &) const override { return std::nullopt; }
};

} // namespace velkin
