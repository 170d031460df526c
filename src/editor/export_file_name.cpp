/*
 * Builds the export file name from the snap's capture time in local time, formatted through a
 * fixed locale.
 */
#include "editor/export_file_name.h"

#include "library/snap.h"

#include <QLocale>

namespace velkin {

QString exportFileName(const Snap &snap)
{
    const QLocale fixed(QStringLiteral("en_GB"));
    return QStringLiteral("Velkin Snap ")
        + fixed.toString(snap.createdAt.toLocalTime(), QStringLiteral("yyyy-MM-dd 'at' HH.mm.ss"))
        + QStringLiteral(".png");
}

} // namespace velkin
