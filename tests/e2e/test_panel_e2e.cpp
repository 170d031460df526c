/*
 * Drives the real app's tray panel end to end: each test has openPanel start one AppSession, click
 * the tray icon through xdotool and wait until the version label shows in the AT-SPI tree. The
 * session lives in m_session and is reset after every test by cleanup, so each test begins with a
 * fresh app. What is on screen is read back two ways: window geometries from xdotool searches, and
 * the showing accessible objects that a Python helper prints as JSON. Who holds a key combination
 * is read from probeKeyGrab, polled until it reports the app holds it or that it is free.
 */
#include "e2e/app_session.h"
#include "e2e/key_input.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRect>
#include <QSettings>
#include <QTest>

// The tray panel of the real app on the test display: opened from the tray
// icon with the mouse, read as a screen reader reads it (AT-SPI), clicked
// and typed at through XTEST.
namespace {

// Wait limit in milliseconds shared by every qWaitFor poll and QTRY timeout below.
constexpr int timeout = 10000;

// One AT-SPI node as the tree helper reports it; entries built by showingObjects always have
// showing set, since hidden nodes are dropped there.
struct Accessible
{
    QString role;
    QString name;
    QString description;
    QRect rect;
    bool showing = false;
    bool checked = false;
};

// Returns stdout only after a normal exit with code 0 within 20 seconds; a timeout, a crash and a
// nonzero exit code all give nullopt, so callers cannot tell them apart.
std::optional<QByteArray> runTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(20000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}

bool xdotool(const QStringList &arguments)
{
    return runTool(QStringLiteral("xdotool"), arguments).has_value();
}

// What is showing of the app, as AT-SPI reports it.
QList<Accessible> showingObjects()
{
    // The helper prints a JSON array of nodes for the application named VelkinSnap; when it fails
    // the list is empty, which the waits treat as "not showing yet".
    const auto json
        = runTool(QStringLiteral("/usr/bin/python3"), {QStringLiteral(VELKIN_ACCESSIBLE_TREE), "VelkinSnap"});
    QList<Accessible> result;
    if (!json)
        return result;
    // Output that is not a JSON array gives an empty array here, so it also yields no objects.
    for (const QJsonValue &value : QJsonDocument::fromJson(*json).array()) {
        const QJsonObject node = value.toObject();
        if (!node.value("showing").toBool())
            continue;
        result.append(
            {node.value("role").toString(), node.value("name").toString(), node.value("description").toString(),
                QRect(node.value("x").toInt(), node.value("y").toInt(), node.value("width").toInt(),
                    node.value("height").toInt()),
                true, node.value("checked").toBool()});
    }
    return result;
}

// Each call runs the helper anew, so the answer is current but costs a whole process; the first
// showing object with that role and exact name wins.
std::optional<Accessible> find(const QString &role, const QString &name)
{
    for (const Accessible &object : showingObjects()) {
        if (object.role == role && object.name == name)
            return object;
    }
    return std::nullopt;
}

// Waits until the object shows; its state then.
std::optional<Accessible> waitFor(const QString &role, const QString &name)
{
    std::optional<Accessible> found;
    // The assignment inside the predicate keeps the object seen at the moment of success, so the
    // caller gets that state without a second query.
    if (!QTest::qWaitFor([&] { return (found = find(role, name)).has_value(); }, timeout))
        return std::nullopt;
    return found;
}

bool click(const QPoint &point)
{
    // The pointer moves first, and only after a 0.1 s pause is button 1 clicked at that spot.
    return xdotool({"mousemove", QString::number(point.x()), QString::number(point.y()), "sleep", "0.1", "click", "1"});
}

bool click(const std::optional<Accessible> &object)
{
    // An absent object counts as a failed click; a present one is clicked at its rect's centre,
    // e.g. a button at (100,40) of size 80x20 is clicked at (139,49).
    return object && click(object->rect.center());
}

QRect geometryOf(const QByteArray &id)
{
    // --shell prints lines such as WIDTH=320; each is split at its first '=', and lines with no
    // '=' or starting with one are skipped.
    const auto shell = runTool(QStringLiteral("xdotool"), {"getwindowgeometry", "--shell", QString::fromLatin1(id)});
    if (!shell)
        return {};
    QMap<QByteArray, int> values;
    for (const QByteArray &line : shell->split('\n')) {
        const int equals = line.indexOf('=');
        if (equals > 0)
            values.insert(line.left(equals), line.mid(equals + 1).toInt());
    }
    // A key that never appeared reads as 0, so output without WIDTH or HEIGHT gives an invalid
    // rect, which visibleWindows then drops.
    return QRect(values.value("X"), values.value("Y"), values.value("WIDTH"), values.value("HEIGHT"));
}

// The geometries of the visible windows that xdotool finds.
QList<QRect> visibleWindows(const QStringList &criteria)
{
    // The caller's criteria follow --onlyvisible; when the tool exits with an error, as the other
    // tests treat a search that finds nothing, the list is empty.
    const auto ids = runTool(QStringLiteral("xdotool"), QStringList {"search", "--onlyvisible"} + criteria);
    QList<QRect> result;
    if (!ids)
        return result;
    // One window id per line; an id whose geometry cannot be read is skipped rather than failing
    // the search.
    for (const QByteArray &id : ids->trimmed().split('\n')) {
        const QRect rect = geometryOf(id);
        if (rect.isValid())
            result.append(rect);
    }
    return result;
}

// A visible top-level window by its exact title.
std::optional<QRect> windowNamed(const QString &title)
{
    const QList<QRect> found = visibleWindows({"--name", "^" + title + "$"});
    // With several matches the last one listed is taken.
    return found.isEmpty() ? std::nullopt : std::optional<QRect>(found.last());
}

// The app's icon in the tray: its small window.
std::optional<QRect> trayIcon()
{
    // The icon is told apart from the app's other windows of that class by size alone: the first
    // one no larger than 64 by 64 pixels.
    for (const QRect &rect : visibleWindows({"--class", "VelkinSnap"})) {
        if (rect.width() <= 64 && rect.height() <= 64)
            return rect;
    }
    return std::nullopt;
}

// The panel and the editors share their title; the panel is the narrow one.
std::optional<QRect> panelWindow()
{
    // Only a window exactly 320 pixels wide counts as the panel.
    for (const QRect &rect : visibleWindows({"--name", "^Velkin Snap$"})) {
        if (rect.width() == 320)
            return rect;
    }
    return std::nullopt;
}

bool panelShowing()
{
    return panelWindow().has_value();
}

QList<QRect> editorWindows()
{
    QList<QRect> editors;
    for (const QRect &rect : visibleWindows({"--name", "^Velkin Snap$"})) {
        // Every other width counts as an editor, so an editor exactly 320 wide would be taken for
        // the panel instead.
        if (rect.width() != 320)
            editors.append(rect);
    }
    return editors;
}

// The window that has the keyboard focus now.
QRect activeWindow()
{
    const auto id = runTool(QStringLiteral("xdotool"), {"getactivewindow"});
    // Callers compare this with other geometries, so "active" means the same rect, not the same
    // window id.
    return id ? geometryOf(id->trimmed()) : QRect();
}

bool overlayShowing()
{
    return windowNamed(QStringLiteral("Velkin Snap selection")).has_value();
}

// The app holds a combination once another program can no longer grab it.
bool waitUntilHeld(const QString &combo)
{
    // A probe answer of "refused 10" is taken as the app holding the combination; this polls until
    // the timeout rather than counting a fixed number of tries.
    return QTest::qWaitFor([&] { return probeKeyGrab(combo) == QLatin1String("refused 10"); }, timeout);
}

bool waitUntilFree(const QString &combo)
{
    // "ready" means the probe itself could grab the combination, so nothing else holds it.
    return QTest::qWaitFor([&] { return probeKeyGrab(combo) == QLatin1String("ready"); }, timeout);
}

// The label whose appearance openPanel takes as the sign that the panel is open.
const QString versionLine = QStringLiteral("Velkin Snap ") + QStringLiteral(VELKIN_VERSION);

} // namespace

class TestPanelEndToEnd : public QObject
{
    Q_OBJECT

private:
    // Created by the first openPanel of a test, so a test can reopen the panel on the same
    // instance.
    std::unique_ptr<AppSession> m_session;

    // Starts the app, clicks its tray icon and waits for the panel.
    bool openPanel(bool keepOriginals)
    {
        // Only the first call creates and starts the session; later calls only click the icon
        // again, so keepOriginals counts only on the first call of a test.
        if (!m_session) {
            m_session = std::make_unique<AppSession>(keepOriginals);
            // Accessible to AT-SPI without a screen reader running.
            m_session->setEnvironmentVariable("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
            if (!m_session->start())
                return false;
        }
        std::optional<QRect> icon;
        // The icon found by the poll is kept so that its centre is the point clicked.
        if (!QTest::qWaitFor([&] { return (icon = trayIcon()).has_value(); }, timeout))
            return false;
        return click(icon->center()) && waitFor("label", versionLine).has_value();
    }

    // Opens the shortcuts section and starts recording the area row.
    bool recordArea()
    {
        if (!click(waitFor("check box", "Shortcuts")))
            return false;
        if (!click(waitFor("push button", "Area shortcut")))
            return false;
        // Recording counts as started once the row's description reads "Press shortcut…".
        return QTest::qWaitFor(
            [] {
                const auto button = find("push button", "Area shortcut");
                return button && button->description == QStringLiteral("Press shortcut…");
            },
            timeout);
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (AppSession::binary().isEmpty())
            QSKIP("VELKIN_SNAP_BINARY is not set");
        if (!qEnvironmentVariableIsSet("VELKIN_TEST_DISPLAY_READY"))
            QSKIP("needs the display, window manager and tray of scripts/test.sh");
    }

    void cleanup() { m_session.reset(); }

    void opensNextToTheTrayIconWithShortcutsAndEmptyState()
    {
        QVERIFY(openPanel(false));
        const QRect icon = *trayIcon();
        std::optional<QRect> panel;
        QVERIFY(QTest::qWaitFor([&] { return (panel = panelWindow()).has_value(); }, timeout));
        QCOMPARE(panel->width(), 320);
        // The tray is at the bottom of the screen: the panel opens above the
        // icon, their right edges aligned, entirely on the screen.
        QCOMPARE(panel->bottom(), icon.top() - 5);
        QCOMPARE(panel->right(), icon.right());
        QVERIFY(QRect(0, 0, 1920, 1080).contains(*panel));

        const QStringList titles {"Area", "Window", "Screen"};
        const QStringList labels {"Alt+Shift+4", "Alt+Shift+5", "Alt+Shift+3"};
        // titles and labels pair by index: Area with Alt+Shift+4, Window with Alt+Shift+5, Screen
        // with Alt+Shift+3.
        for (int i = 0; i < 3; ++i) {
            const auto button = find("push button", titles[i]);
            QVERIFY2(button, qPrintable(titles[i]));
            QCOMPARE(button->description, labels[i]);
            QVERIFY(panel->contains(button->rect));
        }
        QVERIFY(waitFor("label", "No snaps yet — press Alt+Shift+4 to capture an area."));
        QVERIFY(!find("label", "Recent snaps"));

        // A second click on the icon closes it; a double click opens it once.
        QVERIFY(click(icon.center()));
        QVERIFY(QTest::qWaitFor([] { return !panelShowing(); }, timeout));
        // Two clicks 80 ms apart; the 500 ms wait after the panel shows checks that the second
        // click did not close it again.
        QVERIFY(xdotool({"mousemove", QString::number(icon.center().x()), QString::number(icon.center().y()), "click",
            "--repeat", "2", "--delay", "80", "1"}));
        QVERIFY(QTest::qWaitFor(panelShowing, timeout));
        QTest::qWait(500);
        QVERIFY(panelShowing());
        // Esc closes it.
        QVERIFY(pressKeys("Escape"));
        QVERIFY(QTest::qWaitFor([] { return !panelShowing(); }, timeout));
    }

    void clickInAnotherProgramClosesIt()
    {
        PatternWindowProcess other({"--rect", "200,150,400,300"});
        QVERIFY(other.ready());
        QVERIFY(openPanel(false));
        QTest::qWait(300);
        QVERIFY(panelShowing());
        // (400,300) lies inside the other program's window at 200,150 of size 400x300, so the
        // click lands there and not on the desktop.
        QVERIFY(click(QPoint(400, 300)));
        QVERIFY(QTest::qWaitFor([] { return !panelShowing(); }, timeout));
        QCOMPARE(m_session->app().state(), QProcess::Running);
    }

    void captureFromThePanelAddsAThumbnailThatBringsItsEditorBack()
    {
        QVERIFY(openPanel(true));
        const QRect panel = *panelWindow();
        QVERIFY(click(waitFor("push button", "Screen")));
        QTRY_COMPARE_WITH_TIMEOUT(m_session->index().size(), 1, timeout);
        // The capture hid the panel for its picture: where it was, the snap
        // shows the bare black root window.
        const QString file = m_session->snapsFolder() + QLatin1Char('/')
            + m_session->index().first().toObject().value("file").toString();
        QImage original;
        QVERIFY(QTest::qWaitFor([&] { return original.load(file); }, timeout)); // written in the background
        QCOMPARE(original.size(), QSize(1920, 1080));
        // Lightness 0 at both points shows the panel was hidden when the picture was taken.
        QCOMPARE(original.pixelColor(panel.center()).lightness(), 0);
        QCOMPARE(original.pixelColor(panel.topLeft() + QPoint(20, 20)).lightness(), 0);
        // The snap's editor opens and takes the focus.
        QVERIFY(QTest::qWaitFor([] { return editorWindows().size() == 1; }, timeout));
        const QRect editor = editorWindows().first();
        QVERIFY(QTest::qWaitFor([&] { return activeWindow() == editor; }, timeout));

        // The panel again, now with the snap: its thumbnail brings that
        // editor back to the front, and no second one opens.
        QVERIFY(openPanel(true));
        // The panel's rect is read again each poll, as reopening it may place it anew.
        QVERIFY(QTest::qWaitFor([&] { return activeWindow() == *panelWindow(); }, timeout));
        QVERIFY(find("label", "Recent snaps"));
        QVERIFY(!find("label", "No snaps yet — press Alt+Shift+4 to capture an area."));
        QVERIFY(click(waitFor("push button", "Full screen — open in editor")));
        QVERIFY(QTest::qWaitFor([&] { return activeWindow() == editor; }, timeout));
        QTest::qWait(500);
        QCOMPARE(editorWindows().size(), 1);
        QCOMPARE(m_session->app().state(), QProcess::Running);
    }

    void keepOriginalsIsStored()
    {
        QVERIFY(openPanel(false));
        const auto box = waitFor("check box", "Keep originals on disk");
        QVERIFY(box);
        QVERIFY(!box->checked);
        // Clicked 8 pixels in from the box's left edge at its middle height, rather than at the
        // centre of the whole box.
        QVERIFY(click(QPoint(box->rect.left() + 8, box->rect.center().y())));
        QVERIFY(QTest::qWaitFor(
            [] {
                const auto now = find("check box", "Keep originals on disk");
                return now && now->checked;
            },
            timeout));
        const QString config = m_session->environment().value("XDG_CONFIG_HOME") + "/VelkinSnap/VelkinSnap.conf";
        // A new QSettings is built on every poll so each read sees what the app has written to the
        // file since.
        QVERIFY(QTest::qWaitFor(
            [&] { return QSettings(config, QSettings::IniFormat).value("keepOriginals").toBool(); }, timeout));

        // And a capture now keeps its original.
        QVERIFY(pressKeys("Escape"));
        // Escape closes the panel first; the capture key is pressed only once the probe sees the
        // app holding it.
        QVERIFY(waitUntilHeld("alt+shift+3"));
        QVERIFY(pressKeys("alt+shift+3"));
        QTRY_COMPARE_WITH_TIMEOUT(m_session->index().size(), 1, timeout);
    }

    void recordingControlSuperF5ForArea()
    {
        QVERIFY(openPanel(true));
        QVERIFY(recordArea());
        // Recording: every hot key is released.
        QVERIFY(waitUntilFree("alt+shift+4"));
        QVERIFY(waitUntilFree("alt+shift+3"));
        QVERIFY(pressKeys("ctrl+super+F5"));
        QVERIFY(QTest::qWaitFor(
            [] {
                const auto row = find("push button", "Area shortcut");
                const auto capture = find("push button", "Area");
                // Both the row being recorded and the Area capture button have to show the new
                // label before this counts as done.
                return row && row->description == QStringLiteral("Super+Ctrl+F5") && capture
                    && capture->description == QStringLiteral("Super+Ctrl+F5");
            },
            timeout));
        QVERIFY(find("label", "No snaps yet — press Super+Ctrl+F5 to capture an area."));

        QVERIFY(pressKeys("Escape"));
        QVERIFY(QTest::qWaitFor([] { return !panelShowing(); }, timeout));
        QVERIFY(waitUntilHeld("ctrl+super+F5"));
        QVERIFY(waitUntilFree("alt+shift+4"));

        // The old combination does nothing; the new one starts an area selection.
        QVERIFY(pressKeys("alt+shift+4"));
        // A full second with no overlay is taken as proof that the old combination started
        // nothing.
        QTest::qWait(1000);
        QVERIFY(!overlayShowing());
        QVERIFY(pressKeys("ctrl+super+F5"));
        QVERIFY(QTest::qWaitFor(overlayShowing, timeout));
        QTest::qWait(250);
        QVERIFY(xdotool({"mousemove", "300", "200", "sleep", "0.1", "mousedown", "1", "sleep", "0.1", "mousemove",
            "310", "210", "sleep", "0.05", "mousemove", "400", "260", "sleep", "0.1", "mouseup", "1"}));
        QTRY_COMPARE_WITH_TIMEOUT(m_session->index().size(), 1, timeout);
        QCOMPARE(m_session->index().first().toObject().value("kind").toString(), QStringLiteral("area"));
        const QString config = m_session->environment().value("XDG_CONFIG_HOME") + "/VelkinSnap/VelkinSnap.conf";
        // The stored shortcuts are compared as raw JSON text, so the key order and spacing in this
        // fragment must match what the app writes.
        QVERIFY(QSettings(config, QSettings::IniFormat)
                    .value("ai.quorvel.velkinsnap.shortcuts")
                    .toByteArray()
                    .contains(R"("carbonModifiers":4352,"keyCode":96,"keyLabel":"F5")"));
    }

    void fullScreenCombinationWhileRecordingAreaIsAConflict()
    {
        QVERIFY(openPanel(true));
        QVERIFY(recordArea());
        QVERIFY(waitUntilFree("alt+shift+3"));
        QVERIFY(pressKeys("alt+shift+3"));
        // The conflict is reported in a label, and the key press neither captures nor ends the
        // recording, as the checks below show.
        QVERIFY(waitFor("label", "Already used by Full screen."));
        QTest::qWait(1000);
        QCOMPARE(m_session->index().size(), 0);
        QCOMPARE(find("push button", "Area shortcut")->description, QStringLiteral("Press shortcut…"));
    }

    void closingThePanelMidRecordingBringsTheHotkeysBack()
    {
        QVERIFY(openPanel(true));
        QVERIFY(recordArea());
        QVERIFY(waitUntilFree("alt+shift+3"));
        // Closed with a click on the tray icon.
        QVERIFY(click(trayIcon()->center()));
        QVERIFY(QTest::qWaitFor([] { return !panelShowing(); }, timeout));
        // Closing the panel mid-recording has to give back all three default combinations, not
        // only the one being recorded.
        for (const QString combo : {"alt+shift+3", "alt+shift+4", "alt+shift+5"})
            QVERIFY2(waitUntilHeld(combo), qPrintable(combo));
        QVERIFY(pressKeys("alt+shift+3"));
        QTRY_COMPARE_WITH_TIMEOUT(m_session->index().size(), 1, timeout);
    }
};

// Built with the GUI-less main, as the test itself opens no window and only drives the app through
// external tools.
QTEST_GUILESS_MAIN(TestPanelEndToEnd)
#include "test_panel_e2e.moc"
