// Any bytes in index.json: decoding never crashes, and whatever decodes is
// written back so that it reads the same again.
#include "library/snap_index.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const auto entries = velkin::decodeIndex(bytes);
    if (!entries)
        return 0;
    const auto again = velkin::decodeIndex(velkin::encodeIndex(*entries));
    if (!again || *again != *entries)
        std::abort();
    return 0;
}
