/*
 * Builds the tray icon. loadMenuBarIcon picks a shape by falling back from a PNG picture to a
 * symbol file to a transparent 18 x 18 square. menuBarIconShape keeps that choice for the life of
 * the process. templateIcon recolours the shape in one ink colour at scales 1 and 2, and also adds
 * each recoloured glyph centred on 22 and 24 pixel canvases for that scale. menuBarIcon joins
 * these with the palette's adaptive ink, so only the recolouring runs again on later calls.
 */
#include "app/widgets/menu_bar_icon.h"

#include "support/palette.h"
#include "support/symbol_icons.h"

#include <QFile>
#include <QImage>
#include <QPainter>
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
        // A symbol file that exists but gives no 18 x 18 pixmap falls through to the blank icon.
        if (!symbol.pixmap(iconSide, iconSide).isNull())
            return symbol;
    }
    QPixmap empty(iconSide, iconSide);
    empty.fill(Qt::transparent);
    return QIcon(empty);
}

QIcon menuBarIconShape()
{
    // A function-local static, so it is loaded on the first call only; later calls return the same
    // shape.
    static const QIcon icon = loadMenuBarIcon(
        QStringLiteral(":/icons/MenuBarIcon.png"), symbols::resourcePath(QStringLiteral("camera.viewfinder")));
    return icon;
}

QIcon templateIcon(const QIcon &shape, const QColor &ink)
{
    // The picture is 18 x 18 (36 x 36 on dense screens); a tray that asks
    // for a larger square gets it centred in that square, not blown up.
    QIcon icon;
    for (const int scale : {1, 2}) {
        const int side = iconSide * scale;
        const QImage glyph = symbols::tinted(shape.pixmap(QSize(side, side), 1.0).toImage(), ink);
        icon.addPixmap(QPixmap::fromImage(glyph));
        // At scale 2 the 36-pixel glyph is drawn at offset (44 - 36) / 2 = 4 on the 44 canvas and
        // at offset 6 on the 48 one.
        for (const int canvasSide : {22 * scale, 24 * scale}) {
            QImage canvas(canvasSide, canvasSide, QImage::Format_ARGB32_Premultiplied);
            canvas.fill(Qt::transparent);
            QPainter painter(&canvas);
            painter.drawImage((canvasSide - side) / 2, (canvasSide - side) / 2, glyph);
            painter.end();
            icon.addPixmap(QPixmap::fromImage(canvas));
        }
    }
    return icon;
}

QIcon menuBarIcon()
{
    return templateIcon(menuBarIconShape(), palette::adaptiveInk());
}

} // namespace velkin
