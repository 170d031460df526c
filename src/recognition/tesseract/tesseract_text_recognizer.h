#pragma once

#include "recognition/ocr_image_preparation.h"
#include "recognition/recognized_text.h"
#include "recognition/text_recognizer.h"

#include <QStringList>

#include <memory>
#include <mutex>
#include <optional>

namespace tesseract {
class TessBaseAPI;
}

namespace velkin {

// Reads screen text with libtesseract (English, LSTM engine with its
// dictionary) in this process. The engine and its model are loaded on first
// use and kept. OpenMP inside Tesseract must be limited with
// OMP_THREAD_LIMIT=1 from process start: the app runs this only inside the
// recognition worker, never in its own process.
class TesseractTextRecognizer : public TextRecognizer
{
public:
    struct Settings
    {
        OcrPreparation preparation;
    };

    TesseractTextRecognizer();
    explicit TesseractTextRecognizer(Settings settings);
    ~TesseractTextRecognizer() override;

    // Every line the engine reports, in reading order, with its words as
    // read and their boxes in pixels of `image`; none when the engine cannot
    // start or the image cannot be read.
    std::optional<QList<RecognizedLine>> readLines(const QImage &image) const;

    // The lines that hold text (see textLines), in reading order.
    std::optional<QStringList> recognizeLines(const QImage &image) const;

    std::optional<QString> recognizeText(const QImage &image) const override;
    Result recognize(const QImage &image) const override;
    WordsResult recognizeWords(const QImage &image) const override;

private:
    Settings m_settings;
    mutable std::mutex m_mutex;
    mutable std::unique_ptr<tesseract::TessBaseAPI> m_engine;
    mutable bool m_engineFailed = false;
};

} // namespace velkin
