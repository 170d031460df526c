// Any bytes in index.json: decoding never crashes, whatever decodes is
// written back so that it reads the same again, and the entries kept in
// memory accept exactly what decodes and write the same bytes as encoding
// the decoded entries.
#include "library/snap_index.h"
#include "library/snap_index_entries.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const auto entries = velkin::decodeIndex(bytes);
    const auto kept = velkin::SnapIndexEntries::fromFile(bytes);
    if (entries.has_value() != kept.has_value())
        std::abort();
    if (!entries)
        return 0;
    const QByteArray encoded = velkin::encodeIndex(*entries);
    const auto again = velkin::decodeIndex(encoded);
    if (!again || *again != *entries)
        std::abort();
    if (kept->toFile() != encoded || kept->size() != entries->size())
        std::abort();
    for (qsizetype i = 0; i < entries->size(); ++i) {
        if (kept->at(i) != entries->at(i))
            std::abort();
    }
    return 0;
}
