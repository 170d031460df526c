/*
 * Gives each capture kind two spellings through name tables, a raw one for storage and a title for
 * display, and derives a snap's size in points and the id spelling the index uses.
 */
#include "library/snap.h"

#include "support/enum_names.h"

namespace velkin {

namespace {

constexpr auto kindNames = enumNames<Snap::Kind>({
    {Snap::Kind::area, "area"},
    {Snap::Kind::window, "window"},
    {Snap::Kind::fullScreen, "fullScreen"},
});

constexpr auto kindTitles = enumNames<Snap::Kind>({
    {Snap::Kind::area, "Area"},
    {Snap::Kind::window, "Window"},
    {Snap::Kind::fullScreen, "Full screen"},
});

} // namespace

QSizeF Snap::pointSize() const
{
    // A 200×100 pixel image at scale 2 gives 100×50 points.
    return QSizeF(image.width() / scale, image.height() / scale);
}

QString kindRawValue(Snap::Kind kind)
{
    return kindNames.name(kind);
}

std::optional<Snap::Kind> kindFromRawValue(const QString &raw)
{
    return kindNames.parse(raw);
}

QString kindTitle(Snap::Kind kind)
{
    return kindTitles.name(kind);
}

QString uuidString(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

} // namespace velkin
