/*
 * Shows an update check in a small dialog. showChecking puts up a waiting message. showResult
 * replaces it with the check's message and, only for a new version, the release notes and a
 * button. That button emits openPageRequested with the release page, then closes the dialog.
 */
#include "app/widgets/update_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velkin {

UpdateDialog::UpdateDialog(QWidget *parent)
    : QDialog(parent)
    , m_message(new QLabel(this))
    , m_notes(new QLabel(this))
    , m_page(new QPushButton(QStringLiteral("Open download page"), this))
    , m_close(new QPushButton(QStringLiteral("Close"), this))
{
    setWindowTitle(QStringLiteral("Velkin Snap"));
    setMinimumWidth(340);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(10);
    // Whatever the feed says is shown as plain text, never as markup.
    for (QLabel *label : {m_message, m_notes}) {
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(label);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_page);
    buttons->addWidget(m_close);
    layout->addLayout(buttons);
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_page, &QPushButton::clicked, this, [this] {
        Q_EMIT openPageRequested(m_pageUrl);
        accept();
    });
    // The dialog starts in the checking state, with notes, page button and URL cleared.
    showChecking();
}

void UpdateDialog::showChecking()
{
    m_message->setText(QStringLiteral("Checking for updates…"));
    m_notes->hide();
    m_page->hide();
    // Cleared so the page button can never emit a URL left from an earlier result.
    m_pageUrl.clear();
}

void UpdateDialog::showResult(const UpdateCheckResult &result)
{
    m_message->setText(result.message);
    const bool offer = result.outcome == UpdateCheckResult::Outcome::newVersion;
    m_pageUrl = offer ? result.release.pageUrl : QUrl();
    m_notes->setText(offer ? result.release.notes : QString());
    m_notes->setVisible(offer && !result.release.notes.isEmpty());
    // The page button shows and becomes the default only when offered; otherwise Close is the
    // default, so Enter presses whichever applies.
    m_page->setVisible(offer);
    (offer ? m_page : m_close)->setDefault(true);
    // Resized because the notes and page button may have appeared or gone.
    adjustSize();
}

} // namespace velkin
