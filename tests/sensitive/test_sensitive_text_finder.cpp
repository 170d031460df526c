#include "sensitive/sensitive_text_finder.h"

#include <QTest>

using namespace velkin;

Q_DECLARE_METATYPE(QList<velkin::RecognizedLine>)
Q_DECLARE_METATYPE(QList<QRect>)

namespace {

RecognizedWord word(const char *text, QRect box)
{
    return RecognizedWord {QString::fromUtf8(text), box, 90};
}

} // namespace

// Where the findings' boxes go and what the listing shows of them.
class TestSensitiveTextFinder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void boxes_data()
    {
        QTest::addColumn<QList<RecognizedLine>>("lines");
        QTest::addColumn<QList<QRect>>("boxes");

        // Words 20 px high: boxes grow by three tenths of that, 6 px, each side.
        QTest::newRow("a spaced card number is one box around its groups, not its label")
            << QList<RecognizedLine> {{word("Card", QRect(10, 10, 40, 20)), word("4111", QRect(60, 10, 40, 20)),
                   word("1111", QRect(110, 12, 40, 20)), word("1111", QRect(160, 10, 40, 20)),
                   word("1111", QRect(210, 8, 40, 20)), word("exp", QRect(300, 10, 30, 20))}}
            << QList<QRect> {QRect(QPoint(54, 2), QPoint(255, 37))};
        QTest::newRow("a token wrapped at the right edge is one box over both lines") << QList<RecognizedLine> {
            {word("token", QRect(0, 0, 50, 20)), word("ghp_A1b2C3d4E5f6G7h8I9j0", QRect(60, 0, 240, 20))},
            {word("K1l2M3n4O5p6Q7r8", QRect(0, 30, 160, 20)),
                word("ok", QRect(170, 30, 20, 20))}} << QList<QRect> {QRect(QPoint(-6, -6), QPoint(305, 55))};
        QTest::newRow("small words still get three pixels around them")
            << QList<RecognizedLine> {{word("mail", QRect(0, 0, 30, 6)), word("a@b.org", QRect(40, 0, 50, 6))}}
            << QList<QRect> {QRect(QPoint(37, -3), QPoint(92, 8))};
        QTest::newRow("a token inside a private key block is covered by the block's box") << QList<RecognizedLine> {
            {word("-----BEGIN", QRect(0, 0, 100, 20)), word("PRIVATE", QRect(110, 0, 70, 20)),
                word("KEY-----", QRect(190, 0, 80, 20))},
            {word("MIIEvQIBADANBgkqhkiG9w0BAQEF", QRect(0, 30, 280, 20))},
            {word("-----END", QRect(0, 60, 80, 20)), word("PRIVATE", QRect(90, 60, 70, 20)),
                word("KEY-----", QRect(170, 60, 80, 20))}} << QList<QRect> {QRect(QPoint(-6, -6), QPoint(285, 85))};
        QTest::newRow("two findings in reading order")
            << QList<RecognizedLine> {{word("ip", QRect(0, 0, 20, 20)), word("10.1.2.3", QRect(30, 0, 80, 20))},
                   {word("bob@example.org", QRect(0, 30, 150, 20))}}
            << QList<QRect> {QRect(QPoint(24, -6), QPoint(115, 25)), QRect(QPoint(-6, 24), QPoint(155, 55))};
        // The recogniser put a space after the dot; the words touch.
        QTest::newRow("an address split where the words touch is one box")
            << QList<RecognizedLine> {{word("Mail", QRect(0, 0, 40, 20)), word("omar", QRect(50, 0, 40, 20)),
                   word(".nair@example.com", QRect(92, 0, 160, 20))}}
            << QList<QRect> {QRect(QPoint(44, -6), QPoint(257, 25))};
        QTest::newRow("nothing sensitive")
            << QList<RecognizedLine> {{word("Save", QRect(0, 0, 40, 20)), word("changes?", QRect(50, 0, 80, 20))}}
            << QList<QRect> {};
    }

    void boxes()
    {
        QFETCH(QList<RecognizedLine>, lines);
        QFETCH(QList<QRect>, boxes);
        QList<QRect> found;
        for (const SensitiveFinding &finding : findSensitiveText(lines))
            found.append(finding.box);
        QCOMPARE(found, boxes);
    }

    void onlyTheKindsAskedFor()
    {
        const QList<RecognizedLine> lines {{word("bob@example.org", QRect(0, 0, 150, 20)),
            word("+44", QRect(160, 0, 30, 20)), word("20", QRect(200, 0, 20, 20)), word("7946", QRect(230, 0, 40, 20)),
            word("0958", QRect(280, 0, 40, 20))}};
        const QList<SensitiveFinding> all = findSensitiveText(lines);
        QCOMPARE(all.size(), 2);
        QCOMPARE(all[0].kind, SensitiveKind::email);
        QCOMPARE(all[1].kind, SensitiveKind::phone);
        QCOMPARE(all[1].text, QStringLiteral("+44 20 7946 0958"));
        const QList<SensitiveFinding> phones = findSensitiveText(lines, {SensitiveKind::phone});
        QCOMPARE(phones.size(), 1);
        QCOMPARE(phones[0].kind, SensitiveKind::phone);
        QVERIFY(findSensitiveText(lines, {}).isEmpty());
    }

    void masking_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("masked");
        QTest::newRow("card: only the last four show, spaces stay") << "4111 1111 1111 1234"
                                                                    << "**** **** **** 1234";
        QTest::newRow("token") << "ghp_A1b2C3d4E5f6G7h8I9j0K1l2M3n4O5p6Q7r8"
                               << "************************************Q7r8";
        QTest::newRow("eight characters: last four show") << "hunter22"
                                                          << "****er22";
        QTest::newRow("seven characters: hidden whole") << "hunter2"
                                                        << "*******";
        QTest::newRow("empty") << ""
                               << "";
    }

    void masking()
    {
        QFETCH(QString, text);
        QFETCH(QString, masked);
        QCOMPARE(maskedSecret(text), masked);
    }
};

QTEST_GUILESS_MAIN(TestSensitiveTextFinder)
#include "test_sensitive_text_finder.moc"
