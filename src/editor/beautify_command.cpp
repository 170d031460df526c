/*
 * Implements the beautify verb on the command line. parseArguments turns the words after the verb
 * into BeautifyOptions or one error message. runBeautifyCommand prints that message, or creates a
 * GUI application when none exists and calls beautify. beautify checks the output path, reads and
 * decodes the input bytes, builds an EditorModel around a fresh Snap and writes the PNG
 * atomically. Each failure prints one line through printError and returns 2; success returns 0.
 * recordedScale is public and supplies the snap's scale from the file's bytes when --scale is not
 * given.
 */
#include "editor/beautify_command.h"

#include "editor/background_preset.h"
#include "editor/editor_model.h"
#include "editor/finished_image.h"
#include "library/snap.h"
#include "support/atomic_file.h"
#include "support/path_kind.h"
#include "support/regular_file_read.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImageReader>
#include <QtEndian>

#include <cmath>
#include <cstdio>
#include <memory>

namespace velkin {

namespace {

// The editor's controls offer the same ranges.
constexpr double maximumPadding = 120;
constexpr double maximumCornerRadius = 40;
// Beyond the densest displays.
constexpr double maximumScale = 8;
// About 200 MB of pixels: an 8K screen with padding at scale 2 is 39 million.
constexpr qint64 maximumFinishedPixels = 50'000'000;
// Larger than any screen's image file; the input is held in memory.
constexpr qint64 maximumInputFileSize = qint64(256) << 20;

// The parsed command line; each default is what a run gets without the matching option. Parsing
// rejects an empty input or output, so beautify always sees both set.
struct BeautifyOptions
{
    QString input;
    QString output;
    BackgroundPreset background = BackgroundPreset::velkin;
    double padding = 48;
    double cornerRadius = 12;
    bool shadow = true;
    // Unset means the scale comes from the file through recordedScale.
    std::optional<double> scale;
};

// On success options is set and error is empty; on failure options is empty and error holds the
// message to print.
struct ParseResult
{
    std::optional<BeautifyOptions> options;
    QString error;
};

ParseResult failure(const QString &error)
{
    return ParseResult {std::nullopt, error};
}

std::optional<double> parseNumber(const QString &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Walks the arguments once. An option that takes a value consumes the next word through the value
// lambda, which moves i past it. Options may come in any order, a repeated option overrides the
// earlier one, and the first word that is not an option is the input. Example: {"shot.png", "-o",
// "out.png", "--padding", "20"} gives padding 20 and the defaults for everything else.
ParseResult parseArguments(const QStringList &arguments)
{
    BeautifyOptions options;
    // Collected only to list the choices in the unknown-background message.
    QStringList presetNames;
    for (BackgroundPreset preset : allBackgroundPresets())
        presetNames.append(rawValue(preset));

    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        // Returns the next word and advances i past it, or none when the option is the last word.
        // The word is not checked for a leading dash, so "-o --no-shadow" takes "--no-shadow" as
        // the path.
        auto value = [&]() -> std::optional<QString> {
            if (i + 1 >= arguments.size())
                return std::nullopt;
            return arguments[++i];
        };
        if (argument == QLatin1String("--no-shadow")) {
            options.shadow = false;
        } else if (argument == QLatin1String("-o") || argument == QLatin1String("--output")) {
            const auto path = value();
            if (!path || path->isEmpty())
                return failure(QStringLiteral("-o needs an output file"));
            options.output = *path;
        } else if (argument == QLatin1String("--background")) {
            const auto name = value();
            // A missing value and an unknown name both fail here; for a missing value the message
            // shows an empty name.
            const auto preset = name ? backgroundPresetFromRawValue(*name) : std::nullopt;
            if (!preset) {
                return failure(QStringLiteral("unknown background '%1' (use %2)")
                                   .arg(name.value_or(QString()), presetNames.join(QStringLiteral(", "))));
            }
            options.background = *preset;
        } else if (argument == QLatin1String("--padding") || argument == QLatin1String("--corner-radius")) {
            // The two options share one check; padding picks both the bound and the field to set.
            // For example, "--corner-radius 50" fails because 50 exceeds 40.
            const bool padding = argument == QLatin1String("--padding");
            const double maximum = padding ? maximumPadding : maximumCornerRadius;
            const auto text = value();
            const auto number = text ? parseNumber(*text) : std::nullopt;
            if (!number || *number < 0 || *number > maximum)
                return failure(QStringLiteral("%1 needs a number from 0 to %2").arg(argument).arg(maximum));
            (padding ? options.padding : options.cornerRadius) = *number;
        } else if (argument == QLatin1String("--scale")) {
            const auto text = value();
            const auto number = text ? parseNumber(*text) : std::nullopt;
            // Values below 1 are refused, the same floor that recordedScale applies to a scale
            // read from the file.
            if (!number || *number < 1 || *number > maximumScale)
                return failure(QStringLiteral("--scale needs a number from 1 to %1").arg(maximumScale));
            options.scale = *number;
        } else if (argument.startsWith(QLatin1Char('-')) && argument.size() > 1) {
            return failure(QStringLiteral("unknown beautify option '%1'").arg(argument));
        } else if (options.input.isEmpty()) {
            options.input = argument;
        } else {
            return failure(QStringLiteral("beautify takes one input image"));
        }
    }
    if (options.input.isEmpty())
        return failure(QStringLiteral("beautify needs an input image"));
    if (options.output.isEmpty())
        return failure(QStringLiteral("beautify needs an output file: -o OUTPUT.png"));
    return ParseResult {options, {}};
}

// The pHYs chunk of a PNG file, in pixels per metre; none when absent.
std::optional<quint32> pngPixelsPerMetre(const QByteArray &file)
{
    // The fixed eight-byte signature that every PNG file begins with; chunks start right after it.
    static const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    if (!file.startsWith(signature))
        return std::nullopt;
    // pHYs must come before the image data.
    for (qsizetype at = signature.size(); at + 8 <= file.size();) {
        const quint32 length = qFromBigEndian<quint32>(file.constData() + at);
        const QByteArray type = file.mid(at + 4, 4);
        if (type == "IDAT" || type == "IEND")
            return std::nullopt;
        // A pHYs body holds two 4-byte values (X and Y pixels per unit) and a 1-byte unit. Only
        // the X value is returned.
        if (type == "pHYs" && length == 9) {
            const QByteArray body = file.mid(at + 8, 9);
            if (body.size() != 9 || body[8] != 1) // unit 1: metre
                return std::nullopt;
            return qFromBigEndian<quint32>(body.constData());
        }
        // Skips the chunk header, body and CRC. Example: a 13-byte IHDR at offset 8 moves at to 8
        // + 8 + 13 + 4 = 33.
        at += 8 + qsizetype(length) + 4;
    }
    return std::nullopt;
}

// Writes every failure message to standard error, converted to the local encoding and prefixed
// with the program name.
void printError(const QString &message)
{
    std::fprintf(stderr, "velkin-snap: %s\n", message.toLocal8Bit().constData());
}

// The steps are ordered so the output is left untouched on every failure. The output path is
// checked before anything is read, and the file is written only after the PNG has been made.
int beautify(const BeautifyOptions &options)
{
    // Nothing but a regular file is replaced: not a device, a FIFO or a
    // folder that a link leads to.
    if (const QString problem = replaceableFileProblem(options.output); !problem.isEmpty()) {
        printError(QStringLiteral("cannot write '%1': %2").arg(options.output, problem));
        return 2;
    }
    // Read once, and only from a regular file: a FIFO would wait for a
    // writer, a device could go on for ever.
    const RegularFileRead input = readRegularFile(options.input, maximumInputFileSize, LinksToFiles::followed);
    if (input.status != RegularFileRead::Status::read) {
        printError(
            QStringLiteral("cannot read '%1': %2")
                .arg(options.input,
                    input.status == RegularFileRead::Status::missing ? QStringLiteral("no such file") : input.problem));
        return 2;
    }
    // The decoder reads the bytes already in memory, so the file is opened only once, and the same
    // bytes also feed recordedScale.
    QBuffer buffer;
    buffer.setData(input.bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Applies the orientation the file records, such as an EXIF rotation, so the snap holds the
    // image as it should be shown.
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull()) {
        printError(QStringLiteral("cannot read '%1': %2").arg(options.input, reader.errorString()));
        return 2;
    }

    Snap snap;
    snap.id = QUuid::createUuid();
    snap.createdAt = QDateTime::currentDateTime();
    snap.image = image;
    // value_or evaluates recordedScale even when --scale was given; the given value still wins.
    snap.scale = options.scale.value_or(recordedScale(input.bytes, image));
    EditorModel model(snap);
    model.setBackground(options.background);
    model.setPadding(options.padding);
    model.setCornerRadius(options.cornerRadius);
    model.setShadowEnabled(options.shadow);

    // Multiplies the canvas size in points by the scale to get pixels. Example: a 1000 x 600
    // canvas at scale 2 is 2000 x 1200, or 2.4 million pixels, well under the limit.
    const QSizeF canvas = model.canvasSize() * snap.scale;
    const qint64 width = std::llround(canvas.width());
    const qint64 height = std::llround(canvas.height());
    // Checked before pngData runs, so an oversized request fails before the finished image is
    // made.
    if (width * height > maximumFinishedPixels) {
        printError(QStringLiteral("cannot render '%1': the finished image would be %2 x %3 pixels, more than %4")
                       .arg(options.input)
                       .arg(width)
                       .arg(height)
                       .arg(maximumFinishedPixels));
        return 2;
    }

    // pngData returns an optional, so rendering can still fail below the pixel limit; that case
    // gets its own message.
    const std::optional<QByteArray> png = pngData(model);
    if (!png) {
        printError(QStringLiteral("cannot render '%1': the image is too large").arg(options.input));
        return 2;
    }
    // writeFileAtomically returns an error message, or none on success.
    if (const std::optional<QString> error = writeFileAtomically(options.output, *png)) {
        printError(QStringLiteral("cannot write '%1': %2").arg(options.output, *error));
        return 2;
    }
    return 0;
}

} // namespace

// A PNG's resolution comes only from its own pHYs chunk; a file that starts like a PNG but has no
// usable pHYs gives 1, whatever the decoder reports. For other formats, the decoder's resolution
// counts only when it differs from the one a new QImage reports. Example: 5669 pixels per metre
// gives 5669 × 0.0254 / 72 = 1.99986, which rounds to hundredths as 2.
double recordedScale(const QByteArray &file, const QImage &decoded)
{
    double pixelsPerMetre = 0;
    if (const auto png = pngPixelsPerMetre(file)) {
        pixelsPerMetre = *png;
    } else if (!file.startsWith("\x89PNG")) {
        // Other readers fill in a default when the file records nothing;
        // only a resolution that differs from that default is the file's.
        const int fallback = QImage(1, 1, QImage::Format_ARGB32).dotsPerMeterX();
        if (!decoded.isNull() && decoded.dotsPerMeterX() != fallback)
            pixelsPerMetre = decoded.dotsPerMeterX();
    }
    if (pixelsPerMetre <= 0)
        return 1;
    const double scale = std::round(pixelsPerMetre * 0.0254 / 72 * 100) / 100;
    // Resolutions under 72 per inch give a scale below 1, and max lifts it to 1. For example, 1000
    // pixels per metre is about 25 per inch, a scale of 0.35, so the result is 1.
    return std::max(1.0, scale);
}

int runBeautifyCommand(const QStringList &arguments)
{
    // Parsing comes first, so a usage error is reported before any application object is created.
    const ParseResult parsed = parseArguments(arguments);
    if (!parsed.options) {
        printError(parsed.error);
        return 2;
    }
    // Painting text and images needs a GUI application object, never a
    // display: run on the offscreen platform when nothing is set up yet.
    std::unique_ptr<QGuiApplication> app;
    if (!QCoreApplication::instance()) {
        // These are static because QGuiApplication requires argc and argv to stay valid for as
        // long as it lives. argc counts three words and leaves out the null terminator.
        static int argc = 3;
        static char name[] = "velkin-snap";
        static char platformOption[] = "-platform";
        static char platform[] = "offscreen";
        static char *argv[] = {name, platformOption, platform, nullptr};
        // app is destroyed when this function returns, after beautify has finished. An application
        // that already exists is used as it is.
        app = std::make_unique<QGuiApplication>(argc, argv);
    }
    return beautify(*parsed.options);
}

} // namespace velkin
