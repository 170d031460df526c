/*
 * Checks the two steps that turn recogniser output into a snap's stored text. textLines builds one
 * string per recognised line from its words and drops any line without a letter or digit.
 * joinRecognizedLines trims lines, skips blank ones and joins the rest with single line feeds,
 * giving no value at all instead of an empty string when nothing is left.
 */
#include "recognition/recognized_text.h"

#include <QTest>

using namespace velkin;

// Lets QTest data columns hold an optional text and a list of recognised lines.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(QList<velkin::RecognizedLine>)

namespace {

// Builds a line from UTF-8 words, each with an empty rectangle, since word positions play no part
// in these tests.
RecognizedLine line(std::initializer_list<const char *> words)
{
    RecognizedLine result;
    for (const char *text : words)
        result.append(RecognizedWord {QString::fromUtf8(text), QRect()});
    return result;
}

} // namespace

// What the recogniser's lines become: the stored text of a snap.
class TestRecognizedText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void joining_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<std::optional<QString>>("text");
        QTest::newRow("two lines, one line feed, none at the end")
            << QStringList {"First line", "Second line"} << std::optional<QString>("First line\nSecond line");
        QTest::newRow("one line") << QStringList {"Only"} << std::optional<QString>("Only");
        QTest::newRow("order kept") << QStringList {"b", "a", "c"} << std::optional<QString>("b\na\nc");
        // Lines that are empty or only spaces are dropped rather than kept as blank lines.
        QTest::newRow("a line without text adds no empty line")
            << QStringList {"Top", "", "  ", "Bottom"} << std::optional<QString>("Top\nBottom");
        QTest::newRow("spaces at the ends go")
            << QStringList {"  left", "right \t"} << std::optional<QString>("left\nright");
        QTest::newRow("no lines: none") << QStringList {} << std::optional<QString>();
        // All-blank input gives no value, so a caller can tell "no text" apart from a stored empty
        // string.
        QTest::newRow("only empty lines: none, not an empty string")
            << QStringList {"", " ", "\t"} << std::optional<QString>();
    }

    void joining()
    {
        QFETCH(QStringList, lines);
        QFETCH(std::optional<QString>, text);
        QCOMPARE(joinRecognizedLines(lines), text);
    }

    void textLines_data()
    {
        QTest::addColumn<QList<RecognizedLine>>("lines");
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("words joined by single spaces, lines in order") << QList<RecognizedLine> {
            line({"Save", "changes?"}), line({"Cancel"})} << QStringList {"Save changes?", "Cancel"};
        // Words the recogniser was unsure of are still kept: a letter to fix
        // is better than a row that vanished.
        QTest::newRow("single letters and digits stay")
            << QList<RecognizedLine> {line({"A", "B", "c", "D"}), line({"7", "Nozzkes", "34,053", "—7,353,175.91"})}
            << QStringList {"A B c D", "7 Nozzkes 34,053 —7,353,175.91"};
        QTest::newRow("marks inside a line with text stay")
            << QList<RecognizedLine> {line({"Cut", ".", "Ctrl+X"})} << QStringList {"Cut . Ctrl+X"};
        // A line of only quotes, dashes or bars is dropped, though such marks are kept inside a
        // line that has text.
        QTest::newRow("a line without letter or digit goes")
            << QList<RecognizedLine> {line({"‘"}), line({"Top"}), line({"-.", "~", "|"})} << QStringList {"Top"};
        QTest::newRow("letters of other scripts count")
            << QList<RecognizedLine> {line({"été"}), line({"中"})} << QStringList {"été", "中"};
        // Blank words are skipped before joining, so no double or leading spaces appear.
        QTest::newRow("blank words add no spaces")
            << QList<RecognizedLine> {line({" ", "Open", "", "File"})} << QStringList {"Open File"};
        // A line with no words yields no string at all.
        QTest::newRow("empty line") << QList<RecognizedLine> {RecognizedLine {}} << QStringList {};
    }

    void textLines()
    {
        QFETCH(QList<RecognizedLine>, lines);
        QFETCH(QStringList, kept);
        // The velkin:: prefix is needed because, inside this class, the bare name would find the
        // slot textLines.
        QCOMPARE(velkin::textLines(lines), kept);
    }
};

QTEST_GUILESS_MAIN(TestRecognizedText)
#include "test_recognized_text.moc"
