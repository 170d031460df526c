/*
 * Tests PortalHotkeyBackend against a fake GlobalShortcuts portal that is registered as a virtual
 * object on a private session bus. The test class starts the bus once and puts the fake on it
 * under the portal's service name and object path. Each test function builds a backend on a
 * second, "app" connection to the same bus. The fake answers CreateSession and BindShortcuts by
 * replying with a request path and then sending a Response signal on that path, and it records
 * each bound table. Because this exchange is asynchronous, tests wait on the recorded bindings
 * with the QTRY_ macros, and init resets the fake between test functions.
 */
#include "fakes/private_session_bus.h"
#include "fakes/recording_log_sink.h"
#include "platform/portal/portal_hotkey_backend.h"
#include "platform/portal/portal_request.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QTest>

using namespace velkin;

namespace {

// Session handle the fake returns from CreateSession; a BindShortcuts call for any other handle is
// left unhandled, and the activation tests send Activated with it to pose as the backend's
// session.
const QString sessionPath = QStringLiteral("/org/freedesktop/portal/desktop/session/1_1/velkin");

// What BindShortcuts was given for one shortcut.
struct BoundShortcut
{
    // Shortcut id as sent in the shortcut array, e.g. "capture-area" for the action numbered 2 in
    // names().
    QString id;
    // The shortcut's "description" property.
    QString description;
    // The shortcut's "preferred_trigger" property, in the form triggerFor produces, e.g.
    // "ALT+SHIFT+4".
    QString trigger;

    // Member-wise comparison, so QCOMPARE on whole lists and QList::contains can match recorded
    // shortcuts.
    friend bool operator==(const BoundShortcut &, const BoundShortcut &) = default;
};

// The GlobalShortcuts side of a desktop portal, on a bus of the test's own:
// answers CreateSession and BindShortcuts through request objects as the
// real portal does, and records every binding.
class FakeShortcutsPortal : public QDBusVirtualObject
{
public:
    // One entry per BindShortcuts call, in call order; each entry lists the shortcuts in the order
    // the call sent them. init clears it before every test function.
    QList<QList<BoundShortcut>> bindings;
    // Incremented for each CreateSession the fake answers, whatever response code it then sends.
    int sessions = 0;
    // A portal of a desktop without global shortcuts, or one that says no.
    bool offersShortcuts = true;
    // Code sent in the Response signal for CreateSession; the tests use 2 for a desktop that
    // refuses the session, while BindShortcuts is always answered with 0.
    uint sessionResponse = 0;

    // Returns empty introspection data; calls are routed by handleMessage alone.
    QString introspect(const QString &) const override { return {}; }

    // Receives every message addressed to the registered object path. Returning false leaves the
    // message unhandled here, which is how a missing interface, a foreign session and unknown
    // members are all presented to the backend.
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        // With offersShortcuts cleared, GlobalShortcuts calls are treated like any other
        // interface's, so the backend meets a portal without that interface.
        if (message.interface() != QLatin1String("org.freedesktop.portal.GlobalShortcuts") || !offersShortcuts)
            return false;
        QVariantMap results;
        uint answer = 0;
        QVariantMap options;
        if (message.member() == QLatin1String("CreateSession")) {
            ++sessions;
            // CreateSession's first argument is its options map, which holds the handle_token the
            // request path is built from.
            options = qdbus_cast<QVariantMap>(message.arguments().at(0));
            // The backend learns its session handle from this result entry.
            results.insert(QStringLiteral("session_handle"), sessionPath);
            answer = sessionResponse;
        } else if (message.member() == QLatin1String("BindShortcuts")) {
            // Arguments are the session handle, the shortcut array, a parent window and the
            // options; only the handle handed out by CreateSession is accepted.
            if (message.arguments().at(0).value<QDBusObjectPath>().path() != sessionPath)
                return false;
            QList<BoundShortcut> bound;
            // The shortcut array arrives still marshalled, so it is walked element by element,
            // each element being a structure of an id and a property map.
            const QDBusArgument shortcuts = message.arguments().at(1).value<QDBusArgument>();
            shortcuts.beginArray();
            while (!shortcuts.atEnd()) {
                QString id;
                QVariantMap properties;
                shortcuts.beginStructure();
                shortcuts >> id >> properties;
                shortcuts.endStructure();
                bound.append(
                    {id, properties.value("description").toString(), properties.value("preferred_trigger").toString()});
            }
            shortcuts.endArray();
            // Recorded before any reply is sent, so the table is already in bindings when the
            // backend receives its Response.
            bindings.append(bound);
            options = qdbus_cast<QVariantMap>(message.arguments().at(3));
        } else {
            return false;
        }
        // Builds the request path from the caller's bus name and its handle_token, as
        // PortalRequest does for the backend, so the Response signal is sent on the path the
        // backend expects.
        const QString request = PortalRequest::requestPath(message.service(), options.value("handle_token").toString());
        // The method reply carries only the request path; the outcome follows separately as a
        // signal, as with a real portal.
        connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(request))));
        QDBusMessage response
            = QDBusMessage::createSignal(request, QStringLiteral("org.freedesktop.portal.Request"), "Response");
        // Response carries a uint code and a results map; for BindShortcuts the map stays empty.
        response << answer << results;
        connection.send(response);
        // Tells Qt the message was handled here.
        return true;
    }
};

} // namespace

// Registers BoundShortcut with Qt's meta-type system so it can be held in a QVariant.
Q_DECLARE_METATYPE(BoundShortcut)

// Global hot keys through a GlobalShortcuts portal: what gets bound, when it
// is bound again, and which presses come through.
class TestPortalHotkeyBackend : public QObject
{
    Q_OBJECT

private:
    // Private bus for the whole test class; nothing but the fake portal is registered on it.
    PrivateSessionBus m_bus;
    // Address from start(), shared by the "app" and "portal" connections.
    QString m_address;
    // Registered by pointer in initTestCase, so one instance serves every test function and init
    // resets its switches.
    FakeShortcutsPortal m_portal;

    // First field of every HotkeyId the tests register; presses must come back with it unchanged.
    static constexpr quint32 signature = 0x56534e50;
    // Key codes whose triggers the tests expect to read 3, 4, 5 and F1, e.g. key4 with Alt and
    // Shift gives "ALT+SHIFT+4".
    static constexpr quint32 key3 = 20, key4 = 21, key5 = 23, keyF1 = 122;
    // Modifiers shared by the three keys of the bound table.
    const quint32 altShift = ShortcutModifier::alt | ShortcutModifier::shift;

    // Maps the second field of a HotkeyId (1, 2 or 3) to the shortcut id and description the
    // backend binds; id 9, which is missing here, is refused later together with key 200.
    static QHash<quint32, PortalHotkeyBackend::ActionName> names()
    {
        return {{1, {"capture-screen", "Capture the full screen"}}, {2, {"capture-area", "Capture an area"}},
            {3, {"capture-window", "Capture a window"}}};
    }

    // connectToBus with a name reuses an existing connection of that name, so repeated calls share
    // one connection until cleanupTestCase disconnects it.
    QDBusConnection appBus() { return QDBusConnection::connectToBus(m_address, QStringLiteral("app")); }
    QDBusConnection portalBus() { return QDBusConnection::connectToBus(m_address, QStringLiteral("portal")); }

    // Sends Activated from the portal's connection and object path, as the portal would; only the
    // session handle and shortcut id vary between calls.
    void activate(const QString &session, const QString &id)
    {
        QDBusMessage signal = QDBusMessage::createSignal(PortalRequest::objectPath,
            QStringLiteral("org.freedesktop.portal.GlobalShortcuts"), QStringLiteral("Activated"));
        // Arguments in the order GlobalShortcuts' Activated uses: session handle, shortcut id, a
        // timestamp (0 here) and an options map.
        signal << QVariant::fromValue(QDBusObjectPath(session)) << id << qulonglong(0) << QVariantMap();
        portalBus().send(signal);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A bus that starts nothing on demand: only the fake portal is on it.
        m_address = m_bus.start();
        QVERIFY(!m_address.isEmpty());
        QVERIFY(portalBus().isConnected());
        // Takes the portal's well-known name on the private bus, so the backend's calls reach the
        // fake.
        QVERIFY(portalBus().registerService(PortalRequest::service));
        // Every call to the portal's object path is then passed to m_portal.handleMessage.
        QVERIFY(portalBus().registerVirtualObject(PortalRequest::objectPath, &m_portal));
    }

    void cleanupTestCase()
    {
        // Both named connections are dropped before the bus daemon stops.
        QDBusConnection::disconnectFromBus(QStringLiteral("app"));
        QDBusConnection::disconnectFromBus(QStringLiteral("portal"));
        m_bus.stop();
    }

    void init()
    {
        // A binding the previous function's backend sent may still be on its way.
        QTest::qWait(50);
        // Cleared only after the wait, so a late binding from the previous function is thrown away
        // rather than counted here.
        m_portal.bindings.clear();
        // The tests that switch the portal off or make it refuse must not affect later functions.
        m_portal.offersShortcuts = true;
        m_portal.sessionResponse = 0;
    }

    // Maps a key code and modifier mask to the portal trigger text. Modifiers always come out in
    // the order CTRL, ALT, SHIFT, LOGO, and key code 200 has no trigger, which gives an empty
    // string.
    void triggers_data()
    {
        QTest::addColumn<quint32>("keyCode");
        QTest::addColumn<quint32>("modifiers");
        QTest::addColumn<QString>("trigger");
        QTest::newRow("digit") << key4 << quint32(ShortcutModifier::alt | ShortcutModifier::shift)
                               << QStringLiteral("ALT+SHIFT+4");
        QTest::newRow("all modifiers in order")
            << quint32(0) << quint32(ShortcutModifier::all) << QStringLiteral("CTRL+ALT+SHIFT+LOGO+a");
        QTest::newRow("punctuation") << quint32(44) << quint32(ShortcutModifier::control)
                                     << QStringLiteral("CTRL+slash");
        QTest::newRow("function key alone") << keyF1 << quint32(0) << QStringLiteral("F1");
        QTest::newRow("arrow") << quint32(126) << quint32(ShortcutModifier::super) << QStringLiteral("LOGO+Up");
        QTest::newRow("key outside the table") << quint32(200) << quint32(ShortcutModifier::shift) << QString();
    }

    void triggers()
    {
        QFETCH(quint32, keyCode);
        QFETCH(quint32, modifiers);
        QFETCH(QString, trigger);
        // triggerFor is static, so the mapping is checked without a bus.
        QCOMPARE(PortalHotkeyBackend::triggerFor(keyCode, modifiers), trigger);
    }

    // A table registered key by key is bound once, as a whole; a change
    // binds the new whole table.
    void bindsTheTableAndRebindsAfterAChange()
    {
        // Nothing beyond registerHotkey is called; the session and the binding follow from the
        // registrations.
        PortalHotkeyBackend backend(appBus(), names());
        const auto screen = backend.registerHotkey(key3, altShift, {signature, 1});
        const auto area = backend.registerHotkey(key4, altShift, {signature, 2});
        const auto window = backend.registerHotkey(key5, altShift, {signature, 3});
        // Each registration returns status 0 and a non-zero ref straight away, before the portal
        // has answered.
        for (const auto &registration : {screen, area, window}) {
            QCOMPARE(registration.status, 0);
            QVERIFY(registration.ref != 0);
        }
        // Three registrations made in a row lead to one BindShortcuts call that carries all three,
        // not to three calls.
        QTRY_COMPARE(m_portal.bindings.size(), 1);
        const QList<BoundShortcut> expected {
            {"capture-screen", "Capture the full screen", "ALT+SHIFT+3"},
            {"capture-area", "Capture an area", "ALT+SHIFT+4"},
            {"capture-window", "Capture a window", "ALT+SHIFT+5"},
        };
        // The comparison is list equality, so order counts; here registration order and id order
        // agree.
        QCOMPARE(m_portal.bindings.first(), expected);

        // The recorder gave the area a new key.
        backend.unregisterHotkey(area.ref);
        // Id 2 is registered again on CTRL+F1 after being unregistered, and the next binding is
        // again the whole table of three.
        QVERIFY(backend.registerHotkey(keyF1, ShortcutModifier::control, {signature, 2}).ref != 0);
        QTRY_COMPARE(m_portal.bindings.size(), 2);
        // Checked by membership, since the position of the changed entry is not pinned.
        QVERIFY(m_portal.bindings.last().contains(BoundShortcut {"capture-area", "Capture an area", "CTRL+F1"}));
        QCOMPARE(m_portal.bindings.last().size(), 3);

        // Keys without a name are refused, and not bound.
        QCOMPARE(backend.registerHotkey(200, 0, {signature, 9}).status, 1);
        // Gives a binding that should not come time to arrive before the count is checked.
        QTest::qWait(50);
        QCOMPARE(m_portal.bindings.size(), 2);
    }

    void activationsBecomePresses()
    {
        // A press reaches the callback as the HotkeyId that was registered, looked up through the
        // shortcut id in Activated.
        PortalHotkeyBackend backend(appBus(), names());
        QList<HotkeyId> pressed;
        backend.setPressedCallback([&pressed](HotkeyId id) { pressed.append(id); });
        backend.registerHotkey(key4, altShift, {signature, 2});
        const auto window = backend.registerHotkey(key5, altShift, {signature, 3});
        // Activations are sent only after the table is bound, so the session already exists.
        QTRY_COMPARE(m_portal.bindings.size(), 1);

        activate(sessionPath, QStringLiteral("capture-window"));
        // Only capture-window, registered as id 3, has been pressed.
        QTRY_COMPARE(pressed, (QList<HotkeyId> {HotkeyId {signature, 3}}));
        // Another session's shortcut, an unknown one, and one no longer registered: nothing.
        activate(QStringLiteral("/org/freedesktop/portal/desktop/session/1_1/other"), QStringLiteral("capture-area"));
        activate(sessionPath, QStringLiteral("capture-everything"));
        backend.unregisterHotkey(window.ref);
        activate(sessionPath, QStringLiteral("capture-window"));
        activate(sessionPath, QStringLiteral("capture-area"));
        // Of the four activations sent above, only the last counts: it is capture-area in our
        // session while still registered. So pressed ends with two entries, id 2 last.
        QTRY_COMPARE(pressed.size(), 2);
        QCOMPARE(pressed.last(), (HotkeyId {signature, 2}));
    }

    // Where the desktop has no global shortcuts for us, that is learnt from
    // its answer: one log line naming the commands to bind instead, and the
    // app told once, also when it asks after the answer came.
    void missingShortcutsAreReported_data()
    {
        // Three ways to be without shortcuts: a connection to no bus, a portal that leaves
        // GlobalShortcuts unhandled, and a CreateSession answered with code 2. reason is the start
        // of the log text after the fixed prefix.
        QTest::addColumn<bool>("withBus");
        QTest::addColumn<bool>("offersShortcuts");
        QTest::addColumn<uint>("sessionResponse");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no bus") << false << true << 0u << "no shortcut session (no D-Bus session bus)";
        // Only the start of the reason is fixed here, because the error text inside the
        // parentheses comes from the bus.
        QTest::newRow("portal without GlobalShortcuts") << true << false << 0u << "no shortcut session (";
        QTest::newRow("desktop refuses the session") << true << true << 2u << "the desktop refused a shortcut session";
    }

    void missingShortcutsAreReported()
    {
        QFETCH(bool, withBus);
        QFETCH(bool, offersShortcuts);
        QFETCH(uint, sessionResponse);
        QFETCH(QString, reason);
        m_portal.offersShortcuts = offersShortcuts;
        m_portal.sessionResponse = sessionResponse;
        RecordingLogSink log;
        // A QDBusConnection made by name for a connection that was never opened is not connected,
        // so it stands in for a missing session bus.
        PortalHotkeyBackend backend(withBus ? appBus() : QDBusConnection(QStringLiteral("velkin-no-bus")), names());
        int unavailable = 0;
        backend.setUnavailableCallback([&unavailable] { ++unavailable; });
        // The registration is still accepted with status 0; the unavailability is only reported
        // later, through the callback.
        QCOMPARE(backend.registerHotkey(key4, altShift, {signature, 2}).status, 0);
        QTRY_COMPARE(unavailable, 1);
        // Exactly one log line, whichever way the failure came about.
        QCOMPARE(log.lines().size(), 1);
        QVERIFY2(log.lines().first().startsWith("VelkinSnap: global hot keys unavailable: " + reason),
            qPrintable(log.lines().first()));
        QVERIFY(log.lines().first().endsWith(
            "; bind \"velkin-snap capture area|window|screen\" in the desktop's keyboard settings"));
        // With no session, nothing is bound.
        QVERIFY(m_portal.bindings.isEmpty());

        int late = 0;
        // A callback set after the answer is called at once, inside the setter, which is why late
        // is already 1 without a wait; the first callback is not called again.
        backend.setUnavailableCallback([&late] { ++late; });
        QCOMPARE(late, 1);
        // Gives any repeated report time to arrive before the counts are checked.
        QTest::qWait(50);
        QCOMPARE(unavailable, 1);
        QCOMPARE(log.lines().size(), 1);
    }

    // With a working portal the unavailable callback stays silent, at least until the binding has
    // arrived.
    void portalWithShortcutsIsNotReportedMissing()
    {
        PortalHotkeyBackend backend(appBus(), names());
        bool unavailable = false;
        backend.setUnavailableCallback([&unavailable] { unavailable = true; });
        backend.registerHotkey(key4, altShift, {signature, 2});
        QTRY_COMPARE(m_portal.bindings.size(), 1);
        QVERIFY(!unavailable);
    }
};

QTEST_GUILESS_MAIN(TestPortalHotkeyBackend)
#include "test_portal_hotkey_backend.moc"
