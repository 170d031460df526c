#pragma once

#include "shortcuts/shortcut_recorder.h"

#include <QList>
#include <QWidget>

class QToolButton;

namespace velkin {

class LinkButton;
class ShortcutRecorderRow;
class ShortcutStore;

// The panel's collapsible "Shortcuts" section: one recorder row per capture
// action and "Reset to defaults".
class ShortcutsSection : public QWidget
{
    Q_OBJECT

public:
    ShortcutsSection(ShortcutStore *shortcuts, KeyMonitorSource *keys, QWidget *parent = nullptr);

    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    const QList<ShortcutRecorderRow *> &rows() const { return m_rows; }
    QToolButton *disclosure() const { return m_disclosure; }
    LinkButton *resetButton() const { return m_reset; }

    // Text colours for `palette` (the panel's, light or dark).
    void applyColors(const QPalette &palette);

Q_SIGNALS:
    void expandedChanged(bool expanded);

private:
    bool m_expanded = false;
    QToolButton *m_disclosure;
    QWidget *m_content;
    LinkButton *m_reset;
    QList<ShortcutRecorderRow *> m_rows;
};

} // namespace velkin
