/*
 * Turns recogniser output into plain text. textLines trims each word, joins a line's non-empty
 * words with single spaces and keeps the line only if it has a letter or digit.
 * joinRecognizedLines trims lines, drops blank ones and joins the rest with line feeds.
 */
#include "recognition/recognized_text.h"

#include <algorithm>

namespace velkin {

namespace {

bool hasLetterOrDigit(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetterOrNumber(); });
}

} // namespace

QStringList textLines(const QList<RecognizedLine> &lines)
{
    QStringList kept;
    for (const RecognizedLine &line : lines) {
        QStringList words;
        for (const RecognizedWord &word : line) {
            const QString text = word.text.trimmed();
            if (!text.isEmpty())
                words.append(text);
        }
        const QString joined = words.join(QLatin1Char(' '));
        // Example: a line read as the words "•" and "--" joins to "• --", which has no letter or
        // digit and is dropped. A line whose words were all blank joins to an empty string and is
        // dropped too.
        if (hasLetterOrDigit(joined))
            kept.append(joined);
    }
    return kept;
}

std::optional<QString> joinRecognizedLines(const QStringList &lines)
{
    QStringList kept;
    kept.reserve(lines.size());
    for (const QString &line : lines) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            kept.append(trimmed);
    }
    if (kept.isEmpty())
        return std::nullopt;
    return kept.join(QLatin1Char('\n'));
}

} // namespace velkin
