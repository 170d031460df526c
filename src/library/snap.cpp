#include "library/snap.h"

namespace velkin {

QSizeF Snap::pointSize() const
{
    return QSizeF(image.width() / scale, image.height() / scale);
}

QString kindRawValue(Snap::Kind kind)
{
    switch (kind) {
    case Snap::Kind::area:
        return QStringLiteral("area");
    case Snap::Kind::window:
        return QStringLiteral("window");
    case Snap::Kind::fullScreen:
        return QStringLiteral("fullScreen");
    }
    return {};
}

QString kindTitle(Snap::Kind kind)
{
    switch (kind) {
    case Snap::Kind::area:
        return QStringLiteral("Area");
    case Snap::Kind::window:
        return QStringLiteral("Window");
    case Snap::Kind::fullScreen:
        return QStringLiteral("Full screen");
    }
    return {};
}

QString uuidString(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

} // namespace velkin
