/*
 * Builds the bar's row once and then mirrors the SensitiveReview state through follow(), which
 * runs here at construction and again on every changed signal. The buttons only forward to the
 * review (acceptAll, cancel); the bar itself just reads the state and the pending count.
 */
#include "editor/widgets/sensitive_review_bar.h"

#include "editor/sensitive_review.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

namespace velkin {

SensitiveReviewBar::SensitiveReviewBar(SensitiveReview &review, QWidget *parent)
    : QWidget(parent)
    , m_review(review)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(10);
    m_message = new QLabel(this);
    row->addWidget(m_message);
    m_busy = new QProgressBar(this);
    m_busy->setRange(0, 0); // no end known: it just moves
    m_busy->setTextVisible(false);
    m_busy->setFixedWidth(120);
    m_busy->setAccessibleName(QStringLiteral("Searching"));
    row->addWidget(m_busy);
    row->addStretch(1);
    m_redactAll = new QPushButton(this);
    m_redactAll->setToolTip(QStringLiteral("Redact every finding still waiting, as one step to undo"));
    connect(m_redactAll, &QPushButton::clicked, this, [this] { m_review.acceptAll(); });
    row->addWidget(m_redactAll);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setToolTip(QStringLiteral("Stop and add no redaction (Esc)"));
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_review.cancel(); });
    row->addWidget(m_cancel);

    m_messageTimer = new QTimer(this);
    m_messageTimer->setSingleShot(true);
    m_messageTimer->setInterval(messageMilliseconds);
    connect(m_messageTimer, &QTimer::timeout, this, &QWidget::hide);
    connect(&review, &SensitiveReview::changed, this, &SensitiveReviewBar::follow);
    // Run once now so the bar matches a review that is already past idle when the bar is built.
    follow();
}

void SensitiveReviewBar::follow()
{
    using State = SensitiveReview::State;
    const State state = m_review.state();
    // Stopped first on every change, so a newer state is never hidden by the timeout of an older
    // message.
    m_messageTimer->stop();
    m_busy->setVisible(state == State::searching);
    m_cancel->setVisible(state == State::searching || state == State::reviewing);
    m_redactAll->setVisible(state == State::reviewing);
    switch (state) {
    case State::idle:
        // Idle hides at once and returns early, skipping the show() at the end.
        hide();
        return;
    case State::searching:
        m_message->setText(QStringLiteral("Looking for sensitive text\u2026"));
        break;
    case State::reviewing:
        m_message->setText(QStringLiteral("Click a finding to redact it, or its \u00d7 to leave it as it is."));
        // The count is read again on each change, so the label keeps up as findings are accepted
        // or dropped; three still waiting shows "Redact 3".
        m_redactAll->setText(QStringLiteral("Redact %1").arg(m_review.pendingCount()));
        break;
    case State::nothingFound:
        m_message->setText(QStringLiteral("No sensitive text found."));
        // Only the two outcome messages arm the one-shot timer; after messageMilliseconds (4000
        // ms) its timeout hides the bar.
        m_messageTimer->start();
        break;
    case State::failed:
        m_message->setText(QStringLiteral("The text of this snap could not be read."));
        m_messageTimer->start();
        break;
    }
    show();
}

} // namespace velkin
