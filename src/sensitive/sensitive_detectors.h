#pragma once

#include "sensitive/page_text.h"
#include "sensitive/sensitive_kind.h"

#include <QList>
#include <QString>

namespace velkin {

// A detector finds one kind of sensitive text in a page: the spans of its
// text that hold it. A match over several words (a spaced card number, a
// token wrapped onto the next line) is one span. Pure functions: no state,
// no logging, nothing kept.
using SensitiveDetector = QList<TextSpan> (*)(const PageText &page);

struct SensitiveDetectorEntry
{
    SensitiveKind kind;
    SensitiveDetector find;
};

// Every detector, one or more for each kind.
const QList<SensitiveDetectorEntry> &sensitiveDetectors();

// The checks the detectors rely on.
bool passesLuhn(const QString &digits);
bool isValidIban(const QString &compact); // upper case, no spaces
double characterEntropy(const QString &text); // bits per character

} // namespace velkin
