/*
 * Joins recognised lines into one searchable text and records each kept word's character span,
 * line index and image box, so spans found in the text can be mapped back to words and image
 * areas. Words are appended in text order with non-overlapping spans, which the binary search in
 * wordsIn relies on.
 */
#include "sensitive/page_text.h"

#include <algorithm>

namespace velkin {

PageText PageText::fromLines(const QList<RecognizedLine> &lines, Joining joining)
{
    PageText page;
    int lineNumber = 0;
    for (const RecognizedLine &line : lines) {
        bool first = true;
        QRect previous;
        for (const RecognizedWord &word : line) {
            // Spaces inside a word are dropped, so a space in the text always lies between words.
            const QString text = word.text.simplified().remove(QLatin1Char(' '));
            if (text.isEmpty())
                continue;
            // Example: heights 18 and 20 give 20, so a gap under 4 pixels glues; a null box never
            // glues.
            const int height = std::max(previous.height(), word.box.height());
            const bool glued = joining == Joining::glueCloseWords && !first && !previous.isNull() && !word.box.isNull()
                && word.box.left() - previous.right() - 1 < height / 5.0;
            if (!first && !glued)
                page.text += QLatin1Char(' ');
            else if (first && !page.text.isEmpty())
                page.text += QLatin1Char('\n');
            first = false;
            previous = word.box;
            const qsizetype start = page.text.size();
            page.text += text;
            page.words.append(Word {TextSpan {start, page.text.size()}, lineNumber, word.box});
        }
        // A line with no kept word adds no line feed and no line number.
        if (!first)
            ++lineNumber;
    }
    return page;
}

QList<qsizetype> PageText::wordsIn(TextSpan span) const
{
    QList<qsizetype> touched;
    if (span.end <= span.start)
        return touched;
    // Words are in text order: find the first that ends after the span starts.
    auto it = std::upper_bound(words.begin(), words.end(), span.start,
        [](qsizetype position, const Word &word) { return position < word.span.end; });
    for (; it != words.end() && it->span.start < span.end; ++it)
        touched.append(it - words.begin());
    return touched;
}

QRect PageText::boxOf(TextSpan span) const
{
    QRect box;
    for (qsizetype index : wordsIn(span))
        box = box.united(words[index].box);
    return box;
}

qsizetype PageText::wordAt(qsizetype position) const
{
    const QList<qsizetype> touched = wordsIn(TextSpan {position, position + 1});
    return touched.isEmpty() ? -1 : touched.first();
}

} // namespace velkin
