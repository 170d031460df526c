#include "recognition/tesseract/tesseract_text_recognizer.h"

#include "recognition/recognized_text.h"

#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <memory>

namespace velkin {

namespace {

constexpr int pageMargin = 24;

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

std::optional<QStringList> TesseractTextRecognizer::recognizeLines(const QImage &image) const
{
    const QImage prepared = prepareForRecognition(image, m_settings.preparation);
    if (prepared.isNull())
        return std::nullopt;
    // Only the part with ink is worth the engine's time; a page without ink
    // has no text at all.
    const QRect inked = inkBounds(prepared);
    if (inked.isEmpty())
        return QStringList();
    const QImage page
        = prepared.copy(inked.adjusted(-pageMargin, -pageMargin, pageMargin, pageMargin).intersected(prepared.rect()));

    tesseract::TessBaseAPI api;
    if (api.Init(nullptr, "eng", tesseract::OEM_LSTM_ONLY) != 0)
        return std::nullopt;
    // One block of rows: the words of a table row, a log line or a label and
    // its value stay on one line instead of being read column by column.
    api.SetPageSegMode(tesseract::PSM_SINGLE_BLOCK);
    api.SetVariable("debug_file", "/dev/null");
    // The page is always dark ink on white: reading lines again inverted only
    // costs time.
    api.SetVariable("tessedit_do_invert", "0");
    api.SetImage(page.constBits(), page.width(), page.height(), 1, static_cast<int>(page.bytesPerLine()));
    // Screens are about 96 dots per inch; the page was enlarged from that.
    api.SetSourceResolution(96 * recognitionUpscale(image.size(), m_settings.preparation));
    if (api.Recognize(nullptr) != 0)
        return std::nullopt;

    QList<RecognizedLine> lines;
    std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
    if (!it)
        return QStringList();
    RecognizedLine line;
    do {
        if (it->Empty(tesseract::RIL_WORD))
            continue;
        const std::unique_ptr<char[]> word(it->GetUTF8Text(tesseract::RIL_WORD));
        if (word)
            line.append(RecognizedWord {QString::fromUtf8(word.get()), it->Confidence(tesseract::RIL_WORD)});
        if (it->IsAtFinalElement(tesseract::RIL_TEXTLINE, tesseract::RIL_WORD)) {
            lines.append(line);
            line.clear();
        }
    } while (it->Next(tesseract::RIL_WORD));
    if (!line.isEmpty())
        lines.append(line);
    return confidentLines(lines, m_settings.confidence);
}

std::optional<QString> TesseractTextRecognizer::recognizeText(const QImage &image) const
{
    const auto lines = recognizeLines(image);
    if (!lines)
        return std::nullopt;
    return joinRecognizedLines(*lines);
}

} // namespace velkin
