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
    virtual ~TextRecognizer() = default;
    virtual std::optional<QString> recognizeText(const QImage &image) const = 0;
};

// Used where no recogniser is available: never finds text.
class NoTextRecognizer : public TextRecognizer
{
public:
    std::optional<QString> recognizeText(const QImage &) const override { return std::nullopt; }
};

} // namespace velkin
