/*
 * Checks the encoding of word lines between worker and app, and where the real worker places word
 * boxes. The encoding is checked by encoding and decoding lines and comparing the result, and
 * malformed lines must decode to none rather than to partial results. Each encoded line has
 * tab-separated fields: the line number, x, y, width, height, confidence and the word text. In the
 * last test the real worker reads drawn text, and its boxes are held to the ink the font metrics
 * predict.
 */
#include "recognition/word_box_lines.h"
#include "recognition/worker_text_recognizer.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QTest>

using namespace velkin;

// Registered so both types can be QTest data columns.
Q_DECLARE_METATYPE(QList<velkin::RecognizedLine>)
Q_DECLARE_METATYPE(std::optional<QList<velkin::RecognizedLine>>)

namespace {

RecognizedWord word(const char *text, QRect box, float confidence = 90)
{
    return RecognizedWord {QString::fromUtf8(text), box, confidence};
}

bool sameLines(const QList<RecognizedLine> &a, const QList<RecognizedLine> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].size() != b[i].size())
            return false;
        for (qsizetype j = 0; j < a[i].size(); ++j) {
            if (a[i][j].text != b[i][j].text || a[i][j].box != b[i][j].box
                || std::abs(a[i][j].confidence - b[i][j].confidence) > 0.05f)
                return false;
        }
    }
    return true;
}

} // namespace

// Words with their boxes: how the worker hands them over, and where the boxes
// land on the image.
class TestWordBoxes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundTrip_data()
    {
        QTest::addColumn<QList<RecognizedLine>>("lines");
        QTest::addColumn<QList<RecognizedLine>>("decoded");
        const QList<RecognizedLine> two {
            {word("Save", QRect(10, 20, 30, 12), 96.5f), word("as…", QRect(44, 20, 20, 12))},
            {word("4111", QRect(10, 40, 30, 12), 51.2f)}};
        QTest::newRow("two lines, utf-8, confidence to a tenth") << two << two;
        // Tabs and line feeds are field and line separators in the encoding, so inside a word they
        // become spaces.
        QTest::newRow("tabs and line breaks inside a word become spaces") << QList<RecognizedLine> {
            {word("a\tb\nc", QRect(0, 0, 5, 5))}} << QList<RecognizedLine> {{word("a b c", QRect(0, 0, 5, 5))}};
        // A word that is blank after trimming is dropped, and so is the line it leaves empty; the
        // empty line in the middle goes as well.
        QTest::newRow("empty words and lines are left out") << QList<RecognizedLine> {{word(" ", QRect(0, 0, 5, 5))},
            {}, {word("ok", QRect(1, 2, 3, 4))}} << QList<RecognizedLine> {{word("ok", QRect(1, 2, 3, 4))}};
        // An empty list must decode to an empty result, not to none.
        QTest::newRow("nothing") << QList<RecognizedLine> {} << QList<RecognizedLine> {};
    }

    void roundTrip()
    {
        QFETCH(QList<RecognizedLine>, lines);
        QFETCH(QList<RecognizedLine>, decoded);
        const auto back = decodeWordLines(encodeWordLines(lines));
        // Decoding gives none only for malformed input; anything encodeWordLines produced must
        // decode.
        QVERIFY(back);
        QVERIFY(sameLines(*back, decoded));
    }

    void garbled_data()
    {
        QTest::addColumn<QByteArrayList>("encoded");
        // Six fields, with the word text missing.
        QTest::newRow("too few fields") << QByteArrayList {"0\t1\t2\t3\t4\t90"};
        QTest::newRow("not a number") << QByteArrayList {"0\tx\t2\t3\t4\t90\tword"};
        // The fourth field, the width, is negative.
        QTest::newRow("negative size") << QByteArrayList {"0\t1\t2\t-3\t4\t90\tword"};
        // Line numbers may not decrease from one encoded line to the next.
        QTest::newRow("lines running backwards") << QByteArrayList {"1\t1\t2\t3\t4\t90\ta", "0\t1\t2\t3\t4\t90\tb"};
        // A single field, as the plain text answer would be, is too few.
        QTest::newRow("plain text, as a text answer would be") << QByteArrayList {"Save changes?"};
    }

    void garbled()
    {
        QFETCH(QByteArrayList, encoded);
        QVERIFY(!decodeWordLines(encoded));
    }

    // The real worker: boxes are in pixels of the image sent, whatever the
    // page was enlarged by and cropped to.
    void boxesAreInImagePixels_data()
    {
        QTest::addColumn<int>("pixelSize");
        QTest::newRow("small text, enlarged for reading") << 11;
        QTest::newRow("large text, read as it is") << 28;
    }

    void boxesAreInImagePixels()
    {
        QFETCH(int, pixelSize);
        // Light text on a dark ground at (300, 170), away from the edges, so cropping or enlarging
        // by the worker would shift the boxes if they were not mapped back.
        QImage image(900, 300, QImage::Format_RGB32);
        image.fill(QColor(40, 44, 52));
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(pixelSize);
        const QFontMetrics metrics(font);
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(QColor(220, 220, 220));
        const QPoint origin(300, 170);
        painter.drawText(origin, QStringLiteral("Deploy 4111"));
        painter.end();
        // tightBoundingRect is relative to the baseline origin, so translating it by the drawing
        // point gives the ink box in image pixels.
        const QRect deploy = metrics.tightBoundingRect(QStringLiteral("Deploy")).translated(origin);
        // "4111" starts after the advance of "Deploy " including the space.
        const int numberLeft = origin.x() + metrics.horizontalAdvance(QStringLiteral("Deploy "));
        const QRect number = metrics.tightBoundingRect(QStringLiteral("4111")).translated(numberLeft, origin.y());

        const WorkerTextRecognizer recognizer({QStringLiteral(VELKIN_OCR_WORKER), {}});
        const TextRecognizer::WordsResult result = recognizer.recognizeWords(image);
        QCOMPARE(result.outcome, TextRecognizer::Result::Outcome::finished);
        QCOMPARE(result.lines.size(), 1);
        QCOMPARE(result.lines[0].size(), 2);
        QCOMPARE(result.lines[0][0].text, QStringLiteral("Deploy"));
        QCOMPARE(result.lines[0][1].text, QStringLiteral("4111"));
        for (const auto &[found, drawn] :
            {std::pair {result.lines[0][0].box, deploy}, {result.lines[0][1].box, number}}) {
            // Within two pixels of the ink, and never short of it.
            QVERIFY2(found.contains(drawn.adjusted(1, 1, -1, -1)),
                qPrintable(QStringLiteral("%1,%2 %3x%4 vs %5,%6 %7x%8")
                               .arg(found.x())
                               .arg(found.y())
                               .arg(found.width())
                               .arg(found.height())
                               .arg(drawn.x())
                               .arg(drawn.y())
                               .arg(drawn.width())
                               .arg(drawn.height())));
            // Together with the check above, each edge of the found box lies at most 1 px inside
            // and at most 3 px outside the ink.
            QVERIFY(drawn.adjusted(-3, -3, 3, 3).contains(found));
        }
        QVERIFY(result.lines[0][0].confidence > 50);
    }
};

QTEST_MAIN(TestWordBoxes)
#include "test_word_boxes.moc"
