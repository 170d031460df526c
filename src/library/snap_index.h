#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace velkin {

// One record of index.json. All members are strings; ocr_text is left out of
// the JSON object when there is none.
struct IndexEntry
{
    QString id;
    QString file;
    QString createdAt;
    QString kind;
    std::optional<QString> ocrText;

    friend bool operator==(const IndexEntry &, const IndexEntry &) = default;
};

// One entry as index.json holds it: from the two spaces before its opening
// brace to its closing brace, without the comma that may follow.
QByteArray encodeIndexEntry(const IndexEntry &entry);

// Reads an entry in exactly the form encodeIndexEntry writes (which is what
// makes it fast); anything else gives nothing.
std::optional<IndexEntry> decodeIndexEntry(QByteArrayView block);

// Pretty-printed JSON: two-space indentation, " : " between key and value, keys
// sorted, forward slashes escaped, no line break after the closing bracket.
QByteArray encodeIndex(const QList<IndexEntry> &entries);

// Lenient about whitespace and "\/" versus "/"; strict about shape: anything
// but an array of objects with the four required string members (and a string
// or null ocr_text) is rejected whole.
std::optional<QList<IndexEntry>> decodeIndex(const QByteArray &data);

// UTC, YYYY-MM-DDTHH:MM:SS.sssZ.
QString indexDateString(const QDateTime &moment);

} // namespace velkin
