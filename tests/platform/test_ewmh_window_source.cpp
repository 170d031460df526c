/*
 * Tests EwmhWindowSource, which reads window properties through a property source and lists,
 * front-most first, the windows the user may pick on one screen. Each row builds fake client
 * windows in bottom-to-top order. listWindows stores them in a FakeWindowPropertySource, sets the
 * stacking list from that order, and compares the result with WindowInfo entries whose frames are
 * in points relative to the screen's corner. Rows cover frame extents, screen offsets and scale,
 * minimum size, opacity, WM_CLASS naming, window types and states, this program's own windows and
 * vanished windows. Further tests check a missing or malformed stacking list, and picking past a
 * small unlisted window.
 */
#include "capture/selection_overlay_model.h"
#include "fakes/fake_own_windows.h"
#include "fakes/fake_window_property_source.h"
#include "platform/x11/ewmh_window_source.h"

#include <QTest>

#include <functional>

using namespace velkin;

namespace {

// Used only to show that a window whose _NET_WM_PID equals this number is still offered.
constexpr qint64 ownPid = 1000;
// Reported by FakeOwnWindows as this program's own window. The row that lists it expects it to be
// left out.
constexpr quint32 ownWindow = 99;
// The primary screen spans x 0 to 1512, so the second screen starts exactly at its right edge.
const ScreenInfo primary {QStringLiteral("DP-1"), QRect(0, 0, 1512, 982), 1.0};
const ScreenInfo second {QStringLiteral("HDMI-1"), QRect(1512, 0, 1920, 1080), 1.0};
// At scale 2 these 960 x 540 points cover 1920 x 1080 pixels, and window pixels are halved.
const ScreenInfo doubled {QStringLiteral("eDP-1"), QRect(0, 0, 960, 540), 2.0};

using Fake = FakeWindowPropertySource;

// A mapped normal window of another process, its client area at `client`
// (root-window pixels), no decoration.
XClientWindow ordinary(quint32 id, const QRect &client, std::function<void(XClientWindow &)> change = {})
{
    // Viewable, with no properties yet, and geometry present; rows may reset the geometry to
    // simulate a window that has gone.
    XClientWindow window {id, client, true, {}};
    // WM_CLASS holds the instance and class names, each ended by a NUL. The length 12 is given
    // explicitly so the embedded NULs are kept. The class part, Files, is the name the listings
    // expect.
    window.properties.insert("_NET_WM_PID", Fake::cardinals({4242}));
    window.properties.insert("WM_CLASS", Fake::string(QByteArray("files\0Files\0", 12)));
    // The change runs last, so a row can overwrite or remove any default set above.
    if (change)
        change(window);
    return window;
}

void set(XClientWindow &window, const QByteArray &name, const XWindowProperty &property)
{
    window.properties.insert(name, property);
}

using Windows = QList<XClientWindow>;
using Infos = QList<WindowInfo>;

// The default name matches the class part of the WM_CLASS that ordinary() sets.
WindowInfo info(quint32 id, const QRectF &frame, const QString &name = QStringLiteral("Files"))
{
    return WindowInfo {id, frame, name};
}

} // namespace

namespace velkin {
// Declared in WindowInfo's namespace so QTest finds it and prints readable entries when comparing
// lists fails.
char *toString(const WindowInfo &window)
{
    const QRectF &f = window.frame;
    return QTest::toString(QStringLiteral("%1 (%2, %3, %4 x %5) %6")
                               .arg(window.id)
                               .arg(f.x())
                               .arg(f.y())
                               .arg(f.width())
                               .arg(f.height())
                               .arg(window.appName));
}
} // namespace velkin

// Registers the types so they can be used as QTest data columns.
Q_DECLARE_METATYPE(XClientWindow)
Q_DECLARE_METATYPE(ScreenInfo)
Q_DECLARE_METATYPE(WindowInfo)

class TestEwmhWindowSource : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listWindows_data()
    {
        QTest::addColumn<Windows>("bottomToTop");
        QTest::addColumn<ScreenInfo>("screen");
        QTest::addColumn<Infos>("expected");

        const QRect client(100, 50, 800, 600);
        const auto plain = ordinary(7, client);

        // With no frame extents, the frame equals the client rectangle.
        QTest::newRow("window on the primary screen")
            << Windows {plain} << primary << Infos {info(7, QRectF(100, 50, 800, 600))};
        // Extents are left, right, top, bottom. The client at (101, 73) 400 x 300 grows to x 101 -
        // 1 = 100, y 73 - 23 = 50, width 400 + 1 + 1 = 402 and height 300 + 23 + 1 = 324.
        QTest::newRow("frame extents widen the client area") << Windows {
            ordinary(7, QRect(101, 73, 400, 300), [](XClientWindow &w) {
                set(w, "_NET_FRAME_EXTENTS", Fake::cardinals({1, 1, 23, 1}));
            })} << primary << Infos {info(7, QRectF(100, 50, 402, 324))};
        // Window 2 is stacked above window 1, so it comes first in the result.
        QTest::newRow("front-most first")
            << Windows {ordinary(1, client), ordinary(2, QRect(10, 10, 100, 100))} << primary
            << Infos {info(2, QRectF(10, 10, 100, 100)), info(1, QRectF(client))};

        // Screens side by side; a window is offered whole on each screen it touches.
        QTest::newRow("second screen: relative to its corner, not clipped") << Windows {
            ordinary(7, QRect(1600, -50, 400, 300))} << second << Infos {info(7, QRectF(88, -50, 400, 300))};
        QTest::newRow("straddling, seen from the primary") << Windows {ordinary(7, QRect(1400, 100, 300, 200))}
                                                           << primary << Infos {info(7, QRectF(1400, 100, 300, 200))};
        // From the second screen, x 1400 becomes 1400 - 1512 = -112.
        QTest::newRow("straddling, seen from the second") << Windows {ordinary(7, QRect(1400, 100, 300, 200))} << second
                                                          << Infos {info(7, QRectF(-112, 100, 300, 200))};
        // x 1600 lies past the primary's right edge at 1512, so nothing overlaps.
        QTest::newRow("wholly on the other screen")
            << Windows {ordinary(7, QRect(1600, 100, 300, 200))} << primary << Infos {};
        // The window starts exactly at x 1512, so it shares only an edge with the primary. Overlap
        // must have area.
        QTest::newRow("touching the screen's edge only")
            << Windows {ordinary(7, QRect(1512, 100, 300, 200))} << primary << Infos {};

        // Pixels are divided by the scale: (200, 100) 800 x 600 becomes (100, 50) 400 x 300.
        QTest::newRow("scale 2: pixels become points") << Windows {ordinary(7, QRect(200, 100, 800, 600))} << doubled
                                                       << Infos {info(7, QRectF(100, 50, 400, 300))};
        // 79 pixels at scale 2 is 39.5 points, under the 40-point minimum that holds for width as
        // well as height.
        QTest::newRow("39.5 points wide is too narrow")
            << Windows {ordinary(7, QRect(0, 0, 79, 200))} << doubled << Infos {};
        QTest::newRow("39 high is too low") << Windows {ordinary(7, QRect(0, 0, 200, 39))} << primary << Infos {};
        // 40 x 40 is the smallest size still offered, so the minimum is inclusive.
        QTest::newRow("exactly 40 x 40") << Windows {ordinary(7, QRect(10, 10, 40, 40))} << primary
                                         << Infos {info(7, QRectF(10, 10, 40, 40))};

        // Opacity 0 means fully transparent, so the window is skipped.
        QTest::newRow("alpha 0 is not offered") << Windows {ordinary(7, client, [](XClientWindow &w) {
            set(w, "_NET_WM_WINDOW_OPACITY", Fake::cardinals({0}));
        })} << primary << Infos {};
        QTest::newRow("opaque is offered") << Windows {ordinary(7, client, [](XClientWindow &w) {
            set(w, "_NET_WM_WINDOW_OPACITY", Fake::cardinals({0xffffffffu}));
        })} << primary << Infos {info(7, QRectF(client))};
        // Opacity stored as a string instead of cardinals is ignored, and the window is treated as
        // visible.
        QTest::newRow("unreadable alpha does not skip") << Windows {ordinary(7, client, [](XClientWindow &w) {
            set(w, "_NET_WM_WINDOW_OPACITY", Fake::string("0"));
        })} << primary << Infos {info(7, QRectF(client))};

        // Without a usable class part, the label falls back to Window.
        QTest::newRow("no WM_CLASS is labelled Window")
            << Windows {ordinary(7, client, [](XClientWindow &w) { w.properties.remove("WM_CLASS"); })} << primary
            << Infos {info(7, QRectF(client), QStringLiteral("Window"))};
        QTest::newRow("instance part only is labelled Window") << Windows {ordinary(7, client, [](XClientWindow &w) {
            set(w, "WM_CLASS", Fake::string(QByteArray("files\0", 6)));
        })} << primary << Infos {info(7, QRectF(client), QStringLiteral("Window"))};

        // Dock and utility windows are excluded, even when NORMAL is listed after UTILITY.
        QTest::newRow("dock is not layer 0") << Windows {ordinary(7, client, [](XClientWindow &w) {
            set(w, "_NET_WM_WINDOW_TYPE", Fake::atoms({"_NET_WM_WINDOW_TYPE_DOCK"}));
        })} << primary << Infos {};
        QTest::newRow("utility panel is not layer 0") << Windows {ordinary(7, client, [](XClientWindow &w) {
            set(w, "_NET_WM_WINDOW_TYPE", Fake::atoms({"_NET_WM_WINDOW_TYPE_UTILITY", "_NET_WM_WINDOW_TYPE_NORMAL"}));
        })} << primary << Infos {};
        QTest::newRow("dialog is offered") << Windows {ordinary(7, client, [](XClientWindow &w) {
            set(w, "_NET_WM_WINDOW_TYPE", Fake::atoms({"_NET_WM_WINDOW_TYPE_DIALOG"}));
        })} << primary << Infos {info(7, QRectF(client))};
        // A leading unrecognised type is passed over, and the NORMAL after it decides.
        QTest::newRow("toolkit's own type before normal") << Windows {ordinary(7, client, [](XClientWindow &w) {
            set(w, "_NET_WM_WINDOW_TYPE",
                Fake::atoms({"_KDE_NET_WM_WINDOW_TYPE_OVERRIDE", "_NET_WM_WINDOW_TYPE_NORMAL"}));
        })} << primary << Infos {info(7, QRectF(client))};
        // A type stored as cardinals instead of atoms excludes the window.
        QTest::newRow("type of the wrong kind") << Windows {ordinary(7, client, [](XClientWindow &w) {
            set(w, "_NET_WM_WINDOW_TYPE", Fake::cardinals({1}));
        })} << primary << Infos {};

        // HIDDEN anywhere in the state list excludes the window; maximised states alone do not.
        QTest::newRow("hidden (minimised)") << Windows {ordinary(7, client, [](XClientWindow &w) {
            set(w, "_NET_WM_STATE", Fake::atoms({"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_HIDDEN"}));
        })} << primary << Infos {};
        QTest::newRow("maximised is on screen") << Windows {ordinary(7, client, [](XClientWindow &w) {
            set(w, "_NET_WM_STATE", Fake::atoms({"_NET_WM_STATE_MAXIMIZED_VERT"}));
        })} << primary << Infos {info(7, QRectF(client))};
        // An unmapped window is not viewable, as on another desktop.
        QTest::newRow("unmapped (other desktop)")
            << Windows {ordinary(7, client, [](XClientWindow &w) { w.viewable = false; })} << primary << Infos {};

        // Window 8 has the same rectangle as the own window, so only the id decides which one is
        // dropped.
        QTest::newRow("this program's window")
            << Windows {ordinary(ownWindow, client), ordinary(8, client)} << primary << Infos {info(8, QRectF(client))};
        // Old X clients (Xt, Motif, Java, Wine) name no process.
        QTest::newRow("no owner process is offered")
            << Windows {ordinary(7, client, [](XClientWindow &w) { w.properties.remove("_NET_WM_PID"); })} << primary
            << Infos {info(7, QRectF(client))};
        // A pid that is not a cardinal does not exclude the window.
        QTest::newRow("owner process of the wrong kind is offered")
            << Windows {ordinary(7, client, [](XClientWindow &w) { set(w, "_NET_WM_PID", Fake::string("4242")); })}
            << primary << Infos {info(7, QRectF(client))};
        // Another machine's client may have our number.
        QTest::newRow("our process id on another window is offered")
            << Windows {ordinary(7, client, [](XClientWindow &w) { set(w, "_NET_WM_PID", Fake::cardinals({ownPid})); })}
            << primary << Infos {info(7, QRectF(client))};
        // Three extents instead of four make the window unusable, so it is dropped rather than
        // drawn unframed.
        QTest::newRow("frame extents cut short") << Windows {ordinary(7, client, [](XClientWindow &w) {
            set(w, "_NET_FRAME_EXTENTS", Fake::cardinals({1, 1, 23}));
        })} << primary << Infos {};
        // A window with no geometry is skipped, while the windows after it are still listed.
        QTest::newRow("gone since the list was made")
            << Windows {ordinary(7, client, [](XClientWindow &w) { w.geometry.reset(); }), ordinary(8, client)}
            << primary << Infos {info(8, QRectF(client))};
    }

    void listWindows()
    {
        QFETCH(Windows, bottomToTop);
        QFETCH(ScreenInfo, screen);
        QFETCH(Infos, expected);

        // The fake server maps ids to windows and holds the stacking list that the source reads.
        Fake server;
        QList<quint32> stacking;
        for (const XClientWindow &window : bottomToTop) {
            stacking.append(window.id);
            server.windows.insert(window.id, window);
        }
        server.setStacking(stacking);
        FakeOwnWindows own;
        // 12345 belongs to no row's window. It only shows that extra own ids do no harm.
        own.ids = {ownWindow, 12345};
        QCOMPARE(EwmhWindowSource(&server, &own).listWindows(screen), expected);
    }

    void noClientListGivesNothing_data()
    {
        QTest::addColumn<std::optional<XWindowProperty>>("stacking");
        QTest::newRow("no window manager") << std::optional<XWindowProperty>();
        // A stacking list of cardinals instead of windows.
        QTest::newRow("list of the wrong type") << std::optional(Fake::cardinals({7}));
        // The right type but format 8, with four bytes of data.
        QTest::newRow("list of the wrong format")
            << std::optional(XWindowProperty {QByteArrayLiteral("WINDOW"), 8, {}, QByteArray(4, '\7'), {}});
    }

    void noClientListGivesNothing()
    {
        QFETCH(std::optional<XWindowProperty>, stacking);
        Fake server;
        server.windows.insert(7, ordinary(7, QRect(100, 100, 400, 300)));
        if (stacking)
            server.root.insert("_NET_CLIENT_LIST_STACKING", *stacking);
        // Window 7 would be offered if it were listed, so an empty result shows that the stacking
        // list alone is missing. A null property source also gives nothing.
        QVERIFY(EwmhWindowSource(&server, nullptr).listWindows(primary).isEmpty());
        QVERIFY(EwmhWindowSource(nullptr, nullptr).listWindows(primary).isEmpty());
    }

    // A small window that cannot be offered lies over a listed one: pointing
    // at it picks the listed window behind.
    void smallUnlistedWindowDoesNotHideTheOneBehind()
    {
        Fake server;
        // Window 2 is 30 x 30, below the 40-point minimum, stacked above and inside window 1.
        server.windows.insert(1, ordinary(1, QRect(100, 100, 600, 400)));
        server.windows.insert(2, ordinary(2, QRect(300, 300, 30, 30)));
        server.setStacking({1, 2});
        const QList<WindowInfo> windows = EwmhWindowSource(&server, nullptr).listWindows(primary);

        quint32 picked = 0;
        SelectionCallbacks callbacks;
        callbacks.onWindow = [&picked](quint32 id) { picked = id; };
        SelectionOverlayModel model(CaptureMode::window, windows, callbacks);
        // Point (315, 315) lies in both windows. The model knows only the listed windows, so the
        // click picks window 1.
        model.move({315, 315});
        model.press({315, 315});
        model.release({315, 315});
        QCOMPARE(picked, quint32(1));
    }
};

QTEST_GUILESS_MAIN(TestEwmhWindowSource)
#include "test_ewmh_window_source.moc"
