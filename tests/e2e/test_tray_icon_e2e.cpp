#include "e2e/app_session.h"
#include "e2e/x_test_driver.h"

#include <QTest>

// The app's tray icon on the test display's tray (tint2, a dark bar) read
// back from the screen: it must stand out from the bar whatever the app's
// own palette is.
namespace {

// The icon's small window, found by the app's window class.
std::optional<QRect> trayIconPlace()
{
    const auto ids = runTool(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--class", "VelkinSnap"});
    if (!ids)
        return std::nullopt;
    for (const QByteArray &id : ids->trimmed().split('\n')) {
        const auto shell
            = runTool(QStringLiteral("xdotool"), {"getwindowgeometry", "--shell", QString::fromLatin1(id)});
        if (!shell)
            continue;
        QMap<QByteArray, int> values;
        for (const QByteArray &line : shell->split('\n')) {
            const int equals = line.indexOf('=');
            if (equals > 0)
                values.insert(line.left(equals), line.mid(equals + 1).toInt());
        }
        const QRect rect(values.value("X"), values.value("Y"), values.value("WIDTH"), values.value("HEIGHT"));
        if (rect.isValid() && rect.width() <= 64 && rect.height() <= 64)
            return rect;
    }
    return std::nullopt;
}

// The largest difference in lightness between the icon's ink and the bar
// around it, in the icon's place on screen.
int contrastInPlace(const QImage &place)
{
    const int bar = place.pixelColor(0, 0).lightness();
    int most = 0;
    for (int y = 0; y < place.height(); ++y) {
        for (int x = 0; x < place.width(); ++x)
            most = std::max(most, std::abs(place.pixelColor(x, y).lightness() - bar));
    }
    return most;
}

} // namespace

class TestTrayIconEndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (AppSession::binary().isEmpty())
            QSKIP("VELKIN_SNAP_BINARY is not set");
        if (!qEnvironmentVariableIsSet("VELKIN_TEST_DISPLAY_READY"))
            QSKIP("needs the display, window manager and tray of scripts/test.sh");
    }

    // A light palette (the toolkit's default here) would ask for dark ink,
    // which disappears on the dark bar.
    void iconStandsOutFromTheTray()
    {
        AppSession session(false);
        QVERIFY(session.start());
        std::optional<QRect> place;
        QVERIFY(QTest::qWaitFor([&] { return (place = trayIconPlace()).has_value(); }, 10000));
        const QImage first = rootImage(*place);
        QVERIFY(!first.isNull());
        QVERIFY2(first.pixelColor(0, 0).lightness() < 100, "the test tray is not a dark bar");
        // Inked again once the app has looked at the tray.
        int contrast = 0;
        const bool standsOut = QTest::qWaitFor(
            [&] {
                contrast = contrastInPlace(rootImage(*place));
                return contrast >= 120;
            },
            10000);
        QVERIFY2(standsOut, qPrintable(QStringLiteral("ink differs from the bar by %1 at most").arg(contrast)));
    }
};

QTEST_GUILESS_MAIN(TestTrayIconEndToEnd)
#include "test_tray_icon_e2e.moc"
