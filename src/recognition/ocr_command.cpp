#include "recognition/ocr_command.h"

#include "recognition/text_recognizer.h"

#include <QFileInfo>
#include <QIODevice>
#include <QImageReader>

namespace velkin {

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
            image = reader.read();
            if (image.isNull())
                problem = reader.errorString();
        }
        if (!problem.isEmpty()) {
            err->write(QStringLiteral("velkin-snap: cannot read image '%1': %2\n").arg(file, problem).toLocal8Bit());
            status = 2;
            continue;
        }
        if (const auto text = recognizer.recognizeText(image))
            out->write((*text + QLatin1Char('\n')).toUtf8());
    }
    return status;
}

} // namespace velkin
