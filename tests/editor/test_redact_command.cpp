/*
 * Tests the redact subcommand by calling runRedactCommand in-process with a fake word recogniser
 * that returns fixed lines of words, and captures its standard output and error in buffers. Input
 * images are coloured stripes saved to temporary directories. This lets pixelated areas be told
 * apart from untouched ones and compared pixel by pixel with the editor's own pixellate result.
 * Failure rows turn placeholders into real paths, including a named pipe, then check the exit
 * status, the single error line and that nothing was written. A last test, skipped unless an
 * environment variable names the built binary, runs it as a separate process on drawn text.
 */
#include "editor/pixellation.h"
#include "editor/redact_command.h"
#include "fakes/fake_word_recognizer.h"

#include <QBuffer>
#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace velkin;
using Outcome = TextRecognizer::Result::Outcome;

namespace {

// Stripes in every colour, so that pixelated blocks differ from what they cover.
QImage stripes(QSize size)
{
    // Red steps by 37 with x, green by 11 with y, and blue cycles with x + y every 7 pixels, so
    // any two horizontal or vertical neighbours differ.
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb((x * 37) % 256, (y * 11) % 256, ((x + y) % 7) * 36));
    }
    return image;
}

RecognizedWord word(const char *text, QRect box)
{
    // The third value, 90, is the same for every word here.
    return RecognizedWord {QString::fromUtf8(text), box, 90};
}

// "Card 4111 1111 1111 1111" and "mail bob@example.org" on a 400 × 120 image.
QList<RecognizedLine> cardAndMail()
{
    // Word boxes are 16 px high. The card's four groups span x 60 to 250 at y 20, the address
    // spans x 60 to 210 at y 70, and the labels sit at x 10 to 50.
    return {
        {word("Card", QRect(10, 20, 40, 16)), word("4111", QRect(60, 20, 40, 16)), word("1111", QRect(110, 20, 40, 16)),
            word("1111", QRect(160, 20, 40, 16)), word("1111", QRect(210, 20, 40, 16))},
        {word("mail", QRect(10, 70, 40, 16)), word("bob@example.org", QRect(60, 70, 150, 16))}};
}

struct Run
{
    // Defaults to -1, which none of the statuses these tests expect (0, 1, 2) use.
    int status = -1;
    QString out;
    QString err;
};

Run redact(const QStringList &arguments, const TextRecognizer &recognizer)
{
    // The command writes to in-memory buffers instead of real streams, so each run's output can be
    // read back whole.
    QByteArray out, err;
    QBuffer outBuffer(&out), errBuffer(&err);
    outBuffer.open(QIODevice::WriteOnly);
    errBuffer.open(QIODevice::WriteOnly);
    const int status = runRedactCommand(arguments, recognizer, &outBuffer, &errBuffer);
    // Standard output is decoded as UTF-8 and standard error in the local 8-bit encoding.
    return {status, QString::fromUtf8(out), QString::fromLocal8Bit(err)};
}

} // namespace

// `velkin-snap redact`: what it writes, what it lists, and when it writes
// nothing.
class TestRedactCommand : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs with -o only and compares the written file with the original and with the editor's
    // pixellation of it.
    void pixelatesEachFindingAndNothingElse()
    {
        QTemporaryDir dir;
        const QString input = dir.filePath(QStringLiteral("in.png"));
        const QString output = dir.filePath(QStringLiteral("out.png"));
        const QImage original = stripes(QSize(400, 120));
        QVERIFY(original.save(input));
        // The fake recogniser reports a finished recognition with the card and address lines.
        const FakeWordRecognizer recognizer({Outcome::finished, cardAndMail()});

        // With -o and no --list, the command writes the image and prints nothing on either stream.
        const Run run = redact({input, QStringLiteral("-o"), output}, recognizer);
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out, QString());
        QCOMPARE(run.err, QString());
        const QImage written = QImage(output).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(written.size(), original.size());
        // The expected blocks are the editor's pixellation of the whole original, with a block
        // size taken from the image width, so matching them shows the same block size and
        // alignment. (57, 17) and (252, 38) sit in the 5 px margin at the corners of the card box,
        // which spans 55 to 254 across and 15 to 40 down. (255, 28) lies just past its right edge.
        const QImage blocks
            = pixellate(original, pixellationBlockSize(original.width()))->convertToFormat(QImage::Format_RGB32);
        // The card's digits and the address, with a little room around the
        // words (5 px for words 16 px high), show the editor's blocks.
        for (const QPoint point : {QPoint(57, 17), QPoint(130, 28), QPoint(252, 38), QPoint(57, 67), QPoint(212, 88)})
            QCOMPARE(written.pixel(point), blocks.pixel(point));
        // The labels and everything else are untouched.
        for (const QPoint point : {QPoint(30, 28), QPoint(30, 78), QPoint(300, 60), QPoint(255, 28), QPoint(130, 50)})
            QCOMPARE(written.pixel(point), original.pixel(point));
        // Sample points could agree with the original by chance, so the image as a whole must also
        // differ.
        QVERIFY(written != original);
    }

    void listsKindBoxAndMaskedText()
    {
        QTemporaryDir dir;
        const QString input = dir.filePath(QStringLiteral("in.png"));
        QVERIFY(stripes(QSize(400, 120)).save(input));
        const FakeWordRecognizer recognizer({Outcome::finished, cardAndMail()});

        Run run = redact({input, QStringLiteral("--list")}, recognizer);
        QCOMPARE(run.status, 0);
        // Each line holds the kind, the box as x,y wxh and the masked text, separated by tabs. The
        // card box is the union of the digit groups (60..250 by 20..36) grown by 5 px on each
        // side: 55,15 200x26. The card keeps its last group and spaces. The address shows 11 stars
        // for the 11 characters of 'bob@example' and keeps '.org'.
        QCOMPARE(run.out,
            QStringLiteral("card\t55,15 200x26\t**** **** **** 1111\n"
                           "email\t55,65 160x26\t***********.org\n"));
        QCOMPARE(run.err, QString());

        // --kinds limits the listing to the named kinds, so only the email line remains.
        run = redact({input, QStringLiteral("--list"), QStringLiteral("--kinds"), QStringLiteral("email")}, recognizer);
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out, QStringLiteral("email\t55,65 160x26\t***********.org\n"));
    }

    void onlyTheKindsAskedForArePixelated()
    {
        QTemporaryDir dir;
        const QString input = dir.filePath(QStringLiteral("in.png"));
        const QString output = dir.filePath(QStringLiteral("out.png"));
        const QImage original = stripes(QSize(400, 120));
        QVERIFY(original.save(input));
        const FakeWordRecognizer recognizer({Outcome::finished, cardAndMail()});
        const Run run = redact(
            {input, QStringLiteral("--kinds"), QStringLiteral("email"), QStringLiteral("-o"), output}, recognizer);
        QCOMPARE(run.status, 0);
        const QImage written = QImage(output).convertToFormat(QImage::Format_RGB32);
        // (130, 28) lies in the card's digits and (130, 78) in the address; with only email asked
        // for, only the second changes.
        QCOMPARE(written.pixel(130, 28), original.pixel(130, 28));
        QVERIFY(written.pixel(130, 78) != original.pixel(130, 78));
    }

    void failuresWriteNothing_data()
    {
        QTest::addColumn<QStringList>("arguments"); // {in}, {out} and so on stand for the files
        QTest::addColumn<int>("outcome"); // of recognition
        // In these rows, 1 is for recognition outcomes and 2 for argument and file errors.
        QTest::addColumn<int>("status");
        // says is a substring expected in standard error, with the same placeholders as the
        // arguments.
        QTest::addColumn<QString>("says");
        const int finished = int(Outcome::finished);
        QTest::newRow("recognition failed")
            << QStringList {"{in}", "-o", "{out}"} << int(Outcome::failed) << 1 << "text recognition of '{in}' failed";
        QTest::newRow("recognition timed out") << QStringList {"{in}", "-o", "{out}"} << int(Outcome::timedOut) << 1
                                               << "text recognition of '{in}' timed out";
        QTest::newRow("no output file") << QStringList {"{in}"} << finished << 2 << "needs an output file";
        // -o as the last argument has no file to take.
        QTest::newRow("-o without a file") << QStringList {"{in}", "-o"} << finished << 2 << "-o needs an output file";
        QTest::newRow("no input") << QStringList {"-o", "{out}"} << finished << 2 << "needs an input image";
        QTest::newRow("two inputs") << QStringList {"{in}", "{in}", "-o", "{out}"} << finished << 2
                                    << "one input image";
        // The message lists the accepted kinds, so a change to the kinds changes this row.
        QTest::newRow("unknown kind") << QStringList {"{in}", "-o", "{out}", "--kinds", "email,cookie"} << finished << 2
                                      << "unknown kind 'cookie' (use email,phone,card,iban,ip,token,key,password)";
        // A list of nothing but commas counts as empty.
        QTest::newRow("empty kinds") << QStringList {"{in}", "-o", "{out}", "--kinds", ","} << finished << 2
                                     << "--kinds needs a list of kinds";
        QTest::newRow("unknown option") << QStringList {"{in}", "-o", "{out}", "--blur"} << finished << 2
                                        << "unknown redact option '--blur'";
        // Naming the input as the output is refused with status 2, before recognition.
        QTest::newRow("output is the input")
            << QStringList {"{in}", "-o", "{in}"} << finished << 2 << "must not be the input";
        QTest::newRow("missing input") << QStringList {"{missing}", "-o", "{out}"} << finished << 2
                                       << "cannot read image '{missing}': no such file";
        // The named pipe created below is refused as input, as not a regular file, and in the next
        // row as output.
        QTest::newRow("input is a pipe") << QStringList {"{pipe}", "-o", "{out}"} << finished << 2
                                         << "cannot read image '{pipe}': not a regular file";
        QTest::newRow("output is a pipe")
            << QStringList {"{in}", "-o", "{pipe}"} << finished << 2 << "cannot write '{pipe}'";
        QTest::newRow("input is not an image")
            << QStringList {"{notes}", "-o", "{out}"} << finished << 2 << "cannot read image '{notes}'";
    }

    // Each row runs in a fresh temporary directory holding an input image, a non-image file and a
    // named pipe.
    void failuresWriteNothing()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, outcome);
        QFETCH(int, status);
        QFETCH(QString, says);
        QTemporaryDir dir;
        const QString input = dir.filePath(QStringLiteral("in.png"));
        const QString output = dir.filePath(QStringLiteral("out.png"));
        // notes.png holds plain text, so it exists as a regular file but does not decode as an
        // image.
        const QString notes = dir.filePath(QStringLiteral("notes.png"));
        QVERIFY(stripes(QSize(400, 120)).save(input));
        QFile file(notes);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not pixels");
        file.close();
        const QString pipe = dir.filePath(QStringLiteral("pipe"));
        // mkfifo makes a named pipe with owner-only read and write. Every row creates it, so the
        // check below that it survives applies to every row.
        QCOMPARE(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        // Maps placeholders to paths; {missing} names a file that is never created.
        const QMap<QString, QString> files {{"{in}", input}, {"{out}", output}, {"{notes}", notes}, {"{pipe}", pipe},
            {"{missing}", dir.filePath(QStringLiteral("missing.png"))}};
        // Arguments that are not placeholders, such as -o, fall through value()'s default
        // unchanged.
        for (QString &argument : arguments)
            argument = files.value(argument, argument);
        // The expected message gets the same paths, so it matches what the command prints.
        for (auto it = files.begin(); it != files.end(); ++it)
            says.replace(it.key(), it.value());

        // The recognition outcome comes from the row; the words are the card and address lines
        // either way.
        const FakeWordRecognizer recognizer({Outcome(outcome), cardAndMail()});
        const Run run = redact(arguments, recognizer);
        QCOMPARE(run.status, status);
        QVERIFY2(run.err.contains(says), qPrintable(run.err));
        // Exactly one newline, so a failure is reported as a single line.
        QCOMPARE(run.err.count(QLatin1Char('\n')), 1);
        QCOMPARE(run.out, QString());
        // No row may leave an output file, including those where recognition ran and failed.
        QVERIFY(!QFile::exists(output));
        // Zero-initialised here and filled in by stat below.
        struct stat pipeAfter
        {
        };
        QCOMPARE(::stat(QFile::encodeName(pipe).constData(), &pipeAfter), 0);
        // The pipe must still be a FIFO, so no write to it replaced it with a regular file.
        QVERIFY2(S_ISFIFO(pipeAfter.st_mode), "the pipe was replaced");
        // Arguments are checked before anything is recognised.
        QCOMPARE(recognizer.requests(), status == 2 ? 0 : 1);
    }

    // The real command with the real recogniser on drawn text.
    void endToEnd()
    {
        // Without the binary's path there is nothing to run, so the test is skipped rather than
        // failed.
        if (qEnvironmentVariable("VELKIN_SNAP_BINARY").isEmpty())
            QSKIP("VELKIN_SNAP_BINARY is not set");
        QTemporaryDir dir;
        const QString input = dir.filePath(QStringLiteral("chat.png"));
        const QString output = dir.filePath(QStringLiteral("redacted.png"));
        // White background with dark grey text, so ink reads dark and the background light in the
        // brightness checks below.
        QImage image(640, 160, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setPen(QColor(30, 30, 30));
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(16);
        painter.setFont(font);
        // drawText puts the baseline at the given y, so each line's box starts ascent pixels above
        // 40, 90 or 140.
        painter.drawText(20, 40, QStringLiteral("Please charge my card 4111 1111 1111 1111 today."));
        painter.drawText(20, 90, QStringLiteral("Thanks, the meeting moved to Thursday afternoon."));
        painter.drawText(20, 140, QStringLiteral("Reply to jane.doe@example.com when done."));
        painter.end();
        QVERIFY(image.save(input));

        QProcess process;
        process.start(qEnvironmentVariable("VELKIN_SNAP_BINARY"),
            {QStringLiteral("redact"), input, QStringLiteral("-o"), output, QStringLiteral("--list")});
        // Allows up to 60 seconds for recognition. -o and --list together both write the image and
        // print the findings.
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitCode(), 0);
        const QString listed = QString::fromUtf8(process.readAllStandardOutput());
        QCOMPARE(QString::fromLocal8Bit(process.readAllStandardError()), QString());
        // Two findings are expected: the card in the first sentence and the address in the third,
        // with none from the middle sentence.
        const QStringList lines = listed.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        // Only the kind and the masked end are checked, since real boxes depend on the font and
        // the recogniser.
        QVERIFY2(
            lines[0].startsWith(QLatin1String("card\t")) && lines[0].endsWith(QLatin1String("\t**** **** **** 1111")),
            qPrintable(listed));
        QVERIFY2(lines[1].startsWith(QLatin1String("email\t")) && lines[1].endsWith(QLatin1String(".com")),
            qPrintable(listed));
        // The listing must not leak the digits or the address's local part.
        QVERIFY(!listed.contains(QLatin1String("4111 1111")) && !listed.contains(QLatin1String("jane")));

        // Ink of the secrets is gone: no pixel there is as dark as text; the
        // sentence between them is untouched.
        const QImage written = QImage(output).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(written.size(), image.size());
        // Returns the lowest grey level in the rectangle, including its right and bottom edges.
        const auto darkest = [&](const QImage &in, QRect area) {
            int minimum = 255;
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    minimum = std::min(minimum, qGray(in.pixel(x, y)));
            return minimum;
        };
        const QFontMetrics metrics(font);
        // The card box is measured with the same font: it starts after the advance of the words
        // before it and spans the digits' advance by the font's height.
        const int cardLeft = 20 + metrics.horizontalAdvance(QStringLiteral("Please charge my card "));
        const QRect card(cardLeft, 40 - metrics.ascent(),
            metrics.horizontalAdvance(QStringLiteral("4111 1111 1111 1111")), metrics.height());
        // The original must have dark ink there, or the check after redaction would prove nothing.
        QVERIFY(darkest(image, card) < 100);
        // After redaction no pixel in the card box is darker than 150, so the strokes of the
        // digits are gone.
        QVERIFY2(darkest(written, card) > 150, qPrintable(QString::number(darkest(written, card))));
        // The first 400 px of the middle sentence must be identical to the original, pixel for
        // pixel.
        const QRect middle(20, 90 - metrics.ascent(), 400, metrics.height());
        for (int y = middle.top(); y <= middle.bottom(); ++y)
            for (int x = middle.left(); x <= middle.right(); ++x)
                QCOMPARE(written.pixel(x, y), image.pixel(x, y));
    }
};

// Unlike a GUI-less main, this sets up the gui application that QFont metrics and QPainter text
// drawing in endToEnd rely on.
QTEST_MAIN(TestRedactCommand)
#include "test_redact_command.moc"
