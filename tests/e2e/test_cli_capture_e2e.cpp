#include "e2e/app_session.h"
#include "e2e/x_test_driver.h"

#include <QImage>
#include <QTest>

#include <csignal>

// Captures as a script asks for them: the real executable against the real
// app on the test display, its exit status, its output and the files and
// clipboard it leaves.
namespace {

const QColor red(255, 0, 0), blue(0, 0, 255);

// What the test does while the command waits.
enum class Hand
{
    nothing,
    dragArea, // (250, 200) to (450, 350)
    clickWindow, // on the framed pattern window
    pressEscape,
    showPatternLater, // the pattern window appears only after the command started
};

// What the capture should give, in the file and on the clipboard.
enum class Image
{
    none, // no file written (or clipboard not checked)
    screen,
    area, // the dragged area
    window, // the framed window
};

// Editor windows on screen (each is titled "Velkin Snap").
int visibleEditors()
{
    const auto found = runTool(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--name", "^Velkin Snap$"});
    return found && !found->trimmed().isEmpty() ? static_cast<int>(found->trimmed().split('\n').size()) : 0;
}

// Reads the clipboard through the X server, as another program would.
QImage clipboardImage()
{
    const auto png = runTool(QStringLiteral("xclip"), {"-selection", "clipboard", "-t", "image/png", "-o"});
    return png ? QImage::fromData(*png, "PNG") : QImage();
}

} // namespace

Q_DECLARE_METATYPE(Hand)
Q_DECLARE_METATYPE(Image)

class TestCliCaptureEndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (AppSession::binary().isEmpty() || qEnvironmentVariable("VELKIN_TEST_TOOLS").isEmpty())
            QSKIP("VELKIN_SNAP_BINARY or VELKIN_TEST_TOOLS is not set");
        if (!runTool(QStringLiteral("xdotool"), {"version"}) || !runTool(QStringLiteral("xclip"), {"-version"}))
            QSKIP("xdotool or xclip is not installed");
    }

    void captureForScripts_data()
    {
        // In arguments, OUT stands for a file in a fresh folder; a relative
        // name is relative to the command's working folder, that same folder.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<Hand>("hand");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error"); // the whole of standard error
        QTest::addColumn<Image>("file");
        QTest::addColumn<Image>("clipboard");
        QTest::addColumn<int>("editors"); // editor windows open afterwards

        using enum Image;
        QTest::newRow("screen to a file, no editor")
            << QStringList {"capture", "screen", "--output", "OUT", "--no-editor"} << Hand::nothing << 0 << QString()
            << screen << none << 0;
        QTest::newRow("relative file name") << QStringList {"capture", "--output=shot.png", "screen"} << Hand::nothing
                                            << 0 << QString() << screen << none << 1;
        QTest::newRow("screen to the clipboard, no editor")
            << QStringList {"capture", "screen", "--clipboard", "--no-editor"} << Hand::nothing << 0 << QString()
            << none << screen << 0;
        QTest::newRow("area to a file and the clipboard")
            << QStringList {"capture", "area", "--output", "OUT", "--clipboard"} << Hand::dragArea << 0 << QString()
            << area << area << 1;
        QTest::newRow("window to a file") << QStringList {"capture", "window", "--output", "OUT"} << Hand::clickWindow
                                          << 0 << QString() << window << none << 1;
        QTest::newRow("delay waits before capturing")
            << QStringList {"capture", "screen", "--delay", "5", "--output", "OUT", "--no-editor"}
            << Hand::showPatternLater << 0 << QString() << screen << none << 0;
        QTest::newRow("escape cancels") << QStringList {"capture", "area", "--output", "OUT"} << Hand::pressEscape << 1
                                        << QStringLiteral("velkin-snap: capture cancelled\n") << none << none << 0;
        // The snap was taken: it opens in its editor though the file failed.
        QTest::newRow("unwritable file fails")
            << QStringList {"capture", "screen", "--output", "/proc/snap.png"} << Hand::nothing << 1
            << QStringLiteral("velkin-snap: cannot write /proc/snap.png: ") << none << none << 1;
        // Only a regular file is replaced: refused before anything is captured.
        QTest::newRow("folder in the file's place")
            << QStringList {"capture", "screen", "--output", "FOLDER.png"} << Hand::nothing << 2
            << QStringLiteral("velkin-snap: --output: cannot write ") << none << none << 0;
        QTest::newRow("delay out of range")
            << QStringList {"capture", "screen", "--delay", "61"} << Hand::nothing << 2
            << QStringLiteral(
                   "velkin-snap: --delay needs a number of seconds from 0 to 60 (see 'velkin-snap --help')\n")
            << none << none << 0;
        QTest::newRow("missing folder") << QStringList {"capture", "screen", "--output", "missing/x.png"}
                                        << Hand::nothing << 2
                                        << QStringLiteral("velkin-snap: --output: there is no folder ") << none << none
                                        << 0;
    }

    // Ctrl-C on a command that waits for its selection takes the selection
    // off the screen; the app goes on taking captures.
    void interruptedCommandGivesUpItsSelection()
    {
        QTemporaryDir folder;
        const QString out = folder.filePath(QStringLiteral("snap.png"));
        AppSession session(false);
        QVERIFY(session.start());
        const auto command = session.begin({"capture", "area", "--output", out});
        QVERIFY(waitForOverlays(1));
        QCOMPARE(::kill(pid_t(command->processId()), SIGINT), 0);
        QVERIFY(command->waitForFinished(5000));
        QVERIFY(waitForOverlays(0));
        QVERIFY(!QFile::exists(out));
        QVERIFY(session.index().isEmpty());
        QCOMPARE(session.run({"capture", "screen", "--no-editor", "--output", out}), 0);
        QCOMPARE(QImage(out).size(), QSize(1920, 1080));
    }

    // A script reads the path back from one line, whatever the name holds.
    void pathWithALineBreakIsPrintedOnOneLine()
    {
        QTemporaryDir folder;
        const QString out = folder.filePath(QStringLiteral("two\nlines.png"));
        AppSession session(false);
        QVERIFY(session.start());
        QString standardError, standardOutput;
        QCOMPARE(
            session.run({"capture", "screen", "--no-editor", "--output", out}, &standardError, &standardOutput), 0);
        QCOMPARE(standardOutput, folder.path() + QStringLiteral("/two\\nlines.png\n"));
        QCOMPARE(QImage(out).size(), QSize(1920, 1080));
    }

    void captureForScripts()
    {
        QFETCH(QStringList, arguments);
        QFETCH(Hand, hand);
        QFETCH(int, status);
        QFETCH(QString, error);
        QFETCH(Image, file);
        QFETCH(Image, clipboard);
        QFETCH(int, editors);

        QTemporaryDir folder;
        const QString out = folder.filePath(QStringLiteral("snap.png"));
        // A file already there is replaced whole.
        QFile stale(out);
        QVERIFY(stale.open(QIODevice::WriteOnly) && stale.write("not a png") > 0);
        stale.close();
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("FOLDER.png")));
        QString expectedPath = out;
        for (QString &argument : arguments) {
            if (argument == QLatin1String("OUT"))
                argument = out;
            else if (argument == QLatin1String("--output=shot.png"))
                expectedPath = folder.filePath(QStringLiteral("shot.png"));
            else if (argument == QLatin1String("FOLDER.png"))
                argument = folder.filePath(QStringLiteral("FOLDER.png"));
        }

        std::unique_ptr<PatternWindowProcess> pattern;
        if (hand != Hand::showPatternLater)
            pattern = std::make_unique<PatternWindowProcess>(QStringList {"--rect", "200,150,400,300", "--frameless"});
        std::unique_ptr<PatternWindowProcess> framed;
        if (hand == Hand::clickWindow)
            framed = std::make_unique<PatternWindowProcess>(
                QStringList {"--rect", "900,300,300,200", "--title", "framed"});
        QVERIFY(xdotool({"mousemove", "1800", "900"}));
        // Something else on the clipboard first, so a stale image cannot pass.
        QProcess clear;
        clear.start(QStringLiteral("xclip"), {"-selection", "clipboard", "-i"});
        clear.write("text");
        clear.closeWriteChannel();
        QVERIFY(clear.waitForFinished(5000));

        AppSession session(false);
        QVERIFY(session.start());
        const auto command = session.begin(arguments, folder.path());
        switch (hand) {
        case Hand::nothing:
            break;
        case Hand::dragArea:
            QVERIFY(waitForOverlays(1));
            QVERIFY(drag({250, 200}, {450, 350}));
            break;
        case Hand::clickWindow:
            QVERIFY(framed->ready());
            QVERIFY(waitForOverlays(1));
            QVERIFY(xdotool({"mousemove", "1000", "400", "sleep", "0.2", "click", "1"}));
            break;
        case Hand::pressEscape:
            QVERIFY(waitForOverlays(1));
            QVERIFY(xdotool({"key", "Escape"}));
            break;
        case Hand::showPatternLater:
            pattern = std::make_unique<PatternWindowProcess>(QStringList {"--rect", "200,150,400,300", "--frameless"});
            QVERIFY(pattern->ready());
            break;
        }
        QString standardError, standardOutput;
        QCOMPARE(AppSession::finish(*command, &standardError, &standardOutput), status);
        QVERIFY2(
            standardError.startsWith(error) && standardError.count(QLatin1Char('\n')) <= 1, qPrintable(standardError));
        if (!error.isEmpty() || status != 0)
            QVERIFY(standardError.endsWith(QLatin1Char('\n')));

        // Where the pattern's red quadrant shows in each kind of image.
        const QRect frame = framed ? frameOf(framed->windowId()) : QRect();
        auto check = [&](const QImage &image, Image expected) {
            switch (expected) {
            case Image::none:
                return;
            case Image::screen:
                QCOMPARE(image.size(), QSize(1920, 1080));
                QCOMPARE(image.pixelColor(300, 225).rgb(), red.rgb());
                QCOMPARE(image.pixelColor(500, 375).rgb(), blue.rgb());
                return;
            case Image::area:
                QCOMPARE(image.size(), QSize(200, 150));
                QCOMPARE(image.pixelColor(0, 0).rgb(), red.rgb());
                QCOMPARE(image.pixelColor(199, 149).rgb(), blue.rgb());
                return;
            case Image::window:
                QCOMPARE(image.size(), frame.size());
                QCOMPARE(image.pixelColor(QPoint(920, 320) - frame.topLeft()).rgb(), red.rgb());
                return;
            }
        };
        if (file == Image::none) {
            QVERIFY(standardOutput.isEmpty());
            QVERIFY(QImage(out).isNull()); // still the stale file
        } else {
            QCOMPARE(standardOutput, expectedPath + QLatin1Char('\n'));
            check(QImage(expectedPath), file);
            if (QTest::currentTestFailed())
                return;
        }
        check(clipboardImage(), clipboard);
        if (QTest::currentTestFailed())
            return;
        if (editors > 0) {
            QTRY_COMPARE_WITH_TIMEOUT(visibleEditors(), editors, 10000);
        } else {
            QTest::qWait(1500); // time enough for an editor to show
            QCOMPARE(visibleEditors(), 0);
        }
        QCOMPARE(session.app().state(), QProcess::Running);
    }
};

QTEST_GUILESS_MAIN(TestCliCaptureEndToEnd)
#include "test_cli_capture_e2e.moc"
