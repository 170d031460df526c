/*
 * Checks two pure geometry helpers with data-driven Qt tests: aspectFillSource, which picks the
 * part of an image a 56 x 40 thumbnail frame shows, and panelPosition and panelPositionNearTop,
 * which choose a 320 x 400 panel's top-left corner from screen areas, a tray icon's rect and the
 * pointer. Each *_data slot builds named rows that QTest runs one by one through the slot of the
 * same name.
 */
#include "app/panel_placement.h"
#include "app/thumbnail_geometry.h"

#include <QTest>

using namespace velkin;

// Registering the list type lets it be used as a QTest column and fetched with QFETCH.
Q_DECLARE_METATYPE(QList<velkin::ScreenArea>)

// Where the panel opens and what part of a snap its thumbnail shows.
class TestPanelGeometry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aspectFill_data()
    {
        QTest::addColumn<QSizeF>("image");
        QTest::addColumn<QRectF>("shown");
        // Wider than the frame: full height, the middle of the width.
        QTest::newRow("wide") << QSizeF(1920, 1080) << QRectF(204, 0, 1512, 1080);
        // Taller: full width, the middle of the height.
        QTest::newRow("tall") << QSizeF(100, 400) << QRectF(0, 164.285714, 100, 71.428571);
        QTest::newRow("same aspect") << QSizeF(112, 80) << QRectF(0, 0, 112, 80);
        // Smaller than the frame: scaled up, still cropped to the aspect.
        QTest::newRow("tiny square") << QSizeF(10, 10) << QRectF(0, 1.428571, 10, 7.142857);
        // An image with no width yields an empty rect rather than a crop.
        QTest::newRow("empty image") << QSizeF(0, 10) << QRectF();
    }

    void aspectFill()
    {
        QFETCH(QSizeF, image);
        QFETCH(QRectF, shown);
        const QRectF result = aspectFillSource(image, QSizeF(56, 40));
        // Emptiness is compared first, so the empty row returns before any coordinate is checked.
        QCOMPARE(result.isEmpty(), shown.isEmpty());
        if (shown.isEmpty())
            return;
        // The expected values are rounded to six decimals, hence the 1e-3 tolerance. The message
        // prints the actual rect when a row fails.
        QVERIFY2(qAbs(result.x() - shown.x()) < 1e-3 && qAbs(result.y() - shown.y()) < 1e-3
                && qAbs(result.width() - shown.width()) < 1e-3 && qAbs(result.height() - shown.height()) < 1e-3,
            qPrintable(QStringLiteral("%1,%2 %3x%4")
                           .arg(result.x())
                           .arg(result.y())
                           .arg(result.width())
                           .arg(result.height())));
        // What shows always has the frame's aspect.
        QVERIFY(qAbs(result.width() / result.height() - 56.0 / 40.0) < 1e-6);
    }

    // A 320 x 400 panel.
    void placement_data()
    {
        QTest::addColumn<QList<ScreenArea>>("screens");
        QTest::addColumn<QRect>("icon");
        QTest::addColumn<QPoint>("pointer");
        QTest::addColumn<QPoint>("topLeft");

        // One 1920 x 1080 screen with a 30-pixel panel at the bottom...
        const QList<ScreenArea> bottomBar {{QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1050)}};
        // ... or at the top.
        const QList<ScreenArea> topBar {{QRect(0, 0, 1920, 1080), QRect(0, 30, 1920, 1050)}};
        // A vertical bar on the left.
        const QList<ScreenArea> leftBar {{QRect(0, 0, 1920, 1080), QRect(40, 0, 1880, 1080)}};
        // Two screens side by side, the second one higher up.
        const QList<ScreenArea> twoScreens {{QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1050)},
            {QRect(1920, -200, 1280, 1024), QRect(1920, -200, 1280, 1024)}};

        // The icon's right edge is 1770 + 22 = 1792, so x = 1792 - 320; the panel sits 4 pixels
        // above the icon's top at 1054.
        QTest::newRow("bottom right: above, right edges aligned")
            << bottomBar << QRect(1770, 1054, 22, 22) << QPoint(0, 0) << QPoint(1792 - 320, 1054 - 4 - 400);
        QTest::newRow("bottom left: above, left edges aligned")
            << bottomBar << QRect(100, 1054, 22, 22) << QPoint(0, 0) << QPoint(100, 650);
        QTest::newRow("top right: below") << topBar << QRect(1880, 4, 22, 22) << QPoint(0, 0) << QPoint(1582, 30);
        // Aligning to the icon's right edge, 1932, would give x = 1612; it is held at 1920 - 320 =
        // 1600.
        QTest::newRow("icon at the very right edge: kept on screen")
            << topBar << QRect(1910, 4, 22, 22) << QPoint(0, 0) << QPoint(1600, 30);
        // x is the free area's left edge, 40; y = 1022 - 400 aligns the panel's bottom with the
        // icon's bottom.
        QTest::newRow("left vertical bar: beside it")
            << leftBar << QRect(9, 1000, 22, 22) << QPoint(0, 0) << QPoint(40, 622);
        // Both rects lie on the second screen: 3122 - 320 = 2802 and 700 - 4 - 400 = 296. The
        // pointer is ignored when an icon is given.
        QTest::newRow("icon on the second screen")
            << twoScreens << QRect(3100, 700, 22, 22) << QPoint(10, 10) << QPoint(2802, 296);
        // With no icon the panel goes at the pointer but stays 4 pixels inside the free area: 1596
        // and 646.
        QTest::newRow("no icon: pointer at the bottom right")
            << bottomBar << QRect() << QPoint(1900, 1040) << QPoint(1920 - 4 - 320, 1050 - 4 - 400);
        QTest::newRow("no icon: pointer at the top left") << topBar << QRect() << QPoint(20, 10) << QPoint(4, 34);
        QTest::newRow("no icon: pointer's screen") << twoScreens << QRect() << QPoint(2000, -150) << QPoint(1924, -196);
        // Falling back to the first screen gives the same clamped corner as the bottom-right row.
        QTest::newRow("pointer off every screen: first screen")
            << bottomBar << QRect() << QPoint(5000, 5000) << QPoint(1596, 646);
    }

    void placement()
    {
        QFETCH(QList<ScreenArea>, screens);
        QFETCH(QRect, icon);
        QFETCH(QPoint, pointer);
        QFETCH(QPoint, topLeft);
        QCOMPARE(panelPosition(QSize(320, 400), icon, pointer, screens), topLeft);
    }

    // A 320 x 400 panel where the compositor places windows (no icon place).
    void placementNearTop_data()
    {
        QTest::addColumn<QList<ScreenArea>>("screens");
        QTest::addColumn<QPoint>("pointer");
        QTest::addColumn<QPoint>("topLeft");
        const QList<ScreenArea> one {{QRect(0, 0, 1280, 720), QRect(0, 0, 1280, 720)}};
        // The second screen left of and above the first; one reports a top bar.
        const QList<ScreenArea> two {{QRect(0, 0, 1920, 1080), QRect(0, 30, 1920, 1050)},
            {QRect(-1280, -300, 1280, 1024), QRect(-1280, -300, 1280, 1024)}};
        const QList<ScreenArea> small {{QRect(0, 0, 300, 420), QRect(0, 0, 300, 420)}};

        // Centred across the free width, (1280 - 320) / 2 = 480, and 48 below its top.
        QTest::newRow("centred, near the top") << one << QPoint(1000, 700) << QPoint(480, 48);
        QTest::newRow("pointer nowhere known: first screen") << one << QPoint(-1, -1) << QPoint(480, 48);
        QTest::newRow("below a reported bar") << two << QPoint(10, 500) << QPoint(800, 78);
        // On the second screen x = -1280 + 480 = -800 and y = -300 + 48 = -252.
        QTest::newRow("pointer's screen, negative coordinates") << two << QPoint(-5, -200) << QPoint(-800, -252);
        QTest::newRow("pointer off every screen: first screen") << two << QPoint(9000, 0) << QPoint(800, 78);
        // Centring would give x = -10 and a 48 offset would overrun the bottom; the result is 0
        // and 420 - 400 = 20.
        QTest::newRow("screen too small: top-left part visible") << small << QPoint(5, 5) << QPoint(0, 20);
        // With no screens at all, the pointer itself is returned.
        QTest::newRow("no screens: at the pointer") << QList<ScreenArea>() << QPoint(7, 9) << QPoint(7, 9);
    }

    void placementNearTop()
    {
        QFETCH(QList<ScreenArea>, screens);
        QFETCH(QPoint, pointer);
        QFETCH(QPoint, topLeft);
        QCOMPARE(panelPositionNearTop(QSize(320, 400), pointer, screens), topLeft);
    }

    void largerThanTheScreenKeepsItsTopLeftVisible()
    {
        const QList<ScreenArea> small {{QRect(0, 0, 800, 300), QRect(0, 0, 800, 270)}};
        // The panel is taller than the 270-pixel free area, so y is held at its top, 0. x still
        // aligns to the icon's right edge: 722 - 320 = 402.
        QCOMPARE(panelPosition(QSize(320, 400), QRect(700, 274, 22, 22), QPoint(), small), QPoint(402, 0));
    }
};

// A QCoreApplication is enough because no window is shown. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestPanelGeometry)
#include "test_panel_geometry.moc"
