#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace velkin {

class SensitiveReview;

// The row under the toolbar while sensitive text is searched for or
// reviewed: a busy bar and "Cancel" while searching; how to decide, "Redact N"
// (N: the findings still waiting) and "Cancel" while reviewing; a short
// message when nothing was found or the snap could not be read, which goes
// away by itself. Hidden otherwise.
class SensitiveReviewBar : public QWidget
{
    Q_OBJECT

public:
    static constexpr int messageMilliseconds = 4000;

    explicit SensitiveReviewBar(SensitiveReview &review, QWidget *parent = nullptr);

    QLabel *message() const { return m_message; }
    QProgressBar *busy() const { return m_busy; }
    QPushButton *redactAllButton() const { return m_redactAll; }
    QPushButton *cancelButton() const { return m_cancel; }

private:
    void follow();

    SensitiveReview &m_review;
    QLabel *m_message = nullptr;
    QProgressBar *m_busy = nullptr;
    QPushButton *m_redactAll = nullptr;
    QPushButton *m_cancel = nullptr;
    QTimer *m_messageTimer = nullptr;
};

} // namespace velkin
