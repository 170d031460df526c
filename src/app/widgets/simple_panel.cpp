/*
 * Builds the tray panel window: a bold title, one button per capture action, and a flat quit
 * button, fixed at 320 pixels wide. Capture buttons reach the CaptureManager through AppState at
 * click time. Quit only emits quitRequested, for the owner to act on.
 */
#include "app/widgets/simple_panel.h"

#include "app/app_state.h"
#include "capture/capture_manager.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velkin {

// With popup true the panel is a Qt::Popup, which closes when the user clicks elsewhere; otherwise
// it is an ordinary top-level window.
SimplePanel::SimplePanel(AppState *appState, bool popup, QWidget *parent)
    : QWidget(parent, popup ? Qt::Popup : Qt::Window)
    , m_appState(appState)
{
    setWindowTitle(QStringLiteral("Velkin Snap"));
    setObjectName(QStringLiteral("velkinPanel"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);

    auto *title = new QLabel(QStringLiteral("Velkin Snap"), this);
    QFont headline = title->font();
    headline.setBold(true);
    title->setFont(headline);
    layout->addWidget(title);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    struct CaptureButton
    {
        const char *title;
        void (CaptureManager::*action)();
    };
    const CaptureButton captureButtons[] = {
        {"Area", &CaptureManager::captureArea},
        {"Window", &CaptureManager::captureWindow},
        {"Screen", &CaptureManager::captureFullScreen},
    };
    for (const CaptureButton &entry : captureButtons) {
        const QString text = QString::fromLatin1(entry.title);
        auto *button = new QPushButton(text, this);
        button->setToolTip(QStringLiteral("Capture ") + text.toLower());
        // The member pointer is copied out because the array it comes from is local to the
        // constructor and is gone before any click.
        const auto action = entry.action;
        connect(button, &QPushButton::clicked, this, [this, action] {
            // A popup is closed before the capture starts; a window-type panel stays open.
            if (windowType() == Qt::Popup)
                close();
            // Looked up on every click; the click does nothing while AppState has no capture
            // manager.
            if (CaptureManager *capture = m_appState->capture())
                (capture->*action)();
        });
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);

    auto *quit = new QPushButton(QStringLiteral("Quit Velkin Snap"), this);
    quit->setFlat(true);
    connect(quit, &QPushButton::clicked, this, &SimplePanel::quitRequested);
    layout->addWidget(quit, 0, Qt::AlignRight);
    setFixedWidth(320);
}

void SimplePanel::showEvent(QShowEvent *event)
{
    // Re-reads screen-capture permission each time the panel appears, before the base class
    // handles the event.
    m_appState->refreshScreenPermission();
    QWidget::showEvent(event);
}

} // namespace velkin
