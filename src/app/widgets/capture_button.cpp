/*
 * Draws a capture button as a rounded, tinted card with a symbol, a title and the shortcut stacked
 * in the middle. sizeHint and paintEvent use the same insets, spacing and fonts, so the card is
 * just tall enough for its three rows. setShortcut changes only the bottom row and then repaints.
 * The button takes focus only by tab and grows sideways but not in height.
 */
#include "app/widgets/capture_button.h"

#include "app/widgets/panel_style.h"
#include "appearance/palette.h"
#include "appearance/symbol_icons.h"

#include <QPainter>
#include <QPainterPath>

namespace velkin {

namespace {

constexpr int symbolSide = 16;
constexpr int verticalInset = 8;
constexpr int lineSpacing = 4;
constexpr qreal cornerRadius = 8;

} // namespace

CaptureButton::CaptureButton(const QString &symbol, const QString &title, QWidget *parent)
    : QAbstractButton(parent)
    , m_symbol(symbol)
    , m_title(title)
{
    setToolTip(QStringLiteral("Capture ") + title.toLower());
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
    // WA_Hover makes entering and leaving the button repaint it, so paintEvent's hover tint
    // follows the pointer.
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void CaptureButton::setShortcut(const QString &shortcut)
{
    // The same shortcut again causes no repaint.
    if (m_shortcut == shortcut)
        return;
    m_shortcut = shortcut;
    setAccessibleDescription(shortcut);
    update();
}

QSize CaptureButton::sizeHint() const
{
    const QFontMetrics title(panelstyle::font(panelstyle::TextStyle::caption, QFont::Medium));
    const QFontMetrics shortcut(panelstyle::font(panelstyle::TextStyle::caption2));
    // Adds 8 + 16 + 4 + title + 4 + shortcut + 8: with 15-pixel and 13-pixel lines, that is 68
    // pixels.
    const int height
        = verticalInset + symbolSide + lineSpacing + title.height() + lineSpacing + shortcut.height() + verticalInset;
    // The widest of the three rows; the vertical inset also serves as the margin on each side.
    const int width = std::max({symbolSide, title.horizontalAdvance(m_title), shortcut.horizontalAdvance(m_shortcut)});
    return QSize(width + 2 * verticalInset, height);
}

QSize CaptureButton::minimumSizeHint() const
{
    // Layouts may not shrink the button below its full content.
    return sizeHint();
}

void CaptureButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath face;
    face.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    // The accent is drawn at 0.24 opacity while pressed, 0.18 while hovered and 0.12 otherwise.
    const qreal tint = isDown() ? 0.24 : (underMouse() ? 0.18 : 0.12);
    painter.fillPath(face, panelstyle::withOpacity(palette::tealAccent(), tint));
    if (hasFocus()) {
        painter.setPen(QPen(palette::tealAccent(), 1));
        painter.drawPath(face.translated(0.5, 0.5));
    }

    const QColor ink = palette::adaptiveInk();
    // y walks down the rows in the same steps that sizeHint adds up.
    int y = verticalInset;
    const QPixmap symbol = symbols::pixmap(m_symbol, symbolSide, devicePixelRatioF(), ink);
    painter.drawPixmap((width() - symbolSide) / 2, y, symbol);
    y += symbolSide + lineSpacing;

    const QFont titleFont = panelstyle::font(panelstyle::TextStyle::caption, QFont::Medium);
    const int titleHeight = QFontMetrics(titleFont).height();
    painter.setFont(titleFont);
    painter.setPen(ink);
    painter.drawText(QRect(0, y, width(), titleHeight), Qt::AlignHCenter | Qt::AlignVCenter, m_title);
    y += titleHeight + lineSpacing;

    const QFont shortcutFont = panelstyle::font(panelstyle::TextStyle::caption2);
    painter.setFont(shortcutFont);
    // The shortcut row is drawn in the palette's secondary colour, unlike the title's ink.
    painter.setPen(panelstyle::secondary(palette()));
    painter.drawText(
        QRect(0, y, width(), QFontMetrics(shortcutFont).height()), Qt::AlignHCenter | Qt::AlignVCenter, m_shortcut);
}

} // namespace velkin
