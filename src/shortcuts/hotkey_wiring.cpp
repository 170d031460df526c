/*
 * Binds a hot key manager to a shortcut store so the registered hot keys follow the store's table
 * and pause while a shortcut is being recorded.
 */
#include "shortcuts/hotkey_wiring.h"

#include "shortcuts/shortcut_store.h"

namespace velkin {

void wireHotkeys(HotkeyManager *hotkeys, ShortcutStore *shortcuts, HotkeyManager::Handler handler)
{
    hotkeys->install(std::move(handler));
    hotkeys->registerShortcuts(shortcuts->shortcuts());

    // The manager is the context: once it is gone, these do nothing.
    QObject::connect(shortcuts, &ShortcutStore::shortcutsChanged, hotkeys,
        [hotkeys, shortcuts] { hotkeys->registerShortcuts(shortcuts->shortcuts()); });
    // Resuming registers the table afresh, since suspending released every ref.
    QObject::connect(shortcuts, &ShortcutStore::suspendRequested, hotkeys, [hotkeys, shortcuts](bool suspend) {
        if (suspend)
            hotkeys->unregisterAll();
        else
            hotkeys->registerShortcuts(shortcuts->shortcuts());
    });
}

} // namespace velkin
