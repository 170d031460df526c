#pragma once

// Error rates of recognised text against the expected text of a sample.

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace ocrscore {

// Compares what a reader sees: runs of spaces count as one, blank lines and
// spaces at line ends do not count, line breaks do.
inline QString normalized(const QString &text)
{
    QStringList lines;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const QString simple = line.simplified();
        if (!simple.isEmpty())
            lines.append(simple);
    }
    return lines.join(QLatin1Char('\n'));
}

template <typename Sequence> qsizetype editDistance(const Sequence &a, const Sequence &b)
{
    std::vector<qsizetype> previous(static_cast<size_t>(b.size()) + 1), current(previous.size());
    for (size_t j = 0; j < previous.size(); ++j)
        previous[j] = static_cast<qsizetype>(j);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        current[0] = i;
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const qsizetype substitution = previous[size_t(j - 1)] + (a[i - 1] == b[j - 1] ? 0 : 1);
            current[size_t(j)] = std::min({previous[size_t(j)] + 1, current[size_t(j - 1)] + 1, substitution});
        }
        std::swap(previous, current);
    }
    return previous[static_cast<size_t>(b.size())];
}

// Edits needed and the size of the expected text, in characters and in words,
// so that rates over a set weigh each sample by its length.
struct Errors
{
    qsizetype characterEdits = 0;
    qsizetype characters = 0;
    qsizetype wordEdits = 0;
    qsizetype words = 0;

    Errors &operator+=(const Errors &other)
    {
        characterEdits += other.characterEdits;
        characters += other.characters;
        wordEdits += other.wordEdits;
        words += other.words;
        return *this;
    }
    double characterErrorRate() const { return characters ? double(characterEdits) / double(characters) : 0.0; }
    double wordErrorRate() const { return words ? double(wordEdits) / double(words) : 0.0; }
};

inline Errors score(const QString &recognized, const QString &expected)
{
    const QString hypothesis = normalized(recognized);
    const QString reference = normalized(expected);
    const QStringList hypothesisWords
        = hypothesis.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    const QStringList referenceWords = reference.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    return Errors {editDistance(hypothesis, reference), reference.size(), editDistance(hypothesisWords, referenceWords),
        referenceWords.size()};
}

} // namespace ocrscore
