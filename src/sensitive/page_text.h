#pragma once

#include "recognition/recognized_text.h"

#include <QList>
#include <QRect>
#include <QString>

namespace velkin {

// A span of characters of a PageText's text, end excluded.
struct TextSpan
{
    qsizetype start = 0;
    qsizetype end = 0;

    bool operator==(const TextSpan &) const = default;
};

// The recognised words of an image as one text the detectors search: the
// words of a line joined by single spaces, the lines joined by line feeds,
// and for each word where it stands in that text and on the image.
struct PageText
{
    struct Word
    {
        TextSpan span;
        int line = 0;
        QRect box;
    };

    QString text;
    QList<Word> words;

    // How words close together are joined. The recogniser sometimes splits
    // a word where a dot, dash or odd letter stands ("jane. doe@mail.com",
    // "glpat -x8..."): with `glueCloseWords`, words of a line whose gap is
    // less than a fifth of their height are joined without a space.
    enum class Joining
    {
        spaces,
        glueCloseWords,
    };

    static PageText fromLines(const QList<RecognizedLine> &lines, Joining joining = Joining::spaces);

    // The words a span touches, in order; none for an empty span.
    QList<qsizetype> wordsIn(TextSpan span) const;
    // The box around every word a span touches; null when it touches none.
    QRect boxOf(TextSpan span) const;
    // The index of the word holding the character at `position`; -1 for a
    // space or line feed between words.
    qsizetype wordAt(qsizetype position) const;
};

} // namespace velkin
