/*
 * Renders every symbol listed by symbols::names at device pixel ratios 1 and 2 and checks the
 * pixmap's size, ratio and ink colour. Also checks that an unknown name, or a known one with an
 * empty size, gives an empty path or a null pixmap.
 */
#include "appearance/symbol_icons.h"

#include <QGuiApplication>
#include <QImage>
#include <QTest>

using namespace velkin;

// Every symbol of the set draws, in exactly the colour asked for, sharp at the
// pixel density asked for.
class TestSymbolIcons : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everySymbolDrawsInItsColour_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qreal>("ratio");
        // An empty list would leave the test with no rows, which would pass silently.
        QVERIFY(!symbols::names().isEmpty());
        for (const QString &name : symbols::names()) {
            QTest::newRow(qPrintable(name + QStringLiteral(" x1"))) << name << qreal(1);
            QTest::newRow(qPrintable(name + QStringLiteral(" x2"))) << name << qreal(2);
        }
    }

    void everySymbolDrawsInItsColour()
    {
        QFETCH(QString, name);
        QFETCH(qreal, ratio);
        const QColor ink(31, 168, 154);
        const QPixmap pixmap = symbols::pixmap(name, 16, ratio, ink);
        QVERIFY(!pixmap.isNull());
        // A 16-point pixmap at ratio 2 is 32 x 32 device pixels.
        QCOMPARE(pixmap.size(), QSize(16, 16) * ratio);
        QCOMPARE(pixmap.devicePixelRatio(), ratio);
        const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
        int opaque = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.alpha() < 128)
                    continue;
                ++opaque;
                // Each pixel that is at least half opaque must be the ink to within two steps per
                // channel.
                QVERIFY2(qAbs(c.red() - ink.red()) <= 2 && qAbs(c.green() - ink.green()) <= 2
                        && qAbs(c.blue() - ink.blue()) <= 2,
                    qPrintable(c.name()));
            }
        }
        // A drawing, not an empty or a filled square.
        QVERIFY(opaque > image.width());
        // Fewer opaque pixels than the total, so the symbol is not a filled square.
        QVERIFY(opaque < image.width() * image.height());
    }

    void unknownNameDrawsNothing()
    {
        QVERIFY(symbols::resourcePath(QStringLiteral("no.such.symbol")).isEmpty());
        QVERIFY(symbols::pixmap(QStringLiteral("no.such.symbol"), 16, 1, Qt::black).isNull());
        // A known name with an empty QSize still yields a null result.
        QVERIFY(symbols::tinted(QStringLiteral("screen"), QSize(), Qt::black, 1).isNull());
    }
};

QTEST_MAIN(TestSymbolIcons)
#include "test_symbol_icons.moc"
