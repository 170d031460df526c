#pragma once

#include "app/widgets/panel_actions.h"

#include <QList>
#include <QWidget>

class QCheckBox;
class QGridLayout;
class QLabel;

namespace velkin {

class AppState;
class CaptureButton;
class KeyMonitorSource;
class LinkButton;
class PermissionNotice;
class ShortcutsSection;
class SnapThumbnail;

// The content of the tray panel, top to bottom: header, capture buttons, the
// permission notice, the recent snaps (or how to take the first), "Keep
// originals on disk", the shortcuts, the footer and the version. Everything
// shown is read from the application's state and follows its changes.
class MainView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int panelWidth = 320;
    static constexpr int inset = 16;
    static constexpr int columns = 5;
    static constexpr int columnSpacing = 7;
    static constexpr int rowSpacing = 8;

    MainView(AppState *appState, PanelActions actions, KeyMonitorSource *keys, QWidget *parent = nullptr);

    // "No snaps yet — press Alt+Shift+4 to capture an area." for the given label.
    static QString emptyStateText(const QString &areaShortcut);
    // The same where the desktop binds the shortcuts: it points at the button.
    static QString emptyStateWithoutShortcutText();
    // "Velkin Snap 1.2.3"; "Velkin Snap 0.0.0" when the version is empty.
    static QString versionText(const QString &version);

    const QList<CaptureButton *> &captureButtons() const { return m_captureButtons; }
    QList<SnapThumbnail *> thumbnails() const;
    QLabel *emptyState() const { return m_emptyState; }
    QLabel *recentTitle() const { return m_recentTitle; }
    QWidget *grid() const { return m_grid; }
    PermissionNotice *notice() const { return m_notice; }
    QCheckBox *keepOriginals() const { return m_keepOriginals; }
    ShortcutsSection *shortcutsSection() const { return m_shortcuts; }
    LinkButton *allSnapsButton() const { return m_allSnaps; }
    LinkButton *updatesButton() const { return m_updates; }
    LinkButton *quitButton() const { return m_quit; }
    QLabel *versionLabel() const { return m_version; }
    QLabel *originalNotice() const { return m_originalNotice; }

    // Back to how a newly built panel looks: the shortcuts collapsed.
    void resetViewState();

Q_SIGNALS:
    // The content's height may have changed.
    void contentChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refreshShortcuts();
    void refreshSnaps();
    void refreshPermission();
    void applyDesktopSettings();
    ShortcutsSection *makeShortcutsSection();
    void openEditor(const QUuid &id);
    void applyColors();

    AppState *m_appState;
    PanelActions m_actions;
    KeyMonitorSource *m_keys;
    QLabel *m_title = nullptr;
    QList<CaptureButton *> m_captureButtons;
    PermissionNotice *m_notice = nullptr;
    QLabel *m_recentTitle = nullptr;
    QWidget *m_grid = nullptr;
    QGridLayout *m_gridLayout = nullptr;
    QLabel *m_emptyState = nullptr;
    LinkButton *m_allSnaps = nullptr;
    QCheckBox *m_keepOriginals = nullptr;
    ShortcutsSection *m_shortcuts = nullptr;
    LinkButton *m_updates = nullptr;
    LinkButton *m_quit = nullptr;
    QLabel *m_version = nullptr;
    QLabel *m_originalNotice = nullptr;
};

} // namespace velkin
