/*
 * Tests how sway's layout trees and replies are read, through the static parsers of
 * SwayWindowPlacement, SwayWindowSource and SwayScreenSource. The inputs are JSON in the shape of
 * sway IPC replies rather than a running compositor. A fixture tree.json from VELKIN_SWAY_DATA
 * holds two outputs, and inline JSON covers the cases it lacks. Only noSwaySocketAnswersNothing
 * goes through the IPC path, with a socket path that does not exist.
 */
#include "platform/sway/sway_ipc.h"
#include "platform/sway/sway_screen_source.h"
#include "platform/sway/sway_window_placement.h"
#include "platform/sway/sway_window_source.h"

#include <QFile>
#include <QTest>

using namespace velkin;

// Registered with Qt's meta-type system so these types can be data table columns.
Q_DECLARE_METATYPE(ScreenInfo)
Q_DECLARE_METATYPE(QList<WindowInfo>)
Q_DECLARE_METATYPE(std::optional<QPoint>)

// Reading sway's layout tree: which views are offered, in which order, and
// where, for a fixture tree of two outputs.
class TestSwayWindowSource : public QObject
{
    Q_OBJECT

private:
    // Reads the fixture tree; an unreadable file gives an empty array, which windowsOfOneOutput
    // checks before use.
    static QByteArray tree()
    {
        QFile file(QStringLiteral(VELKIN_SWAY_DATA "/tree.json"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private Q_SLOTS:
    // Our process (4242) has a panel (320 x 400, a 2-pixel border and a
    // 24-pixel title bar around it) and an editor of the same title; another
    // process has a window of the panel's title and size.
    void moveCommandForThePanel_data()
    {
        // The command places the container so that its content lands at topLeft. A container is
        // picked only when its pid is 4242, its title matches exactly and its content size
        // matches.
        QTest::addColumn<QString>("title");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("topLeft");
        QTest::addColumn<QByteArray>("command");
        // The panel's content sits at (2, 24) inside its container, so asking for (480, 48) moves
        // the container to (480 - 2, 48 - 24) = (478, 24).
        QTest::newRow("the panel, content where asked") << "Velkin Snap" << QSize(320, 400) << QPoint(480, 48)
                                                        << QByteArray("[con_id=31] move absolute position 478 24");
        QTest::newRow("negative layout coordinates") << "Velkin Snap" << QSize(320, 400) << QPoint(-800, 10)
                                                     << QByteArray("[con_id=31] move absolute position -802 -14");
        // Same title and pid as the panel, but only con 32 has 900 x 700 content; its offset is
        // (0, 0), so topLeft is used unchanged.
        QTest::newRow("same title, other size: the editor")
            << "Velkin Snap" << QSize(900, 700) << QPoint(0, 0) << QByteArray("[con_id=32] move absolute position 0 0");
        // No container of pid 4242 has 320 x 420 content, so there is no command.
        QTest::newRow("not shown yet") << "Velkin Snap" << QSize(320, 420) << QPoint(0, 0) << QByteArray();
        // The title must match as a whole, not by prefix.
        QTest::newRow("other title") << "Velkin Snap selection" << QSize(320, 400) << QPoint(0, 0) << QByteArray();
    }

    void moveCommandForThePanel()
    {
        QFETCH(QString, title);
        QFETCH(QSize, size);
        QFETCH(QPoint, topLeft);
        QFETCH(QByteArray, command);
        // Con 30 has the panel's title and size but pid 77 and is tiled; the two containers of pid
        // 4242 float on the same workspace.
        const QByteArray tree = R"({"id": 1, "type": "root", "nodes": [{"id": 3, "type": "output", "nodes": [
            {"id": 4, "type": "workspace", "nodes": [
                {"id": 30, "pid": 77, "name": "Velkin Snap", "window_rect": {"x": 0, "y": 0, "width": 320, "height": 400},
                 "nodes": [], "floating_nodes": []}],
             "floating_nodes": [
                {"id": 31, "pid": 4242, "name": "Velkin Snap", "window_rect": {"x": 2, "y": 24, "width": 320, "height": 400},
                 "nodes": [], "floating_nodes": []},
                {"id": 32, "pid": 4242, "name": "Velkin Snap", "window_rect": {"x": 0, "y": 0, "width": 900, "height": 700},
                 "nodes": [], "floating_nodes": []}]}]}]})";
        // No value where no container fits the pid, title and size.
        const auto result = SwayWindowPlacement::moveCommand(tree, 4242, title, size, topLeft);
        QCOMPARE(result.has_value(), !command.isEmpty());
        if (result)
            QCOMPARE(*result, command);
        // Unparsable input gives no command, whatever the row's other arguments.
        QVERIFY(!SwayWindowPlacement::moveCommand("not json", 4242, title, size, topLeft));
    }

    // A sway command reply is an array with one result per command; it counts as success only when
    // it is non-empty and every entry has success set to true.
    void commandReply_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("succeeded");
        QTest::newRow("success") << QByteArray(R"([{"success": true}])") << true;
        QTest::newRow("no matching node")
            << QByteArray(R"([{"success": false, "parse_error": false, "error": "No matching node."}])") << false;
        QTest::newRow("one of two failed") << QByteArray(R"([{"success": true}, {"success": false}])") << false;
        QTest::newRow("empty") << QByteArray("[]") << false;
        QTest::newRow("garbage") << QByteArray("{oops") << false;
    }

    void commandReply()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, succeeded);
        QCOMPARE(SwayWindowPlacement::succeeded(reply), succeeded);
    }

    void windowsOfOneOutput_data()
    {
        // The expected lists hold the output's visible views with frames in output coordinates,
        // floating views first and the top one first, then the tiled views.
        QTest::addColumn<ScreenInfo>("screen");
        QTest::addColumn<QList<WindowInfo>>("expected");

        // Floating views over tiled ones, the top one first; our own window
        // (pid 4242), the hidden workspace and the scratchpad are left out.
        QTest::newRow("floating over tiled") << ScreenInfo {QStringLiteral("DP-1"), QRect(0, 0, 1920, 1080), 1.0}
                                             << QList<WindowInfo> {
                                                    {21, QRectF(200, 150, 400, 300), QStringLiteral("upper")},
                                                    {20, QRectF(100, 100, 400, 300), QStringLiteral("lower")},
                                                    {10, QRectF(0, 0, 960, 1080), QStringLiteral("editor")},
                                                    {12, QRectF(960, 0, 960, 540), QStringLiteral("XTerm")},
                                                    {13, QRectF(960, 540, 960, 540), QStringLiteral("Window")},
                                                };
        // Frames are relative to the output; a full-screen view comes first.
        QTest::newRow("second output, full screen first")
            << ScreenInfo {QStringLiteral("HDMI-A-1"), QRect(1920, 0, 1280, 720), 1.0}
            << QList<WindowInfo> {
                   {50, QRectF(0, 0, 1280, 720), QStringLiteral("player")},
                   {51, QRectF(0, 0, 1280, 720), QStringLiteral("behind")},
               };
        // An output name missing from the tree gives an empty list, not the views of another
        // output.
        QTest::newRow("unknown output") << ScreenInfo {QStringLiteral("DP-9"), QRect(0, 0, 800, 600), 1.0}
                                        << QList<WindowInfo> {};
    }

    void windowsOfOneOutput()
    {
        QFETCH(ScreenInfo, screen);
        QFETCH(QList<WindowInfo>, expected);
        const QByteArray json = tree();
        QVERIFY(!json.isEmpty());
        // Passing 4242 as our own pid leaves our window out.
        QCOMPARE(SwayWindowSource::windowsInTree(json, screen, 4242), expected);
    }

    void brokenRepliesGiveNoWindows_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not json") << QByteArray("i3-ipc garbage");
        // The fixture cut short after 700 bytes, so it no longer parses.
        QTest::newRow("truncated") << tree().left(700);
        // Valid JSON, but the top level is not an object.
        QTest::newRow("an array") << QByteArray("[1, 2, 3]");
    }

    void brokenRepliesGiveNoWindows()
    {
        QFETCH(QByteArray, json);
        const ScreenInfo screen {QStringLiteral("DP-1"), QRect(0, 0, 1920, 1080), 1.0};
        QVERIFY(SwayWindowSource::windowsInTree(json, screen, 0).isEmpty());
    }

    // Where the pointer is taken to be: the middle of sway's focused output.
    void focusedOutputStandsForThePointer_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<std::optional<QPoint>>("centre");
        const QByteArray twoOutputs = R"([
            {"name": "DP-1", "active": true, "focused": false, "rect": {"x": 0, "y": 0, "width": 1920, "height": 1080}},
            {"name": "HDMI-A-1", "active": true, "focused": true,
             "rect": {"x": 1920, "y": 0, "width": 1280, "height": 720}}])";
        // The centre of HDMI-A-1, whose last pixel column is 3199 and last row 719: ((1920 + 3199)
        // / 2, (0 + 719) / 2) = (2559, 359) in integer division.
        QTest::newRow("second output focused") << twoOutputs << std::optional(QPoint(2559, 359));
        // An output that is focused but not active gives no point rather than the centre of its
        // empty rect.
        QTest::newRow("focused but off") << QByteArray(R"([{"name": "DP-1", "active": false, "focused": true,
            "rect": {"x": 0, "y": 0, "width": 0, "height": 0}}])")
                                         << std::optional<QPoint>();
        QTest::newRow("none focused") << QByteArray(R"([{"name": "DP-1", "active": true, "focused": false,
            "rect": {"x": 0, "y": 0, "width": 800, "height": 600}}])")
                                      << std::optional<QPoint>();
        QTest::newRow("not json") << QByteArray("garbage") << std::optional<QPoint>();
    }

    void focusedOutputStandsForThePointer()
    {
        QFETCH(QByteArray, json);
        QFETCH(std::optional<QPoint>, centre);
        QCOMPARE(SwayScreenSource::focusedOutputCentre(json), centre);
    }

    void noSwaySocketAnswersNothing()
    {
        // A socket path that does not exist and an empty path both give no reply.
        QVERIFY(!swayIpcRequest(QStringLiteral("/nonexistent/sway-ipc.sock"), 4));
        QVERIFY(!swayIpcRequest(QString(), 4));
        // Without sway the pointer is Qt's to tell, never made up.
        QCOMPARE(SwayScreenSource(QStringLiteral("/nonexistent/sway-ipc.sock")).pointerPosition(),
            QtScreenSource().pointerPosition());
    }
};

QTEST_GUILESS_MAIN(TestSwayWindowSource)
#include "test_sway_window_source.moc"
