#pragma once

#include "editor/editor_model.h"
#include "library/snap.h"

#include <QColor>
#include <QImage>
#include <QPalette>
#include <QRandomGenerator>

// What the fourth byte of each captured pixel holds. An X server at depth 24
// leaves 0 there (Xvfb, Xorg) or anything at all; only Qt's own painting
// makes it 255.
enum class FourthByte
{
    zero,
    random,
    opaque,
};

// `image` (RGB32) with the fourth byte of every pixel as `fourthByte` says,
// still labelled RGB32: the pixels as an X capture hands them over.
inline QImage withFourthByte(QImage image, FourthByte fourthByte)
{
    QRandomGenerator random(19);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const quint32 fourth = fourthByte == FourthByte::zero ? 0
                : fourthByte == FourthByte::opaque                ? 0xff
                                                                  : random.bounded(256u);
            line[x] = (line[x] & 0x00ffffffu) | (fourth << 24);
        }
    }
    return image;
}

// A desktop of known colours on a grid of 8 x 6 cells, as the screen showed
// it: wallpaper, a dark terminal, white windows, black and accent text, each
// cell framed by one-pixel lines of another colour. Colours are uniform
// around each cell's centre (desktopCellCentre).
inline QImage desktopPicture(int width, int height)
{
    static const QRgb colours[] = {qRgb(0x2b, 0x4a, 0x63), qRgb(24, 28, 36), qRgb(250, 250, 250), qRgb(0, 0, 0),
        qRgb(214, 96, 40), qRgb(0, 122, 255), qRgb(127, 127, 127), qRgb(255, 255, 255)};
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        const int row = y * 6 / height;
        for (int x = 0; x < width; ++x) {
            const int column = x * 8 / width;
            const bool edge = x == column * width / 8 || y == row * height / 6;
            line[x] = colours[(row * 3 + column + (edge ? 4 : 0)) % 8];
        }
    }
    return image;
}

// The pixel at the centre of cell (column, row) of a desktopPicture.
inline QPoint desktopCellCentre(QSize size, int column, int row)
{
    return QPoint((2 * column + 1) * size.width() / 16, (2 * row + 1) * size.height() / 12);
}

inline velkin::Snap snapOf(const QImage &image, double scale = 1)
{
    velkin::Snap snap;
    snap.id = QUuid::createUuid();
    snap.createdAt = QDateTime::currentDateTime();
    snap.image = image;
    snap.scale = scale;
    return snap;
}

// A snap of one colour, `width` x `height` pixels at `scale`, its fourth
// bytes 0 as a capture on Xvfb or Xorg has them.
inline velkin::Snap solidSnap(int width, int height, double scale = 1, QColor colour = QColor(200, 60, 40))
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return snapOf(withFourthByte(image, FourthByte::zero), scale);
}

// A desktopPicture as captured, its fourth bytes as `fourthByte` says.
inline velkin::Snap capturedDesktopSnap(int width, int height, FourthByte fourthByte, double scale = 1)
{
    return snapOf(withFourthByte(desktopPicture(width, height), fourthByte), scale);
}

// `light` turned dark: a near-black window and base, light text.
inline QPalette darkPalette(QPalette light)
{
    light.setColor(QPalette::Window, QColor(30, 30, 32));
    light.setColor(QPalette::WindowText, QColor(230, 230, 230));
    light.setColor(QPalette::Base, QColor(20, 20, 22));
    light.setColor(QPalette::Text, QColor(230, 230, 230));
    return light;
}

// Drags with `tool` from `from` to `to` through one intermediate move.
inline void drag(velkin::EditorModel &model, velkin::AnnotationTool tool, QPointF from, QPointF to)
{
    if (model.activeTool() != tool)
        model.selectTool(tool);
    model.dragChanged(from, (from + to) / 2);
    model.dragChanged(from, to);
    model.dragEnded(from, to);
}

// Places a text label at `at` and types `text` into it, leaving it in editing.
inline QUuid placeLabel(velkin::EditorModel &model, QPointF at, const QString &text)
{
    if (model.activeTool() != velkin::AnnotationTool::text)
        model.selectTool(velkin::AnnotationTool::text);
    model.dragEnded(at, at);
    // A click on an existing mark selects it instead: no label, a null id.
    const QUuid id = model.editingTextID().value_or(QUuid());
    if (const auto binding = model.textBinding(id))
        binding->set(text);
    return id;
}
