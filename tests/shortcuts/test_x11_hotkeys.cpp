#include "e2e/key_input.h"
#include "fakes/recording_log_sink.h"
#include "platform/key_codes.h"
#include "platform/x11/x11_hotkey_backend.h"
#include "shortcuts/hotkey_manager.h"
#include "shortcuts/hotkey_wiring.h"
#include "shortcuts/shortcut_store.h"

#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QTest>
#include <QWindow>

#include <functional>

using namespace velkin;

namespace {

// A focused window that keeps what the last key press says about its key.
class KeyCatcher : public QWindow
{
public:
    QString label;
    std::optional<quint32> keyCode;
    int presses = 0;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // Modifier keys pressed on their own are not what the tests send.
        if (event->key() == Qt::Key_Shift || event->key() == Qt::Key_Control || event->key() == Qt::Key_Alt)
            return;
        label = ShortcutStore::keyLabelForEvent(*event);
        keyCode = keyCodeForEvent(*event);
        ++presses;
    }
};

} // namespace

// The hot keys on the X server of the test display, pressed through XTEST,
// with the store and the manager wired as the app wires them.
class TestX11Hotkeys : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<X11HotkeyBackend> m_backend;
    std::unique_ptr<HotkeyManager> m_hotkeys;
    std::unique_ptr<ShortcutStore> m_store;
    QList<CaptureMode> m_handled;

    void wire(const ShortcutTable &table = ShortcutStore::defaultShortcuts())
    {
        m_store = std::make_unique<ShortcutStore>(nullptr);
        for (auto it = table.cbegin(); it != table.cend(); ++it)
            m_store->setShortcut(it.key(), it.value());
        m_hotkeys = std::make_unique<HotkeyManager>(m_backend.get());
        wireHotkeys(m_hotkeys.get(), m_store.get(), [this](CaptureMode mode) { m_handled.append(mode); });
    }

    bool waitUntil(const std::function<bool()> &condition, int milliseconds = 3000)
    {
        QDeadlineTimer deadline(milliseconds);
        while (!condition()) {
            if (deadline.hasExpired())
                return false;
            QTest::qWait(20);
        }
        return true;
    }

    // Presses `combo` and waits for `mode`. With none: presses `combo`, then
    // `witness` (a combination known to fire), and checks that only the
    // witness fired; without a witness, waits half a second for nothing.
    bool pressAndExpect(const QString &combo, std::optional<CaptureMode> mode, const QString &witness = QString())
    {
        m_handled.clear();
        if (!pressKeys(combo))
            return false;
        if (mode)
            return waitUntil([this] { return !m_handled.isEmpty(); }) && m_handled == QList<CaptureMode> {*mode};
        if (witness.isEmpty()) {
            QTest::qWait(500);
            return m_handled.isEmpty();
        }
        // Events arrive in order: once the witness has fired, `combo` would have too.
        if (!pressKeys(witness) || !waitUntil([this] { return !m_handled.isEmpty(); }))
            return false;
        QTest::qWait(100);
        return m_handled.size() == 1;
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs the X server of the test display");
        m_backend = X11HotkeyBackend::create();
        QVERIFY(m_backend);
    }

    void cleanup()
    {
        m_hotkeys.reset();
        m_store.reset();
        m_handled.clear();
    }

    void defaultsFireTheirActions()
    {
        wire();
        QVERIFY(pressAndExpect("alt+shift+3", CaptureMode::screen));
        QVERIFY(pressAndExpect("alt+shift+4", CaptureMode::area));
        QVERIFY(pressAndExpect("alt+shift+5", CaptureMode::window));
        // Other modifiers with the same key are not ours.
        QVERIFY(pressAndExpect("alt+3", std::nullopt, "alt+shift+3"));
        QVERIFY(pressAndExpect("ctrl+alt+shift+3", std::nullopt, "alt+shift+3"));
    }

    void lockKeysDoNotMatter_data()
    {
        QTest::addColumn<QStringList>("locks");
        QTest::newRow("caps lock") << QStringList {"Caps_Lock"};
        QTest::newRow("num lock") << QStringList {"Num_Lock"};
        QTest::newRow("both") << QStringList {"Caps_Lock", "Num_Lock"};
    }

    void lockKeysDoNotMatter()
    {
        QFETCH(QStringList, locks);
        wire();
        std::vector<std::unique_ptr<LockKeyOn>> on;
        for (const QString &lock : locks) {
            on.push_back(std::make_unique<LockKeyOn>(lock));
            QVERIFY(on.back()->pressed());
        }
        QVERIFY(pressAndExpect("alt+shift+3", CaptureMode::screen));
        QVERIFY(pressAndExpect("alt+shift+5", CaptureMode::window));
    }

    void changedShortcutMovesTheGrab()
    {
        wire();
        m_store->setShortcut(
            CaptureMode::area, Shortcut {96, ShortcutModifier::control | ShortcutModifier::super, "F5"});
        QCOMPARE(probeKeyGrab("alt+shift+4"), QStringLiteral("ready"));
        QCOMPARE(probeKeyGrab("ctrl+super+F5"), QStringLiteral("refused 10"));
        QVERIFY(pressAndExpect("alt+shift+4", std::nullopt, "alt+shift+3"));
        QVERIFY(pressAndExpect("ctrl+super+F5", CaptureMode::area));

        m_store->resetToDefaults();
        QCOMPARE(probeKeyGrab("ctrl+super+F5"), QStringLiteral("ready"));
        QVERIFY(pressAndExpect("alt+shift+4", CaptureMode::area));
    }

    void suspendReleasesEveryKey()
    {
        wire();
        m_store->suspendHotkeys(true);
        for (const QString combo : {"alt+shift+3", "alt+shift+4", "alt+shift+5"}) {
            QCOMPARE(probeKeyGrab(combo), QStringLiteral("ready"));
            QVERIFY2(pressAndExpect(combo, std::nullopt), qPrintable(combo));
        }
        m_store->suspendHotkeys(false);
        QVERIFY(pressAndExpect("alt+shift+3", CaptureMode::screen));
        QVERIFY(pressAndExpect("alt+shift+4", CaptureMode::area));
        QVERIFY(pressAndExpect("alt+shift+5", CaptureMode::window));
    }

    void combinationHeldByAnotherProgram()
    {
        RecordingLogSink log;
        {
            KeyGrabberProcess other("alt+shift+4");
            QVERIFY2(other.holdsGrab(), qPrintable(other.answer()));
            wire();
            QCOMPARE(log.lines(), QStringList {"VelkinSnap: hotkey registration failed (status 10)"});
            QCOMPARE(m_hotkeys->registeredModes(), (QList<CaptureMode> {CaptureMode::screen, CaptureMode::window}));
            QVERIFY(pressAndExpect("alt+shift+3", CaptureMode::screen));
            QVERIFY(pressAndExpect("alt+shift+5", CaptureMode::window));
        }
        // What was granted before the refusal was given back: with Caps Lock
        // on, the combination is free too.
        QCOMPARE(probeKeyGrab("lock+alt+shift+4"), QStringLiteral("ready"));
        QCOMPARE(probeKeyGrab("alt+shift+4"), QStringLiteral("ready"));
    }

    void twoActionsOnOneCombination()
    {
        RecordingLogSink log;
        ShortcutTable table = ShortcutStore::defaultShortcuts();
        table[CaptureMode::window] = table[CaptureMode::screen];
        wire(table);
        QCOMPARE(log.lines().count("VelkinSnap: hotkey registration failed (status 10)"), 1);
        QCOMPARE(m_hotkeys->registeredModes(), (QList<CaptureMode> {CaptureMode::screen, CaptureMode::area}));
        QVERIFY(pressAndExpect("alt+shift+3", CaptureMode::screen));
    }

    // Qt's key events on X11 carry the keysym with the modifiers applied; the
    // label and the key code must still be those of the key itself.
    void keyEventsOfTheServer_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("keyCode"); // -1: outside the table
        const auto row = [](const char *name, const char *keys, const char *label, int keyCode) {
            QTest::newRow(name) << QString::fromUtf8(keys) << QString::fromUtf8(label) << keyCode;
        };
        row("4", "4", "4", 21);
        row("shift 4", "shift+4", "4", 21);
        row("a", "a", "A", 0);
        row("shift a", "shift+a", "A", 0);
        row("shift slash", "shift+slash", "/", 44);
        row("ctrl bracket", "ctrl+bracketleft", "[", 33);
        row("return", "Return", "↩", 36);
        row("shift tab", "shift+Tab", "⇥", 48);
        row("F12", "F12", "F12", 111);
        row("page up", "Prior", "⇞", 116);
        row("escape", "Escape", "?", 53);
        row("insert, outside the table", "Insert", "?", -1);
    }

    void keyEventsOfTheServer()
    {
        QFETCH(QString, keys);
        QFETCH(QString, label);
        QFETCH(int, keyCode);

        KeyCatcher window;
        window.setGeometry(100, 100, 200, 120);
        window.show();
        window.requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QVERIFY(pressKeys(keys));
        QVERIFY(waitUntil([&window] { return window.presses > 0; }));
        QCOMPARE(window.label, label);
        QCOMPARE(window.keyCode ? int(*window.keyCode) : -1, keyCode);
    }

    void keyboardLayoutChangeMovesTheGrab()
    {
        // On a French layout the A key sits where Q is on a US one.
        wire({{CaptureMode::area, Shortcut {0, ShortcutModifier::alt | ShortcutModifier::shift, "A"}}});
        QVERIFY(pressAndExpect("alt+shift+a", CaptureMode::area));
        QCOMPARE(QProcess::execute("setxkbmap", {"fr"}), 0);
        const auto restore = qScopeGuard([] { QProcess::execute("setxkbmap", {"us"}); });
        QTRY_COMPARE_WITH_TIMEOUT(probeKeyGrab("alt+shift+a"), QStringLiteral("refused 10"), 3000);
        QVERIFY(pressAndExpect("alt+shift+a", CaptureMode::area));
    }
};

QTEST_MAIN(TestX11Hotkeys)
#include "test_x11_hotkeys.moc"
