#pragma once

#include "sensitive/sensitive_text_finder.h"

#include <QList>
#include <QObject>
#include <QRectF>

namespace velkin {

class EditorModel;
class SensitiveTextSearch;
class TextRecognizer;

// The editor's search for sensitive text and the user's review of what it
// found. Each finding waits until it is accepted or dropped; once none waits,
// the accepted ones become redactions, all as one undo step, and the review
// ends. Only each finding's kind and box are kept here, never its text.
// Main thread only.
class SensitiveReview : public QObject
{
    Q_OBJECT

public:
    enum class State
    {
        idle,
        searching,
        reviewing,
        nothingFound,
        failed,
    };

    enum class Decision
    {
        pending,
        accepted,
        dropped,
    };

    struct Finding
    {
        SensitiveKind kind = SensitiveKind::email;
        QRectF box; // image points
        Decision decision = Decision::pending;
    };

    // The recogniser is not owned; none: every search fails.
    SensitiveReview(EditorModel &model, const TextRecognizer *recognizer, QObject *parent = nullptr);

    State state() const { return m_state; }
    const QList<Finding> &findings() const { return m_findings; }
    int pendingCount() const;

    // Searches the snap's image in the background; ends a review under way
    // without adding anything.
    void find();
    // Stops the search or ends the review; nothing is added. False when there
    // was neither.
    bool cancel();
    // What the search answered, boxes in pixels of the snap's image.
    void showFindings(const QList<SensitiveFinding> &found);

    // Decisions on pending or accepted findings; a dropped one stays dropped.
    void accept(int index);
    void drop(int index);
    // Clicking a finding: accepts a pending one, puts an accepted one back.
    void toggle(int index);
    void acceptAll();

Q_SIGNALS:
    void changed();

private:
    void setState(State state);
    void finishIfDecided();

    EditorModel &m_model;
    SensitiveTextSearch *m_search = nullptr;
    State m_state = State::idle;
    QList<Finding> m_findings;
};

} // namespace velkin
