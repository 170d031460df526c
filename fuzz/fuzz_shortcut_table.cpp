// Any bytes as the stored shortcut table: decoding never crashes, and
// whatever decodes is stored back so that it reads the same again.
#include "shortcuts/shortcut_table_format.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const auto table = velkin::decodeShortcutPairs(bytes);
    if (!table)
        return 0;
    QList<std::pair<quint32, velkin::Shortcut>> pairs;
    for (auto it = table->cbegin(); it != table->cend(); ++it)
        pairs.append({it.key(), it.value()});
    const auto again = velkin::decodeShortcutPairs(velkin::encodeShortcutPairs(pairs));
    if (!again || *again != *table)
        std::abort();
    return 0;
}
