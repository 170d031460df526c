#include "e2e/app_session.h"
#include "e2e/key_input.h"

#include <QImage>
#include <QJsonObject>
#include <QSettings>
#include <QTest>

// The global hot keys of the real app on the test display, pressed through
// XTEST like a person's key presses.
class TestHotkeysEndToEnd : public QObject
{
    Q_OBJECT

private:
    static constexpr int captureTimeout = 10000;

    // The app holds a combination once another program can no longer grab it.
    // The probe grabs the key itself for a moment, so it must not run while the
    // app is still registering, or the app's own grab is the one refused.
    static bool waitUntilHeld(const QString &combo)
    {
        QTest::qWait(500);
        for (int i = 0; i < 100; ++i) {
            if (probeKeyGrab(combo) == QLatin1String("refused 10"))
                return true;
            QTest::qWait(50);
        }
        return false;
    }

    static void storeShortcuts(const AppSession &session, const QByteArray &json)
    {
        QSettings settings(
            session.environment().value("XDG_CONFIG_HOME") + "/VelkinSnap/VelkinSnap.conf", QSettings::IniFormat);
        settings.setValue("ai.quorvel.velkinsnap.shortcuts", json);
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (AppSession::binary().isEmpty())
            QSKIP("VELKIN_SNAP_BINARY is not set");
    }

    void defaultShortcutCapturesTheScreen()
    {
        AppSession session(true);
        QVERIFY(session.start());
        for (const QString combo : {"alt+shift+3", "alt+shift+4", "alt+shift+5"})
            QVERIFY2(waitUntilHeld(combo), qPrintable(combo));

        QVERIFY(pressKeys("alt+shift+3"));
        QTRY_COMPARE_WITH_TIMEOUT(session.index().size(), 1, captureTimeout);
        QCOMPARE(session.index().first().toObject().value("kind").toString(), QStringLiteral("fullScreen"));

        // Lock keys on do not stop the shortcut.
        {
            LockKeyOn numLock("Num_Lock");
            QVERIFY(numLock.pressed());
            QVERIFY(pressKeys("alt+shift+3"));
            QTRY_COMPARE_WITH_TIMEOUT(session.index().size(), 2, captureTimeout);
        }
        {
            LockKeyOn capsLock("Caps_Lock");
            QVERIFY(capsLock.pressed());
            QVERIFY(pressKeys("alt+shift+3"));
            QTRY_COMPARE_WITH_TIMEOUT(session.index().size(), 3, captureTimeout);
        }
        QCOMPARE(session.app().state(), QProcess::Running);
    }

    void areaAndWindowShortcutsOpenTheSelection()
    {
        AppSession session(true);
        QVERIFY(session.start());
        QVERIFY(waitUntilHeld("alt+shift+4"));
        QVERIFY(waitUntilHeld("alt+shift+5"));
        const auto overlayShown = [] {
            QProcess search;
            search.start(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--name", "^Velkin Snap selection$"});
            return search.waitForFinished(5000) && search.exitCode() == 0;
        };

        // Window selection: shown, then cancelled with Escape.
        QVERIFY(pressKeys("alt+shift+5"));
        QTRY_VERIFY_WITH_TIMEOUT(overlayShown(), captureTimeout);
        QTest::qWait(250);
        QVERIFY(pressKeys("Escape"));
        QTRY_VERIFY_WITH_TIMEOUT(!overlayShown(), captureTimeout);

        // Area selection: a drag becomes an area snap of the dragged size.
        QVERIFY(pressKeys("alt+shift+4"));
        QTRY_VERIFY_WITH_TIMEOUT(overlayShown(), captureTimeout);
        QTest::qWait(250);
        QCOMPARE(QProcess::execute(QStringLiteral("xdotool"),
                     {"mousemove", "300", "200", "sleep", "0.1", "mousedown", "1", "sleep", "0.1", "mousemove", "310",
                         "210", "sleep", "0.05", "mousemove", "420", "290", "sleep", "0.1", "mouseup", "1"}),
            0);
        QTRY_COMPARE_WITH_TIMEOUT(session.index().size(), 1, captureTimeout);
        const QJsonObject entry = session.index().first().toObject();
        QCOMPARE(entry.value("kind").toString(), QStringLiteral("area"));
        // The original is written in the background, after the index entry.
        QImage image;
        QTRY_VERIFY_WITH_TIMEOUT(
            image.load(session.snapsFolder() + QLatin1Char('/') + entry.value("file").toString()), captureTimeout);
        QCOMPARE(image.size(), QSize(120, 90));
    }

    void storedShortcutReplacesTheDefault()
    {
        AppSession session(true);
        // Full screen on Control-Shift-9; the other two keep their defaults.
        storeShortcuts(session, R"([1,{"keyCode":25,"carbonModifiers":4608,"keyLabel":"9"}])");
        QVERIFY(session.start());
        QVERIFY(waitUntilHeld("ctrl+shift+9"));
        QVERIFY(waitUntilHeld("alt+shift+4"));
        QCOMPARE(probeKeyGrab("alt+shift+3"), QStringLiteral("ready"));

        QVERIFY(pressKeys("alt+shift+3"));
        QVERIFY(pressKeys("ctrl+shift+9"));
        QTRY_COMPARE_WITH_TIMEOUT(session.index().size(), 1, captureTimeout);
        // The old combination, pressed first, started nothing.
        QTest::qWait(1000);
        QCOMPARE(session.index().size(), 1);
    }

    void combinationHeldByAnotherProgram()
    {
        KeyGrabberProcess other("alt+shift+4");
        QVERIFY2(other.holdsGrab(), qPrintable(other.answer()));
        AppSession session(true);
        QVERIFY(session.start());
        QVERIFY(waitUntilHeld("alt+shift+3"));
        QVERIFY(waitUntilHeld("alt+shift+5"));
        QString errors;
        const QString failure = QStringLiteral("VelkinSnap: hotkey registration failed (status 10)\n");
        for (int i = 0; i < 50 && !errors.contains(failure); ++i) {
            session.app().waitForReadyRead(100);
            errors += QString::fromLocal8Bit(session.app().readAllStandardError());
        }
        QVERIFY2(errors.contains(failure), qPrintable(errors));
        QCOMPARE(errors.count(QStringLiteral("hotkey registration failed")), 1);

        QVERIFY(pressKeys("alt+shift+3"));
        QTRY_COMPARE_WITH_TIMEOUT(session.index().size(), 1, captureTimeout);
        QCOMPARE(session.app().state(), QProcess::Running);
    }
};

QTEST_GUILESS_MAIN(TestHotkeysEndToEnd)
#include "test_hotkeys_e2e.moc"
