#include "recognition/ocr_command.h"

#include "recognition/text_recognizer.h"
#include "support/regular_file_read.h"

#include <QBuffer>
#include <QIODevice>
#include <QImageReader>

namespace velkin {

namespace {

bool isVectorFormat(const QByteArray &format)
{
    return format == "svg" || format == "svgz";
}

// Larger than any screen's image file; what is read is held in memory.
constexpr qint64 maximumImageFileSize = qint64(256) << 20;

} // namespace

int runOcrCommand(const QStringList &files, const TextRecognizer &recognizer, QIODevice *out, QIODevice *err)
{
    int status = 0;
    for (const QString &file : files) {
        QString problem;
        QImage image;
        // Only a regular file is read (a FIFO would wait for a writer, a
        // device could go on for ever), and only once.
        const RegularFileRead read = readRegularFile(file, maximumImageFileSize, LinksToFiles::followed);
        switch (read.status) {
        case RegularFileRead::Status::missing:
            problem = QStringLiteral("no such file");
            break;
        case RegularFileRead::Status::unusable:
            problem = read.problem;
            break;
        case RegularFileRead::Status::read: {
            QBuffer buffer;
            buffer.setData(read.bytes);
            buffer.open(QIODevice::ReadOnly);
            QImageReader reader(&buffer);
            // Rendering a drawing needs fonts and a GUI application; the
            // command reads pixels only.
            if (isVectorFormat(reader.format())) {
                problem = QStringLiteral("not a raster image");
            } else {
                image = reader.read();
                if (image.isNull())
                    problem = reader.errorString();
            }
            break;
        }
        }
        if (!problem.isEmpty()) {
            err->write(QStringLiteral("velkin-snap: cannot read image '%1': %2\n").arg(file, problem).toLocal8Bit());
            status = 2;
            continue;
        }
        const TextRecognizer::Result result = recognizer.recognize(image);
        switch (result.outcome) {
        case TextRecognizer::Result::Outcome::finished:
            if (result.text)
                out->write((*result.text + QLatin1Char('\n')).toUtf8());
            break;
        case TextRecognizer::Result::Outcome::timedOut:
        case TextRecognizer::Result::Outcome::failed:
            err->write(QStringLiteral("velkin-snap: text recognition of '%1' %2\n")
                           .arg(file,
                               result.outcome == TextRecognizer::Result::Outcome::timedOut ? QStringLiteral("timed out")
                                                                                           : QStringLiteral("failed"))
                           .toLocal8Bit());
            if (status == 0)
                status = 1;
            break;
        }
    }
    return status;
}

} // namespace velkin
