/*
 * Builds a collapsible section for the capture shortcuts. A checkable disclosure button shows or
 * hides a content widget. The content holds either one recorder row per capture mode plus a reset
 * link, or, when the desktop binds shortcuts itself, selectable text naming the commands to bind.
 * Toggling the button goes through setExpanded, which keeps the button's check state, its arrow
 * and the content's visibility in step, and emits expandedChanged. applyColors recolours whichever
 * children were built, and must be called again when the palette changes.
 */
#include "app/widgets/shortcuts_section.h"

#include "app/widgets/link_button.h"
#include "app/widgets/panel_style.h"
#include "app/widgets/shortcut_recorder_row.h"
#include "shortcuts/shortcut_store.h"

#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace velkin {

// Static, so the same text can be read without building the section.
QString ShortcutsSection::desktopSettingsText()
{
    return QStringLiteral("Shortcuts are set in your desktop's own keyboard settings. Bind these commands there:\n"
                          "Area: velkin-snap capture area\n"
                          "Window: velkin-snap capture window\n"
                          "Full screen: velkin-snap capture screen");
}

ShortcutsSection::ShortcutsSection(
    ShortcutStore *shortcuts, KeyMonitorSource *keys, bool boundInDesktopSettings, QWidget *parent)
    : QWidget(parent)
    , m_disclosure(new QToolButton(this))
    , m_content(new QWidget(this))
    , m_reset(new LinkButton(QStringLiteral("Reset to defaults"), QColor(), m_content))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_disclosure->setText(QStringLiteral("Shortcuts"));
    m_disclosure->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_disclosure->setAutoRaise(true);
    m_disclosure->setCheckable(true);
    m_disclosure->setCursor(Qt::PointingHandCursor);
    m_disclosure->setIconSize(QSize(8, 8));
    m_disclosure->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; }"));
    panelstyle::setFont(m_disclosure, panelstyle::TextStyle::caption, QFont::Medium);
    // setExpanded also sets the button's check state. Its early return on an unchanged state stops
    // the toggled signal from coming back round.
    connect(m_disclosure, &QToolButton::toggled, this, &ShortcutsSection::setExpanded);
    layout->addWidget(m_disclosure, 0, Qt::AlignLeft);

    auto *content = new QVBoxLayout(m_content);
    content->setContentsMargins(0, 6, 0, 0);
    content->setSpacing(6);
    layout->addWidget(m_content);
    // Starts collapsed with a right arrow, matching m_expanded's initial false. setExpanded(false)
    // would return early here, so this state is set directly.
    m_content->setVisible(false);
    m_disclosure->setArrowType(Qt::RightArrow);
    if (boundInDesktopSettings) {
        m_desktopHint = new QLabel(desktopSettingsText(), m_content);
        m_desktopHint->setWordWrap(true);
        // The commands are there to be copied.
        m_desktopHint->setTextInteractionFlags(Qt::TextSelectableByMouse);
        panelstyle::setFont(m_desktopHint, panelstyle::TextStyle::caption);
        content->addWidget(m_desktopHint);
        // In this branch no rows are built and the reset link is hidden and never connected, so
        // m_rows stays empty.
        m_reset->setVisible(false);
        applyColors(palette());
        return;
    }
    const std::pair<const char *, CaptureMode> rows[] = {
        {"Area", CaptureMode::area},
        {"Window", CaptureMode::window},
        {"Full screen", CaptureMode::screen},
    };
    // Rows are added in the table's order: Area, Window, Full screen.
    for (const auto &[title, mode] : rows) {
        auto *row = new ShortcutRecorderRow(QString::fromUtf8(title), mode, shortcuts, keys, m_content);
        m_rows.append(row);
        content->addWidget(row);
    }
    panelstyle::setFont(m_reset, panelstyle::TextStyle::caption);
    // The link resets the store directly; the section keeps no shortcut state of its own.
    connect(m_reset, &QAbstractButton::clicked, shortcuts, &ShortcutStore::resetToDefaults);
    content->addWidget(m_reset, 0, Qt::AlignLeft);
    applyColors(palette());
}

void ShortcutsSection::applyColors(const QPalette &palette)
{
    const QColor secondary = panelstyle::secondary(palette);
    panelstyle::setTextColor(m_disclosure, secondary);
    m_reset->setColor(secondary);
    if (m_desktopHint)
        panelstyle::setTextColor(m_desktopHint, secondary);
    for (ShortcutRecorderRow *row : std::as_const(m_rows))
        row->applyColors(palette);
}

void ShortcutsSection::setExpanded(bool expanded)
{
    if (m_expanded == expanded)
        return;
    m_expanded = expanded;
    m_disclosure->setChecked(expanded);
    m_disclosure->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    m_content->setVisible(expanded);
    Q_EMIT expandedChanged(expanded);
}

} // namespace velkin
