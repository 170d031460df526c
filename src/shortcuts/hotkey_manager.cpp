/*
 * Registers one global hot key per capture mode through a platform backend and turns a press back
 * into a call of the installed handler. install sets the backend's callback; registerShortcuts
 * drops the old registrations and keeps the refs of those that succeed, which unregisterAll and
 * the destructor release. A press is queued on the event loop before the handler runs.
 */
#include "shortcuts/hotkey_manager.h"

#include "support/log.h"

#include <QMetaObject>
#include <QPointer>

namespace velkin {

HotkeyManager::HotkeyManager(HotkeyBackend *backend, QObject *parent)
    : QObject(parent)
    , m_backend(backend)
{
}

HotkeyManager::~HotkeyManager()
{
    unregisterAll();
    // The callback is cleared only if install set it, so the backend stops calling into this
    // manager.
    if (m_backend && m_installed)
        m_backend->setPressedCallback({});
}

void HotkeyManager::install(Handler handler)
{
    m_handler = std::move(handler);
    if (!m_backend)
        return;
    m_installed = true;
    // Through the QPointer, a press delivered after the manager is destroyed does nothing.
    QPointer<HotkeyManager> self(this);
    m_backend->setPressedCallback([self](HotkeyId id) {
        if (self)
            self->hotkeyPressed(id);
    });
}

void HotkeyManager::registerShortcuts(const ShortcutTable &table)
{
    unregisterAll();
    if (!m_backend)
        return;
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        // The mode's number travels in the id so hotkeyPressed can map the press back to its mode.
        const HotkeyId id {signature, captureModeNumber(it.key())};
        const HotkeyBackend::Registration registration
            = m_backend->registerHotkey(it.value().keyCode, it.value().modifierMask, id);
        // Only a zero status with a non-zero ref counts as success, and only then is the ref kept
        // for unregistering.
        if (registration.status == 0 && registration.ref != 0) {
            m_hotKeyRefs.insert(it.key(), registration.ref);
        } else {
            logLine(QStringLiteral("VelkinSnap: hotkey registration failed (status %1)").arg(registration.status));
        }
    }
}

void HotkeyManager::unregisterAll()
{
    if (m_backend) {
        for (HotkeyBackend::Ref ref : std::as_const(m_hotKeyRefs))
            m_backend->unregisterHotkey(ref);
    }
    m_hotKeyRefs.clear();
}

void HotkeyManager::hotkeyPressed(HotkeyId id)
{
    // The signature is not compared: the backend delivers only our own keys.
    const std::optional<CaptureMode> mode = captureModeFromNumber(id.number);
    if (!mode)
        return;
    // Answer the key event now; the capture runs on a later turn of the loop.
    QMetaObject::invokeMethod(
        this,
        [this, pressed = *mode] {
            if (m_handler)
                m_handler(pressed);
        },
        Qt::QueuedConnection);
}

} // namespace velkin
