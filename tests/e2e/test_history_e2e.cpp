/*
 * Checks that captured snaps get recognised text and can be found by typing in the history window.
 * Three white images with black text are written and each is shown in a frameless window in turn.
 * Each window is captured with the CLI while it shows. After the index holds three entries with
 * "ocr_text", the history window is searched by typing. Its labels and list items are read through
 * an accessibility tree dumped by a Python script. The single match opens an editor whose "Copy
 * text" button must put only that snap's text on the clipboard. Ctrl+C in the history grid must
 * then copy the image itself, at full screen size.
 */
#include "e2e/app_session.h"

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

// The history window of the real app on the test display: three snaps of
// windows with known text, recognised by the real recogniser, found by
// typing into the window (XTEST), read back as a screen reader reads it
// (AT-SPI), and the match opened in its editor.
namespace {

// Milliseconds for the UI waits. Recognition uses its own longer limit.
constexpr int timeout = 10000;

// Gives nullopt on a timeout of twenty seconds, a crash or a non-zero exit, so wrapping a call in
// QVERIFY checks that the tool succeeded.
std::optional<QByteArray> runTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(20000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}

struct Accessible
{
    QString role;
    QString name;
    QRect rect;
};

// Each call runs the script afresh, so a qWaitFor poll sees the current tree. A failed run or
// output that is not a JSON array gives an empty list, and absent keys read as 0 or an empty
// string.
QList<Accessible> showingObjects()
{
    const auto json
        = runTool(QStringLiteral("/usr/bin/python3"), {QStringLiteral(VELKIN_ACCESSIBLE_TREE), "VelkinSnap"});
    QList<Accessible> result;
    if (!json)
        return result;
    for (const QJsonValue &value : QJsonDocument::fromJson(*json).array()) {
        const QJsonObject node = value.toObject();
        if (node.value("showing").toBool())
            result.append({node.value("role").toString(), node.value("name").toString(),
                QRect(node.value("x").toInt(), node.value("y").toInt(), node.value("width").toInt(),
                    node.value("height").toInt())});
    }
    return result;
}

// Every showing object with the role, for example all "label" names, whatever their order.
QStringList namesOf(const QString &role)
{
    QStringList names;
    for (const Accessible &object : showingObjects()) {
        if (object.role == role)
            names.append(object.name);
    }
    return names;
}

// Only the first id is returned when several visible windows match the pattern.
std::optional<QByteArray> visibleWindow(const QString &name)
{
    const auto ids = runTool(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--name", name});
    if (!ids || ids->trimmed().isEmpty())
        return std::nullopt;
    return ids->trimmed().split('\n').first();
}

// A window of text, as a document or a dialog shows it.
QString writeTextImage(const QTemporaryDir &dir, const QString &text)
{
    // The same 1000 x 260 size as the window's --rect below, so the text fills the window.
    QImage image(1000, 260, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(44);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(image.rect(), Qt::AlignCenter, text);
    painter.end();
    // Named from the first eight characters: "Quarterl.png", "Holiday .png" and "Server m.png",
    // which are distinct for the three texts used.
    const QString path = dir.filePath(text.left(8) + QStringLiteral(".png"));
    image.save(path);
    return path;
}

} // namespace

class TestHistoryEndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (AppSession::binary().isEmpty())
            QSKIP("VELKIN_SNAP_BINARY is not set");
        if (!qEnvironmentVariableIsSet("VELKIN_TEST_DISPLAY_READY"))
            QSKIP("needs the display, window manager and tray of scripts/test.sh");
    }

    void typedQueryFindsOneSnapAndOpensItsEditor()
    {
        QTemporaryDir dir;
        AppSession session(true);
        // The app's cache goes into the temporary folder, which is removed with it.
        session.setEnvironmentVariable(QStringLiteral("XDG_CACHE_HOME"), dir.filePath(QStringLiteral("cache")));
        // Read as a screen reader reads it.
        session.setEnvironmentVariable(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        QVERIFY(session.start());

        const QStringList texts {QStringLiteral("Quarterly budget review"),
            QStringLiteral("Holiday photos from Lisbon"), QStringLiteral("Server maintenance tonight")};
        for (const QString &text : texts) {
            // Each window exists only for its loop pass, so each capture shows one text.
            PatternWindowProcess window(
                {"--rect", "400,300,1000,260", "--frameless", "--image", writeTextImage(dir, text)});
            QVERIFY(window.ready());
            QCOMPARE(session.run({"capture", "screen", "--no-editor"}), 0);
        }
        // An entry is written once its original is on disk, after the answer.
        QTRY_COMPARE_WITH_TIMEOUT(session.index().size(), 3, 10000);
        // Recognised in the background, by the real recogniser.
        const auto recognised = [&session] {
            // Adding a bool counts one for each entry that already has "ocr_text".
            int withText = 0;
            for (const QJsonValue &entry : session.index())
                withText += entry.toObject().contains("ocr_text");
            return withText;
        };
        // Background recognition gets up to two minutes.
        QVERIFY(QTest::qWaitFor([&] { return recognised() == 3; }, 120000));
        for (int i = 0; i < 3; ++i) {
            const QString text = session.index().at(i).toObject().value("ocr_text").toString();
            // Entries are taken in capture order. Each text must contain its last word: "review",
            // "Lisbon", "tonight".
            QVERIFY2(text.contains(texts.at(i).section(' ', -1)), qPrintable(text));
        }

        QCOMPARE(session.run({"history"}), 0);
        std::optional<QByteArray> history;
        QVERIFY(QTest::qWaitFor(
            [&] { return (history = visibleWindow(QStringLiteral("^All snaps — Velkin Snap$"))).has_value(); },
            timeout));
        // The count label shows that the history has loaded all three snaps.
        QVERIFY(QTest::qWaitFor([] { return namesOf("label").contains("3 snaps"); }, timeout));

        // Typed as a person types, into the search field that has the focus.
        QVERIFY(runTool(QStringLiteral("xdotool"), {"windowactivate", "--sync", QString::fromLatin1(*history)}));
        QVERIFY(runTool(QStringLiteral("xdotool"), {"key", "ctrl+f"}));
        // The query is upper-case while the text reads "Lisbon", so the match below holds only if
        // the search ignores case.
        QVERIFY(runTool(QStringLiteral("xdotool"), {"type", "--delay", "60", "LISB"}));
        QVERIFY(QTest::qWaitFor([] { return namesOf("label").contains("1 of 3 snaps matches"); }, timeout));
        const QStringList items = namesOf("list item");
        QCOMPARE(items.size(), 1);
        QVERIFY2(items.first().contains(QLatin1String("Lisbon")), qPrintable(items.first()));

        // Enter opens the one match in its editor, whose text is Lisbon's.
        QVERIFY(runTool(QStringLiteral("xdotool"), {"key", "Return"}));
        std::optional<QByteArray> editor;
        QVERIFY(QTest::qWaitFor(
            [&] { return (editor = visibleWindow(QStringLiteral("^Velkin Snap$"))).has_value(); }, timeout));
        std::optional<Accessible> copyText;
        // If several "Copy text" buttons show, the last one listed is kept.
        QVERIFY(QTest::qWaitFor(
            [&] {
                for (const Accessible &object : showingObjects()) {
                    if (object.role == QLatin1String("push button") && object.name == QLatin1String("Copy text"))
                        copyText = object;
                }
                return copyText.has_value();
            },
            timeout));
        // Clicked at the centre of the rectangle exactly as the script reports it.
        const QPoint click = copyText->rect.center();
        QVERIFY(runTool(QStringLiteral("xdotool"),
            {"mousemove", QString::number(click.x()), QString::number(click.y()), "sleep", "0.2", "click", "1"}));
        QByteArray clipboard;
        QVERIFY(QTest::qWaitFor(
            [&] {
                clipboard = runTool(QStringLiteral("xclip"), {"-o", "-selection", "clipboard"}).value_or(QByteArray());
                return clipboard.contains("Lisbon");
            },
            timeout));
        // The copied text must hold only the opened snap, not the other two.
        QVERIFY2(!clipboard.contains("budget") && !clipboard.contains("maintenance"), clipboard.constData());

        // Back in the history, the grid's Ctrl+C copies the snap itself.
        QVERIFY(runTool(QStringLiteral("xdotool"), {"windowactivate", "--sync", QString::fromLatin1(*history)}));
        // Down moves onto a grid item before Ctrl+C.
        QVERIFY(runTool(QStringLiteral("xdotool"), {"key", "Down", "sleep", "0.2", "key", "ctrl+c"}));
        QImage copied;
        QVERIFY(QTest::qWaitFor(
            [&] {
                const auto png = runTool(QStringLiteral("xclip"), {"-o", "-selection", "clipboard", "-t", "image/png"});
                copied = png ? QImage::fromData(*png, "PNG") : QImage();
                return !copied.isNull();
            },
            timeout));
        // Screen size times device pixel ratio, read in this test's own process.
        QCOMPARE(copied.size(),
            QGuiApplication::primaryScreen()->size() * QGuiApplication::primaryScreen()->devicePixelRatio());

        // Nothing was removed or rewritten by looking.
        QCOMPARE(session.index().size(), 3);
        QCOMPARE(session.app().state(), QProcess::Running);
    }
};

// QTEST_MAIN, unlike the guiless main of the other tests, creates the GUI application that
// QGuiApplication::primaryScreen needs.
QTEST_MAIN(TestHistoryEndToEnd)
#include "test_history_e2e.moc"
