/*
 * Runs libtesseract in this process. startLoading may build the engine on a thread of its own, and
 * every read takes the same mutex, so a read that comes first waits for that load or loads the
 * engine itself. readLines prepares the image, crops it to its ink plus a margin, recognises it
 * under the mutex and walks the results word by word into lines, with boxes mapped back to the
 * caller's image. The other methods narrow that result to kept text lines, joined text or an
 * outcome. A failed engine start is remembered and not retried.
 */
#include "recognition/tesseract/tesseract_text_recognizer.h"

#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <cmath>

namespace velkin {

namespace {

constexpr int pageMargin = 24;

// Treats each byte of a row as one pixel's grey, and a value below 128 as ink. A page with no such
// pixel leaves right at -1 and gives a null rect.
QRect inkBounds(const QImage &page)
{
    int left = page.width(), right = -1, top = page.height(), bottom = -1;
    for (int y = 0; y < page.height(); ++y) {
        const uchar *line = page.constScanLine(y);
        for (int x = 0; x < page.width(); ++x) {
            if (line[x] < 128) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace

TesseractTextRecognizer::TesseractTextRecognizer() = default;

TesseractTextRecognizer::TesseractTextRecognizer(Settings settings)
    : m_settings(settings)
{
}

TesseractTextRecognizer::~TesseractTextRecognizer()
{
    // Waits for a load still running, since the loader uses this object and its mutex, before the
    // engine is ended.
    if (m_loader.joinable())
        m_loader.join();
    if (m_engine)
        m_engine->End();
}

void TesseractTextRecognizer::startLoading()
{
    // A second call does nothing while a loader thread exists, running or finished but not yet
    // joined.
    if (m_loader.joinable())
        return;
    m_loader = std::thread([this] {
        // The mutex makes a read that arrives during loading wait for it rather than load a second
        // engine.
        const std::lock_guard<std::mutex> lock(m_mutex);
        loadEngine();
    });
}

void TesseractTextRecognizer::loadEngine() const
{
    // Failure is remembered, so later reads return none at once instead of trying Init again.
    if (!m_engine && !m_engineFailed) {
        auto engine = std::make_unique<tesseract::TessBaseAPI>();
        if (engine->Init(nullptr, "eng", tesseract::OEM_LSTM_ONLY) == 0) {
            // One block of rows: the words of a table row, a log line or a
            // label and its value stay on one line instead of being read
            // column by column.
            engine->SetPageSegMode(tesseract::PSM_SINGLE_BLOCK);
            engine->SetVariable("debug_file", "/dev/null");
            // The page is always dark ink on white: reading lines again
            // inverted only costs time.
            engine->SetVariable("tessedit_do_invert", "0");
            m_engine = std::move(engine);
        } else {
            m_engineFailed = true;
        }
    }
}

std::optional<QList<RecognizedLine>> TesseractTextRecognizer::readLines(const QImage &image) const
{
    const RecognitionPage prepared = prepareForRecognition(image, m_settings.preparation);
    if (prepared.image.isNull())
        return std::nullopt;
    // Only the part with ink is worth the engine's time; a page without ink
    // has no text at all.
    const QRect inked = inkBounds(prepared.image);
    // A page that preparation judged unable to hold text, or one without dark pixels, answers with
    // no lines rather than failing.
    if (inked.isEmpty() || !prepared.mayHoldText)
        return QList<RecognizedLine>();
    // Example: ink from (100,50) to (300,80) on a 1000×400 page gives the area from (76,26) to
    // (324,104); near an edge the margin is cut off by the page.
    const QRect pageArea
        = inked.adjusted(-pageMargin, -pageMargin, pageMargin, pageMargin).intersected(prepared.image.rect());
    const QImage page = prepared.image.copy(pageArea);
    // Boxes go back from the enlarged, cropped page to the pixels of the
    // image, widened to whole pixels so that they still cover every stroke.
    const double toImageX = double(image.width()) / prepared.image.width();
    const double toImageY = double(image.height()) / prepared.image.height();
    const auto imageBox = [&](int left, int top, int right, int bottom) {
        const QPoint topLeft(
            int(std::floor((pageArea.left() + left) * toImageX)), int(std::floor((pageArea.top() + top) * toImageY)));
        const QPoint bottomRight(int(std::ceil((pageArea.left() + right) * toImageX)) - 1,
            int(std::ceil((pageArea.top() + bottom) * toImageY)) - 1);
        return QRect(topLeft, bottomRight).intersected(image.rect());
    };

    // From here on the single engine is in use, so reads from several threads take turns.
    const std::lock_guard<std::mutex> lock(m_mutex);
    loadEngine();
    if (!m_engine)
        return std::nullopt;
    tesseract::TessBaseAPI &api = *m_engine;
    // One byte per pixel with the image's own row stride, so padded QImage rows are read
    // correctly.
    api.SetImage(page.constBits(), page.width(), page.height(), 1, static_cast<int>(page.bytesPerLine()));
    // Screens are about 96 dots per inch; the page was enlarged from that.
    api.SetSourceResolution(int(std::lround(96 * prepared.scale)));
    tesseract::ETEXT_DESC monitor;
    if (m_stopCheck) {
        // The const_cast is needed only because this method is const. Tesseract hands cancel_this
        // back to cancel, which calls the stored check through it.
        monitor.cancel_this = const_cast<std::function<bool()> *>(&m_stopCheck);
        monitor.cancel = [](void *check, int) { return (*static_cast<std::function<bool()> *>(check))(); };
    }
    // On failure the engine is cleared before returning none, so the next read starts without this
    // page's state.
    if (api.Recognize(&monitor) != 0) {
        api.Clear();
        return std::nullopt;
    }

    QList<RecognizedLine> lines;
    std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
    if (it) {
        RecognizedLine line;
        do {
            // continue in a do-while jumps to the Next call in the condition, so empty words are
            // skipped without ending the walk.
            if (it->Empty(tesseract::RIL_WORD))
                continue;
            const std::unique_ptr<char[]> word(it->GetUTF8Text(tesseract::RIL_WORD));
            int left = 0, top = 0, right = 0, bottom = 0;
            it->BoundingBox(tesseract::RIL_WORD, &left, &top, &right, &bottom);
            // A word with no text is left out, but it can still end its line below.
            if (word) {
                line.append(RecognizedWord {QString::fromUtf8(word.get()), imageBox(left, top, right, bottom),
                    it->Confidence(tesseract::RIL_WORD)});
            }
            if (it->IsAtFinalElement(tesseract::RIL_TEXTLINE, tesseract::RIL_WORD)) {
                lines.append(line);
                line.clear();
            }
        } while (it->Next(tesseract::RIL_WORD));
        // Words left over when the iterator ends without a line end are kept as a last line.
        if (!line.isEmpty())
            lines.append(line);
    }
    // The iterator is released before Clear drops the results it points into.
    it.reset();
    api.Clear();
    return lines;
}

std::optional<QStringList> TesseractTextRecognizer::recognizeLines(const QImage &image) const
{
    const auto lines = readLines(image);
    if (!lines)
        return std::nullopt;
    return textLines(*lines);
}

std::optional<QString> TesseractTextRecognizer::recognizeText(const QImage &image) const
{
    const auto lines = recognizeLines(image);
    if (!lines)
        return std::nullopt;
    return joinRecognizedLines(*lines);
}

TextRecognizer::Result TesseractTextRecognizer::recognize(const QImage &image) const
{
    const auto lines = recognizeLines(image);
    if (!lines)
        return Result {Result::Outcome::failed, std::nullopt};
    // A page without text is finished with no text; only a failed read is reported as failed, and
    // timedOut is never given here.
    return Result {Result::Outcome::finished, joinRecognizedLines(*lines)};
}

TextRecognizer::WordsResult TesseractTextRecognizer::recognizeWords(const QImage &image) const
{
    auto lines = readLines(image);
    if (!lines)
        return WordsResult {Result::Outcome::failed, {}};
    return WordsResult {Result::Outcome::finished, std::move(*lines)};
}

} // namespace velkin
