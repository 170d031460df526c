#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace velkin {

// One word as the recogniser read it, with its confidence from 0 to 100.
struct RecognizedWord
{
    QString text;
    float confidence = 0;
};
using RecognizedLine = QList<RecognizedWord>;

// Separates text from what a recogniser makes of icons, borders and picture
// edges, which it reads as scattered marks and short letter runs of middling
// confidence. A mark of one or two characters below `noiseConfidence` is
// dropped (a longer word that is unsure is still mostly right); a line is kept
// only when one of its words holds a letter or digit and reaches
// `lineConfidence`. Kept lines are their words joined by single spaces.
struct TextConfidence
{
    float noiseConfidence = 20;
    float lineConfidence = 75;
};
QStringList confidentLines(const QList<RecognizedLine> &lines, const TextConfidence &thresholds = {});

// The text of a snap as it is stored and handed on: the recognised lines in
// the order given, one line feed between two lines and none after the last.
// Lines that are empty once trimmed add nothing; no line at all gives none,
// never an empty string.
std::optional<QString> joinRecognizedLines(const QStringList &lines);

} // namespace velkin
