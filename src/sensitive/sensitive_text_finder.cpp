#include "sensitive/sensitive_text_finder.h"

#include "sensitive/page_text.h"
#include "sensitive/sensitive_detectors.h"

#include <algorithm>
#include <cmath>

namespace velkin {

namespace {

struct KindSpan
{
    SensitiveKind kind;
    TextSpan span;
};

// Spans of one kind that overlap or touch become one.
QList<TextSpan> merged(QList<TextSpan> spans)
{
    std::sort(spans.begin(), spans.end(), [](TextSpan a, TextSpan b) { return a.start < b.start; });
    QList<TextSpan> result;
    for (const TextSpan &span : spans) {
        if (span.end <= span.start)
            continue;
        if (!result.isEmpty() && span.start <= result.last().end)
            result.last().end = std::max(result.last().end, span.end);
        else
            result.append(span);
    }
    return result;
}

QRect paddedBox(const PageText &page, TextSpan span)
{
    int height = 0;
    for (qsizetype index : page.wordsIn(span)) {
        const int h = page.words[index].box.height();
        if (h > 0)
            height = height == 0 ? h : std::min(height, h);
    }
    const QRect box = page.boxOf(span);
    if (box.isNull())
        return box;
    const int pad = std::max(2, int(std::lround(height * 0.2)));
    return box.adjusted(-pad, -pad, pad, pad);
}

} // namespace

QList<SensitiveFinding> findSensitiveText(const QList<RecognizedLine> &lines, const QList<SensitiveKind> &kinds)
{
    const PageText page = PageText::fromLines(lines);
    QList<KindSpan> found;
    for (SensitiveKind kind : kinds) {
        QList<TextSpan> spans;
        for (const SensitiveDetectorEntry &detector : sensitiveDetectors()) {
            if (detector.kind == kind)
                spans += detector.find(page);
        }
        for (const TextSpan &span : merged(spans))
            found.append(KindSpan {kind, span});
    }
    std::stable_sort(
        found.begin(), found.end(), [](const KindSpan &a, const KindSpan &b) { return a.span.start < b.span.start; });

    QList<SensitiveFinding> findings;
    for (const KindSpan &each : found) {
        QString text = page.text.mid(each.span.start, each.span.end - each.span.start);
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        findings.append(SensitiveFinding {each.kind, paddedBox(page, each.span), text});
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
