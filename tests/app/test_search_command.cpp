// `velkin-snap search` as scripts run it: the real executable, no display, no
// running instance, an index of its own.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Three entries out of date order (1st, 3rd, 2nd), so output order has to come from created_at;
// the third has no ocr_text and can match only on its kind. The ids differ only in their last
// digit, which line relies on.
const QByteArray threeSnaps = R"([
  {
    "created_at" : "2026-12-01T08:00:00.000Z",
    "file" : "AAAAAAAA-0000-4000-8000-000000000001.png",
    "id" : "AAAAAAAA-0000-4000-8000-000000000001",
    "kind" : "area",
    "ocr_text" : "Invoice 2026\nTotal 12 €"
  },
  {
    "created_at" : "2026-12-03T08:00:00.000Z",
    "file" : "AAAAAAAA-0000-4000-8000-000000000002.png",
    "id" : "AAAAAAAA-0000-4000-8000-000000000002",
    "kind" : "window",
    "ocr_text" : "Le Café noir\nInvoice paid"
  },
  {
    "created_at" : "2026-12-02T08:00:00.000Z",
    "file" : "AAAAAAAA-0000-4000-8000-000000000003.png",
    "id" : "AAAAAAAA-0000-4000-8000-000000000003",
    "kind" : "fullScreen"
  }
])";

// The defaults, status -1 and no output, are what search returns when the process does not finish
// normally in time.
struct Run
{
    int status = -1;
    QString out;
    QString err;
};

} // namespace

class TestSearchCommand : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;

    // Under the XDG_DATA_HOME that search sets, so the executable finds the index written here.
    QString snapsFolder() const { return m_home.filePath(QStringLiteral("data/VelkinSnap/snaps")); }

    Run search(const QStringList &arguments)
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // With no display variables and xcb forced, opening a display would fail the run, so a
        // passing run shows the command needs none.
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb")); // would fail if a display were opened
        // Every XDG folder points inside the temporary home, so the run reads and writes nothing
        // of the user's.
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.filePath(QStringLiteral("cache")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.filePath(QStringLiteral("runtime")));
        process.setProcessEnvironment(env);
        process.start(qEnvironmentVariable("VELKIN_SNAP_BINARY"), QStringList {QStringLiteral("search")} + arguments);
        // A timeout after 20 s or a crash gives the default Run, which fails every status check.
        if (!process.waitForFinished(20000) || process.exitStatus() != QProcess::NormalExit)
            return {};
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
    }

    void writeIndex(const QByteArray &bytes)
    {
        QDir().mkpath(snapsFolder());
        QFile file(snapsFolder() + QStringLiteral("/index.json"));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    // The expected stdout line: path, tab, created_at, tab, kind. For example line(2,
    // "2026-12-03T08:00:00.000Z", "window") gives snapsFolder() +
    // "/AAAAAAAA-0000-4000-8000-000000000002.png", then a tab, the date, a tab and "window". n
    // must be one digit, as all three ids are.
    QString line(int n, const QString &date, const QString &kind) const
    {
        return snapsFolder() + QStringLiteral("/AAAAAAAA-0000-4000-8000-00000000000%1.png\t").arg(n) + date
            + QLatin1Char('\t') + kind;
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("VELKIN_SNAP_BINARY"))
            QSKIP("VELKIN_SNAP_BINARY is not set");
    }

    // Each test starts from the three-snap index, rewritten in full by the Truncate open.
    void init() { writeIndex(threeSnaps); }

    // Status 0 when something matches, 1 when nothing does. "inv" matches the start of "Invoice"
    // but "voice" inside it does not; "full" finds the kind fullScreen of the third; after "--"
    // the "€" is a word, not an option, and matches the first's text.
    void linesNewestFirst_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("lines");

        const QString second = line(2, "2026-12-03T08:00:00.000Z", "window");
        const QString first = line(1, "2026-12-01T08:00:00.000Z", "area");
        const QString third = line(3, "2026-12-02T08:00:00.000Z", "fullScreen");
        QTest::newRow("two matches, newest first") << QStringList {"invoice"} << 0 << QStringList {second, first};
        QTest::newRow("case and accents") << QStringList {"CAFE"} << 0 << QStringList {second};
        QTest::newRow("words in any order") << QStringList {"total", "inv"} << 0 << QStringList {first};
        QTest::newRow("words in one argument") << QStringList {"inv total"} << 0 << QStringList {first};
        QTest::newRow("the kind") << QStringList {"full"} << 0 << QStringList {third};
        QTest::newRow("inside a word is no match") << QStringList {"voice"} << 1 << QStringList {};
        QTest::newRow("no match") << QStringList {"receipt"} << 1 << QStringList {};
        QTest::newRow("after --") << QStringList {"--", "€"} << 0 << QStringList {first};
    }

    void linesNewestFirst()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QStringList, lines);
        const Run run = search(arguments);
        QCOMPARE(run.status, status);
        // SkipEmptyParts drops the empty piece after the final newline.
        QCOMPARE(run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts), lines);
        QVERIFY(run.err.isEmpty());
    }

    void json()
    {
        const Run run = search({QStringLiteral("--json"), QStringLiteral("invoice")});
        QCOMPARE(run.status, 0);
        QJsonParseError error {};
        const QJsonArray matches = QJsonDocument::fromJson(run.out.toUtf8(), &error).array();
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(matches.size(), 2);
        const QJsonObject newest = matches.at(0).toObject();
        QCOMPARE(newest.value("path").toString(), snapsFolder() + "/AAAAAAAA-0000-4000-8000-000000000002.png");
        QCOMPARE(newest.value("created_at").toString(), QStringLiteral("2026-12-03T08:00:00.000Z"));
        QCOMPARE(newest.value("kind").toString(), QStringLiteral("window"));
        QCOMPARE(newest.value("text").toString(), QStringLiteral("Le Café noir\nInvoice paid"));

        const Run none = search({QStringLiteral("--json"), QStringLiteral("receipt")});
        QCOMPARE(none.status, 1);
        // No match still prints a valid, empty JSON array, with status 1.
        QCOMPARE(QJsonDocument::fromJson(none.out.toUtf8()).array(), QJsonArray());
    }

    void badArguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");

        // Each bad invocation exits with 2, a message on stderr and nothing on stdout.
        QTest::newRow("no words") << QStringList {} << "needs at least one word";
        QTest::newRow("only --json") << QStringList {"--json"} << "needs at least one word";
        QTest::newRow("unknown option") << QStringList {"--all", "x"} << "unknown search option '--all'";
    }

    void badArguments()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        const Run run = search(arguments);
        QCOMPARE(run.status, 2);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        QVERIFY(run.out.isEmpty());
    }

    // Nothing to read: no match, and a word on stderr when the index is there
    // but unreadable; the index is never written, moved or created.
    void indexThatCannotHelp_data()
    {
        // An empty contents value means the index is removed and not written again.
        QTest::addColumn<QByteArray>("contents"); // empty: no index at all
        QTest::addColumn<QString>("message");

        QTest::newRow("no index") << QByteArray() << QString();
        QTest::newRow("not JSON") << QByteArray("[{") << QStringLiteral("cannot read the snap index");
        QTest::newRow("empty list") << QByteArray("[]") << QString();
    }

    void indexThatCannotHelp()
    {
        QFETCH(QByteArray, contents);
        QFETCH(QString, message);
        QFile::remove(snapsFolder() + QStringLiteral("/index.json"));
        if (!contents.isEmpty())
            writeIndex(contents);
        const Run run = search({QStringLiteral("invoice")});
        QCOMPARE(run.status, 1);
        QVERIFY(run.out.isEmpty());
        if (message.isEmpty())
            QVERIFY(run.err.isEmpty());
        else
            QVERIFY2(run.err.contains(message), qPrintable(run.err));
        // The folder holds exactly what the row left there, the index byte for byte or nothing at
        // all.
        const QStringList left = QDir(snapsFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        QCOMPARE(left, contents.isEmpty() ? QStringList() : QStringList {QStringLiteral("index.json")});
        if (!contents.isEmpty()) {
            QFile file(snapsFolder() + QStringLiteral("/index.json"));
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), contents);
        }
    }

    void readsWithoutWriting()
    {
        const QString path = snapsFolder() + QStringLiteral("/index.json");
        // With the index read-only, any attempt to write it would fail; its modification time is
        // compared as well.
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner)); // a write would fail
        const QDateTime before = QFileInfo(path).lastModified();
        QCOMPARE(search({QStringLiteral("invoice")}).status, 0);
        QCOMPARE(QFileInfo(path).lastModified(), before);
        QCOMPARE(QDir(snapsFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList {"index.json"});
        // No instance was started, nothing was put in the runtime or cache folders.
        QVERIFY(!QFileInfo::exists(m_home.filePath(QStringLiteral("runtime/velkin-snap.socket"))));
        QVERIFY(!QFileInfo::exists(m_home.filePath(QStringLiteral("cache/VelkinSnap"))));
        // Write permission back, so the next init can truncate the index and the folder can be
        // removed.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
};

QTEST_GUILESS_MAIN(TestSearchCommand)
#include "test_search_command.moc"
