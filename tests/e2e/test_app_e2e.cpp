#include "e2e/app_session.h"

#include <QImage>
#include <QLocalSocket>
#include <QTest>

// The app as a person or a script uses it: the real executable on the test
// display, driven from the command line.
class TestAppEndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (AppSession::binary().isEmpty())
            QSKIP("VELKIN_SNAP_BINARY is not set");
    }

    void captureScreenStartsTheAppAndKeepsTheOriginal()
    {
        PatternWindowProcess pattern({"--rect", "200,150,400,300", "--frameless"});
        QVERIFY(pattern.ready());
        AppSession session(true);
        // Nothing runs yet: the command starts the instance, then asks it.
        QCOMPARE(session.run({"capture", "screen"}), 0);
        QTRY_COMPARE_WITH_TIMEOUT(session.index().size(), 1, 10000);

        const QJsonObject entry = session.index().first().toObject();
        QCOMPARE(entry.value("kind").toString(), QStringLiteral("fullScreen"));
        const QString png = session.snapsFolder() + QLatin1Char('/') + entry.value("file").toString();
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(png), 10000);
        QImage image;
        QTRY_VERIFY_WITH_TIMEOUT(image.load(png), 5000);
        QCOMPARE(image.size(), QSize(1920, 1080));
        QCOMPARE(image.pixelColor(300, 225).rgb(), QColor(255, 0, 0).rgb());
        QCOMPARE(image.pixelColor(500, 375).rgb(), QColor(0, 0, 255).rgb());

        // The instance that was started stays and takes further commands.
        QCOMPARE(session.run({"capture", "screen"}), 0);
        QTRY_COMPARE_WITH_TIMEOUT(session.index().size(), 2, 10000);
        QCOMPARE(session.run({"quit"}), 0);
        QTRY_VERIFY_WITH_TIMEOUT(
            session.run({"quit"}) == 0 && !QFile::exists(session.runtimeDir() + "/velkin-snap.socket"), 10000);
    }

    void keepOriginalsOffWritesNothing()
    {
        AppSession session(false);
        QVERIFY(session.start());
        QCOMPARE(session.run({"capture", "screen"}), 0);
        QTest::qWait(1500);
        QVERIFY(!QFile::exists(session.snapsFolder()));
        QCOMPARE(session.app().state(), QProcess::Running);
    }

    void onlyKnownVerbsAreAccepted_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("unknown") << QByteArray("rm -rf /\n") << QByteArray("error\n");
        QTest::newRow("beautify") << QByteArray("beautify /etc/passwd -o /tmp/x.png\n") << QByteArray("error\n");
        QTest::newRow("known") << QByteArray("panel\n") << QByteArray("ok\n");
    }

    void onlyKnownVerbsAreAccepted()
    {
        QFETCH(QByteArray, message);
        QFETCH(QByteArray, answer);
        AppSession session(false);
        QVERIFY(session.start());
        QLocalSocket socket;
        socket.connectToServer(session.runtimeDir() + QStringLiteral("/velkin-snap.socket"));
        QVERIFY(socket.waitForConnected(3000));
        socket.write(message);
        QVERIFY(socket.waitForBytesWritten(3000));
        QTRY_VERIFY_WITH_TIMEOUT(socket.canReadLine() || socket.waitForReadyRead(100), 5000);
        QCOMPARE(socket.readLine(), answer);
        QCOMPARE(session.app().state(), QProcess::Running);
    }

    void secondStartHandsOverToTheRunningInstance()
    {
        AppSession session(false);
        QVERIFY(session.start());
        // A plain second start opens the panel of the first and ends.
        QCOMPARE(session.run({}), 0);
        QCOMPARE(session.app().state(), QProcess::Running);
        QCOMPARE(session.run({"quit"}), 0);
        QVERIFY(session.app().waitForFinished(5000));
        QCOMPARE(session.app().exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TestAppEndToEnd)
#include "test_app_e2e.moc"
