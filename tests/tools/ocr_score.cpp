// Scores a text recogniser on a sample folder (NAME.png with NAME.txt, an empty
// NAME.txt for an image without text): character and word error rates over
// the text samples, text reported on text-free ones, and run times.
//
//   ocr_score [--repeat N] FOLDER -- COMMAND [ARG...]
//
// COMMAND runs once per image (N times with --repeat, for timing) with "{}" in
// its arguments replaced by the image's path, or the path appended when there
// is no "{}". Its standard output is the recognised text.

#include "ocr_scoring.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QProcess>

#include <algorithm>
#include <cstdio>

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

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    int repeat = 1;
    if (arguments.size() >= 2 && arguments.first() == QLatin1String("--repeat")) {
        repeat = std::max(1, arguments.at(1).toInt());
        arguments = arguments.mid(2);
    }
    const qsizetype separator = arguments.indexOf(QStringLiteral("--"));
    if (separator != 1 || arguments.size() < 3) {
        std::fprintf(stderr, "usage: ocr_score [--repeat N] FOLDER -- COMMAND [ARG...]\n");
        return 2;
    }
    const QDir folder(arguments.first());
    const QString program = arguments.at(2);
    const QStringList programArguments = arguments.mid(3);

    ocrscore::Errors total;
    int textFree = 0, textFreeWithText = 0, failures = 0;
    std::vector<double> times, timesPerMegapixel;
    const QStringList images = folder.entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
    for (const QString &name : images) {
        const QString image = folder.filePath(name);
        QFile expectedFile(folder.filePath(name.chopped(4) + QStringLiteral(".txt")));
        if (!expectedFile.open(QIODevice::ReadOnly))
            continue;
        const QString expected = QString::fromUtf8(expectedFile.readAll());
        const QSize size = QImageReader(image).size();
        const double megapixels = double(size.width()) * size.height() / 1e6;

        Run run;
        for (int i = 0; i < repeat; ++i) {
            run = runOnce(program, programArguments, image);
            if (!run.ok)
                break;
            times.push_back(run.seconds);
            timesPerMegapixel.push_back(run.seconds / megapixels);
        }
        if (!run.ok) {
            ++failures;
            std::printf("%-28s FAILED\n", qPrintable(name));
            continue;
        }
        if (ocrscore::normalized(expected).isEmpty()) {
            ++textFree;
            const QString found = ocrscore::normalized(run.output);
            if (!found.isEmpty())
                ++textFreeWithText;
            std::printf("%-28s no text expected: %s  %.2f s\n", qPrintable(name),
                found.isEmpty() ? "none reported" : qPrintable(QStringLiteral("reported \"%1\"").arg(found.left(40))),
                run.seconds);
            continue;
        }
        const ocrscore::Errors errors = ocrscore::score(run.output, expected);
        total += errors;
        std::printf("%-28s CER %6.2f%%  WER %6.2f%%  %.2f s\n", qPrintable(name), 100 * errors.characterErrorRate(),
            100 * errors.wordErrorRate(), run.seconds);
    }
    std::printf("\ncharacter error rate  %.2f%% (%lld edits / %lld characters)\n", 100 * total.characterErrorRate(),
        static_cast<long long>(total.characterEdits), static_cast<long long>(total.characters));
    std::printf("word error rate       %.2f%% (%lld edits / %lld words)\n", 100 * total.wordErrorRate(),
        static_cast<long long>(total.wordEdits), static_cast<long long>(total.words));
    std::printf("text-free images with text reported: %d of %d\n", textFreeWithText, textFree);
    std::printf("median time per image %.3f s, per megapixel %.3f s (%zu runs)\n", median(times),
        median(timesPerMegapixel), times.size());
    if (failures)
        std::printf("failed runs: %d\n", failures);
    return failures ? 1 : 0;
}
