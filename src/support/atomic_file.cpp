/*
 * Writes through QSaveFile, which puts the new file in place only on commit; returns the error
 * text of the first step that failed.
 */
#include "support/atomic_file.h"

#include <QSaveFile>

namespace velkin {

std::optional<QString> writeFileAtomically(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return file.errorString();
    return std::nullopt;
}

} // namespace velkin
