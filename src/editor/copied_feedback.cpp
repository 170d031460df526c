/*
 * Holds a copy button's flag. It is set on each successful copy and cleared by a reset queued
 * through MainThreadScheduler.
 */
#include "editor/copied_feedback.h"

#include "editor/main_thread_scheduler.h"

namespace velkin {

CopiedFeedback::CopiedFeedback(MainThreadScheduler &scheduler, QObject *parent)
    : QObject(parent)
    , m_scheduler(scheduler)
{
}

void CopiedFeedback::copySucceeded()
{
    setCopied(true);
    m_scheduler.runLater(resetDelay, this, [this] { setCopied(false); });
}

void CopiedFeedback::setCopied(bool copied)
{
    // Emits only on a real change, so a copy made while the flag is already on sends no signal.
    if (m_copied == copied)
        return;
    m_copied = copied;
    Q_EMIT copiedChanged(copied);
}

} // namespace velkin
