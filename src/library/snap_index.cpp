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

void appendJsonString(QByteArray &out, const QString &text)
{
    out.append('"');
    const qsizetype length = text.size();
    for (qsizetype i = 0; i < length; ++i) {
        const char16_t unit = text.at(i).unicode();
        if (QChar::isHighSurrogate(unit) && i + 1 < length && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            out.append(QStringView(text).mid(i, 2).toUtf8());
            ++i;
            continue;
        }
        if (QChar::isSurrogate(unit)) {
            // Not a character, so UTF-8 has no form for it: kept as the
            // escape it was read from, so a rewrite changes nothing.
            appendEscapedUnit(out, unit);
            continue;
        }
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
            if (unit < 0x20)
                appendEscapedUnit(out, unit);
            else if (unit < 0x80)
                out.append(static_cast<char>(unit));
            else
                out.append(QString(QChar(unit)).toUtf8());
        }
    }
    out.append('"');
}

void appendMember(QByteArray &out, const char *key, const QString &value, bool last)
{
    out.append("    \"");
    out.append(key);
    out.append("\" : ");
    appendJsonString(out, value);
    out.append(last ? "\n" : ",\n");
}

std::optional<QString> requiredString(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

} // namespace

QByteArray encodeIndex(const QList<IndexEntry> &entries)
{
    QByteArray out;
    out.append("[\n");
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const IndexEntry &entry = entries.at(i);
        const bool hasText = entry.ocrText.has_value();
        out.append("  {\n");
        appendMember(out, "created_at", entry.createdAt, false);
        appendMember(out, "file", entry.file, false);
        appendMember(out, "id", entry.id, false);
        appendMember(out, "kind", entry.kind, !hasText);
        if (hasText)
            appendMember(out, "ocr_text", *entry.ocrText, true);
        out.append(i + 1 < entries.size() ? "  },\n" : "  }\n");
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
    return moment.toTimeZone(QTimeZone::utc()).toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"));
}

} // namespace velkin
