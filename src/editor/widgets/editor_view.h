#pragma once

#include <QWidget>

#include <functional>

class QSettings;

namespace velkin {

class EditorControls;
class EditorModel;
class EditorPreview;
class EditorToolbar;
class MainThreadScheduler;
class SensitiveFindingsOverlay;
class SensitiveReview;
class SensitiveReviewBar;
class TextRecognizer;

// The content of an editor window: toolbar, preview, controls, tinted with
// the program's accent. Given a recogniser, it finds sensitive text for the
// user to redact.
class EditorView : public QWidget
{
    Q_OBJECT

public:
    static constexpr QSize minimumContentSize {760, 540};

    // Lets the view be made smaller than minimumContentSize, down to `bound`
    // where its controls still have room: for a screen too small for it.
    void fitMinimumWithin(const QSize &bound);

    // `settings` keeps the last folder saved to.
    // The recogniser is not owned and outlives the view.
    EditorView(EditorModel &model, MainThreadScheduler &scheduler, QSettings &settings, QWidget *parent = nullptr,
        const TextRecognizer *recognizer = nullptr);

    EditorToolbar *toolbar() const { return m_toolbar; }
    EditorPreview *preview() const { return m_preview; }
    EditorControls *controls() const { return m_controls; }
    // None without a recogniser.
    SensitiveReview *sensitiveReview() const { return m_review; }
    SensitiveReviewBar *sensitiveReviewBar() const { return m_reviewBar; }
    SensitiveFindingsOverlay *findingsOverlay() const { return m_findings; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyAccent();

    EditorModel &m_model;
    EditorToolbar *m_toolbar = nullptr;
    EditorPreview *m_preview = nullptr;
    EditorControls *m_controls = nullptr;
    SensitiveReview *m_review = nullptr;
    SensitiveReviewBar *m_reviewBar = nullptr;
    SensitiveFindingsOverlay *m_findings = nullptr;
};

} // namespace velkin
