#pragma once

#include <QString>
#include <QtGlobal>

namespace velkin {

// Modifier bits of a shortcut. The encoding is the one the stored table has
// always used; no other bits are ever set.
namespace CarbonModifier {
constexpr quint32 command = 0x100;
constexpr quint32 shift = 0x200;
constexpr quint32 option = 0x800;
constexpr quint32 control = 0x1000;
constexpr quint32 all = command | shift | option | control;
} // namespace CarbonModifier

// One keyboard shortcut: a key by its virtual key code (its position, not its
// character), the modifiers held with it, and the text shown for the key.
struct Shortcut
{
    quint32 keyCode = 0;
    quint32 carbonModifiers = 0;
    QString keyLabel;

    bool operator==(const Shortcut &other) const = default;
};

} // namespace velkin
