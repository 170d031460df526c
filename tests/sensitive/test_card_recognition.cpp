#include "recognition/tesseract/tesseract_text_recognizer.h"
#include "sensitive/sensitive_text_finder.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QTest>

using namespace velkin;

namespace {

struct Theme
{
    QColor page;
    QColor text;
};

// A card number on a line of its own after a label, as forms, chats and
// terminals show one, drawn at the screen's scale.
struct DrawnNumber
{
    QImage image;
    QRect number; // the ink of the number, in pixels of the image
};

DrawnNumber drawCardLine(
    const QString &family, int pixelSize, int scale, const Theme &theme, const QString &label, const QString &number)
{
    QImage image(560 * scale, 120 * scale, QImage::Format_RGB32);
    image.fill(theme.page);
    QFont font(family);
    font.setPixelSize(pixelSize * scale);
    const QFontMetrics metrics(font);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(theme.text);
    const QPoint origin(24 * scale, 64 * scale);
    const QString prefix = label.isEmpty() ? QString() : label + QLatin1Char(' ');
    painter.drawText(origin, prefix + number);
    painter.end();
    const QRect ink
        = metrics.tightBoundingRect(number).translated(origin.x() + metrics.horizontalAdvance(prefix), origin.y());
    return {image, ink};
}

} // namespace

// Card numbers as screens show them, read for real and found: the digits of
// a group of ones are the easiest to misread or to run together.
class TestCardRecognition : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void foundWhereDrawn_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("pixelSize");
        QTest::addColumn<int>("scale");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("number");

        const QString ones = QStringLiteral("4111 1111 1111 1111");
        const QString visa = QStringLiteral("4242 4242 4242 4242");
        const QString amex = QStringLiteral("3782 822463 10005");
        const QString master = QStringLiteral("5555-5555-5555-4444");
        const QString card = QStringLiteral("Card:");
        struct Row
        {
            const char *name;
            const char *family;
            int pixelSize;
            int scale;
            bool dark;
            QString label;
            QString number;
        };
        const Row rows[] {
            {"ones, DejaVu 26, light", "DejaVu Sans", 26, 1, false, card, ones},
            {"ones, DejaVu 13, light", "DejaVu Sans", 13, 1, false, card, ones},
            {"ones, DejaVu 13, dark, scale 2", "DejaVu Sans", 13, 2, true, card, ones},
            {"ones, Liberation 12, dark", "Liberation Sans", 12, 1, true, card, ones},
            {"ones, Liberation 14, light, scale 2", "Liberation Sans", 14, 2, false, card, ones},
            {"ones, Noto 12, light", "Noto Sans", 12, 1, false, card, ones},
            {"ones, Noto 14, dark, scale 2", "Noto Sans", 14, 2, true, card, ones},
            {"ones, DejaVu Mono 12, dark", "DejaVu Sans Mono", 12, 1, true, QString(), ones},
            {"ones, Liberation Mono 13, light, scale 2", "Liberation Mono", 13, 2, false, QString(), ones},
            {"ones, DejaVu 20, dark", "DejaVu Sans", 20, 1, true, QString(), ones},
            {"Visa, DejaVu 26, light", "DejaVu Sans", 26, 1, false, card, visa},
            {"Amex 4-6-5, Noto 13, dark", "Noto Sans", 13, 1, true, card, amex},
            {"dashes, Liberation 12, light", "Liberation Sans", 12, 1, false, card, master},
        };
        for (const Row &row : rows) {
            QTest::newRow(row.name) << QString::fromLatin1(row.family) << row.pixelSize << row.scale << row.dark
                                    << row.label << row.number;
        }
    }

    void foundWhereDrawn()
    {
        QFETCH(QString, family);
        QFETCH(int, pixelSize);
        QFETCH(int, scale);
        QFETCH(bool, dark);
        QFETCH(QString, label);
        QFETCH(QString, number);
        const Theme theme = dark ? Theme {QColor(30, 32, 36), QColor(220, 222, 226)}
                                 : Theme {QColor(250, 250, 250), QColor(30, 30, 30)};
        const DrawnNumber drawn = drawCardLine(family, pixelSize, scale, theme, label, number);
        const auto lines = m_recognizer.readLines(drawn.image);
        QVERIFY(lines);
        QStringList read;
        for (const RecognizedLine &line : *lines) {
            QStringList words;
            for (const RecognizedWord &word : line)
                words.append(word.text);
            read.append(words.join(QLatin1Char(' ')));
        }
        const QList<SensitiveFinding> findings = findSensitiveText(*lines, {SensitiveKind::card});
        // Said only when the row fails: the number is a test number, not a secret.
        const QByteArray what = "read as: " + read.join(QLatin1String(" / ")).toUtf8();
        QVERIFY2(findings.size() == 1, what.constData());
        QVERIFY2(findings.first().box.contains(drawn.number), what.constData());
    }

private:
    const TesseractTextRecognizer m_recognizer;
};

QTEST_MAIN(TestCardRecognition)
#include "test_card_recognition.moc"
