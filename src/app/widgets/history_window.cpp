/*
 * A window that lists every snap from a HistoryModel in an icon grid, with a search field that
 * filters it live. Typing sends the query to the model. The model's count and reset signals then
 * update the count label, switch between the grid and an empty page, and pick a current item.
 * Keyboard handling for both the field and the grid goes through one event filter, and menu and
 * shortcut actions call back through the HistoryActions given at construction. Copying an image
 * runs as a background task and posts the clipboard update back to the main thread, and the
 * window's size is read from and written to the optional settings.
 */
#include "app/widgets/history_window.h"

#include "app/history_model.h"
#include "app/widgets/history_item_delegate.h"
#include "app/widgets/panel_style.h"
#include "editor/clipboard_export.h"
#include "library/png_encoder.h"
#include "library/thumbnail_cache.h"
#include "support/background_tasks.h"
#include "support/log.h"
#include "support/regular_file_read.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QSettings>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace velkin {

namespace {

// closeEvent stores the window size under this settings key, and the constructor reads it back.
const QString sizeKey = QStringLiteral("historyWindowSize");
constexpr QSize defaultSize(860, 620);

} // namespace

HistoryWindow::HistoryWindow(ThumbnailLoader *thumbnails, HistoryActions actions, QSettings *settings, QWidget *parent)
    : QWidget(parent)
    , m_actions(std::move(actions))
    , m_settings(settings)
    , m_model(new HistoryModel(thumbnails, this))
    , m_search(new QLineEdit(this))
    , m_count(new QLabel(this))
    , m_pages(new QStackedWidget(this))
    , m_grid(new QListView(this))
    , m_empty(new QLabel(this))
{
    setWindowTitle(QStringLiteral("All snaps — Velkin Snap"));
    setObjectName(QStringLiteral("historyWindow"));

    m_search->setPlaceholderText(QStringLiteral("Search the text in your snaps"));
    m_search->setClearButtonEnabled(true);
    m_search->setAccessibleName(QStringLiteral("Search"));
    // The filter lets eventFilter see Enter, Escape and Down in the field before QLineEdit handles
    // them.
    m_search->installEventFilter(this);
    panelstyle::setFont(m_count, panelstyle::TextStyle::caption);

    m_grid->setModel(m_model);
    // The delegate is parented to the grid, so it is destroyed together with the view.
    m_grid->setItemDelegate(new HistoryItemDelegate(m_grid));
    m_grid->setViewMode(QListView::IconMode);
    m_grid->setMovement(QListView::Static);
    m_grid->setResizeMode(QListView::Adjust);
    // Uniform item sizes and a grid size equal to the delegate's cellSize let the view lay items
    // out without asking each one. This matches the delegate's fixed sizeHint.
    m_grid->setUniformItemSizes(true);
    m_grid->setGridSize(HistoryItemDelegate::cellSize);
    m_grid->setSpacing(0);
    m_grid->setWordWrap(false);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Mouse tracking is what lets the view mark hovered items with State_MouseOver, which the
    // delegate paints as the hover backdrop.
    m_grid->setMouseTracking(true);
    m_grid->setFrameShape(QFrame::NoFrame);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    m_grid->setAccessibleName(QStringLiteral("Snaps"));
    m_grid->installEventFilter(this);
    // Enter pressed in the grid is consumed by eventFilter before the view sees it, so the
    // keyboard path to openRow goes through the filter.
    connect(m_grid, &QListView::activated, this, [this](const QModelIndex &index) { openRow(index.row()); });
    connect(m_grid, &QListView::customContextMenuRequested, this, &HistoryWindow::showMenu);

    m_empty->setText(QStringLiteral("No snaps yet. Snaps you take appear here; switch on “Keep originals on "
                                    "disk” in the panel to find them again after quitting."));
    m_empty->setWordWrap(true);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setMargin(40);
    panelstyle::setFont(m_empty, panelstyle::TextStyle::callout);
    panelstyle::setTextColor(m_empty, panelstyle::secondary(palette()));
    // The page order does not matter, because refreshCount selects the current page by widget
    // rather than by index.
    m_pages->addWidget(m_grid);
    m_pages->addWidget(m_empty);

    auto *top = new QHBoxLayout;
    top->setSpacing(12);
    top->addWidget(m_search, 1);
    top->addWidget(m_count);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 0);
    layout->setSpacing(8);
    layout->addLayout(top);
    layout->addWidget(m_pages, 1);

    connect(m_search, &QLineEdit::textChanged, m_model, &HistoryModel::setQuery);
    connect(m_model, &HistoryModel::countsChanged, this, &HistoryWindow::refreshCount);
    // After each reset the first row becomes current if nothing is, so Ctrl+C, Enter and the arrow
    // keys in the grid act on a snap without a click first.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        if (m_model->rowCount() > 0 && !m_grid->currentIndex().isValid())
            m_grid->setCurrentIndex(m_model->index(0));
    });

    auto *find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, this, [this] {
        m_search->setFocus(Qt::ShortcutFocusReason);
        m_search->selectAll();
    });
    // With the WidgetShortcut context, Ctrl+C only copies the image while the grid itself has
    // focus, so the search field keeps its own text copy.
    auto *copy = new QShortcut(QKeySequence::Copy, m_grid, nullptr, nullptr, Qt::WidgetShortcut);
    connect(copy, &QShortcut::activated, this, [this] { copyImage(currentRow()); });

    const QSize stored = m_settings ? m_settings->value(sizeKey).toSize() : QSize();
    // A stored size is used only when it is valid and non-empty. A missing key or null settings
    // gives 860 by 620.
    resize(stored.isValid() && !stored.isEmpty() ? stored : defaultSize);
    // This sets the label and page for the model's state at construction, before any countsChanged
    // arrives.
    refreshCount();
}

HistoryWindow::~HistoryWindow() = default;

QString HistoryWindow::countText(int matches, int total, bool searching)
{
    // Only exactly 1 is singular, so 0 gives "0 snaps".
    const auto snaps = [](int n) { return n == 1 ? QStringLiteral("1 snap") : QStringLiteral("%1 snaps").arg(n); };
    if (!searching)
        return snaps(total);
    if (matches == 0)
        return QStringLiteral("No snap matches");
    // For example, 1 match of 3 gives "1 of 3 snaps matches", and 2 of 3 gives "2 of 3 snaps
    // match". When not searching, matches is ignored.
    return QStringLiteral("%1 of %2 %3").arg(matches).arg(snaps(total), matches == 1 ? "matches" : "match");
}

void HistoryWindow::refreshCount()
{
    m_count->setText(countText(m_model->matchCount(), m_model->totalCount(), !m_model->query().isEmpty()));
    // With no snaps at all, the label is hidden and the empty page replaces the grid. A search
    // that matches nothing keeps the grid, now empty, and shows "No snap matches".
    m_count->setVisible(m_model->totalCount() > 0);
    m_pages->setCurrentWidget(m_model->totalCount() == 0 ? static_cast<QWidget *>(m_empty) : m_grid);
}

int HistoryWindow::currentRow() const
{
    const QModelIndex current = m_grid->currentIndex();
    // -1 is returned when there is no current item. Every method taking a row treats -1, like any
    // other out-of-range row, as nothing to do.
    return current.isValid() ? current.row() : -1;
}

void HistoryWindow::openRow(int row)
{
    // Rows out of range and an unset open action both make this return without acting.
    if (row < 0 || row >= m_model->rowCount() || !m_actions.open)
        return;
    m_actions.open(m_model->item(row));
}

void HistoryWindow::copyImage(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    // Encoding or reading a snap takes a moment: off the main thread, then
    // onto the clipboard back here.
    const HistoryItem item = m_model->item(row);
    runInBackground([item] {
        QByteArray png;
        // An in-memory image is encoded at the item's scale. Otherwise the file is read, capped at
        // the thumbnail cache's largest source size, and its bytes are used unchanged only if they
        // decode as PNG.
        if (!item.image.isNull()) {
            png = encodePng(item.image, item.scale, PngOptions {1});
        } else if (!item.filePath.isEmpty()) {
            const RegularFileRead file = readRegularFile(item.filePath, ThumbnailCache::maximumSourceFileSize);
            if (file.status == RegularFileRead::Status::read && !QImage::fromData(file.bytes, "PNG").isNull())
                png = file.bytes;
        }
        // If neither source produced bytes, a log line is written and the clipboard is left as it
        // was.
        if (png.isEmpty()) {
            logLine(QStringLiteral("VelkinSnap: cannot copy a snap whose file is not available: ") + item.filePath);
            return;
        }
        // The clipboard belongs to the GUI thread, so this lambda is queued onto qApp's thread and
        // carries the bytes by value.
        QMetaObject::invokeMethod(
            qApp, [png] { QGuiApplication::clipboard()->setMimeData(new FinishedImageMimeData(png)); },
            Qt::QueuedConnection);
    });
}

void HistoryWindow::copyText(int row)
{
    // An item with empty text leaves the clipboard unchanged.
    if (row < 0 || row >= m_model->rowCount() || m_model->item(row).text.isEmpty())
        return;
    QGuiApplication::clipboard()->setText(m_model->item(row).text);
}

void HistoryWindow::showMenu(const QPoint &position)
{
    const QModelIndex index = m_grid->indexAt(position);
    if (!index.isValid())
        return;
    // A right-click also makes the clicked cell current, so later shortcuts act on the same snap
    // as the menu.
    m_grid->setCurrentIndex(index);
    const int row = index.row();
    const HistoryItem item = m_model->item(row);
    // Copying the image and opening are disabled for unavailable files. Copy text depends only on
    // whether the item has text.
    const bool available = !m_model->data(index, HistoryModel::UnavailableRole).toBool();
    QMenu menu(this);
    menu.addAction(QStringLiteral("Copy image"), this, [this, row] { copyImage(row); })->setEnabled(available);
    menu.addAction(QStringLiteral("Copy text"), this, [this, row] { copyText(row); })->setEnabled(!item.text.isEmpty());
    menu.addAction(QStringLiteral("Open in editor"), this, [this, row] { openRow(row); })->setEnabled(available);
    // Show in folder is offered only when that action is set, and enabled only when the snap has a
    // file path.
    if (m_actions.showInFolder) {
        menu.addAction(QStringLiteral("Show in folder"), this, [this, item] { m_actions.showInFolder(item); })
            ->setEnabled(!item.filePath.isEmpty());
    }
    // exec runs the menu modally, so the menu on the stack outlives the chosen action's lambda.
    // Context-menu positions on a scroll area are in viewport coordinates, which is also what
    // indexAt expects.
    menu.exec(m_grid->viewport()->mapToGlobal(position));
}

bool HistoryWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses are handled here. Every other event, and any key not matched below, goes on
    // to normal handling.
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (watched == m_search) {
        if (enter) {
            // Enter in the field opens the top row, which is the first match of the current
            // search. With no rows, openRow(-1) does nothing, but the key is still consumed.
            openRow(m_model->rowCount() > 0 ? 0 : -1);
            return true;
        }
        // Escape in the field always clears it, even when it is already empty, and is consumed.
        if (key->key() == Qt::Key_Escape) {
            m_search->clear();
            return true;
        }
        // Down leaves the field for the grid.
        if (key->key() == Qt::Key_Down && m_model->rowCount() > 0) {
            m_grid->setFocus(Qt::TabFocusReason);
            return true;
        }
    } else if (watched == m_grid) {
        if (enter) {
            openRow(currentRow());
            return true;
        }
        // In the grid, Escape only clears a non-empty search. Otherwise it passes on unhandled.
        if (key->key() == Qt::Key_Escape && !m_search->text().isEmpty()) {
            m_search->clear();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void HistoryWindow::closeEvent(QCloseEvent *event)
{
    // With null settings the size is never saved.
    if (m_settings)
        m_settings->setValue(sizeKey, size());
    QWidget::closeEvent(event);
}

} // namespace velkin
