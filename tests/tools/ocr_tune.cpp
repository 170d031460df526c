// Runs the recognition in this process with chosen preparation settings on
// sample folders (NAME.png with NAME.txt), for tuning: error rates per kind
// of screen, text on text-free images, and every word the line rule left
// out that the expected text holds (there must be none).
//
//   ocr_tune [--letter-height PX] [--maximum-upscale F] [--rule-length PX] [--dump FOLDER] [-v] FOLDER...
//
// Run with OMP_THREAD_LIMIT=1 (it re-executes itself with it otherwise).

#include "ocr_scoring.h"
#include "recognition/tesseract/tesseract_text_recognizer.h"
#include "support/thread_limit.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>

#include <cstdio>
#include <map>

using namespace velkin;

int main(int argc, char **argv)
{
    // Done before the application object is built and before any recognition runs.
    ensureThreadLimitEnvironment(argv);
    QCoreApplication app(argc, argv);
    // Drops the program name, so only options and folder names remain.
    QStringList arguments = QCoreApplication::arguments().mid(1);
    TesseractTextRecognizer::Settings settings;
    bool verbose = false;
    QString dump; // a folder for the prepared pages
    QStringList folders;
    // An option given as the last argument, with no value after it, falls through to the final
    // branch and is taken as a folder name, as is any unknown option; for example "ocr_tune
    // samples --dump" reads "--dump" as a second folder.
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        if (a == QLatin1String("--letter-height") && i + 1 < arguments.size())
            settings.preparation.letterHeight = arguments.at(++i).toDouble();
        else if (a == QLatin1String("--maximum-upscale") && i + 1 < arguments.size())
            settings.preparation.maximumUpscale = arguments.at(++i).toDouble();
        else if (a == QLatin1String("--rule-length") && i + 1 < arguments.size())
            settings.preparation.ruleLength = arguments.at(++i).toInt();
        else if (a == QLatin1String("--dump") && i + 1 < arguments.size())
            dump = arguments.at(++i);
        else if (a == QLatin1String("-v"))
            verbose = true;
        else
            folders.append(a);
    }
    // Exit code 2 when nothing was named to scan.
    if (folders.isEmpty()) {
        std::fprintf(stderr,
            "usage: ocr_tune [--letter-height PX] [--maximum-upscale F] [--rule-length PX] [-v] "
            "FOLDER...\n");
        return 2;
    }
    // One recognizer with the settings fixed above serves every folder and every sample.
    const TesseractTextRecognizer recognizer(settings);
    for (const QString &folderName : folders) {
        const QDir folder(folderName);
        // These counters start again for each folder, so each folder gets its own summary line.
        ocrscore::Errors total;
        std::map<QString, ocrscore::Errors> kinds;
        int textFree = 0, textFreeWithText = 0, lostWords = 0;
        QElapsedTimer timer;
        timer.start();
        // Sorting by name keeps the report in the same order from run to run.
        for (const QString &name : folder.entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name)) {
            // chopped(4) strips ".png", so "term-01.png" pairs with "term-01.txt"; a PNG without
            // its text file is skipped and counted nowhere.
            QFile file(folder.filePath(name.chopped(4) + QStringLiteral(".txt")));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString expected = QString::fromUtf8(file.readAll());
            // The dump prepares the image again with the same preparation settings, separately
            // from readLines, and saves it under the sample's own file name.
            if (!dump.isEmpty())
                prepareForRecognition(QImage(folder.filePath(name)), settings.preparation)
                    .image.save(dump + '/' + name);
            // A failed read is reported and the sample is left out of every count.
            const auto raw = recognizer.readLines(QImage(folder.filePath(name)));
            if (!raw) {
                std::printf("%s: FAILED\n", qPrintable(name));
                continue;
            }
            const QStringList kept = textLines(*raw);
            const QString text = kept.join(QLatin1Char('\n'));
            // Words left out by the line rule that the reader would miss.
            const QStringList expectedWords = ocrscore::normalized(expected).split(QRegularExpression("\\s+"));
            const QStringList keptWords = text.split(QRegularExpression("\\s+"));
            for (const RecognizedLine &line : *raw) {
                for (const RecognizedWord &word : line) {
                    const QString w = word.text.trimmed();
                    if (!w.isEmpty() && !keptWords.contains(w) && expectedWords.contains(w)) {
                        ++lostWords;
                        std::printf("%s: lost real word \"%s\"\n", qPrintable(name), qPrintable(w));
                    }
                }
            }
            // Samples whose expected text normalises to nothing are never scored, so they do not
            // move the error rates. Any text kept on them is printed along with every raw word's
            // confidence and its box as width x height + x + y.
            if (ocrscore::normalized(expected).isEmpty()) {
                ++textFree;
                if (!ocrscore::normalized(text).isEmpty()) {
                    ++textFreeWithText;
                    std::printf("%s: text on a text-free image: %s\n", qPrintable(name), qPrintable(text.left(60)));
                    for (const RecognizedLine &line : *raw)
                        for (const RecognizedWord &word : line)
                            std::printf("   \"%s\" %.0f %dx%d+%d+%d\n", qPrintable(word.text), word.confidence,
                                word.box.width(), word.box.height(), word.box.x(), word.box.y());
                }
                continue;
            }
            const ocrscore::Errors errors = ocrscore::score(text, expected);
            total += errors;
            // The kind is the base name up to the first '-', so "terminal-03.png" adds to
            // "terminal"; a name without '-' is a kind of its own.
            kinds[name.chopped(4).section(QLatin1Char('-'), 0, 0)] += errors;
            if (verbose) {
                std::printf("%-36s CER %6.2f%%\n", qPrintable(name), 100 * errors.characterErrorRate());
                // The recognised text is printed only above a 3% character error rate.
                if (errors.characterErrorRate() > 0.03)
                    std::printf("%s\n", qPrintable(text));
            }
        }
        // The time covers reading, dumping and recognition for the whole folder.
        std::printf("== %s: CER %.2f%% (%lld / %lld), WER %.2f%%, text-free with text %d of %d, lost words %d, "
                    "%.1f s\n",
            qPrintable(folderName), 100 * total.characterErrorRate(), static_cast<long long>(total.characterEdits),
            static_cast<long long>(total.characters), 100 * total.wordErrorRate(), textFreeWithText, textFree,
            lostWords, timer.elapsed() / 1000.0);
        // std::map lists the kinds in alphabetical order.
        for (const auto &[kind, errors] : kinds)
            std::printf("   %-10s CER %6.2f%%\n", qPrintable(kind), 100 * errors.characterErrorRate());
    }
    return 0;
}
