#pragma once

#include "recognition/recognized_text.h"
#include "sensitive/sensitive_kind.h"

#include <QList>
#include <QRect>
#include <QString>

namespace velkin {

// One piece of sensitive text: what it is, the box to hide (in pixels of
// the image that was read, a little wider than its words so that no stroke
// shows), and the text that was matched. The text is a secret: show it
// only through maskedSecret, never log it, never store it.
struct SensitiveFinding
{
    SensitiveKind kind = SensitiveKind::email;
    QRect box;
    QString text;
};

// Every finding of the given kinds among the recognised lines, in reading
// order. A match over several words gets one box around all of them; matches
// of one kind that overlap are one finding, and a finding inside another's
// box is left out.
QList<SensitiveFinding> findSensitiveText(
    const QList<RecognizedLine> &lines, const QList<SensitiveKind> &kinds = allSensitiveKinds());

// The text with every character but spaces hidden ("*"), except the last
// four when there are at least eight to hide them among; shorter secrets are
// hidden whole.
QString maskedSecret(const QString &text);

} // namespace velkin
