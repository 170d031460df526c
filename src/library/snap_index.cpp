/*
 * Writes index entries as pretty-printed JSON byte by byte, so given entries always give the same
 * bytes, and reads them back in two ways: decodeIndexEntry matches one entry in exactly that
 * written form without a JSON parser, while decodeIndex accepts any valid JSON of the right shape
 * through QJsonDocument. appendJsonString and readJsonString are the string halves of this pair,
 * and indexDateString gives the date spelling entries store.
 */
#include "library/snap_index.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

namespace velkin {

namespace {

void appendEscapedUnit(QByteArray &out, char16_t unit)
{
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(unit));
    out.append(escaped);
}

// Only reached for code points of 0x80 and above; all three branches share the final continuation
// byte. For 0xE9 it writes 0xC3 then 0xA9.
void appendUtf8(QByteArray &out, char32_t code)
{
    if (code < 0x800) {
        out.append(static_cast<char>(0xc0 | (code >> 6)));
    } else if (code < 0x10000) {
        out.append(static_cast<char>(0xe0 | (code >> 12)));
        out.append(static_cast<char>(0x80 | ((code >> 6) & 0x3f)));
    } else {
        out.append(static_cast<char>(0xf0 | (code >> 18)));
        out.append(static_cast<char>(0x80 | ((code >> 12) & 0x3f)));
        out.append(static_cast<char>(0x80 | ((code >> 6) & 0x3f)));
    }
    out.append(static_cast<char>(0x80 | (code & 0x3f)));
}

void appendJsonString(QByteArray &out, const QString &text)
{
    out.append('"');
    const qsizetype length = text.size();
    const QChar *units = text.constData();
    for (qsizetype i = 0; i < length; ++i) {
        const char16_t unit = units[i].unicode();
        // A high surrogate followed by a low one is one character above 0xFFFF and goes out as a
        // single four-byte sequence.
        if (QChar::isHighSurrogate(unit) && i + 1 < length && QChar::isLowSurrogate(units[i + 1].unicode())) {
            appendUtf8(out, QChar::surrogateToUcs4(unit, units[i + 1].unicode()));
            ++i;
            continue;
        }
        if (QChar::isSurrogate(unit)) {
            // Not a character, so UTF-8 has no form for it: kept as the
            // escape it was read from, so a rewrite changes nothing.
            appendEscapedUnit(out, unit);
            continue;
        }
        // The short escapes and the escaped slash are the spelling encodeIndex promises, so a
        // written file reads back through decodeIndexEntry byte for byte.
        switch (unit) {
        case u'"':
            out.append("\\\"");
            break;
        case u'\\':
            out.append("\\\\");
            break;
        case u'/':
            out.append("\\/");
            break;
        case u'\n':
            out.append("\\n");
            break;
        case u'\r':
            out.append("\\r");
            break;
        case u'\t':
            out.append("\\t");
            break;
        case u'\b':
            out.append("\\b");
            break;
        case u'\f':
            out.append("\\f");
            break;
        default:
            // Other control characters need an escape in JSON; the rest of ASCII goes out as is,
            // and anything higher as UTF-8.
            if (unit < 0x20)
                appendEscapedUnit(out, unit);
            else if (unit < 0x80)
                out.append(static_cast<char>(unit));
            else
                appendUtf8(out, unit);
        }
    }
    out.append('"');
}

void appendMember(QByteArray &out, const char *key, const QString &value, bool last)
{
    // Four spaces of indentation and " : " after the key, the exact form decodeIndexEntry's
    // literals expect.
    out.append("    \"");
    out.append(key);
    out.append("\" : ");
    appendJsonString(out, value);
    out.append(last ? "\n" : ",\n");
}

std::optional<QString> requiredString(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    // A missing member and one of another type both give nothing, which makes decodeIndex reject
    // the whole file.
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

// Reads what appendJsonString wrote, from the opening quote on; leaves `in`
// after the closing quote. Nothing when it is not such a string.
std::optional<QString> readJsonString(QByteArrayView &in)
{
    if (in.isEmpty() || in.front() != '"')
        return std::nullopt;
    QString text;
    qsizetype i = 1;
    qsizetype runStart = i;
    // Bytes between escapes are gathered as a run and converted from UTF-8 in one call, so a
    // multi-byte character is never split.
    const auto flushRun = [&] {
        if (i > runStart)
            text.append(QString::fromUtf8(in.sliced(runStart, i - runStart)));
    };
    while (i < in.size()) {
        const char c = in[i];
        if (c == '"') {
            flushRun();
            in = in.sliced(i + 1);
            return text;
        }
        // A raw control byte is never written inside a string, so seeing one means the text is not
        // in the written form.
        if (static_cast<unsigned char>(c) < 0x20)
            return std::nullopt;
        if (c != '\\') {
            ++i;
            continue;
        }
        flushRun();
        if (i + 1 >= in.size())
            return std::nullopt;
        const char escaped = in[i + 1];
        i += 2;
        switch (escaped) {
        case '"':
        case '\\':
        case '/':
            text.append(QLatin1Char(escaped));
            break;
        case 'n':
            text.append(QLatin1Char('\n'));
            break;
        case 'r':
            text.append(QLatin1Char('\r'));
            break;
        case 't':
            text.append(QLatin1Char('\t'));
            break;
        case 'b':
            text.append(QLatin1Char('\b'));
            break;
        case 'f':
            text.append(QLatin1Char('\f'));
            break;
        case 'u': {
            if (i + 4 > in.size())
                return std::nullopt;
            bool ok = false;
            const uint unit = in.sliced(i, 4).toUInt(&ok, 16);
            if (!ok)
                return std::nullopt;
            // Each escape gives one UTF-16 unit; a lone surrogate written by appendEscapedUnit
            // comes back as that same unit.
            text.append(QChar(static_cast<char16_t>(unit)));
            i += 4;
            break;
        }
        default:
            return std::nullopt;
        }
        runStart = i;
    }
    return std::nullopt;
}

bool skip(QByteArrayView &in, QByteArrayView literal)
{
    if (!in.startsWith(literal))
        return false;
    in = in.sliced(literal.size());
    return true;
}

} // namespace

QByteArray encodeIndexEntry(const IndexEntry &entry)
{
    QByteArray out;
    // A rough allowance for the fixed keys and layout plus the strings; escapes that outgrow it
    // only make the array grow.
    out.reserve(160 + entry.createdAt.size() + entry.file.size() + entry.id.size() + entry.kind.size()
        + (entry.ocrText ? entry.ocrText->size() + 24 : 0));
    const bool hasText = entry.ocrText.has_value();
    out.append("  {\n");
    appendMember(out, "created_at", entry.createdAt, false);
    appendMember(out, "file", entry.file, false);
    appendMember(out, "id", entry.id, false);
    // kind is the last member when there is no text, so it must end without a comma.
    appendMember(out, "kind", entry.kind, !hasText);
    if (hasText)
        appendMember(out, "ocr_text", *entry.ocrText, true);
    out.append("  }");
    return out;
}

std::optional<IndexEntry> decodeIndexEntry(QByteArrayView block)
{
    IndexEntry entry;
    // Each step consumes its literal or string from the front of block, so members must come in
    // exactly this order and spacing.
    if (!skip(block, "  {\n    \"created_at\" : "))
        return std::nullopt;
    auto createdAt = readJsonString(block);
    if (!createdAt || !skip(block, ",\n    \"file\" : "))
        return std::nullopt;
    auto file = readJsonString(block);
    if (!file || !skip(block, ",\n    \"id\" : "))
        return std::nullopt;
    auto id = readJsonString(block);
    if (!id || !skip(block, ",\n    \"kind\" : "))
        return std::nullopt;
    auto kind = readJsonString(block);
    if (!kind)
        return std::nullopt;
    entry = IndexEntry {std::move(*id), std::move(*file), std::move(*createdAt), std::move(*kind), std::nullopt};
    // ocr_text is optional: absent means the entry has no text, present means it must be a
    // readable string.
    if (skip(block, ",\n    \"ocr_text\" : ")) {
        entry.ocrText = readJsonString(block);
        if (!entry.ocrText)
            return std::nullopt;
    }
    // What remains must be exactly the closing brace, with no comma or trailing bytes.
    if (block != QByteArrayView("\n  }"))
        return std::nullopt;
    return entry;
}

QByteArray encodeIndex(const QList<IndexEntry> &entries)
{
    QByteArray out;
    out.append("[\n");
    for (qsizetype i = 0; i < entries.size(); ++i) {
        out.append(encodeIndexEntry(entries.at(i)));
        // Entries are joined by a comma and line break; the last gets a line break only, and an
        // empty list writes "[\n]".
        out.append(i + 1 < entries.size() ? ",\n" : "\n");
    }
    out.append("]");
    return out;
}

std::optional<QList<IndexEntry>> decodeIndex(const QByteArray &data)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;

    QList<IndexEntry> entries;
    const QJsonArray array = document.array();
    entries.reserve(array.size());
    for (const QJsonValue &element : array) {
        if (!element.isObject())
            return std::nullopt;
        const QJsonObject object = element.toObject();
        auto id = requiredString(object, "id");
        auto file = requiredString(object, "file");
        auto createdAt = requiredString(object, "created_at");
        auto kind = requiredString(object, "kind");
        if (!id || !file || !createdAt || !kind)
            return std::nullopt;
        IndexEntry entry {*id, *file, *createdAt, *kind, std::nullopt};
        const QJsonValue text = object.value(QLatin1String("ocr_text"));
        // A null ocr_text is read as no text; any other non-string value rejects the whole index.
        if (text.isString())
            entry.ocrText = text.toString();
        else if (!text.isUndefined() && !text.isNull())
            return std::nullopt;
        entries.append(std::move(entry));
    }
    return entries;
}

QString indexDateString(const QDateTime &moment)
{
    // 'T' and 'Z' are quoted literals and zzz gives three millisecond digits, the spelling
    // parseStoredDate reads on its fast path.
    return moment.toTimeZone(QTimeZone::utc()).toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"));
}

} // namespace velkin
