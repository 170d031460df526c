#pragma once

#include <QSize>
#include <QStyledItemDelegate>

namespace velkin {

// One cell of the history grid: the thumbnail (or a placeholder while it is
// made, or when the snap's file cannot be read), the kind and size, the date,
// and with a search the words that matched, marked.
class HistoryItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr QSize thumbnailBox {176, 110};
    static constexpr QSize cellSize {196, 204};

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

} // namespace velkin
