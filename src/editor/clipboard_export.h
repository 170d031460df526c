#pragma once

#include <QByteArray>
#include <QMimeData>

namespace velkin {

class EditorModel;

// The finished image on the clipboard: PNG, then TIFF. The TIFF is only made
// when a reader asks for it.
class FinishedImageMimeData : public QMimeData
{
    Q_OBJECT

public:
    explicit FinishedImageMimeData(QByteArray png);

    QStringList formats() const override;
    bool hasFormat(const QString &mimeType) const override;

protected:
    QVariant retrieveData(const QString &mimeType, QMetaType type) const override;

private:
    QByteArray m_png;
    mutable QByteArray m_tiff;
    mutable bool m_tiffTried = false;
};

// Puts the finished image on the clipboard. False, with the clipboard left
// alone, when the image could not be made.
bool copyToClipboard(EditorModel &model);

} // namespace velkin
