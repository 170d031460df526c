/*
 * Checks how command-line words become a Command, and how a Command travels as a single line to an
 * already running instance. Parsing cases come from data slots, each paired with a slot that
 * fetches the row, calls parseCommandLine and compares the kind, the error text and the capture
 * options. Several tests do a round trip: instanceMessage turns a Command into a message, and
 * commandForInstanceMessage must give the same command back or refuse the message.
 * graphicalSessionProblem gets a built environment and a fake X server probe. The remaining tests
 * run the real program named by VELKIN_SNAP_BINARY, each with its own runtime directory, and check
 * its exit code, its output and what it leaves on disk.
 */
#include "app/command_line.h"
#include "app/graphical_session.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace velkin;

// Registers Command::Kind as a metatype so QTest::addColumn and QFETCH can store it in a data
// column and read it back.
Q_DECLARE_METATYPE(velkin::Command::Kind)

class TestCommandLine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row holds the raw words, the expected kind and a fragment that the error must contain;
    // an empty fragment means the error must be empty. The rows set the arity rules: capture takes
    // exactly one mode; quit, --version and history take nothing more; ocr and search need at
    // least one operand; autostart needs one of on, off or status.
    void parsing_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<Command::Kind>("kind");
        QTest::addColumn<QString>("errorPart");

        using K = Command::Kind;
        // No words at all is a plain launch, not a request for help.
        QTest::newRow("nothing") << QStringList {} << K::launch << QString();
        QTest::newRow("capture screen") << QStringList {"capture", "screen"} << K::capture << QString();
        QTest::newRow("capture area") << QStringList {"capture", "area"} << K::capture << QString();
        QTest::newRow("capture window") << QStringList {"capture", "window"} << K::capture << QString();
        QTest::newRow("panel") << QStringList {"panel"} << K::panel << QString();
        QTest::newRow("quit") << QStringList {"quit"} << K::quit << QString();
        // The long and short help flags give the same kind.
        QTest::newRow("--help") << QStringList {"--help"} << K::help << QString();
        QTest::newRow("-h") << QStringList {"-h"} << K::help << QString();
        QTest::newRow("--version") << QStringList {"--version"} << K::version << QString();
        QTest::newRow("--instance") << QStringList {"--instance"} << K::instance << QString();
        // Everything after beautify is left for that command, so its -o is not rejected as an
        // unknown top-level option.
        QTest::newRow("beautify passes the rest on")
            << QStringList {"beautify", "a.png", "-o", "b.png"} << K::beautify << QString();
        QTest::newRow("ocr with images") << QStringList {"ocr", "a.png", "b.png"} << K::ocr << QString();
        QTest::newRow("ocr without images")
            << QStringList {"ocr"} << K::invalid << QStringLiteral("'ocr' needs at least one image file");
        // A missing mode and two modes give the same "exactly one" message.
        QTest::newRow("capture without mode") << QStringList {"capture"} << K::invalid << QStringLiteral("exactly one");
        QTest::newRow("capture unknown mode")
            << QStringList {"capture", "desk"} << K::invalid << QStringLiteral("unknown capture mode 'desk'");
        QTest::newRow("capture two modes")
            << QStringList {"capture", "area", "window"} << K::invalid << QStringLiteral("exactly one");
        QTest::newRow("unknown verb") << QStringList {"snap"} << K::invalid << QStringLiteral("unknown command 'snap'");
        QTest::newRow("unknown option") << QStringList {"--frobnicate"} << K::invalid
                                        << QStringLiteral("unknown option '--frobnicate'");
        // Extra words after a verb that takes none make the whole command invalid; the verb is not
        // run with the extra words dropped.
        QTest::newRow("quit with extra") << QStringList {"quit", "now"} << K::invalid << QStringLiteral("no arguments");
        QTest::newRow("--version with extra")
            << QStringList {"--version", "x"} << K::invalid << QStringLiteral("no arguments");
        QTest::newRow("autostart on") << QStringList {"autostart", "on"} << K::autostart << QString();
        QTest::newRow("autostart status") << QStringList {"autostart", "status"} << K::autostart << QString();
        // Both a missing state and an unknown one produce the message that lists the three
        // accepted states.
        QTest::newRow("autostart alone") << QStringList {"autostart"} << K::invalid
                                         << QStringLiteral("on, off, status");
        QTest::newRow("autostart maybe") << QStringList {"autostart", "maybe"} << K::invalid
                                         << QStringLiteral("on, off, status");
        QTest::newRow("history") << QStringList {"history"} << K::history << QString();
        QTest::newRow("history with extra")
            << QStringList {"history", "x"} << K::invalid << QStringLiteral("'history' takes no arguments");
        QTest::newRow("search words") << QStringList {"search", "invoice", "2026"} << K::search << QString();
        // --json is a search option, so it is not counted as a search word.
        QTest::newRow("search --json") << QStringList {"search", "--json", "invoice"} << K::search << QString();
        // After -- every word is literal, so -v is searched for instead of being read as an
        // option.
        QTest::newRow("search a dash word after --") << QStringList {"search", "--", "-v"} << K::search << QString();
        QTest::newRow("search nothing") << QStringList {"search"} << K::invalid << QStringLiteral("at least one word");
        // Options alone do not satisfy the rule of at least one word.
        QTest::newRow("search only --json")
            << QStringList {"search", "--json"} << K::invalid << QStringLiteral("at least one word");
        // A word made only of spaces counts as no word.
        QTest::newRow("search blank word")
            << QStringList {"search", " "} << K::invalid << QStringLiteral("at least one word");
        // Search has its own option set, and its error names the command the option was given to.
        QTest::newRow("search unknown option")
            << QStringList {"search", "-x", "a"} << K::invalid << QStringLiteral("unknown search option '-x'");
    }

    // Checks the kind and the error, and for each valid capture also checks that instanceMessage
    // rebuilds the words joined by single spaces: capture window becomes the message "capture
    // window".
    void parsing()
    {
        QFETCH(QStringList, arguments);
        QFETCH(Command::Kind, kind);
        QFETCH(QString, errorPart);
        const Command command = parseCommandLine(arguments);
        QCOMPARE(command.kind, kind);
        // An empty fragment demands an empty error; otherwise QVERIFY2 prints the real error when
        // the fragment is missing.
        if (errorPart.isEmpty())
            QVERIFY(command.error.isEmpty());
        else
            QVERIFY2(command.error.contains(errorPart), qPrintable(command.error));
        // A plain capture reaches the running instance in the words it was given.
        if (kind == Command::Kind::capture)
            QCOMPARE(instanceMessage(command), std::optional(arguments.join(QLatin1Char(' '))));
    }

    // Rows add the expected output path, the clipboard flag, the editor flag and the delay in
    // milliseconds. The defaults are no output, no clipboard, editor open and no delay. The delay
    // is given in seconds and may be fractional: 2.5 becomes 2500, and 60 becomes 60000, the
    // highest value accepted.
    void captureOptions_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<Command::Kind>("kind");
        QTest::addColumn<QString>("output");
        QTest::addColumn<bool>("clipboard");
        QTest::addColumn<bool>("editor");
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<QString>("errorPart");

        using K = Command::Kind;
        QTest::newRow("plain") << QStringList {"capture", "area"} << K::capture << QString() << false << true << 0
                               << QString();
        // Every capture option together: --no-editor turns the editor flag off, and --clipboard
        // turns the clipboard flag on.
        QTest::newRow("every option") << QStringList {"capture", "window", "--output", "/tmp/w.png", "--clipboard",
            "--no-editor", "--delay", "2.5"}
                                      << K::capture << "/tmp/w.png" << true << false << 2500 << QString();
        // Options may come before the mode and may use the name=value form, and an upper-case .PNG
        // ending is accepted.
        QTest::newRow("options first, = forms")
            << QStringList {"capture", "--delay=60", "--output=/tmp/a.PNG", "screen"} << K::capture << "/tmp/a.PNG"
            << false << true << 60000 << QString();
        // A relative output is resolved against the working directory given to parseCommandLine
        // and then normalised: /work/dir plus shots/../s.png gives /work/dir/s.png.
        QTest::newRow("relative output") << QStringList {"capture", "screen", "--output", "shots/../s.png"}
                                         << K::capture << "/work/dir/s.png" << false << true << 0 << QString();
        QTest::newRow("delay 0") << QStringList {"capture", "screen", "--delay", "0"} << K::capture << QString()
                                 << false << true << 0 << QString();
        // The upper bound is inclusive: 60 is accepted, as the row above shows, and 60.5 is
        // refused.
        QTest::newRow("delay over 60") << QStringList {"capture", "screen", "--delay", "60.5"} << K::invalid
                                       << QString() << false << true << 0
                                       << "--delay needs a number of seconds from 0 to 60";
        QTest::newRow("negative delay") << QStringList {"capture", "screen", "--delay", "-1"} << K::invalid << QString()
                                        << false << true << 0 << "--delay needs";
        QTest::newRow("delay not a number") << QStringList {"capture", "screen", "--delay", "soon"} << K::invalid
                                            << QString() << false << true << 0 << "--delay needs";
        // nan would pass a plain range comparison, so it needs its own row to show that it is
        // refused.
        QTest::newRow("delay nan") << QStringList {"capture", "screen", "--delay", "nan"} << K::invalid << QString()
                                   << false << true << 0 << "--delay needs";
        // An option at the end with no value is an error, not an option with an empty value.
        QTest::newRow("delay without value") << QStringList {"capture", "screen", "--delay"} << K::invalid << QString()
                                             << false << true << 0 << "--delay needs";
        QTest::newRow("output without value") << QStringList {"capture", "screen", "--output"} << K::invalid
                                              << QString() << false << true << 0 << "--output needs a file name";
        QTest::newRow("output not png") << QStringList {"capture", "screen", "--output", "a.jpg"} << K::invalid
                                        << QString() << false << true << 0 << "ending in .png";
        // A name that is nothing but the extension is refused in the same way as a wrong
        // extension.
        QTest::newRow("output only an extension") << QStringList {"capture", "screen", "--output", "dir/.png"}
                                                  << K::invalid << QString() << false << true << 0 << "ending in .png";
        // A repeated --output is refused, so the second value does not quietly replace the first.
        QTest::newRow("output twice") << QStringList {"capture", "screen", "--output", "a.png", "--output", "b.png"}
                                      << K::invalid << QString() << false << true << 0 << "--output given twice";
        QTest::newRow("unknown option") << QStringList {"capture", "screen", "--silent"} << K::invalid << QString()
                                        << false << true << 0 << "unknown capture option '--silent'";
        // Options with no mode still fail on the mode rule.
        QTest::newRow("options without mode")
            << QStringList {"capture", "--clipboard"} << K::invalid << QString() << false << true << 0 << "exactly one";
    }

    // Parses with /work/dir as the working directory, so the expected paths for relative outputs
    // are fixed. Valid rows then go through a round trip: the message must be one line, and the
    // command read back from it must have the same kind, mode and options.
    void captureOptions()
    {
        QFETCH(QStringList, arguments);
        QFETCH(Command::Kind, kind);
        QFETCH(QString, output);
        QFETCH(bool, clipboard);
        QFETCH(bool, editor);
        QFETCH(int, delayMs);
        QFETCH(QString, errorPart);
        const Command command = parseCommandLine(arguments, QStringLiteral("/work/dir"));
        QCOMPARE(command.kind, kind);
        QVERIFY2(errorPart.isEmpty() ? command.error.isEmpty() : command.error.contains(errorPart),
            qPrintable(command.error));
        // An invalid command carries no options worth checking, so only its error is compared.
        if (kind == Command::Kind::invalid)
            return;
        QCOMPARE(command.capture.outputPath, output);
        QCOMPARE(command.capture.clipboard, clipboard);
        QCOMPARE(command.capture.openEditor, editor);
        QCOMPARE(command.capture.delayMs, delayMs);
        // The running instance gets exactly these options.
        const auto message = instanceMessage(command);
        // The message is sent as one line, so a newline inside it would split it in two.
        QVERIFY(message && !message->contains(QLatin1Char('\n')));
        const auto received = commandForInstanceMessage(*message);
        QVERIFY(received);
        QCOMPARE(received->kind, kind);
        QCOMPARE(received->captureMode, command.captureMode);
        // QVERIFY is used because this compares whole capture-option values with operator==, and
        // not field by field.
        QVERIFY(received->capture == command.capture);
    }

    // Each row is a message as the running instance would receive it, with whether
    // commandForInstanceMessage accepts it. Only capture with a mode, panel, quit and history get
    // through; search, ocr and beautify are refused even though they parse from the command line.
    // Matching is exact, so a doubled space, upper case or an empty message is refused.
    void onlyKnownVerbsCrossTheSocket_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("capture screen") << QStringLiteral("capture screen") << true;
        QTest::newRow("capture area") << QStringLiteral("capture area") << true;
        QTest::newRow("capture window") << QStringLiteral("capture window") << true;
        QTest::newRow("panel") << QStringLiteral("panel") << true;
        QTest::newRow("quit") << QStringLiteral("quit") << true;
        QTest::newRow("history") << QStringLiteral("history") << true;
        QTest::newRow("search is local only") << QStringLiteral("search a") << false;
        QTest::newRow("ocr is local only") << QStringLiteral("ocr /etc/passwd") << false;
        QTest::newRow("beautify is local only") << QStringLiteral("beautify /etc/passwd") << false;
        QTest::newRow("padded") << QStringLiteral("capture  screen") << false;
        QTest::newRow("case") << QStringLiteral("QUIT") << false;
        QTest::newRow("empty") << QString() << false;
        // Capture options travel as a JSON object after the mode, with the delay in whole
        // milliseconds and the output as an absolute .png path.
        QTest::newRow("capture with options") << QStringLiteral(
            "capture screen {\"clipboard\":true,\"delay\":1500,\"editor\":false,\"output\":\"/t/a.png\"}")
                                              << true;
        // The receiving side repeats the command-line checks without a working directory. It
        // refuses a relative output, a non-png output, an unknown key, a delay over 60000, a
        // fraction of a millisecond, a flag that is not a boolean, broken JSON, and options after
        // any verb other than capture.
        QTest::newRow("relative output") << QStringLiteral("capture screen {\"output\":\"a.png\"}") << false;
        QTest::newRow("output not png") << QStringLiteral("capture area {\"output\":\"/etc/passwd\"}") << false;
        QTest::newRow("unknown option") << QStringLiteral("capture area {\"exec\":\"sh\"}") << false;
        QTest::newRow("delay too long") << QStringLiteral("capture area {\"delay\":60001}") << false;
        QTest::newRow("delay fraction of a ms") << QStringLiteral("capture area {\"delay\":1.5}") << false;
        QTest::newRow("mistyped flag") << QStringLiteral("capture area {\"clipboard\":\"yes\"}") << false;
        QTest::newRow("not an object") << QStringLiteral("capture area {\"delay\":") << false;
        QTest::newRow("options for quit") << QStringLiteral("quit {\"delay\":1}") << false;
    }

    // An accepted message must come back unchanged from instanceMessage. This fixes the exact text
    // of the option object, including key order and spacing, to what the accepted row uses.
    void onlyKnownVerbsCrossTheSocket()
    {
        QFETCH(QString, message);
        QFETCH(bool, accepted);
        const auto command = commandForInstanceMessage(message);
        QCOMPARE(command.has_value(), accepted);
        if (command)
            QCOMPARE(instanceMessage(*command), std::optional<QString>(message));
    }

    // Rows give DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM, where empty means unset, then
    // whether the fake X server accepts, then the expected problem, where empty means none. If
    // Wayland is set and no platform is forced, or if a platform other than xcb is chosen, no
    // problem is reported and Qt decides.
    void graphicalSessionProblem_data()
    {
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("wayland");
        QTest::addColumn<QString>("platform");
        QTest::addColumn<bool>("serverAccepts");
        QTest::addColumn<QString>("problem");
        QTest::newRow("X server up") << ":0" << QString() << QString() << true << QString();
        // With nothing set, the problem is reported without asking the server, so the value in the
        // acceptance column does not matter.
        QTest::newRow("nothing set") << QString() << QString() << QString() << true
                                     << "no graphical session (DISPLAY is not set)";
        QTest::newRow("X server refuses")
            << ":3" << QString() << "xcb" << false << "no graphical session (cannot connect to the X server at :3)";
        QTest::newRow("Wayland only: Qt decides") << QString() << "wayland-0" << QString() << false << QString();
        QTest::newRow("Wayland beside a dead X server") << ":3"
                                                        << "wayland-0" << QString() << false << QString();
        // Forcing xcb brings the X check back even when Wayland is available.
        QTest::newRow("X asked for beside Wayland")
            << ":3"
            << "wayland-0"
            << "xcb" << false << "no graphical session (cannot connect to the X server at :3)";
        QTest::newRow("platform chosen by hand") << QString() << QString() << "offscreen" << false << QString();
    }

    // Builds the environment from scratch so nothing from the test runner leaks in, and gives a
    // probe that records every display it is asked about. For "Wayland beside a dead X server",
    // DISPLAY is :3 and wayland-0 is set with no platform, so the probe is never called and no
    // problem is reported.
    void graphicalSessionProblem()
    {
        QFETCH(QString, display);
        QFETCH(QString, wayland);
        QFETCH(QString, platform);
        QFETCH(bool, serverAccepts);
        QFETCH(QString, problem);
        QProcessEnvironment env;
        if (!display.isEmpty())
            env.insert(QStringLiteral("DISPLAY"), display);
        if (!wayland.isEmpty())
            env.insert(QStringLiteral("WAYLAND_DISPLAY"), wayland);
        if (!platform.isEmpty())
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        QStringList asked;
        const auto found = velkin::graphicalSessionProblem(env, [&](const QString &name) {
            asked.append(name);
            return serverAccepts;
        });
        // value_or turns "no problem" into an empty string so it can be compared with an empty
        // problem column.
        QCOMPARE(found.value_or(QString()), problem);
        // Restates when the probe must run: DISPLAY is set, and either xcb is forced or neither a
        // platform nor Wayland is set.
        const bool serverAsked
            = !display.isEmpty() && (platform == QLatin1String("xcb") || (platform.isEmpty() && wayland.isEmpty()));
        // When the probe runs, it is asked about exactly the DISPLAY value, once.
        QCOMPARE(asked, serverAsked ? QStringList {display} : QStringList());
    }

    // No display: the commands that need one say so in one line; the rest
    // work as ever.
    void withoutDisplay_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("display"); // empty: DISPLAY unset
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error"); // the whole of standard error

        // The expected text is the whole of standard error, with the program prefix and the
        // trailing newline. unset covers a missing DISPLAY, and refused covers a server at :249
        // that the probe cannot reach.
        const QString unset = QStringLiteral("velkin-snap: no graphical session (DISPLAY is not set)\n");
        const QString refused
            = QStringLiteral("velkin-snap: no graphical session (cannot connect to the X server at :249)\n");
        QTest::newRow("start") << QStringList {} << QString() << 1 << unset;
        QTest::newRow("panel") << QStringList {"panel"} << QString() << 1 << unset;
        QTest::newRow("capture screen") << QStringList {"capture", "screen"} << QString() << 1 << unset;
        QTest::newRow("capture area to a file")
            << QStringList {"capture", "area", "--output", "/tmp/x.png"} << QString() << 1 << unset;
        // A server that refuses gives exit 1 and the refused message, just as a missing DISPLAY
        // gives exit 1 and the unset message.
        QTest::newRow("start, server refuses") << QStringList {} << ":249" << 1 << refused;
        QTest::newRow("capture, server refuses") << QStringList {"capture", "window"} << ":249" << 1 << refused;
        // Help, version, quit, beautify and ocr need no display: they exit 0 and write nothing to
        // standard error.
        QTest::newRow("help") << QStringList {"--help"} << QString() << 0 << QString();
        QTest::newRow("version") << QStringList {"--version"} << QString() << 0 << QString();
        QTest::newRow("quit") << QStringList {"quit"} << QString() << 0 << QString();
        // Arguments are checked before the display, so a bad --delay exits 2 with the usage hint
        // even when no display is set.
        QTest::newRow("bad arguments first") << QStringList {"capture", "screen", "--delay", "x"} << QString() << 2
                                             << "velkin-snap: --delay needs a number of seconds from 0 to 60 "
                                                "(see 'velkin-snap --help')\n";
        // withoutDisplay replaces IN and OUT with in.png and out.png inside its temporary
        // directory.
        QTest::newRow("beautify") << QStringList {"beautify", "IN", "-o", "OUT"} << QString() << 0 << QString();
        QTest::newRow("ocr") << QStringList {"ocr", "IN"} << QString() << 0 << QString();
    }

    // Runs the real program with Wayland and any forced Qt platform removed, and with DISPLAY
    // either removed or set to the row's value. It checks the exact standard error, the exit code,
    // and that beautify wrote a readable image. XDG_RUNTIME_DIR points at a fresh directory, so a
    // velkin-snap.socket found there would mean an instance had been started.
    void withoutDisplay()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, display);
        QFETCH(int, status);
        QFETCH(QString, error);
        const QString binary = qEnvironmentVariable("VELKIN_SNAP_BINARY");
        // Tests that run the program are skipped, not failed, when no binary is given.
        if (binary.isEmpty())
            QSKIP("VELKIN_SNAP_BINARY is not set");
        QTemporaryDir dir;
        // Gives the runtime directory owner-only permissions, which the XDG base directory rules
        // require of XDG_RUNTIME_DIR.
        QVERIFY(QFile::setPermissions(
            dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        // A small white PNG gives beautify and ocr a real file to read.
        QImage input(40, 30, QImage::Format_RGB32);
        input.fill(Qt::white);
        QVERIFY(input.save(dir.filePath(QStringLiteral("in.png"))));
        for (QString &argument : arguments) {
            if (argument == QLatin1String("IN"))
                argument = dir.filePath(QStringLiteral("in.png"));
            else if (argument == QLatin1String("OUT"))
                argument = dir.filePath(QStringLiteral("out.png"));
        }
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        if (display.isEmpty())
            env.remove(QStringLiteral("DISPLAY"));
        else
            env.insert(QStringLiteral("DISPLAY"), display);
        process.setProcessEnvironment(env);
        process.start(binary, arguments);
        // The process gets up to 60 seconds; a process still running after that fails the test.
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        // Standard error is compared before the exit code, so when both are wrong the failure
        // report shows the message.
        QCOMPARE(QString::fromLocal8Bit(process.readAllStandardError()), error);
        QCOMPARE(process.exitCode(), status);
        if (arguments.value(0) == QLatin1String("beautify"))
            QVERIFY(!QImage(dir.filePath(QStringLiteral("out.png"))).isNull());
        // Nothing was started that could linger.
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("velkin-snap.socket"))));
    }

    // A path printed for a script is one line that `printf '%b'` turns back
    // into the path, whatever characters it holds.
    void printedPathReadsBack_data()
    {
        // Rows pair a path with the exact bytes printablePath must produce. A line break, a tab
        // and a carriage return become backslash n, t and r; a backslash is doubled; ESC and DEL
        // become four-digit octal escapes. U+0085 is the two UTF-8 bytes 0xC2 0x85, printed as
        // \0302\0205. Other non-ASCII letters pass through as raw UTF-8.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("printed");
        QTest::newRow("plain") << QStringLiteral("/home/ann/shot 1.png") << QByteArray("/home/ann/shot 1.png");
        QTest::newRow("line break") << QStringLiteral("/tmp/two\nlines.png") << QByteArray("/tmp/two\\nlines.png");
        QTest::newRow("tab and return") << QStringLiteral("/tmp/a\tb\rc.png") << QByteArray("/tmp/a\\tb\\rc.png");
        QTest::newRow("terminal escape") << QStringLiteral("/tmp/\x1b[31mred.png")
                                         << QByteArray("/tmp/\\0033[31mred.png");
        QTest::newRow("backslash") << QStringLiteral("/tmp/back\\slash.png") << QByteArray("/tmp/back\\\\slash.png");
        QTest::newRow("delete and C1 control")
            << QStringLiteral("/tmp/a\x7f\u0085b.png") << QByteArray("/tmp/a\\0177\\0302\\0205b.png");
        QTest::newRow("other letters stay")
            << QStringLiteral("/tmp/Übersicht – ©.png") << QStringLiteral("/tmp/Übersicht – ©.png").toUtf8();
    }

    // Checks the exact bytes, then hands the line to sh as a positional argument so no shell
    // quoting touches it, and lets printf '%b' expand the escapes. The output must equal the
    // path's UTF-8 bytes, which shows that the encoding can be undone.
    void printedPathReadsBack()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, printed);
        const QByteArray line = printablePath(path);
        QCOMPARE(line, printed);
        QProcess shell;
        // The extra "sh" fills $0, so the printed line arrives as $1.
        shell.start(QStringLiteral("sh"), {"-c", "printf '%b' \"$1\"", "sh", QString::fromLocal8Bit(line)});
        QVERIFY(shell.waitForFinished(5000));
        QCOMPARE(shell.readAllStandardOutput(), path.toUtf8());
    }

    // `capture --output` and `beautify -o` replace a regular file (or the
    // link to one) and nothing else: what else is at the name stays as it
    // is, and the command says so and exits with 2 at once, without a
    // display or an instance.
    void outputThatIsNotAFileIsRefused_data()
    {
        // Each row is a shell command that creates something at $1, and the reason the program
        // must give for refusing it. Links are judged by what they point to: a link to /dev/null
        // counts as a device, a link to a directory as a folder, and a link to nothing is a case
        // of its own.
        QTest::addColumn<QString>("make"); // shell command making $1, the output
        QTest::addColumn<QString>("problem");
        QTest::newRow("FIFO") << QStringLiteral("mkfifo \"$1\"") << QStringLiteral("it is a FIFO, not a regular file");
        QTest::newRow("device node") << QStringLiteral("mknod \"$1\" c 1 3")
                                     << QStringLiteral("it is a device, not a regular file");
        QTest::newRow("link to a device")
            << QStringLiteral("ln -s /dev/null \"$1\"") << QStringLiteral("it is a device, not a regular file");
        QTest::newRow("link to a folder") << QStringLiteral("mkdir \"$1.d\" && ln -s \"$1.d\" \"$1\"")
                                          << QStringLiteral("it is a folder, not a regular file");
        QTest::newRow("folder") << QStringLiteral("mkdir \"$1\"")
                                << QStringLiteral("it is a folder, not a regular file");
        QTest::newRow("link to nothing") << QStringLiteral("ln -s \"$1.gone\" \"$1\"")
                                         << QStringLiteral("it is a link to nothing, not a regular file");
    }

    // Creates the object at out.png and records stat's description of it. It then runs both
    // capture --output and beautify -o against it, with no display. Each run must exit 2 with one
    // error line naming the path and the reason, leave the object exactly as before, and start no
    // instance. Afterwards no hidden temporary file may remain beside the output.
    void outputThatIsNotAFileIsRefused()
    {
        QFETCH(QString, make);
        QFETCH(QString, problem);
        const QString binary = qEnvironmentVariable("VELKIN_SNAP_BINARY");
        if (binary.isEmpty())
            QSKIP("VELKIN_SNAP_BINARY is not set");
        // Creating a character device with mknod needs root, so that row is skipped for other
        // users.
        if (make.startsWith(QLatin1String("mknod")) && geteuid() != 0)
            QSKIP("only root makes device nodes");
        QTemporaryDir dir;
        QVERIFY(QFile::setPermissions(
            dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        QImage input(40, 30, QImage::Format_RGB32);
        input.fill(Qt::white);
        QVERIFY(input.save(dir.filePath(QStringLiteral("in.png"))));
        const QString output = dir.filePath(QStringLiteral("out.png"));
        // The output path is passed as $1, so the row commands need no quoting of their own.
        QCOMPARE(QProcess::execute(QStringLiteral("sh"), {"-c", make, "sh", output}), 0);
        const auto describe = [&output] {
            QProcess stat;
            // %F, %t, %T and %N give the file type, the major and minor device numbers and the
            // quoted name with any link target, so replacing or altering the object changes this
            // text.
            stat.start(QStringLiteral("stat"), {"-c", "%F %t %T %N", output});
            stat.waitForFinished(5000);
            return stat.readAllStandardOutput();
        };
        const QByteArray before = describe();

        // The capture fails on its output before it needs a display, which is why it can be tested
        // here with DISPLAY removed.
        const QList<QStringList> commands {{"capture", "screen", "--no-editor", "--output", output},
            {"beautify", dir.filePath(QStringLiteral("in.png")), "-o", output}};
        for (const QStringList &arguments : commands) {
            QProcess process;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());
            env.remove(QStringLiteral("DISPLAY"));
            env.remove(QStringLiteral("WAYLAND_DISPLAY"));
            process.setProcessEnvironment(env);
            process.start(binary, arguments);
            QVERIFY(process.waitForFinished(20000));
            const QString errors = QString::fromLocal8Bit(process.readAllStandardError());
            QCOMPARE(process.exitStatus(), QProcess::NormalExit);
            QCOMPARE(process.exitCode(), 2);
            // Exactly one newline: the refusal is one line, with no further errors after it.
            QCOMPARE(errors.count(QLatin1Char('\n')), 1);
            // The path may be followed by a quote and colon or by a plain colon, so the check
            // accepts either way of quoting the name.
            QVERIFY2(errors.contains(output + QStringLiteral("': ") + problem)
                    || errors.contains(output + QStringLiteral(": ") + problem),
                qPrintable(errors));
            QCOMPARE(describe(), before);
            QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("velkin-snap.socket"))));
        }
        // Both runs must leave no hidden entry starting with .out.png in the directory.
        QVERIFY(QDir(dir.path()).entryList({QStringLiteral(".out.png*")}, QDir::AllEntries | QDir::Hidden).isEmpty());
    }

    // An unknown verb and a bad capture mode exit 2, while help, version, and quit with nothing
    // running exit 0. An empty part matches any output, because every string contains the empty
    // string.
    void executableExitStatus_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("stdoutPart");
        QTest::addColumn<QString>("stderrPart");
        QTest::newRow("help") << QStringList {"--help"} << 0 << QStringLiteral("capture screen|area|window")
                              << QString();
        QTest::newRow("version") << QStringList {"--version"} << 0 << QStringLiteral("Velkin Snap 0.") << QString();
        QTest::newRow("unknown verb") << QStringList {"explode"} << 2 << QString()
                                      << QStringLiteral("velkin-snap: unknown command 'explode'");
        QTest::newRow("bad capture mode")
            << QStringList {"capture", "everything"} << 2 << QString() << QStringLiteral("unknown capture mode");
        // quit with no running instance is not an error.
        QTest::newRow("quit when nothing runs") << QStringList {"quit"} << 0 << QString() << QString();
    }

    // Keeps the full system environment, display included, but gives the program a private runtime
    // directory, so quit cannot reach an instance from the user's own session.
    void executableExitStatus()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, stdoutPart);
        QFETCH(QString, stderrPart);
        const QString binary = qEnvironmentVariable("VELKIN_SNAP_BINARY");
        if (binary.isEmpty())
            QSKIP("VELKIN_SNAP_BINARY is not set");
        QTemporaryDir runtime;
        QVERIFY(QFile::setPermissions(
            runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        process.setProcessEnvironment(env);
        process.start(binary, arguments);
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), status);
        QVERIFY(QString::fromLocal8Bit(process.readAllStandardOutput()).contains(stdoutPart));
        QVERIFY(QString::fromLocal8Bit(process.readAllStandardError()).contains(stderrPart));
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, since nothing here needs widgets;
// the moc include is needed because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "test_command_line.moc"
