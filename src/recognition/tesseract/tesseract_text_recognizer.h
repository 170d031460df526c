#pragma once

#include "recognition/ocr_image_preparation.h"
#include "recognition/recognized_text.h"
#include "recognition/text_recognizer.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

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

    // Loads the engine and its model on a thread of its own, so that the
    // first image is read and prepared meanwhile instead of after.
    void startLoading();

    // Asked between words while a page is read; true gives the page up (it
    // has no text). For a reader that went away.
    void setStopCheck(std::function<bool()> check) { m_stopCheck = std::move(check); }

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
    // Loads the engine unless it is loaded or failed; m_mutex held.
    void loadEngine() const;

    Settings m_settings;
    std::function<bool()> m_stopCheck;
    mutable std::mutex m_mutex;
    mutable std::unique_ptr<tesseract::TessBaseAPI> m_engine;
    mutable bool m_engineFailed = false;
    std::thread m_loader;
};

} // namespace velkin
