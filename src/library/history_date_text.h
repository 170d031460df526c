#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace velkin {

// When a snap was taken, as the history shows it: "Today 09:18" for today,
// "Yesterday" for the day before, otherwise the date in `locale`'s short form.
// Days are those of `now`'s time zone. Empty for an unknown moment.
QString historyDateText(const QDateTime &moment, const QDateTime &now, const QLocale &locale);

} // namespace velkin
