#pragma once

#include <QMimeData>
#include <QString>

#include <memory>
#include <optional>

namespace velkin {

class EditorModel;

// "VelkinSnapDrag" in the user's private runtime folder; empty when there is
// no private folder to be had.
QString dragFolderPath();

// Writes the finished image as <folder>/<export file name>, replacing an
// earlier drag of the same name. The folder is made 0700 and checked (ours,
// private, not a link) first. Returns the file's path, or none.
std::optional<QString> writeDragFile(EditorModel &model, const QString &folder = dragFolderPath());

// What a drag out of the editor carries: the file's URL and the PNG bytes.
// Null when the file could not be written.
std::unique_ptr<QMimeData> dragItemProvider(EditorModel &model);

} // namespace velkin
