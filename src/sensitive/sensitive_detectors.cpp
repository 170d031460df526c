#include "sensitive/sensitive_detectors.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <functional>

namespace velkin {

namespace {

using Accept = std::function<bool(const QRegularExpressionMatch &)>;

QList<TextSpan> spansOf(const QString &text, const QRegularExpression &pattern, const Accept &accept = {})
{
    QList<TextSpan> spans;
    for (auto it = pattern.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        if (!accept || accept(match))
            spans.append(TextSpan {match.capturedStart(), match.capturedEnd()});
    }
    return spans;
}

QString digitsOf(QStringView text)
{
    QString digits;
    for (QChar c : text) {
        if (c.isDigit())
            digits += c;
    }
    return digits;
}

// The word before `position` on the same line, lower case, without
// punctuation around it.
QString wordBefore(const QString &text, qsizetype position)
{
    qsizetype end = position;
    while (end > 0 && text[end - 1] == QLatin1Char(' '))
        --end;
    qsizetype start = end;
    while (start > 0 && !text[start - 1].isSpace())
        --start;
    QString word = text.mid(start, end - start).toLower();
    while (!word.isEmpty() && !word.back().isLetterOrNumber())
        word.chop(1);
    while (!word.isEmpty() && !word.front().isLetterOrNumber())
        word.remove(0, 1);
    return word;
}

// --- e-mail -----------------------------------------------------------------

QList<TextSpan> findEmails(const PageText &page)
{
    static const QRegularExpression pattern(QStringLiteral(
        R"((?<![\w.%+-])[A-Za-z0-9][A-Za-z0-9._%+-]*@[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?(?:\.[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?)*\.[A-Za-z]{2,24}(?![\w-]))"));
    return spansOf(page.text, pattern);
}

// --- phone numbers ----------------------------------------------------------

QList<TextSpan> findPhoneNumbers(const PageText &page)
{
    // +CC and groups: "+44 20 7946 0958", "+1 (415) 555-0132", "+49-30-901820".
    static const QRegularExpression international(
        QStringLiteral(R"((?<![\w+])\+\d{1,3}(?:[ .-]?\(?\d{1,5}\)?){2,6}(?![\w]|[.-]\d))"));
    // North American: "(415) 555-0132", "415-555-0132", "415.555.0132".
    static const QRegularExpression northAmerican(
        QStringLiteral(R"((?<![\w+.(/-])(?:\([2-9]\d{2}\) ?|[2-9]\d{2}[-. ])[2-9]\d{2}[-. ]\d{4}(?![\w]|[.-]\d))"));
    // With a trunk 0 and groups: "020 7946 0958", "07700 900123",
    // "030/901820-33", "01 23 45 67 89".
    static const QRegularExpression trunk(
        QStringLiteral(R"((?<![\w+.(/-])(?:\(0\d{1,4}\) ?|0\d{1,4}[ /-])\d{2,8}(?:[ -]\d{2,4}){0,3}(?![\w]|[./-]\d))"));

    QList<TextSpan> spans = spansOf(page.text, international, [](const QRegularExpressionMatch &match) {
        const qsizetype digits = digitsOf(match.capturedView()).size();
        return digits >= 8 && digits <= 15;
    });
    spans += spansOf(page.text, northAmerican);
    spans += spansOf(page.text, trunk, [&](const QRegularExpressionMatch &match) {
        const qsizetype digits = digitsOf(match.capturedView()).size();
        return digits >= 9 && digits <= 12;
    });
    // "+1 (415) 555-0132" holds a North American number too: one is enough.
    QList<TextSpan> outer;
    for (const TextSpan &span : spans) {
        const bool inside = std::any_of(spans.begin(), spans.end(),
            [&](const TextSpan &other) { return other != span && other.start <= span.start && other.end >= span.end; });
        if (!inside)
            outer.append(span);
    }
    return outer;
}

// --- payment cards ----------------------------------------------------------

// Issuers' first digits: 2 and 5 (Mastercard), 3 (Amex, Diners, JCB),
// 4 (Visa), 6 (Discover, UnionPay, Maestro).
bool hasIssuerPrefix(const QString &digits)
{
    const QChar first = digits.front();
    return first >= QLatin1Char('2') && first <= QLatin1Char('6');
}

bool isCardNumber(const QString &digits)
{
    return digits.size() >= 13 && digits.size() <= 19 && hasIssuerPrefix(digits) && passesLuhn(digits);
}

QList<TextSpan> findCardNumbers(const PageText &page)
{
    // A run of digit groups with one kind of separator; the card is the
    // longest stretch of whole groups that checks out, so that a date or an
    // amount beside it does not spoil it. A group may be as long as a whole
    // number: the recogniser often loses the space between two groups of
    // narrow digits ("4111 1111" read as "41111111").
    static const QRegularExpression run(
        QStringLiteral(R"((?<![\w.,/-])\d{3,19}(?:([ -])\d{2,19}(?:\1\d{2,19}){0,5})?(?![\w]|[.,/-]\d))"));
    static const QRegularExpression group(QStringLiteral(R"(\d+)"));
    QList<TextSpan> spans;
    for (auto it = run.globalMatch(page.text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        QList<TextSpan> groups;
        for (auto g = group.globalMatch(page.text, match.capturedStart()); g.hasNext();) {
            const QRegularExpressionMatch digits = g.next();
            if (digits.capturedEnd() > match.capturedEnd())
                break;
            groups.append(TextSpan {digits.capturedStart(), digits.capturedEnd()});
        }
        std::optional<TextSpan> best;
        for (qsizetype first = 0; first < groups.size() && !best; ++first) {
            for (qsizetype last = groups.size() - 1; last >= first; --last) {
                const TextSpan span {groups[first].start, groups[last].end};
                const QString digits = digitsOf(QStringView(page.text).mid(span.start, span.end - span.start));
                if (isCardNumber(digits) && (!best || span.end - span.start > best->end - best->start))
                    best = span;
            }
        }
        if (best)
            spans.append(*best);
    }
    return spans;
}

// --- IBAN -------------------------------------------------------------------

int ibanLength(QStringView country)
{
    static const QHash<QString, int> lengths {
        {"AD", 24},
        {"AE", 23},
        {"AL", 28},
        {"AT", 20},
        {"AZ", 28},
        {"BA", 20},
        {"BE", 16},
        {"BG", 22},
        {"BH", 22},
        {"BR", 29},
        {"CH", 21},
        {"CR", 22},
        {"CY", 28},
        {"CZ", 24},
        {"DE", 22},
        {"DK", 18},
        {"DO", 28},
        {"EE", 20},
        {"EG", 29},
        {"ES", 24},
        {"FI", 18},
        {"FO", 18},
        {"FR", 27},
        {"GB", 22},
        {"GE", 22},
        {"GI", 23},
        {"GL", 18},
        {"GR", 27},
        {"GT", 28},
        {"HR", 21},
        {"HU", 28},
        {"IE", 22},
        {"IL", 23},
        {"IS", 26},
        {"IT", 27},
        {"JO", 30},
        {"KW", 30},
        {"KZ", 20},
        {"LB", 28},
        {"LI", 21},
        {"LT", 20},
        {"LU", 20},
        {"LV", 21},
        {"MC", 27},
        {"MD", 24},
        {"ME", 22},
        {"MK", 19},
        {"MR", 27},
        {"MT", 31},
        {"MU", 30},
        {"NL", 18},
        {"NO", 15},
        {"PK", 24},
        {"PL", 28},
        {"PS", 29},
        {"PT", 25},
        {"QA", 29},
        {"RO", 24},
        {"RS", 22},
        {"SA", 24},
        {"SE", 24},
        {"SI", 19},
        {"SK", 24},
        {"SM", 27},
        {"TN", 24},
        {"TR", 26},
        {"UA", 29},
        {"VG", 24},
        {"XK", 20},
    };
    return lengths.value(country.toString(), 0);
}

// The recogniser reads a digit as a look-alike letter now and then.
QString withDigitsForLookAlikes(QString text)
{
    static const QHash<QChar, QChar> lookAlikes {
        {'O', '0'}, {'D', '0'}, {'I', '1'}, {'l', '1'}, {'S', '5'}, {'B', '8'}, {'Z', '2'}};
    for (QChar &c : text)
        c = lookAlikes.value(c, c);
    return text;
}

QList<TextSpan> findIbans(const PageText &page)
{
    // Printed in groups of four or as one word; the check digits may be read
    // as look-alike letters, and the space between two groups may be lost.
    static const QRegularExpression run(
        QStringLiteral(R"((?<![\w])[A-Z]{2}[0-9ODISBZl]{2}[A-Z0-9]{0,30}(?: [A-Z0-9]{1,30}){0,8})"));
    QList<TextSpan> spans;
    for (auto it = run.globalMatch(page.text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const int length = ibanLength(match.capturedView().left(2));
        if (length == 0)
            continue;
        // Whole groups until the country's length is reached.
        QString compact;
        qsizetype end = match.capturedStart();
        for (qsizetype i = match.capturedStart(); i < match.capturedEnd() && compact.size() < length; ++i) {
            if (page.text[i] != QLatin1Char(' '))
                compact += page.text[i];
            end = i + 1;
        }
        const bool groupEnds = end == page.text.size() || !page.text[end].isLetterOrNumber();
        if (compact.size() != length || !groupEnds)
            continue;
        // As read; else with look-alikes as digits where the country's
        // account part is all digits, else in the check digits only. The
        // checksum decides.
        const QString country = compact.left(2);
        const QString checkDigits = withDigitsForLookAlikes(compact.mid(2, 2));
        if (isValidIban(compact) || isValidIban(country + checkDigits + compact.mid(4))
            || isValidIban(country + withDigitsForLookAlikes(compact.mid(2))))
            spans.append(TextSpan {match.capturedStart(), end});
    }
    return spans;
}

// --- IP addresses -----------------------------------------------------------

bool precededByVersionWord(const QString &text, qsizetype position)
{
    static const QStringList words {"version", "ver", "v", "release", "build", "firmware"};
    return words.contains(wordBefore(text, position));
}

QList<TextSpan> findIpAddresses(const PageText &page)
{
    static const QRegularExpression v4(
        QStringLiteral(R"((?<![\w.:-])(\d{1,3})\.(\d{1,3})\.(\d{1,3})\.(\d{1,3})(?:/\d{1,2})?(?![\w]|\.\d))"));
    QList<TextSpan> spans = spansOf(page.text, v4, [&](const QRegularExpressionMatch &match) {
        for (int part = 1; part <= 4; ++part) {
            if (match.captured(part).toInt() > 255)
                return false;
        }
        return !precededByVersionWord(page.text, match.capturedStart());
    });

    static const QRegularExpression v6(
        QStringLiteral(R"((?<![\w:.])(?:[0-9A-Fa-f]{0,4}:){2,7}[0-9A-Fa-f]{0,4}(?![\w:]))"));
    spans += spansOf(page.text, v6, [](const QRegularExpressionMatch &match) {
        const QString address = match.captured();
        const qsizetype compressions = address.count(QStringLiteral("::"));
        if (compressions > 1 || address.contains(QStringLiteral(":::")))
            return false;
        QStringList groups = address.split(QLatin1Char(':'), Qt::SkipEmptyParts);
        if (compressions == 0) {
            // Eight groups in full, none empty: times and MAC addresses have fewer.
            return groups.size() == 8 && !address.startsWith(QLatin1Char(':')) && !address.endsWith(QLatin1Char(':'));
        }
        // Shortened: at least two groups and one of three or more digits, so
        // that "a::b" in code is no address.
        return groups.size() >= 2 && groups.size() <= 7
            && std::any_of(groups.begin(), groups.end(), [](const QString &g) { return g.size() >= 3; });
    });
    return spans;
}

// --- tokens and keys --------------------------------------------------------

// The well-known shapes of access tokens and keys.
const QList<QRegularExpression> &tokenPatterns()
{
    static const QList<QRegularExpression> patterns {
        QRegularExpression(QStringLiteral(R"((?<![\w])gh[pousr]_[A-Za-z0-9]{30,}(?![\w]))")),
        QRegularExpression(QStringLiteral(R"((?<![\w])github_pat_[A-Za-z0-9_]{30,}(?![\w]))")),
        QRegularExpression(QStringLiteral(R"((?<![\w])glpat-[A-Za-z0-9_-]{20,}(?![\w-]))")),
        QRegularExpression(QStringLiteral(R"((?<![\w])xox[bpa]-[A-Za-z0-9-]{10,}(?![\w-]))")),
        QRegularExpression(QStringLiteral(R"((?<![\w-])sk-[A-Za-z0-9_-]{20,}(?![\w-]))")),
        QRegularExpression(QStringLiteral(R"((?<![\w])[rs]k_(?:live|test)_[A-Za-z0-9]{16,}(?![\w]))")),
        // The I of AKIA is often read as 1, l or T.
        QRegularExpression(QStringLiteral(R"((?<![A-Za-z0-9])(?:AK[I1lT]A|ASIA)[0-9A-Z]{16}(?![A-Za-z0-9]))")),
        // A JSON web token: three base64url parts, the first a JSON object.
        QRegularExpression(
            QStringLiteral(R"((?<![\w.-])ey[Jj][A-Za-z0-9_-]{8,}\.[A-Za-z0-9_-]{4,}\.[A-Za-z0-9_-]{8,}(?![\w-]))")),
    };
    return patterns;
}

// Random-looking: long, of the characters keys are written in, mixed case
// with digits, switching between small letters, capitals and digits as
// often as random text does (words and identifiers keep to one for a while),
// and with about as many different characters as random text of its length.
// Hex strings (hashes, ids) are not keys.
bool looksRandom(const QString &candidate)
{
    if (candidate.size() < 20)
        return false;
    enum Class
    {
        lower,
        upper,
        digit,
        other
    };
    const auto classOf = [](QChar c) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            return lower;
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            return upper;
        return c.isDigit() ? digit : other;
    };
    bool seen[4] = {};
    bool hexOnly = true;
    int switches = 0;
    for (qsizetype i = 0; i < candidate.size(); ++i) {
        const QChar c = candidate[i];
        seen[classOf(c)] = true;
        hexOnly &= c.isDigit() || (c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f'));
        if (i > 0 && classOf(c) != classOf(candidate[i - 1]))
            ++switches;
    }
    if (!seen[upper] || !seen[lower] || !seen[digit] || hexOnly)
        return false;
    if (switches < 0.42 * double(candidate.size() - 1))
        return false;
    const double threshold = 0.8 * std::log2(double(std::min<qsizetype>(candidate.size(), 64)));
    return characterEntropy(candidate) >= threshold;
}

QList<TextSpan> findRandomStrings(const PageText &page)
{
    static const QRegularExpression run(QStringLiteral(R"([A-Za-z0-9+/_-]{20,}={0,2})"));
    return spansOf(page.text, run, [](const QRegularExpressionMatch &match) {
        QString candidate = match.captured();
        // Paths are not keys; padding and separators say nothing.
        if (candidate.count(QLatin1Char('/')) >= 2 && !candidate.contains(QLatin1Char('+')))
            return false;
        candidate.remove(QRegularExpression(QStringLiteral("[/+_=-]")));
        return looksRandom(candidate);
    });
}

// Whether the line holding `word` runs to the right edge of the text: a
// token there may go on at the start of the next line.
bool reachesRightEdge(const PageText &page, qsizetype word, int rightEdge)
{
    const QRect box = page.words[word].box;
    if (box.isNull())
        return true; // nothing to tell by: only the characters decide
    return box.right() >= rightEdge - 2 * box.height();
}

using Accepts = std::function<bool(const QString &)>;

QString wordText(const PageText &page, qsizetype index)
{
    const TextSpan span = page.words[index].span;
    return page.text.mid(span.start, span.end - span.start);
}

// Matches of `patterns` in the words `pieces` read as one, that start in the
// first piece and go on into a later one: the spans they cover on the page.
// A match complete within the first piece is left to the plain reading.
QList<TextSpan> matchesAcross(const PageText &page, const QList<qsizetype> &pieces,
    const QList<QRegularExpression> &patterns, const Accepts &accept)
{
    QList<TextSpan> spans;
    if (pieces.size() < 2)
        return spans;
    QString joined;
    for (qsizetype piece : pieces)
        joined += wordText(page, piece);
    const qsizetype first = pieces.first();
    const qsizetype firstLength = page.words[first].span.end - page.words[first].span.start;
    for (const QRegularExpression &pattern : patterns) {
        bool completeAlone = false;
        for (auto it = pattern.globalMatch(joined.left(firstLength)); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            completeAlone |= match.capturedEnd() == firstLength && (!accept || accept(match.captured()));
        }
        if (completeAlone)
            continue;
        for (auto it = pattern.globalMatch(joined); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            if (match.capturedStart() >= firstLength || match.capturedEnd() <= firstLength
                || (accept && !accept(match.captured())))
                continue;
            // Back from the joined string to the page.
            qsizetype consumed = 0, end = page.words[first].span.end;
            for (qsizetype piece : pieces) {
                const TextSpan span = page.words[piece].span;
                const qsizetype length = span.end - span.start;
                if (match.capturedEnd() <= consumed + length) {
                    end = span.start + (match.capturedEnd() - consumed);
                    break;
                }
                consumed += length;
            }
            spans.append(TextSpan {page.words[first].span.start + match.capturedStart(), end});
        }
    }
    return spans;
}

bool isTokenWord(const QString &text)
{
    static const QRegularExpression tokenCharacters(QStringLiteral(R"(^[A-Za-z0-9+/_=.-]+$)"));
    return tokenCharacters.match(text).hasMatch();
}

// Tokens broken over lines by wrapping: the last word of a line that reaches
// the right edge, followed by the first words of the next lines, read as
// one.
QList<TextSpan> findWrappedTokens(
    const PageText &page, const QList<QRegularExpression> &patterns, const Accepts &accept)
{
    QList<TextSpan> spans;
    int rightEdge = 0;
    for (const PageText::Word &word : page.words)
        rightEdge = std::max(rightEdge, word.box.right());
    for (qsizetype i = 0; i + 1 < page.words.size(); ++i) {
        if (page.words[i + 1].line == page.words[i].line || !reachesRightEdge(page, i, rightEdge))
            continue;
        // This word, then each next line's first word while the line before
        // it was full.
        QList<qsizetype> pieces {i};
        for (qsizetype next = i + 1; next < page.words.size(); ++next) {
            if (!isTokenWord(wordText(page, next)))
                break;
            pieces.append(next);
            const bool lastOfLine = next + 1 == page.words.size() || page.words[next + 1].line != page.words[next].line;
            // A wrapped token fills the next line by itself before it goes on.
            if (!lastOfLine || !reachesRightEdge(page, next, rightEdge))
                break;
        }
        spans += matchesAcross(page, pieces, patterns, accept);
    }
    return spans;
}

// Tokens the recogniser split into words where a narrow letter or a dash
// left a gap ("glpat -x8Kd...", "xoxb- 1234 -..."): from a word holding a
// known prefix, the next few words of the line close to it, read as one.
QList<TextSpan> findSplitTokens(const PageText &page)
{
    static const QRegularExpression prefix(
        QStringLiteral(R"((?:gh[pousr]_|github_pat_|glpat|xox[bpa]|sk-|[rs]k_|AK[I1lT]A|ASIA|ey[Jj]))"));
    // A key's label ("API_TOKEN=", "secret:", "Bearer"): a random string may
    // follow it in pieces too.
    static const QRegularExpression label(
        QStringLiteral(R"((?:token|key|secret|bearer|auth)\w*["']?\s?[:=]?["']?\S*$)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QList<QRegularExpression> randomRun {
        QRegularExpression(QStringLiteral(R"([A-Za-z0-9+/_-]{20,}={0,2})"))};
    const Accepts random = [](const QString &candidate) {
        return looksRandom(QString(candidate).remove(QRegularExpression(QStringLiteral("[/+_=-]"))));
    };
    constexpr int mostPieces = 8;
    QList<TextSpan> spans;
    for (qsizetype i = 0; i + 1 < page.words.size(); ++i) {
        const QString text = wordText(page, i);
        const bool prefixed = prefix.match(text).hasMatch();
        const bool labelled = label.match(text).hasMatch();
        if (!prefixed && !labelled)
            continue;
        QList<qsizetype> pieces {i};
        for (qsizetype next = i + 1; next < page.words.size() && pieces.size() < mostPieces; ++next) {
            const PageText::Word &before = page.words[next - 1];
            const PageText::Word &word = page.words[next];
            const int height = std::max(before.box.height(), word.box.height());
            if (word.line != before.line || !isTokenWord(wordText(page, next))
                || word.box.left() - before.box.right() > 0.6 * height)
                break;
            pieces.append(next);
        }
        if (prefixed)
            spans += matchesAcross(page, pieces, tokenPatterns(), {});
        if (labelled) {
            // "API_TOKEN=rqLa..." holds the first piece; "Bearer" is only the label.
            static const QRegularExpression attached(QStringLiteral(R"([:=]["']?[A-Za-z0-9])"));
            spans += matchesAcross(page, attached.match(text).hasMatch() ? pieces : pieces.mid(1), randomRun, random);
        }
    }
    return spans;
}

QList<TextSpan> findTokens(const PageText &page)
{
    QList<TextSpan> spans;
    for (const QRegularExpression &pattern : tokenPatterns())
        spans += spansOf(page.text, pattern);
    spans += findWrappedTokens(page, tokenPatterns(), {});
    spans += findSplitTokens(page);
    spans += findRandomStrings(page);
    static const QList<QRegularExpression> randomRun {QRegularExpression(QStringLiteral(R"([A-Za-z0-9+_=-]{20,})"))};
    spans += findWrappedTokens(page, randomRun, [](const QString &candidate) {
        return looksRandom(QString(candidate).remove(QRegularExpression(QStringLiteral("[+_=-]"))));
    });
    return spans;
}

// A PEM private key: from its BEGIN line to its END line, or while lines of
// base64 follow when the END line is not in view.
QList<TextSpan> findPrivateKeys(const PageText &page)
{
    static const QRegularExpression begin(QStringLiteral(R"(-* ?BEGIN(?: [A-Z0-9]+)* PRIVATE KEY(?: BLOCK)? ?-*)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression end(QStringLiteral(R"(-* ?END(?: [A-Z0-9]+)* PRIVATE KEY(?: BLOCK)? ?-*)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression base64Line(QStringLiteral(R"(^[A-Za-z0-9+/=:,-]{16,}$)"));
    QList<TextSpan> spans;
    for (auto it = begin.globalMatch(page.text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QRegularExpressionMatch closing = end.match(page.text, match.capturedEnd());
        qsizetype stop = match.capturedEnd();
        if (closing.hasMatch()) {
            stop = closing.capturedEnd();
        } else {
            qsizetype lineStart = page.text.indexOf(QLatin1Char('\n'), stop);
            while (lineStart >= 0) {
                const qsizetype lineEnd = page.text.indexOf(QLatin1Char('\n'), lineStart + 1);
                const QString line = page.text.mid(lineStart + 1, lineEnd < 0 ? -1 : lineEnd - lineStart - 1);
                if (!base64Line.match(line).hasMatch())
                    break;
                stop = lineEnd < 0 ? page.text.size() : lineEnd;
                lineStart = lineEnd;
            }
        }
        spans.append(TextSpan {match.capturedStart(), stop});
    }
    return spans;
}

// --- passwords --------------------------------------------------------------

bool isPasswordLabel(const QString &word)
{
    static const QRegularExpression label(QStringLiteral(R"(^["']?(?:password|passwd|passphrase|pwd)["']?\*?:?$)"),
        QRegularExpression::CaseInsensitiveOption);
    return label.match(word).hasMatch();
}

// What a form or a sentence shows after "password" that is not one.
bool isPasswordValue(const QString &value)
{
    static const QStringList notValues {"required", "reset", "forgot", "forgotten", "show", "hide", "must", "should",
        "strength", "hint", "changed", "expired", "incorrect", "invalid", "wrong", "again", "confirm", "new", "old",
        "current", "optional", "none", "hidden", "is", "the", "for", "and", "or", "to"};
    static const QRegularExpression letterOrDigit(QStringLiteral(R"([A-Za-z0-9])"));
    return value.size() >= 3 && letterOrDigit.match(value).hasMatch()
        && !notValues.contains(value.toLower().remove(QRegularExpression(QStringLiteral("[^a-z]"))));
}

QList<TextSpan> findPasswords(const PageText &page)
{
    QList<TextSpan> spans;
    // "password=VALUE", "password: VALUE", "\"password\": \"VALUE\"".
    // A quoted value runs to its closing quote, spaces and all.
    static const QRegularExpression inline_(
        QStringLiteral(
            R"((?:password|passwd|passphrase|pwd)["']?\s?[:=]\s?(?:["“]([^"”\n]{3,64})["”]|'([^'\n]{3,64})'|["'“]?([^\s"'”,;]{3,})))"),
        QRegularExpression::CaseInsensitiveOption);
    for (auto it = inline_.globalMatch(page.text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        for (int group = 1; group <= 3; ++group) {
            if (match.capturedLength(group) > 0 && isPasswordValue(match.captured(group)))
                spans.append(TextSpan {match.capturedStart(group), match.capturedEnd(group)});
        }
    }
    // A form: the label alone, the value in its field to the right on the
    // same line or just below it.
    const auto wordText = [&](qsizetype i) {
        return page.text.mid(page.words[i].span.start, page.words[i].span.end - page.words[i].span.start);
    };
    const auto lastOfLine
        = [&](qsizetype i) { return i + 1 == page.words.size() || page.words[i + 1].line != page.words[i].line; };
    for (qsizetype i = 0; i + 1 < page.words.size(); ++i) {
        const QString label = wordText(i);
        if (!isPasswordLabel(label) || label.contains(QLatin1Char('=')))
            continue;
        const bool firstOfLine = i == 0 || page.words[i - 1].line != page.words[i].line;
        const QRect labelBox = page.words[i].box;
        const qsizetype next = i + 1;
        if (!isPasswordValue(wordText(next)) || !lastOfLine(next) || labelBox.isNull())
            continue;
        const QRect valueBox = page.words[next].box;
        const int height = std::max(1, labelBox.height());
        if (page.words[next].line == page.words[i].line) {
            // Right of the label, past the gap a field leaves; a colon
            // after the label is enough (the inline rule took those).
            if (firstOfLine && !label.endsWith(QLatin1Char(':')) && valueBox.left() - labelBox.right() >= 2 * height)
                spans.append(page.words[next].span);
        } else if (firstOfLine && lastOfLine(i) && std::abs(valueBox.left() - labelBox.left()) <= 3 * height
            && valueBox.top() - labelBox.bottom() <= 4 * height) {
            spans.append(page.words[next].span);
        }
    }
    return spans;
}

} // namespace

bool passesLuhn(const QString &digits)
{
    if (digits.isEmpty())
        return false;
    int sum = 0;
    bool doubled = false;
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        if (!digits[i].isDigit())
            return false;
        int digit = digits[i].digitValue();
        if (doubled) {
            digit *= 2;
            if (digit > 9)
                digit -= 9;
        }
        sum += digit;
        doubled = !doubled;
    }
    return sum % 10 == 0;
}

bool isValidIban(const QString &compact)
{
    if (compact.size() < 15 || compact.size() > 34 || ibanLength(QStringView(compact).left(2)) != compact.size())
        return false;
    // The first four characters go to the end; letters count as 10 to 35.
    const QString rearranged = compact.mid(4) + compact.left(4);
    int remainder = 0;
    for (QChar c : rearranged) {
        if (c.isDigit()) {
            remainder = (remainder * 10 + c.digitValue()) % 97;
        } else if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) {
            remainder = (remainder * 100 + (c.unicode() - 'A' + 10)) % 97;
        } else {
            return false;
        }
    }
    return remainder == 1;
}

double characterEntropy(const QString &text)
{
    if (text.isEmpty())
        return 0;
    QHash<QChar, int> counts;
    for (QChar c : text)
        ++counts[c];
    double entropy = 0;
    for (int count : std::as_const(counts)) {
        const double p = double(count) / text.size();
        entropy -= p * std::log2(p);
    }
    return entropy;
}

const QList<SensitiveDetectorEntry> &sensitiveDetectors()
{
    static const QList<SensitiveDetectorEntry> detectors {
        {SensitiveKind::email, findEmails},
        {SensitiveKind::phone, findPhoneNumbers},
        {SensitiveKind::card, findCardNumbers},
        {SensitiveKind::iban, findIbans},
        {SensitiveKind::ip, findIpAddresses},
        {SensitiveKind::token, findTokens},
        {SensitiveKind::key, findPrivateKeys},
        {SensitiveKind::password, findPasswords},
    };
    return detectors;
}

} // namespace velkin
