#pragma once

#include "shortcuts/hotkey_manager.h"

namespace velkin {

class ShortcutStore;

// Connects the shortcut table to the global hot keys, in this order: install
// `handler` for pressed keys, register the current table, re-register after
// every change of the table, and drop every registration while a new shortcut
// is being recorded (registering the current table again afterwards).
// The store's callbacks hold neither object alive and do nothing once either
// is gone.
void wireHotkeys(HotkeyManager *hotkeys, ShortcutStore *shortcuts, HotkeyManager::Handler handler);

} // namespace velkin
