#include "library/search_query.h"

#include <QHash>

#include <algorithm>

namespace velkin {

namespace {

bool isWordUnit(QChar c)
{
    return c.isLetterOrNumber();
}

bool isMark(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return true;
    default:
        return false;
    }
}

// Letters with a stroke or bar carry no combining mark to drop, yet people
// type them as the plain letter.
char32_t withoutStroke(char32_t c)
{
    switch (c) {
    case U'ł':
        return U'l';
    case U'ø':
        return U'o';
    case U'đ':
        return U'd';
    case U'ħ':
        return U'h';
    case U'ŧ':
        return U't';
    case U'ı':
        return U'i';
    default:
        return c;
    }
}

// The folded form of one character that is not ASCII.
QString foldedCharacter(char32_t c)
{
    if (c == U'ß' || c == U'ẞ')
        return QStringLiteral("ss"); // people type "ss" for it
    // Case folding first (so that "Ł" becomes "ł"), then the decomposition,
    // whose pieces are folded again ("Ǆ" decomposes into capitals).
    const QString decomposed = QString::fromUcs4(&c, 1).toCaseFolded().normalized(QString::NormalizationForm_KD);
    QString out;
    for (char32_t unit : decomposed.toUcs4()) {
        if (isMark(unit))
            continue;
        const char32_t folded = withoutStroke(QChar::toCaseFolded(unit));
        if (QChar::requiresSurrogates(folded)) {
            out.append(QChar(QChar::highSurrogate(folded)));
            out.append(QChar(QChar::lowSurrogate(folded)));
        } else {
            out.append(QChar(folded));
        }
    }
    return out;
}

} // namespace

QString foldForSearch(QStringView text, QList<qsizetype> *origin)
{
    // Most recognised text is plain ASCII, folded in place; other characters
    // go through the tables, and are remembered (a text repeats its accents).
    thread_local QHash<char32_t, QString> folded;
    QString out(text.size(), Qt::Uninitialized);
    char16_t *to = reinterpret_cast<char16_t *>(out.data());
    qsizetype length = 0;
    if (origin) {
        origin->clear();
        origin->reserve(text.size());
    }
    const char16_t *from = reinterpret_cast<const char16_t *>(text.data());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = from[i];
        if (unit < 0x80) {
            to[length++] = unit >= u'A' && unit <= u'Z' ? char16_t(unit + (u'a' - u'A')) : unit;
            if (origin)
                origin->append(i);
            continue;
        }
        char32_t c = unit;
        const qsizetype start = i;
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && QChar::isLowSurrogate(from[i + 1])) {
            c = QChar::surrogateToUcs4(unit, from[i + 1]);
            ++i;
        }
        auto known = folded.constFind(c);
        if (known == folded.cend()) {
            if (folded.size() > 4096)
                folded.clear();
            known = folded.insert(c, foldedCharacter(c));
        }
        const QString &piece = known.value();
        // Room for this piece and one unit for each unit still to come.
        const qsizetype needed = length + piece.size() + (text.size() - i - 1);
        if (needed > out.size()) {
            out.resize(needed);
            to = reinterpret_cast<char16_t *>(out.data());
        }
        for (const QChar unitOut : piece) {
            to[length++] = unitOut.unicode();
            if (origin)
                origin->append(start);
        }
    }
    out.truncate(length);
    return out;
}

SearchQuery::SearchQuery(QStringView typed)
    : m_folded(foldForSearch(typed))
{
    // Spaces, tabs and line feeds separate words.
    const QStringList parts = m_folded.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        Word word {part, -1};
        const auto firstWordUnit = std::find_if(part.cbegin(), part.cend(), isWordUnit);
        if (firstWordUnit != part.cend())
            word.anchor = firstWordUnit - part.cbegin();
        m_words.append(word);
    }
}

bool SearchQuery::includesEverythingOf(const SearchQuery &narrower) const
{
    // Typed on: each word of this query is still there, the last perhaps
    // longer, and more words may follow; each of them only narrows.
    if (m_words.isEmpty())
        return true;
    if (narrower.m_words.size() < m_words.size())
        return false;
    for (qsizetype i = 0; i < m_words.size(); ++i) {
        const Word &mine = m_words.at(i);
        const Word &theirs = narrower.m_words.at(i);
        const bool last = i == m_words.size() - 1;
        // A word that starts with this one's matches only where this one does.
        if (last ? !theirs.folded.startsWith(mine.folded) : theirs.folded != mine.folded)
            return false;
    }
    return true;
}

qsizetype SearchQuery::find(QStringView folded, const Word &word, qsizetype from)
{
    for (qsizetype at = folded.indexOf(word.folded, from); at >= 0; at = folded.indexOf(word.folded, at + 1)) {
        if (word.anchor < 0)
            return at;
        const qsizetype start = at + word.anchor;
        if (start == 0 || !isWordUnit(folded.at(start - 1)))
            return at;
    }
    return -1;
}

bool SearchQuery::matches(QStringView folded) const
{
    return std::all_of(
        m_words.cbegin(), m_words.cend(), [folded](const Word &word) { return find(folded, word, 0) >= 0; });
}

SearchExcerpt SearchQuery::excerpt(QStringView text, qsizetype maximumLength) const
{
    if (m_words.isEmpty())
        return {};
    QList<qsizetype> origin;
    const QString folded = foldForSearch(text, &origin);
    // Where each match lies in `text`: from the unit the first folded unit
    // came from to the end of the unit the last one came from.
    const auto originalEnd = [&](qsizetype foldedEnd) {
        const qsizetype last = origin.at(foldedEnd - 1);
        qsizetype end = last + (text.at(last).isHighSurrogate() && last + 1 < text.size() ? 2 : 1);
        // Accents written as combining marks belong to the letter before.
        while (end < text.size() && isMark(text.at(end).unicode()))
            ++end;
        return end;
    };
    QList<TextMark> marks;
    QList<qsizetype> firsts; // where each word first matches
    for (const Word &word : m_words) {
        const qsizetype first = find(folded, word, 0);
        if (first >= 0)
            firsts.append(origin.at(first));
        for (qsizetype at = first; at >= 0; at = find(folded, word, at + 1)) {
            const qsizetype start = origin.at(at);
            marks.append({start, originalEnd(at + word.folded.size()) - start});
        }
    }
    if (marks.isEmpty())
        return {};
    std::sort(marks.begin(), marks.end(), [](const TextMark &a, const TextMark &b) { return a.start < b.start; });
    std::sort(firsts.begin(), firsts.end());
    firsts.erase(std::unique(firsts.begin(), firsts.end()), firsts.end());

    // A piece of text around the first match of every word, each with some
    // context before it, starting and ending at words; pieces that meet join.
    struct Piece
    {
        qsizetype begin;
        qsizetype end;
    };
    QList<Piece> pieces;
    const qsizetype room = std::max<qsizetype>(maximumLength / firsts.size(), 24);
    for (const qsizetype first : std::as_const(firsts)) {
        qsizetype begin = std::max<qsizetype>(0, first - room / 4);
        if (!pieces.isEmpty())
            begin = std::max(begin, pieces.last().end);
        while (begin > 0 && begin < first && isWordUnit(text.at(begin - 1)) && isWordUnit(text.at(begin)))
            ++begin;
        while (begin < first && text.at(begin).isSpace())
            ++begin;
        qsizetype end = std::min(text.size(), begin + room);
        if (end < text.size()) {
            // End at a word's end, unless the only word is longer than the room.
            qsizetype wordEnd = end;
            while (wordEnd > first && isWordUnit(text.at(wordEnd - 1)) && isWordUnit(text.at(wordEnd)))
                --wordEnd;
            if (wordEnd > first)
                end = wordEnd;
            if (text.at(end - 1).isHighSurrogate())
                --end;
            while (end > first && text.at(end - 1).isSpace())
                --end;
        }
        if (!pieces.isEmpty() && begin <= pieces.last().end + 1)
            pieces.last().end = std::max(pieces.last().end, end);
        else
            pieces.append({begin, end});
    }

    SearchExcerpt excerpt;
    const QString ellipsis = QStringLiteral("…");
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const Piece &piece = pieces.at(i);
        if (i > 0)
            excerpt.text += QStringLiteral(" … ");
        else if (piece.begin > 0)
            excerpt.text += ellipsis;
        const qsizetype shift = excerpt.text.size() - piece.begin;
        QString shown = text.mid(piece.begin, piece.end - piece.begin).toString();
        // One line: line breaks and tabs become spaces (same length, so marks stay).
        for (QChar &c : shown) {
            if (c.isSpace())
                c = QLatin1Char(' ');
        }
        excerpt.text += shown;
        for (const TextMark &mark : std::as_const(marks)) {
            if (mark.start < piece.begin || mark.start >= piece.end)
                continue;
            const TextMark moved {mark.start + shift, std::min(mark.length, piece.end - mark.start)};
            if (!excerpt.marks.isEmpty() && moved.start < excerpt.marks.last().start + excerpt.marks.last().length) {
                // Overlapping matches ("in" and "invoice") mark their union.
                TextMark &previous = excerpt.marks.last();
                previous.length = std::max(previous.length, moved.start + moved.length - previous.start);
                continue;
            }
            excerpt.marks.append(moved);
        }
    }
    if (pieces.last().end < text.size())
        excerpt.text += ellipsis;
    return excerpt;
}

} // namespace velkin
