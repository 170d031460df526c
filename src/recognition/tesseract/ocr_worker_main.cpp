// velkin-snap-ocr-worker: recognises the text of one image and exits.
//
// The app starts one worker per recognition so that whatever happens inside
// the recogniser (a crash, a runaway, its memory) stays out of the app. The
// image arrives on standard input in any format Qt reads; the recognised lines
// leave on standard output in UTF-8, one per line. Exit status 0 means the
// lines are complete (possibly none); anything else means no result.

#include "recognition/tesseract/tesseract_text_recognizer.h"
#include "support/thread_limit.h"

#include <QByteArray>
#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

using namespace velkin;

namespace {

QByteArray readStandardInput()
{
    QByteArray bytes;
    char buffer[1 << 16];
    for (;;) {
        const size_t n = std::fread(buffer, 1, sizeof buffer, stdin);
        if (n > 0)
            bytes.append(buffer, static_cast<qsizetype>(n));
        if (n < sizeof buffer)
            break;
    }
    return bytes;
}

} // namespace

int main(int, char **argv)
{
    ensureThreadLimitEnvironment(argv);

    const QImage image = QImage::fromData(readStandardInput());
    if (image.isNull())
        return 1;

    const auto lines = TesseractTextRecognizer().recognizeLines(image);
    if (!lines)
        return 1;
    for (const QString &line : *lines) {
        const QByteArray bytes = line.toUtf8();
        std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
        std::fputc('\n', stdout);
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
