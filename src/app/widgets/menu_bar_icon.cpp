#include "app/widgets/menu_bar_icon.h"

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

QIcon menuBarIcon()
{
    static const QIcon icon
        = loadMenuBarIcon(QStringLiteral(":/icons/MenuBarIcon.png"), QStringLiteral(":/icons/camera.viewfinder.svg"));
    return icon;
}

} // namespace velkin
