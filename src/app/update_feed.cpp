/*
 * Turns the bytes of an update feed into a ReleaseInfo and orders dotted version strings.
 * parseUpdateFeed checks the JSON shape, accepts the version only if versionNumbers does, and
 * keeps only an https page address with a host. compareVersions relies on versionNumbers to split
 * both versions and compares them number by number.
 */
#include "app/update_feed.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace velkin {

namespace {

constexpr int maximumNotesLength = 600;

} // namespace

std::optional<QList<int>> versionNumbers(const QString &version)
{
    // Up to four parts of one to nine digits each, so every part fits in an int (999999999 is
    // below 2147483647) and toInt cannot fail.
    static const QRegularExpression pattern(QStringLiteral("^\\d{1,9}(\\.\\d{1,9}){0,3}$"));
    if (!pattern.match(version).hasMatch())
        return std::nullopt;
    QList<int> numbers;
    for (const QString &part : version.split(QLatin1Char('.')))
        numbers.append(part.toInt());
    return numbers;
}

int compareVersions(const QString &a, const QString &b)
{
    // An invalid version becomes an empty list, so it compares as all zeros.
    const QList<int> left = versionNumbers(a).value_or(QList<int> {});
    const QList<int> right = versionNumbers(b).value_or(QList<int> {});
    // The shorter list is padded with 0: "1.2" against "1.2.0" gives 0, and "1.10" against "1.9"
    // gives 1 since 10 > 9.
    for (qsizetype i = 0; i < std::max(left.size(), right.size()); ++i) {
        const int l = left.value(i, 0);
        const int r = right.value(i, 0);
        if (l != r)
            return l < r ? -1 : 1;
    }
    return 0;
}

std::variant<ReleaseInfo, QString> parseUpdateFeed(const QByteArray &document)
{
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(document, &error);
    if (error.error != QJsonParseError::NoError || !json.isObject())
        return QStringLiteral("the update feed is not a JSON object");
    const QJsonObject object = json.object();

    ReleaseInfo release;
    release.version = object.value(QLatin1String("version")).toString();
    if (!versionNumbers(release.version))
        return QStringLiteral("the update feed has no valid version");
    release.pageUrl = QUrl(object.value(QLatin1String("url")).toString(), QUrl::StrictMode);
    if (!release.pageUrl.isValid() || release.pageUrl.scheme() != QLatin1String("https")
        || release.pageUrl.host().isEmpty())
        return QStringLiteral("the update feed has no https page address");
    const QJsonValue notes = object.value(QLatin1String("notes"));
    // A missing or null notes field means no notes; any other non-text type is refused.
    if (!notes.isUndefined() && !notes.isNull() && !notes.isString())
        return QStringLiteral("the update feed's notes are not text");
    // Cut to 600 characters before trimming, so the notes may end up shorter than 600.
    release.notes = notes.toString().left(maximumNotesLength).trimmed();
    return release;
}

} // namespace velkin
