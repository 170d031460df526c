#include "app/widgets/menu_bar_icon.h"

#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using namespace velkin;

// Which source the icon came from shows in its pixels: the bundled picture is
// teal, the symbol is drawn in black strokes, the fallback is empty.
class TestMenuBarIcon : public QObject
{
    Q_OBJECT

private Q_SLOTS:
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
        if (png == QLatin1String("BROKEN")) {
            png = dir.filePath(QStringLiteral("MenuBarIcon.png"));
            QFile file(png);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("not a png");
        }
        const QIcon icon = loadMenuBarIcon(png, symbol);
        const QImage image = icon.pixmap(18, 18).toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(image.size(), QSize(18, 18));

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
        if (expected == QLatin1String("teal"))
            QVERIFY(teal > 20 && dark == 0);
        else if (expected == QLatin1String("black"))
            QVERIFY(dark > 20 && teal == 0);
        else
            QCOMPARE(opaque, 0);
    }
};

QTEST_MAIN(TestMenuBarIcon)
#include "test_menu_bar_icon.moc"
