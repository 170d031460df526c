/*
 * Builds an editor window's content: a column of toolbar, divider, an optional review bar,
 * preview, divider and controls. The constructor fills the toolbar's Actions with lambdas over the
 * model for copying the image, copying the text and saving. Only when a recogniser is given does
 * it create a SensitiveReview, whose find and cancel back the toolbar's search button and Esc key.
 * The controls' zoom text follows the preview. The palette gets the teal accent at construction
 * and again after any palette change that replaced it.
 */
#include "editor/widgets/editor_view.h"

#include "appearance/palette.h"
#include "editor/clipboard_export.h"
#include "editor/editor_model.h"
#include "editor/save_export.h"
#include "editor/sensitive_review.h"
#include "editor/widgets/editor_controls.h"
#include "editor/widgets/editor_preview.h"
#include "editor/widgets/editor_toolbar.h"
#include "editor/widgets/save_dialog.h"
#include "editor/widgets/sensitive_findings_overlay.h"
#include "editor/widgets/sensitive_review_bar.h"
#include "editor/widgets/tool_button.h"

#include <QClipboard>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QMimeData>
#include <QSettings>
#include <QVBoxLayout>

namespace velkin {

namespace {

// A sunken line separating the toolbar from what follows, and the preview from the controls.
QFrame *horizontalDivider(QWidget *parent)
{
    auto *divider = new QFrame(parent);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    return divider;
}

} // namespace

EditorView::EditorView(EditorModel &model, MainThreadScheduler &scheduler, QSettings &settings, QWidget *parent,
    const TextRecognizer *recognizer)
    : QWidget(parent)
    , m_model(model)
{
    // changeEvent puts the accent back when a desktop palette change replaces it.
    applyAccent();
    EditorToolbar::Actions actions;
    // copyToClipboard's result is passed straight through; the toolbar reads it as whether the
    // clipboard now holds the image.
    actions.copyImage = [this] { return copyToClipboard(m_model); };
    actions.copyText = [this] {
        // With no recognised text there is nothing to copy, and the clipboard is left as it was.
        if (!m_model.ocrText())
            return;
        // Exactly the text, as plain text, replacing whatever was there.
        auto data = std::make_unique<QMimeData>();
        data->setText(*m_model.ocrText());
        QGuiApplication::clipboard()->setMimeData(data.release()); // the clipboard owns it
    };
    // settings is captured by reference, so it must outlive the view. The dialog is made modal
    // over this view.
    actions.save = [this, &settings] { saveToFile(m_model, settings, saveDialogChooser(this)); };
    // Without a recogniser, findSensitiveText and escape stay empty, so the toolbar shows no
    // search button.
    if (recognizer) {
        m_review = new SensitiveReview(model, recognizer, this);
        actions.findSensitiveText = [this] { m_review->find(); };
        // Esc first cancels a running search or review. cancel's result tells the toolbar whether
        // anything stopped, or whether to go on to a crop, the selected mark or the tool.
        actions.escape = [this] { return m_review->cancel(); };
    }

    m_toolbar = new EditorToolbar(model, scheduler, std::move(actions), this);
    m_preview = new EditorPreview(model, this);
    m_controls = new EditorControls(model, this);
    // The controls show the preview's zoom. The next line sets the starting text, because no
    // zoomChanged has fired yet.
    connect(
        m_preview, &EditorPreview::zoomChanged, m_controls, [this] { m_controls->setZoomText(m_preview->zoomText()); });
    m_controls->setZoomText(m_preview->zoomText());

    // Zero margins and spacing let the toolbar, dividers and preview run edge to edge.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_toolbar);
    column->addWidget(horizontalDivider(this));
    if (m_review) {
        m_reviewBar = new SensitiveReviewBar(*m_review, this);
        column->addWidget(m_reviewBar);
        // The overlay's parent is the preview, so it sits over the preview and is owned by it.
        m_findings = new SensitiveFindingsOverlay(m_preview, model, *m_review);
        // The search button is disabled while searching or reviewing. Calling followReview once
        // straight away sets the button for the review's starting state.
        const auto followReview = [this] {
            const SensitiveReview::State state = m_review->state();
            m_toolbar->findSensitiveButton()->setEnabled(
                state != SensitiveReview::State::searching && state != SensitiveReview::State::reviewing);
        };
        connect(m_review, &SensitiveReview::changed, this, followReview);
        followReview();
    }
    // Stretch 1 gives the preview all spare height.
    column->addWidget(m_preview, 1);
    column->addWidget(horizontalDivider(this));
    column->addWidget(m_controls);
    // Never so small that the controls would be squeezed into each other.
    setMinimumSize(minimumContentSize.expandedTo(column->minimumSize()));
}

// Example: with a bound of 700x500 and a layout minimum of 640x420, the minimum becomes 700x500.
// With a layout minimum of 720x420, it becomes 720x500, because the layout's own minimum always
// wins.
void EditorView::fitMinimumWithin(const QSize &bound)
{
    setMinimumSize(minimumContentSize.boundedTo(bound).expandedTo(layout()->minimumSize()));
}

// The Highlight check also ends the loop: applyAccent's setPalette sends another PaletteChange,
// but by then Highlight already equals the accent.
void EditorView::changeEvent(QEvent *event)
{
    // A new desktop palette brings the toolkit's accent back.
    if (event->type() == QEvent::PaletteChange && palette().color(QPalette::Highlight) != palette::tealAccent())
        applyAccent();
    QWidget::changeEvent(event);
}

// Only the Active and Inactive highlights take the accent; Disabled keeps the toolkit's.
// HighlightedText is set white in every group so selected text stays readable.
void EditorView::applyAccent()
{
    QPalette tinted = palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        tinted.setColor(group, QPalette::Highlight, palette::tealAccent());
    tinted.setColor(QPalette::HighlightedText, Qt::white);
    setPalette(tinted);
}

} // namespace velkin
