#pragma once

#include "app/updater_controller.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace velkin {

// The update check's own small window: "Checking…", then what the check
// found, with a button to the new release's page when there is one.
class UpdateDialog : public QDialog
{
    Q_OBJECT

public:
    explicit UpdateDialog(QWidget *parent = nullptr);

    void showChecking();
    void showResult(const UpdateCheckResult &result);

    QLabel *messageLabel() const { return m_message; }
    QLabel *notesLabel() const { return m_notes; }
    QPushButton *pageButton() const { return m_page; }

Q_SIGNALS:
    void openPageRequested(const QUrl &url);

private:
    QLabel *m_message;
    QLabel *m_notes;
    QPushButton *m_page;
    QPushButton *m_close;
    QUrl m_pageUrl;
};

} // namespace velkin
