#include "recognition/ocr_image_preparation.h"

#include <QPainter>
#include <QRandomGenerator>
#include <QTest>

using namespace velkin;

namespace {

const QRect button(40, 30, 160, 60);
const QPoint strokePixel(71, 60); // on the vertical bar of the glyph
const QPoint fillPixel(170, 40); // on the button, away from the glyph
const QPoint pagePixel(10, 10); // outside the button

// A page with a button and a letter-like glyph of 2-pixel strokes on it.
QImage buttonWithGlyph(QColor page, QColor fill, QColor ink)
{
    QImage image(240, 120, QImage::Format_RGB32);
    image.fill(page);
    QPainter painter(&image);
    painter.fillRect(button, fill);
    painter.fillRect(70, 48, 2, 24, ink);
    painter.fillRect(70, 48, 12, 2, ink);
    painter.fillRect(70, 59, 10, 2, ink);
    painter.fillRect(70, 70, 12, 2, ink);
    return image;
}

OcrPreparation atCaptureSize()
{
    OcrPreparation options;
    options.upscale = 1;
    return options;
}

int grey(const QImage &image, QPoint point)
{
    return qGray(image.pixel(point));
}

} // namespace

class TestOcrImagePreparation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void strokesBecomeDarkInkOnWhitePage_data()
    {
        QTest::addColumn<QColor>("page");
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<QColor>("ink");
        QTest::newRow("black on white") << QColor(Qt::white) << QColor(Qt::white) << QColor(Qt::black);
        QTest::newRow("light on a dark theme") << QColor(30, 30, 30) << QColor(30, 30, 30) << QColor(212, 212, 212);
        QTest::newRow("white on a blue button") << QColor(250, 250, 250) << QColor(26, 115, 232) << QColor(Qt::white);
        QTest::newRow("dark on a yellow button") << QColor(250, 250, 250) << QColor(251, 188, 4) << QColor(32, 33, 36);
        QTest::newRow("white on a purple button") << QColor(250, 250, 250) << QColor(123, 31, 162) << QColor(Qt::white);
        QTest::newRow("grey on a highlighted dark row")
            << QColor(43, 43, 43) << QColor(0, 120, 212) << QColor(170, 170, 170);
        QTest::newRow("dark grey on light grey")
            << QColor(246, 246, 246) << QColor(222, 222, 222) << QColor(30, 30, 30);
    }

    void strokesBecomeDarkInkOnWhitePage()
    {
        QFETCH(QColor, page);
        QFETCH(QColor, fill);
        QFETCH(QColor, ink);
        const QImage prepared = prepareForRecognition(buttonWithGlyph(page, fill, ink), atCaptureSize());
        QCOMPARE(prepared.format(), QImage::Format_Grayscale8);
        QCOMPARE(prepared.size(), QSize(240, 120));
        QVERIFY2(grey(prepared, strokePixel) < 80, qPrintable(QString::number(grey(prepared, strokePixel))));
        QCOMPARE(grey(prepared, fillPixel), 255);
        QCOMPARE(grey(prepared, pagePixel), 255);
        // The inside of the button along its edges is page too, not a frame.
        QCOMPARE(grey(prepared, QPoint(button.left() + 3, button.center().y())), 255);
        QCOMPARE(grey(prepared, QPoint(button.center().x(), button.top() + 3)), 255);
    }

    // Grids and field borders go; the glyph inside them stays.
    void rulesAndFramesAreErased_data()
    {
        QTest::addColumn<QColor>("page");
        QTest::addColumn<QColor>("ink");
        QTest::newRow("light") << QColor(Qt::white) << QColor(40, 40, 40);
        QTest::newRow("dark") << QColor(30, 30, 30) << QColor(200, 200, 200);
    }

    void rulesAndFramesAreErased()
    {
        QFETCH(QColor, page);
        QFETCH(QColor, ink);
        QImage image = buttonWithGlyph(page, page, ink);
        QPainter painter(&image);
        painter.setPen(QPen(ink, 1));
        painter.drawRect(button); // a field's frame, well clear of the glyph
        painter.drawLine(0, 105, 239, 105); // a table rule
        painter.drawLine(220, 0, 220, 119);
        painter.end();

        const QImage prepared = prepareForRecognition(image, atCaptureSize());
        QVERIFY2(grey(prepared, strokePixel) < 80, qPrintable(QString::number(grey(prepared, strokePixel))));
        for (const QPoint &onRule : {QPoint(button.left(), 60), QPoint(120, button.top()), QPoint(120, 105),
                 QPoint(220, 20), QPoint(220, 105)}) {
            QVERIFY2(grey(prepared, onRule) > 200,
                qPrintable(QStringLiteral("%1,%2: %3").arg(onRule.x()).arg(onRule.y()).arg(grey(prepared, onRule))));
        }

        // Without erasing, the frame is ink like any stroke.
        OcrPreparation keepRules = atCaptureSize();
        keepRules.ruleLength = 0;
        QVERIFY(grey(prepareForRecognition(image, keepRules), QPoint(120, 105)) < 80);
    }

    void imagesWithoutStrokesBecomeBlank_data()
    {
        QTest::addColumn<QImage>("image");
        QImage solid(200, 100, QImage::Format_RGB32);
        solid.fill(QColor(31, 168, 154));
        QTest::newRow("one colour") << solid;

        QImage gradient(300, 200, QImage::Format_RGB32);
        QPainter painter(&gradient);
        QLinearGradient ramp(0, 0, 300, 200);
        ramp.setColorAt(0, QColor(255, 94, 98));
        ramp.setColorAt(1, QColor(70, 130, 220));
        painter.fillRect(gradient.rect(), ramp);
        painter.end();
        QTest::newRow("gradient") << gradient;

        // Nothing flat to stand out from: grain, like a photograph's.
        QImage grain(120, 80, QImage::Format_RGB32);
        QRandomGenerator random(3);
        for (int y = 0; y < grain.height(); ++y) {
            for (int x = 0; x < grain.width(); ++x) {
                const int g = random.bounded(256);
                grain.setPixel(x, y, qRgb(g, g, g));
            }
        }
        QTest::newRow("grain") << grain;
    }

    void imagesWithoutStrokesBecomeBlank()
    {
        QFETCH(QImage, image);
        const QImage prepared = prepareForRecognition(image, atCaptureSize());
        QCOMPARE(prepared.size(), image.size());
        for (int y = 0; y < prepared.height(); ++y) {
            for (int x = 0; x < prepared.width(); ++x) {
                if (grey(prepared, {x, y}) < 200)
                    QFAIL(qPrintable(QStringLiteral("ink at %1,%2").arg(x).arg(y)));
            }
        }
    }

    void enlargement_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("factor");
        QTest::newRow("a dialog") << QSize(420, 170) << 3;
        QTest::newRow("a full HD screen") << QSize(1920, 1080) << 3;
        QTest::newRow("a 4K screen") << QSize(3840, 2160) << 2;
        QTest::newRow("a 5K screen") << QSize(5120, 2880) << 1;
        QTest::newRow("one pixel") << QSize(1, 1) << 3;
    }

    void enlargement()
    {
        QFETCH(QSize, size);
        QFETCH(int, factor);
        QCOMPARE(recognitionUpscale(size), factor);
        if (size.width() * size.height() < 1000000) {
            QImage image(size, QImage::Format_RGB32);
            image.fill(Qt::white);
            QCOMPARE(prepareForRecognition(image).size(), size * factor);
        }
    }

    void nullImageGivesNullPage() { QVERIFY(prepareForRecognition(QImage()).isNull()); }
};

QTEST_MAIN(TestOcrImagePreparation)
#include "test_ocr_image_preparation.moc"
