#pragma once

#include "shortcuts/shortcut_recorder.h"

#include <QList>
#include <QWidget>

class QLabel;
class QToolButton;

namespace velkin {

class LinkButton;
class ShortcutRecorderRow;
class ShortcutStore;

// The panel's collapsible "Shortcuts" section: one recorder row per capture
// action and "Reset to defaults". Where the desktop binds global shortcuts in
// its own keyboard settings, it says so and names the commands to bind there
// instead (no rows, no reset).
class ShortcutsSection : public QWidget
{
    Q_OBJECT

public:
    ShortcutsSection(
        ShortcutStore *shortcuts, KeyMonitorSource *keys, bool boundInDesktopSettings, QWidget *parent = nullptr);

    static QString desktopSettingsText();

    bool isExpanded() const { return m_expanded; }
    bool bindsInDesktopSettings() const { return m_desktopHint != nullptr; }
    void setExpanded(bool expanded);
    const QList<ShortcutRecorderRow *> &rows() const { return m_rows; }
    QToolButton *disclosure() const { return m_disclosure; }
    LinkButton *resetButton() const { return m_reset; }
    // The text about the desktop's keyboard settings; null where this program
    // records the shortcuts itself.
    QLabel *desktopSettingsHint() const { return m_desktopHint; }

    // Text colours for `palette` (the panel's, light or dark).
    void applyColors(const QPalette &palette);

Q_SIGNALS:
    void expandedChanged(bool expanded);

private:
    bool m_expanded = false;
    QToolButton *m_disclosure;
    QWidget *m_content;
    LinkButton *m_reset;
    QLabel *m_desktopHint = nullptr;
    QList<ShortcutRecorderRow *> m_rows;
};

} // namespace velkin
