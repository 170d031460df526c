#pragma once

#include <QString>

#include <functional>

class QSettings;

namespace velkin {

class EditorModel;

// Asks the user where to save, starting in `startFolder` (empty: wherever
// the dialog likes) with `fileName` filled in. Returns the chosen path, or
// an empty string when the user cancels.
using SaveLocationChooser = std::function<QString(const QString &startFolder, const QString &fileName)>;

// The folder the save dialog opens on: the last folder saved to while it
// still exists, else the Desktop.
QString saveStartFolder(const QSettings &settings);

// Renders the finished image, asks for a file and writes it there atomically.
// Remembers the folder after a successful write; logs a failed one.
void saveToFile(EditorModel &model, QSettings &settings, const SaveLocationChooser &chooseLocation);

} // namespace velkin
