/*
 * Words a moment relative to now, comparing calendar days.
 */
#include "library/history_date_text.h"

#include <QTimeZone>

namespace velkin {

QString historyDateText(const QDateTime &moment, const QDateTime &now, const QLocale &locale)
{
    if (!moment.isValid())
        return {};
    // Converting first means a moment counts on the day it falls in now's zone.
    const QDateTime local = moment.toTimeZone(now.timeZone());
    const QDate today = now.date();
    if (local.date() == today)
        return QStringLiteral("Today ") + local.time().toString(QStringLiteral("HH:mm"));
    if (local.date() == today.addDays(-1))
        return QStringLiteral("Yesterday");
    return locale.toString(local.date(), QLocale::ShortFormat);
}

} // namespace velkin
