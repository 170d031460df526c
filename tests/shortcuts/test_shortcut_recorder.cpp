/*
 * Drives ShortcutRecorder through scripted steps against a ShortcutStore built without a settings
 * object and a FakeKeyMonitorSource, then checks the outcome. The checks cover the recording flag,
 * the installed monitor count, the error text, the suspend requests the store emitted and the area
 * shortcut's display label. The data-driven transitions test turns each row's list of Step values
 * into toggle, key press, dismiss or reset calls. The other tests cover saving an accepted
 * combination, a monitor that refuses to install, destruction mid-recording, two recorders sharing
 * one store, and turning a QKeyEvent into a KeyPress and its modifier mask. Each test function
 * builds its own store, fake and recorder, so no state carries from one row to the next.
 */
#include "fakes/fake_key_monitor.h"
#include "shortcuts/shortcut_recorder.h"
#include "shortcuts/shortcut_store.h"

#include <QKeyEvent>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace velkin;

namespace {

// Key codes of the table in use: 3, 4 and 5 on the digit row, A, F5, Escape.
constexpr quint32 key3 = 20, key4 = 21, keyA = 0, keyF5 = 96, keyEscape = 53;

// The modifiers of the default Alt+Shift+3/4/5 shortcuts, used to press another mode's combination
// and provoke a clash.
const Qt::KeyboardModifiers altShift = Qt::AltModifier | Qt::ShiftModifier;
// Expected error when a press lacks Super, Alt and Ctrl; the rows show that Shift and the keypad
// flag do not count toward this.
const QString includeModifier = QStringLiteral("Include Super, Alt or Ctrl in the shortcut.");

// A step of a test: a press of the row's button ("button"), a key ("key"),
// the row leaving the screen ("leave") or "reset" of the section.
struct Step
{
    // Compared against string literals in transitions(); a kind matching none of them is skipped
    // without failing the row.
    QString kind;
    // Read only for "key" steps; the other helpers leave it value-initialized.
    KeyPress key;
};

Step button()
{
    return {QStringLiteral("button"), {}};
}
Step leave()
{
    return {QStringLiteral("leave"), {}};
}
Step reset()
{
    return {QStringLiteral("reset"), {}};
}
// Fields go in the order code, modifiers, label, the KeyPress that FakeKeyMonitorSource::press
// later receives.
Step key(quint32 code, Qt::KeyboardModifiers modifiers, const QString &label)
{
    return {QStringLiteral("key"), {code, modifiers, label}};
}

} // namespace

// Registers the list type so it can serve as a QTest column and be read back with QFETCH.
Q_DECLARE_METATYPE(QList<Step>)

// The recorder's transitions with the hot keys' suspend calls seen by a sink
// and the key monitor faked.
class TestShortcutRecorder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Columns give the state after the last step: suspendCalls lists each suspend request in order
    // (true when recording starts, false when it ends), and areaLabel only changes when a press is
    // accepted for the area mode.
    void transitions_data()
    {
        QTest::addColumn<CaptureMode>("mode");
        QTest::addColumn<QList<Step>>("steps");
        QTest::addColumn<bool>("recording");
        QTest::addColumn<QString>("errorText"); // empty: none
        QTest::addColumn<QList<bool>>("suspendCalls");
        QTest::addColumn<QString>("areaLabel"); // display label of the area shortcut afterwards

        // on means one recording started and never ended; onOff means it started and ended once.
        const QList<bool> on {true};
        const QList<bool> onOff {true, false};
        QTest::newRow("button starts") << CaptureMode::area << QList<Step> {button()} << true << QString() << on
                                       << QStringLiteral("Alt+Shift+4");
        QTest::newRow("button again stops") << CaptureMode::area << QList<Step> {button(), button()} << false
                                            << QString() << onOff << QStringLiteral("Alt+Shift+4");
        // Escape ends the recording without storing anything, so the area label stays at its
        // default.
        QTest::newRow("escape stops") << CaptureMode::area << QList<Step> {button(), key(keyEscape, {}, "⎋")} << false
                                      << QString() << onOff << QStringLiteral("Alt+Shift+4");
        QTest::newRow("escape with modifiers stops")
            << CaptureMode::area
            << QList<Step> {button(), key(keyEscape, Qt::ControlModifier | Qt::MetaModifier | Qt::ShiftModifier, "⎋")}
            << false << QString() << onOff << QStringLiteral("Alt+Shift+4");
        // A rejected press keeps recording: the monitor stays installed, the message is set and
        // the hot keys stay suspended.
        QTest::newRow("plain key keeps recording") << CaptureMode::area << QList<Step> {button(), key(keyA, {}, "A")}
                                                   << true << includeModifier << on << QStringLiteral("Alt+Shift+4");
        QTest::newRow("shift alone is not enough")
            << CaptureMode::area << QList<Step> {button(), key(keyA, Qt::ShiftModifier, "A")} << true << includeModifier
            << on << QStringLiteral("Alt+Shift+4");
        QTest::newRow("keypad flag does not count")
            << CaptureMode::area << QList<Step> {button(), key(keyA, Qt::KeypadModifier | Qt::ShiftModifier, "A")}
            << true << includeModifier << on << QStringLiteral("Alt+Shift+4");
        // Alt+Shift+3 is the full screen default, so the area recording keeps going and the
        // message names the mode that owns it.
        QTest::newRow("full screen's combination for area")
            << CaptureMode::area << QList<Step> {button(), key(key3, altShift, "3")} << true
            << QStringLiteral("Already used by Full screen.") << on << QStringLiteral("Alt+Shift+4");
        QTest::newRow("area's combination for window")
            << CaptureMode::window << QList<Step> {button(), key(key4, altShift, "4")} << true
            << QStringLiteral("Already used by Area.") << on << QStringLiteral("Alt+Shift+4");
        // Pressing the mode's own current combination is no clash: it is accepted, recording ends
        // and the label is unchanged.
        QTest::newRow("own combination is accepted")
            << CaptureMode::area << QList<Step> {button(), key(key4, altShift, "4")} << false << QString() << onOff
            << QStringLiteral("Alt+Shift+4");
        // The label shows Super before Ctrl whatever order the modifiers were pressed in.
        QTest::newRow("control command F5 stored")
            << CaptureMode::area << QList<Step> {button(), key(keyF5, Qt::ControlModifier | Qt::MetaModifier, "F5")}
            << false << QString() << onOff << QStringLiteral("Super+Ctrl+F5");
        QTest::newRow("success clears the message")
            << CaptureMode::area
            << QList<Step> {button(), key(keyA, {}, "A"), key(keyF5, Qt::ControlModifier | Qt::MetaModifier, "F5")}
            << false << QString() << onOff << QStringLiteral("Super+Ctrl+F5");
        // The accepted F5 goes to the window mode, so the area label stays at its default.
        QTest::newRow("success after a clash clears the message")
            << CaptureMode::window
            << QList<Step> {button(), key(key4, altShift, "4"), key(keyF5, Qt::ControlModifier, "F5")} << false
            << QString() << onOff << QStringLiteral("Alt+Shift+4");
        // Escape ends the recording but, unlike an accepted press, keeps the last message.
        QTest::newRow("message stays after escape")
            << CaptureMode::area << QList<Step> {button(), key(key3, altShift, "3"), key(keyEscape, {}, "⎋")} << false
            << QStringLiteral("Already used by Full screen.") << onOff << QStringLiteral("Alt+Shift+4");
        // The second button press stops (false) and the third starts again (true); starting a new
        // recording clears the earlier message.
        QTest::newRow("next recording clears the message")
            << CaptureMode::area << QList<Step> {button(), key(keyA, {}, "A"), button(), button()} << true << QString()
            << QList<bool> {true, false, true} << QStringLiteral("Alt+Shift+4");
        QTest::newRow("leaving while recording stops") << CaptureMode::area << QList<Step> {button(), leave()} << false
                                                       << QString() << onOff << QStringLiteral("Alt+Shift+4");
        // Dismissing clears the message as well as stopping, which Escape does not.
        QTest::newRow("leaving takes the message along")
            << CaptureMode::area << QList<Step> {button(), key(key3, altShift, "3"), leave()} << false << QString()
            << onOff << QStringLiteral("Alt+Shift+4");
        QTest::newRow("leaving after a cancelled try takes its message along")
            << CaptureMode::area << QList<Step> {button(), key(keyA, {}, "A"), button(), leave()} << false << QString()
            << onOff << QStringLiteral("Alt+Shift+4");
        // With nothing recording, dismiss emits no suspend request and installs nothing.
        QTest::newRow("leaving while idle does nothing")
            << CaptureMode::area << QList<Step> {leave()} << false << QString() << QList<bool> {}
            << QStringLiteral("Alt+Shift+4");
        // Resetting the store during a recording neither stops it nor clears its message, and
        // emits no suspend request.
        QTest::newRow("reset leaves the recording and message")
            << CaptureMode::window << QList<Step> {button(), key(keyA, {}, "A"), reset()} << true << includeModifier
            << on << QStringLiteral("Alt+Shift+4");
    }

    void transitions()
    {
        QFETCH(CaptureMode, mode);
        QFETCH(QList<Step>, steps);
        QFETCH(bool, recording);
        QFETCH(QString, errorText);
        QFETCH(QList<bool>, suspendCalls);
        QFETCH(QString, areaLabel);

        ShortcutStore store(nullptr);
        QList<bool> suspends;
        // The lambda holds suspends by reference; suspends is declared before the recorder, so it
        // is still alive when the recorder's destructor emits its release.
        QObject::connect(
            &store, &ShortcutStore::suspendRequested, [&suspends](bool suspend) { suspends.append(suspend); });
        FakeKeyMonitorSource keys;
        // The recorder keeps the store and monitor pointers; declaring it last destroys it before
        // both.
        ShortcutRecorder recorder(mode, &store, &keys);

        for (const Step &step : steps) {
            // press() returns false when no monitor is installed, so a key step in a row where
            // recording already ended fails that row.
            if (step.kind == QLatin1String("button"))
                recorder.toggle();
            else if (step.kind == QLatin1String("key"))
                QVERIFY(keys.press(step.key));
            else if (step.kind == QLatin1String("leave"))
                recorder.dismiss();
            else if (step.kind == QLatin1String("reset"))
                store.resetToDefaults();
        }

        QCOMPARE(recorder.isRecording(), recording);
        // A monitor is installed exactly while recording, so the count is 1 or 0.
        QCOMPARE(keys.installed(), recording ? 1 : 0);
        QCOMPARE(recorder.errorText().value_or(QString()), errorText);
        // Together with the line above, an empty expected text means no message at all, not an
        // empty string.
        QCOMPARE(recorder.errorText().has_value(), !errorText.isEmpty());
        QCOMPARE(suspends, suspendCalls);
        QCOMPARE(ShortcutStore::displayLabel(store.currentShortcut(CaptureMode::area)), areaLabel);
    }

    // Uses a real INI file in a temporary directory so the saved value can be read back by a
    // second store.
    void validCombinationIsStoredOnce()
    {
        QTemporaryDir dir;
        QSettings settings(dir.filePath(QStringLiteral("s.conf")), QSettings::IniFormat);
        ShortcutStore store(&settings);
        int changes = 0;
        QObject::connect(&store, &ShortcutStore::shortcutsChanged, [&changes] { ++changes; });
        FakeKeyMonitorSource keys;
        ShortcutRecorder recorder(CaptureMode::area, &store, &keys);
        recorder.startRecording();
        QVERIFY(keys.press({keyF5, Qt::ControlModifier | Qt::MetaModifier, QStringLiteral("F5")}));
        QCOMPARE(changes, 1);
        // 0x1100 is the mask produced for Ctrl+Super, as the keyPressFromEvent rows show.
        QCOMPARE(store.currentShortcut(CaptureMode::area), (Shortcut {keyF5, 0x1100, QStringLiteral("F5")}));
        // Saved: a new store reads it back.
        ShortcutStore reloaded(&settings);
        QCOMPARE(reloaded.currentShortcut(CaptureMode::area), (Shortcut {keyF5, 0x1100, QStringLiteral("F5")}));
        // A key after the recording ended reaches nothing.
        QVERIFY(!keys.press({keyA, Qt::ControlModifier, QStringLiteral("A")}));
    }

    // A monitor that refuses to install still leaves the recorder recording with the hot keys
    // suspended; toggling stops it and releases them.
    void refusedMonitorStillRecordsUntilStopped()
    {
        ShortcutStore store(nullptr);
        QList<bool> suspends;
        QObject::connect(
            &store, &ShortcutStore::suspendRequested, [&suspends](bool suspend) { suspends.append(suspend); });
        FakeKeyMonitorSource keys;
        keys.setRefuse(true);
        ShortcutRecorder recorder(CaptureMode::area, &store, &keys);
        recorder.startRecording();
        QVERIFY(recorder.isRecording());
        QVERIFY(!recorder.hasMonitor());
        recorder.toggle();
        QVERIFY(!recorder.isRecording());
        QCOMPARE(suspends, (QList<bool> {true, false}));
    }

    // Destroying the recorder while recording releases the suspension and removes its monitor.
    void destroyedWhileRecordingGivesTheHotkeysBack()
    {
        ShortcutStore store(nullptr);
        QList<bool> suspends;
        QObject::connect(
            &store, &ShortcutStore::suspendRequested, [&suspends](bool suspend) { suspends.append(suspend); });
        FakeKeyMonitorSource keys;
        {
            // Scoped so the destructor runs before the checks below.
            ShortcutRecorder recorder(CaptureMode::window, &store, &keys);
            recorder.startRecording();
        }
        QCOMPARE(suspends, (QList<bool> {true, false}));
        QCOMPARE(keys.installed(), 0);
    }

    // Each recorder emits its own request: true, true, then false when area stops, while window
    // goes on recording.
    void twoRowsSuspendEachOnTheirOwn()
    {
        ShortcutStore store(nullptr);
        QList<bool> suspends;
        QObject::connect(
            &store, &ShortcutStore::suspendRequested, [&suspends](bool suspend) { suspends.append(suspend); });
        // Separate fakes, since each recorder installs and counts its own monitor.
        FakeKeyMonitorSource areaKeys, windowKeys;
        ShortcutRecorder area(CaptureMode::area, &store, &areaKeys);
        ShortcutRecorder window(CaptureMode::window, &store, &windowKeys);
        area.startRecording();
        window.startRecording();
        area.stopRecording();
        QCOMPARE(suspends, (QList<bool> {true, true, false}));
        QVERIFY(window.isRecording());
    }

    // Key events as X11 delivers them through Qt: the native virtual key is
    // the keysym.
    void keyPressFromEvent_data()
    {
        // counts false means fromEvent returns no value, as for a modifier key alone or a key
        // outside the table.
        QTest::addColumn<int>("qtKey");
        QTest::addColumn<quint32>("keysym");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("counts");
        QTest::addColumn<quint32>("keyCode");
        QTest::addColumn<QString>("label");
        QTest::addColumn<quint32>("mask");

        // Masks traced by the rows: Ctrl+Super gives 0x1100, Alt+Shift 0xa00 and Shift alone
        // 0x200.
        const int controlSuper = int(Qt::ControlModifier | Qt::MetaModifier);
        QTest::newRow("control super F5")
            << int(Qt::Key_F5) << 0xffc2u << controlSuper << true << keyF5 << QStringLiteral("F5") << 0x1100u;
        // The shifted keysym of the 3 key still maps to key3 with label 3.
        QTest::newRow("alt shift 3 (numbersign)")
            << int(Qt::Key_NumberSign) << 0x23u << int(Qt::AltModifier | Qt::ShiftModifier) << true << key3
            << QStringLiteral("3") << 0xa00u;
        // The label here is not compared, because the check below skips it for Escape.
        QTest::newRow("escape") << int(Qt::Key_Escape) << 0xff1bu << int(Qt::ShiftModifier) << true << keyEscape
                                << QStringLiteral("?") << 0x200u;
        QTest::newRow("control alone") << int(Qt::Key_Control) << 0xffe3u << int(Qt::ControlModifier) << false << 0u
                                       << QString() << 0u;
        QTest::newRow("super alone") << int(Qt::Key_Super_L) << 0xffebu << int(Qt::MetaModifier) << false << 0u
                                     << QString() << 0u;
        // Its keysym has no key code in the table, so no KeyPress is made.
        QTest::newRow("volume key outside the table")
            << int(Qt::Key_VolumeDown) << 0x1008ff11u << int(Qt::ControlModifier) << false << 0u << QString() << 0u;
    }

    void keyPressFromEvent()
    {
        QFETCH(int, qtKey);
        QFETCH(quint32, keysym);
        QFETCH(int, modifiers);
        QFETCH(bool, counts);
        QFETCH(quint32, keyCode);
        QFETCH(QString, label);
        QFETCH(quint32, mask);
        // Scan code and native modifiers are 0, so only the Qt key, the Qt modifiers and the
        // keysym reach fromEvent.
        const QKeyEvent event(QEvent::KeyPress, qtKey, Qt::KeyboardModifiers(modifiers), 0, keysym, 0);
        const std::optional<KeyPress> press = KeyPress::fromEvent(event);
        QCOMPARE(press.has_value(), counts);
        if (!press)
            return;
        QCOMPARE(press->keyCode, keyCode);
        if (keyCode != keyEscape)
            QCOMPARE(press->keyLabel, label);
        // modifierMask turns the Qt modifiers into the mask the store keeps.
        QCOMPARE(ShortcutRecorder::modifierMask(press->modifiers), mask);
    }
};

// Runs under a QCoreApplication; none of these tests shows a window.
QTEST_GUILESS_MAIN(TestShortcutRecorder)
#include "test_shortcut_recorder.moc"
