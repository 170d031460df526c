/*
 * Drives ScriptedCapture, the path a capture command takes, over an AppState whose CaptureManager
 * is built on fakes for the screens, the display capture, the selection overlays and the editor
 * handoff, with a clipboard writer that only records the PNG bytes. Each test builds a Command,
 * hands it to run with a callback that collects answer lines, then plays the user's part through
 * the callbacks of the overlay the fake factory created. It then checks the one answer together
 * with what was left in the store, the output file, the clipboard list and the editor fake. init
 * rebuilds every fake and the state before each test, and cleanup destroys the scripted capture
 * before the state it was given. exitStatusForAnswer is checked on its own, as the mapping from an
 * answer line to an exit status and a printed message.
 */
#include "app/app_state.h"
#include "app/scripted_capture.h"
#include "capture/capture_manager.h"
#include "fakes/fake_editor_handoff.h"
#include "fakes/fake_overlay_factory.h"
#include "fakes/fake_screen_capture.h"
#include "fakes/fake_screen_source.h"
#include "fakes/recording_log_sink.h"

#include <QDir>
#include <QImage>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace velkin;

namespace {

// The only screen, 640 x 480 at scale 1, so a full-screen capture is expected to give a 640 x 480
// image in the data rows.
const ScreenInfo screen {QStringLiteral("DP-1"), QRect(0, 0, 640, 480), 1.0};

// What the test does once the capture has been asked for.
enum class Then
{
    nothing,
    dragArea, // 100 x 50 points
    pickWindow, // the fake's windows are 300 x 200
    pressEscape,
    askAgain, // a second capture replaces the first
};

} // namespace

// Then is used as a data column below, and QTest needs a declared metatype for every column type
// it fetches.
Q_DECLARE_METATYPE(Then)
Q_DECLARE_METATYPE(velkin::Command::Kind)

class TestScriptedCapture : public QObject
{
    Q_OBJECT

private:
    // One temporary folder for the whole test object: the settings file, the snaps folder and
    // every output path live in it across test functions, so tests remove or create the entries
    // they depend on themselves.
    QTemporaryDir m_dir;
    std::unique_ptr<QSettings> m_settings;
    FakeScreenSource m_screens;
    FakeScreenCapture m_capture;
    FakeOverlayFactory m_overlays;
    FakeEditorHandoff m_editors;
    std::unique_ptr<AppState> m_state;
    // Each PNG byte array handed to the default clipboard writer, in the order it came.
    QList<QByteArray> m_clipboard;
    std::unique_ptr<ScriptedCapture> m_scripted;

private Q_SLOTS:
    void init()
    {
        m_settings = std::make_unique<QSettings>(m_dir.filePath(QStringLiteral("s.conf")), QSettings::IniFormat);
        // Fresh fakes by assignment, so nothing an earlier row recorded (created overlays, display
        // requests, a queued outcome) carries into this one.
        m_screens = FakeScreenSource();
        m_screens.screenList = {screen};
        m_screens.primary = screen;
        m_capture = FakeScreenCapture();
        m_overlays = FakeOverlayFactory();
        m_editors = FakeEditorHandoff();
        m_clipboard.clear();
        // The store member is left out here; the factory lambda fills it in once AppState has
        // built its SnapStore, which is why it takes deps by copy and is mutable.
        CaptureManager::Dependencies deps {&m_screens, &m_capture, nullptr, &m_overlays, &m_editors};
        m_state = std::make_unique<AppState>(
            SnapStore::Dependencies {m_settings.get(), m_dir.filePath(QStringLiteral("snaps"))},
            [deps](SnapStore *store) mutable {
                deps.store = store;
                return std::make_unique<CaptureManager>(deps);
            });
        // The default clipboard writer keeps the bytes and answers at once without an error
        // message; clipboardFailureIsAnError swaps in one that answers later.
        m_scripted = std::make_unique<ScriptedCapture>(
            m_state.get(), [this](const QByteArray &png, const ScriptedCapture::ClipboardDone &done) {
                m_clipboard.append(png);
                done({});
            });
    }

    void cleanup()
    {
        // The scripted capture goes first, since it was built on the state that is reset next.
        m_scripted.reset();
        m_state.reset();
    }

    // A row gives the mode, where the image goes, whether the editor opens, what the fake display
    // capture returns, what the user does in the selection, the one answer line expected and the
    // image size expected in the file and on the clipboard (an invalid QSize where nothing is
    // written).
    void answersOnceTheCaptureHasEnded_data()
    {
        QTest::addColumn<CaptureMode>("mode");
        QTest::addColumn<bool>("toFile");
        QTest::addColumn<bool>("toClipboard");
        QTest::addColumn<bool>("openEditor");
        QTest::addColumn<CaptureOutcome>("outcome");
        QTest::addColumn<Then>("then");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QSize>("imageSize"); // in the file and on the clipboard

        using M = CaptureMode;
        // One successful outcome shared by the rows that end in "ok" or in a cancel by the user.
        const CaptureOutcome captured = CaptureOutcome::success(QImage());
        QTest::newRow("screen, nothing more")
            << M::screen << false << false << true << captured << Then::nothing << "ok" << QSize();
        QTest::newRow("screen to a file")
            << M::screen << true << false << true << captured << Then::nothing << "ok" << QSize(640, 480);
        QTest::newRow("screen to the clipboard without editor")
            << M::screen << false << true << false << captured << Then::nothing << "ok" << QSize(640, 480);
        QTest::newRow("area to file and clipboard")
            << M::area << true << true << true << captured << Then::dragArea << "ok" << QSize(100, 50);
        QTest::newRow("window to a file")
            << M::window << true << false << false << captured << Then::pickWindow << "ok" << QSize(300, 200);
        QTest::newRow("area given up with Esc")
            << M::area << true << true << true << captured << Then::pressEscape << "cancelled" << QSize();
        QTest::newRow("window replaced by a newer request")
            << M::window << true << false << true << captured << Then::askAgain << "cancelled" << QSize();
        // The failure message is expected after the fixed prefix "error display capture failed: ".
        QTest::newRow("display capture fails")
            << M::screen << true << false << true << CaptureOutcome::failure(QStringLiteral("no shared memory"))
            << Then::nothing << "error display capture failed: no shared memory" << QSize();
        // A picked window for which the display capture returns nothing ends as "cancelled", not
        // as an error.
        QTest::newRow("picked window is gone") << M::window << true << false << true << CaptureOutcome::none()
                                               << Then::pickWindow << "cancelled" << QSize();
    }

    void answersOnceTheCaptureHasEnded()
    {
        QFETCH(CaptureMode, mode);
        QFETCH(bool, toFile);
        QFETCH(bool, toClipboard);
        QFETCH(bool, openEditor);
        QFETCH(CaptureOutcome, outcome);
        QFETCH(Then, then);
        QFETCH(QString, answer);
        QFETCH(QSize, imageSize);

        RecordingLogSink log;
        // Queued so the fake display capture answers this row's request with it.
        m_capture.nextOutcome = outcome;
        const QString output = m_dir.filePath(QStringLiteral("out.png"));
        // Removed so a file written by an earlier row cannot pass the written-image checks below.
        QFile::remove(output);
        // Aggregate order: the kind, three fields left empty, then the capture mode.
        Command command {Command::Kind::capture, {}, {}, {}, mode};
        command.capture.outputPath = toFile ? output : QString();
        command.capture.clipboard = toClipboard;
        command.capture.openEditor = openEditor;
        QStringList answers;
        m_scripted->run(command, [&answers](const QString &line) { answers.append(line); });

        // Modes that show a selection create their overlay later, so the test waits for it before
        // acting on it.
        if (then != Then::nothing)
            QTRY_COMPARE(m_overlays.created.size(), 1);
        // With Then::nothing no overlay need exist; the reference then binds an empty
        // SelectionCallbacks, whose lifetime the const reference extends, and the switch never
        // calls it.
        const SelectionCallbacks &callbacks
            = m_overlays.created.isEmpty() ? SelectionCallbacks {} : m_overlays.created.first().callbacks;
        switch (then) {
        case Then::nothing:
            break;
        case Then::dragArea:
            // A 100 x 50 point rectangle on the scale 1 screen, hence the 100 x 50 image expected
            // in the row.
            callbacks.onArea(QRectF(10, 20, 100, 50));
            break;
        case Then::pickWindow:
            callbacks.onWindow(77);
            break;
        case Then::pressEscape:
            callbacks.onEscape();
            break;
        case Then::askAgain:
            // A second command while the first is still selecting; the first must answer
            // "cancelled", and the second's answers are dropped.
            m_scripted->run(Command {Command::Kind::capture, {}, {}, {}, CaptureMode::area}, [](const QString &) {});
            break;
        }
        // Waits for the first answer, then gives the event loop 50 ms more to show that no second
        // one follows.
        QTRY_COMPARE(answers.size(), 1);
        QCOMPARE(answers.first(), answer);
        QTest::qWait(50);
        QCOMPARE(answers.size(), 1); // exactly once

        // Every side effect is expected only when the capture answered "ok"; any other answer must
        // leave store, editor, file and clipboard untouched.
        const bool taken = answer == QLatin1String("ok");
        QCOMPARE(m_state->store()->snaps().size(), taken ? 1 : 0);
        QCOMPARE(m_editors.opened.size(), taken && openEditor ? 1 : 0);
        QImage written(output);
        QCOMPARE(written.isNull(), !(taken && toFile));
        if (!written.isNull()) {
            QCOMPARE(written.size(), imageSize);
            // The top-left pixel is expected dark cyan in the written image.
            QCOMPARE(written.pixelColor(0, 0).rgb(), QColor(Qt::darkCyan).rgb());
        }
        QCOMPARE(m_clipboard.size(), taken && toClipboard ? 1 : 0);
        if (!m_clipboard.isEmpty()) {
            QCOMPARE(QImage::fromData(m_clipboard.first(), "PNG").size(), imageSize);
            // A PNG stream begins with the byte 0x89 followed by "PNG".
            QVERIFY(m_clipboard.first().startsWith("\x89PNG"));
        }
    }

    void unwritableFileIsAnErrorAndLeavesNothingBehind()
    {
        const QString folder = m_dir.filePath(QStringLiteral("taken.png"));
        // A folder takes the output name, so the file cannot be written there.
        QVERIFY(QDir().mkpath(folder)); // a folder where the file should go
        Command command {Command::Kind::capture, {}, {}, {}, CaptureMode::screen};
        command.capture.outputPath = folder;
        command.capture.clipboard = true;
        QString answer;
        m_scripted->run(command, [&answer](const QString &line) { answer = line; });
        QTRY_VERIFY(!answer.isEmpty());
        QVERIFY2(answer.startsWith(QStringLiteral("error cannot write ") + folder + QStringLiteral(": ")),
            qPrintable(answer));
        // The answer stays a single line even when the underlying error text is longer.
        QVERIFY(!answer.contains(QLatin1Char('\n')));
        QVERIFY(m_clipboard.isEmpty());
        // Only the folder itself matches taken.png*, so no temporary or partial file remains
        // beside it.
        QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("taken.png*")}, QDir::AllEntries), {"taken.png"});
    }

    // Something that is not a file took the name while the capture waited:
    // it stays as it is (a FIFO is not replaced by a file), and the command
    // hears why.
    void outputThatBecameAFifoIsLeftAlone()
    {
        const QString fifo = m_dir.filePath(QStringLiteral("pipe.png"));
        // A FIFO readable and writable by its owner only, standing where the capture's file should
        // go.
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        Command command {Command::Kind::capture, {}, {}, {}, CaptureMode::screen};
        command.capture.outputPath = fifo;
        QString answer;
        m_scripted->run(command, [&answer](const QString &line) { answer = line; });
        QTRY_VERIFY(!answer.isEmpty());
        QCOMPARE(answer,
            QStringLiteral("error cannot write ") + fifo + QStringLiteral(": it is a FIFO, not a regular file"));
        // Zero-initialised so the fields hold nothing stale if lstat fails.
        struct stat info
        {
        };
        // lstat looks at the entry itself, so the check is that the name still denotes a FIFO.
        QCOMPARE(::lstat(QFile::encodeName(fifo).constData(), &info), 0);
        QVERIFY(S_ISFIFO(info.st_mode));
        // No hidden .pipe.png* entry remains, so nothing was left beside the FIFO either.
        QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral(".pipe.png*")}, QDir::AllEntries | QDir::Hidden),
            QStringList());
    }

    // The image could not be put on the clipboard (a Wayland desktop without
    // the tool for it): the command hears it, never "ok"; the file asked for
    // is written all the same.
    void clipboardFailureIsAnError()
    {
        // Holds the done callback so the test decides when, and with what message, the clipboard
        // answers.
        ScriptedCapture::ClipboardDone pending;
        m_scripted->setClipboardWriter([&pending](const QByteArray &, ScriptedCapture::ClipboardDone done) {
            pending = std::move(done); // answered later, as a helper program does
        });
        Command command {Command::Kind::capture, {}, {}, {}, CaptureMode::screen};
        command.capture.clipboard = true;
        command.capture.openEditor = false;
        command.capture.outputPath = m_dir.filePath(QStringLiteral("also.png"));
        QStringList answers;
        m_scripted->run(command, [&answers](const QString &line) { answers.append(line); });
        QTRY_VERIFY(pending);
        // The answer waits for the clipboard, so nothing may be reported while done is still
        // pending.
        QVERIFY(answers.isEmpty()); // not before the clipboard has answered
        pending(QStringLiteral("wl-copy is not installed (package wl-clipboard)"));
        QCOMPARE(answers,
            QStringList {
                "error cannot put the image on the clipboard: wl-copy is not installed (package wl-clipboard)"});
        QString printed;
        // An "error" answer maps to exit status 1.
        QCOMPARE(ScriptedCapture::exitStatusForAnswer(answers.first(), &printed), 1);
        // The requested file was written at full-screen size despite the clipboard failure.
        QVERIFY(QImage(command.capture.outputPath).size() == QSize(640, 480));
    }

    // A command interrupted while it waits (Ctrl-C): a selection it shows is
    // given up, a delay it waits out captures nothing; a caller that goes
    // after its capture has ended takes nothing else down with it.
    void callerThatGoesGivesUpItsCapture_data()
    {
        // delayMs above zero makes the caller go during the wait; goneAfterTheEnd makes it go only
        // after its "ok".
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<bool>("goneAfterTheEnd");
        QTest::newRow("while its area is being selected") << 0 << false;
        QTest::newRow("while it waits out its delay") << 300 << false;
        QTest::newRow("after its capture ended") << 0 << true;
    }

    void callerThatGoesGivesUpItsCapture()
    {
        QFETCH(int, delayMs);
        QFETCH(bool, goneAfterTheEnd);
        Command command {Command::Kind::capture, {}, {}, {}, CaptureMode::area};
        command.capture.delayMs = delayMs;
        command.capture.openEditor = false;
        QStringList answers;
        // run's third argument receives the callback to call when the caller goes; calling it
        // plays an interrupted command.
        std::function<void()> callerGone;
        m_scripted->run(
            command, [&answers](const QString &line) { answers.append(line); },
            [&callerGone](std::function<void()> callback) { callerGone = std::move(callback); });
        // The callback is handed over within run, before any capture starts.
        QVERIFY(callerGone);

        if (delayMs > 0) {
            callerGone();
            // Waits past the 300 ms delay by 200 ms, long enough for a capture to have begun had
            // it not been given up.
            QTest::qWait(delayMs + 200);
            QVERIFY(m_overlays.created.isEmpty()); // never started
            QCOMPARE(answers, QStringList {"cancelled"});
            return;
        }
        QTRY_COMPARE(m_overlays.created.size(), 1);
        if (goneAfterTheEnd) {
            m_overlays.created.first().callbacks.onArea(QRectF(10, 20, 100, 50));
            QTRY_COMPARE(answers, QStringList {"ok"});
            // A selection the user starts next is not the command's to end.
            m_state->capture()->capture(CaptureMode::window);
            QTRY_COMPARE(m_overlays.created.size(), 2);
            // Going now must leave that selection running, its overlay not withdrawn.
            callerGone();
            QVERIFY(m_state->capture()->isSelecting());
            QVERIFY(!m_overlays.created.last().state->withdrawn);
            return;
        }
        // Going during the selection withdraws the overlay, ends selecting, answers "cancelled"
        // and stores nothing.
        callerGone();
        QVERIFY(m_overlays.created.first().state->withdrawn);
        QVERIFY(!m_state->capture()->isSelecting());
        QCOMPARE(answers, QStringList {"cancelled"});
        QVERIFY(m_state->store()->snaps().isEmpty());
    }

    // A full-screen capture shows no selection: its caller going while its
    // image is on the way ends nothing the user started meanwhile.
    void callerOfAFullScreenCaptureLeavesOtherSelectionsAlone()
    {
        Command command {Command::Kind::capture, {}, {}, {}, CaptureMode::screen};
        command.capture.openEditor = false;
        QStringList answers;
        std::function<void()> callerGone;
        m_scripted->run(
            command, [&answers](const QString &line) { answers.append(line); },
            [&callerGone](std::function<void()> callback) { callerGone = std::move(callback); });
        // With no delay the display is asked for within run, and the fake holds its answer back
        // for now.
        QCOMPARE(m_capture.displayRequests.size(), 1); // asked for, not answered yet
        QVERIFY(answers.isEmpty());
        // A selection the user starts while the command's full-screen image is still on the way.
        m_state->capture()->capture(CaptureMode::area); // by the hot key
        QVERIFY(m_state->capture()->isSelecting());
        callerGone();
        QVERIFY(m_state->capture()->isSelecting());
        QTRY_COMPARE(m_overlays.created.size(), 1);
        QVERIFY(!m_overlays.created.first().state->withdrawn);
        QTRY_COMPARE(answers, QStringList {"ok"});
    }

    // A 2000 ms delay: after 300 ms the display has not been asked for yet; the answer is allowed
    // 10 s to arrive.
    void delayComesBeforeTheCapture()
    {
        Command command {Command::Kind::capture, {}, {}, {}, CaptureMode::screen};
        command.capture.delayMs = 2000;
        QString answer;
        m_scripted->run(command, [&answer](const QString &line) { answer = line; });
        QTest::qWait(300);
        QVERIFY(m_capture.displayRequests.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(answer, QStringLiteral("ok"), 10000);
        QCOMPARE(m_capture.displayRequests.size(), 1);
    }

    // Only "ok" gives 0; "cancelled", any "error" and anything unknown give 1, and an "error" line
    // with a reason prints that reason without the prefix.
    void exitStatusForAnswer_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("taken") << "ok" << 0 << QString();
        QTest::newRow("cancelled") << "cancelled" << 1 << "capture cancelled";
        QTest::newRow("failed") << "error cannot write /x.png: Permission denied" << 1
                                << "cannot write /x.png: Permission denied";
        QTest::newRow("refused by an older instance") << "error" << 1 << "capture failed";
        QTest::newRow("unknown") << "maybe" << 1 << "capture failed";
    }

    void exitStatusForAnswer()
    {
        QFETCH(QString, answer);
        QFETCH(int, status);
        QFETCH(QString, message);
        // Preset so the test shows the message is always overwritten, to an empty string for "ok".
        QString printed = QStringLiteral("stale");
        QCOMPARE(ScriptedCapture::exitStatusForAnswer(answer, &printed), status);
        QCOMPARE(printed, message);
    }
};

QTEST_MAIN(TestScriptedCapture)
#include "test_scripted_capture.moc"
