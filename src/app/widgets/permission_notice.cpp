/*
 * Paints the screen-capture warning as a rounded, orange-tinted button with a warning symbol and a
 * word-wrapped message. The symbol's side equals the font's line height, and textRect places the
 * text after the inset, the symbol and the spacing. heightForWidth and paintEvent both go through
 * textRect, so the height a layout reserves matches the text that is drawn. The constructor marks
 * the size policy as height-for-width so that layouts ask for that height.
 */
#include "app/widgets/permission_notice.h"

#include "app/widgets/panel_style.h"
#include "appearance/symbol_icons.h"

#include <QPainter>
#include <QPainterPath>

namespace velkin {

namespace {

constexpr int horizontalInset = 8;
constexpr int verticalInset = 6;
constexpr int spacing = 6;
constexpr qreal cornerRadius = 6;

// The symbol is square and one text line tall, so it lines up with the first line of the message.
int symbolSide(const QFont &font)
{
    return QFontMetrics(font).height();
}

} // namespace

QString PermissionNotice::message(bool allowedInDesktopSettings)
{
    if (allowedInDesktopSettings)
        return QStringLiteral(
            "Screenshots are not allowed — allow them for Velkin Snap in your desktop's settings, then try again");
    return QStringLiteral("Screen Recording is off — enable Velkin Snap in System Settings, then try again");
}

PermissionNotice::PermissionNotice(bool allowedInDesktopSettings, QWidget *parent)
    : QAbstractButton(parent)
{
    setFont(panelstyle::font(panelstyle::TextStyle::caption));
    setText(message(allowedInDesktopSettings));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QRect PermissionNotice::textRect(int width) const
{
    const int left = horizontalInset + symbolSide(font()) + spacing;
    // Clamped to at least 1, so a very narrow widget still measures its text with a positive
    // width.
    const int available = std::max(1, width - left - horizontalInset);
    // The 10000-pixel height only bounds the measurement; the wrapped height comes back in bounds.
    const QRect bounds = fontMetrics().boundingRect(QRect(0, 0, available, 10000), Qt::TextWordWrap, text());
    return QRect(left, verticalInset, available, bounds.height());
}

int PermissionNotice::heightForWidth(int width) const
{
    return textRect(width).height() + 2 * verticalInset;
}

QSize PermissionNotice::sizeHint() const
{
    // 288 equals MainView's panelWidth of 320 less two insets of 16 pixels.
    const int width = 288;
    return QSize(width, heightForWidth(width));
}

void PermissionNotice::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor orange = panelstyle::orange(palette());
    QPainterPath face;
    face.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    // The background is the orange at 12 percent of its alpha; the symbol and the text use the
    // full colour.
    painter.fillPath(face, panelstyle::withOpacity(orange, 0.12));
    const int side = symbolSide(font());
    painter.drawPixmap(
        horizontalInset, verticalInset, symbols::pixmap(QStringLiteral("warning"), side, devicePixelRatioF(), orange));
    painter.setPen(orange);
    painter.drawText(textRect(width()), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text());
}

} // namespace velkin
