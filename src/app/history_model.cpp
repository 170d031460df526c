/*
 * Keeps every snap in m_items and exposes only the matching ones, through m_rows, a list of
 * indexes into m_items that the view sees as rows. Each item's searchable text is folded once into
 * m_folded, which runs parallel to m_items. setItems starts that folding on a worker thread, and
 * foldedTexts() collects the result before any method reads m_folded. m_itemsByKey maps thumbnail
 * keys back to item indexes, so a finished thumbnail repaints only its own rows. Role data
 * combines the item, the current query and what the thumbnail loader knows of the snap's file.
 */
#include "app/history_model.h"

#include "app/thumbnail_loader.h"
#include "library/history_date_text.h"

#include <QDir>

#include <algorithm>

namespace velkin {

HistoryModel::HistoryModel(ThumbnailLoader *thumbnails, QObject *parent)
    : QAbstractListModel(parent)
    , m_thumbnails(thumbnails)
{
    if (m_thumbnails)
        connect(m_thumbnails, &ThumbnailLoader::loaded, this, &HistoryModel::thumbnailLoaded);
}

QDateTime HistoryModel::now() const
{
    return m_now.isValid() ? m_now : QDateTime::currentDateTime();
}

void HistoryModel::setItems(QList<HistoryItem> items)
{
    // The reset covers the rebuild of m_rows as well, so the view never sees rows that point into
    // the old list.
    beginResetModel();
    m_items = std::move(items);
    indexKeys();
    // Folding thousands of texts takes a while: it happens on another thread
    // while the window shows; the first search waits for it if it must.
    QStringList texts;
    texts.reserve(m_items.size());
    for (const HistoryItem &item : std::as_const(m_items))
        texts.append(searchableText(item));
    m_folded.clear();
    // The task owns its copy of the texts and never reads model state. Assigning over an earlier
    // std::async future that is still running waits for that task first.
    m_folding = std::async(std::launch::async, [texts = std::move(texts)] {
        QList<QString> folded;
        folded.reserve(texts.size());
        for (const QString &text : texts)
            folded.append(foldForSearch(text));
        return folded;
    });
    m_rows.clear();
    // With no query, nothing needs the folded texts, so the window fills without waiting for the
    // worker.
    if (m_query.isEmpty()) {
        for (int i = 0; i < m_items.size(); ++i)
            m_rows.append(i);
    } else {
        // A query that is already set must filter now, which means waiting for the folding that
        // was just started.
        foldedTexts();
        for (int i = 0; i < m_items.size(); ++i) {
            if (m_query.matches(m_folded.at(i)))
                m_rows.append(i);
        }
    }
    endResetModel();
    Q_EMIT countsChanged();
}

const QList<QString> &HistoryModel::foldedTexts()
{
    // get() leaves the future invalid, so later calls return the stored list at once.
    if (m_folding.valid())
        m_folded = m_folding.get();
    return m_folded;
}

void HistoryModel::addItem(const HistoryItem &item)
{
    // This must run before m_folded is edited below; otherwise the worker's result would later
    // replace the edited list.
    foldedTexts();
    beginResetModel();
    // A snap listed again (same id) moves to the top with what is new.
    for (int i = static_cast<int>(m_items.size()) - 1; i >= 0; --i) {
        if (m_items.at(i).id == item.id) {
            m_items.removeAt(i);
            m_folded.removeAt(i);
        }
    }
    m_items.prepend(item);
    m_folded.prepend(foldForSearch(searchableText(item)));
    // Every index moved by one: cheap to rebuild, no text is folded again.
    indexKeys();
    m_rows.clear();
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_query.matches(m_folded.at(i)))
            m_rows.append(i);
    }
    endResetModel();
    Q_EMIT countsChanged();
}

void HistoryModel::setText(const QString &id, const QString &text)
{
    foldedTexts();
    // The loop does not stop at the first match, so every item listed with this id gets the text.
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items.at(i).id != id)
            continue;
        m_items[i].text = text;
        m_folded[i] = foldForSearch(searchableText(m_items.at(i)));
    }
    // It may match now (or, for a stray second result, no longer).
    refilter(false);
}

void HistoryModel::indexKeys()
{
    // Positions shift on every insert or removal, so the index is rebuilt whole. Items sharing a
    // key, such as one file listed twice, collect under that one key.
    m_itemsByKey.clear();
    for (int i = 0; i < m_items.size(); ++i)
        m_itemsByKey[ThumbnailLoader::keyOf(m_items.at(i))].append(i);
}

void HistoryModel::releaseImages(const QSet<QString> &recentIds)
{
    bool released = false;
    for (HistoryItem &item : m_items) {
        // Only images that can be read back again are dropped: those of kept snaps that have a
        // file and are no longer recent.
        if (!item.image.isNull() && item.kept && !item.filePath.isEmpty() && !recentIds.contains(item.id)) {
            item.image = QImage();
            released = true;
        }
    }
    if (!released)
        return;
    // keyOf takes the whole item, so clearing images can change keys.
    indexKeys();
    // Every visible row is announced, since thumbnails and sizes for these rows now come from the
    // loader.
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0), index(static_cast<int>(m_rows.size()) - 1));
}

void HistoryModel::setQuery(const QString &typed)
{
    SearchQuery query(typed);
    // For example, going from "inv" to "invo" narrows the search, so only the rows already shown
    // need testing.
    const bool narrowing = m_query.includesEverythingOf(query);
    m_query = std::move(query);
    refilter(narrowing);
}

void HistoryModel::refilter(bool narrowing)
{
    QList<int> rows;
    if (m_query.isEmpty()) {
        // Everything, folded or not.
        rows.reserve(m_items.size());
        for (int i = 0; i < m_items.size(); ++i)
            rows.append(i);
    } else if (foldedTexts(); narrowing) {
        // Typed on: only what matched before can match now.
        rows.reserve(m_rows.size());
        for (int i : std::as_const(m_rows)) {
            if (m_query.matches(m_folded.at(i)))
                rows.append(i);
        }
    } else {
        for (int i = 0; i < m_items.size(); ++i) {
            if (m_query.matches(m_folded.at(i)))
                rows.append(i);
        }
    }
    // Excerpts follow the query, so every row changes.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
    Q_EMIT countsChanged();
}

void HistoryModel::thumbnailLoaded(const QString &key)
{
    const auto found = m_itemsByKey.constFind(key);
    if (found == m_itemsByKey.cend())
        return;
    for (int i : found.value()) {
        // m_rows is ascending, so a binary search tells whether item i is shown and on which row;
        // items filtered out send no signal.
        const auto row = std::lower_bound(m_rows.cbegin(), m_rows.cend(), i);
        if (row != m_rows.cend() && *row == i) {
            const QModelIndex changed = index(static_cast<int>(row - m_rows.cbegin()));
            Q_EMIT dataChanged(changed, changed);
        }
    }
}

int HistoryModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QString HistoryModel::helpText(int row) const
{
    const HistoryItem &shown = item(row);
    const QString kind = kindDisplayText(shown.kind);
    if (!shown.image.isNull())
        return kind + QStringLiteral(" — open in editor");
    if (shown.filePath.isEmpty())
        return kind + QStringLiteral(" — the index names no file for this snap");
    const QString path = QDir::toNativeSeparators(shown.filePath);
    // Without a loader nothing is known about the file, and the snap reads as openable.
    const ThumbnailLoader::Known *known = m_thumbnails ? m_thumbnails->known(ThumbnailLoader::keyOf(shown)) : nullptr;
    if (known && known->status == ThumbnailCache::Thumbnail::Status::missing)
        return kind + QStringLiteral(" — its file is missing: ") + path;
    if (known && known->status == ThumbnailCache::Thumbnail::Status::unreadable)
        return kind + QStringLiteral(" — its file cannot be read: ") + path
            + (known->problem.isEmpty() ? QString() : QStringLiteral(" (") + known->problem + QLatin1Char(')'));
    return kind + QStringLiteral(" — open in editor");
}

QVariant HistoryModel::data(const QModelIndex &index, int role) const
{
    // An index past the current matches, left over from before a refilter, gets no data.
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const HistoryItem &shown = item(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return kindDisplayText(shown.kind);
    case Qt::AccessibleTextRole: {
        // What a screen reader says: kind, date, and what matched (or how
        // the text begins).
        QString spoken = kindDisplayText(shown.kind);
        if (const QString date = historyDateText(shown.createdAt, now(), m_locale); !date.isEmpty())
            spoken += QStringLiteral(", ") + date;
        QString text = m_query.excerpt(shown.text).text;
        // When the query yields no excerpt, the first 80 characters, with whitespace collapsed,
        // stand in.
        if (text.isEmpty())
            text = shown.text.left(80).simplified();
        if (!text.isEmpty())
            spoken += QStringLiteral(": ") + text;
        return spoken;
    }
    case Qt::ToolTipRole:
    case Qt::AccessibleDescriptionRole:
        return helpText(index.row());
    case DateTextRole:
        return historyDateText(shown.createdAt, now(), m_locale);
    case SizeTextRole: {
        QSize size = shown.image.size();
        // A released or never-loaded image has no size, so the size the loader read from the file
        // fills in.
        if (size.isEmpty() && m_thumbnails) {
            if (const auto *known = m_thumbnails->known(ThumbnailLoader::keyOf(shown)))
                size = known->sourceSize;
        }
        if (size.isEmpty())
            return QString();
        return QStringLiteral("%1 × %2").arg(size.width()).arg(size.height());
    }
    case ThumbnailRole:
        return m_thumbnails ? m_thumbnails->thumbnail(shown) : QImage();
    case ExcerptRole:
        return QVariant::fromValue(m_query.excerpt(shown.text));
    case UnavailableRole: {
        // An image in memory is always usable.
        if (!shown.image.isNull())
            return false;
        // No file path means the snap can never be shown.
        if (shown.filePath.isEmpty())
            return true;
        const auto *known = m_thumbnails ? m_thumbnails->known(ThumbnailLoader::keyOf(shown)) : nullptr;
        // A file whose status is not yet known counts as available until the loader reports it
        // missing or unreadable.
        return known
            && (known->status == ThumbnailCache::Thumbnail::Status::missing
                || known->status == ThumbnailCache::Thumbnail::Status::unreadable);
    }
    default:
        return {};
    }
}

} // namespace velkin
