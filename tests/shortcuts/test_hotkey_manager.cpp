#include "fakes/fake_hotkey_backend.h"
#include "fakes/recording_log_sink.h"
#include "shortcuts/hotkey_manager.h"
#include "shortcuts/hotkey_wiring.h"
#include "shortcuts/shortcut_store.h"

#include <QTest>

using namespace velkin;

namespace {

constexpr quint32 altShift = ShortcutModifier::alt | ShortcutModifier::shift;

// "1:20/2560" for each registration, in number order.
QStringList describe(const QList<FakeHotkeyBackend::Registered> &registered)
{
    QStringList parts;
    for (const auto &r : registered)
        parts.append(QStringLiteral("%1:%2/%3").arg(r.id.number).arg(r.keyCode).arg(r.modifierMask));
    parts.sort();
    return parts;
}

const QStringList defaultRegistrations {"1:20/2560", "2:21/2560", "3:23/2560"};

} // namespace

class TestHotkeyManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaultTableRegistersEachActionUnderItsNumber()
    {
        FakeHotkeyBackend backend;
        HotkeyManager manager(&backend);
        manager.registerShortcuts(ShortcutStore::defaultShortcuts());
        QCOMPARE(describe(backend.registered()), defaultRegistrations);
        for (const auto &registered : backend.registered())
            QCOMPARE(registered.id.signature, 0x56534E50u); // 'VSNP'
        QCOMPARE(manager.registeredModes(),
            (QList<CaptureMode> {CaptureMode::screen, CaptureMode::area, CaptureMode::window}));

        // A second registration of the same table replaces the first.
        manager.registerShortcuts(ShortcutStore::defaultShortcuts());
        QCOMPARE(describe(backend.registered()), defaultRegistrations);

        manager.registerShortcuts({});
        QVERIFY(backend.registered().isEmpty());
        QVERIFY(manager.registeredModes().isEmpty());
        QCOMPARE(backend.unknownUnregistrations(), 0);
    }

    void refusedRegistrationIsLoggedAndSkipped_data()
    {
        QTest::addColumn<bool>("shareOneCombination");
        QTest::addColumn<QString>("logLine");
        QTest::addColumn<QStringList>("registered");
        QTest::newRow("held by another program")
            << false << "VelkinSnap: hotkey registration failed (status 10)" << QStringList {"1:20/2560", "3:23/2560"};
        QTest::newRow("two actions on one combination")
            << true << "VelkinSnap: hotkey registration failed (status -9878)"
            << QStringList {"1:20/2560", "3:23/2560"};
    }

    void refusedRegistrationIsLoggedAndSkipped()
    {
        QFETCH(bool, shareOneCombination);
        QFETCH(QString, logLine);
        QFETCH(QStringList, registered);

        RecordingLogSink log;
        FakeHotkeyBackend backend;
        ShortcutTable table = ShortcutStore::defaultShortcuts();
        if (shareOneCombination)
            table[CaptureMode::area] = table[CaptureMode::screen]; // tried after full screen
        else
            backend.refuse(21, altShift, 10);

        HotkeyManager manager(&backend);
        manager.registerShortcuts(table);
        QCOMPARE(log.lines(), QStringList {logLine});
        QCOMPARE(describe(backend.registered()), registered);
        QCOMPARE(manager.registeredModes(), (QList<CaptureMode> {CaptureMode::screen, CaptureMode::window}));

        // The refused mode has nothing to unregister.
        manager.unregisterAll();
        QVERIFY(backend.registered().isEmpty());
        QCOMPARE(backend.unknownUnregistrations(), 0);
    }

    void pressQueuesItsAction()
    {
        FakeHotkeyBackend backend;
        HotkeyManager manager(&backend);
        QList<CaptureMode> handled;
        manager.install([&handled](CaptureMode mode) { handled.append(mode); });
        manager.registerShortcuts(ShortcutStore::defaultShortcuts());

        QVERIFY(backend.press(23, altShift));
        QVERIFY(backend.press(20, altShift));
        // Answered at once; the actions run on a later turn of the event loop.
        QVERIFY(handled.isEmpty());
        QTRY_COMPARE(handled, (QList<CaptureMode> {CaptureMode::window, CaptureMode::screen}));
        QVERIFY(backend.press(21, altShift));
        QTRY_COMPARE(handled.size(), 3);
        QCOMPARE(handled.last(), CaptureMode::area);
    }

    void pressesThatStartNothing_data()
    {
        QTest::addColumn<quint32>("number");
        QTest::addColumn<bool>("withHandler");
        QTest::newRow("number 0 (unreadable identifier)") << 0u << true;
        QTest::newRow("number 4") << 4u << true;
        QTest::newRow("no handler installed") << 1u << false;
    }

    void pressesThatStartNothing()
    {
        QFETCH(quint32, number);
        QFETCH(bool, withHandler);

        FakeHotkeyBackend backend;
        HotkeyManager manager(&backend);
        int handled = 0;
        manager.install(withHandler ? HotkeyManager::Handler([&handled](CaptureMode) { ++handled; }) : nullptr);
        backend.deliver({HotkeyManager::signature, number});
        backend.deliver({HotkeyManager::signature, 2}); // a good one after it
        QTest::qWait(50);
        QCOMPARE(handled, withHandler ? 1 : 0);
    }

    void nothingRunsOnceTheManagerIsGone()
    {
        FakeHotkeyBackend backend;
        int handled = 0;
        {
            HotkeyManager manager(&backend);
            manager.install([&handled](CaptureMode) { ++handled; });
            manager.registerShortcuts(ShortcutStore::defaultShortcuts());
            QVERIFY(backend.press(20, altShift)); // queued, not run yet
        }
        QVERIFY(backend.registered().isEmpty());
        QVERIFY(!backend.hasCallback());
        QTest::qWait(50);
        QCOMPARE(handled, 0);
    }

    void wiringFollowsTheStore()
    {
        FakeHotkeyBackend backend;
        auto manager = std::make_unique<HotkeyManager>(&backend);
        ShortcutStore store(nullptr);
        QList<CaptureMode> handled;
        wireHotkeys(manager.get(), &store, [&handled](CaptureMode mode) { handled.append(mode); });
        QCOMPARE(describe(backend.registered()), defaultRegistrations);
        QVERIFY(backend.press(21, altShift));
        QTRY_COMPARE(handled, QList<CaptureMode> {CaptureMode::area});

        // A change re-registers the whole table: the old combination is gone.
        store.setShortcut(CaptureMode::area, Shortcut {96, 0x1100, QStringLiteral("F5")});
        QCOMPARE(describe(backend.registered()), (QStringList {"1:20/2560", "2:96/4352", "3:23/2560"}));
        QVERIFY(!backend.press(21, altShift));

        store.suspendHotkeys(true);
        QVERIFY(backend.registered().isEmpty());
        store.suspendHotkeys(false);
        QCOMPARE(describe(backend.registered()), (QStringList {"1:20/2560", "2:96/4352", "3:23/2560"}));

        store.resetToDefaults();
        QCOMPARE(describe(backend.registered()), defaultRegistrations);

        // The store's connections do not keep the manager: once it is gone they do nothing.
        manager.reset();
        QVERIFY(backend.registered().isEmpty());
        store.setShortcut(CaptureMode::window, Shortcut {0, 0x100, QStringLiteral("A")});
        store.suspendHotkeys(false);
        QVERIFY(backend.registered().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestHotkeyManager)
#include "test_hotkey_manager.moc"
