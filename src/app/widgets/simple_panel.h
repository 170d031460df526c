#pragma once

#include <QWidget>

namespace velkin {

class AppState;

// The tray panel: capture buttons and quit.
class SimplePanel : public QWidget
{
    Q_OBJECT

public:
    explicit SimplePanel(AppState *appState, bool popup, QWidget *parent = nullptr);

Q_SIGNALS:
    void quitRequested();

protected:
    void showEvent(QShowEvent *event) override;

private:
    AppState *m_appState;
};

} // namespace velkin
