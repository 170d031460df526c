#pragma once

#include "capture/capture_mode.h"
#include "platform/hotkey_backend.h"
#include "shortcuts/shortcut.h"

#include <QList>
#include <QMap>
#include <QObject>

#include <functional>

namespace velkin {

// Turns the shortcut table into global hot keys and a pressed hot key back
// into its capture mode. Main thread only.
class HotkeyManager : public QObject
{
    Q_OBJECT

public:
    // Every registration carries this signature ('VSNP', first character in
    // the most significant byte) and the capture mode's number as its number.
    static constexpr quint32 signature = (quint32('V') << 24) | (quint32('S') << 16) | (quint32('N') << 8) | 'P';

    using ShortcutTable = QMap<CaptureMode, Shortcut>;
    using Handler = std::function<void(CaptureMode)>;

    // `backend` is not owned and must outlive the manager; nullptr: no hot keys.
    explicit HotkeyManager(HotkeyBackend *backend, QObject *parent = nullptr);
    ~HotkeyManager() override;

    // Only before install().
    void setBackend(HotkeyBackend *backend) { m_backend = backend; }

    // Sets the handler of pressed hot keys and starts listening for them.
    void install(Handler handler);

    // Replaces every registration by the table's. A combination the system
    // refuses is logged and left out; the others still register.
    void registerShortcuts(const ShortcutTable &table);

    void unregisterAll();

    // The modes whose registration succeeded.
    QList<CaptureMode> registeredModes() const { return m_hotKeyRefs.keys(); }

private:
    void hotkeyPressed(HotkeyId id);

    HotkeyBackend *m_backend = nullptr;
    Handler m_handler;
    QMap<CaptureMode, HotkeyBackend::Ref> m_hotKeyRefs;
    bool m_installed = false;
};

using ShortcutTable = HotkeyManager::ShortcutTable;

} // namespace velkin
