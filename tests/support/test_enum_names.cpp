/*
 * Tests a name table built by enumNames for a scoped enum. name gives a value's text, or an empty
 * string for a value with no row. parse accepts only the exact text of a row. values lists the
 * enum values in the order of the rows.
 */
#include "support/enum_names.h"

#include <QTest>

using namespace velkin;

namespace {

// fig has no row, so it is used to test a missing value.
enum class Fruit
{
    apple,
    pear,
    quince,
    fig, // left out of the table
};

// constexpr: a table must be usable at namespace scope with no start-up code.
constexpr auto fruitNames = enumNames<Fruit>({
    {Fruit::pear, "pear"},
    {Fruit::apple, "apple"},
    {Fruit::quince, "Quince \u00B7 ripe"},
});

} // namespace

Q_DECLARE_METATYPE(Fruit)

class TestEnumNames : public QObject
{
    Q_OBJECT

private slots:
    void nameOfValue_data()
    {
        QTest::addColumn<Fruit>("value");
        QTest::addColumn<QString>("expected");
        // The table begins with pear, so pear is the first row even though apple comes first in
        // the enum.
        QTest::newRow("first") << Fruit::pear << QStringLiteral("pear");
        QTest::newRow("middle") << Fruit::apple << QStringLiteral("apple");
        QTest::newRow("non-ASCII") << Fruit::quince << QStringLiteral("Quince \u00B7 ripe");
        // A value without a row gives a null QString.
        QTest::newRow("left out") << Fruit::fig << QString();
    }

    void nameOfValue()
    {
        QFETCH(Fruit, value);
        QFETCH(QString, expected);
        QCOMPARE(fruitNames.name(value), expected);
    }

    void parseText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("found");
        QTest::addColumn<Fruit>("expected");
        QTest::newRow("exact") << QStringLiteral("apple") << true << Fruit::apple;
        QTest::newRow("last row") << QStringLiteral("Quince \u00B7 ripe") << true << Fruit::quince;
        // Matching is exact and case-sensitive; in rows where found is false, the expected column
        // is never read.
        QTest::newRow("other case") << QStringLiteral("Apple") << false << Fruit::apple;
        QTest::newRow("prefix") << QStringLiteral("appl") << false << Fruit::apple;
        QTest::newRow("longer") << QStringLiteral("apples") << false << Fruit::apple;
        QTest::newRow("trailing space") << QStringLiteral("pear ") << false << Fruit::pear;
        // The name with its middle dot removed is not accepted.
        QTest::newRow("non-ASCII dropped") << QStringLiteral("Quince  ripe") << false << Fruit::quince;
        QTest::newRow("empty") << QString() << false << Fruit::apple;
        QTest::newRow("value left out") << QStringLiteral("fig") << false << Fruit::fig;
    }

    void parseText()
    {
        QFETCH(QString, text);
        QFETCH(bool, found);
        QFETCH(Fruit, expected);
        const std::optional<Fruit> parsed = fruitNames.parse(text);
        QCOMPARE(parsed.has_value(), found);
        if (found)
            QCOMPARE(*parsed, expected);
    }

    // values follows the order of the rows, not the order of declaration, and each name parses
    // back to its value.
    void valuesKeepTheTableOrderAndRoundTrip()
    {
        const QList<Fruit> values = fruitNames.values();
        QCOMPARE(values, (QList<Fruit> {Fruit::pear, Fruit::apple, Fruit::quince}));
        for (Fruit value : values)
            QCOMPARE(fruitNames.parse(fruitNames.name(value)), std::optional<Fruit>(value));
    }
};

QTEST_GUILESS_MAIN(TestEnumNames)
#include "test_enum_names.moc"
