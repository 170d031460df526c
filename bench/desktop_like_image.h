#pragma once

// A test picture shared by the editor benchmarks.

#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>

// Something like a desktop: window chrome, flat panels, lines of text, a
// photo-like gradient. Compresses as screenshots do, unlike noise.
inline QImage desktopLikeImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient wallpaper(0, 0, width, height);
    wallpaper.setColorAt(0, QColor(40, 70, 120));
    wallpaper.setColorAt(1, QColor(180, 120, 90));
    painter.fillRect(image.rect(), wallpaper);
    QRandomGenerator random(7);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(26);
    painter.setFont(font);
    for (int window = 0; window < 6; ++window) {
        const QRect frame(random.bounded(width - 1200), random.bounded(height - 800), 1200, 800);
        painter.fillRect(frame, QColor(246, 246, 246));
        painter.fillRect(frame.adjusted(0, 0, 0, -740), QColor(220, 222, 226));
        painter.setPen(QColor(30, 30, 30));
        for (int line = 0; line < 20; ++line) {
            painter.drawText(frame.left() + 30, frame.top() + 110 + line * 34,
                QStringLiteral("Line %1 of a document window with some ordinary words in it").arg(line));
        }
    }
    return image;
}
