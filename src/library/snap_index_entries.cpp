#include "library/snap_index_entries.h"

namespace velkin {

namespace {

constexpr QByteArrayView fileStart("[\n");
constexpr QByteArrayView separator(",\n");
constexpr QByteArrayView lastEnd("\n]");
// Where one entry ends and the next begins, in the form we write: a raw line
// break is never inside a string there, so this cannot be part of a text.
constexpr QByteArrayView boundary("\n  },\n  {\n");

// The entries of a file in the form encodeIndex writes, viewing into `file`;
// nothing when any byte differs from that form.
std::optional<QList<QByteArray>> splitWrittenForm(const QByteArray &file)
{
    QList<QByteArray> entries;
    if (file == "[\n]")
        return entries;
    if (!file.startsWith(fileStart) || !file.endsWith(lastEnd) || file.size() < 4)
        return std::nullopt;
    const QByteArrayView body
        = QByteArrayView(file).sliced(fileStart.size(), file.size() - fileStart.size() - lastEnd.size());
    qsizetype start = 0;
    for (;;) {
        const qsizetype found = body.indexOf(boundary, start);
        const qsizetype end = found < 0 ? body.size() : found + 4; // through "\n  }"
        const QByteArrayView entry = body.sliced(start, end - start);
        const std::optional<IndexEntry> decoded = decodeIndexEntry(entry);
        if (!decoded || encodeIndexEntry(*decoded) != entry)
            return std::nullopt;
        entries.append(QByteArray::fromRawData(entry.data(), entry.size()));
        if (found < 0)
            break;
        start = end + separator.size();
    }
    return entries;
}

} // namespace

std::optional<SnapIndexEntries> SnapIndexEntries::fromFile(QByteArray file)
{
    SnapIndexEntries result;
    if (std::optional<QList<QByteArray>> entries = splitWrittenForm(file)) {
        result.m_storage = std::move(file);
        result.m_entries = std::move(*entries);
        for (const QByteArray &entry : std::as_const(result.m_entries))
            result.m_entryBytes += entry.size();
        return result;
    }
    const std::optional<QList<IndexEntry>> decoded = decodeIndex(file);
    if (!decoded)
        return std::nullopt;
    file.clear();
    result.m_entries.reserve(decoded->size());
    for (const IndexEntry &entry : *decoded)
        result.append(entry);
    return result;
}

IndexEntry SnapIndexEntries::at(qsizetype i) const
{
    // Every entry here was written by encodeIndexEntry.
    return decodeIndexEntry(m_entries.at(i)).value_or(IndexEntry {});
}

qsizetype SnapIndexEntries::indexOf(const QString &id) const
{
    QByteArray member = encodeIndexEntry(IndexEntry {id, {}, {}, {}, std::nullopt});
    // The line `    "id" : "…",` exactly as an entry with this id holds it.
    const qsizetype from = member.indexOf("\n    \"id\" : ");
    member = member.sliced(from, member.indexOf('\n', from + 1) - from + 1);
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_entries.at(i).contains(member))
            return i;
    }
    return -1;
}

void SnapIndexEntries::appendEncoded(QByteArray entry)
{
    m_entryBytes += entry.size();
    m_entries.append(std::move(entry));
}

void SnapIndexEntries::replace(qsizetype i, const IndexEntry &entry)
{
    QByteArray encoded = encodeIndexEntry(entry);
    m_entryBytes += encoded.size() - m_entries.at(i).size();
    m_entries[i] = std::move(encoded);
}

qint64 SnapIndexEntries::fileSize() const
{
    if (m_entries.isEmpty())
        return 3;
    return fileStart.size() + m_entryBytes + (m_entries.size() - 1) * separator.size() + lastEnd.size();
}

bool SnapIndexEntries::viewsStorage(const QByteArray &entry) const
{
    const char *begin = m_storage.constData();
    return !m_storage.isEmpty() && entry.constData() >= begin && entry.constData() < begin + m_storage.size();
}

QList<QByteArrayView> SnapIndexEntries::fileParts() const
{
    QList<QByteArrayView> parts;
    if (m_entries.isEmpty()) {
        parts.append("[\n]");
        return parts;
    }
    parts.append(fileStart);
    // Neighbours read from the file lie in it with their comma between them:
    // a run of them goes out as one part.
    const char *runStart = nullptr;
    const char *runEnd = nullptr;
    const auto flushRun = [&] {
        if (runStart) {
            if (parts.size() > 1)
                parts.append(separator);
            parts.append(QByteArrayView(runStart, runEnd - runStart));
        }
        runStart = runEnd = nullptr;
    };
    for (const QByteArray &entry : m_entries) {
        if (viewsStorage(entry)) {
            if (runStart && runEnd + separator.size() == entry.constData()) {
                runEnd = entry.constData() + entry.size();
                continue;
            }
            flushRun();
            runStart = entry.constData();
            runEnd = runStart + entry.size();
            continue;
        }
        flushRun();
        if (parts.size() > 1)
            parts.append(separator);
        parts.append(entry);
    }
    flushRun();
    parts.append(lastEnd);
    return parts;
}

QByteArray SnapIndexEntries::toFile() const
{
    QByteArray file;
    file.reserve(fileSize());
    for (const QByteArrayView part : fileParts())
        file.append(part);
    return file;
}

} // namespace velkin
