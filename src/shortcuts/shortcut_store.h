#pragma once

#include "shortcuts/hotkey_manager.h"
#include "shortcuts/shortcut.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QKeyEvent;
class QSettings;

namespace velkin {

// The current shortcut of each capture mode, kept in the user's settings.
// Main thread only.
class ShortcutStore : public QObject
{
    Q_OBJECT

public:
    static inline const QString settingsKey = QStringLiteral("ai.quorvel.velkinsnap.shortcuts");

    // Loads the stored table from `settings` (not owned; nullptr: defaults,
    // nothing saved). Anything unreadable leaves the defaults in place, and
    // nothing is written back here.
    explicit ShortcutStore(QSettings *settings, QObject *parent = nullptr);

    static ShortcutTable defaultShortcuts();

    // Always holds all three modes.
    const ShortcutTable &shortcuts() const { return m_shortcuts; }
    Shortcut currentShortcut(CaptureMode mode) const;

    // Store, save, then emit shortcutsChanged. No validation: the caller checks.
    void setShortcut(CaptureMode mode, const Shortcut &shortcut);
    void resetToDefaults();
    void save();

    // Another mode with the same key and modifiers (labels do not count).
    std::optional<CaptureMode> conflictingMode(quint32 keyCode, quint32 modifierMask, CaptureMode editing) const;

    // True while a new shortcut is being recorded, so that the hot keys do not
    // fire meanwhile; false when that ends. Emits suspendRequested.
    void suspendHotkeys(bool suspend) { Q_EMIT suspendRequested(suspend); }

    // The combination as the desktop writes it (Qt's native key text), e.g.
    // "Alt+Shift+4" or "Super+Ctrl+F5"; the key's stored label stands in for a
    // key Qt has no name for.
    static QString displayLabel(const Shortcut &shortcut);
    // The modifiers of the bits set, as the desktop writes them.
    static Qt::KeyboardModifiers qtModifiers(quint32 modifierMask);
    // Fixed labels of keys whose characters would not do (space, arrows, F-keys...).
    static const QHash<quint32, QString> &specialKeyLabels();
    // The label of a pressed key: its fixed label, else its unshifted
    // character upper-cased, else "?".
    static QString keyLabelForEvent(const QKeyEvent &event);

Q_SIGNALS:
    // After every change made through setShortcut or resetToDefaults, once saved.
    void shortcutsChanged();
    void suspendRequested(bool suspend);

private:
    void load();

    QSettings *m_settings = nullptr;
    ShortcutTable m_shortcuts;
};

} // namespace velkin
