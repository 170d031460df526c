/*
 * Tests the X11 capture backend and its XCB grabber directly in this process, without the app. It
 * covers full-screen and region captures, hiding this process's own windows during a capture,
 * shared-memory against plain reads, window captures with their frame, exact colours of pixels
 * other clients drew, and a window that is gone. initTestCase sets up one X11ScreenCapture, made
 * with an OwnWindowHider, together with the primary screen, and all tests share them. Captures
 * answer through callbacks, which the tests wait for by spinning the event loop.
 */
#include "capture/widgets/own_window_hider.h"
#include "e2e/app_session.h"
#include "e2e/x_test_driver.h"
#include "platform/screen_source.h"
#include "platform/x11/x11_screen_capture.h"
#include "platform/x11/xcb_grabber.h"

#include <QApplication>
#include <QScopeGuard>
#include <QTest>
#include <QWidget>

using namespace velkin;

namespace {

const QColor red(255, 0, 0), green(0, 255, 0), blue(0, 0, 255), yellow(255, 255, 0);

// Runs captureDisplay and waits up to five seconds for its callback; a result set before the call
// returns counts as a failure, and so does no answer at all.
CaptureOutcome captureAndWait(
    X11ScreenCapture &capture, const ScreenInfo &screen, const QRectF &region, const QSize &pixelSize)
{
    std::optional<CaptureOutcome> result;
    capture.captureDisplay(screen, region, pixelSize, [&result](CaptureOutcome outcome) { result = outcome; });
    // Never answered from inside the call.
    if (result)
        return CaptureOutcome::failure(QStringLiteral("answered synchronously"));
    (void)QTest::qWaitFor([&result] { return result.has_value(); }, 5000);
    return result ? *result : CaptureOutcome::failure(QStringLiteral("no answer"));
}

bool sameColour(const QImage &image, QPoint at, const QColor &colour)
{
    // rgb() reports alpha as opaque, so only red, green and blue must match, and exactly.
    return image.pixelColor(at).rgb() == colour.rgb();
}

} // namespace

class TestX11Capture : public QObject
{
    Q_OBJECT

private:
    // Passed to the capture when it is created; being declared before m_capture, it is destroyed
    // after it.
    OwnWindowHider m_hider;
    std::unique_ptr<X11ScreenCapture> m_capture;
    ScreenInfo m_screen;

private Q_SLOTS:
    void initTestCase()
    {
        // create gives null when no capture can be set up, and the check below fails on that.
        m_capture = X11ScreenCapture::create(&m_hider);
        QVERIFY2(m_capture, "no X server");
        const auto primary = QtScreenSource().primaryScreen();
        QVERIFY(primary);
        m_screen = *primary;
    }

    void fullScreenHasThePatternAtItsPlace()
    {
        PatternWindowProcess pattern({"--rect", "200,150,400,300", "--frameless"});
        QVERIFY(pattern.ready());
        // Region and pixel size both equal the screen, so image pixels match screen pixels one to
        // one.
        const QSize pixels(m_screen.geometry.width(), m_screen.geometry.height());
        const CaptureOutcome outcome = captureAndWait(*m_capture, m_screen, QRectF(QPointF(0, 0), pixels), pixels);
        QCOMPARE(outcome.status, CaptureOutcome::Status::captured);
        const QImage &image = outcome.image;
        QCOMPARE(image.size(), pixels);
        QVERIFY(sameColour(image, {300, 225}, red));
        QVERIFY(sameColour(image, {500, 225}, green));
        QVERIFY(sameColour(image, {500, 375}, blue));
        QVERIFY(sameColour(image, {300, 375}, yellow));
        // Edges land on the exact pixel.
        QVERIFY(sameColour(image, {200, 150}, red));
        QVERIFY(!sameColour(image, {199, 150}, red));
        QVERIFY(sameColour(image, {599, 449}, blue));
        QVERIFY(!sameColour(image, {600, 449}, blue));
    }

    void regionIsRelativeToTheScreen()
    {
        PatternWindowProcess pattern({"--rect", "200,150,400,300", "--frameless"});
        QVERIFY(pattern.ready());
        // Straddles the four quadrants' meeting point at (400, 300).
        const CaptureOutcome outcome = captureAndWait(*m_capture, m_screen, QRectF(350, 250, 100, 80), QSize(100, 80));
        QCOMPARE(outcome.status, CaptureOutcome::Status::captured);
        QCOMPARE(outcome.image.size(), QSize(100, 80));
        QVERIFY(sameColour(outcome.image, {49, 49}, red));
        QVERIFY(sameColour(outcome.image, {50, 49}, green));
        QVERIFY(sameColour(outcome.image, {50, 50}, blue));
        QVERIFY(sameColour(outcome.image, {49, 50}, yellow));
    }

    void ownVisibleWindowIsLeftOutAndComesBack()
    {
        PatternWindowProcess pattern({"--rect", "200,150,400,300", "--frameless"});
        QVERIFY(pattern.ready());
        // A magenta frameless window of this process placed over the pattern's red quadrant.
        QWidget own;
        own.setWindowFlag(Qt::FramelessWindowHint);
        own.setAutoFillBackground(true);
        QPalette palette = own.palette();
        palette.setColor(QPalette::Window, QColor(255, 0, 255));
        own.setPalette(palette);
        own.setGeometry(250, 200, 200, 150);
        own.show();
        own.raise();
        QVERIFY(QTest::qWaitForWindowExposed(&own));
        QTest::qWait(200);

        const QSize pixels(m_screen.geometry.width(), m_screen.geometry.height());
        const CaptureOutcome outcome = captureAndWait(*m_capture, m_screen, QRectF(QPointF(0, 0), pixels), pixels);
        QCOMPARE(outcome.status, CaptureOutcome::Status::captured);
        // What lies under our window shows instead of it.
        QVERIFY(sameColour(outcome.image, {300, 225}, red));
        // The hider must show the window again after the capture, in its old place.
        QTRY_VERIFY(own.isVisible());
        QCOMPARE(own.geometry().topLeft(), QPoint(250, 200));
    }

    void sharedMemoryAndPlainReadsAgree()
    {
        PatternWindowProcess pattern({"--rect", "200,150,400,300", "--frameless"});
        QVERIFY(pattern.ready());
        auto grabber = XcbGrabber::open();
        QVERIFY(grabber);
        QVERIFY(grabber->hasShm());
        // The rectangle starts at (150,100), so the pattern's red at (300,225) lands at (150,125)
        // in both images.
        const QRect rect(150, 100, 500, 400);
        const XcbGrabber::Result shared = grabber->grabRoot(rect);
        // The same grabber reads again without shared memory, and both images must be equal.
        grabber->setUseShm(false);
        const XcbGrabber::Result plain = grabber->grabRoot(rect);
        QVERIFY(!shared.image.isNull());
        QVERIFY(!plain.image.isNull());
        QCOMPARE(shared.image, plain.image);
        // The image survives its grabber (the segment belongs to the image).
        grabber.reset();
        QVERIFY(sameColour(shared.image, {150, 125}, red));
    }

    void windowCaptureTakesTheFrameAndLeavesOutWhatCoversIt()
    {
        PatternWindowProcess pattern({"--rect", "300,200,400,300", "--title", "pattern"});
        QVERIFY(pattern.ready());
        PatternWindowProcess cover({"--rect", "550,380,300,250", "--solid", "#ff00ff", "--frameless"});
        QVERIFY(cover.ready());
        QTest::qWait(200);

        auto grabber = XcbGrabber::open();
        // The window manager's frame that holds the pattern's client window.
        const auto frame = grabber->topLevelOf(pattern.windowId());
        QVERIFY(frame);
        QVERIFY(*frame != pattern.windowId()); // the window manager's frame

        std::optional<CaptureOutcome> result;
        // captureWindow takes the client's id and answers through the callback.
        m_capture->captureWindow(pattern.windowId(), [&result](CaptureOutcome outcome) { result = outcome; });
        QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 5000);
        QCOMPARE(result->status, CaptureOutcome::Status::captured);
        const QImage &image = result->image;
        // Larger than the client by the frame: title bar above, borders around.
        QVERIFY(image.width() >= 400 && image.width() < 440);
        QVERIFY(image.height() > 300 && image.height() < 360);
        // The bottom-right corner of the client is covered on screen but not here.
        const int border = (image.width() - 400) / 2;
        const QPoint clientBottomRight(border + 395, image.height() - border - 5);
        QVERIFY2(sameColour(image, clientBottomRight, blue), qPrintable(image.pixelColor(clientBottomRight).name()));
    }

    // Pixels other X clients drew (core drawing leaves the fourth byte 0 or
    // anything; a window with a translucent visual has its alpha there): in
    // every mode the capture is opaque and has exactly the colours the
    // screen shows, frame included.
    void capturesAreOpaqueAsTheScreenShowsThem_data()
    {
        QTest::addColumn<QStringList>("windowArguments");
        QTest::addColumn<int>("mode");
        // Arguments for the helper window: the fourth byte of drawn pixels is left zero or random,
        // or the window gets a 32-bit visual with alpha 128.
        const QStringList zero {"--fourth", "zero"};
        const QStringList random {"--fourth", "random"};
        const QStringList translucent {"--depth", "32", "--alpha", "128"};
        // The test reads these mode values back as 0, 1 and 2.
        enum
        {
            full,
            area,
            window
        };
        QTest::newRow("fourth byte 0, full screen") << zero << int(full);
        QTest::newRow("fourth byte 0, area") << zero << int(area);
        QTest::newRow("fourth byte 0, window") << zero << int(window);
        QTest::newRow("fourth byte random, full screen") << random << int(full);
        QTest::newRow("fourth byte random, window") << random << int(window);
        QTest::newRow("translucent visual, full screen") << translucent << int(full);
        QTest::newRow("translucent visual, window") << translucent << int(window);
    }

    void capturesAreOpaqueAsTheScreenShowsThem()
    {
        QFETCH(QStringList, windowArguments);
        QFETCH(int, mode);
        QProcess knownWindow;
        // A helper client that draws known colours and prints ready followed by its window id.
        knownWindow.start(toolPath(QStringLiteral("x_core_window")),
            QStringList {"--rect", "300,200,400,300", "--title", "Known colours"} + windowArguments);
        // Kills the helper on every way out of the test, failed checks included.
        const auto stop = qScopeGuard([&knownWindow] {
            knownWindow.kill();
            knownWindow.waitForFinished(2000);
        });
        QVERIFY(knownWindow.waitForStarted(5000));
        // Waits up to about ten seconds, in tenths, for the ready line.
        for (int i = 0; i < 100 && !knownWindow.canReadLine(); ++i)
            knownWindow.waitForReadyRead(100);
        const QByteArray line = knownWindow.readLine().trimmed();
        QVERIFY2(line.startsWith("ready "), line.constData());
        const quint32 windowId = line.mid(6).toUInt();
        QTest::qWait(300);

        // The root window, read as the reference for what the screen shows.
        const QImage screen = rootImage(QRect(QPoint(0, 0), m_screen.geometry.size()));
        QVERIFY(!screen.isNull());

        std::optional<CaptureOutcome> result;
        QRect onScreen;
        if (mode == 2) {
            m_capture->captureWindow(windowId, [&result](CaptureOutcome outcome) { result = outcome; });
            QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 5000);
        } else {
            const QSize pixels(m_screen.geometry.width(), m_screen.geometry.height());
            // Mode 0 takes the whole screen; mode 1 takes 250,150 sized 500 by 400, around the
            // window at 300,200.
            onScreen = mode == 0 ? QRect(QPoint(0, 0), pixels) : QRect(250, 150, 500, 400);
            result = captureAndWait(*m_capture, m_screen, QRectF(onScreen), onScreen.size());
        }
        QCOMPARE(result->status, CaptureOutcome::Status::captured);
        const QImage &image = result->image;
        if (mode == 2) {
            // The frame as the screen shows it, where nothing covers it.
            onScreen = QRect(frameOf(windowId).topLeft(), image.size());
        }
        QCOMPARE(image.size(), onScreen.size());
        // RGB32 marks the image opaque, whatever the source's fourth byte held.
        QCOMPARE(image.format(), QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y) {
            const auto *captured = reinterpret_cast<const quint32 *>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                // The reference pixel, with alpha forced to 0xff, must equal the captured value
                // bit for bit.
                const quint32 shown = screen.pixel(onScreen.topLeft() + QPoint(x, y)) | 0xff000000u;
                if (captured[x] != shown)
                    QFAIL(qPrintable(QStringLiteral("%1 captured at %2,%3 where the screen shows %4")
                                         .arg(captured[x], 8, 16, QLatin1Char('0'))
                                         .arg(x)
                                         .arg(y)
                                         .arg(shown, 8, 16, QLatin1Char('0'))));
            }
        }
        // The screen shows the known colours (premultiplied, over nothing,
        // for the translucent window).
        const QPoint clientCentreOfTopLeft = windowOnRoot(windowId).topLeft() + QPoint(100, 75) - onScreen.topLeft();
        const QColor darkTerminal(24, 28, 36);
        // The depth-32 arguments are found by their "32"; each channel is then scaled by 128/255
        // with rounding: (24*128+127)/255 = 12, and likewise 14 and 18.
        const QColor expected = windowArguments.contains("32")
            ? QColor((24 * 128 + 127) / 255, (28 * 128 + 127) / 255, (36 * 128 + 127) / 255)
            : darkTerminal;
        QCOMPARE(image.pixelColor(clientCentreOfTopLeft), expected);
    }

    void windowThatIsGoneEndsSilently()
    {
        std::optional<CaptureOutcome> result;
        // A captureWindow call for an id with no window behind it must still get an answer, with
        // status nothing.
        m_capture->captureWindow(0x7ffffff0u, [&result](CaptureOutcome outcome) { result = outcome; });
        QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 5000);
        QCOMPARE(result->status, CaptureOutcome::Status::nothing);
    }
};

QTEST_MAIN(TestX11Capture)
#include "test_x11_capture.moc"
