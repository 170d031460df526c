#pragma once

#include "library/snap_index.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <optional>

namespace velkin {

// The entries of index.json in file order, each kept as the bytes it is
// written as. A history of 100,000 entries costs little more memory than its
// file, and writing it joins those bytes instead of encoding every entry
// again. A value type: copies share the bytes, so a copy is cheap and may be
// handed to another thread.
class SnapIndexEntries
{
public:
    SnapIndexEntries() = default;

    // The entries of a whole index file; nothing when it is not one. A file in
    // the form this program writes is kept as it is; any other valid form is
    // re-encoded in it.
    static std::optional<SnapIndexEntries> fromFile(QByteArray file);

    qsizetype size() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }

    // Decoded on each call.
    IndexEntry at(qsizetype i) const;
    // The entry's bytes in the file, valid while this object lives.
    QByteArrayView encodedAt(qsizetype i) const { return m_entries.at(i); }
    // The first entry with this id, or -1.
    qsizetype indexOf(const QString &id) const;

    void append(const IndexEntry &entry) { appendEncoded(encodeIndexEntry(entry)); }
    void appendEncoded(QByteArray entry);
    void replace(qsizetype i, const IndexEntry &entry);

    // How long the file is.
    qint64 fileSize() const;
    // The file's bytes in order; written one after another, they are the file
    // encodeIndex would write. Valid while this object lives.
    QList<QByteArrayView> fileParts() const;
    QByteArray toFile() const;

private:
    // Holds the file that was read; entries read from it view into it.
    QByteArray m_storage;
    QList<QByteArray> m_entries;
    qint64 m_entryBytes = 0;

    bool viewsStorage(const QByteArray &entry) const;
};

} // namespace velkin
