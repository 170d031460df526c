#pragma once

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

    virtual ~TextRecognizer() = default;
    virtual std::optional<QString> recognizeText(const QImage &image) const = 0;
    virtual Result recognize(const QImage &image) const
    {
        return Result {Result::Outcome::finished, recognizeText(image)};
    }
};

// Used where no recogniser is available: never finds text.
class NoTextRecognizer : public TextRecognizer
{
public:
    std::optional<QString> recognizeText(const QImage &) const override { return std::nullopt; }
};

} // namespace velkin
