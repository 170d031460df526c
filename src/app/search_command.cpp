/*
 * Backs the command-line search. parseSearchArguments turns the arguments into SearchArguments.
 * runSearchCommand reads the snaps folder's index and matches each kept snap's searchable text
 * against the query. It prints the matches as tab-separated lines or as a JSON array. Messages go
 * to err, and the return value is the process exit status.
 */
#include "app/search_command.h"

#include "library/search_query.h"
#include "library/snap_history.h"

#include <QDir>
#include <QIODevice>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace velkin {

std::optional<SearchArguments> parseSearchArguments(const QStringList &arguments, QString *error)
{
    SearchArguments parsed;
    // After "--" every argument is a word, even "--json" or one beginning with '-'; a lone "-" is
    // always a word.
    bool optionsEnded = false;
    for (const QString &argument : arguments) {
        if (!optionsEnded && argument == QLatin1String("--")) {
            optionsEnded = true;
        } else if (!optionsEnded && argument == QLatin1String("--json")) {
            parsed.json = true;
        } else if (!optionsEnded && argument.startsWith(QLatin1Char('-')) && argument.size() > 1) {
            *error
                = QStringLiteral("unknown search option '%1' (words that begin with '-' go after '--')").arg(argument);
            return std::nullopt;
        } else {
            parsed.words.append(argument);
        }
    }
    // Emptiness is judged on the query the joined words form, not on how many words were given.
    if (SearchQuery(parsed.words.join(QLatin1Char(' '))).isEmpty()) {
        *error = QStringLiteral("'search' needs at least one word to look for");
        return std::nullopt;
    }
    return parsed;
}

int runSearchCommand(const QStringList &arguments, const QString &snapsFolder, QIODevice *out, QIODevice *err)
{
    QString error;
    const auto parsed = parseSearchArguments(arguments, &error);
    if (!parsed) {
        err->write(QStringLiteral("velkin-snap: %1 (see 'velkin-snap --help')\n").arg(error).toLocal8Bit());
        return 2;
    }
    QString problem;
    const auto index = readIndexFile(snapsFolder, &problem);
    // An index that cannot be read exits with 1 after a message; an index that is simply absent
    // also gives 1, without one.
    if (!problem.isEmpty()) {
        err->write(QStringLiteral("velkin-snap: cannot read the snap index in %1: %2\n")
                       .arg(QDir::toNativeSeparators(snapsFolder), problem)
                       .toLocal8Bit());
        return 1;
    }
    if (!index)
        return 1;

    const SearchQuery query(parsed->words.join(QLatin1Char(' ')));
    QJsonArray matches;
    QByteArray lines;
    int found = 0;
    // The index without this run's snaps: only kept ones have a file to name.
    const QList<HistoryItem> items = snapHistory(*index, snapsFolder);
    for (const HistoryItem &item : items) {
        // The item's searchable text is folded before matching; found counts matches only to pick
        // the exit status.
        if (!query.matches(foldForSearch(searchableText(item))))
            continue;
        ++found;
        // The date as stored: a script can read it whatever the locale.
        const QString &date = item.storedDate;
        if (parsed->json) {
            QJsonObject match;
            match.insert(QStringLiteral("path"), item.filePath);
            match.insert(QStringLiteral("created_at"), date);
            match.insert(QStringLiteral("kind"), item.kind);
            // An item without recognised text gets JSON null rather than an empty string.
            match.insert(QStringLiteral("text"), item.text.isEmpty() ? QJsonValue() : QJsonValue(item.text));
            matches.append(match);
        } else {
            lines += item.filePath.toLocal8Bit() + '\t' + date.toLocal8Bit() + '\t' + item.kind.toLocal8Bit() + '\n';
        }
    }
    if (parsed->json)
        out->write(QJsonDocument(matches).toJson(QJsonDocument::Indented));
    else
        out->write(lines);
    // The output is written even when nothing matched (an empty array or no lines), and the status
    // is then 1.
    return found > 0 ? 0 : 1;
}

} // namespace velkin
