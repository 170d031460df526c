// Scores finding sensitive text on samples made by make_sensitive_samples:
// how many planted secrets are fully covered by the findings' boxes, how many
// findings cover nothing planted (false ones), per kind; and, with --time,
// how long finding takes against the snap's own text recognition on the same
// worker.
//
//   sensitive_score WORKER [-v] [--time N] FOLDER...
//
// WORKER is the recognition worker (build/src/app/velkin-snap-ocr-worker).
// -v prints every miss and every false finding (masked).

#include "recognition/worker_text_recognizer.h"
#include "sensitive/sensitive_text_finder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>

#include <algorithm>
#include <cstdio>
#include <map>

using namespace velkin;

namespace {

// One planted secret from a sample's truth file, with its kind and one or more boxes.
struct Planted
{
    QString kind;
    QList<QRect> rects;
};

// Each line is read as "KIND<tab>x,y,w,h;x,y,w,h". A line without exactly two tab fields is
// skipped, and a box without four numbers is dropped. A missing file gives an empty list, so the
// sample then has no secrets.
QList<Planted> readTruth(const QString &path)
{
    QList<Planted> planted;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return planted;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() != 2)
            continue;
        Planted secret {QString::fromUtf8(fields[0]), {}};
        for (const QByteArray &box : fields[1].split(';')) {
            const QList<QByteArray> n = box.split(',');
            if (n.size() == 4)
                secret.rects.append(QRect(n[0].toInt(), n[1].toInt(), n[2].toInt(), n[3].toInt()));
        }
        planted.append(secret);
    }
    return planted;
}

// Checks pixel by pixel that every point of rect lies inside some finding's box, so several
// findings may cover it together. The cost is the rect's area times the number of findings; a
// 100x20 rect checks up to 2000 points.
bool covered(const QRect &rect, const QList<SensitiveFinding> &findings)
{
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QPoint point(x, y);
            if (std::none_of(findings.begin(), findings.end(),
                    [&](const SensitiveFinding &finding) { return finding.box.contains(point); }))
                return false;
        }
    }
    return true;
}

// For an even count this takes the upper middle value, so {1,2,3,4} gives 3; an empty list gives
// 0.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

QString boxText(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: sensitive_score WORKER [-v] [--time N] FOLDER...\n");
        return 2;
    }
    // The first argument is the worker path. takeFirst removes it, leaving only options and
    // folders.
    const WorkerTextRecognizer recognizer({arguments.takeFirst(), {}});
    bool verbose = false;
    int repeats = 0;
    QStringList folders;
    // As with the other tool, "--time" without a value after it is taken as a folder name.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("-v"))
            verbose = true;
        else if (arguments[i] == QLatin1String("--time") && i + 1 < arguments.size())
            repeats = arguments[++i].toInt();
        else
            folders.append(arguments[i]);
    }

    for (const QString &folderName : folders) {
        const QDir folder(folderName);
        int samples = 0, secrets = 0, coveredSecrets = 0, falseFindings = 0, cleanSamples = 0, findingsOnClean = 0;
        std::map<QString, std::pair<int, int>> perKind; // covered, planted
        std::vector<double> recognition, finding;
        for (const QString &name : folder.entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name)) {
            const QImage image(folder.filePath(name));
            // The truth file is the image's base name with ".tsv".
            const QList<Planted> planted = readTruth(folder.filePath(name.chopped(4) + QStringLiteral(".tsv")));
            const TextRecognizer::WordsResult words = recognizer.recognizeWords(image);
            // A sample whose recognition fails is not counted among the samples at all.
            if (words.outcome != TextRecognizer::Result::Outcome::finished) {
                std::printf("%s: recognition failed\n", qPrintable(name));
                continue;
            }
            const QList<SensitiveFinding> findings = findSensitiveText(words.lines);
            ++samples;
            // Clean samples are known only by their file-name prefix, and every finding on them is
            // added up here.
            const bool clean = name.startsWith(QLatin1String("prose")) || name.startsWith(QLatin1String("textfree"));
            if (clean) {
                ++cleanSamples;
                findingsOnClean += int(findings.size());
            }
            for (const Planted &secret : planted) {
                ++secrets;
                ++perKind[secret.kind].second;
                // A secret counts as covered only when every one of its boxes is fully covered.
                const bool whole = std::all_of(
                    secret.rects.begin(), secret.rects.end(), [&](const QRect &r) { return covered(r, findings); });
                if (whole) {
                    ++coveredSecrets;
                    ++perKind[secret.kind].first;
                } else if (verbose) {
                    std::printf("%s: missed %s at %s\n", qPrintable(name), qPrintable(secret.kind),
                        qPrintable(boxText(secret.rects.first())));
                }
            }
            for (const SensitiveFinding &each : findings) {
                // A finding is false only when its box touches no planted box at all; partly
                // overlapping a secret is enough to count as on it.
                const bool onSecret = std::any_of(planted.begin(), planted.end(), [&](const Planted &secret) {
                    return std::any_of(secret.rects.begin(), secret.rects.end(),
                        [&](const QRect &r) { return r.intersects(each.box); });
                });
                if (!onSecret) {
                    ++falseFindings;
                    if (verbose) {
                        std::printf("%s: false %s at %s: %s\n", qPrintable(name),
                            qPrintable(sensitiveKindName(each.kind)), qPrintable(boxText(each.box)),
                            qPrintable(maskedSecret(each.text)));
                    }
                }
            }
            if (verbose) {
                // What was read, for tuning: the lines with a missed secret.
                for (const Planted &secret : planted) {
                    if (std::all_of(secret.rects.begin(), secret.rects.end(),
                            [&](const QRect &r) { return covered(r, findings); }))
                        continue;
                    for (const RecognizedLine &line : words.lines) {
                        // A line's box is the union of its word boxes, and the line is printed
                        // when that box meets the first box of a missed secret.
                        QRect box;
                        QStringList text;
                        for (const RecognizedWord &word : line) {
                            box = box.united(word.box);
                            text.append(word.text);
                        }
                        if (box.intersects(secret.rects.first()))
                            std::printf("    read: %s\n", qPrintable(text.join(' ')));
                    }
                }
            }
            // Each repeat times recognize alone, then recognizeWords together with
            // findSensitiveText. The "finding" time therefore includes its own recognition pass on
            // the same worker.
            for (int r = 0; r < repeats; ++r) {
                QElapsedTimer timer;
                timer.start();
                const TextRecognizer::Result text = recognizer.recognize(image);
                // nsecsElapsed divided by 1e6 gives milliseconds.
                recognition.push_back(timer.nsecsElapsed() / 1e6);
                timer.restart();
                const TextRecognizer::WordsResult again = recognizer.recognizeWords(image);
                const QList<SensitiveFinding> found = findSensitiveText(again.lines);
                finding.push_back(timer.nsecsElapsed() / 1e6);
                Q_UNUSED(text);
                Q_UNUSED(found);
            }
        }
        // Percentages and per-ten rates fall back to 0 when there are no secrets or no samples.
        std::printf("== %s: %d samples, %d of %d planted secrets fully covered (%.1f%%), %d false findings (%.2f per "
                    "ten samples), %d findings on %d text-free or prose samples\n",
            qPrintable(folderName), samples, coveredSecrets, secrets, secrets ? 100.0 * coveredSecrets / secrets : 0.0,
            falseFindings, samples ? 10.0 * falseFindings / samples : 0.0, findingsOnClean, cleanSamples);
        for (const auto &[kind, counts] : perKind)
            std::printf("   %-9s %d of %d\n", qPrintable(kind), counts.first, counts.second);
        // The ratio is the median finding time over the median recognition time, each taken from
        // its own list.
        if (repeats > 0) {
            std::printf("   time per image, median of %d: text recognition %.0f ms, finding sensitive text %.0f ms "
                        "(%.2f x)\n",
                repeats, median(recognition), median(finding), median(finding) / median(recognition));
        }
    }
    return 0;
}
