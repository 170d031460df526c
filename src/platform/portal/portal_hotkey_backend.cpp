/*
 * Offers global hot keys through the desktop portal's GlobalShortcuts interface. The constructor
 * opens a session, and registerHotkey turns each key code and modifier mask into a portal trigger
 * string and stores it. The whole stored set is then sent in one BindShortcuts call once the
 * session exists. Registrations made in one event-loop turn are merged by a zero-delay timer, and
 * bindings stored before the session answers are sent from that answer. Activated signals are
 * matched back to a stored binding by shortcut id and passed to the pressed callback; a failed or
 * refused session marks the backend unavailable.
 */
#include "platform/portal/portal_hotkey_backend.h"

#include "platform/key_codes.h"
#include "platform/portal/portal_request.h"
#include "support/log.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QTimer>

namespace velkin {

namespace {

const QString shortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");

// One entry of BindShortcuts' a(sa{sv}).
struct PortalShortcut
{
    QString id;
    QVariantMap properties;
};

} // namespace

} // namespace velkin

// Must sit outside any namespace; it lets QVariant and QDBusArgument carry a PortalShortcut.
Q_DECLARE_METATYPE(velkin::PortalShortcut)

namespace velkin {

namespace {

// Marshals one shortcut as the D-Bus structure (sa{sv}): the id string, then the property map. The
// reader below mirrors the same order.
QDBusArgument &operator<<(QDBusArgument &argument, const PortalShortcut &shortcut)
{
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, PortalShortcut &shortcut)
{
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

// Key names of the shortcut format (xkb keysym names) for the keys of the
// key table that are not letters or digits.
QString keysymName(quint32 keysym)
{
    // Letters and digits are named by the character itself: keysym 0x76 gives "v".
    if ((keysym >= 'a' && keysym <= 'z') || (keysym >= '0' && keysym <= '9'))
        return QString(QChar(char16_t(keysym)));
    // 0xffc3 is 0xffbe + 5, which gives "F6".
    if (keysym >= 0xffbe && keysym <= 0xffc9) // F1 to F12
        return QStringLiteral("F%1").arg(keysym - 0xffbe + 1);
    static const QHash<quint32, QString> names {
        {0x20, QStringLiteral("space")},
        {0x27, QStringLiteral("apostrophe")},
        {0x2c, QStringLiteral("comma")},
        {0x2d, QStringLiteral("minus")},
        {0x2e, QStringLiteral("period")},
        {0x2f, QStringLiteral("slash")},
        {0x3b, QStringLiteral("semicolon")},
        {0x3d, QStringLiteral("equal")},
        {0x5b, QStringLiteral("bracketleft")},
        {0x5c, QStringLiteral("backslash")},
        {0x5d, QStringLiteral("bracketright")},
        {0x60, QStringLiteral("grave")},
        {0xff08, QStringLiteral("BackSpace")},
        {0xff09, QStringLiteral("Tab")},
        {0xff0d, QStringLiteral("Return")},
        {0xff1b, QStringLiteral("Escape")},
        {0xff50, QStringLiteral("Home")},
        {0xff51, QStringLiteral("Left")},
        {0xff52, QStringLiteral("Up")},
        {0xff53, QStringLiteral("Right")},
        {0xff54, QStringLiteral("Down")},
        {0xff55, QStringLiteral("Prior")},
        {0xff56, QStringLiteral("Next")},
        {0xff57, QStringLiteral("End")},
        {0xff63, QStringLiteral("Insert")},
        {0xffff, QStringLiteral("Delete")},
    };
    // Empty for a keysym without a name, which triggerFor treats as a key that cannot be bound.
    return names.value(keysym);
}

} // namespace

PortalHotkeyBackend::PortalHotkeyBackend(QDBusConnection bus, QHash<quint32, ActionName> names, QObject *parent)
    : QObject(parent)
    , m_bus(std::move(bus))
    , m_names(std::move(names))
{
    // Registered before any call or signal needs to marshal the shortcut list.
    qDBusRegisterMetaType<PortalShortcut>();
    qDBusRegisterMetaType<QList<PortalShortcut>>();
    m_bus.connect(PortalRequest::service, PortalRequest::objectPath, shortcutsInterface, QStringLiteral("Activated"),
        this, SLOT(onActivated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
    createSession();
}

QString PortalHotkeyBackend::triggerFor(quint32 keyCode, quint32 modifierMask)
{
    const auto keysym = keysymForKeyCode(keyCode);
    // A key code outside the key table, or one whose keysym has no name here, gives an empty
    // trigger.
    const QString key = keysym ? keysymName(*keysym) : QString();
    if (key.isEmpty())
        return {};
    // Modifiers always come in the fixed order CTRL, ALT, SHIFT, LOGO before the key: key code 9
    // ('v') with control and shift gives "CTRL+SHIFT+v".
    QStringList parts;
    if (modifierMask & ShortcutModifier::control)
        parts << QStringLiteral("CTRL");
    if (modifierMask & ShortcutModifier::alt)
        parts << QStringLiteral("ALT");
    if (modifierMask & ShortcutModifier::shift)
        parts << QStringLiteral("SHIFT");
    if (modifierMask & ShortcutModifier::super)
        parts << QStringLiteral("LOGO");
    parts << key;
    return parts.join(QLatin1Char('+'));
}

void PortalHotkeyBackend::setPressedCallback(PressedCallback callback)
{
    m_pressed = std::move(callback);
}

void PortalHotkeyBackend::setUnavailableCallback(std::function<void()> callback)
{
    m_unavailable = std::move(callback);
    // A callback set after the session has already failed is still told, at once.
    if (m_isUnavailable && m_unavailable)
        m_unavailable();
}

void PortalHotkeyBackend::becomeUnavailable(const QString &reason)
{
    logLine(QStringLiteral("VelkinSnap: global hot keys unavailable: ") + reason
        + QStringLiteral("; bind \"velkin-snap capture area|window|screen\" in the desktop's keyboard settings"));
    m_isUnavailable = true;
    if (m_unavailable)
        m_unavailable();
}

HotkeyBackend::Registration PortalHotkeyBackend::registerHotkey(quint32 keyCode, quint32 modifierMask, HotkeyId id)
{
    const QString trigger = triggerFor(keyCode, modifierMask);
    // Status 1 and no handle: the key has no trigger that the portal's format can express.
    if (trigger.isEmpty())
        return {1, 0};
    const Ref ref = m_nextRef++;
    m_bindings.insert(ref, Binding {id, trigger});
    // Bindings are sent as a whole set, so every change schedules a full BindShortcuts call again.
    scheduleBinding();
    return {0, ref};
}

void PortalHotkeyBackend::unregisterHotkey(Ref ref)
{
    if (m_bindings.remove(ref) > 0)
        scheduleBinding();
}

QString PortalHotkeyBackend::shortcutIdFor(HotkeyId id) const
{
    const auto name = m_names.constFind(id.number);
    // Without a configured name, the id comes from the number: number 7 gives "hotkey-7".
    return name != m_names.cend() ? name->id : QStringLiteral("hotkey-%1").arg(id.number);
}

void PortalHotkeyBackend::createSession()
{
    auto *request = new PortalRequest(m_bus, this);
    connect(request, &PortalRequest::callFailed, this, [this, request](const QString &error) {
        request->deleteLater();
        // A portal without GlobalShortcuts answers the call with an error.
        becomeUnavailable(QStringLiteral("no shortcut session (") + error + ')');
    });
    connect(request, &PortalRequest::responded, this, [this, request](uint response, const QVariantMap &results) {
        request->deleteLater();
        const QVariant handle = results.value(QStringLiteral("session_handle"));
        // Documented as a string, but some portals send an object path.
        m_session = handle.userType() == qMetaTypeId<QDBusObjectPath>() ? handle.value<QDBusObjectPath>().path()
                                                                        : handle.toString();
        // A nonzero response means the desktop refused or cancelled the request. An empty handle
        // leaves no session to bind against, so both cases make the backend unavailable.
        if (response != 0 || m_session.isEmpty()) {
            m_session.clear();
            becomeUnavailable(QStringLiteral("the desktop refused a shortcut session"));
            return;
        }
        // Keys registered while the session was pending were not bound by scheduleBinding, which
        // needs a session, so they are bound here.
        if (!m_bindings.isEmpty())
            bind();
    });
    QDBusMessage call = QDBusMessage::createMethodCall(
        PortalRequest::service, PortalRequest::objectPath, shortcutsInterface, QStringLiteral("CreateSession"));
    // handle_token names the request whose Response carries the answer; session_handle_token names
    // the session to be created.
    call << QVariantMap {
        {QStringLiteral("handle_token"), request->token()},
        {QStringLiteral("session_handle_token"), PortalRequest::newToken()},
    };
    request->send(call);
}

void PortalHotkeyBackend::scheduleBinding()
{
    // A table is registered key by key: bound once, when the last is in.
    if (m_bindingScheduled)
        return;
    m_bindingScheduled = true;
    // The zero-delay timer fires after the current event-loop turn, so a table of many keys
    // registered in a row gives a single BindShortcuts call.
    QTimer::singleShot(0, this, [this] {
        m_bindingScheduled = false;
        // While nothing is registered (the recorder listens) the desktop keeps
        // the last binding; presses of unknown keys are dropped meanwhile.
        if (!m_session.isEmpty() && !m_bindings.isEmpty())
            bind();
    });
}

void PortalHotkeyBackend::bind()
{
    QList<PortalShortcut> shortcuts;
    for (const Binding &binding : std::as_const(m_bindings)) {
        const auto name = m_names.constFind(binding.id.number);
        shortcuts.append(PortalShortcut {shortcutIdFor(binding.id),
            {
                {QStringLiteral("description"), name != m_names.cend() ? name->description : shortcutIdFor(binding.id)},
                {QStringLiteral("preferred_trigger"), binding.trigger},
            }});
    }
    auto *request = new PortalRequest(m_bus, this);
    connect(request, &PortalRequest::callFailed, this, [request](const QString &error) {
        request->deleteLater();
        logLine(QStringLiteral("VelkinSnap: global hot keys not bound: ") + error);
    });
    connect(request, &PortalRequest::responded, this, [request](uint response, const QVariantMap &) {
        request->deleteLater();
        if (response != 0)
            logLine(QStringLiteral("VelkinSnap: global hot keys not bound: the desktop refused them"));
    });
    QDBusMessage call = QDBusMessage::createMethodCall(
        PortalRequest::service, PortalRequest::objectPath, shortcutsInterface, QStringLiteral("BindShortcuts"));
    // The arguments are the session handle as an object path, the shortcut list, an empty parent
    // window identifier, and the options with this request's handle token.
    call << QVariant::fromValue(QDBusObjectPath(m_session)) << QVariant::fromValue(shortcuts) << QString()
         << QVariantMap {{QStringLiteral("handle_token"), request->token()}};
    request->send(call);
}

void PortalHotkeyBackend::onActivated(
    const QDBusObjectPath &session, const QString &shortcutId, qulonglong, const QVariantMap &)
{
    // Activations from another session, or arriving while no callback is set, are dropped.
    if (session.path() != m_session || !m_pressed)
        return;
    for (const Binding &binding : std::as_const(m_bindings)) {
        // The first binding whose derived id matches wins. A shortcut id that no binding has, as
        // after unregistering, is dropped.
        if (shortcutIdFor(binding.id) == shortcutId) {
            m_pressed(binding.id);
            return;
        }
    }
}

} // namespace velkin
