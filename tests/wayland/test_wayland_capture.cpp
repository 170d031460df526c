#include "capture/widgets/selection_overlay_view.h"
#include "e2e/app_session.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>

// The real app in a headless sway session with the desktop portal: capture
// through the portal, selections on the still overlay, the window list from
// sway, and a session without any portal.
// The left button and position of a pointer device of its own
// (tools/virtual_pointer), each action taken by the compositor before the call
// returns.
class VirtualPointer
{
public:
    explicit VirtualPointer(const QSize &layout)
    {
        m_process.start(qEnvironmentVariable("VELKIN_TEST_TOOLS") + QStringLiteral("/virtual_pointer"),
            {QString::number(layout.width()), QString::number(layout.height())});
        m_ready = m_process.waitForStarted(5000) && answer() == "ready";
    }
    ~VirtualPointer()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(2000))
            m_process.kill();
    }
    bool ready() const { return m_ready; }

    bool move(const QPoint &to) { return tell(QStringLiteral("move %1 %2").arg(to.x()).arg(to.y()).toLatin1()); }
    bool press() { return tell("press"); }
    bool release() { return tell("release"); }
    bool click(const QPoint &at) { return move(at) && press() && release(); }
    bool drag(const QPoint &from, const QPoint &to)
    {
        if (!move(from) || !press())
            return false;
        for (int step = 1; step <= 4; ++step) {
            if (!move(from + (to - from) * step / 4))
                return false;
        }
        return release();
    }

private:
    QByteArray answer()
    {
        for (int i = 0; i < 100 && !m_process.canReadLine(); ++i)
            m_process.waitForReadyRead(100);
        return m_process.readLine().trimmed();
    }
    bool tell(const QByteArray &command)
    {
        m_process.write(command + '\n');
        return answer() == "ok";
    }

    QProcess m_process;
    bool m_ready = false;
};

// A helper process, ended with its holder.
struct HelperProcess
{
    QProcess process;
    ~HelperProcess()
    {
        process.kill();
        process.waitForFinished(2000);
    }
};

class TestWaylandCapture : public QObject
{
    Q_OBJECT

private:
    QSize m_output;
    // One pointer device for every test: while a seat has none, clients have no
    // pointer, and one that appears mid-test might reach a client late.
    std::unique_ptr<VirtualPointer> m_pointer;

    static QByteArray swaymsg(const QStringList &arguments)
    {
        QProcess process;
        process.start(QStringLiteral("swaymsg"), arguments);
        if (!process.waitForFinished(10000))
            return {};
        return process.readAllStandardOutput();
    }

    static void collectViews(const QJsonObject &node, QList<QJsonObject> *views)
    {
        if (node.contains(QLatin1String("pid")) && node.value(QLatin1String("nodes")).toArray().isEmpty())
            views->append(node);
        for (const char *key : {"nodes", "floating_nodes"}) {
            for (const QJsonValue child : node.value(QLatin1String(key)).toArray())
                collectViews(child.toObject(), views);
        }
    }

    static QList<QJsonObject> views()
    {
        QList<QJsonObject> found;
        collectViews(QJsonDocument::fromJson(swaymsg({"-t", "get_tree"})).object(), &found);
        return found;
    }

    static std::optional<QJsonObject> viewNamed(const QString &title)
    {
        for (const QJsonObject &view : views()) {
            if (view.value(QLatin1String("name")).toString() == title)
                return view;
        }
        return std::nullopt;
    }

    static QRect rectOf(const QJsonObject &view)
    {
        const QJsonObject rect = view.value(QLatin1String("rect")).toObject();
        return QRect(rect.value("x").toInt(), rect.value("y").toInt(), rect.value("width").toInt(),
            rect.value("height").toInt());
    }

    static bool overlayShown()
    {
        const auto overlay = viewNamed(QStringLiteral("Velkin Snap selection"));
        return overlay && overlay->value(QLatin1String("visible")).toBool();
    }

    static int overlaysShown()
    {
        int shown = 0;
        for (const QJsonObject &view : views()) {
            if (view.value(QLatin1String("name")).toString() == QLatin1String("Velkin Snap selection")
                && view.value(QLatin1String("visible")).toBool())
                ++shown;
        }
        return shown;
    }

    // sway's id of the overlay that covers `output`; -1 when there is none.
    static qint64 overlayOn(const QRect &output)
    {
        for (const QJsonObject &view : views()) {
            if (view.value(QLatin1String("name")).toString() == QLatin1String("Velkin Snap selection")
                && rectOf(view) == output)
                return view.value(QLatin1String("id")).toInteger(-1);
        }
        return -1;
    }

    // sway's id of the view with the keyboard.
    static qint64 focusedView()
    {
        const QJsonArray seats = QJsonDocument::fromJson(swaymsg({"-t", "get_seats"})).array();
        return seats.isEmpty() ? -1 : seats.first().toObject().value(QLatin1String("focus")).toInteger(-1);
    }

    static constexpr const char *firstOutput = "HEADLESS-1";
    static constexpr const char *secondOutput = "HEADLESS-2";

    // The second output, 800x600 right of the first; made when missing.
    // Empty when sway does not show it. sway cannot switch a headless output
    // off here (the commit fails and the output stays on): once made it
    // stays, so the tests that use it run last.
    static QRect ensureSecondOutput()
    {
        const auto find = [] {
            for (const QJsonValue value : QJsonDocument::fromJson(swaymsg({"-t", "get_outputs"})).array()) {
                const QJsonObject output = value.toObject();
                if (output.value(QLatin1String("name")).toString() == QLatin1String(secondOutput)
                    && output.value(QLatin1String("active")).toBool())
                    return rectOf(output);
            }
            return QRect();
        };
        if (const QRect shown = find(); !shown.isEmpty())
            return shown;
        swaymsg({"create_output"});
        swaymsg({"output", secondOutput, "resolution", "800x600", "position", "1280", "0"});
        const QRect wanted(1280, 0, 800, 600);
        return QTest::qWaitFor([&] { return find() == wanted; }, 5000) ? wanted : QRect();
    }

    // Whether `output` shows `colour` at `point` (output pixels) now, as
    // grim reads it.
    static bool outputShows(const char *output, const QPoint &point, const QColor &colour)
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("output.png"));
        if (QProcess::execute(QStringLiteral("grim"), {"-o", QString::fromLatin1(output), file}) != 0)
            return false;
        const QColor shown = QImage(file).pixelColor(point);
        return std::abs(shown.red() - colour.red()) <= 2 && std::abs(shown.green() - colour.green()) <= 2
            && std::abs(shown.blue() - colour.blue()) <= 2;
    }

    // `colour` under the selection's dimming.
    static QColor dimmed(const QColor &colour)
    {
        const double keep = 1.0 - velkin::SelectionOverlayView::dimmingOpacity;
        return QColor(qRound(colour.red() * keep), qRound(colour.green() * keep), qRound(colour.blue() * keep));
    }

    // A floating pattern window at `rect` (layout points), painted at its size.
    std::unique_ptr<HelperProcess> patternWindow(const QString &title, const QRect &rect)
    {
        auto helper = std::make_unique<HelperProcess>();
        QProcess *process = &helper->process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
        process->setProcessEnvironment(env);
        process->start(qEnvironmentVariable("VELKIN_TEST_TOOLS") + QStringLiteral("/pattern_window"),
            {"--rect", QStringLiteral("0,0,%1,%2").arg(rect.width()).arg(rect.height()), "--title", title});
        if (!process->waitForStarted(5000))
            return nullptr;
        if (!QTest::qWaitFor([&] { return viewNamed(title).has_value(); }, 10000))
            return nullptr;
        const QStringList place {QStringLiteral("[title=\"%1\"]").arg(title),
            QStringLiteral("floating enable, resize set %1 %2, move absolute position %3 %4")
                .arg(rect.width())
                .arg(rect.height())
                .arg(rect.x())
                .arg(rect.y())};
        // Shown where asked, and last painted at that size. sway may still tile
        // a window that has only just appeared: it is placed again until it stays.
        const QByteArray painted = QStringLiteral("painted %1 %2").arg(rect.width()).arg(rect.height()).toLatin1();
        QByteArray output;
        const bool ready = QTest::qWaitFor(
            [&] {
                const auto view = viewNamed(title);
                if (view && rectOf(*view) != rect)
                    swaymsg(place);
                process->waitForReadyRead(100);
                output += process->readAllStandardOutput();
                const QList<QByteArray> lines = output.trimmed().split('\n');
                return view && rectOf(*view) == rect && lines.last() == painted;
            },
            10000);
        if (!ready) {
            const auto view = viewNamed(title);
            qWarning() << "pattern window" << title << "not ready; printed:" << output
                       << "shown at:" << (view ? rectOf(*view) : QRect());
            return nullptr;
        }
        return helper;
    }

    static QImage snapImage(const AppSession &session, int index)
    {
        const QJsonObject entry = session.index().at(index).toObject();
        QImage image;
        const QString file = session.snapsFolder() + QLatin1Char('/') + entry.value("file").toString();
        if (!QTest::qWaitFor([&] { return image.load(file); }, 5000))
            return {};
        return image;
    }

    static QString kindOf(const AppSession &session, int index)
    {
        return session.index().at(index).toObject().value("kind").toString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (AppSession::binary().isEmpty())
            QSKIP("VELKIN_SNAP_BINARY is not set");
        if (qEnvironmentVariableIsEmpty("SWAYSOCK"))
            QSKIP("no sway session: run through scripts/test.sh");
        const QStringList size = qEnvironmentVariable("VELKIN_WAYLAND_OUTPUT_SIZE").split(QLatin1Char('x'));
        QCOMPARE(size.size(), 2);
        m_output = QSize(size[0].toInt(), size[1].toInt());
        m_pointer = std::make_unique<VirtualPointer>(m_output);
        QVERIFY(m_pointer->ready());
    }

    void cleanupTestCase() { m_pointer.reset(); }

    void cleanup()
    {
        // Nothing left over for the next test, whatever this one ended in.
        QVERIFY(QTest::qWaitFor([] { return !viewNamed(QStringLiteral("Velkin Snap selection")); }, 5000));
    }

    void captureScreenGivesTheOutputThroughThePortal()
    {
        const QRect rect(200, 150, 400, 300);
        const auto pattern = patternWindow(QStringLiteral("quadrants"), rect);
        QVERIFY(pattern);
        AppSession session(true);
        QVERIFY(session.start());
        QCOMPARE(session.run({"capture", "screen"}), 0);
        QTRY_COMPARE_WITH_TIMEOUT(session.index().size(), 1, 20000);
        QCOMPARE(kindOf(session, 0), QStringLiteral("fullScreen"));
        const QImage image = snapImage(session, 0);
        QCOMPARE(image.size(), m_output);
        const QPoint centre = rect.center();
        QCOMPARE(image.pixelColor(centre + QPoint(-100, -75)).rgb(), QColor(255, 0, 0).rgb());
        QCOMPARE(image.pixelColor(centre + QPoint(100, -75)).rgb(), QColor(0, 255, 0).rgb());
        QCOMPARE(image.pixelColor(centre + QPoint(100, 75)).rgb(), QColor(0, 0, 255).rgb());
        QCOMPARE(image.pixelColor(centre + QPoint(-100, 75)).rgb(), QColor(255, 255, 0).rgb());
        QVERIFY(session.app().readAllStandardError().contains("VelkinSnap: platform bundle: portal"));
    }

    // A capture from the command line while another program has the focus
    // (as from the desktop's own shortcut): the image is on the clipboard
    // once the command has returned, though no window of ours took the focus.
    void commandLineClipboardWithoutAFocusedWindow()
    {
        const QRect rect(200, 150, 400, 300);
        const auto pattern = patternWindow(QStringLiteral("quadrants"), rect);
        QVERIFY(pattern);
        AppSession session(false);
        QVERIFY(session.start());
        // The panel, shown at the start where no tray runs, gives the focus back.
        QVERIFY(QTest::qWaitFor(
            [] {
                swaymsg({QStringLiteral("[title=\"quadrants\"]"), QStringLiteral("focus")});
                const auto focused = viewNamed(QStringLiteral("quadrants"));
                return focused && focused->value(QLatin1String("focused")).toBool();
            },
            5000));
        QCOMPARE(session.run({"capture", "screen", "--clipboard", "--no-editor"}), 0);
        QProcess paste;
        paste.start(QStringLiteral("wl-paste"), {"--no-newline", "--type", "image/png"});
        QVERIFY(paste.waitForFinished(10000));
        QCOMPARE(paste.exitCode(), 0);
        const QImage image = QImage::fromData(paste.readAllStandardOutput(), "PNG");
        QCOMPARE(image.size(), m_output);
        QCOMPARE(image.pixelColor(rect.center() + QPoint(-100, -75)).rgb(), QColor(255, 0, 0).rgb());
        QCOMPARE(image.pixelColor(rect.center() + QPoint(100, 75)).rgb(), QColor(0, 0, 255).rgb());
    }

    void areaDragOnTheStillGivesTheDraggedArea()
    {
        const QRect rect(200, 150, 400, 300);
        const auto pattern = patternWindow(QStringLiteral("quadrants"), rect);
        QVERIFY(pattern);
        AppSession session(true);
        QVERIFY(session.start());
        const auto command = session.begin({"capture", "area"});
        QTRY_VERIFY_WITH_TIMEOUT(overlayShown(), 20000);
        // From the red quadrant into the blue one.
        QVERIFY(m_pointer->drag(QPoint(250, 200), QPoint(550, 400)));
        QCOMPARE(AppSession::finish(*command), 0);
        QTRY_COMPARE_WITH_TIMEOUT(session.index().size(), 1, 20000);
        QCOMPARE(kindOf(session, 0), QStringLiteral("area"));
        const QImage image = snapImage(session, 0);
        QCOMPARE(image.size(), QSize(300, 200));
        QCOMPARE(image.pixelColor(0, 0).rgb(), QColor(255, 0, 0).rgb());
        QCOMPARE(image.pixelColor(299, 199).rgb(), QColor(0, 0, 255).rgb());
    }

    void windowClickGivesThatWindow()
    {
        const QRect left(100, 100, 400, 300), right(700, 200, 300, 250);
        const auto first = patternWindow(QStringLiteral("left"), left);
        QVERIFY(first);
        const auto second = patternWindow(QStringLiteral("right"), right);
        QVERIFY(second);
        AppSession session(true);
        QVERIFY(session.start());
        const auto command = session.begin({"capture", "window"});
        QTRY_VERIFY_WITH_TIMEOUT(overlayShown(), 20000);
        QVERIFY(m_pointer->move(QPoint(760, 250)));
        QVERIFY(m_pointer->click(QPoint(780, 260)));
        QCOMPARE(AppSession::finish(*command), 0);
        QTRY_COMPARE_WITH_TIMEOUT(session.index().size(), 1, 20000);
        QCOMPARE(kindOf(session, 0), QStringLiteral("window"));
        const QImage image = snapImage(session, 0);
        QCOMPARE(image.size(), right.size());
        QCOMPARE(image.pixelColor(10, 10).rgb(), QColor(255, 0, 0).rgb());
        QCOMPARE(image.pixelColor(289, 239).rgb(), QColor(0, 0, 255).rgb());
    }

    // Another compositor: no sway socket, so no window list. Window capture
    // becomes a drag over the window.
    void withoutAWindowListWindowCaptureDragsAnArea()
    {
        const QRect rect(200, 150, 400, 300);
        const auto pattern = patternWindow(QStringLiteral("quadrants"), rect);
        QVERIFY(pattern);
        AppSession session(true);
        session.setEnvironmentVariable(QStringLiteral("SWAYSOCK"), QString());
        QVERIFY(session.start());
        const auto command = session.begin({"capture", "window"});
        QTRY_VERIFY_WITH_TIMEOUT(overlayShown(), 20000);
        QVERIFY(m_pointer->drag(rect.topLeft(), rect.topLeft() + QPoint(rect.width(), rect.height())));
        QCOMPARE(AppSession::finish(*command), 0);
        QTRY_COMPARE_WITH_TIMEOUT(session.index().size(), 1, 20000);
        QCOMPARE(kindOf(session, 0), QStringLiteral("area"));
        const QImage image = snapImage(session, 0);
        QCOMPARE(image.size(), rect.size());
        QCOMPARE(image.pixelColor(5, 5).rgb(), QColor(255, 0, 0).rgb());
        QCOMPARE(image.pixelColor(394, 294).rgb(), QColor(0, 0, 255).rgb());
        QVERIFY(session.app().readAllStandardError().contains("VelkinSnap: window list unavailable"));
    }

    void escapeCancels_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("area") << QStringLiteral("area");
        QTest::newRow("window") << QStringLiteral("window");
    }

    void escapeCancels()
    {
        QFETCH(QString, mode);
        AppSession session(true);
        QVERIFY(session.start());
        const auto command = session.begin({"capture", mode});
        QTRY_VERIFY_WITH_TIMEOUT(overlayShown(), 20000);
        QCOMPARE(QProcess::execute(QStringLiteral("wtype"), {"-k", "Escape"}), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!viewNamed(QStringLiteral("Velkin Snap selection")), 10000);
        QCOMPARE(AppSession::finish(*command), 1);
        // A capture afterwards still works: Esc ended the selection, not the app.
        QCOMPARE(session.run({"capture", "screen"}), 0);
        QTRY_COMPARE_WITH_TIMEOUT(session.index().size(), 1, 20000);
        QCOMPARE(kindOf(session, 0), QStringLiteral("fullScreen"));
        QCOMPARE(session.app().state(), QProcess::Running);
    }

    // With a tray host on the bus the icon goes into the tray; sway lets a
    // program place its window, and the panel asks for the middle of the top.
    void trayPanelOpensCentredNearTheTop()
    {
        HelperProcess tray;
        tray.process.start(qEnvironmentVariable("VELKIN_TEST_TOOLS") + QStringLiteral("/status_notifier_watcher"));
        QVERIFY(tray.process.waitForStarted(5000));
        QByteArray trayOutput;
        QVERIFY(QTest::qWaitFor(
            [&] {
                tray.process.waitForReadyRead(100);
                return (trayOutput += tray.process.readAllStandardOutput()).contains("ready\n");
            },
            5000));
        AppSession session(true);
        QVERIFY(session.start());
        QVERIFY(QTest::qWaitFor(
            [&] {
                tray.process.waitForReadyRead(100);
                return (trayOutput += tray.process.readAllStandardOutput()).contains("registered ");
            },
            20000));
        // In the tray, the panel waits to be asked for.
        QVERIFY(!viewNamed(QStringLiteral("Velkin Snap")));
        QCOMPARE(session.run({"panel"}), 0);
        const QPoint nearTop((m_output.width() - 320) / 2, 48);
        QPoint content;
        const bool placed = QTest::qWaitFor(
            [&] {
                const auto panel = viewNamed(QStringLiteral("Velkin Snap"));
                if (!panel)
                    return false;
                const QJsonObject offset = panel->value(QLatin1String("window_rect")).toObject();
                content = rectOf(*panel).topLeft() + QPoint(offset.value("x").toInt(), offset.value("y").toInt());
                return content == nearTop;
            },
            10000);
        QVERIFY2(placed, qPrintable(QStringLiteral("panel at %1,%2").arg(content.x()).arg(content.y())));
        QCOMPARE(session.app().state(), QProcess::Running);
    }

    // A bus on which no portal is or can be started.
    void withoutAPortalCaptureIsRefusedWithOneLogLine()
    {
        QTemporaryDir dir;
        QFile config(dir.filePath("bus.conf"));
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write("<busconfig><type>session</type><listen>unix:dir=" + dir.path().toLocal8Bit()
            + "</listen><auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\" "
              "eavesdrop=\"true\"/><allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>");
        config.close();
        QProcess bus;
        bus.start(
            QStringLiteral("dbus-daemon"), {"--config-file=" + config.fileName(), "--nofork", "--print-address=1"});
        QVERIFY(bus.waitForStarted(5000));
        QVERIFY(QTest::qWaitFor([&] { return bus.canReadLine() || bus.waitForReadyRead(100); }, 5000));
        const QString address = QString::fromLatin1(bus.readLine().trimmed());
        QVERIFY(!address.isEmpty());

        AppSession session(true);
        session.setEnvironmentVariable(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
        QVERIFY(session.start());
        // The command hears the refusal in one line.
        QString error;
        QCOMPARE(session.run({"capture", "screen"}, &error), 1);
        QVERIFY2(error.startsWith(QLatin1String("velkin-snap: screen capture refused: ")) && error.count('\n') == 1,
            qPrintable(error));
        QByteArray log;
        QTRY_VERIFY_WITH_TIMEOUT(
            (log += session.app().readAllStandardError()).contains("VelkinSnap: screen capture refused: "), 20000);
        QCOMPARE(log.count("VelkinSnap: screen capture refused: "), 1);
        QVERIFY(log.contains("desktop portal is not available"));
        // Nor are global shortcuts: learnt from the bus's answer, said once.
        QCOMPARE(log.count("VelkinSnap: global hot keys unavailable: no shortcut session ("), 1);
        QCOMPARE(session.app().state(), QProcess::Running);
        QVERIFY(session.index().isEmpty());
        // Area selection needs the same one portal image: refused too, no overlay.
        QCOMPARE(session.run({"capture", "area"}), 1);
        QTRY_VERIFY_WITH_TIMEOUT(
            (log += session.app().readAllStandardError()).count("VelkinSnap: screen capture refused: ") == 2, 20000);
        QVERIFY(!viewNamed(QStringLiteral("Velkin Snap selection")));
        QCOMPARE(session.app().state(), QProcess::Running);

        session.run({"quit"});
        bus.kill();
        bus.waitForFinished(2000);
    }

    // Two outputs: the portal's one image holds both, the snap is the output
    // that has sway's focus (where the pointer last was).
    void fullScreenIsTheFocusedOutput()
    {
        const QRect second = ensureSecondOutput();
        QVERIFY(!second.isEmpty());
        swaymsg({"focus", "output", secondOutput});
        const QRect rect = QRect(100, 100, 400, 300).translated(second.topLeft());
        const auto pattern = patternWindow(QStringLiteral("second"), rect);
        QVERIFY(pattern);
        AppSession session(true);
        QVERIFY(session.start());
        swaymsg({"focus", "output", secondOutput});
        QCOMPARE(session.run({"capture", "screen"}), 0);
        QTRY_COMPARE_WITH_TIMEOUT(session.index().size(), 1, 20000);
        const QImage image = snapImage(session, 0);
        QCOMPARE(image.size(), second.size());
        const QPoint centre = rect.center() - second.topLeft();
        QCOMPARE(image.pixelColor(centre + QPoint(-100, -75)).rgb(), QColor(255, 0, 0).rgb());
        QCOMPARE(image.pixelColor(centre + QPoint(100, 75)).rgb(), QColor(0, 0, 255).rgb());
    }

    // Two outputs, the pointer's (sway's focused) one on the left: each shows
    // its own part of the one portal image, dimmed; what is chosen on the
    // other one is cut from its part, and Esc there ends the selection on both.
    void selectionOnTheOtherOutput_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("area drag") << QStringLiteral("area");
        QTest::newRow("window click") << QStringLiteral("window");
        QTest::newRow("escape") << QStringLiteral("escape");
    }

    void selectionOnTheOtherOutput()
    {
        QFETCH(QString, mode);
        const QRect second = ensureSecondOutput();
        QVERIFY(!second.isEmpty());
        // This pointer device spans the layout of both outputs.
        VirtualPointer pointer((QRect(QPoint(0, 0), m_output) | second).size());
        QVERIFY(pointer.ready());
        const QRect left(200, 150, 400, 300);
        const QRect right = QRect(100, 100, 400, 300).translated(second.topLeft());
        const auto leftPattern = patternWindow(QStringLiteral("left"), left);
        QVERIFY(leftPattern);
        const auto rightPattern = patternWindow(QStringLiteral("right"), right);
        QVERIFY(rightPattern);
        AppSession session(true);
        QVERIFY(session.start());
        QVERIFY(pointer.move(QPoint(m_output.width() / 2, m_output.height() / 2)));
        swaymsg({"focus", "output", firstOutput});
        // No editor: afterwards the outputs show the desktop again.
        const auto command
            = session.begin({"capture", mode == QLatin1String("window") ? "window" : "area", "--no-editor"});

        // In the red quadrant of each pattern, in output pixels.
        const QPoint leftRed = left.topLeft() + QPoint(50, 50);
        const QPoint rightRed = right.topLeft() - second.topLeft() + QPoint(50, 50);
        const QColor red(255, 0, 0);
        // Until sway shows an overlay, input over it does not reach it: the
        // pointer acts once both outputs show their still.
        QTRY_VERIFY_WITH_TIMEOUT(outputShows(firstOutput, leftRed, dimmed(red)), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(outputShows(secondOutput, rightRed, dimmed(red)), 20000);
        QCOMPARE(overlaysShown(), 2);

        if (mode == QLatin1String("escape")) {
            // The keyboard on the other output's overlay.
            const qint64 otherOverlay = overlayOn(second);
            QVERIFY(otherOverlay >= 0);
            swaymsg({"focus", "output", secondOutput});
            QTRY_COMPARE_WITH_TIMEOUT(focusedView(), otherOverlay, 10000);
            QCOMPARE(QProcess::execute(QStringLiteral("wtype"), {"-k", "Escape"}), 0);
            QCOMPARE(AppSession::finish(*command), 1);
        } else if (mode == QLatin1String("window")) {
            QVERIFY(pointer.click(right.topLeft() + QPoint(60, 60)));
            QCOMPARE(AppSession::finish(*command), 0);
        } else {
            // From the red quadrant into the blue one.
            QVERIFY(pointer.drag(right.topLeft() + QPoint(50, 50), right.topLeft() + QPoint(350, 250)));
            QCOMPARE(AppSession::finish(*command), 0);
        }
        // Every overlay closes, whichever output ended the selection.
        QTRY_COMPARE_WITH_TIMEOUT(overlaysShown(), 0, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(outputShows(firstOutput, leftRed, red), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(outputShows(secondOutput, rightRed, red), 10000);

        if (mode == QLatin1String("escape")) {
            QVERIFY(session.index().isEmpty());
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(session.index().size(), 1, 20000);
        const QImage image = snapImage(session, 0);
        if (mode == QLatin1String("window")) {
            QCOMPARE(kindOf(session, 0), QStringLiteral("window"));
            QCOMPARE(image.size(), right.size());
            QCOMPARE(image.pixelColor(10, 10).rgb(), red.rgb());
            QCOMPARE(image.pixelColor(389, 289).rgb(), QColor(0, 0, 255).rgb());
        } else {
            QCOMPARE(kindOf(session, 0), QStringLiteral("area"));
            QCOMPARE(image.size(), QSize(300, 200));
            QCOMPARE(image.pixelColor(0, 0).rgb(), red.rgb());
            QCOMPARE(image.pixelColor(299, 199).rgb(), QColor(0, 0, 255).rgb());
        }
    }
};

QTEST_GUILESS_MAIN(TestWaylandCapture)
#include "test_wayland_capture.moc"
