/*
 * Checks how the tray icon is chosen and coloured. loadTrayIconImage falls back from a bundled
 * picture to a drawn symbol and then to an empty icon. trayIconImage renders the icon's shape in
 * one ink, trayBackground reads the tray colour from a picture of the icon's place, and trayInk
 * picks the ink from that colour, the desktop names and the application palette. The tests count
 * pixels by colour rather than comparing whole images, so small antialiasing differences do not
 * fail them. The palette tests change the global application palette, so each of those rows sets
 * the Window colour it relies on.
 */
#include "app/widgets/tray_icon_image.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QTemporaryDir>
#include <QTest>

using namespace velkin;

// Which source the icon came from shows in its pixels: the bundled picture is
// teal, the symbol is drawn in black strokes, the fallback is empty.
class TestTrayIconImage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row gives a picture path, a symbol path and the colour class the result must show. The
    // marker BROKEN is replaced in the test by a real file that cannot be decoded, so the picture
    // exists but fails to load.
    void fallbackChain_data()
    {
        QTest::addColumn<QString>("png");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("expected");
        QTest::newRow("bundled picture") << QStringLiteral(":/icons/tray-icon.png")
                                         << QStringLiteral(":/symbols/viewfinder.svg") << QStringLiteral("teal");
        // A missing picture resource must fall through to the symbol, which draws in dark strokes.
        QTest::newRow("no picture: symbol") << QStringLiteral(":/icons/missing.png")
                                            << QStringLiteral(":/symbols/viewfinder.svg") << QStringLiteral("black");
        QTest::newRow("broken picture: symbol")
            << QStringLiteral("BROKEN") << QStringLiteral(":/symbols/viewfinder.svg") << QStringLiteral("black");
        // With both sources missing the loader still returns an icon, but one with no opaque pixel
        // at all.
        QTest::newRow("nothing: empty") << QStringLiteral(":/icons/missing.png")
                                        << QStringLiteral(":/icons/missing.svg") << QStringLiteral("empty");
    }

    void fallbackChain()
    {
        QFETCH(QString, png);
        QFETCH(QString, symbol);
        QFETCH(QString, expected);
        // The temporary directory lives until the end of the test, so the broken file stays on
        // disk while the icon is loaded.
        QTemporaryDir dir;
        if (png == QLatin1String("BROKEN")) {
            png = dir.filePath(QStringLiteral("tray-icon.png"));
            QFile file(png);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // These bytes are not PNG data, so the file opens but decoding fails, a different
            // failure from a resource that does not exist.
            file.write("not a png");
        }
        const QIcon icon = loadTrayIconImage(png, symbol);
        // Format_ARGB32 is not premultiplied, so pixelColor reads the true alpha and channels
        // whatever format the pixmap had.
        const QImage image = icon.pixmap(18, 18).toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(image.size(), QSize(18, 18));

        // Only pixels with alpha of at least 128 count. Teal needs green above 120 and red below
        // 80, while dark needs every channel below 60, so no pixel can be both.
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
        // Each colour needs more than 20 of the 324 pixels in 18 x 18 and none of the other
        // colour, so an icon mixing both sources fails every row.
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
        // Each ink must match what trayInk returns for that palette, within one step per channel
        // in the test below.
        QTest::addColumn<QColor>("window");
        QTest::addColumn<QColor>("ink");
        QTest::newRow("light palette: dark ink") << QColor(239, 239, 239) << QColor::fromRgbF(0.06f, 0.16f, 0.28f);
        QTest::newRow("dark palette: light ink") << QColor(40, 42, 46) << QColor::fromRgbF(0.78f, 0.84f, 0.92f);
    }

    void templateFollowsThePalette()
    {
        QFETCH(QColor, window);
        QFETCH(QColor, ink);
        // Only the Window colour is changed. Per the trayInkReadsOnTheTray rows, trayInk falls
        // back to it when the tray colour is unknown and the desktop has no rule of its own.
        QPalette palette = QGuiApplication::palette();
        palette.setColor(QPalette::Window, window);
        QGuiApplication::setPalette(palette);
        // Where the tray cannot be looked at, on a desktop of its own theme.
        const QIcon icon = trayIconImage(trayInk(std::nullopt, QStringLiteral("XFCE")));
        // Rendered at 18 and 36 with a device pixel ratio of 1, so each pixmap's pixel size equals
        // the size asked for.
        for (const int side : {18, 36}) {
            const QImage image = icon.pixmap(QSize(side, side), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
            QCOMPARE(image.size(), QSize(side, side));
            int opaque = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    // Antialiased edges fade toward transparency, so only nearly opaque pixels are
                    // held to the ink, within one step per channel.
                    if (c.alpha() < 250)
                        continue;
                    ++opaque;
                    QVERIFY2(qAbs(c.red() - ink.red()) <= 1 && qAbs(c.green() - ink.green()) <= 1
                            && qAbs(c.blue() - ink.blue()) <= 1,
                        qPrintable(QStringLiteral("%1,%2: %3").arg(x).arg(y).arg(c.name())));
                }
            }
            // More opaque pixels than the side rules out an empty or near-empty glyph; at 18 that
            // means at least 19 pixels.
            QVERIFY(opaque > side);
        }
        // A tray's 22-pixel square holds the 18 x 18 picture in its middle.
        const QImage inTray = icon.pixmap(QSize(22, 22), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(inTray.size(), QSize(22, 22));
        int outside = 0, inside = 0;
        // Every pixel with any alpha is counted. QRect(2, 2, 18, 18) spans rows and columns 2 to
        // 19, so the (22 - 18) / 2 = 2 pixel border on each side must stay fully transparent.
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

    // What the tray shows around the icon, read from a picture of its place.
    void trayBackgroundAroundTheIcon_data()
    {
        // place is the size of the grabbed picture, glyphSide the icon's side within it, tray the
        // fill colour, and found what trayBackground must report.
        QTest::addColumn<QSize>("place");
        QTest::addColumn<int>("glyphSide");
        QTest::addColumn<QColor>("tray");
        QTest::addColumn<std::optional<QColor>>("found");
        const QColor black(0, 0, 0), white(250, 250, 250), grey(120, 120, 120);
        using Found = std::optional<QColor>;
        QTest::newRow("dark tray, 22-pixel place") << QSize(22, 22) << 18 << black << Found(black);
        QTest::newRow("light tray, 24-pixel place") << QSize(24, 24) << 18 << white << Found(white);
        // In a 40 x 24 place the 18-pixel glyph starts at x = 11 and y = 3, leaving wide bands
        // left and right but only three rows above and below.
        QTest::newRow("wide place") << QSize(40, 24) << 18 << grey << Found(grey);
        // With a 36-pixel glyph in 44 pixels, the margin is (44 - 36) / 2 = 4 pixels on each side.
        QTest::newRow("dense screen") << QSize(44, 44) << 36 << white << Found(white);
        // Nothing of the tray shows: unknown rather than the icon's own ink.
        QTest::newRow("picture fills the place") << QSize(18, 18) << 18 << black << Found();
    }

    void trayBackgroundAroundTheIcon()
    {
        QFETCH(QSize, place);
        QFETCH(int, glyphSide);
        QFETCH(QColor, tray);
        QFETCH(std::optional<QColor>, found);
        // The icon in the ink that does not read on this tray, drawn over it.
        QImage grab(place, QImage::Format_RGB32);
        grab.fill(tray);
        QPainter painter(&grab);
        // Centred with integer division: in a 22-pixel place the 18-pixel glyph starts at (2, 2).
        const QRect glyph((place.width() - glyphSide) / 2, (place.height() - glyphSide) / 2, glyphSide, glyphSide);
        // A lightness below 128 selects the dark ink, so the glyph is near the tray in lightness
        // and only its exact colour tells it apart. The grey tray, lightness 120, also gets the
        // dark ink.
        const QColor ink = tray.lightness() < 128 ? QColor(15, 40, 70) : QColor(200, 214, 235);
        // Only part of the square is painted, so the grab holds tray pixels inside the glyph
        // square as well as around it.
        painter.fillRect(glyph.adjusted(0, 0, -glyph.width() / 2, 0), ink); // its left half
        painter.fillRect(QRect(glyph.topLeft(), QSize(glyph.width(), 2)), ink); // and a bar along its top
        painter.end();
        // An empty optional never equals one holding a colour, so the row with no margin fails if
        // any colour comes back.
        QCOMPARE(trayBackground(grab, glyphSide), found);
        // A null image gives no tray colour at all, whatever the glyph side.
        QCOMPARE(trayBackground(QImage(), glyphSide), std::optional<QColor>());
    }

    void trayInkReadsOnTheTray_data()
    {
        QTest::addColumn<std::optional<QColor>>("background");
        QTest::addColumn<QString>("desktops");
        QTest::addColumn<QColor>("paletteWindow");
        QTest::addColumn<QColor>("ink");
        const QColor light(239, 239, 239), dark(40, 42, 46);
        const QColor darkInk = QColor::fromRgbF(0.06f, 0.16f, 0.28f), lightInk = QColor::fromRgbF(0.78f, 0.84f, 0.92f);
        // A known tray colour decides alone: the black tray gets the light ink although the
        // palette is light.
        QTest::newRow("dark tray, light palette")
            << std::optional<QColor>(QColor(0, 0, 0)) << "XFCE" << light << lightInk;
        QTest::newRow("light tray, dark palette")
            << std::optional<QColor>(QColor(245, 245, 245)) << "KDE" << dark << darkInk;
        // A light tray gives the dark ink even when the GNOME name is present, since the tray
        // colour comes before the desktop rule.
        QTest::newRow("the tray wins over the desktop's name")
            << std::optional<QColor>(QColor(245, 245, 245)) << "GNOME" << dark << darkInk;
        // The desktops string may list several names separated by colons, and a GNOME entry among
        // them is enough to pick the light ink without a tray colour.
        QTest::newRow("unknown tray on GNOME: its bar is dark")
            << std::optional<QColor>() << "ubuntu:GNOME" << light << lightInk;
        QTest::newRow("unknown tray elsewhere: the palette") << std::optional<QColor>() << "KDE" << light << darkInk;
        // An empty desktop string falls back to the palette, so a dark window colour gives the
        // light ink.
        QTest::newRow("unknown tray, dark palette") << std::optional<QColor>() << "" << dark << lightInk;
    }

    void trayInkReadsOnTheTray()
    {
        QFETCH(std::optional<QColor>, background);
        QFETCH(QString, desktops);
        QFETCH(QColor, paletteWindow);
        QFETCH(QColor, ink);
        // The palette set here stays in effect after the test, since the application palette is
        // global.
        QPalette palette = QGuiApplication::palette();
        palette.setColor(QPalette::Window, paletteWindow);
        QGuiApplication::setPalette(palette);
        // QColor comparison is exact here, unlike the one-step tolerance of the pixel tests.
        QCOMPARE(trayInk(background, desktops), ink);
    }
};

// QTEST_MAIN creates the GUI application object that the palette calls and pixmap rendering need.
QTEST_MAIN(TestTrayIconImage)
#include "test_tray_icon_image.moc"
