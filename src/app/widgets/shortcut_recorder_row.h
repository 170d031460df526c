#pragma once

#include "shortcuts/shortcut_recorder.h"

#include <QAbstractButton>
#include <QWidget>

class QLabel;

namespace velkin {

class ShortcutStore;

// The button of a shortcut row: the current combination, or "Press shortcut…"
// while the row records.
class ShortcutButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit ShortcutButton(QWidget *parent = nullptr);
    void setRecording(bool recording);
    bool isRecording() const { return m_recording; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_recording = false;
};

// One action's row in the shortcuts section: title, shortcut button and the
// last validation message.
class ShortcutRecorderRow : public QWidget
{
    Q_OBJECT

public:
    ShortcutRecorderRow(const QString &title, CaptureMode mode, ShortcutStore *shortcuts, KeyMonitorSource *keys,
        QWidget *parent = nullptr);

    QString title() const { return m_title; }
    ShortcutRecorder *recorder() const { return m_recorder; }
    ShortcutButton *button() const { return m_button; }
    QLabel *errorLabel() const { return m_error; }

    // Text colours for `palette` (the panel's, light or dark).
    void applyColors(const QPalette &palette);

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void refresh();

    QString m_title;
    ShortcutStore *m_shortcuts;
    ShortcutRecorder *m_recorder;
    ShortcutButton *m_button;
    QLabel *m_error;
};

} // namespace velkin
