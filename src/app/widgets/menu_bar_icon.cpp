#include "app/widgets/menu_bar_icon.h"

#include "support/symbol_icons.h"
#include "support/palette.h"

#include <QFile>
#include <QImage>
#include <QPixmap>

namespace velkin {

namespace {

constexpr int iconSide = 18;

} // namespace

QIcon loadMenuBarIcon(const QString &pngPath, const QString &symbolPath)
{
    QImage picture(pngPath);
    if (!picture.isNull()) {
        QIcon icon;
        icon.addPixmap(QPixmap::fromImage(picture));
        return icon;
    }
    if (QFile::exists(symbolPath)) {
        QIcon symbol(symbolPath);
        if (!symbol.pixmap(iconSide, iconSide).isNull())
            return symbol;
    }
    QPixmap empty(iconSide, iconSide);
    empty.fill(Qt::transparent);
    return QIcon(empty);
}

QIcon menuBarIconShape()
{
    static const QIcon icon = loadMenuBarIcon(
        QStringLiteral(":/icons/MenuBarIcon.png"), symbols::resourcePath(QStringLiteral("camera.viewfinder")));
    return icon;
}

QIcon templateIcon(const QIcon &shape, const QColor &ink)
{
    QIcon icon;
    for (const int side : {iconSide, 2 * iconSide}) {
        const QImage image = shape.pixmap(QSize(side, side), 1.0).toImage();
        icon.addPixmap(QPixmap::fromImage(symbols::tinted(image, ink)));
    }
    return icon;
}

QIcon menuBarIcon()
{
    return templateIcon(menuBarIconShape(), palette::adaptiveInk());
}

} // namespace velkin
