// velkin-snap-ocr-worker: recognises the text of the images the app sends it.
//
// The app keeps one worker for all its snaps, so that whatever happens inside
// the recogniser (a crash, a runaway, its memory) stays out of the app while
// the model is loaded only once. Each request on standard input is a line with
// a byte count, then that many bytes of an image in any format Qt reads. Each
// answer on standard output is "ok N" and N lines of UTF-8 text, or "failed".
// A byte count after "words " asks for the words with their boxes instead:
// N lines as encodeWordLines writes them.
// The worker ends when its input ends, or after a while without work so that
// an idle app does not hold the model's memory.

#include "recognition/tesseract/tesseract_text_recognizer.h"
#include "recognition/word_box_lines.h"
#include "support/descriptor_io.h"
#include "support/thread_limit.h"

#include <QByteArray>
#include <QImage>

#include <cstdlib>

using namespace velkin;

namespace {

constexpr int idleMilliseconds = 120000;
constexpr qsizetype largestImageBytes = qsizetype(1) << 30;

// Reads exactly `size` bytes, or fewer when the input ends.
QByteArray readExactly(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    bytes.truncate(readAll(standardInput, bytes.data(), size));
    return bytes;
}

struct Request
{
    qsizetype size = 0;
    bool words = false;
};

// The next request; none when the input ended, was garbled or stayed idle
// too long.
std::optional<Request> readRequest()
{
    if (!waitForInput(standardInput, idleMilliseconds))
        return std::nullopt;
    QByteArray header;
    char c = 0;
    while (header.size() < 32) {
        if (readAll(standardInput, &c, 1) != 1)
            return std::nullopt;
        if (c == '\n')
            break;
        header.append(c);
    }
    Request request;
    if (header.startsWith("words ")) {
        request.words = true;
        header.remove(0, 6);
    }
    bool ok = false;
    request.size = header.toLongLong(&ok);
    if (!ok || request.size <= 0 || request.size > largestImageBytes)
        return std::nullopt;
    return request;
}

QByteArray answer(const std::optional<QByteArrayList> &lines)
{
    if (!lines)
        return "failed\n";
    QByteArray answer = "ok " + QByteArray::number(lines->size()) + '\n';
    for (const QByteArray &line : *lines)
        answer += QByteArray(line).replace('\n', ' ') + '\n';
    return answer;
}

// Answers requests until the input ends; the exit status.
int serve(const TesseractTextRecognizer &recognizer)
{
    while (const std::optional<Request> request = readRequest()) {
        const QByteArray bytes = readExactly(request->size);
        if (bytes.size() != request->size)
            return 1;
        const QImage image = QImage::fromData(bytes);
        std::optional<QByteArrayList> lines;
        if (!image.isNull() && request->words) {
            if (const auto words = recognizer.readLines(image))
                lines = encodeWordLines(*words);
        } else if (!image.isNull()) {
            if (const auto text = recognizer.recognizeLines(image)) {
                lines.emplace();
                for (const QString &line : *text)
                    lines->append(line.toUtf8());
            }
        }
        if (!writeAll(standardOutput, answer(lines)))
            return 1;
    }
    return 0;
}

} // namespace

int main(int, char **argv)
{
    ensureThreadLimitEnvironment(argv);

    TesseractTextRecognizer recognizer;
    // The model loads while the first image comes in and is prepared.
    recognizer.startLoading();
    // Every answer is written already. Ending here does not wait for a model
    // still loading that no image needed (a page without text).
    std::_Exit(serve(recognizer));
}
