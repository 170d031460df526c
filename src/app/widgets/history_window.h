#pragma once

#include "library/snap_history.h"

#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QListView;
class QSettings;
class QStackedWidget;

namespace velkin {

class HistoryModel;
class ThumbnailLoader;

// What the history window's actions do, given by the one that shows it. An
// unset action does nothing (and its menu entry is not offered).
struct HistoryActions
{
    // The snap's editor: opened, or brought to the front when open.
    std::function<void(const HistoryItem &)> open;
    std::function<void(const HistoryItem &)> showInFolder;
};

// Every snap, newest first, as a grid of thumbnails with a search field that
// filters as the user types. Enter opens the first match (in the field) or
// the current snap (in the grid); arrows move in the grid; Ctrl+F goes to
// the field and Esc clears it; Ctrl+C copies the current snap's image. The
// window's size is kept in `settings` (may be null).
class HistoryWindow : public QWidget
{
    Q_OBJECT

public:
    HistoryWindow(ThumbnailLoader *thumbnails, HistoryActions actions, QSettings *settings, QWidget *parent = nullptr);
    ~HistoryWindow() override;

    HistoryModel *model() const { return m_model; }
    QLineEdit *searchField() const { return m_search; }
    QListView *grid() const { return m_grid; }
    QLabel *countLabel() const { return m_count; }

    // "3 snaps", "1 of 3 snaps matches", "No snap matches".
    static QString countText(int matches, int total, bool searching);

    // Puts the image or the text of the snap in `row` on the clipboard.
    void copyImage(int row);
    void copyText(int row);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void openRow(int row);
    void showMenu(const QPoint &position);
    void refreshCount();
    int currentRow() const;

    HistoryActions m_actions;
    QSettings *m_settings;
    HistoryModel *m_model;
    QLineEdit *m_search;
    QLabel *m_count;
    QStackedWidget *m_pages;
    QListView *m_grid;
    QLabel *m_empty;
};

} // namespace velkin
