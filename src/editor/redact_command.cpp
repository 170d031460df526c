/*
 * Runs the command-line redact verb. parseArguments turns the arguments into options or a single
 * error, and readImage loads a raster file. The recognizer reads its words in grey,
 * findSensitiveText picks out the findings, and redactedImage paints pixelated blocks over each
 * finding's box. The PNG is encoded in memory and then written atomically; --list prints the
 * findings instead of, or as well as, writing it. Argument and input problems return status 2
 * before any words are recognized.
 */
#include "editor/redact_command.h"

#include "editor/pixellation.h"
#include "recognition/text_recognizer.h"
#include "support/atomic_file.h"
#include "support/path_kind.h"

#include <QBuffer>
#include <QFileInfo>
#include <QIODevice>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

namespace velkin {

namespace {

struct RedactOptions
{
    QString input;
    QString output;
    // Every kind is searched unless --kinds replaces the list.
    QList<SensitiveKind> kinds = allSensitiveKinds();
    bool list = false;
};

struct ParseResult
{
    std::optional<RedactOptions> options;
    QString error;
};

ParseResult failure(const QString &error)
{
    return ParseResult {std::nullopt, error};
}

QString kindNames()
{
    QStringList names;
    for (SensitiveKind kind : allSensitiveKinds())
        names.append(sensitiveKindName(kind));
    return names.join(QLatin1Char(','));
}

ParseResult parseArguments(const QStringList &arguments)
{
    RedactOptions options;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        // Takes the next argument as this option's value and advances i so the loop skips it.
        // Gives none when the option is the last argument.
        const auto value = [&]() -> std::optional<QString> {
            if (i + 1 >= arguments.size())
                return std::nullopt;
            return arguments[++i];
        };
        if (argument == QLatin1String("--list")) {
            options.list = true;
        } else if (argument == QLatin1String("-o") || argument == QLatin1String("--output")) {
            const auto path = value();
            if (!path || path->isEmpty())
                return failure(QStringLiteral("-o needs an output file"));
            options.output = *path;
        } else if (argument == QLatin1String("--kinds")) {
            const auto names = value();
            if (!names || names->isEmpty())
                return failure(QStringLiteral("--kinds needs a list of kinds (%1)").arg(kindNames()));
            options.kinds.clear();
            // Empty items are skipped and repeats are kept once, so "email,,email" gives email
            // alone. A list made only of commas fails the check below.
            for (const QString &name : names->split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                const auto kind = sensitiveKindFromName(name.trimmed());
                if (!kind)
                    return failure(QStringLiteral("unknown kind '%1' (use %2)").arg(name, kindNames()));
                if (!options.kinds.contains(*kind))
                    options.kinds.append(*kind);
            }
            if (options.kinds.isEmpty())
                return failure(QStringLiteral("--kinds needs a list of kinds (%1)").arg(kindNames()));
        } else if (argument.startsWith(QLatin1Char('-')) && argument.size() > 1) {
            return failure(QStringLiteral("unknown redact option '%1'").arg(argument));
        } else if (options.input.isEmpty()) {
            options.input = argument;
        } else {
            return failure(QStringLiteral("redact takes one input image"));
        }
    }
    if (options.input.isEmpty())
        return failure(QStringLiteral("redact needs an input image"));
    if (options.output.isEmpty() && !options.list)
        return failure(QStringLiteral("redact needs an output file: -o OUTPUT.png (or --list)"));
    // Comparing absolute paths catches "./a.png" against "a.png".
    if (!options.output.isEmpty()
        && QFileInfo(options.output).absoluteFilePath() == QFileInfo(options.input).absoluteFilePath())
        return failure(QStringLiteral("the output file must not be the input image"));
    // Nothing but a regular file is replaced: not a device, a FIFO or a
    // folder that a link leads to.
    if (!options.output.isEmpty()) {
        if (const QString problem = replaceableFileProblem(options.output); !problem.isEmpty())
            return failure(QStringLiteral("cannot write '%1': %2").arg(options.output, problem));
    }
    return ParseResult {options, {}};
}

// The image, or why it cannot be read.
QImage readImage(const QString &path, QString *problem)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        *problem = QStringLiteral("no such file");
        return {};
    }
    if (info.isDir()) {
        *problem = QStringLiteral("is a folder");
        return {};
    }
    // A pipe or a device would block or never end.
    if (!info.isFile()) {
        *problem = QStringLiteral("not a regular file");
        return {};
    }
    QImageReader reader(path);
    // Rendering a drawing needs fonts and a GUI application; this reads pixels.
    if (reader.format() == "svg" || reader.format() == "svgz") {
        *problem = QStringLiteral("not a raster image");
        return {};
    }
    // Applies the file's orientation metadata, so the pixels, and the finding boxes measured on
    // them, match what a viewer shows.
    reader.setAutoTransform(true);
    QImage image = reader.read();
    // A null image comes back with the reader's reason in problem; callers test isNull.
    if (image.isNull())
        *problem = reader.errorString();
    return image;
}

void write(QIODevice *device, const QString &text)
{
    // Text is written in the local 8-bit encoding.
    device->write(text.toLocal8Bit());
}

} // namespace

QImage redactedImage(const QImage &image, const QList<SensitiveFinding> &findings)
{
    QImage result = image;
    // With no findings or a null image, the image comes back unchanged.
    if (findings.isEmpty() || image.isNull())
        return result;
    // The blocks are made once over the whole image, so every box shows the same grid anchored at
    // the image's top-left.
    const std::optional<QImage> blocks = pixellate(image, pixellationBlockSize(image.width()));
    // QPainter cannot paint on indexed or one-bit formats, so these are widened to 32-bit first,
    // keeping an alpha channel if there was one.
    if (result.format() == QImage::Format_Indexed8 || result.format() == QImage::Format_Mono
        || result.format() == QImage::Format_MonoLSB) {
        result = result.convertToFormat(result.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    }
    // A ratio of 1 makes the painter work in pixels, matching the finding boxes. The original
    // ratio is put back afterwards.
    result.setDevicePixelRatio(1);
    QPainter painter(&result);
    // Source mode copies block pixels, alpha included, instead of blending them over the pixels
    // below.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (const SensitiveFinding &finding : findings) {
        const QRect area = finding.box.intersected(result.rect());
        if (area.isEmpty())
            continue;
        // The same rectangle is taken from the blocks and placed at the box, so each box shows the
        // blocks aligned with the image. The box is filled black when pixellate gave nothing.
        if (blocks)
            painter.drawImage(area.topLeft(), *blocks, area);
        else
            painter.fillRect(area, Qt::black);
    }
    painter.end();
    result.setDevicePixelRatio(image.devicePixelRatio());
    return result;
}

int runRedactCommand(const QStringList &arguments, const TextRecognizer &recognizer, QIODevice *out, QIODevice *err)
{
    const ParseResult parsed = parseArguments(arguments);
    if (!parsed.options) {
        write(err, QStringLiteral("velkin-snap: %1\n").arg(parsed.error));
        return 2;
    }
    const RedactOptions &options = *parsed.options;
    recognizer.expectImage();
    QString problem;
    const QImage image = readImage(options.input, &problem);
    if (image.isNull()) {
        write(err, QStringLiteral("velkin-snap: cannot read image '%1': %2\n").arg(options.input, problem));
        return 2;
    }

    // Recognition reads only the grey of each pixel.
    const TextRecognizer::WordsResult words
        = recognizer.recognizeWords(image.convertToFormat(QImage::Format_Grayscale8));
    // Any outcome other than finished gives status 1, reported as either timed out or failed.
    if (words.outcome != TextRecognizer::Result::Outcome::finished) {
        write(err,
            QStringLiteral("velkin-snap: text recognition of '%1' %2\n")
                .arg(options.input,
                    words.outcome == TextRecognizer::Result::Outcome::timedOut ? QStringLiteral("timed out")
                                                                               : QStringLiteral("failed")));
        return 1;
    }
    const QList<SensitiveFinding> findings = findSensitiveText(words.lines, options.kinds);

    if (!options.output.isEmpty()) {
        // Encoding into memory first means a failed encode never touches the output path.
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "png");
        if (!writer.write(redactedImage(image, findings))) {
            write(
                err, QStringLiteral("velkin-snap: cannot encode '%1': %2\n").arg(options.output, writer.errorString()));
            return 2;
        }
        // A present value is the error message; none means the file was written.
        if (const std::optional<QString> error = writeFileAtomically(options.output, png)) {
            write(err, QStringLiteral("velkin-snap: cannot write '%1': %2\n").arg(options.output, *error));
            return 2;
        }
    }
    if (options.list) {
        for (const SensitiveFinding &finding : findings) {
            // Listed boxes are clipped to the image just as the painted ones are, and the matched
            // text is masked.
            const QRect box = finding.box.intersected(image.rect());
            write(out,
                QStringLiteral("%1\t%2,%3 %4x%5\t%6\n")
                    .arg(sensitiveKindName(finding.kind))
                    .arg(box.x())
                    .arg(box.y())
                    .arg(box.width())
                    .arg(box.height())
                    .arg(maskedSecret(finding.text)));
        }
    }
    return 0;
}

} // namespace velkin
