#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

class QKeyEvent;

namespace velkin {

// Shortcuts store keys as virtual key codes: the position of a key on a US
// keyboard, whatever the active layout. X11 speaks in keysyms (which Qt also
// reports as a key event's native virtual key there), so this table maps
// between the two. It covers letters, digits, US punctuation, F1-F12, the
// arrows and the editing keys.

// The keysym the key produces without modifiers on a US layout.
std::optional<quint32> keysymForKeyCode(quint32 keyCode);

// The key that produces `keysym`, with or without Shift, on a US layout.
std::optional<quint32> keyCodeForKeysym(quint32 keysym);

// The keysym of a key event: its native one, or the Qt key when the platform
// gives none and the key is a Latin-1 character (Qt's code for those is the
// keysym). 0 when neither says.
quint32 keysymForEvent(const QKeyEvent &event);

// The virtual key code of a key event; none for keys outside the table.
std::optional<quint32> keyCodeForEvent(const QKeyEvent &event);

// Qt's key for a virtual key code (Qt::Key_4, Qt::Key_F5, Qt::Key_Left...);
// 0 for keys outside the table.
int qtKeyForKeyCode(quint32 keyCode);

// The character a keysym stands for; empty for keysyms without one (function
// and control keys).
QString textForKeysym(quint32 keysym);

} // namespace velkin
