#include "recognition/recognized_text.h"

#include <QTest>

using namespace velkin;

Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(QList<velkin::RecognizedLine>)

namespace {

RecognizedLine line(std::initializer_list<std::pair<const char *, float>> words)
{
    RecognizedLine result;
    for (const auto &[text, confidence] : words)
        result.append(RecognizedWord {QString::fromUtf8(text), confidence});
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
        QTest::newRow("a line without text adds no empty line")
            << QStringList {"Top", "", "  ", "Bottom"} << std::optional<QString>("Top\nBottom");
        QTest::newRow("spaces at the ends go")
            << QStringList {"  left", "right \t"} << std::optional<QString>("left\nright");
        QTest::newRow("no lines: none") << QStringList {} << std::optional<QString>();
        QTest::newRow("only empty lines: none, not an empty string")
            << QStringList {"", " ", "\t"} << std::optional<QString>();
    }

    void joining()
    {
        QFETCH(QStringList, lines);
        QFETCH(std::optional<QString>, text);
        QCOMPARE(joinRecognizedLines(lines), text);
    }

    void confidence_data()
    {
        QTest::addColumn<QList<RecognizedLine>>("lines");
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("confident text stays as read") << QList<RecognizedLine> {line({{"Save", 96}, {"changes?", 95}}),
            line({{"Cancel", 96}})} << QStringList {"Save changes?", "Cancel"};
        QTest::newRow("an unsure long word stays when the line is anchored") << QList<RecognizedLine> {
            line({{"-Mw-r--r--", 3}, {"1", 92}, {"user", 95}})} << QStringList {"-Mw-r--r-- 1 user"};
        QTest::newRow("unsure short marks inside a line go")
            << QList<RecognizedLine> {line({{"Cut", 96}, {".", 0}, {"Ctrl+X", 80}, {"c", 18}})}
            << QStringList {"Cut Ctrl+X"};
        QTest::newRow("a line of icons read as letters goes") << QList<RecognizedLine> {line({{"OLIxADGO", 66.6f}}),
            line({{"Sign", 96}, {"in", 96}})} << QStringList {"Sign in"};
        QTest::newRow("marks without letters go however sure")
            << QList<RecognizedLine> {line({{"\u2018", 91}}), line({{"-.", 57}, {"~", 77}})} << QStringList {};
        QTest::newRow("a border read as a letter and a mark goes")
            << QList<RecognizedLine> {line({{"a", 54}, {"~", 77}})} << QStringList {};
        QTest::newRow("one confident digit anchors a line")
            << QList<RecognizedLine> {line({{"2", 88}, {"{", 44}})} << QStringList {"2 {"};
        QTest::newRow("empty line") << QList<RecognizedLine> {RecognizedLine {}} << QStringList {};
    }

    void confidence()
    {
        QFETCH(QList<RecognizedLine>, lines);
        QFETCH(QStringList, kept);
        QCOMPARE(confidentLines(lines), kept);
    }
};

QTEST_GUILESS_MAIN(TestRecognizedText)
#include "test_recognized_text.moc"
