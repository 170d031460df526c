#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>

namespace velkin {

// One word as the recogniser read it, with its box in pixels of the image
// that was read and how sure the recogniser was. The text of a snap uses
// neither; finding what to hide needs the boxes.
struct RecognizedWord
{
    QString text;
    QRect box;
    float confidence = 0; // 0 to 100
};
using RecognizedLine = QList<RecognizedWord>;

// The recognised lines that can be text, each as its words joined by single
// spaces. Only what cannot be text is left out: a line with no letter or
// digit in it (what rules, bullets and icon edges are read as). How sure the
// recogniser was plays no part: unsure words on a screen are still mostly
// right, and a reader would rather fix a letter than miss a row.
QStringList textLines(const QList<RecognizedLine> &lines);

// The text of a snap as it is stored and handed on: the recognised lines in
// the order given, one line feed between two lines and none after the last.
// Lines that are empty once trimmed add nothing; no line at all gives none,
// never an empty string.
std::optional<QString> joinRecognizedLines(const QStringList &lines);

} // namespace velkin
