/*
 * Builds the chooser used when saving: it opens a PNG save dialog over a parent and returns the
 * chosen path, ending in .png, or an empty string on cancel.
 */
#include "editor/widgets/save_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QPointer>

namespace velkin {

SaveLocationChooser saveDialogChooser(QWidget *parent)
{
    // Through the QPointer, the dialog opens unparented once the parent has been destroyed.
    return [owner = QPointer<QWidget>(parent)](const QString &startFolder, const QString &fileName) {
        if (owner)
            owner->activateWindow();
        // An empty startFolder starts the dialog from the bare file name.
        const QString start = startFolder.isEmpty() ? fileName : QDir(startFolder).filePath(fileName);
        QString path = QFileDialog::getSaveFileName(
            owner, QString(), start, QStringLiteral("PNG image (*.png)"), nullptr, QFileDialog::Options());
        if (!path.isEmpty() && !path.endsWith(QLatin1String(".png"), Qt::CaseInsensitive))
            path += QStringLiteral(".png");
        return path;
    };
}

} // namespace velkin
