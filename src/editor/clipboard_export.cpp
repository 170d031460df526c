#include "editor/clipboard_export.h"

#include "editor/finished_image.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>

namespace velkin {

namespace {

const QString pngType = QStringLiteral("image/png");
const QString tiffType = QStringLiteral("image/tiff");

} // namespace

FinishedImageMimeData::FinishedImageMimeData(QByteArray png)
    : m_png(std::move(png))
{
}

QStringList FinishedImageMimeData::formats() const
{
    return {pngType, tiffType};
}

bool FinishedImageMimeData::hasFormat(const QString &mimeType) const
{
    return mimeType == pngType || mimeType == tiffType;
}

QVariant FinishedImageMimeData::retrieveData(const QString &mimeType, QMetaType) const
{
    if (mimeType == pngType)
        return m_png;
    if (mimeType != tiffType)
        return {};
    if (!m_tiffTried) {
        m_tiffTried = true;
        // PNG is lossless, so its pixels are the rendered ones: decoding it
        // spares keeping the full bitmap around for a reader that may never
        // come. Without a TIFF writer the clipboard simply has no TIFF.
        QImage image;
        if (image.loadFromData(m_png, "PNG")) {
            QBuffer buffer(&m_tiff);
            buffer.open(QIODevice::WriteOnly);
            QImageWriter writer(&buffer, "tiff");
            if (!writer.write(image))
                m_tiff.clear();
        }
    }
    if (m_tiff.isEmpty())
        return {};
    return m_tiff;
}

bool copyToClipboard(EditorModel &model)
{
    std::optional<QByteArray> png = pngData(model);
    if (!png)
        return false;
    QGuiApplication::clipboard()->setMimeData(new FinishedImageMimeData(std::move(*png)));
    return true;
}

} // namespace velkin
