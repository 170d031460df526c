/*
 * Drives CaptureManager, as owned by AppState, with fake screens, capture service, window source,
 * overlays and editor handoff, through each capture mode. A full-screen request goes straight to
 * the capture service. Area and window requests first present an overlay, and the chosen region or
 * window is captured after a settle delay once the overlay is withdrawn. When the fake has no
 * see-through windows, a still of the screen is captured first and shown in the overlay; areas are
 * cut from it, and windows too when single-window capture is off. init builds fresh fakes and a
 * new AppState for every test, so no recorded request carries over. Other tests cover permissions,
 * refusals, logged failures and silent endings.
 */
#include "app/app_state.h"
#include "capture/capture_manager.h"
#include "fakes/fake_editor_handoff.h"
#include "fakes/fake_overlay_factory.h"
#include "fakes/fake_screen_capture.h"
#include "fakes/fake_screen_source.h"
#include "fakes/recording_log_sink.h"
#include "platform/window_source.h"

#include <QElapsedTimer>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <limits>

using namespace velkin;

namespace {

// Returns a fixed window list and counts its calls, so tests can check when windows are listed;
// listable turns canListWindows off.
class FixedWindowSource : public WindowSource
{
public:
    QList<WindowInfo> windows;
    bool listable = true;
    // mutable because the count changes inside the const listWindows.
    mutable int calls = 0;
    QList<WindowInfo> listWindows(const ScreenInfo &) const override
    {
        ++calls;
        return windows;
    }
    bool canListWindows() const override { return listable; }
};

// Two screens side by side: the primary at scale 2 spans x 0 to 1511, and the second, at scale 1,
// starts at x 1512.
const ScreenInfo primaryScreen {QStringLiteral("DP-1"), QRect(0, 0, 1512, 982), 2.0};
const ScreenInfo secondScreen {QStringLiteral("HDMI-1"), QRect(1512, 0, 1920, 1080), 1.0};

} // namespace

class TestCaptureManager : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<QSettings> m_settings;
    FakeScreenSource m_screens;
    FakeScreenCapture m_capture;
    FixedWindowSource m_windows;
    FakeOverlayFactory m_overlays;
    FakeEditorHandoff m_editors;
    std::unique_ptr<AppState> m_state;

    // AppState owns the manager, so this pointer is valid only between init and cleanup.
    CaptureManager *coordinator() { return m_state->capture(); }

private Q_SLOTS:
    void init()
    {
        // Settings go to an INI file inside the temporary directory, not to the user's real
        // settings.
        m_settings = std::make_unique<QSettings>(m_dir.filePath(QStringLiteral("s.conf")), QSettings::IniFormat);
        // Each fake is replaced so requests and overlays recorded by the previous test are gone.
        m_screens = FakeScreenSource();
        m_screens.screenList = {primaryScreen, secondScreen};
        m_screens.primary = primaryScreen;
        m_screens.pointer = QPoint(100, 100);
        m_capture = FakeScreenCapture();
        m_windows = FixedWindowSource();
        m_overlays = FakeOverlayFactory();
        m_editors = FakeEditorHandoff();
        // deps holds pointers to these members, which are declared before m_state and so outlive
        // it.
        CaptureManager::Dependencies deps {&m_screens, &m_capture, &m_windows, &m_overlays, &m_editors};
        // AppState hands the factory its store, which fills in the store pointer the manager
        // needs.
        m_state = std::make_unique<AppState>(
            SnapStore::Dependencies {m_settings.get(), m_dir.filePath(QStringLiteral("snaps"))},
            [deps](SnapStore *store) mutable {
                deps.store = store;
                return std::make_unique<CaptureManager>(deps);
            });
    }

    void cleanup() { m_state.reset(); }

    void scaleAndPixelSize_data()
    {
        QTest::addColumn<QSizeF>("points");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QSize>("pixels");
        QTest::newRow("whole 1512x982 screen at 2") << QSizeF(1512, 982) << 2.0 << QSize(3024, 1964);
        // Pixel size is points times scale, truncated in each dimension: 100.6 x 2 = 201.2 gives
        // 201, and 50.3 x 2 = 100.6 gives 100.
        QTest::newRow("fractions truncate") << QSizeF(100.6, 50.3) << 2.0 << QSize(201, 100);
        // 101 x 1.5 = 151.5 gives 151, and 33.3 x 1.5 = 49.95 gives 49.
        QTest::newRow("scale 1.5") << QSizeF(101, 33.3) << 1.5 << QSize(151, 49);
        // A width of 0.4 truncates to 0, so a side below one pixel becomes empty.
        QTest::newRow("below one pixel") << QSizeF(0.4, 10) << 1.0 << QSize(0, 10);
    }

    void scaleAndPixelSize()
    {
        QFETCH(QSizeF, points);
        QFETCH(double, scale);
        QFETCH(QSize, pixels);
        QCOMPARE(CaptureManager::pixelSizeFor(points, scale), pixels);
    }

    void snapScaleIsAtLeastOne_data()
    {
        QTest::addColumn<double>("reported");
        QTest::addColumn<double>("stored");
        QTest::newRow("2") << 2.0 << 2.0;
        QTest::newRow("1.25") << 1.25 << 1.25;
        // Scales of 1 and above are kept, fractions included; anything below 1 is stored as 1.
        QTest::newRow("0.5") << 0.5 << 1.0;
        QTest::newRow("0") << 0.0 << 1.0;
        QTest::newRow("negative") << -3.0 << 1.0;
        // NaN fails every comparison, so it gets its own row.
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << 1.0;
    }

    void snapScaleIsAtLeastOne()
    {
        QFETCH(double, reported);
        QFETCH(double, stored);
        QCOMPARE(CaptureManager::snapScale(reported), stored);
    }

    void screenUnderMouse_data()
    {
        QTest::addColumn<QPoint>("pointer");
        QTest::addColumn<bool>("hasPrimary");
        QTest::addColumn<QString>("expected");
        QTest::newRow("on primary") << QPoint(10, 10) << true << QStringLiteral("DP-1");
        QTest::newRow("on second") << QPoint(1600, 500) << true << QStringLiteral("HDMI-1");
        // A pointer outside every screen falls back to the primary, and with no primary to no
        // screen at all.
        QTest::newRow("outside all: primary") << QPoint(-50, 5000) << true << QStringLiteral("DP-1");
        QTest::newRow("outside all, no primary") << QPoint(-50, 5000) << false << QString();
    }

    void screenUnderMouse()
    {
        QFETCH(QPoint, pointer);
        QFETCH(bool, hasPrimary);
        QFETCH(QString, expected);
        m_screens.pointer = pointer;
        if (!hasPrimary)
            m_screens.primary.reset();
        const auto screen = coordinator()->screenUnderMouse();
        // The result is optional; no screen is compared as an empty name.
        QCOMPARE(screen ? screen->name : QString(), expected);
    }

    void fullScreenBecomesSnapInStoreThenEditor()
    {
        // x 2000 lies on the second screen, which starts at 1512.
        m_screens.pointer = QPoint(2000, 300);
        coordinator()->capture(CaptureMode::screen);
        QCOMPARE(m_capture.displayRequests.size(), 1);
        const auto &request = m_capture.displayRequests.first();
        QCOMPARE(request.screen, secondScreen);
        // The region is in the screen's own coordinates, starting at 0 rather than at its desktop
        // position.
        QCOMPARE(request.region, QRectF(0, 0, 1920, 1080));
        // At scale 1, pixels equal points.
        QCOMPARE(request.pixelSize, QSize(1920, 1080));

        // The editor opens later, in the event loop, so QTRY waits for it.
        QTRY_COMPARE(m_editors.opened.size(), 1);
        const Snap &snap = m_editors.opened.first().snap;
        // alreadyInStore: the store held the snap before the editor received it.
        QVERIFY(m_editors.opened.first().alreadyInStore);
        QCOMPARE(m_editors.opened.first().store, m_state->store());
        QCOMPARE(snap.kind, Snap::Kind::fullScreen);
        QCOMPARE(snap.scale, 1.0);
        QCOMPARE(snap.image.size(), QSize(1920, 1080));
        QVERIFY(!snap.ocrText);
        QVERIFY(!snap.id.isNull());
        QCOMPARE(m_state->store()->snaps().size(), 1);
    }

    void areaFlowWaitsThenCapturesRegionAtScreenScale()
    {
        coordinator()->capture(CaptureMode::area);
        QCOMPARE(m_overlays.created.size(), 1);
        const auto created = m_overlays.created.first();
        QCOMPARE(created.mode, CaptureMode::area);
        QCOMPARE(created.screen, primaryScreen);
        // In area mode the overlay gets no window list, and the window source is never asked.
        QVERIFY(!created.windows);
        QCOMPARE(m_windows.calls, 0);
        QVERIFY(created.state->presented);
        QVERIFY(coordinator()->isSelecting());

        QElapsedTimer clock;
        clock.start();
        // onArea receives the selection in points within the screen.
        created.callbacks.onArea(QRectF(10.2, 20.7, 100.6, 50.3));
        QVERIFY(created.state->withdrawn);
        QVERIFY(!coordinator()->isSelecting());
        QVERIFY(m_capture.displayRequests.isEmpty()); // the settle delay comes first

        QTRY_COMPARE(m_editors.opened.size(), 1);
        // The capture waits selectionSettleDelay after the overlay is withdrawn; five milliseconds
        // of slack allow for timer granularity.
        QVERIFY(clock.elapsed() >= CaptureManager::selectionSettleDelay.count() - 5);
        const auto &request = m_capture.displayRequests.first();
        QCOMPARE(request.region, QRectF(10.2, 20.7, 100.6, 50.3));
        // At scale 2, 100.6 x 50.3 points become 201 x 100 pixels.
        QCOMPARE(request.pixelSize, QSize(201, 100));
        QCOMPARE(m_editors.opened.first().snap.kind, Snap::Kind::area);
        QCOMPARE(m_editors.opened.first().snap.scale, 2.0);
        // The overlay is destroyed later, after it has been withdrawn.
        QTRY_VERIFY(created.state->destroyed);
    }

    void windowFlowListsWindowsAndCapturesThePickedOne()
    {
        m_windows.windows = {WindowInfo {77, QRectF(10, 10, 300, 200), QStringLiteral("Files")}};
        coordinator()->capture(CaptureMode::window);
        QCOMPARE(m_overlays.created.size(), 1);
        QCOMPARE(m_overlays.created.first().mode, CaptureMode::window);
        QCOMPARE(m_overlays.created.first().windows, std::optional(m_windows.windows));
        // onWindow passes the picked window's id, and that capture also waits for the settle
        // delay.
        m_overlays.created.first().callbacks.onWindow(77);
        QVERIFY(m_capture.windowRequests.isEmpty());
        QTRY_COMPARE(m_editors.opened.size(), 1);
        QCOMPARE(m_capture.windowRequests, QList<quint32> {77});
        QCOMPARE(m_editors.opened.first().snap.kind, Snap::Kind::window);
        // A window snap takes the scale of the pointer's screen, 2 here.
        QCOMPARE(m_editors.opened.first().snap.scale, 2.0);
    }

    void secondSelectionReplacesFirstAndFullScreenRemovesIt()
    {
        coordinator()->capture(CaptureMode::area);
        // With the pointer at x 1700, the second overlay opens on the second screen.
        m_screens.pointer = QPoint(1700, 40);
        coordinator()->capture(CaptureMode::area);
        QCOMPARE(m_overlays.created.size(), 2);
        // A new request withdraws the overlay already showing.
        QVERIFY(m_overlays.created.at(0).state->withdrawn);
        QCOMPARE(m_overlays.created.at(1).screen, secondScreen);
        QVERIFY(!m_overlays.created.at(1).state->withdrawn);

        // A full-screen request withdraws the open overlay and captures at once.
        coordinator()->capture(CaptureMode::screen);
        QVERIFY(m_overlays.created.at(1).state->withdrawn);
        QVERIFY(!coordinator()->isSelecting());
        QCOMPARE(m_capture.displayRequests.size(), 1);
        QTRY_COMPARE(m_editors.opened.size(), 1);
    }

    // Without see-through windows the overlay shows a still image of the screen,
    // and the chosen area is cut from that image: no second capture.
    void withoutSeeThroughTheAreaComesFromTheStill()
    {
        // Without see-through windows the manager captures a still before showing any overlay.
        m_capture.seeThrough = false;
        // Pixel colours vary with position, so comparing pixels shows which part of the still was
        // cut.
        QImage still(3024, 1964, QImage::Format_RGB32);
        for (int y = 0; y < still.height(); ++y) {
            for (int x = 0; x < still.width(); ++x)
                still.setPixel(x, y, qRgb(x % 256, y % 256, (x / 256) * 16 + y / 256));
        }
        m_capture.nextOutcome = CaptureOutcome::success(still);

        coordinator()->capture(CaptureMode::area);
        QVERIFY(m_overlays.created.isEmpty()); // not before the still is there
        QVERIFY(coordinator()->isSelecting());
        QTRY_COMPARE(m_overlays.created.size(), 1);
        QCOMPARE(m_capture.displayRequests.size(), 1);
        // The still covers the whole primary screen: 1512 x 982 points at scale 2 are 3024 x 1964
        // pixels.
        QCOMPARE(m_capture.displayRequests.first().region, QRectF(0, 0, 1512, 982));
        QCOMPARE(m_capture.displayRequests.first().pixelSize, QSize(3024, 1964));
        const auto created = m_overlays.created.first();
        QCOMPARE(created.still.size(), QSize(3024, 1964));
        // The still carries ratio 2, the scale of its screen.
        QCOMPARE(created.still.devicePixelRatio(), 2.0);
        QVERIFY(created.state->presented);

        created.callbacks.onArea(QRectF(10.2, 20.7, 100.6, 50.3));
        QVERIFY(created.state->withdrawn);
        QTRY_COMPARE(m_editors.opened.size(), 1);
        // Still one display request: the area was cut from the still.
        QCOMPARE(m_capture.displayRequests.size(), 1);
        const Snap &snap = m_editors.opened.first().snap;
        QCOMPARE(snap.kind, Snap::Kind::area);
        QCOMPARE(snap.scale, 2.0);
        QCOMPARE(snap.image.size(), QSize(201, 100));
        // Pixel (0, 0) of the snap is pixel (20, 41) of the screen.
        QCOMPARE(snap.image.pixel(0, 0), still.pixel(20, 41));
        // The last pixel, (200, 99), is still pixel (20 + 200, 41 + 99); the start comes from 10.2
        // x 2 = 20.4 and 20.7 x 2 = 41.4, truncated.
        QCOMPARE(snap.image.pixel(200, 99), still.pixel(220, 140));
    }

    // Where one capture holds every screen, each screen shows its own still,
    // the pointer's screen last (it takes the keyboard focus); what is chosen
    // on one is cut from that screen's still, and ending the selection on one
    // takes every overlay away.
    void everyScreenShowsItsOwnStill_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("area on the other screen") << QStringLiteral("area");
        QTest::newRow("window on the other screen") << QStringLiteral("window");
        QTest::newRow("escape on the other screen") << QStringLiteral("escape");
    }

    void everyScreenShowsItsOwnStill()
    {
        QFETCH(QString, mode);
        // No see-through and no single-window capture, but one capture can take every screen
        // together.
        m_capture.seeThrough = false;
        m_capture.singleWindows = false;
        m_capture.together = true;
        QImage second(1920, 1080, QImage::Format_RGB32);
        second.fill(Qt::white);
        second.setPixel(300, 200, qRgb(200, 0, 0));
        second.setPixel(399, 249, qRgb(0, 0, 200));
        // In the order asked for: the second screen first.
        m_capture.nextStills = {second, QImage()};
        // The window covers the same points as the area chosen below, so window and area rows must
        // give the same 100 x 50 cut.
        m_windows.windows = {{7, QRectF(300, 200, 100, 50), QStringLiteral("editor")}};

        QList<CaptureResult> results;
        CaptureRequest request;
        // Collects every report sent to the requester, to prove there is exactly one.
        request.done = [&results](const CaptureResult &result) { results.append(result); };
        if (mode == QLatin1String("window"))
            coordinator()->capture(CaptureMode::window, request);
        else
            coordinator()->capture(CaptureMode::area, request);
        QVERIFY(coordinator()->isSelecting());
        QTRY_COMPARE(m_overlays.created.size(), 2);
        // One capture of all screens, and no capture of a single display.
        QCOMPARE(m_capture.screensRequests.size(), 1);
        QVERIFY(m_capture.displayRequests.isEmpty());
        const auto other = m_overlays.created.at(0);
        // The second overlay is on the pointer's screen, the primary, since the pointer starts at
        // (100, 100).
        const auto pointers = m_overlays.created.at(1);
        QCOMPARE(other.screen.name, secondScreen.name);
        QCOMPARE(pointers.screen.name, primaryScreen.name);
        QCOMPARE(other.still.pixel(300, 200), second.pixel(300, 200));
        QCOMPARE(other.still.devicePixelRatio(), 1.0);
        QCOMPARE(pointers.still.size(), QSize(3024, 1964));
        QCOMPARE(pointers.still.devicePixelRatio(), 2.0);
        QVERIFY(other.state->presented && pointers.state->presented);

        // The selection ends on the screen without focus, and both overlays must still be
        // withdrawn.
        if (mode == QLatin1String("escape")) {
            other.callbacks.onEscape();
        } else if (mode == QLatin1String("window")) {
            QVERIFY(other.windows);
            QCOMPARE(other.windows->size(), 1);
            other.callbacks.onWindow(7);
        } else {
            other.callbacks.onArea(QRectF(300, 200, 100, 50));
        }
        QVERIFY(other.state->withdrawn && pointers.state->withdrawn);
        QVERIFY(!coordinator()->isSelecting());
        if (mode == QLatin1String("escape")) {
            // A zero wait lets queued work run before checking that no editor opened.
            QTest::qWait(0);
            QVERIFY(m_editors.opened.isEmpty());
            QCOMPARE(results.size(), 1);
            QCOMPARE(results.first().status, CaptureResult::Status::cancelled);
            return;
        }
        QTRY_COMPARE(m_editors.opened.size(), 1);
        // Whoever asked hears once, of the snap.
        QCOMPARE(results.size(), 1);
        QCOMPARE(results.first().status, CaptureResult::Status::captured);
        const Snap &snap = m_editors.opened.first().snap;
        QCOMPARE(results.first().snap.id, snap.id);
        QCOMPARE(snap.image.size(), QSize(100, 50));
        // At scale 1 the cut starts at pixel (300, 200) of the second screen's still, where the
        // red marker is; the blue one at (399, 249) is its last pixel.
        QCOMPARE(snap.image.pixel(0, 0), second.pixel(300, 200));
        QCOMPARE(snap.image.pixel(99, 49), second.pixel(399, 249));
        QCOMPARE(m_capture.screensRequests.size(), 1);
        QVERIFY(m_capture.displayRequests.isEmpty());
    }

    // A refused capture of every screen shows no overlay and says so.
    void everyScreenRefusedShowsNothing()
    {
        m_capture.seeThrough = false;
        m_capture.together = true;
        m_capture.nextOutcome = CaptureOutcome::refusal(QStringLiteral("no"));
        // screenPermissionKnown is watched to see the refusal reported.
        QSignalSpy denied(coordinator(), &CaptureManager::screenPermissionKnown);
        QList<CaptureResult> results;
        CaptureRequest request;
        request.done = [&results](const CaptureResult &result) { results.append(result); };
        coordinator()->capture(CaptureMode::area, request);
        QTRY_VERIFY(!coordinator()->isSelecting());
        QVERIFY(m_overlays.created.isEmpty());
        // The latest emission carries true after the refusal.
        QCOMPARE(denied.last().first().toBool(), true);
        QCOMPARE(results.size(), 1);
        QCOMPARE(results.first().status, CaptureResult::Status::failed);
    }

    // The still image is only the backdrop for picking: the window itself is
    // captured on its own afterwards, so what covered it stays out.
    void withoutSeeThroughAPickedWindowIsCapturedOnItsOwn()
    {
        m_capture.seeThrough = false;
        m_windows.windows = {WindowInfo {77, QRectF(10, 10, 300, 200), QStringLiteral("Files")}};
        coordinator()->capture(CaptureMode::window);
        QTRY_COMPARE(m_overlays.created.size(), 1);
        QCOMPARE(m_overlays.created.first().windows, std::optional(m_windows.windows));
        // Window mode still gets a still to pick on.
        QVERIFY(!m_overlays.created.first().still.isNull());
        m_overlays.created.first().callbacks.onWindow(77);
        QTRY_COMPARE(m_editors.opened.size(), 1);
        QCOMPARE(m_capture.windowRequests, QList<quint32> {77});
        QCOMPARE(m_capture.displayRequests.size(), 1); // the still only
        QCOMPARE(m_editors.opened.first().snap.kind, Snap::Kind::window);
    }

    // Where windows cannot be captured alone, the picked one is cut out of the
    // still it was picked on: what the user saw, and no second capture.
    void withoutSingleWindowCaptureThePickedWindowIsCutFromTheStill()
    {
        m_capture.seeThrough = false;
        m_capture.singleWindows = false;
        QImage still(3024, 1964, QImage::Format_RGB32);
        still.fill(Qt::white);
        // Markers at the corners of window 77 in pixels: 10 x 2 = 20, and (10 + 300) x 2 - 1 =
        // 619, (10 + 200) x 2 - 1 = 419.
        still.setPixel(20, 20, qRgb(200, 0, 0));
        still.setPixel(619, 419, qRgb(0, 0, 200));
        m_capture.nextOutcome = CaptureOutcome::success(still);
        // A second window makes the id, not list order, decide what is cut.
        m_windows.windows = {WindowInfo {77, QRectF(10, 10, 300, 200), QStringLiteral("Files")},
            WindowInfo {78, QRectF(400, 400, 100, 100), QStringLiteral("Other")}};
        coordinator()->capture(CaptureMode::window);
        QTRY_COMPARE(m_overlays.created.size(), 1);
        m_overlays.created.first().callbacks.onWindow(77);
        QTRY_COMPARE(m_editors.opened.size(), 1);
        QVERIFY(m_capture.windowRequests.isEmpty());
        QCOMPARE(m_capture.displayRequests.size(), 1);
        const Snap snap = m_editors.opened.first().snap;
        QCOMPARE(snap.kind, Snap::Kind::window);
        QCOMPARE(snap.scale, 2.0);
        // 300 x 200 points at scale 2 are 600 x 400 pixels.
        QCOMPARE(snap.image.size(), QSize(600, 400));
        QCOMPARE(snap.image.pixel(0, 0), qRgb(200, 0, 0));
        QCOMPARE(snap.image.pixel(599, 399), qRgb(0, 0, 200));
    }

    // A window that is not in the list the overlay was given ends quietly.
    void pickedWindowMissingFromTheListEndsQuietly()
    {
        RecordingLogSink log;
        m_capture.seeThrough = false;
        m_capture.singleWindows = false;
        m_windows.windows = {WindowInfo {77, QRectF(10, 10, 300, 200), QStringLiteral("Files")}};
        coordinator()->capture(CaptureMode::window);
        QTRY_COMPARE(m_overlays.created.size(), 1);
        // Id 5 is not in the one-window list.
        m_overlays.created.first().callbacks.onWindow(5);
        // The wait gives any queued capture time to run before checking that none happened.
        QTest::qWait(50);
        QVERIFY(m_editors.opened.isEmpty());
        QVERIFY(log.lines().isEmpty());
    }

    void withoutAWindowListWindowModeSelectsAnArea()
    {
        m_windows.listable = false;
        coordinator()->capture(CaptureMode::window);
        QCOMPARE(m_overlays.created.size(), 1);
        QCOMPARE(m_overlays.created.first().mode, CaptureMode::window);
        // With listing switched off the overlay gets no list, and the source is never asked.
        QVERIFY(!m_overlays.created.first().windows);
        QCOMPARE(m_windows.calls, 0);
        m_overlays.created.first().callbacks.onArea(QRectF(10, 20, 100, 50));
        QTRY_COMPARE(m_editors.opened.size(), 1);
        QCOMPARE(m_editors.opened.first().snap.kind, Snap::Kind::area);
        // 100 x 50 points at scale 2 are 200 x 100 pixels, and the snap counts as an area.
        QCOMPARE(m_editors.opened.first().snap.image.size(), QSize(200, 100));
    }

    // The system said no while capturing: the notice flag goes up and the log
    // gets one line, whichever capture asked.
    void refusalRaisesTheFlagWithOneLogLine_data()
    {
        QTest::addColumn<CaptureMode>("mode");
        QTest::newRow("screen") << CaptureMode::screen;
        QTest::newRow("still for an area") << CaptureMode::area;
        QTest::newRow("still for a window") << CaptureMode::window;
    }

    void refusalRaisesTheFlagWithOneLogLine()
    {
        QFETCH(CaptureMode, mode);
        RecordingLogSink log;
        m_capture.seeThrough = false;
        m_capture.nextOutcome = CaptureOutcome::refusal(QStringLiteral("the screenshot was cancelled"));
        coordinator()->capture(mode);
        // The refusal arrives later, so the flag is still down right after the call returns.
        QVERIFY(!m_state->screenPermissionDenied());
        QTRY_VERIFY(m_state->screenPermissionDenied());
        // The log line holds the refusal reason after a fixed prefix.
        QCOMPARE(log.lines(),
            QStringList {QStringLiteral("VelkinSnap: screen capture refused: the screenshot was cancelled")});
        QVERIFY(m_overlays.created.isEmpty());
        QVERIFY(!coordinator()->isSelecting());
        QVERIFY(m_editors.opened.isEmpty());
    }

    void stillImageNoLongerWantedIsDropped_data()
    {
        QTest::addColumn<QString>("then");
        QTest::newRow("second area request") << QStringLiteral("area");
        QTest::newRow("full screen") << QStringLiteral("screen");
    }

    void stillImageNoLongerWantedIsDropped()
    {
        QFETCH(QString, then);
        m_capture.seeThrough = false;
        coordinator()->capture(CaptureMode::area);
        if (then == QLatin1String("area")) {
            // The second request replaces the first; two stills are asked for, but only one
            // overlay ever appears.
            coordinator()->capture(CaptureMode::area);
            QTRY_COMPARE(m_overlays.created.size(), 1);
            QTest::qWait(50);
            QCOMPARE(m_overlays.created.size(), 1);
            QCOMPARE(m_capture.displayRequests.size(), 2);
        } else if (then == QLatin1String("screen")) {
            // A full-screen request drops the pending still, so no overlay follows when it
            // arrives.
            coordinator()->capture(CaptureMode::screen);
            QTRY_COMPARE(m_editors.opened.size(), 1);
            QTest::qWait(50);
            QVERIFY(m_overlays.created.isEmpty());
            QVERIFY(!coordinator()->isSelecting());
        }
    }

    void stillImageFailureIsLogged()
    {
        RecordingLogSink log;
        m_capture.seeThrough = false;
        // The reason holds a printf-style %s, which must reach the log literally.
        m_capture.nextOutcome = CaptureOutcome::failure(QStringLiteral("BadMatch %s"));
        coordinator()->capture(CaptureMode::window);
        QTRY_COMPARE(log.lines(), QStringList {QStringLiteral("VelkinSnap: display capture failed: BadMatch %s")});
        // The short wait shows that no overlay follows the failure.
        QTest::qWait(20);
        QVERIFY(m_overlays.created.isEmpty());
        QVERIFY(!coordinator()->isSelecting());
    }

    void cancelledAndMissingPiecesEndSilently_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("escape") << QStringLiteral("escape");
        QTest::newRow("cancel") << QStringLiteral("cancel");
        QTest::newRow("window gone") << QStringLiteral("window gone");
        QTest::newRow("display gone") << QStringLiteral("display gone");
        QTest::newRow("no screen") << QStringLiteral("no screen");
        QTest::newRow("no store") << QStringLiteral("no store");
    }

    void cancelledAndMissingPiecesEndSilently()
    {
        QFETCH(QString, how);
        RecordingLogSink log;
        if (how == QLatin1String("escape") || how == QLatin1String("cancel")) {
            coordinator()->capture(CaptureMode::area);
            const auto &callbacks = m_overlays.created.first().callbacks;
            (how == QLatin1String("escape") ? callbacks.onEscape : callbacks.onCancel)();
            QVERIFY(m_overlays.created.first().state->withdrawn);
            QVERIFY(!coordinator()->isSelecting());
        } else if (how == QLatin1String("window gone")) {
            // none() stands for a window or display that produced nothing, which ends without a
            // log line.
            m_capture.nextOutcome = CaptureOutcome::none();
            coordinator()->capture(CaptureMode::window);
            m_overlays.created.first().callbacks.onWindow(5);
            QTRY_COMPARE(m_capture.windowRequests.size(), 1);
        } else if (how == QLatin1String("display gone")) {
            m_capture.nextOutcome = CaptureOutcome::none();
            coordinator()->capture(CaptureMode::screen);
        } else if (how == QLatin1String("no screen")) {
            // With no screens and no primary, neither a full-screen nor an area request gets
            // anywhere.
            m_screens.screenList.clear();
            m_screens.primary.reset();
            coordinator()->capture(CaptureMode::screen);
            coordinator()->capture(CaptureMode::area);
            QVERIFY(m_overlays.created.isEmpty());
        } else if (how == QLatin1String("no store")) {
            CaptureManager::Dependencies deps {&m_screens, &m_capture, &m_windows, &m_overlays, &m_editors};
            // A manager without a store still sends its capture request, but no snap is stored and
            // no editor opens.
            auto orphan = std::make_unique<CaptureManager>(deps); // no store
            orphan->capture(CaptureMode::screen);
            QTest::qWait(50);
            QCOMPARE(m_capture.displayRequests.size(), 1);
        }
        // Waits past the settle delay, so any capture it postpones would have run by now.
        QTest::qWait(CaptureManager::selectionSettleDelay.count() + 50);
        QVERIFY(m_editors.opened.isEmpty());
        // In every row the store stays empty, including after the storeless manager's capture.
        QVERIFY(m_state->store()->snaps().isEmpty());
        QVERIFY(log.lines().isEmpty());
    }

    void serviceFailuresAreLoggedVerbatim_data()
    {
        QTest::addColumn<bool>("window");
        QTest::addColumn<QString>("expected");
        // The reason holds %s and %n, and it must reach the log verbatim.
        QTest::newRow("display") << false << QStringLiteral("VelkinSnap: display capture failed: X error 8 %s%n");
        QTest::newRow("window") << true << QStringLiteral("VelkinSnap: window capture failed: X error 8 %s%n");
    }

    void serviceFailuresAreLoggedVerbatim()
    {
        QFETCH(bool, window);
        QFETCH(QString, expected);
        RecordingLogSink log;
        m_capture.nextOutcome = CaptureOutcome::failure(QStringLiteral("X error 8 %s%n"));
        if (window) {
            coordinator()->capture(CaptureMode::window);
            // The window list is empty here, yet the id reaches the window capture, which the fake
            // then fails.
            m_overlays.created.first().callbacks.onWindow(9);
        } else {
            coordinator()->capture(CaptureMode::screen);
        }
        QTRY_COMPARE(log.lines().size(), 1);
        QCOMPARE(log.lines().first(), expected);
        QVERIFY(m_editors.opened.isEmpty());
        QVERIFY(m_state->store()->snaps().isEmpty());
    }

    void permission_data()
    {
        // preflight means permission is already granted, and grant means asking grants it;
        // requests and captures are the expected counts after one screen and one area request.
        QTest::addColumn<bool>("preflight");
        QTest::addColumn<bool>("grant");
        QTest::addColumn<bool>("denied");
        QTest::addColumn<int>("requests");
        QTest::addColumn<int>("captures");
        QTest::newRow("allowed") << true << false << false << 0 << 1;
        QTest::newRow("granted when asked") << false << true << false << 1 << 1;
        // While refused, each of the two requests asks again, so 2 requests are counted and
        // nothing is captured.
        QTest::newRow("refused") << false << false << true << 1 << 0;
    }

    void permission()
    {
        QFETCH(bool, preflight);
        QFETCH(bool, grant);
        QFETCH(bool, denied);
        QFETCH(int, requests);
        QFETCH(int, captures);
        m_capture.permissionGranted = preflight;
        m_capture.grantOnRequest = grant;
        m_state->setScreenPermissionDenied(!denied); // the flag must really change
        coordinator()->capture(CaptureMode::screen);
        coordinator()->capture(CaptureMode::area);
        QCOMPARE(m_state->screenPermissionDenied(), denied);
        // When granted on request, only the first capture asks; the second already has permission.
        QCOMPARE(m_capture.permissionRequests, denied ? 2 : requests);
        QCOMPARE(m_capture.displayRequests.size(), captures);
        // One display request from the screen capture and one overlay from the area request.
        QCOMPARE(m_overlays.created.size(), captures);
    }

    void refreshOnlyEverClearsTheNotice()
    {
        m_state->setScreenPermissionDenied(true);
        m_capture.permissionGranted = false;
        // Refreshing only reads the current permission; it does not set the flag.
        m_state->refreshScreenPermission();
        QVERIFY(m_state->screenPermissionDenied());
        QCOMPARE(m_capture.permissionRequests, 0); // never prompts

        m_capture.permissionGranted = true;
        QSignalSpy changed(m_state.get(), &AppState::screenPermissionDeniedChanged);
        m_state->refreshScreenPermission();
        QVERIFY(!m_state->screenPermissionDenied());
        // Clearing the notice emits the change signal exactly once.
        QCOMPARE(changed.count(), 1);
    }

    void coordinatorGoneDropsPendingCapture()
    {
        coordinator()->capture(CaptureMode::area);
        // A copy of the callbacks, kept after the manager is destroyed.
        const auto callbacks = m_overlays.created.first().callbacks;
        m_state.reset(); // takes the coordinator with it
        // Each call after the manager is gone does nothing: no capture request and no editor.
        callbacks.onArea(QRectF(0, 0, 50, 50));
        callbacks.onWindow(3);
        callbacks.onEscape();
        QTest::qWait(CaptureManager::selectionSettleDelay.count() + 50);
        QVERIFY(m_capture.displayRequests.isEmpty());
        QVERIFY(m_capture.windowRequests.isEmpty());
        QVERIFY(m_editors.opened.isEmpty());
    }
};

// A QCoreApplication is enough here, as only images and settings are used, not windows.
QTEST_GUILESS_MAIN(TestCaptureManager)
#include "test_capture_manager.moc"
