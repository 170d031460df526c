/*
 * Checks the menu bar icon in two ways. fallbackChain checks which source loadMenuBarIcon falls
 * back to when the picture is missing or unreadable. templateFollowsThePalette checks that
 * menuBarIcon draws only a shape, in an ink chosen from the palette's window colour. Both render a
 * pixmap, convert it to ARGB32 and count pixels against alpha and colour thresholds, so the
 * results rest on counts rather than exact images.
 */
#include "app/widgets/menu_bar_icon.h"

#include <QGuiApplication>
#include <QImage>
#include <QPalette>
#include <QTemporaryDir>
#include <QTest>

using namespace velkin;

// Which source the icon came from shows in its pixels: the bundled picture is
// teal, the symbol is drawn in black strokes, the fallback is empty.
class TestMenuBarIcon : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // When png is "BROKEN", fallbackChain writes a file of non-PNG bytes and passes its path
    // instead, giving a picture that exists but cannot load.
    void fallbackChain_data()
    {
        QTest::addColumn<QString>("png");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("expected");
        QTest::newRow("bundled picture") << QStringLiteral(":/icons/MenuBarIcon.png")
                                         << QStringLiteral(":/symbols/camera.viewfinder.svg") << QStringLiteral("teal");
        QTest::newRow("no picture: symbol")
            << QStringLiteral(":/icons/missing.png") << QStringLiteral(":/symbols/camera.viewfinder.svg")
            << QStringLiteral("black");
        QTest::newRow("broken picture: symbol")
            << QStringLiteral("BROKEN") << QStringLiteral(":/symbols/camera.viewfinder.svg") << QStringLiteral("black");
        QTest::newRow("nothing: empty") << QStringLiteral(":/icons/missing.png")
                                        << QStringLiteral(":/icons/missing.svg") << QStringLiteral("empty");
    }

    void fallbackChain()
    {
        QFETCH(QString, png);
        QFETCH(QString, symbol);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        // The QFile closes when this block ends, so its bytes are flushed before loadMenuBarIcon
        // reads the file.
        if (png == QLatin1String("BROKEN")) {
            png = dir.filePath(QStringLiteral("MenuBarIcon.png"));
            QFile file(png);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("not a png");
        }
        const QIcon icon = loadMenuBarIcon(png, symbol);
        // The size check comes first because the pixel loop and the 324-pixel total below assume
        // 18 × 18.
        const QImage image = icon.pixmap(18, 18).toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(image.size(), QSize(18, 18));

        // Only pixels with alpha of at least 128 are counted. Teal means green above 120 with red
        // below 80, and dark means every channel below 60. For example, (0, 150, 140) is teal and
        // (20, 20, 20) is dark; a dark pixel can never be teal, since its green is under 60.
        int teal = 0, dark = 0, opaque = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.alpha() < 128)
                    continue;
                ++opaque;
                if (c.green() > 120 && c.red() < 80)
                    ++teal;
                if (c.red() < 60 && c.green() < 60 && c.blue() < 60)
                    ++dark;
            }
        }
        // The expected source must show more than 20 of its 324 pixels in its own colour and none
        // in the other's. "empty" means no pixel reaches alpha 128.
        if (expected == QLatin1String("teal"))
            QVERIFY(teal > 20 && dark == 0);
        else if (expected == QLatin1String("black"))
            QVERIFY(dark > 20 && teal == 0);
        else
            QCOMPARE(opaque, 0);
    }

    // Whatever its source, the icon is drawn as a template: only its shape
    // counts, in the ink of the palette, light on dark and dark on light.
    void templateFollowsThePalette_data()
    {
        // Only the window colour is given. The inks are fractions, so 0.06 × 255 comes out near
        // 15, and the test allows one unit per channel.
        QTest::addColumn<QColor>("window");
        QTest::addColumn<QColor>("ink");
        QTest::newRow("light palette: dark ink") << QColor(239, 239, 239) << QColor::fromRgbF(0.06f, 0.16f, 0.28f);
        QTest::newRow("dark palette: light ink") << QColor(40, 42, 46) << QColor::fromRgbF(0.78f, 0.84f, 0.92f);
    }

    // Only the Window role is set, so the ink must be derived from that colour alone.
    void templateFollowsThePalette()
    {
        QFETCH(QColor, window);
        QFETCH(QColor, ink);
        QPalette palette = QGuiApplication::palette();
        palette.setColor(QPalette::Window, window);
        QGuiApplication::setPalette(palette);
        const QIcon icon = menuBarIcon();
        // At ratio 1.0 each pixmap is exactly side × side pixels. Every pixel with alpha of 250 or
        // more must match the ink within one unit per channel, and more than side such pixels (18
        // or 36) rule out a blank icon.
        for (const int side : {18, 36}) {
            const QImage image = icon.pixmap(QSize(side, side), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
            QCOMPARE(image.size(), QSize(side, side));
            int opaque = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    if (c.alpha() < 250)
                        continue;
                    ++opaque;
                    QVERIFY2(qAbs(c.red() - ink.red()) <= 1 && qAbs(c.green() - ink.green()) <= 1
                            && qAbs(c.blue() - ink.blue()) <= 1,
                        qPrintable(QStringLiteral("%1,%2: %3").arg(x).arg(y).arg(c.name())));
                }
            }
            QVERIFY(opaque > side);
        }
        // A tray's 22-pixel square holds the 18 x 18 picture in its middle.
        const QImage inTray = icon.pixmap(QSize(22, 22), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(inTray.size(), QSize(22, 22));
        // Any pixel with nonzero alpha counts. The inner square starts at (22 − 18) / 2 = 2 on
        // each axis, and one visible pixel outside it fails the test.
        int outside = 0, inside = 0;
        for (int y = 0; y < 22; ++y) {
            for (int x = 0; x < 22; ++x) {
                if (inTray.pixelColor(x, y).alpha() == 0)
                    continue;
                (QRect(2, 2, 18, 18).contains(x, y) ? inside : outside)++;
            }
        }
        QCOMPARE(outside, 0);
        QVERIFY(inside > 18);
    }
};

// Unlike the instance test's GUI-less main, this starts a GUI application, which the palette and
// pixmap calls need.
QTEST_MAIN(TestMenuBarIcon)
#include "test_menu_bar_icon.moc"
