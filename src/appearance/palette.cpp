/*
 * Supplies fixed shared colours and two inks. inkOn picks the light ink for backgrounds with
 * lightness under 128 of 255, and the dark ink otherwise.
 */
#include "appearance/palette.h"

#include <QGuiApplication>
#include <QPalette>

namespace velkin::palette {

QColor tealAccent()
{
    return QColor(31, 168, 154);
}

QColor navy()
{
    return QColor(15, 41, 71);
}

QColor adaptiveInk()
{
    return inkOn(QGuiApplication::palette().color(QPalette::Window));
}

QColor inkOn(const QColor &background)
{
    const bool dark = background.lightness() < 128;
    return dark ? QColor::fromRgbF(0.78f, 0.84f, 0.92f) : QColor::fromRgbF(0.06f, 0.16f, 0.28f);
}

} // namespace velkin::palette
