#pragma once

#include <QDateTime>
#include <QImage>
#include <QSize>
#include <QString>
#include <QUuid>

#include <optional>

namespace velkin {

// One capture. The image is implicitly shared and never modified after capture;
// ocrText is the only field that changes, once recognition has found text.
struct Snap
{
    enum class Kind
    {
        area,
        window,
        fullScreen,
    };

    QUuid id;
    QDateTime createdAt;
    QImage image;
    double scale = 1.0;
    Kind kind = Kind::area;
    std::optional<QString> ocrText;

    // Pixel size divided by scale.
    QSizeF pointSize() const;

    friend bool operator==(const Snap &a, const Snap &b)
    {
        return a.id == b.id && a.createdAt == b.createdAt && a.image.cacheKey() == b.image.cacheKey()
            && a.scale == b.scale && a.kind == b.kind && a.ocrText == b.ocrText;
    }
};

// "area", "window", "fullScreen": the form written to the index file.
QString kindRawValue(Snap::Kind kind);
std::optional<Snap::Kind> kindFromRawValue(const QString &raw);
// "Area", "Window", "Full screen": the form shown to people.
QString kindTitle(Snap::Kind kind);

// 36 characters, upper-case hexadecimal, 8-4-4-4-12.
QString uuidString(const QUuid &id);

} // namespace velkin
