#pragma once

#include "platform/hotkey_backend.h"

#include <QString>
#include <QtGlobal>

namespace velkin {

// One keyboard shortcut: a key by its virtual key code (its position, not its
// character), the modifiers held with it, and the text shown for the key.
struct Shortcut
{
    quint32 keyCode = 0;
    quint32 modifierMask = 0;
    QString keyLabel;

    bool operator==(const Shortcut &other) const = default;
};

} // namespace velkin
