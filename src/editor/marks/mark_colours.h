#pragma once

#include "editor/annotation.h"

#include <QColor>

namespace velkin::markColours {

// The colour a line or filled mark is drawn in: its own, or the accent.
QColor strokeColour(const Annotation &mark);
// A highlight's colour: its own or the highlighter's yellow, always at the
// highlighter's translucency.
QColor highlightColour(const Annotation &mark);
// A label's box: its own colour or navy; and the text that reads on it.
QColor labelBoxColour(const Annotation &mark);
QColor inkOn(const QColor &fill);

} // namespace velkin::markColours
