#pragma once

#include "library/search_query.h"
#include "library/snap_history.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QLocale>
#include <QSet>

#include <future>

namespace velkin {

class ThumbnailLoader;

// Every snap of the history, newest first, filtered by what the user types.
// Rows are the matches; the searchable text of every snap is folded once, so
// that each keystroke only compares. Main thread only.
class HistoryModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role
    {
        DateTextRole = Qt::UserRole + 1, // "Today 09:18"
        SizeTextRole, // "1920 × 1080"; empty until known
        ThumbnailRole, // QImage; null while it is made or when there is none
        ExcerptRole, // SearchExcerpt of the current query
        UnavailableRole, // bool: the snap's file is missing or unreadable
    };

    explicit HistoryModel(ThumbnailLoader *thumbnails, QObject *parent = nullptr);

    // Replaces every snap (newest first).
    void setItems(QList<HistoryItem> items);
    // A new snap, at the top; one already listed (same id) is replaced.
    void addItem(const HistoryItem &item);
    // Recognised text that arrived for the snap with this id.
    void setText(const QString &id, const QString &text);

    // Kept snaps that left the recent list (not among `recentIds`) let go
    // of their image: from now on their file is their picture, so that a long
    // run does not hold every snap it took.
    void releaseImages(const QSet<QString> &recentIds);

    void setQuery(const QString &typed);
    const SearchQuery &query() const { return m_query; }

    int totalCount() const { return static_cast<int>(m_items.size()); }
    int matchCount() const { return static_cast<int>(m_rows.size()); }
    const HistoryItem &item(int row) const { return m_items.at(m_rows.at(row)); }
    // "Yesterday", "Today 09:18": as of this moment (tests set it).
    void setNow(const QDateTime &now) { m_now = now; }
    void setLocale(const QLocale &locale) { m_locale = locale; }

    // What the snap's help text says: how to open it, or why it cannot be.
    QString helpText(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

Q_SIGNALS:
    void countsChanged();

private:
    void refilter(bool narrowing);
    void indexKeys();
    // Every item's searchable text, folded; waits for the folding started by
    // setItems() when it has not finished yet.
    const QList<QString> &foldedTexts();
    void thumbnailLoaded(const QString &key);
    QDateTime now() const;

    ThumbnailLoader *m_thumbnails;
    QList<HistoryItem> m_items;
    QList<QString> m_folded; // searchable text of each item, folded
    std::future<QList<QString>> m_folding; // m_folded while it is made
    QList<int> m_rows; // indexes into m_items of the matches, ascending
    QHash<QString, QList<int>> m_itemsByKey; // thumbnail key → items (a file may be listed twice)
    SearchQuery m_query;
    QDateTime m_now;
    QLocale m_locale;
};

} // namespace velkin
