#pragma once

#include <QList>
#include <QString>
#include <QStringView>

namespace velkin {

// Text as searching compares it: case folded, accents and other combining
// marks dropped, compatibility forms spelled out ("ﬁ" is "fi"). When `origin`
// is given it receives, for each unit of the result, the index of the unit of
// `text` it came from.
QString foldForSearch(QStringView text, QList<qsizetype> *origin = nullptr);

// A range of the shown text that a query word matched.
struct TextMark
{
    qsizetype start = 0;
    qsizetype length = 0;

    friend bool operator==(const TextMark &, const TextMark &) = default;
};

// A short piece of a text around its first match, on one line, with the
// matches marked (offsets into `text`).
struct SearchExcerpt
{
    QString text;
    QList<TextMark> marks;

    friend bool operator==(const SearchExcerpt &, const SearchExcerpt &) = default;
};

// What the user typed into a search: every word must match the start of a word
// of the searched text, in any order, ignoring case and accents. A word of
// symbols only ("€", "#") matches wherever it occurs.
class SearchQuery
{
public:
    SearchQuery() = default;
    explicit SearchQuery(QStringView typed);

    bool isEmpty() const { return m_words.isEmpty(); }
    // Whether everything `narrower` matches is among what this query matches
    // (it was typed on from this one), so that filtering for it only needs to
    // look at this query's matches.
    bool includesEverythingOf(const SearchQuery &narrower) const;

    // `folded` is foldForSearch() of the searched text. An empty query
    // matches everything.
    bool matches(QStringView folded) const;

    // Around the first match in `text` (not folded), at most about
    // `maximumLength` units; empty when nothing in `text` matches.
    SearchExcerpt excerpt(QStringView text, qsizetype maximumLength = 80) const;

private:
    struct Word
    {
        QString folded;
        // Units of symbols before the first letter or digit; that letter or
        // digit must start a word. -1: symbols only, matched anywhere.
        qsizetype anchor = -1;
    };

    // Positions in `folded` where `word` matches, from `from` on; -1 when none.
    static qsizetype find(QStringView folded, const Word &word, qsizetype from);

    QString m_folded; // the whole typed text, folded
    QList<Word> m_words;
};

} // namespace velkin
