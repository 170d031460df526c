/*
 * Drives the review of sensitive text found in the snap. find starts a search, and showFindings
 * turns the pixel boxes it reports into image-point findings awaiting a decision. accept, drop,
 * toggle and acceptAll set decisions until none is pending. At that point the accepted boxes go to
 * the model as redactions and the review returns to idle. Every change of state or decision emits
 * changed.
 */
#include "editor/sensitive_review.h"

#include "editor/editor_model.h"
#include "editor/sensitive_text_search.h"

#include <algorithm>

namespace velkin {

SensitiveReview::SensitiveReview(EditorModel &model, const TextRecognizer *recognizer, QObject *parent)
    : QObject(parent)
    , m_model(model)
    , m_search(new SensitiveTextSearch(recognizer, this))
{
    connect(m_search, &SensitiveTextSearch::finished, this, &SensitiveReview::showFindings);
    connect(m_search, &SensitiveTextSearch::failed, this, [this] { setState(State::failed); });
}

int SensitiveReview::pendingCount() const
{
    return int(std::count_if(m_findings.cbegin(), m_findings.cend(),
        [](const Finding &finding) { return finding.decision == Decision::pending; }));
}

void SensitiveReview::find()
{
    // Old findings are cleared before the search starts, so nothing stale shows while it runs.
    m_findings.clear();
    setState(State::searching);
    m_search->start(m_model.snap().image);
}

bool SensitiveReview::cancel()
{
    // Only a running search or review can be cancelled. The result tells the caller whether one
    // was.
    if (m_state != State::searching && m_state != State::reviewing)
        return false;
    m_search->cancel();
    m_findings.clear();
    setState(State::idle);
    return true;
}

void SensitiveReview::showFindings(const QList<SensitiveFinding> &found)
{
    // Finding boxes are in image pixels, and dividing by the snap's scale gives image points; a
    // box at (200,100), 60 by 20, at scale 2 becomes (100,50), 30 by 10. A zero or negative scale
    // counts as 1.
    const double scale = m_model.snap().scale > 0 ? m_model.snap().scale : 1;
    const QRectF image(QPointF(), m_model.imageSize());
    m_findings.clear();
    for (const SensitiveFinding &finding : found) {
        const QRectF box = QRectF(QPointF(finding.box.topLeft()) / scale, QSizeF(finding.box.size()) / scale) & image;
        // Boxes wholly outside the image are left empty by the clip and dropped.
        if (!box.isEmpty())
            m_findings.append(Finding {finding.kind, box, Decision::pending});
    }
    setState(m_findings.isEmpty() ? State::nothingFound : State::reviewing);
}

void SensitiveReview::accept(int index)
{
    // Only a pending finding can be accepted, so accept leaves a dropped one dropped.
    if (m_state != State::reviewing || index < 0 || index >= m_findings.size()
        || m_findings.at(index).decision != Decision::pending)
        return;
    m_findings[index].decision = Decision::accepted;
    Q_EMIT changed();
    finishIfDecided();
}

void SensitiveReview::drop(int index)
{
    // Drop applies to pending and accepted findings alike.
    if (m_state != State::reviewing || index < 0 || index >= m_findings.size()
        || m_findings.at(index).decision == Decision::dropped)
        return;
    m_findings[index].decision = Decision::dropped;
    Q_EMIT changed();
    finishIfDecided();
}

void SensitiveReview::toggle(int index)
{
    if (m_state != State::reviewing || index < 0 || index >= m_findings.size())
        return;
    // An accepted finding goes back to pending. Any other goes through accept, which changes only
    // pending ones.
    if (m_findings.at(index).decision == Decision::accepted) {
        m_findings[index].decision = Decision::pending;
        Q_EMIT changed();
    } else {
        accept(index);
    }
}

void SensitiveReview::acceptAll()
{
    if (m_state != State::reviewing)
        return;
    for (Finding &finding : m_findings) {
        if (finding.decision == Decision::pending)
            finding.decision = Decision::accepted;
    }
    Q_EMIT changed();
    finishIfDecided();
}

void SensitiveReview::setState(State state)
{
    m_state = state;
    Q_EMIT changed();
}

void SensitiveReview::finishIfDecided()
{
    // The review ends only once no finding is pending.
    if (pendingCount() > 0)
        return;
    QList<QRectF> accepted;
    for (const Finding &finding : std::as_const(m_findings)) {
        if (finding.decision == Decision::accepted)
            accepted.append(finding.box);
    }
    // Findings are cleared and the state set to idle before the model gets the redactions. When
    // every finding was dropped, an empty list is still passed.
    m_findings.clear();
    setState(State::idle);
    m_model.addRedactions(accepted);
}

} // namespace velkin
