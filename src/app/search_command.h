#pragma once

#include <QStringList>

#include <optional>

class QIODevice;

namespace velkin {

// `search [--json] WORDS…`: the kept snaps whose recognised text or kind
// matches every word, newest first.
struct SearchArguments
{
    bool json = false;
    QStringList words;
};

// Nothing, with `error` set, when the arguments cannot be used.
std::optional<SearchArguments> parseSearchArguments(const QStringList &arguments, QString *error);

// Reads the index of `snapsFolder` without changing anything and prints one
// line per match (path, date, kind, separated by tabs) or a JSON array with
// the recognised text. Returns the exit status: 0 matches found, 1 none (or
// no readable index), 2 unusable arguments.
int runSearchCommand(const QStringList &arguments, const QString &snapsFolder, QIODevice *out, QIODevice *err);

} // namespace velkin
