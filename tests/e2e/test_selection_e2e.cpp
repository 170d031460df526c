/*
 * Runs the real app on the test display to check area and window selection, cancelling, replaced
 * requests and scale 2 from end to end. Each test starts pattern windows or other X clients,
 * starts an AppSession, begins a capture command and drives the overlay with xdotool. It then
 * checks the command's exit code and the snap recorded in the session index, loading that snap's
 * PNG. Every test runs twice through the global data rows, once with no compositing manager and
 * once with xcompmgr, which init switches on or off before each test.
 */
#include "e2e/app_session.h"
#include "e2e/x_test_driver.h"

#include <QImage>
#include <QTest>

#include <memory>

// Area and window selection in the real app, driven with xdotool on the test
// display: once on a plain X server, where the overlay works on a still image
// of the screen, and once with a compositing manager, where it is see-through.
namespace {

// Pure colours compared exactly against snaps, so any dimming or blending left in an image fails
// the check.
const QColor red(255, 0, 0), green(0, 255, 0), blue(0, 0, 255), yellow(255, 255, 0), cyan(0, 255, 255);

// What the screen shows at `at`, read from the root window (with a compositing
// manager that is what it composed).
QColor screenPixel(QPoint at)
{
    // A new connection on each call asks for a one-by-one Z-pixmap of the root window with all
    // planes, independent of any other connection the test holds.
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    QColor colour;
    xcb_get_image_reply_t *image = xcb_get_image_reply(connection,
        xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, static_cast<int16_t>(at.x()),
            static_cast<int16_t>(at.y()), 1, 1, ~0u),
        nullptr);
    // A missing reply, or one shorter than four bytes, leaves the returned colour invalid.
    if (image && xcb_get_image_data_length(image) >= 4) {
        // The first three bytes are read as blue, green and red; the fourth is ignored.
        const uint8_t *bgrx = xcb_get_image_data(image);
        colour = QColor(bgrx[2], bgrx[1], bgrx[0]);
    }
    // The reply comes from XCB's malloc, so it is released with free, which also accepts null when
    // no reply came.
    std::free(image);
    xcb_disconnect(connection);
    return colour;
}

bool closeTo(const QColor &a, const QColor &b)
{
    // Each channel may differ by up to three, so a colour computed with dimmed() still matches
    // what the screen shows despite rounding.
    return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3
        && std::abs(a.blue() - b.blue()) <= 3;
}

QColor dimmed(const QColor &colour)
{
    // Keeps 72% of each channel: red (255,0,0) becomes (184,0,0), since 255 * 0.72 = 183.6 rounds
    // up.
    const double keep = 1.0 - 0.28;
    return QColor(qRound(colour.red() * keep), qRound(colour.green() * keep), qRound(colour.blue() * keep));
}

// A point inside the name badge of a window with this frame.
QPoint windowBadgePoint(const QRect &frame)
{
    // Starts 50 left of the frame's centre, clamped to 0..1800 for a 1920-wide screen, and 34
    // above the frame's top, clamped at 0; a frame centred at x 450 with its top at 280 gives x
    // 400, y 246 and the point (406,256).
    const int x = std::max(0, std::min(1920 - 120, frame.center().x() - 50));
    const int y = std::max(0, frame.top() - 34);
    return QPoint(x + 6, y + 10);
}

bool compositorRuns()
{
    // The tool reports the owner of _NET_WM_CM_S0, the selection a compositing manager of screen 0
    // holds; an output of 0 or a failed run counts as no compositor.
    const auto owner = runTool(toolPath(QStringLiteral("x_selection_owner")), {"_NET_WM_CM_S0"});
    return owner && owner->trimmed() != "0";
}

// A compositing manager for the tests that want one, stopped by its PID.
class Compositor
{
public:
    Compositor()
    {
        // The constructor returns only after the selection has an owner, waited for up to ten
        // seconds, so init's check that a compositor runs sees it.
        m_process.start(QStringLiteral("xcompmgr"), {});
        m_process.waitForStarted(5000);
        runTool(toolPath(QStringLiteral("x_selection_owner")), {"_NET_WM_CM_S0", "--wait", "10"});
    }
    ~Compositor()
    {
        // Asks first, then kills after three seconds; the final wait for the selection to lose its
        // owner keeps a following plain-server test from still seeing compositing.
        m_process.terminate();
        if (!m_process.waitForFinished(3000))
            m_process.kill();
        m_process.waitForFinished(2000);
        (void)QTest::qWaitFor([] { return !compositorRuns(); }, 5000);
    }

private:
    QProcess m_process;
};

QImage loadSnap(AppSession &session, int index, QString *kind)
{
    // Reads entry index, sets kind from its kind field and joins the snaps folder with its file
    // field; loading is retried for up to five seconds, and a null image is returned if the file
    // never loads.
    const QJsonObject entry = session.index().at(index).toObject();
    *kind = entry.value("kind").toString();
    const QString png = session.snapsFolder() + QLatin1Char('/') + entry.value("file").toString();
    QImage image;
    (void)QTest::qWaitFor([&] { return image.load(png); }, 5000);
    return image;
}

bool sameColour(const QImage &image, QPoint at, const QColor &colour)
{
    // rgb() reports alpha as opaque, so only red, green and blue must match, and exactly.
    return image.pixelColor(at).rgb() == colour.rgb();
}

// An xterm of its own, found by its instance name once it is on screen;
// killed by its PID.
class XtermProcess
{
public:
    XtermProcess(const QStringList &arguments, const QString &instance)
    {
        // started() becomes true only if xterm launched; the search then polls up to ten seconds
        // for a visible window of that instance name, taking the first id and accepting it once it
        // has a valid frame. ready() checks only the id, which can be set even when the wait ran
        // out first.
        m_process.start(QStringLiteral("xterm"), arguments);
        if (!m_process.waitForStarted(5000))
            return;
        m_started = true;
        (void)QTest::qWaitFor(
            [&] {
                const QByteArray found
                    = runTool(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--classname", instance})
                          .value_or(QByteArray())
                          .trimmed();
                m_windowId = found.isEmpty() ? 0 : found.split('\n').first().toUInt();
                return m_windowId != 0 && frameOf(m_windowId).isValid();
            },
            10000);
    }
    ~XtermProcess()
    {
        // Killed outright, since the tests start xterm with -hold, which keeps it open after its
        // command ends.
        m_process.kill();
        m_process.waitForFinished(2000);
    }
    bool started() const { return m_started; }
    bool ready() const { return m_windowId != 0; }
    quint32 windowId() const { return m_windowId; }

private:
    QProcess m_process;
    bool m_started = false;
    quint32 m_windowId = 0;
};

} // namespace

class TestSelectionEndToEnd : public QObject
{
    Q_OBJECT

private:
    // Kept across test functions, so consecutive compositing runs reuse one compositor.
    std::unique_ptr<Compositor> m_compositor;

    // Starts the app; with the pointer parked where no test window lies.
    bool startApp(AppSession &session)
    {
        // Moving the pointer first means it rests over bare desktop, not over a window a test
        // creates, when the app starts.
        xdotool({"mousemove", "1800", "900"});
        return session.start();
    }

private Q_SLOTS:
    void initTestCase_data()
    {
        // A global column: every test function runs once per row.
        QTest::addColumn<bool>("compositing");
        QTest::newRow("plain X server") << false;
        QTest::newRow("compositing manager") << true;
    }

    void initTestCase()
    {
        if (AppSession::binary().isEmpty() || qEnvironmentVariable("VELKIN_TEST_TOOLS").isEmpty())
            QSKIP("VELKIN_SNAP_BINARY or VELKIN_TEST_TOOLS is not set");
        if (!runTool(QStringLiteral("xdotool"), {"version"}))
            QSKIP("xdotool is not installed");
    }

    void init()
    {
        QFETCH_GLOBAL(bool, compositing);
        // A compositor is started only when none is running and is dropped for the plain row; the
        // comparison then fails the test if the display does not match the row.
        if (compositing && !m_compositor)
            m_compositor = std::make_unique<Compositor>();
        if (!compositing)
            m_compositor.reset();
        QCOMPARE(compositorRuns(), compositing);
    }

    void cleanupTestCase() { m_compositor.reset(); }

    void dragGivesTheAreaAsTheScreenShowsIt()
    {
        // A frameless pattern at (200,150) sized 400 by 300, whose red, green, blue and yellow
        // quadrants meet at (400,300) on screen.
        PatternWindowProcess pattern({"--rect", "200,150,400,300", "--frameless"});
        QVERIFY(pattern.ready());
        AppSession session(true);
        QVERIFY(startApp(session));

        // begin starts the capture command without waiting; finish later gives its exit code, 0
        // once a snap was taken.
        const auto command = session.begin({"capture", "area"});
        QVERIFY(waitForOverlays(1));
        // Up and to the left: the rectangle is normalised.
        QVERIFY(drag({450, 350}, {250, 200}));
        QCOMPARE(AppSession::finish(*command), 0);
        QTRY_COMPARE_WITH_TIMEOUT(session.index().size(), 1, 10000);
        QVERIFY(waitForOverlays(0));

        QString kind;
        const QImage image = loadSnap(session, 0, &kind);
        QCOMPARE(kind, QStringLiteral("area"));
        // The drag from (450,350) to (250,200) spans 200 by 150 pixels with its top-left at
        // (250,200).
        QCOMPARE(image.size(), QSize(200, 150));
        // The pattern's quadrants meet at (400, 300) on screen: (150, 100) here.
        // Exact colours: nothing of the dimming is left in the image.
        QVERIFY(sameColour(image, {0, 0}, red));
        // The last red pixel before the meeting point, followed by the first green one beside it.
        QVERIFY(sameColour(image, {149, 99}, red));
        QVERIFY(sameColour(image, {150, 0}, green));
        QVERIFY(sameColour(image, {199, 149}, blue));
        QVERIFY(sameColour(image, {0, 149}, yellow));
    }

    void clickGivesTheWholeWindowWithItsFrame()
    {
        // Framed by the window manager, so its frame is larger than the 400 by 300 client.
        PatternWindowProcess target({"--rect", "300,200,400,300", "--title", "target"});
        QVERIFY(target.ready());
        // Covers the target's bottom-right corner.
        PatternWindowProcess cover({"--rect", "600,420,300,200", "--solid", "#00ffff", "--frameless"});
        QVERIFY(cover.ready());
        const QRect frame = frameOf(target.windowId());
        QVERIFY(frame.isValid());
        QVERIFY(frame.width() > 400 && frame.height() > 300); // openbox decorates it

        AppSession session(true);
        QVERIFY(startApp(session));
        const auto command = session.begin({"capture", "window"});
        QVERIFY(waitForOverlays(1));
        // (380,300) lies in the target's red quadrant and clear of the cover; the short sleep lets
        // the overlay see the pointer before the click.
        QVERIFY(xdotool({"mousemove", "380", "300", "sleep", "0.2", "click", "1"}));
        QCOMPARE(AppSession::finish(*command), 0);
        QTRY_COMPARE_WITH_TIMEOUT(session.index().size(), 1, 10000);

        QString kind;
        const QImage image = loadSnap(session, 0, &kind);
        QCOMPARE(kind, QStringLiteral("window"));
        // A window snap is exactly the frame's size, title bar and borders included.
        QCOMPARE(image.size(), frame.size());
        // The covered corner shows the target's own blue, not the cover.
        const QPoint coveredCorner = QPoint(690, 490) - frame.topLeft();
        QVERIFY(sameColour(image, coveredCorner, blue));
        const QPoint redQuadrant = QPoint(320, 220) - frame.topLeft();
        QVERIFY(sameColour(image, redQuadrant, red));
    }

    // Programs that do not say their process id (plain Xt clients) can be picked.
    void windowWithoutProcessIdCanBePicked_data()
    {
        QTest::addColumn<QStringList>("command");
        // Plain Xt and Athena clients; xeyes has a shaped window.
        QTest::newRow("xmessage") << QStringList {"xmessage", "old X client"};
        QTest::newRow("xlogo") << QStringList {"xlogo"};
        QTest::newRow("xeyes") << QStringList {"xeyes"};
    }

    void windowWithoutProcessIdCanBePicked()
    {
        QFETCH(QStringList, command);
        QProcess client;
        client.start(
            command.first(), QStringList {"-geometry", "400x200+700+300", "-name", "oldclient"} + command.mid(1));
        QVERIFY2(client.waitForStarted(5000), qPrintable(command.first() + QLatin1String(" is not installed")));
        QString found;
        QVERIFY(QTest::qWaitFor(
            [&found] {
                found = QString::fromUtf8(
                    runTool(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--classname", "oldclient"})
                        .value_or(QByteArray()))
                            .trimmed();
                return !found.isEmpty();
            },
            10000));
        // The first visible window with that instance name.
        const quint32 window = found.split('\n').first().toUInt();
        // It really names no process.
        QVERIFY(!runTool(QStringLiteral("xprop"), {"-id", QString::number(window), "_NET_WM_PID"})
                     .value_or(QByteArray())
                     .contains("="));
        const QRect frame = frameOf(window);
        QVERIFY(frame.isValid());

        AppSession session(true);
        QVERIFY(startApp(session));
        const auto capture = session.begin({"capture", "window"});
        QVERIFY(waitForOverlays(1));
        // (900,400) lies inside the client's 700..1100 by 300..500 rectangle.
        QVERIFY(xdotool({"mousemove", "900", "400", "sleep", "0.2", "click", "1"}));
        QCOMPARE(AppSession::finish(*capture), 0);
        QTRY_COMPARE_WITH_TIMEOUT(session.index().size(), 1, 10000);
        QString kind;
        const QImage image = loadSnap(session, 0, &kind);
        QCOMPARE(kind, QStringLiteral("window"));
        QCOMPARE(image.size(), frame.size());
        client.kill();
        client.waitForFinished(2000);
    }

    // Moving from one window to another, or off every window, leaves no name
    // badge behind.
    void hoverBadgeFollowsThePointer()
    {
        // Solid green and far apart; each badge point lies 24 pixels above its frame, over
        // desktop.
        PatternWindowProcess first({"--rect", "300,300,300,200", "--solid", "#00ff00", "--title", "first"});
        PatternWindowProcess second({"--rect", "1100,300,300,200", "--solid", "#00ff00", "--title", "second"});
        QVERIFY(first.ready() && second.ready());
        const QPoint firstBadge = windowBadgePoint(frameOf(first.windowId()));
        const QPoint secondBadge = windowBadgePoint(frameOf(second.windowId()));
        // Read before the overlay appears: under an overlay with no badge, the same points must
        // show these colours dimmed.
        const QColor firstDesktop = screenPixel(firstBadge);
        const QColor secondDesktop = screenPixel(secondBadge);

        AppSession session(false);
        QVERIFY(startApp(session));
        const auto command = session.begin({"capture", "window"});
        QVERIFY(waitForOverlays(1));

        // Hovering the first window must change its badge point away from plain dimmed desktop.
        QVERIFY(xdotool({"mousemove", "450", "420", "sleep", "0.3"}));
        QTRY_VERIFY_WITH_TIMEOUT(!closeTo(screenPixel(firstBadge), dimmed(firstDesktop)), 3000);
        QVERIFY(xdotool({"mousemove", "1250", "420", "sleep", "0.3"}));
        QTRY_VERIFY_WITH_TIMEOUT(!closeTo(screenPixel(secondBadge), dimmed(secondDesktop)), 3000);
        // Gives the app time to clear the first badge before the check that it is gone.
        QTest::qWait(300);
        QVERIFY2(closeTo(screenPixel(firstBadge), dimmed(firstDesktop)),
            qPrintable(screenPixel(firstBadge).name() + QLatin1String(" left at the first badge")));
        // The bare desktop: no window, no badge.
        QVERIFY(xdotool({"mousemove", "960", "1000", "sleep", "0.5"}));
        QVERIFY2(closeTo(screenPixel(secondBadge), dimmed(secondDesktop)),
            qPrintable(screenPixel(secondBadge).name() + QLatin1String(" left at the second badge")));
        QVERIFY(xdotool({"key", "Escape"}));
        QVERIFY(waitForOverlays(0));
        // Escape cancels, so the command exits with 1 rather than 0.
        QCOMPARE(AppSession::finish(*command), 1);
    }

    // Two windows of one program with one title: their badges read the same
    // ("XTerm"), only the place differs. Moving from the first to the second
    // (the path a user takes across a desktop) leaves nothing at the first.
    void sameNamedWindowsLeaveNoBadgeBehind()
    {
        // -hold keeps each xterm open after it runs true, and -T gives both windows the same
        // title, twin.
        const QStringList common {"-fa", "DejaVu Sans Mono", "-fs", "10", "-T", "twin", "-hold", "-e", "true"};
        XtermProcess first(QStringList {"-name", "twinfirst", "-geometry", "96x42+40+40"} + common, "twinfirst");
        XtermProcess second(QStringList {"-name", "twinsecond", "-geometry", "80x30+860+100"} + common, "twinsecond");
        // Only the first launch decides the skip; once xterm exists, the second is expected to
        // start as well.
        if (!first.started())
            QSKIP("xterm is not installed");
        QVERIFY(first.ready() && second.ready());
        const QRect firstFrame = frameOf(first.windowId());
        const QRect secondFrame = frameOf(second.windowId());
        QVERIFY(firstFrame.isValid() && secondFrame.isValid());
        // The first one's badge sits at the top edge of the screen here.
        const QPoint firstBadge = windowBadgePoint(firstFrame);
        const QPoint secondBadge = windowBadgePoint(secondFrame);
        // The first badge point must not lie under the second window, or its colour would come
        // from that window.
        QVERIFY(!QRect(secondFrame).contains(firstBadge));
        const QColor firstDesktop = screenPixel(firstBadge);

        AppSession session(false);
        QVERIFY(startApp(session));
        const auto command = session.begin({"capture", "window"});
        QVERIFY(waitForOverlays(1));
        // Offset 260,260 from the first frame's corner, checked to be inside it and outside the
        // second.
        const QPoint insideFirst = firstFrame.topLeft() + QPoint(260, 260);
        QVERIFY(firstFrame.contains(insideFirst) && !secondFrame.contains(insideFirst));
        QVERIFY(xdotool({"mousemove", QString::number(insideFirst.x()), QString::number(insideFirst.y())}));
        QTRY_VERIFY_WITH_TIMEOUT(!closeTo(screenPixel(firstBadge), dimmed(firstDesktop)), 3000);
        // The second badge point's colour before the moves, so a change shows the badge was drawn.
        const QColor secondBefore = screenPixel(secondBadge);
        // Two stops over the second window, no pause at the first.
        const QPoint stops[] = {secondFrame.topLeft() + QPoint(140, 100), secondFrame.center() + QPoint(200, -40)};
        for (const QPoint &stop : stops) {
            QVERIFY(secondFrame.contains(stop));
            QVERIFY(xdotool({"mousemove", QString::number(stop.x()), QString::number(stop.y())}));
        }
        QTRY_VERIFY_WITH_TIMEOUT(screenPixel(secondBadge) != secondBefore, 3000);
        QTest::qWait(300);
        QVERIFY2(closeTo(screenPixel(firstBadge), dimmed(firstDesktop)),
            qPrintable(screenPixel(firstBadge).name() + QLatin1String(" left at the first badge")));
        QVERIFY(xdotool({"key", "Escape"}));
        QVERIFY(waitForOverlays(0));
        QCOMPARE(AppSession::finish(*command), 1);
    }

    void escapeCancelsWithoutSnap()
    {
        AppSession session(true);
        QVERIFY(startApp(session));
        // Each mode is begun, then cancelled with Escape, in the same running app; each must exit
        // with 1 and print this message on its error output.
        for (const char *mode : {"area", "window"}) {
            const auto command = session.begin({"capture", mode});
            QVERIFY(waitForOverlays(1));
            QVERIFY(xdotool({"key", "Escape"}));
            QVERIFY(waitForOverlays(0));
            QString error;
            QCOMPARE(AppSession::finish(*command, &error), 1);
            QCOMPARE(error, QStringLiteral("velkin-snap: capture cancelled\n"));
        }
        // Nobody listens any more: a drag is just a drag.
        QVERIFY(drag({300, 300}, {500, 500}));
        // Gives a stray capture time to reach the index before checking that none did and that the
        // app still runs.
        QTest::qWait(800);
        QVERIFY(session.index().isEmpty());
        QCOMPARE(session.app().state(), QProcess::Running);
    }

    void secondAreaRequestReplacesTheFirst()
    {
        AppSession session(true);
        QVERIFY(startApp(session));
        const auto first = session.begin({"capture", "area"});
        QVERIFY(waitForOverlays(1));
        // A second area request arrives while the first one's overlay is up.
        const auto second = session.begin({"capture", "area"});
        // The first request is given up for the second.
        QCOMPARE(AppSession::finish(*first), 1);
        // After the swap, exactly one overlay must remain.
        QTest::qWait(500);
        QVERIFY(waitForOverlays(1));

        QVERIFY(drag({100, 100}, {300, 250}));
        QCOMPARE(AppSession::finish(*second), 0);
        QTRY_COMPARE_WITH_TIMEOUT(session.index().size(), 1, 10000);
        QVERIFY(waitForOverlays(0));
        // A drag after the overlay closed must not add a second snap.
        QVERIFY(drag({100, 100}, {300, 250}));
        QTest::qWait(800);
        QCOMPARE(session.index().size(), 1);
    }

    void screenCaptureRemovesTheOverlay()
    {
        PatternWindowProcess pattern({"--rect", "200,150,400,300", "--frameless"});
        QVERIFY(pattern.ready());
        AppSession session(true);
        QVERIFY(startApp(session));
        const auto area = session.begin({"capture", "area"});
        QVERIFY(waitForOverlays(1));

        // A screen capture runs to completion while the area overlay is up and cancels the area
        // request, which then exits with 1.
        QCOMPARE(session.run({"capture", "screen"}), 0);
        QCOMPARE(AppSession::finish(*area), 1);
        QTRY_COMPARE_WITH_TIMEOUT(session.index().size(), 1, 10000);
        QVERIFY(waitForOverlays(0));
        QString kind;
        const QImage image = loadSnap(session, 0, &kind);
        QCOMPARE(kind, QStringLiteral("fullScreen"));
        QCOMPARE(image.size(), QSize(1920, 1080));
        // Neither the dimming nor the hint made it into the image.
        QVERIFY(sameColour(image, {300, 225}, red));
        QVERIFY(sameColour(image, {500, 375}, blue));
        // Two points in one column, one near the top and one lower down, must have the same colour
        // in the full-screen image.
        QCOMPARE(image.pixelColor(960, 36).rgb(), image.pixelColor(960, 700).rgb());

        // And it no longer takes drags.
        QVERIFY(drag({700, 300}, {900, 500}));
        QTest::qWait(800);
        QCOMPARE(session.index().size(), 1);
    }

    void atScale2PixelsAreTwiceThePoints()
    {
        PatternWindowProcess pattern({"--rect", "200,150,400,300", "--frameless"});
        QVERIFY(pattern.ready());
        AppSession session(true);
        // The app runs with Qt scaling by 2 while xdotool still moves in device pixels.
        session.setEnvironmentVariable(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
        QVERIFY(startApp(session));

        // xdotool speaks device pixels: 200 x 150 of them are 100 x 75 points.
        const auto area = session.begin({"capture", "area"});
        QVERIFY(waitForOverlays(1));
        QVERIFY(drag({250, 200}, {450, 350}));
        QCOMPARE(AppSession::finish(*area), 0);
        QTRY_COMPARE_WITH_TIMEOUT(session.index().size(), 1, 10000);
        QString kind;
        QImage image = loadSnap(session, 0, &kind);
        QCOMPARE(kind, QStringLiteral("area"));
        // The snap keeps device pixels: 200 by 150, not 100 by 75.
        QCOMPARE(image.size(), QSize(200, 150));
        QVERIFY(sameColour(image, {0, 0}, red));
        QVERIFY(sameColour(image, {199, 149}, blue));
        QVERIFY(waitForOverlays(0));

        // A window keeps its full pixel size.
        PatternWindowProcess framed({"--rect", "900,300,300,200", "--title", "framed"});
        QVERIFY(framed.ready());
        const QRect frame = frameOf(framed.windowId());
        const auto window = session.begin({"capture", "window"});
        QVERIFY(waitForOverlays(1));
        QVERIFY(xdotool({"mousemove", "1000", "400", "sleep", "0.2", "click", "1"}));
        QCOMPARE(AppSession::finish(*window), 0);
        // The window snap is the second entry, index 1.
        QTRY_COMPARE_WITH_TIMEOUT(session.index().size(), 2, 10000);
        image = loadSnap(session, 1, &kind);
        QCOMPARE(kind, QStringLiteral("window"));
        QCOMPARE(image.size(), frame.size());
    }
};

QTEST_GUILESS_MAIN(TestSelectionEndToEnd)
#include "test_selection_e2e.moc"
