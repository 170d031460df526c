/*
 * Writes the finished image as a PNG into a private folder, so a drag can hand a file to other
 * applications. writeDragFile and dragItemProvider both render with pngData and write through
 * writeFile. The provider also puts the same PNG bytes into the drag's mime data, next to the
 * file's URL.
 */
#include "editor/drag_export.h"

#include "editor/editor_model.h"
#include "editor/export_file_name.h"
#include "editor/finished_image.h"
#include "support/atomic_file.h"
#include "support/runtime_dir.h"

#include <QDir>
#include <QFile>
#include <QUrl>

namespace velkin {

QString dragFolderPath()
{
    const QString runtime = privateRuntimeDir();
    return runtime.isEmpty() ? QString() : runtime + QStringLiteral("/VelkinSnapDrag");
}

namespace {

// Returns none for an empty folder path, a folder that fails ensurePrivateDirectory, or a failed
// write.
std::optional<QString> writeFile(const QByteArray &png, const QString &folder, const QString &name)
{
    // Another local user must not be able to plant a link where we write.
    if (folder.isEmpty() || !ensurePrivateDirectory(folder))
        return std::nullopt;
    const QString target = folder + QLatin1Char('/') + name;
    // writeFileAtomically signals failure by returning a message, so a non-empty result means
    // nothing usable was written.
    if (writeFileAtomically(target, png))
        return std::nullopt;
    return target;
}

} // namespace

std::optional<QString> writeDragFile(EditorModel &model, const QString &folder)
{
    const std::optional<QByteArray> png = pngData(model);
    if (!png)
        return std::nullopt;
    // Files with the same export name replace each other, so repeated drags of one snap reuse a
    // single file.
    return writeFile(*png, folder, exportFileName(model.snap()));
}

std::unique_ptr<QMimeData> dragItemProvider(EditorModel &model)
{
    const std::optional<QByteArray> png = pngData(model);
    if (!png)
        return nullptr;
    const std::optional<QString> path = writeFile(*png, dragFolderPath(), exportFileName(model.snap()));
    if (!path)
        return nullptr;
    auto data = std::make_unique<QMimeData>();
    data->setUrls({QUrl::fromLocalFile(*path)});
    data->setData(QStringLiteral("image/png"), *png);
    return data;
}

} // namespace velkin
