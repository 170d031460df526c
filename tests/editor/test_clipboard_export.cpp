/*
 * Builds an EditorModel, copies its finished image to the X clipboard, and reads it back with
 * xclip while this process's event loop answers the selection requests. The copy must list
 * image/png before image/tiff in TARGETS, and both must decode to the same pixels as
 * renderFinishedImage. A model with nothing to render must leave existing clipboard text in place.
 * The tests run only under the xcb platform.
 */
#include "editor/clipboard_export.h"
#include "editor/editor_model.h"
#include "editor/finished_image.h"
#include "editor_fixtures.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

// The finished image on the X clipboard, read back by another program while
// this one keeps serving the selection.
class TestClipboardExport : public QObject
{
    Q_OBJECT

private:
    // Runs xclip without blocking the event loop that answers it.
    static QByteArray readClipboard(const QString &target)
    {
        QProcess xclip;
        QSignalSpy finished(&xclip, &QProcess::finished);
        xclip.start("xclip", {"-selection", "clipboard", "-t", target, "-o"});
        // QSignalSpy::wait keeps the event loop running while it waits; on timeout the result is
        // empty.
        if (!finished.wait(10000))
            return {};
        return xclip.exitCode() == 0 ? xclip.readAllStandardOutput() : QByteArray();
    }

    // Converting to one format with a device pixel ratio of 1 makes QCOMPARE judge pixels alone.
    static QImage comparable(QImage image)
    {
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(1);
        return image;
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs the X server of scripts/test.sh");
    }

    void copyOffersPngThenTiffOfTheSameImage()
    {
        // A 300 x 200 snap at scale 2, so the PNG should record 144 dpi.
        velkin::EditorModel model(solidSnap(300, 200, 2));
        model.setBackground(velkin::BackgroundPreset::transparent);
        drag(model, velkin::AnnotationTool::arrow, {10, 10}, {120, 80});
        placeLabel(model, {20, 60}, QStringLiteral("typed"));
        QVERIFY(velkin::copyToClipboard(model));
        QVERIFY(!model.editingTextID()); // the label was committed first

        const QList<QByteArray> targets = readClipboard("TARGETS").split('\n');
        const qsizetype png = targets.indexOf("image/png");
        const qsizetype tiff = targets.indexOf("image/tiff");
        QVERIFY2(png >= 0 && tiff > png, targets.join(' ').constData());

        const QImage expected = comparable(velkin::renderFinishedImage(model));
        const QByteArray pngBytes = readClipboard("image/png");
        // The bytes must begin with the PNG signature.
        QVERIFY(pngBytes.startsWith("\x89PNG"));
        QImage fromPng;
        QVERIFY(fromPng.loadFromData(pngBytes, "PNG"));
        QCOMPARE(comparable(fromPng), expected);
        // 144 / 0.0254 rounds to 5669 dots per metre.
        QCOMPARE(fromPng.dotsPerMeterX(), qRound(144 / 0.0254));

        QImage fromTiff;
        QVERIFY(fromTiff.loadFromData(readClipboard("image/tiff"), "TIFF"));
        QCOMPARE(comparable(fromTiff), expected);
    }

    void nothingToRenderLeavesTheClipboardAlone()
    {
        QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
        velkin::Snap snap = solidSnap(1, 1);
        // A null image; with padding 0, nothing is left to render.
        snap.image = QImage();
        velkin::EditorModel model(snap);
        model.setPadding(0);
        QVERIFY(!velkin::copyToClipboard(model));
        // Reading back the text target shows the earlier clipboard contents are still served.
        QCOMPARE(readClipboard("UTF8_STRING"), QByteArray("kept"));
    }
};

QTEST_MAIN(TestClipboardExport)
#include "test_clipboard_export.moc"
