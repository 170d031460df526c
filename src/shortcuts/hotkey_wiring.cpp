#include "shortcuts/hotkey_wiring.h"

#include "shortcuts/shortcut_store.h"

#include <QPointer>

namespace velkin {

void wireHotkeys(HotkeyManager *hotkeys, ShortcutStore *shortcuts, HotkeyManager::Handler handler)
{
    hotkeys->install(std::move(handler));
    hotkeys->registerShortcuts(shortcuts->shortcuts());

    const QPointer<HotkeyManager> weakHotkeys(hotkeys);
    const QPointer<ShortcutStore> weakShortcuts(shortcuts);
    shortcuts->setOnChange([weakHotkeys, weakShortcuts] {
        if (weakHotkeys && weakShortcuts)
            weakHotkeys->registerShortcuts(weakShortcuts->shortcuts());
    });
    shortcuts->setOnSuspend([weakHotkeys, weakShortcuts](bool suspend) {
        if (!weakHotkeys || !weakShortcuts)
            return;
        if (suspend)
            weakHotkeys->unregisterAll();
        else
            weakHotkeys->registerShortcuts(weakShortcuts->shortcuts());
    });
}

} // namespace velkin
