/*
 * Keeps the shortcut of each capture mode. The constructor fills the table with the defaults and
 * then lays over it whatever decodes from the settings. setShortcut and resetToDefaults change the
 * table, write all of it back through save, and then emit shortcutsChanged. The table is stored
 * under one settings key as the bytes from encodeShortcutPairs, with each mode turned into its
 * number. The static helpers turn a shortcut or a key event into the text shown to the user: Qt's
 * key names where Qt has them, the stored label where not.
 */
#include "shortcuts/shortcut_store.h"

#include "platform/key_codes.h"
#include "shortcuts/shortcut_table_format.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QSettings>

namespace velkin {

namespace {

const QString superKeyName = QStringLiteral("Super");

// Every default shortcut uses these modifiers; the three defaults differ only in key code and
// label.
constexpr quint32 altShift = ShortcutModifier::alt | ShortcutModifier::shift;

} // namespace

ShortcutStore::ShortcutStore(QSettings *settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_shortcuts(defaultShortcuts())
{
    // The defaults are already in place, so a mode that the stored value leaves out keeps its
    // default after load.
    load();
}

ShortcutTable ShortcutStore::defaultShortcuts()
{
    return {
        {CaptureMode::screen, Shortcut {20, altShift, QStringLiteral("3")}},
        {CaptureMode::area, Shortcut {21, altShift, QStringLiteral("4")}},
        {CaptureMode::window, Shortcut {23, altShift, QStringLiteral("5")}},
    };
}

void ShortcutStore::load()
{
    if (!m_settings)
        return;
    const QVariant stored = m_settings->value(settingsKey);
    // Any other stored type, or no value at all, is treated as nothing stored.
    if (stored.typeId() != QMetaType::QByteArray)
        return;
    const auto pairs = decodeShortcutPairs(stored.toByteArray());
    // A value that fails to decode is ignored as a whole, so none of its pairs is applied.
    if (!pairs)
        return;
    for (auto it = pairs->cbegin(); it != pairs->cend(); ++it) {
        // Numbers that captureModeFromNumber turns down are skipped rather than failing the load.
        if (const auto mode = captureModeFromNumber(it.key()))
            m_shortcuts.insert(*mode, it.value());
    }
}

Shortcut ShortcutStore::currentShortcut(CaptureMode mode) const
{
    // The mode's default stands in when the table lacks the mode; the defaults are built anew on
    // each call.
    return m_shortcuts.value(mode, defaultShortcuts().value(mode));
}

void ShortcutStore::setShortcut(CaptureMode mode, const Shortcut &shortcut)
{
    m_shortcuts.insert(mode, shortcut);
    // The change is written before the signal, so a receiver that reads the settings already sees
    // it.
    save();
    Q_EMIT shortcutsChanged();
}

void ShortcutStore::resetToDefaults()
{
    m_shortcuts = defaultShortcuts();
    save();
    Q_EMIT shortcutsChanged();
}

void ShortcutStore::save()
{
    if (!m_settings)
        return;
    QList<std::pair<quint32, Shortcut>> pairs;
    for (auto it = m_shortcuts.cbegin(); it != m_shortcuts.cend(); ++it)
        pairs.append({captureModeNumber(it.key()), it.value()});
    m_settings->setValue(settingsKey, encodeShortcutPairs(pairs));
    // sync writes the settings out now instead of at QSettings' next flush.
    m_settings->sync();
}

std::optional<CaptureMode> ShortcutStore::conflictingMode(
    quint32 keyCode, quint32 modifierMask, CaptureMode editing) const
{
    for (auto it = m_shortcuts.cbegin(); it != m_shortcuts.cend(); ++it) {
        // The mode being edited is skipped, so keeping its own combination never counts as a
        // conflict.
        if (it.key() == editing)
            continue;
        // Only the key code and the modifier bits are compared, so two shortcuts that differ only
        // in label conflict.
        if (it.value().keyCode == keyCode && it.value().modifierMask == modifierMask)
            return it.key();
    }
    return std::nullopt;
}

QString ShortcutStore::displayLabel(const Shortcut &shortcut)
{
    const Qt::KeyboardModifiers modifiers = qtModifiers(shortcut.modifierMask);
    const int key = qtKeyForKeyCode(shortcut.keyCode);
    // A key Qt cannot name: the modifiers as Qt names them (with a key it
    // can), then the stored label.
    const int namedKey = key ? key : int(Qt::Key_A);
    // Example: Alt+Shift with a key Qt cannot name and the label X first gives Alt+Shift+A; then
    // the text of A is cut from the end and X appended, giving Alt+Shift+X.
    QString text = QKeySequence(QKeyCombination(modifiers, Qt::Key(namedKey))).toString(QKeySequence::NativeText);
    if (!key)
        text = text.left(text.size() - QKeySequence(namedKey).toString(QKeySequence::NativeText).size())
            + shortcut.keyLabel;
    // Linux desktops call the logo key Super; Qt says Meta.
    const QString meta = QCoreApplication::translate("QShortcut", "Meta") + QLatin1Char('+');
    // Only a leading Meta name is replaced, and its plus sign is kept: Meta+Ctrl+F5 becomes
    // Super+Ctrl+F5. The name comes from the QShortcut translation context, so a translated Meta
    // still matches.
    if (modifiers & Qt::MetaModifier && text.startsWith(meta))
        text.replace(0, meta.size() - 1, superKeyName);
    return text;
}

Qt::KeyboardModifiers ShortcutStore::qtModifiers(quint32 modifierMask)
{
    // Each bit maps on its own and bits other than these four are ignored. Example: alt|shift
    // gives AltModifier|ShiftModifier.
    Qt::KeyboardModifiers modifiers;
    if (modifierMask & ShortcutModifier::super)
        modifiers |= Qt::MetaModifier;
    if (modifierMask & ShortcutModifier::control)
        modifiers |= Qt::ControlModifier;
    if (modifierMask & ShortcutModifier::alt)
        modifiers |= Qt::AltModifier;
    if (modifierMask & ShortcutModifier::shift)
        modifiers |= Qt::ShiftModifier;
    return modifiers;
}

const QHash<quint32, QString> &ShortcutStore::specialKeyLabels()
{
    // Built on the first call and shared after that; keyed by the key codes that keyCodeForEvent
    // returns.
    static const QHash<quint32, QString> labels {
        {49, QStringLiteral("Space")},
        {36, QString(QChar(0x21A9))},
        {48, QString(QChar(0x21E5))},
        {51, QString(QChar(0x232B))},
        {117, QString(QChar(0x2326))},
        {115, QString(QChar(0x2196))},
        {119, QString(QChar(0x2198))},
        {116, QString(QChar(0x21DE))},
        {121, QString(QChar(0x21DF))},
        {123, QString(QChar(0x2190))},
        {124, QString(QChar(0x2192))},
        {126, QString(QChar(0x2191))},
        {125, QString(QChar(0x2193))},
        {122, QStringLiteral("F1")},
        {120, QStringLiteral("F2")},
        {99, QStringLiteral("F3")},
        {118, QStringLiteral("F4")},
        {96, QStringLiteral("F5")},
        {97, QStringLiteral("F6")},
        {98, QStringLiteral("F7")},
        {100, QStringLiteral("F8")},
        {101, QStringLiteral("F9")},
        {109, QStringLiteral("F10")},
        {103, QStringLiteral("F11")},
        {111, QStringLiteral("F12")},
    };
    return labels;
}

QString ShortcutStore::keyLabelForEvent(const QKeyEvent &event)
{
    const std::optional<quint32> keyCode = keyCodeForEvent(event);
    if (keyCode) {
        // A key found in this table takes its fixed label without any character lookup.
        const auto special = specialKeyLabels().constFind(*keyCode);
        if (special != specialKeyLabels().cend())
            return *special;
    }
    // The key's character without modifiers: what the key gives unshifted, so
    // Shift-4 reads "4"; a key outside the table has only its own keysym.
    const quint32 keysym = keyCode ? keysymForKeyCode(*keyCode).value_or(0) : keysymForEvent(event);
    const QString label = textForKeysym(keysym).toUpper();
    // Empty text gives "?", so the label is never empty.
    return label.isEmpty() ? QStringLiteral("?") : label;
}

} // namespace velkin
