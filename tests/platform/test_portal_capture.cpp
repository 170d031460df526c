/*
 * Tests the parts of portal capture that run without a portal. PortalScreenCapture::cut takes an
 * image of the whole desktop, the desktop rectangle in points, one screen, a region in that
 * screen's points and the wanted pixel size, and returns the matching piece. The tests paint each
 * screen its own colour and check the piece's colour and format. Other tests check which files
 * PortalScreenshot::isThrowaway allows to be deleted, how PortalRequest builds its object path,
 * and what a screenshot request and the whole portal service bundle do without a session bus.
 */
#include "fakes/recording_log_sink.h"
#include "platform/portal/portal_platform_services.h"
#include "platform/portal/portal_request.h"
#include "platform/portal/portal_screen_capture.h"
#include "platform/portal/portal_screenshot.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace velkin;

Q_DECLARE_METATYPE(ScreenInfo)

// The parts of portal capture that need no portal: cutting its one image of
// the whole desktop down to what was asked for, which files it may delete, and
// a session without any bus.
class TestPortalCapture : public QObject
{
    Q_OBJECT

private:
    // An image of a desktop laid out as `desktop`, at `scale` pixels per point,
    // each screen (in points) filled with its own colour.
    static QImage desktopImage(const QRect &desktop, double scale, const QList<QPair<QRect, QColor>> &screens)
    {
        // The image size is the desktop size times the scale. For example, 2080 x 720 points at
        // scale 2 gives 4160 x 1440 pixels.
        QImage image((QSizeF(desktop.size()) * scale).toSize(), QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        for (const auto &[rect, colour] : screens) {
            // Each screen is shifted so the desktop's top-left becomes the image origin, then
            // scaled.
            const QRectF pixels(QPointF(rect.topLeft() - desktop.topLeft()) * scale, QSizeF(rect.size()) * scale);
            painter.fillRect(pixels, colour);
        }
        return image;
    }

private Q_SLOTS:
    void cutsTheScreenAndRegion_data()
    {
        QTest::addColumn<QRect>("desktop");
        QTest::addColumn<double>("imageScale");
        QTest::addColumn<ScreenInfo>("screen");
        QTest::addColumn<QRectF>("region");
        QTest::addColumn<QSize>("pixelSize");
        QTest::addColumn<QColor>("colour");

        const QRect left(0, 0, 1280, 720), right(1280, 0, 800, 600);
        // both spans 2080 x 720. The bottom 120 points under the right screen stay black.
        const QRect both = left | right;
        QTest::newRow("one output: the whole image") << left << 1.0 << ScreenInfo {"HEADLESS-1", left, 1.0}
                                                     << QRectF(0, 0, 1280, 720) << QSize(1280, 720) << QColor(Qt::red);
        QTest::newRow("second of two outputs") << both << 1.0 << ScreenInfo {"DP-2", right, 1.0}
                                               << QRectF(0, 0, 800, 600) << QSize(800, 600) << QColor(Qt::blue);
        // Region (100, 50) in DP-2's points lies at (1380, 50) on the desktop, inside the blue
        // area.
        QTest::newRow("area of the second output") << both << 1.0 << ScreenInfo {"DP-2", right, 1.0}
                                                   << QRectF(100, 50, 200, 100) << QSize(200, 100) << QColor(Qt::blue);
        // The image and the screen both use 2 pixels per point, so 50 x 40 points become 100 x 80
        // pixels.
        QTest::newRow("image at twice the points") << both << 2.0 << ScreenInfo {"DP-2", right, 2.0}
                                                   << QRectF(10, 10, 50, 40) << QSize(100, 80) << QColor(Qt::blue);
        // The compositor rendered at 1, the screen asks for 2: scaled up, not cut short.
        QTest::newRow("image at fewer pixels than asked")
            << left << 1.0 << ScreenInfo {"HEADLESS-1", left, 2.0} << QRectF(0, 0, 100, 100) << QSize(200, 200)
            << QColor(Qt::red);
        // The desktop starts at x -1280, so the screen at x 0 sits at image x 1280. Ignoring the
        // offset would return the red left half.
        QTest::newRow("desktop not at the origin")
            << QRect(-1280, 0, 2560, 720) << 1.0 << ScreenInfo {"DP-2", QRect(0, 0, 1280, 720), 1.0}
            << QRectF(0, 0, 1280, 720) << QSize(1280, 720) << QColor(Qt::green);
    }

    void cutsTheScreenAndRegion()
    {
        QFETCH(QRect, desktop);
        QFETCH(double, imageScale);
        QFETCH(ScreenInfo, screen);
        QFETCH(QRectF, region);
        QFETCH(QSize, pixelSize);
        QFETCH(QColor, colour);

        const QRect left(0, 0, 1280, 720), right(1280, 0, 800, 600);
        // A negative desktop x selects the layout with a red left screen and a green screen at the
        // tested geometry.
        const QImage image = desktop.x() < 0
            ? desktopImage(desktop, imageScale, {{QRect(-1280, 0, 1280, 720), Qt::red}, {screen.geometry, Qt::green}})
            : desktopImage(desktop, imageScale, {{left, Qt::red}, {right, Qt::blue}});
        const QImage piece = PortalScreenCapture::cut(image, desktop, screen, region, pixelSize);
        QCOMPARE(piece.size(), pixelSize);
        // A device pixel ratio of 1 means the piece's size counts raw pixels.
        QCOMPARE(piece.devicePixelRatio(), 1.0);
        // Checking opposite corners catches a piece shifted into a neighbouring screen or into the
        // black area.
        for (const QPoint corner : {QPoint(0, 0), QPoint(pixelSize.width() - 1, pixelSize.height() - 1)})
            QCOMPARE(piece.pixelColor(corner).rgb(), colour.rgb());
    }

    // The portal's file may be RGB or RGBA, and an RGBA file of an opaque
    // screen may carry any alpha: each piece is opaque RGB32 in the colours
    // the screen showed, cut as it is or scaled.
    void piecesAreOpaqueInTheScreensColours_data()
    {
        QTest::addColumn<int>("alpha"); // -1: an RGB file
        QTest::addColumn<double>("screenScale");
        QTest::newRow("RGB PNG") << -1 << 1.0;
        QTest::newRow("RGBA PNG, alpha 255") << 255 << 1.0;
        QTest::newRow("RGBA PNG, alpha 0") << 0 << 1.0;
        QTest::newRow("RGBA PNG, alpha 0, scaled up") << 0 << 2.0;
        QTest::newRow("RGBA PNG, alpha 100") << 100 << 1.0;
    }

    void piecesAreOpaqueInTheScreensColours()
    {
        QFETCH(int, alpha);
        QFETCH(double, screenScale);
        const QRect desktop(0, 0, 320, 200);
        const QColor wallpaper(43, 74, 99), window(250, 250, 250);
        // Pixels are written directly so the alpha byte can be set apart from the colour: the left
        // half is wallpaper, the right half is window.
        QImage screen(desktop.size(), alpha < 0 ? QImage::Format_RGB32 : QImage::Format_ARGB32);
        for (int y = 0; y < screen.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(screen.scanLine(y));
            for (int x = 0; x < screen.width(); ++x)
                line[x] = ((x < 160 ? wallpaper : window).rgb() & 0x00ffffffu) | (quint32(qMax(alpha, 0)) << 24);
        }
        // Converting to RGB32 makes the saved PNG carry no alpha channel.
        if (alpha < 0)
            screen = screen.convertToFormat(QImage::Format_RGB32);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(screen.save(&buffer, "PNG"));
        // Reloading the PNG gives the image as a portal's file would load, with or without alpha.
        const QImage file = QImage::fromData(png, "PNG");
        // Confirms that the PNG kept an alpha channel exactly when the row asked for one.
        QCOMPARE(file.hasAlphaChannel(), alpha >= 0);

        const QSize pixels = (QSizeF(desktop.size()) * screenScale).toSize();
        const QImage piece
            = PortalScreenCapture::cut(file, desktop, {"HEADLESS-1", desktop, screenScale}, QRectF(desktop), pixels);
        QCOMPARE(piece.format(), QImage::Format_RGB32);
        QCOMPARE(piece.size(), pixels);
        for (int y = 0; y < piece.height(); ++y) {
            const auto *line = reinterpret_cast<const quint32 *>(piece.constScanLine(y));
            for (int x = 0; x < piece.width(); ++x) {
                // The top byte of an RGB32 pixel must be 0xff, so every pixel has to be opaque.
                if (line[x] >> 24 != 0xff)
                    QFAIL(qPrintable(QStringLiteral("%1 at %2,%3").arg(line[x], 8, 16).arg(x).arg(y)));
            }
        }
        // Points at one quarter and three quarters of the width lie in the wallpaper and window
        // halves, away from the seam, at either scale.
        QCOMPARE(piece.pixelColor(pixels.width() / 4, pixels.height() / 2), wallpaper);
        QCOMPARE(piece.pixelColor(pixels.width() * 3 / 4, pixels.height() / 2), window);
    }

    void regionOutsideTheImageGivesNothing()
    {
        const QRect desktop(0, 0, 1280, 720);
        const QImage image = desktopImage(desktop, 1.0, {{desktop, Qt::red}});
        // A screen at x 5000 is outside the 1280-wide desktop image, so there is nothing to cut.
        const ScreenInfo elsewhere {"DP-3", QRect(5000, 0, 800, 600), 1.0};
        QVERIFY(PortalScreenCapture::cut(image, desktop, elsewhere, QRectF(0, 0, 800, 600), QSize(800, 600)).isNull());
        // A null input image also yields a null piece.
        QVERIFY(PortalScreenCapture::cut(QImage(), desktop, {"X", desktop, 1.0}, QRectF(0, 0, 10, 10), QSize(10, 10))
                    .isNull());
    }

    void onlyFilesInThrowawayFoldersAreRemoved_data()
    {
        QTest::addColumn<QString>("relativePath");
        QTest::addColumn<bool>("throwaway");
        QTest::newRow("in the temporary folder") << "tmp/screenshot.png" << true;
        QTest::newRow("deeper in it") << "tmp/portal/screenshot.png" << true;
        QTest::newRow("in the pictures folder") << "home/Pictures/screenshot.png" << false;
        // The path passes through tmp in its spelling but resolves into home/Pictures.
        QTest::newRow("spelt through the temporary folder") << "tmp/../home/Pictures/screenshot.png" << false;
        // A link inside tmp to the kept picture is judged by its target.
        QTest::newRow("link in tmp to a kept file") << "tmp/link.png" << false;
        // A folder whose name merely begins with tmp does not count as inside tmp.
        QTest::newRow("a folder that only starts alike") << "tmpfiles/screenshot.png" << false;
        // gone.png is never created. A file that does not exist is never a throwaway.
        QTest::newRow("missing file") << "tmp/gone.png" << false;
    }

    void onlyFilesInThrowawayFoldersAreRemoved()
    {
        QFETCH(QString, relativePath);
        QFETCH(bool, throwaway);
        QTemporaryDir root;
        QDir dir(root.path());
        // mkpath of tmp/portal also creates tmp.
        for (const char *folder : {"tmp/portal", "home/Pictures", "tmpfiles"})
            QVERIFY(dir.mkpath(folder));
        for (const char *file : {"tmp/screenshot.png", "tmp/portal/screenshot.png", "home/Pictures/screenshot.png",
                 "tmpfiles/screenshot.png"}) {
            // Opening for writing creates an empty file, which is closed when f goes out of scope.
            QFile f(dir.filePath(file));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QVERIFY(QFile::link(dir.filePath("home/Pictures/screenshot.png"), dir.filePath("tmp/link.png")));
        // Only tmp is given as a throwaway folder.
        QCOMPARE(PortalScreenshot::isThrowaway(dir.filePath(relativePath), {dir.filePath("tmp")}), throwaway);
    }

    void requestPathFollowsTheSendersName()
    {
        // The sender name :1.42 loses its colon and has its dot replaced by an underscore, then
        // the token follows.
        QCOMPARE(PortalRequest::requestPath(":1.42", "velkin_snap_7"),
            QStringLiteral("/org/freedesktop/portal/desktop/request/1_42/velkin_snap_7"));
    }

    // No session bus at all: refused, later, with the reason.
    void withoutABusTheRequestIsRefused()
    {
        // A connection name that was never connected, so the request has no bus to use.
        PortalScreenshot request(QDBusConnection(QStringLiteral("velkin-no-bus")));
        QSignalSpy finished(&request, &PortalScreenshot::finished);
        request.start();
        // Nothing is emitted during start(); the refusal arrives on a later turn of the event
        // loop.
        QCOMPARE(finished.size(), 0);
        QTRY_COMPARE(finished.size(), 1);
        const auto result = finished.first().first().value<PortalScreenshotResult>();
        QCOMPARE(result.status, PortalScreenshotResult::Status::refused);
        QCOMPARE(result.error, QStringLiteral("no D-Bus session bus"));
    }

    // The bundle as the app gets it in a session without a bus or sway:
    // every service there, each missing one said once in the log, and a
    // capture that ends refused instead of failing silently.
    void bundleWithoutBusOrSway()
    {
        // An address nobody listens at (unset, a bus could be started on the X display).
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/velkin-test-bus");
        // Without SWAYSOCK there is no sway connection, so the window list has no source.
        qunsetenv("SWAYSOCK");
        // Collects the log lines written while it exists, so the messages below can be counted.
        RecordingLogSink log;
        const PlatformServices services = openPortalPlatformServices(nullptr, 1);
        QCOMPARE(services.name, QStringLiteral("portal"));
        QVERIFY(services.captureAllowedInDesktopSettings);
        QVERIFY(services.shortcutsInDesktopSettings);
        QVERIFY(!services.hotkeys);
        QVERIFY(services.windows && !services.windows->canListWindows());
        QVERIFY(services.capture && !services.capture->translucentWindowsShowThrough());
        QVERIFY(!services.capture->capturesSingleWindows());
        // The compositor places the panel: it asks for a place near the top.
        QVERIFY(services.placement);
        // Each missing service is logged exactly once, not once per check.
        for (const char *start : {"VelkinSnap: window list unavailable", "VelkinSnap: no D-Bus session bus",
                 "VelkinSnap: global hot keys unavailable"}) {
            QCOMPARE(log.lines().filter(QLatin1String(start)).size(), 1);
        }

        std::optional<CaptureOutcome> outcome;
        const ScreenInfo screen {"HEADLESS-1", QRect(0, 0, 1280, 720), 1.0};
        services.capture->captureDisplay(screen, QRectF(0, 0, 1280, 720), QSize(1280, 720),
            [&outcome](CaptureOutcome result) { outcome = std::move(result); });
        QTRY_VERIFY(outcome);
        // Without a bus the capture ends refused, not failed.
        QCOMPARE(outcome->status, CaptureOutcome::Status::refused);
        // After the refusal, the service reports no permission.
        QVERIFY(!services.capture->hasPermission());
    }
};

QTEST_GUILESS_MAIN(TestPortalCapture)
#include "test_portal_capture.moc"
