// Scores a text recogniser on a sample folder (NAME.png with NAME.txt, an empty
// NAME.txt for an image without text): character and word error rates over
// the text samples, text reported on text-free ones, and run times, in total
// and per kind of screen (the part of NAME before its first "-"; text-free
// images are one kind).
//
//   ocr_score [--repeat N] FOLDER -- COMMAND [ARG...] [-- COMMAND [ARG...]]...
//
// Each COMMAND runs once per image (N times with --repeat, for timing; the
// commands take turns) with "{}" in its arguments replaced by the image's
// path, or the path appended when there is no "{}". Its standard output is
// the recognised text.

#include "ocr_scoring.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <map>

namespace {

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

struct Run
{
    bool ok = false;
    QString output;
    double seconds = 0;
};

Run runOnce(const QString &program, const QStringList &arguments, const QString &image)
{
    QStringList args;
    bool placed = false;
    for (const QString &argument : arguments) {
        if (argument == QLatin1String("{}")) {
            args.append(image);
            placed = true;
        } else {
            args.append(argument);
        }
    }
    if (!placed)
        args.append(image);
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start(program, args);
    if (!process.waitForFinished(600000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    Run run;
    run.seconds = double(timer.nsecsElapsed()) / 1e9;
    run.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    run.output = QString::fromUtf8(process.readAllStandardOutput());
    return run;
}

} // namespace

struct KindTotals
{
    ocrscore::Errors errors;
    int images = 0;
    int textFreeWithText = 0;
    double seconds = 0;
};

struct Command
{
    QString program;
    QStringList arguments;
    ocrscore::Errors total;
    int textFree = 0;
    int textFreeWithText = 0;
    int failures = 0;
    std::vector<double> times;
    std::vector<double> timesPerMegapixel;
    double totalSeconds = 0; // the sum of each image's median time
    std::map<QString, KindTotals> kinds;
    QStringList details;
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    int repeat = 1;
    if (arguments.size() >= 2 && arguments.first() == QLatin1String("--repeat")) {
        repeat = std::max(1, arguments.at(1).toInt());
        arguments = arguments.mid(2);
    }
    if (arguments.size() < 3 || arguments.at(1) != QLatin1String("--")) {
        std::fprintf(stderr, "usage: ocr_score [--repeat N] FOLDER -- COMMAND [ARG...] [-- COMMAND [ARG...]]...\n");
        return 2;
    }
    const QDir folder(arguments.first());
    std::vector<Command> commands;
    for (const QString &argument : arguments.mid(1)) {
        if (argument == QLatin1String("--"))
            commands.emplace_back();
        else if (commands.back().program.isEmpty())
            commands.back().program = argument;
        else
            commands.back().arguments.append(argument);
    }
    for (const Command &command : commands) {
        if (command.program.isEmpty()) {
            std::fprintf(stderr, "ocr_score: empty command\n");
            return 2;
        }
    }

    const QStringList images = folder.entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
    for (const QString &name : images) {
        const QString image = folder.filePath(name);
        QFile expectedFile(folder.filePath(name.chopped(4) + QStringLiteral(".txt")));
        if (!expectedFile.open(QIODevice::ReadOnly))
            continue;
        const QString expected = QString::fromUtf8(expectedFile.readAll());
        const QSize size = QImageReader(image).size();
        const double megapixels = double(size.width()) * size.height() / 1e6;

        // Commands take turns on each repetition, so that a machine that is
        // busier at one moment weighs on all of them alike.
        std::vector<Run> last(commands.size());
        std::vector<std::vector<double>> imageTimes(commands.size());
        for (int i = 0; i < repeat; ++i) {
            for (size_t c = 0; c < commands.size(); ++c) {
                if (i > 0 && !last[c].ok)
                    continue;
                last[c] = runOnce(commands[c].program, commands[c].arguments, image);
                if (last[c].ok) {
                    commands[c].times.push_back(last[c].seconds);
                    commands[c].timesPerMegapixel.push_back(last[c].seconds / megapixels);
                    imageTimes[c].push_back(last[c].seconds);
                }
            }
        }
        const bool textFree = ocrscore::normalized(expected).isEmpty();
        const QString kind = textFree ? QStringLiteral("text-free") : name.chopped(4).section(QLatin1Char('-'), 0, 0);
        for (size_t c = 0; c < commands.size(); ++c) {
            Command &command = commands[c];
            const Run &run = last[c];
            KindTotals &kindTotals = command.kinds[kind];
            ++kindTotals.images;
            kindTotals.seconds += median(imageTimes[c]);
            command.totalSeconds += median(imageTimes[c]);
            char line[512];
            if (!run.ok) {
                ++command.failures;
                std::snprintf(line, sizeof line, "%-28s FAILED", qPrintable(name));
            } else if (textFree) {
                ++command.textFree;
                const QString found = ocrscore::normalized(run.output).replace(QLatin1Char('\n'), QLatin1Char(' '));
                if (!found.isEmpty()) {
                    ++command.textFreeWithText;
                    ++kindTotals.textFreeWithText;
                }
                std::snprintf(line, sizeof line, "%-28s no text expected: %s", qPrintable(name),
                    found.isEmpty() ? "none reported"
                                    : qPrintable(QStringLiteral("reported \"%1\"").arg(found.left(40))));
            } else {
                const ocrscore::Errors errors = ocrscore::score(run.output, expected);
                command.total += errors;
                kindTotals.errors += errors;
                std::snprintf(line, sizeof line, "%-28s CER %6.2f%%  WER %6.2f%%  %.2f s", qPrintable(name),
                    100 * errors.characterErrorRate(), 100 * errors.wordErrorRate(), median(imageTimes[c]));
            }
            command.details.append(QString::fromUtf8(line));
        }
    }

    int failures = 0;
    for (const Command &command : commands) {
        std::printf("== %s %s\n", qPrintable(command.program), qPrintable(command.arguments.join(QLatin1Char(' '))));
        for (const QString &line : command.details)
            std::printf("%s\n", qPrintable(line));
        const ocrscore::Errors &total = command.total;
        std::printf("character error rate  %.2f%% (%lld edits / %lld characters)\n", 100 * total.characterErrorRate(),
            static_cast<long long>(total.characterEdits), static_cast<long long>(total.characters));
        std::printf("word error rate       %.2f%% (%lld edits / %lld words)\n", 100 * total.wordErrorRate(),
            static_cast<long long>(total.wordEdits), static_cast<long long>(total.words));
        std::printf("text-free images with text reported: %d of %d\n", command.textFreeWithText, command.textFree);
        std::printf("median time per image %.3f s, per megapixel %.3f s (%zu runs)\n", median(command.times),
            median(command.timesPerMegapixel), command.times.size());
        std::printf("total time %.2f s (sum over the images of each one's median)\n", command.totalSeconds);
        for (const auto &[kind, totals] : command.kinds) {
            if (kind == QLatin1String("text-free")) {
                std::printf("  kind %-10s %2d images  text reported on %d  %6.2f s\n", qPrintable(kind), totals.images,
                    totals.textFreeWithText, totals.seconds);
            } else {
                std::printf("  kind %-10s %2d images  CER %6.2f%% (%lld / %lld)  WER %6.2f%%  %6.2f s\n",
                    qPrintable(kind), totals.images, 100 * totals.errors.characterErrorRate(),
                    static_cast<long long>(totals.errors.characterEdits),
                    static_cast<long long>(totals.errors.characters), 100 * totals.errors.wordErrorRate(),
                    totals.seconds);
            }
        }
        if (command.failures)
            std::printf("failed images: %d\n", command.failures);
        std::printf("\n");
        failures += command.failures;
    }
    return failures ? 1 : 0;
}
