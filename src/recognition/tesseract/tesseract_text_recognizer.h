#pragma once

#include "recognition/ocr_image_preparation.h"
#include "recognition/recognized_text.h"
#include "recognition/text_recognizer.h"

#include <QStringList>

#include <optional>

namespace velkin {

// Reads screen text with libtesseract (English, LSTM engine with its
// dictionary) in this process. OpenMP inside Tesseract must be limited with
// OMP_THREAD_LIMIT=1 from process start: the app runs this only inside the
// recognition worker, never in its own process.
class TesseractTextRecognizer : public TextRecognizer
{
public:
    struct Settings
    {
        OcrPreparation preparation;
        TextConfidence confidence;
    };

    TesseractTextRecognizer() = default;
    explicit TesseractTextRecognizer(Settings settings)
        : m_settings(settings)
    {
    }

    // The lines in reading order, or none when the engine cannot start or the
    // image cannot be read.
    std::optional<QStringList> recognizeLines(const QImage &image) const;

    std::optional<QString> recognizeText(const QImage &image) const override;

private:
    Settings m_settings;
};

} // namespace velkin
