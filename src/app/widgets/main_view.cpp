/*
 * Builds the panel's main view as one vertical stack of padded rows. The rows hold a header, the
 * capture buttons, a permission notice, recent-snap thumbnails or an empty hint, a link to all
 * snaps, the keep-originals switch with its error line, the shortcuts section, footer links and a
 * version label. Clicks go through PanelActions callbacks, most of which are checked for being
 * unset. State comes from AppState and its stores, whose signals drive refresh methods that update
 * labels, rebuild the thumbnail grid or swap the shortcuts section and then emit contentChanged.
 * Text colours are reapplied whenever the application palette changes.
 */
#include "app/widgets/main_view.h"

#include "app/app_state.h"
#include "app/widgets/capture_button.h"
#include "app/widgets/link_button.h"
#include "app/widgets/panel_style.h"
#include "app/widgets/permission_notice.h"
#include "app/widgets/shortcuts_section.h"
#include "app/widgets/snap_thumbnail.h"
#include "appearance/palette.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <memory>

namespace velkin {

namespace {

using panelstyle::TextStyle;

// The teal dot at the end of the header.
class AccentDot : public QWidget
{
public:
    // The size is fixed at 8 by 8, and the ellipse fills the whole rect, so the dot is a circle of
    // that diameter.
    explicit AccentDot(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(8, 8);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette::tealAccent());
        painter.drawEllipse(QRectF(rect()));
    }
};

// A one-pixel rule across its row, painted in the widget palette's primary colour at 14% opacity.
class Divider : public QWidget
{
public:
    explicit Divider(QWidget *parent)
        : QWidget(parent)
    {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), panelstyle::withOpacity(panelstyle::primary(palette()), 0.14));
    }
};

LinkButton *linkButton(const QString &text, QWidget *parent)
{
    // The colour is left unset here. applyColors, which runs at the end of the constructor and on
    // every palette change, gives each link its real colour.
    auto *button = new LinkButton(text, QColor(), parent);
    panelstyle::setFont(button, TextStyle::caption);
    return button;
}

// A child of the stack that keeps the panel's inset on both sides.
QWidget *padded(QWidget *parent, QLayout *content, int sides = MainView::inset)
{
    // Side margins are set on the given layout itself, replacing any it had, and the new row
    // widget takes ownership of that layout.
    auto *row = new QWidget(parent);
    content->setContentsMargins(sides, 0, sides, 0);
    row->setLayout(content);
    return row;
}

QWidget *padded(QWidget *parent, QWidget *child)
{
    // A single widget is wrapped in a fresh row layout so it gets the same side insets as the
    // other rows.
    auto *layout = new QHBoxLayout;
    layout->addWidget(child);
    return padded(parent, layout);
}

void run(const std::function<void()> &action)
{
    // A click on an entry whose callback is unset does nothing.
    if (action)
        action();
}

// The capture buttons, left to right.
const struct
{
    // The order of these entries is also the order of m_captureButtons, and refreshShortcuts
    // matches button i to entry i.
    const char *title;
    const char *symbol;
    CaptureMode mode;
} captureButtonEntries[] = {
    {"Area", "rectangle-dashed", CaptureMode::area},
    {"Window", "window", CaptureMode::window},
    {"Screen", "screen", CaptureMode::screen},
};

} // namespace

MainView::MainView(AppState *appState, PanelActions actions, KeyMonitorSource *keys, QWidget *parent)
    : QWidget(parent)
    , m_appState(appState)
    , m_actions(std::move(actions))
    , m_keys(keys)
{
    // The width is fixed, and the static_assert further down ties the thumbnail grid to it.
    setFixedWidth(panelWidth);
    auto *stack = new QVBoxLayout(this);
    // Only top and bottom insets are set here; left and right insets come from padded on each row.
    stack->setContentsMargins(0, inset, 0, inset);
    stack->setSpacing(12);

    // 1. Header.
    auto *header = new QHBoxLayout;
    m_title = new QLabel(QStringLiteral("Velkin Snap"), this);
    panelstyle::setFont(m_title, TextStyle::headline);
    header->addWidget(m_title);
    header->addStretch(1);
    header->addWidget(new AccentDot(this));
    stack->addWidget(padded(this, header));

    // 2. Capture buttons.
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    for (const auto &entry : captureButtonEntries) {
        auto *button = new CaptureButton(QString::fromUtf8(entry.symbol), QString::fromUtf8(entry.title), this);
        // Each button captures its own mode by value, so it requests its own kind of capture.
        connect(button, &QAbstractButton::clicked, this, [this, mode = entry.mode] {
            if (m_actions.capture)
                m_actions.capture(mode);
        });
        buttons->addWidget(button, 1);
        // Buttons are kept in entry order, which refreshShortcuts relies on when it indexes
        // captureButtonEntries by button position.
        m_captureButtons.append(button);
    }
    stack->addWidget(padded(this, buttons));

    // 3. Permission notice.
    m_notice = new PermissionNotice(m_appState->desktopSettings().allowCapture, this);
    // The cursor is only a hint: clicking with no openPermissionSettings set goes through run and
    // does nothing.
    connect(m_notice, &QAbstractButton::clicked, this, [this] { run(m_actions.openPermissionSettings); });
    // Only a notice that leads somewhere looks clickable.
    m_notice->setCursor(m_actions.openPermissionSettings ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // The notice starts hidden, and refreshPermission at the end of the constructor shows it and
    // its row when screen permission is denied.
    m_notice->setVisible(false);
    m_notice->setObjectName(QStringLiteral("permissionNotice"));
    // refreshPermission reaches this row through parentWidget() and hides the whole row, so no
    // empty gap is left in the stack.
    auto *noticeRow = padded(this, m_notice);
    stack->addWidget(noticeRow);

    // 4.
    stack->addWidget(padded(this, new Divider(this)));

    // 5. Recent snaps, or how to take the first. The five columns fill the
    // width between the insets exactly, so the grid lines up with the rest.
    m_recentTitle = new QLabel(QStringLiteral("Recent snaps"), this);
    panelstyle::setFont(m_recentTitle, TextStyle::caption);
    stack->addWidget(padded(this, m_recentTitle));
    m_grid = new QWidget(this);
    m_gridLayout = new QGridLayout(m_grid);
    // This compile-time check requires columns thumbnails plus the gaps between them to equal the
    // panel width minus both insets. Changing panelWidth, inset, columnSpacing or the frame size
    // alone breaks the build.
    static_assert(columns * SnapThumbnail::frameSize.width() + (columns - 1) * columnSpacing == panelWidth - 2 * inset);
    m_gridLayout->setContentsMargins(inset, 0, inset, 0);
    m_gridLayout->setHorizontalSpacing(columnSpacing);
    m_gridLayout->setVerticalSpacing(rowSpacing);
    m_gridLayout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Minimum column widths keep each column at full thumbnail width even when there are fewer
    // snaps than columns, so a short row stays aligned to the left.
    for (int column = 0; column < columns; ++column)
        m_gridLayout->setColumnMinimumWidth(column, SnapThumbnail::frameSize.width());
    stack->addWidget(m_grid);
    m_emptyState = new QLabel(this);
    m_emptyState->setWordWrap(true);
    panelstyle::setFont(m_emptyState, TextStyle::callout);
    // refreshSnaps shows and hides this padded row through m_emptyState->parentWidget().
    stack->addWidget(padded(this, m_emptyState));
    m_allSnaps = linkButton(QStringLiteral("All snaps…"), this);
    connect(m_allSnaps, &QAbstractButton::clicked, this, [this] { run(m_actions.openHistory); });
    auto *allSnapsRow = new QHBoxLayout;
    allSnapsRow->addWidget(m_allSnaps);
    allSnapsRow->addStretch();
    stack->addWidget(padded(this, allSnapsRow));

    // 6.
    stack->addWidget(padded(this, new Divider(this)));

    // 7. Keep originals.
    m_keepOriginals = new QCheckBox(QStringLiteral("Keep originals on disk"), this);
    panelstyle::setFont(m_keepOriginals, TextStyle::callout);
    SnapStore *store = m_appState->store();
    // The two connections below keep the box and the store in sync both ways. setChecked with an
    // unchanged value emits no toggled, so the pair cannot loop.
    m_keepOriginals->setChecked(store->keepOriginals());
    connect(m_keepOriginals, &QCheckBox::toggled, store, &SnapStore::setKeepOriginals);
    connect(store, &SnapStore::keepOriginalsChanged, m_keepOriginals, &QCheckBox::setChecked);
    stack->addWidget(padded(this, m_keepOriginals));
    // Shown while the newest original could not be written.
    m_originalNotice = new QLabel(this);
    m_originalNotice->setObjectName(QStringLiteral("originalNotice"));
    m_originalNotice->setWordWrap(true);
    panelstyle::setFont(m_originalNotice, TextStyle::caption);
    auto *originalNoticeRow = padded(this, m_originalNotice);
    stack->addWidget(originalNoticeRow);
    // The whole row, not just the label, is hidden when the error is empty, so no gap is left.
    const auto showOriginalError = [this, originalNoticeRow](const QString &error) {
        m_originalNotice->setText(QStringLiteral("Could not keep the original: ") + error);
        originalNoticeRow->setVisible(!error.isEmpty());
    };
    // This shows the store's current error straight away, before any originalSettled arrives.
    showOriginalError(store->lastOriginalError());
    // Only the error string is used and the id is ignored, so whichever original settles last
    // decides what the line shows.
    connect(store, &SnapStore::originalSettled, this,
        [showOriginalError](const QUuid &, const QString &error) { showOriginalError(error); });

    // 8. Shortcuts.
    m_shortcuts = makeShortcutsSection();
    stack->addWidget(padded(this, m_shortcuts));

    // 9.
    stack->addWidget(padded(this, new Divider(this)));

    // 10. Footer.
    auto *footer = new QHBoxLayout;
    m_updates = linkButton(QStringLiteral("Check for updates"), this);
    connect(m_updates, &QAbstractButton::clicked, this, [this] { run(m_actions.checkForUpdates); });
    footer->addWidget(m_updates);
    footer->addStretch(1);
    m_quit = linkButton(QStringLiteral("Quit Velkin Snap"), this);
    connect(m_quit, &QAbstractButton::clicked, this, [this] { run(m_actions.quit); });
    footer->addWidget(m_quit);
    stack->addWidget(padded(this, footer));

    // 11. Version.
    m_version = new QLabel(versionText(QCoreApplication::applicationVersion()), this);
    panelstyle::setFont(m_version, TextStyle::caption2);
    stack->addWidget(padded(this, m_version));

    connect(m_appState->shortcuts(), &ShortcutStore::shortcutsChanged, this, &MainView::refreshShortcuts);
    connect(store, &SnapStore::snapsChanged, this, &MainView::refreshSnaps);
    connect(m_appState, &AppState::screenPermissionDeniedChanged, this, &MainView::refreshPermission);
    connect(m_appState, &AppState::desktopSettingsChanged, this, &MainView::applyDesktopSettings);

    // The filter is installed for the whole application, but eventFilter only acts on
    // ApplicationPaletteChange sent to qApp itself.
    qApp->installEventFilter(this);
    // Colours are applied first, then the refresh methods fill the labels, grid and notice from
    // the current state.
    applyColors();
    refreshShortcuts();
    refreshSnaps();
    refreshPermission();
}

QString MainView::emptyStateText(const QString &areaShortcut)
{
    // For example, with "Ctrl+Shift+A" this reads "No snaps yet — press Ctrl+Shift+A to capture an
    // area."
    return QStringLiteral("No snaps yet — press ") + areaShortcut + QStringLiteral(" to capture an area.");
}

QString MainView::emptyStateWithoutShortcutText()
{
    return QStringLiteral("No snaps yet — click Area to capture an area.");
}

QString MainView::versionText(const QString &version)
{
    return QStringLiteral("Velkin Snap ") + (version.isEmpty() ? QStringLiteral("0.0.0") : version);
}

QList<SnapThumbnail *> MainView::thumbnails() const
{
    QList<SnapThumbnail *> result;
    // This walks the layout's items rather than the widget's children. Thumbnails that
    // refreshSnaps has taken out and left awaiting deletion are therefore not returned.
    for (int i = 0; i < m_gridLayout->count(); ++i) {
        if (auto *thumbnail = qobject_cast<SnapThumbnail *>(m_gridLayout->itemAt(i)->widget()))
            result.append(thumbnail);
    }
    return result;
}

ShortcutsSection *MainView::makeShortcutsSection()
{
    // The section is built for the current bindShortcuts mode, and its expandedChanged is
    // forwarded as contentChanged.
    auto *section
        = new ShortcutsSection(m_appState->shortcuts(), m_keys, m_appState->desktopSettings().bindShortcuts, this);
    connect(section, &ShortcutsSection::expandedChanged, this, &MainView::contentChanged);
    return section;
}

void MainView::applyDesktopSettings()
{
    const AppState::DesktopSettings &desktop = m_appState->desktopSettings();
    // The notice text follows the desktop setting even while the notice is hidden.
    m_notice->setText(PermissionNotice::message(desktop.allowCapture));
    m_notice->updateGeometry();
    // A section shows either recorder rows or the desktop's way: a section
    // built for the other one is replaced, expanded as it was.
    if (m_shortcuts->bindsInDesktopSettings() != desktop.bindShortcuts) {
        ShortcutsSection *old = m_shortcuts;
        m_shortcuts = makeShortcutsSection();
        // The layout hands back the item that held the old section.
        const std::unique_ptr<QLayoutItem> oldItem(old->parentWidget()->layout()->replaceWidget(old, m_shortcuts));
        // old can still be read here because deleteLater has not run yet.
        m_shortcuts->setExpanded(old->isExpanded());
        // Widgets made after the panel was shown start hidden.
        m_shortcuts->show();
        old->hide();
        // deleteLater keeps old valid until control returns to the event loop.
        old->deleteLater();
        // The new section only takes the current palette's colours once applyColors hands them
        // over.
        applyColors();
    }
    // This runs in both branches, so the button labels and the empty hint always match the current
    // mode.
    refreshShortcuts();
}

void MainView::resetViewState()
{
    m_shortcuts->setExpanded(false);
}

void MainView::refreshShortcuts()
{
    // Keys bound in the desktop's settings are not known here: no label
    // rather than one for a key that does nothing.
    if (m_appState->desktopSettings().bindShortcuts) {
        // Every capture button's shortcut label is emptied.
        for (CaptureButton *button : std::as_const(m_captureButtons))
            button->setShortcut(QString());
        m_emptyState->setText(emptyStateWithoutShortcutText());
        Q_EMIT contentChanged();
        return;
    }
    const ShortcutStore *shortcuts = m_appState->shortcuts();
    for (int i = 0; i < m_captureButtons.size(); ++i) {
        const CaptureMode mode = captureButtonEntries[i].mode;
        // Button i and entry i hold the same mode because both follow the order of
        // captureButtonEntries.
        m_captureButtons[i]->setShortcut(ShortcutStore::displayLabel(shortcuts->currentShortcut(mode)));
    }
    m_emptyState->setText(emptyStateText(ShortcutStore::displayLabel(shortcuts->currentShortcut(CaptureMode::area))));
    Q_EMIT contentChanged();
}

void MainView::refreshSnaps()
{
    const QList<Snap> &snaps = m_appState->store()->snaps();
    const bool empty = snaps.isEmpty();
    // The title row and grid are shown only when there are snaps, and the empty-hint row only when
    // there are none.
    m_recentTitle->parentWidget()->setVisible(!empty);
    m_grid->setVisible(!empty);
    m_emptyState->parentWidget()->setVisible(empty);

    // A thumbnail stays as long as its snap is in the list (recognised text
    // changes no picture): only new snaps are scaled down.
    QHash<QUuid, SnapThumbnail *> kept;
    // Repeated takeAt(0) empties the layout. The layout items are deleted, but their thumbnail
    // widgets survive and are collected by snap id.
    while (QLayoutItem *item = m_gridLayout->takeAt(0)) {
        if (auto *thumbnail = qobject_cast<SnapThumbnail *>(item->widget()))
            kept.insert(thumbnail->snap().id, thumbnail);
        delete item;
    }
    for (int i = 0; i < snaps.size(); ++i) {
        // take() removes a reused thumbnail from kept, so whatever is left in kept afterwards
        // belongs to snaps no longer in the list.
        SnapThumbnail *thumbnail = kept.take(snaps[i].id);
        if (!thumbnail) {
            thumbnail = new SnapThumbnail(snaps[i], m_grid);
            // A click carries only the id, and openEditor looks the snap up in the store at that
            // moment.
            connect(thumbnail, &QAbstractButton::clicked, this, [this, id = snaps[i].id] { openEditor(id); });
        }
        // Snap i goes to row i / columns and column i % columns. For example, with 5 columns,
        // index 7 lands in row 1, column 2.
        m_gridLayout->addWidget(thumbnail, i / columns, i % columns);
        thumbnail->show(); // the grid may be on screen already
    }
    // Deleted later: one may be the thumbnail whose click got us here.
    for (SnapThumbnail *gone : std::as_const(kept)) {
        gone->hide();
        gone->deleteLater();
    }
    Q_EMIT contentChanged();
}

void MainView::openEditor(const QUuid &id)
{
    // This returns without acting when the callback is unset, and also when the id is no longer in
    // the store.
    if (!m_actions.openEditor)
        return;
    // The store's copy: it carries the text recognised since the thumbnail was made.
    for (const Snap &snap : m_appState->store()->snaps()) {
        if (snap.id == id) {
            m_actions.openEditor(snap);
            return;
        }
    }
}

void MainView::refreshPermission()
{
    // Both the row and the notice are toggled, because the constructor hid the notice itself as
    // well as relying on its row.
    m_notice->parentWidget()->setVisible(m_appState->screenPermissionDenied());
    m_notice->setVisible(m_appState->screenPermissionDenied());
    Q_EMIT contentChanged();
}

void MainView::applyColors()
{
    panelstyle::setTextColor(m_title, palette::adaptiveInk());
    // The application palette is used rather than the widget's own, so these colours follow
    // whatever palette is installed application-wide.
    const QPalette base = QApplication::palette();
    panelstyle::setTextColor(m_recentTitle, panelstyle::secondary(base));
    panelstyle::setTextColor(m_emptyState, panelstyle::secondary(base));
    m_updates->setColor(palette::tealAccent());
    m_allSnaps->setColor(palette::tealAccent());
    m_quit->setColor(panelstyle::secondary(base));
    panelstyle::setTextColor(m_version, panelstyle::tertiary(base));
    // The shortcuts section receives the same palette so its rows match the rest of the panel.
    m_shortcuts->applyColors(base);
}

bool MainView::eventFilter(QObject *watched, QEvent *event)
{
    // The application announces a new palette (light to dark or back) to
    // itself first; the text colours follow it.
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange)
        applyColors();
    // The event is never consumed here, so the palette change still reaches its target.
    return QWidget::eventFilter(watched, event);
}

} // namespace velkin
