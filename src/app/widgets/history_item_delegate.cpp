/*
 * Paints each history grid cell by hand. It draws a hover or selection backdrop, then the
 * thumbnail fitted into a fixed box with rounded corners, or a placeholder with a notice when the
 * file is unavailable. Below that come caption lines for kind and size and for the date, and
 * finally a wrapped search excerpt with matched ranges in bold on an accent tint. Every cell
 * reports the same fixed size, which the window's uniform grid uses. paint saves and restores the
 * painter around its work so its pens, fonts and clips do not carry into the next cell.
 */
#include "app/widgets/history_item_delegate.h"

#include "app/history_model.h"
#include "app/widgets/panel_style.h"
#include "appearance/palette.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

namespace velkin {

namespace {

// This is the radius of the thumbnail's rounded clip. The hover backdrop uses this value plus 2 so
// its corners stay concentric around the thumbnail.
constexpr qreal cornerRadius = 6;
// The full padding is the text inset on the left and right. Half of it is used above the
// thumbnail, below it and under the excerpt.
constexpr int padding = 10;
constexpr int lineGap = 2;

// One line of text from `top`, elided to `width`; returns the line's height.
int drawLine(
    QPainter *painter, const QString &text, const QFont &font, const QColor &color, int left, int top, int width)
{
    const QFontMetrics metrics(font);
    painter->setFont(font);
    painter->setPen(color);
    // The rect is exactly one font line tall, so text that does not fit the width is elided with
    // an ellipsis instead of wrapping.
    painter->drawText(QRect(left, top, width, metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
        metrics.elidedText(text, Qt::ElideRight, width));
    return metrics.height();
}

// The excerpt, the matched words marked in bold on a tint of the accent.
void drawExcerpt(
    QPainter *painter, const SearchExcerpt &excerpt, const QFont &font, const QColor &color, const QRect &room)
{
    QTextLayout layout(excerpt.text, font);
    QList<QTextLayout::FormatRange> formats;
    for (const TextMark &mark : excerpt.marks) {
        QTextCharFormat marked;
        marked.setFontWeight(QFont::Bold);
        marked.setBackground(panelstyle::withOpacity(palette::tealAccent(), 0.30));
        // Mark offsets are narrowed to int for QTextLayout. Each mark becomes a FormatRange over
        // the excerpt's characters.
        formats.append({static_cast<int>(mark.start), static_cast<int>(mark.length), marked});
    }
    layout.setFormats(formats);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    const QFontMetrics metrics(font);
    // This limits the laid-out lines to what fits in the given height, with at least one. For
    // example, a 40-pixel room with a 13-pixel line height gives 3 lines. Text beyond that is
    // never laid out, and the clip below cuts off a partly visible last line.
    const int maximumLines = std::max(1, room.height() / metrics.height());
    for (int lines = 0; lines < maximumLines; ++lines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // Every line gets the full room width. Positions are relative to the layout origin, which
        // draw() later places at the room's top-left.
        line.setLineWidth(room.width());
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    painter->setPen(color);
    // The clip is set after save and undone by restore, so the caller's painter is left without
    // it.
    painter->save();
    painter->setClipRect(room);
    layout.draw(painter, room.topLeft());
    painter->restore();
}

} // namespace

QSize HistoryItemDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return cellSize;
}

void HistoryItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QPalette &colors = option.palette;
    // The cell is shrunk by 2 pixels on each side so the backdrops of neighbouring cells never
    // touch.
    const QRect cell = option.rect.adjusted(2, 2, -2, -2);
    const bool selected = option.state & QStyle::State_Selected;
    const bool hovered = option.state & QStyle::State_MouseOver;
    if (selected || hovered) {
        QPainterPath back;
        back.addRoundedRect(QRectF(cell), cornerRadius + 2, cornerRadius + 2);
        // When a cell is both selected and hovered, the selection opacity (0.28) wins over the
        // hover opacity (0.12).
        painter->fillPath(back, panelstyle::withOpacity(palette::tealAccent(), selected ? 0.28 : 0.12));
    }

    // The thumbnail, centred in its box.
    const QRect box(cell.left() + (cell.width() - thumbnailBox.width()) / 2, cell.top() + padding / 2,
        thumbnailBox.width(), thumbnailBox.height());
    const QImage thumbnail = index.data(HistoryModel::ThumbnailRole).value<QImage>();
    const bool unavailable = index.data(HistoryModel::UnavailableRole).toBool();
    // face starts as the whole box, so with no thumbnail the placeholder fill and the outline
    // cover the full box.
    QRectF face = box;
    if (!thumbnail.isNull()) {
        QSizeF shown = QSizeF(thumbnail.size()) / thumbnail.devicePixelRatio();
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        shown /= ratio;
        // The size is scaled to the largest size that fits the box while keeping the image's
        // aspect ratio. For example, a 400×200 image in the 176×110 box is shown at 176×88.
        shown = shown.scaled(QSizeF(box.size()), Qt::KeepAspectRatio);
        // The fitted size is centred on the box, which leaves equal margins on the short axis.
        face = QRectF(
            QPointF(box.center().x() + 0.5 - shown.width() / 2, box.center().y() + 0.5 - shown.height() / 2), shown);
    }
    // This one rounded path clips the image, fills the placeholder and is stroked as the outline,
    // so all three share the same shape.
    QPainterPath clip;
    clip.addRoundedRect(face, cornerRadius, cornerRadius);
    if (!thumbnail.isNull()) {
        painter->save();
        painter->setClipPath(clip);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawImage(face, thumbnail);
        painter->restore();
    } else {
        // Every thumbnail-less cell gets this faint fill. Only items flagged unavailable also get
        // the notice, so a thumbnail that is not ready yet shows a blank placeholder.
        painter->fillPath(clip, panelstyle::withOpacity(panelstyle::primary(colors), 0.06));
        if (unavailable) {
            // A missing or unreadable file: say so where the picture would be.
            painter->setFont(panelstyle::font(panelstyle::TextStyle::caption));
            painter->setPen(panelstyle::secondary(colors));
            painter->drawText(
                box.adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap, QStringLiteral("File not available"));
        }
    }
    // The outline is drawn after the image so the border sits on top of the picture's edges.
    painter->setPen(QPen(panelstyle::withOpacity(panelstyle::primary(colors), 0.15), 1));
    painter->drawPath(clip);

    // Kind and size, date, then what matched.
    const int left = cell.left() + padding;
    const int width = cell.width() - 2 * padding;
    // Text starts half a padding below the box. The +1 is needed because QRect::bottom() is the
    // last pixel row inside the box.
    int top = box.bottom() + 1 + padding / 2;
    const QString size = index.data(HistoryModel::SizeTextRole).toString();
    const QString kind = index.data(Qt::DisplayRole).toString();
    // The kind is shown alone when the size text is empty, otherwise kind and size are joined by a
    // middle dot. Each drawn line advances top by its height plus lineGap.
    top += drawLine(painter, size.isEmpty() ? kind : kind + QStringLiteral(" · ") + size,
               panelstyle::font(panelstyle::TextStyle::caption, QFont::Medium), panelstyle::primary(colors), left, top,
               width)
        + lineGap;
    top += drawLine(painter, index.data(HistoryModel::DateTextRole).toString(),
               panelstyle::font(panelstyle::TextStyle::caption2), panelstyle::secondary(colors), left, top, width)
        + lineGap;
    const SearchExcerpt excerpt = index.data(HistoryModel::ExcerptRole).value<SearchExcerpt>();
    // The excerpt is drawn only when the model supplies text. Its room runs from the current top
    // to half a padding above the cell's bottom, and that height decides how many lines
    // drawExcerpt lays out.
    if (!excerpt.text.isEmpty()) {
        drawExcerpt(painter, excerpt, panelstyle::font(panelstyle::TextStyle::caption2), panelstyle::secondary(colors),
            QRect(left, top, width, cell.bottom() - top - padding / 2));
    }
    painter->restore();
}

} // namespace velkin
