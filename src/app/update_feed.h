#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>
#include <variant>

namespace velkin {

// The newest release as the update feed describes it: a small JSON object
// {"version": "1.2.0", "url": "https://...", "notes": "..."}.
struct ReleaseInfo
{
    QString version;
    QUrl pageUrl;
    QString notes;

    bool operator==(const ReleaseInfo &) const = default;
};

// The numbers of a version "1", "1.2", "1.2.3" or "1.2.3.4" (no other text);
// none for anything else.
std::optional<QList<int>> versionNumbers(const QString &version);

// Negative, zero or positive as `a` is older than, the same as or newer than
// `b`; missing trailing numbers count as 0. Both must be valid versions.
int compareVersions(const QString &a, const QString &b);

// The release of a feed document, or what is wrong with it. The page must be
// an https address, since it is opened in the browser; notes are optional
// and cut to a few lines' worth.
std::variant<ReleaseInfo, QString> parseUpdateFeed(const QByteArray &document);

} // namespace velkin
