/*
 * Turns the shortcut table into its stored JSON and back. encodeShortcutPairs writes each pair as
 * a number followed by an object with the three members. decodeShortcutPairs reads the array two
 * items at a time, checks each item through unsigned32 and decodeShortcut, and rejects the whole
 * value at the first bad item.
 */
#include "shortcuts/shortcut_table_format.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <cmath>

namespace velkin {

namespace {

const QString keyCodeMember = QStringLiteral("keyCode");
// The member name is part of the stored form and stays as first written.
const QString modifiersMember = QStringLiteral("carbonModifiers");
const QString labelMember = QStringLiteral("keyLabel");

std::optional<quint32> unsigned32(const QJsonValue &value)
{
    // Only JSON numbers count, so a string such as "21" is refused.
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // JSON numbers arrive as doubles: 21 passes, while 21.5, -1 and 4294967296 fail the
    // whole-number or range checks.
    if (!std::isfinite(number) || number < 0 || number > 4294967295.0 || std::floor(number) != number)
        return std::nullopt;
    return static_cast<quint32>(number);
}

std::optional<Shortcut> decodeShortcut(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const std::optional<quint32> keyCode = unsigned32(object.value(keyCodeMember));
    const std::optional<quint32> modifiers = unsigned32(object.value(modifiersMember));
    const QJsonValue label = object.value(labelMember);
    // All three members must be present and of the right type; a missing member reads as undefined
    // and fails its check.
    if (!keyCode || !modifiers || !label.isString())
        return std::nullopt;
    return Shortcut {*keyCode, *modifiers, label.toString()};
}

} // namespace

QByteArray encodeShortcutPairs(const QList<std::pair<quint32, Shortcut>> &pairs)
{
    QJsonArray array;
    for (const auto &[key, shortcut] : pairs) {
        // Widened to qint64 so that values above the int range still go out as exact JSON numbers.
        array.append(static_cast<qint64>(key));
        array.append(QJsonObject {
            {keyCodeMember, static_cast<qint64>(shortcut.keyCode)},
            {modifiersMember, static_cast<qint64>(shortcut.modifierMask)},
            {labelMember, shortcut.keyLabel},
        });
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

std::optional<QMap<quint32, Shortcut>> decodeShortcutPairs(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    const QJsonArray array = document.array();
    if (array.size() % 2 != 0)
        return std::nullopt;
    QMap<quint32, Shortcut> pairs;
    // Even indexes hold keys, and the following odd index holds that key's shortcut.
    for (qsizetype i = 0; i < array.size(); i += 2) {
        const std::optional<quint32> key = unsigned32(array.at(i));
        const std::optional<Shortcut> shortcut = decodeShortcut(array.at(i + 1));
        if (!key || !shortcut)
            return std::nullopt;
        pairs.insert(*key, *shortcut);
    }
    return pairs;
}

} // namespace velkin
