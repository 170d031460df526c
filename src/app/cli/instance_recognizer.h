#pragma once

#include "recognition/text_recognizer.h"

#include <QString>

#include <memory>

namespace velkin {

// Recognises with the running instance's warm worker, so that a command does
// not load a model of its own: the image goes to the instance as bytes.
// Whenever the instance is not there, refuses (an older version), or the
// exchange fails, `fallback` recognises instead, and does for the rest of
// the command. `fallback` is made only when first needed.
class InstanceTextRecognizer : public TextRecognizer
{
public:
    using FallbackFactory = std::function<std::unique_ptr<TextRecognizer>()>;

    InstanceTextRecognizer(QString socketPath, FallbackFactory fallback);
    ~InstanceTextRecognizer() override;

    // Whether an instance answers now; false makes every call go to the fallback.
    bool instanceAnswers() const;

    void expectImage() const override;
    std::optional<QString> recognizeText(const QImage &image) const override;
    Result recognize(const QImage &image) const override;
    WordsResult recognizeWords(const QImage &image) const override;

private:
    const TextRecognizer &fallback() const;
    // The instance's answer, or nothing when the fallback must recognise.
    std::optional<QString> ask(const QString &message, const QImage &image) const;

    QString m_socketPath;
    FallbackFactory m_makeFallback;
    mutable std::unique_ptr<TextRecognizer> m_fallback;
    mutable bool m_instanceGone = false;
};

} // namespace velkin
