#include "sensitive/sensitive_text_finder.h"

#include "sensitive/page_text.h"
#include "sensitive/sensitive_detectors.h"

#include <algorithm>
#include <cmath>

namespace velkin {

namespace {

// A finding as the words it covers, first to last.
struct WordRange
{
    SensitiveKind kind;
    qsizetype first;
    qsizetype last;
};

// The words a span of `page` touches.
std::optional<WordRange> rangeOf(SensitiveKind kind, const PageText &page, TextSpan span)
{
    const QList<qsizetype> words = page.wordsIn(span);
    if (words.isEmpty())
        return std::nullopt;
    return WordRange {kind, words.first(), words.last()};
}

// Ranges of one kind that overlap or touch become one.
QList<WordRange> merged(QList<WordRange> ranges)
{
    std::sort(ranges.begin(), ranges.end(), [](const WordRange &a, const WordRange &b) { return a.first < b.first; });
    QList<WordRange> result;
    for (const WordRange &range : ranges) {
        if (!result.isEmpty() && range.first <= result.last().last)
            result.last().last = std::max(result.last().last, range.last);
        else
            result.append(range);
    }
    return result;
}

QRect paddedBox(const PageText &page, const WordRange &range)
{
    QRect box;
    int height = 0;
    for (qsizetype index = range.first; index <= range.last; ++index) {
        const QRect word = page.words[index].box;
        box = box.united(word);
        if (word.height() > 0)
            height = height == 0 ? word.height() : std::min(height, word.height());
    }
    if (box.isNull())
        return box;
    // The recogniser's boxes hug the strokes it kept; the faint edges of
    // smoothed letters lie a little outside them.
    const int pad = std::max(3, int(std::lround(height * 0.3)));
    return box.adjusted(-pad, -pad, pad, pad);
}

} // namespace

QList<SensitiveFinding> findSensitiveText(const QList<RecognizedLine> &lines, const QList<SensitiveKind> &kinds)
{
    // Both readings hold the same words in the same order; they differ only
    // in the spaces between words close together.
    const PageText page = PageText::fromLines(lines);
    const PageText glued = PageText::fromLines(lines, PageText::Joining::glueCloseWords);
    QList<WordRange> found;
    for (SensitiveKind kind : kinds) {
        QList<WordRange> ranges;
        for (const SensitiveDetectorEntry &detector : sensitiveDetectors()) {
            if (detector.kind != kind)
                continue;
            for (const PageText *reading : {&page, &glued}) {
                for (const TextSpan &span : detector.find(*reading)) {
                    if (const auto range = rangeOf(kind, *reading, span))
                        ranges.append(*range);
                }
            }
        }
        found += merged(ranges);
    }
    std::stable_sort(
        found.begin(), found.end(), [](const WordRange &a, const WordRange &b) { return a.first < b.first; });

    QList<SensitiveFinding> findings;
    for (const WordRange &range : found) {
        const TextSpan span {page.words[range.first].span.start, page.words[range.last].span.end};
        QString text = page.text.mid(span.start, span.end - span.start);
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        findings.append(SensitiveFinding {range.kind, paddedBox(page, range), text});
    }
    // One box is enough where another already covers it.
    QList<SensitiveFinding> kept;
    for (qsizetype i = 0; i < findings.size(); ++i) {
        const bool covered = std::any_of(findings.begin(), findings.end(), [&](const SensitiveFinding &other) {
            const qsizetype j = &other - findings.data();
            if (j == i || !other.box.contains(findings[i].box))
                return false;
            // Of two equal boxes the first stays.
            return other.box != findings[i].box || j < i;
        });
        if (!covered)
            kept.append(findings[i]);
    }
    return kept;
}

QString maskedSecret(const QString &text)
{
    const qsizetype visible = std::count_if(text.begin(), text.end(), [](QChar c) { return !c.isSpace(); });
    qsizetype shown = visible >= 8 ? 4 : 0;
    QString masked = text;
    for (qsizetype i = masked.size() - 1; i >= 0; --i) {
        if (masked[i].isSpace())
            continue;
        if (shown > 0)
            --shown;
        else
            masked[i] = QLatin1Char('*');
    }
    return masked;
}

} // namespace velkin
