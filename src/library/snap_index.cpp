#include "library/snap_index.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

namespace velkin {

namespace {

void appendJsonString(QByteArray &out, const QString &text)
{
    out.append('"');
    const QByteArray utf8 = text.toUtf8();
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            out.append("\\\"");
            break;
        case '\\':
            out.append("\\\\");
            break;
        case '/':
            out.append("\\/");
            break;
        case '\n':
            out.append("\\n");
            break;
        case '\r':
            out.append("\\r");
            break;
        case '\t':
            out.append("\\t");
            break;
        case '\b':
            out.append("\\b");
            break;
        case '\f':
            out.append("\\f");
            break;
        default:
            if (byte < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
                out.append(escaped);
            } else {
                out.append(c);
            }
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
