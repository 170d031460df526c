/*
 * A one-line label that can shrink to zero width. paintEvent draws shownText, the text cut at the
 * contents width with a trailing ellipsis.
 */
#include "editor/widgets/elided_label.h"

#include <QPainter>
#include <QStyle>

namespace velkin {

ElidedLabel::ElidedLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

QSize ElidedLabel::minimumSizeHint() const
{
    // Zero width but the usual height, so layouts may narrow it but never flatten it.
    return QSize(0, QLabel::minimumSizeHint().height());
}

QString ElidedLabel::shownText() const
{
    const QRect area = contentsRect();
    return fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), int(alignment()) | Qt::TextSingleLine, palette(), isEnabled(),
        shownText(), foregroundRole());
}

} // namespace velkin
