/*
 * Makes the tray icon and chooses its colour. A shape loaded once from bundled resources is tinted
 * in an ink and packed into one QIcon at several sizes. The ink comes from the tray's background,
 * measured from a screen grab around the icon when one exists. Otherwise it comes from the desktop
 * name and the application palette.
 */
#include "app/widgets/tray_icon_image.h"

#include "appearance/palette.h"
#include "appearance/symbol_icons.h"

#include <QFile>
#include <QList>

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <algorithm>

namespace velkin {

namespace {

constexpr int iconSide = trayIconImageSide;

} // namespace

QIcon loadTrayIconImage(const QString &pngPath, const QString &symbolPath)
{
    // Any image Qt can read at pngPath wins. A null image falls through to the SVG, then to a
    // transparent square, so a QIcon is always returned.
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

QIcon trayIconImageShape()
{
    // A function-local static: loaded on the first call and shared by later ones.
    static const QIcon icon = loadTrayIconImage(
        QStringLiteral(":/icons/tray-icon.png"), symbols::resourcePath(QStringLiteral("viewfinder")));
    return icon;
}

QIcon templateIcon(const QIcon &shape, const QColor &ink)
{
    // The picture is 18 x 18 (36 x 36 on dense screens); a tray that asks
    // for a larger square gets it centred in that square, not blown up.
    QIcon icon;
    for (const int scale : {1, 2}) {
        const int side = iconSide * scale;
        // Asked at ratio 1.0 so the request is in plain pixels, 18 or 36.
        const QImage glyph = symbols::tinted(shape.pixmap(QSize(side, side), 1.0).toImage(), ink);
        icon.addPixmap(QPixmap::fromImage(glyph));
        for (const int canvasSide : {22 * scale, 24 * scale}) {
            QImage canvas(canvasSide, canvasSide, QImage::Format_ARGB32_Premultiplied);
            canvas.fill(Qt::transparent);
            QPainter painter(&canvas);
            // Centred by integer offset: 18 in 22 sits at 2, and 36 in 48 at 6. Each scale adds
            // three pixmaps, six in all.
            painter.drawImage((canvasSide - side) / 2, (canvasSide - side) / 2, glyph);
            painter.end();
            icon.addPixmap(QPixmap::fromImage(canvas));
        }
    }
    return icon;
}

QIcon trayIconImage(const QColor &ink)
{
    return templateIcon(trayIconImageShape(), ink);
}

std::optional<QColor> trayBackground(const QImage &grab, int glyphSide)
{
    if (grab.isNull())
        return std::nullopt;
    const QImage image = grab.convertToFormat(QImage::Format_RGB32);
    // For a 22 x 22 grab and an 18-pixel glyph the square is (2, 2, 18, 18), leaving 160 ring
    // pixels. A glyph as large as the grab leaves none.
    const QRect glyph((image.width() - glyphSide) / 2, (image.height() - glyphSide) / 2, glyphSide, glyphSide);
    QList<QColor> around;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (!glyph.contains(x, y))
                around.append(image.pixelColor(x, y));
        }
    }
    if (around.isEmpty())
        return std::nullopt;
    // The median by lightness: a few pixels of the picture that reach into
    // the ring do not decide.
    std::nth_element(around.begin(), around.begin() + around.size() / 2, around.end(),
        [](const QColor &a, const QColor &b) { return a.lightness() < b.lightness(); });
    // nth_element orders only enough for the middle entry, index 80 of 160 in the example above,
    // to be the median by lightness.
    return around.at(around.size() / 2);
}

QColor trayInk(const std::optional<QColor> &background, const QString &currentDesktops)
{
    if (background)
        return palette::inkOn(*background);
    // Lists such as "ubuntu:GNOME" are split on colons, and each entry is trimmed and compared
    // without case.
    for (const QString &desktop : currentDesktops.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (desktop.trimmed().compare(QLatin1String("GNOME"), Qt::CaseInsensitive) == 0)
            return palette::inkOn(Qt::black);
    }
    return palette::adaptiveInk();
}

} // namespace velkin
