/*
 * Saves the rendered editor image as a PNG at a path picked through a caller-supplied chooser. The
 * chosen folder is remembered in settings as a file URL, so the next chooser opens there.
 */
#include "editor/save_export.h"

#include "editor/editor_model.h"
#include "editor/export_file_name.h"
#include "editor/finished_image.h"
#include "support/atomic_file.h"
#include "support/log.h"

#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>

namespace velkin {

namespace {

const QString lastSaveDirectoryKey = QStringLiteral("lastSaveDirectory");

} // namespace

QString saveStartFolder(const QSettings &settings)
{
    // The folder is stored as a file URL. A non-local value, or a folder since removed, falls back
    // to the first Desktop location, or to an empty string when there is none.
    const QUrl remembered(settings.value(lastSaveDirectoryKey).toString());
    if (remembered.isLocalFile()) {
        const QString folder = remembered.toLocalFile();
        if (QFileInfo::exists(folder))
            return folder;
    }
    const QStringList desktops = QStandardPaths::standardLocations(QStandardPaths::DesktopLocation);
    return desktops.isEmpty() ? QString() : desktops.first();
}

void saveToFile(EditorModel &model, QSettings &settings, const SaveLocationChooser &chooseLocation)
{
    const std::optional<QByteArray> png = pngData(model);
    // When rendering gives no PNG there is nothing to save, and the chooser is not shown.
    if (!png)
        return;
    const QString target = chooseLocation(saveStartFolder(settings), exportFileName(model.snap()));
    // An empty path means the user cancelled.
    if (target.isEmpty())
        return;

    if (const std::optional<QString> error = writeFileAtomically(target, *png)) {
        logLine(QStringLiteral("VelkinSnap: save failed: ") + *error);
        return;
    }
    // The folder is stored only after a successful write, so a failed or cancelled save keeps the
    // previous one.
    settings.setValue(lastSaveDirectoryKey, QUrl::fromLocalFile(QFileInfo(target).absolutePath()).toString());
}

} // namespace velkin
