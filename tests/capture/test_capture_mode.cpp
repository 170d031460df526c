/*
 * Checks the three capture modes against their stored names and numbers in both directions, and
 * checks that names and numbers outside that set come back as no mode. Each check is table-driven:
 * a slot ending in _data declares columns and rows, and QtTest runs the slot of the same name once
 * per row.
 */
#include "capture/capture_mode.h"

#include <QTest>

using namespace velkin;

// The names and numbers are stored elsewhere (messages between invocations,
// saved shortcuts, hot key registrations): each must map back to its mode,
// and nothing else may map to one.
class TestCaptureMode : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void storedFormsRoundTrip_data()
    {
        QTest::addColumn<CaptureMode>("mode");
        QTest::addColumn<QString>("name");
        QTest::addColumn<quint32>("number");
        QTest::newRow("screen") << CaptureMode::screen << "screen" << 1u;
        QTest::newRow("area") << CaptureMode::area << "area" << 2u;
        QTest::newRow("window") << CaptureMode::window << "window" << 3u;
    }

    void storedFormsRoundTrip()
    {
        QFETCH(CaptureMode, mode);
        QFETCH(QString, name);
        QFETCH(quint32, number);
        QCOMPARE(captureModeName(mode), name);
        // The reverse lookups return an optional, so the expected mode is wrapped to compare
        // equal; a lookup that misses gives nullopt and fails here.
        QCOMPARE(captureModeFromName(name), std::optional(mode));
        QCOMPARE(captureModeNumber(mode), number);
        QCOMPARE(captureModeFromNumber(number), std::optional(mode));
    }

    void unknownNamesAreRejected_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << QString();
        // Matching must be exact: a change of case, added spaces, another word for a mode or extra
        // words all miss.
        QTest::newRow("upper case") << "Area";
        QTest::newRow("padded") << " area";
        QTest::newRow("the index's word for a screen snap") << "fullScreen";
        QTest::newRow("with its verb") << "capture window";
    }

    void unknownNamesAreRejected()
    {
        QFETCH(QString, name);
        QCOMPARE(captureModeFromName(name), std::nullopt);
    }

    void unknownNumbersAreRejected_data()
    {
        QTest::addColumn<quint32>("number");
        // Numbering starts at 1, so 0 is not a mode, 4 is one past window, and the largest quint32
        // probes the top of the range.
        QTest::newRow("0") << 0u;
        QTest::newRow("4") << 4u;
        QTest::newRow("largest") << 0xffffffffu;
    }

    void unknownNumbersAreRejected()
    {
        QFETCH(quint32, number);
        QCOMPARE(captureModeFromNumber(number), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestCaptureMode)
#include "test_capture_mode.moc"
