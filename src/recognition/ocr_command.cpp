#include "recognition/ocr_command.h"

#include "recognition/text_recognizer.h"

#include <QFileInfo>
#include <QIODevice>
#include <QImageReader>

namespace velkin {

namespace {

bool isVectorFormat(const QByteArray &format)
{
    return format == "svg" || format == "svgz";
}

} // namespace

int runOcrCommand(const QStringList &files, const TextRecognizer &recognizer, QIODevice *out, QIODevice *err)
{
    int status = 0;
    for (const QString &file : files) {
        QString problem;
        QImage image;
        const QFileInfo info(file);
        if (!info.exists()) {
            problem = QStringLiteral("no such file");
        } else if (info.isDir()) {
            problem = QStringLiteral("is a folder");
        } else {
            QImageReader reader(file);
            // Rendering a drawing needs fonts and a GUI application; the
            // command reads pixels only.
            if (isVectorFormat(reader.format())) {
                problem = QStringLiteral("not a raster image");
            } else {
                image = reader.read();
                if (image.isNull())
                    problem = reader.errorString();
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
