/*
 * Maps stored virtual key codes to X keysyms and back through one fixed table, and from keysyms on
 * to Qt keys and to the text a keysym stands for. Every lookup is a linear scan of the table, and
 * a key code or keysym outside it gives no value. keyCodeForEvent chains keysymForEvent into
 * keyCodeForKeysym, and qtKeyForKeyCode starts from keysymForKeyCode.
 */
#include "platform/key_codes.h"

#include <QKeyEvent>

#include <array>

namespace velkin {

namespace {

struct KeyEntry
{
    quint32 keyCode;
    quint32 keysym; // without modifiers
    quint32 shiftedKeysym; // with Shift; 0 when it is the same key's keysym
};

// X keysym values (X11/keysymdef.h). Latin-1 keysyms equal their character.
namespace Keysym {
constexpr quint32 backSpace = 0xff08;
constexpr quint32 tab = 0xff09;
constexpr quint32 isoLeftTab = 0xfe20; // Shift+Tab
constexpr quint32 returnKey = 0xff0d;
constexpr quint32 escape = 0xff1b;
constexpr quint32 home = 0xff50;
constexpr quint32 left = 0xff51;
constexpr quint32 up = 0xff52;
constexpr quint32 right = 0xff53;
constexpr quint32 down = 0xff54;
constexpr quint32 pageUp = 0xff55;
constexpr quint32 pageDown = 0xff56;
constexpr quint32 end = 0xff57;
constexpr quint32 f1 = 0xffbe; // F2..F12 follow in order
constexpr quint32 deleteKey = 0xffff;
} // namespace Keysym

// Goes through unsigned char so that a character above 0x7f is not sign-extended into a huge
// value.
constexpr quint32 latin(char c)
{
    return static_cast<quint32>(static_cast<unsigned char>(c));
}

// clang-format off
constexpr auto keyTable = std::to_array<KeyEntry>({
    {0, latin('a'), latin('A')}, {1, latin('s'), latin('S')}, {2, latin('d'), latin('D')},
    {3, latin('f'), latin('F')}, {4, latin('h'), latin('H')}, {5, latin('g'), latin('G')},
    {6, latin('z'), latin('Z')}, {7, latin('x'), latin('X')}, {8, latin('c'), latin('C')},
    {9, latin('v'), latin('V')}, {11, latin('b'), latin('B')}, {12, latin('q'), latin('Q')},
    {13, latin('w'), latin('W')}, {14, latin('e'), latin('E')}, {15, latin('r'), latin('R')},
    {16, latin('y'), latin('Y')}, {17, latin('t'), latin('T')}, {31, latin('o'), latin('O')},
    {32, latin('u'), latin('U')}, {34, latin('i'), latin('I')}, {35, latin('p'), latin('P')},
    {37, latin('l'), latin('L')}, {38, latin('j'), latin('J')}, {40, latin('k'), latin('K')},
    {45, latin('n'), latin('N')}, {46, latin('m'), latin('M')},
    {18, latin('1'), latin('!')}, {19, latin('2'), latin('@')}, {20, latin('3'), latin('#')},
    {21, latin('4'), latin('$')}, {23, latin('5'), latin('%')}, {22, latin('6'), latin('^')},
    {26, latin('7'), latin('&')}, {28, latin('8'), latin('*')}, {25, latin('9'), latin('(')},
    {29, latin('0'), latin(')')},
    {24, latin('='), latin('+')}, {27, latin('-'), latin('_')}, {30, latin(']'), latin('}')},
    {33, latin('['), latin('{')}, {39, latin('\''), latin('"')}, {41, latin(';'), latin(':')},
    {42, latin('\\'), latin('|')}, {43, latin(','), latin('<')}, {44, latin('/'), latin('?')},
    {47, latin('.'), latin('>')}, {50, latin('`'), latin('~')},
    {49, latin(' '), 0}, {36, Keysym::returnKey, 0}, {48, Keysym::tab, Keysym::isoLeftTab},
    {51, Keysym::backSpace, 0}, {53, Keysym::escape, 0}, {117, Keysym::deleteKey, 0},
    {115, Keysym::home, 0}, {119, Keysym::end, 0}, {116, Keysym::pageUp, 0}, {121, Keysym::pageDown, 0},
    {123, Keysym::left, 0}, {124, Keysym::right, 0}, {126, Keysym::up, 0}, {125, Keysym::down, 0},
    {122, Keysym::f1 + 0, 0}, {120, Keysym::f1 + 1, 0}, {99, Keysym::f1 + 2, 0}, {118, Keysym::f1 + 3, 0},
    {96, Keysym::f1 + 4, 0}, {97, Keysym::f1 + 5, 0}, {98, Keysym::f1 + 6, 0}, {100, Keysym::f1 + 7, 0},
    {101, Keysym::f1 + 8, 0}, {109, Keysym::f1 + 9, 0}, {103, Keysym::f1 + 10, 0}, {111, Keysym::f1 + 11, 0},
});
// clang-format on

template <typename Predicate> const KeyEntry *findEntry(Predicate matches)
{
    // Returns the first matching entry in table order, so when two entries match, the earlier one
    // wins.
    for (const KeyEntry &entry : keyTable) {
        if (matches(entry))
            return &entry;
    }
    return nullptr;
}

} // namespace

std::optional<quint32> keysymForKeyCode(quint32 keyCode)
{
    if (const KeyEntry *entry = findEntry([keyCode](const KeyEntry &e) { return e.keyCode == keyCode; }))
        return entry->keysym;
    return std::nullopt;
}

std::optional<quint32> keyCodeForKeysym(quint32 keysym)
{
    // Entries whose shifted keysym is the same key's write 0 there, so a search for 0 would match
    // the space entry. 0 is also what keysymForEvent returns for an unknown key.
    if (keysym == 0)
        return std::nullopt;
    // Matching either column lets a shifted key event find its key: keysym 'A' (0x41) finds {0,
    // 'a', 'A'} and gives key code 0, and isoLeftTab gives the Tab key's 48.
    if (const KeyEntry *entry
        = findEntry([keysym](const KeyEntry &e) { return e.keysym == keysym || e.shiftedKeysym == keysym; }))
        return entry->keyCode;
    return std::nullopt;
}

quint32 keysymForEvent(const QKeyEvent &event)
{
    // A native key of 0 means the platform reported none; only then is Qt's key code used.
    if (event.nativeVirtualKey() != 0)
        return event.nativeVirtualKey();
    // Qt's key codes from 0x20 to 0xff equal the Latin-1 keysyms, so they pass through unchanged;
    // any other Qt code, such as a function key's, gives 0 here.
    if (event.key() >= 0x20 && event.key() <= 0xff)
        return static_cast<quint32>(event.key());
    return 0;
}

std::optional<quint32> keyCodeForEvent(const QKeyEvent &event)
{
    return keyCodeForKeysym(keysymForEvent(event));
}

int qtKeyForKeyCode(quint32 keyCode)
{
    const std::optional<quint32> keysym = keysymForKeyCode(keyCode);
    if (!keysym)
        return 0;
    // Qt's codes for printable ASCII keys are the characters, letters upper-case.
    if (*keysym >= 0x20 && *keysym <= 0x7e)
        return QChar::toUpper(char32_t(*keysym));
    // Relies on both the F1 to F12 keysyms and Qt's F keys being consecutive: keysym f1 + 4 gives
    // Qt::Key_F5.
    if (*keysym >= Keysym::f1 && *keysym < Keysym::f1 + 12)
        return Qt::Key_F1 + int(*keysym - Keysym::f1);
    switch (*keysym) {
    case Keysym::backSpace:
        return Qt::Key_Backspace;
    case Keysym::tab:
        return Qt::Key_Tab;
    case Keysym::returnKey:
        return Qt::Key_Return;
    case Keysym::escape:
        return Qt::Key_Escape;
    case Keysym::home:
        return Qt::Key_Home;
    case Keysym::left:
        return Qt::Key_Left;
    case Keysym::up:
        return Qt::Key_Up;
    case Keysym::right:
        return Qt::Key_Right;
    case Keysym::down:
        return Qt::Key_Down;
    case Keysym::pageUp:
        return Qt::Key_PageUp;
    case Keysym::pageDown:
        return Qt::Key_PageDown;
    case Keysym::end:
        return Qt::Key_End;
    case Keysym::deleteKey:
        return Qt::Key_Delete;
    default:
        // 0, as for a key code outside the table.
        return 0;
    }
}

QString textForKeysym(quint32 keysym)
{
    // Printable ASCII and the printable upper half of Latin-1 map straight to the same UTF-16
    // unit; the control ranges in between give no text.
    if ((keysym >= 0x20 && keysym <= 0x7e) || (keysym >= 0xa0 && keysym <= 0xff))
        return {QChar(static_cast<char16_t>(keysym))};
    // Keysyms of the form 0x01000000 + code point stand for any other character.
    if (keysym >= 0x01000100 && keysym <= 0x0110ffff) {
        // Keysym 0x010020ac gives code point 0x20ac. The range starts at 0x100 because lower code
        // points are taken only in their plain Latin-1 form above, and it ends at the highest code
        // point, 0x10ffff.
        const char32_t codePoint = keysym - 0x01000000;
        return QString::fromUcs4(&codePoint, 1);
    }
    return {};
}

} // namespace velkin
