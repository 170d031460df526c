/*
 * Tests the export paths for an edited snap: PNG bytes from `pngData`, a file written through a
 * scripted save dialog, a file in a private drag folder, drag mime data, and the exported file's
 * name. Each test builds an `EditorModel` from a fixture snap, changes padding, background or
 * marks, and reads the result back by decoding the PNG. Pixel sizes follow from the snap's pixels
 * plus padding in points times the snap's scale. Tests that change `TZ`, the default locale or
 * `XDG_RUNTIME_DIR` restore them before their first assertion, so a failing check cannot leave
 * them changed for later tests.
 */
#include "appearance/palette.h"
#include "editor/drag_export.h"
#include "editor/editor_model.h"
#include "editor/export_file_name.h"
#include "editor/finished_image.h"
#include "editor/save_export.h"
#include "editor_fixtures.h"
#include "fakes/recording_log_sink.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QUrl>

#include <sys/stat.h>

using namespace velkin;

namespace {

// Returns a null image if the bytes are not a decodable PNG, so a size comparison on it fails
// instead of crashing.
QImage decode(const QByteArray &png)
{
    QImage image;
    image.loadFromData(png, "PNG");
    return image;
}

// Premultiplied pixels at ratio 1, the form the composition is painted in,
// for comparing images made different ways.
QImage comparable(QImage image)
{
    // Images decoded from PNG and images rendered directly can differ in pixel format and device
    // pixel ratio; these two steps make pixel-wise equality meaningful.
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(1);
    return image;
}

// A snap with nothing to draw: no image and, with padding 0, no canvas.
Snap emptySnap()
{
    // The fixture needs a size, so a 1 x 1 snap is made first and then its image is cleared.
    Snap snap = solidSnap(1, 1);
    snap.image = QImage();
    return snap;
}

// Answers the save dialog from a script and remembers what it was shown.
struct ScriptedSaveDialog
{
    // An empty answer is the cancelled dialog; `saveToFile` is then expected to write nothing and
    // change no setting.
    QString answer;
    int calls = 0;
    QString startFolder;
    QString fileName;

    SaveLocationChooser chooser()
    {
        // Captures `this`, so the dialog object must outlive every use of the returned chooser;
        // `calls` counts cancelled calls too.
        return [this](const QString &start, const QString &name) {
            ++calls;
            startFolder = start;
            fileName = name;
            return answer;
        };
    }
};

QString desktop()
{
    // `value(0)` yields an empty string when Qt reports no desktop location.
    return QStandardPaths::standardLocations(QStandardPaths::DesktopLocation).value(0);
}

} // namespace

// Qt Test cases for export, each slot standing alone on its own model, settings and temporary
// folders.
class TestExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void exportHasTheCanvasSizeAtTheSnapsScale()
    {
        EditorModel model(solidSnap(1600, 1000, 2));
        model.setPadding(40);
        // 1600 x 1000 pixels at scale 2 plus 40 points of padding on each side: 1600 + 2 x 40 x 2
        // = 1760 and 1000 + 160 = 1160.
        const std::optional<QByteArray> png = pngData(model);
        QVERIFY(png);
        // `QBuffer` takes a non-const pointer; the reader only reads from it, and `reader.size()`
        // comes from the header before `read()` decodes the pixels.
        QBuffer buffer(const_cast<QByteArray *>(&*png));
        QImageReader reader(&buffer, "PNG");
        QCOMPARE(reader.size(), QSize(1760, 1160));
        const QImage image = reader.read();
        // PNG stores resolution per metre; 144 dots per inch divided by 0.0254 metres per inch
        // gives the expected value.
        QCOMPARE(image.dotsPerMeterX(), qRound(144 / 0.0254));
        QCOMPARE(image.dotsPerMeterY(), qRound(144 / 0.0254));
    }

    void pngDecodesToTheRenderedPixels()
    {
        EditorModel model(solidSnap(300, 200, 2));
        model.setBackground(BackgroundPreset::transparent);
        drag(model, AnnotationTool::arrow, {10, 10}, {120, 80});
        drag(model, AnnotationTool::highlight, {20, 60}, {90, 90});
        drag(model, AnnotationTool::redact, {100, 10}, {140, 50});
        const QImage rendered = renderFinishedImage(model);
        const QImage decoded = decode(*pngData(model));
        QCOMPARE(comparable(decoded), comparable(rendered));
        // Transparent around the card, not filled with white or black.
        QVERIFY(decoded.hasAlphaChannel());
        // Pixel (1, 1) lies in the padding, which the transparent background leaves fully clear.
        QCOMPARE(decoded.pixelColor(1, 1), QColor(0, 0, 0, 0));
    }

    // The PNG a user copies, saves or drags with the transparent background:
    // the screenshot in it is opaque and has the captured colours, marks
    // included, whatever the capture's fourth byte held.
    void transparentExportKeepsTheScreenshotOpaque_data()
    {
        QTest::addColumn<FourthByte>("fourthByte");
        QTest::addColumn<double>("scale");
        QTest::newRow("fourth byte 0") << FourthByte::zero << 1.0;
        QTest::newRow("fourth byte 0, scale 2") << FourthByte::zero << 2.0;
        QTest::newRow("fourth byte random") << FourthByte::random << 1.0;
        QTest::newRow("fourth byte 255") << FourthByte::opaque << 2.0;
    }

    void transparentExportKeepsTheScreenshotOpaque()
    {
        QFETCH(FourthByte, fourthByte);
        QFETCH(double, scale);
        const QSize pixels(400, 240);
        const QImage shown = desktopPicture(pixels.width(), pixels.height());
        EditorModel model(capturedDesktopSnap(pixels.width(), pixels.height(), fourthByte, scale));
        model.setBackground(BackgroundPreset::transparent);
        model.setPadding(40);
        model.setCornerRadius(10);
        // A rectangle's outline over the first cell, away from its centre.
        const QSizeF cell = QSizeF(pixels) / scale / 8;
        drag(model, AnnotationTool::rectangle, {2, 2}, {cell.width() * 2, cell.height()});
        const QImage decoded = decode(*pngData(model));
        QVERIFY(decoded.hasAlphaChannel());
        const int padding = qRound(40 * scale);
        // Rounded up so the checked area never reaches into the rounded corners, where alpha is
        // legitimately below 255.
        const int corner = qCeil(10 * scale);
        for (int y = padding + corner; y < padding + pixels.height() - corner; ++y) {
            for (int x = padding + corner; x < padding + pixels.width() - corner; ++x) {
                if (decoded.pixelColor(x, y).alpha() != 255)
                    QFAIL(qPrintable(
                        QStringLiteral("alpha %1 at %2,%3").arg(decoded.pixelColor(x, y).alpha()).arg(x).arg(y)));
            }
        }
        // Only the cell centres are compared, so the rectangle's outline across the first cell's
        // edge does not affect them.
        for (int row = 0; row < 6; ++row) {
            for (int column = 0; column < 8; ++column) {
                const QPoint point = desktopCellCentre(pixels, column, row);
                QCOMPARE(decoded.pixelColor(QPoint(padding, padding) + point), shown.pixelColor(point));
            }
        }
        // The mark's teal outline, as drawn.
        const QColor outline = decoded.pixelColor(padding + qRound(cell.width() * scale), padding + qRound(2 * scale));
        QVERIFY2(qAbs(outline.green() - palette::tealAccent().green()) < 24 && outline.alpha() == 255,
            qPrintable(outline.name(QColor::HexArgb)));
        // The padding outside the card is still transparent.
        QCOMPARE(decoded.pixelColor(1, 1).alpha(), 0);
    }

    void exportCommitsTheLabelBeingTyped_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("annotations");
        QTest::newRow("typed") << "Hello" << 1;
        QTest::newRow("blank") << " " << 0;
    }

    void exportCommitsTheLabelBeingTyped()
    {
        QFETCH(QString, text);
        QFETCH(int, annotations);
        EditorModel model(solidSnap(300, 200, 1, Qt::white));
        model.setPadding(0);
        model.setShadowEnabled(false);
        // The label is left being edited; exporting must end that editing, keeping "Hello" as a
        // mark and dropping the blank label.
        placeLabel(model, {10, 10}, text);
        const QImage image = decode(*pngData(model));
        QVERIFY(!model.editingTextID());
        QCOMPARE(model.annotations().size(), annotations);
        // (14, 14) sits just inside the label placed at (10, 10), so it stays white only when no
        // label was kept.
        QCOMPARE(image.pixelColor(14, 14) == QColor(Qt::white), annotations == 0);
    }

    void nothingToRenderGivesNoPng()
    {
        EditorModel model(emptySnap());
        model.setPadding(0);
        // An empty image with zero padding leaves no canvas, so there are no PNG bytes to produce.
        QVERIFY(!pngData(model));

        ScriptedSaveDialog dialog;
        QSettings settings(QSettings::IniFormat, QSettings::UserScope, "VelkinSnapTest", "export");
        saveToFile(model, settings, dialog.chooser());
        // With nothing to save, the dialog is never opened.
        QCOMPARE(dialog.calls, 0);

        QTemporaryDir folder;
        QVERIFY(!writeDragFile(model, folder.filePath("drag")));
        QVERIFY(!QFile::exists(folder.filePath("drag")));
    }

    void fileNameIgnoresRegionAndFollowsTheTimeZone_data()
    {
        QTest::addColumn<QByteArray>("timeZone");
        QTest::addColumn<QString>("locale");
        QTest::newRow("Tokyo, Arabic") << QByteArray("Asia/Tokyo") << "ar_EG";
        QTest::newRow("New York, US English") << QByteArray("America/New_York") << "en_US";
        QTest::newRow("Berlin, German") << QByteArray("Europe/Berlin") << "de_DE";
        QTest::newRow("Kolkata, Hindi") << QByteArray("Asia/Kolkata") << "hi_IN";
    }

    void fileNameIgnoresRegionAndFollowsTheTimeZone()
    {
        QFETCH(QByteArray, timeZone);
        QFETCH(QString, locale);
        const QByteArray oldZone = qgetenv("TZ");
        const QLocale oldLocale;
        qputenv("TZ", timeZone);
        // `tzset` makes the C library read the new `TZ` value; without it the old zone could still
        // be used for local time.
        tzset();
        QLocale::setDefault(QLocale(locale));

        Snap snap = solidSnap(10, 10);
        // 09:05:07 on 3 March in that zone, stored as an instant.
        snap.createdAt = QDateTime(QDate(2026, 3, 3), QTime(9, 5, 7), QTimeZone(timeZone)).toUTC();
        const QString name = exportFileName(snap);

        qputenv("TZ", oldZone);
        tzset();
        QLocale::setDefault(oldLocale);
        // The expected name has Western digits and 24-hour time in the snap's zone, whatever the
        // locale's own digits or clock format.
        QCOMPARE(name, QStringLiteral("Velkin Snap 2026-03-03 at 09.05.07.png"));
    }

    void saveRemembersTheFolderAndFallsBackToTheDesktop()
    {
        QTemporaryDir root;
        QSettings settings(root.filePath("settings.ini"), QSettings::IniFormat);
        EditorModel model(solidSnap(40, 30, 2));
        ScriptedSaveDialog dialog;

        // First save ever: the Desktop.
        QVERIFY(QDir().mkpath(root.filePath("chosen")));
        dialog.answer = root.filePath("chosen/picture.png");
        saveToFile(model, settings, dialog.chooser());
        QCOMPARE(dialog.startFolder, desktop());
        QCOMPARE(dialog.fileName, exportFileName(model.snap()));
        // 40 x 30 pixels at scale 2 plus 48 points of padding on each side: 40 + 48 x 2 x 2 = 232
        // and 30 + 192 = 222.
        QCOMPARE(comparable(decode(readFile(dialog.answer))).size(), QSize(232, 222));
        // The folder is remembered as a file URL, not a plain path.
        QCOMPARE(
            settings.value("lastSaveDirectory").toString(), QUrl::fromLocalFile(root.filePath("chosen")).toString());

        // Then where the last save went; an existing file is replaced.
        model.setPadding(0);
        saveToFile(model, settings, dialog.chooser());
        QCOMPARE(dialog.startFolder, root.filePath("chosen"));
        // Padding 0 leaves just the snap's 40 x 30 pixels, showing the earlier file at the same
        // path was overwritten.
        QCOMPARE(decode(readFile(dialog.answer)).size(), QSize(40, 30));

        // Cancelled: nothing changes.
        dialog.answer.clear();
        saveToFile(model, settings, dialog.chooser());
        QCOMPARE(
            settings.value("lastSaveDirectory").toString(), QUrl::fromLocalFile(root.filePath("chosen")).toString());

        // The remembered folder is gone: the Desktop again.
        QVERIFY(QDir(root.filePath("chosen")).removeRecursively());
        saveToFile(model, settings, dialog.chooser());
        QCOMPARE(dialog.startFolder, desktop());
        // First save, second save, cancelled and fallback: the dialog is opened four times, once
        // per `saveToFile` call.
        QCOMPARE(dialog.calls, 4);
    }

    void failedSaveIsLoggedAndNotRemembered()
    {
        QTemporaryDir root;
        QSettings settings(root.filePath("settings.ini"), QSettings::IniFormat);
        settings.setValue("lastSaveDirectory", QUrl::fromLocalFile(root.path()).toString());
        EditorModel model(solidSnap(40, 30));
        ScriptedSaveDialog dialog;
        // The parent folders do not exist, so writing fails.
        dialog.answer = root.filePath("missing/folder/picture.png");
        RecordingLogSink log;
        saveToFile(model, settings, dialog.chooser());
        QCOMPARE(log.lines().size(), 1);
        // The prefix is 25 characters, so a longer line carries some reason after it.
        QVERIFY2(log.lines().first().startsWith("VelkinSnap: save failed: ") && log.lines().first().size() > 25,
            qPrintable(log.lines().first()));
        // A failed save keeps the previously remembered folder.
        QCOMPARE(settings.value("lastSaveDirectory").toString(), QUrl::fromLocalFile(root.path()).toString());
        QVERIFY(!QFile::exists(dialog.answer));
    }

    void dragFileGoesIntoAPrivateFolderAndReplacesTheLastOne()
    {
        QTemporaryDir root;
        const QString folder = root.filePath("VelkinSnapDrag");
        EditorModel model(solidSnap(40, 30));
        const std::optional<QString> first = writeDragFile(model, folder);
        QVERIFY(first);
        QCOMPARE(*first, folder + "/" + exportFileName(model.snap()));
        struct stat info
        {
        };
        // `lstat` examines the folder itself rather than a link's target; only the owner may read,
        // write or enter it.
        QCOMPARE(lstat(QFile::encodeName(folder).constData(), &info), 0);
        QCOMPARE(info.st_mode & 0777, 0700u);

        model.setPadding(0);
        // The second export goes to the same path, replacing the file rather than adding one
        // beside it, so the folder holds one file.
        QCOMPARE(writeDragFile(model, folder), first);
        QCOMPARE(decode(readFile(*first)).size(), QSize(40, 30));
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList {exportFileName(model.snap())});
    }

    void dragFolderThatIsNotOursAloneIsRefused_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::newRow("link to another folder") << "link";
        QTest::newRow("readable by others") << "open";
    }

    void dragFolderThatIsNotOursAloneIsRefused()
    {
        QFETCH(QString, setup);
        QTemporaryDir root;
        const QString folder = root.filePath("VelkinSnapDrag");
        const QString elsewhere = root.filePath("elsewhere");
        QVERIFY(QDir().mkpath(elsewhere));
        if (setup == "link") {
            QVERIFY(QFile::link(elsewhere, folder));
            // The link's target is private, so only the link itself can be the reason for refusal.
            QFile::setPermissions(elsewhere, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        } else {
            QVERIFY(QDir().mkpath(folder));
            // Mode 0705: others may list and enter the folder.
            QVERIFY(QFile::setPermissions(
                folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
        }
        EditorModel model(solidSnap(40, 30));
        QVERIFY(!writeDragFile(model, folder));
        QVERIFY(QDir(elsewhere).isEmpty());
        // In the link case this lists the link's target; neither folder may receive the file.
        QVERIFY(QDir(folder).isEmpty());
    }

    void dragCarriesTheFileUrlAndThePng()
    {
        QTemporaryDir runtime;
        // The drag folder is created under `XDG_RUNTIME_DIR`, which is restored straight after the
        // call so assertions below cannot skip it.
        QVERIFY(QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        EditorModel model(solidSnap(40, 30));
        const std::unique_ptr<QMimeData> data = dragItemProvider(model);
        qputenv("XDG_RUNTIME_DIR", oldRuntime);

        QVERIFY(data);
        QCOMPARE(data->urls().size(), 1);
        const QString path = data->urls().first().toLocalFile();
        QCOMPARE(path, runtime.path() + "/VelkinSnapDrag/" + exportFileName(model.snap()));
        QCOMPARE(readFile(path), data->data("image/png"));
        // 40 x 30 pixels at scale 1 plus 48 points of padding on each side: 40 + 96 = 136 and 30 +
        // 96 = 126.
        QCOMPARE(decode(data->data("image/png")).size(), QSize(136, 126));
    }

private:
    static QByteArray readFile(const QString &path)
    {
        QFile file(path);
        // Empty bytes when the file cannot be opened, which then fail the comparisons that use
        // them.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

QTEST_MAIN(TestExport)
#include "test_export.moc"
