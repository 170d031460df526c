#pragma once

#include "capture/capture_mode.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QKeyEvent;

namespace velkin {

class ShortcutStore;

// A key pressed while a shortcut is being recorded: the key's virtual key
// code, the modifiers held (Meta is the Super key) and the key's label.
struct KeyPress
{
    quint32 keyCode = 0;
    Qt::KeyboardModifiers modifiers;
    QString keyLabel;

    // None for keys that cannot end a recording by themselves: a modifier
    // pressed alone, or a key outside the key-code table.
    static std::optional<KeyPress> fromEvent(const QKeyEvent &event);
};

// Where a recording gets its key presses from. Installing returns a handle
// that removes the monitor when destroyed, or nullptr when it cannot listen.
class KeyMonitorSource
{
public:
    class Monitor
    {
    public:
        virtual ~Monitor() = default;
    };
    virtual ~KeyMonitorSource() = default;
    virtual std::unique_ptr<Monitor> install(std::function<void(const KeyPress &)> handler) = 0;
};

// The state of one shortcut row: idle, or recording a new combination for its
// capture mode. While recording, the global hot keys are suspended through the
// store (suspendHotkeys), so a combination that is bound to a capture
// reaches the recorder. Main thread only.
class ShortcutRecorder : public QObject
{
    Q_OBJECT

public:
    static constexpr quint32 escapeKeyCode = 53;

    // Neither is owned; both must outlive the recorder.
    ShortcutRecorder(CaptureMode mode, ShortcutStore *shortcuts, KeyMonitorSource *keys, QObject *parent = nullptr);
    ~ShortcutRecorder() override;

    CaptureMode mode() const { return m_mode; }
    bool isRecording() const { return m_recording; }
    bool hasMonitor() const { return m_monitor != nullptr; }
    const std::optional<QString> &errorText() const { return m_errorText; }

    // The row's button.
    void toggle();
    void startRecording();
    void stopRecording();
    // The row left the screen: no recording and no message any more.
    void dismiss();
    void handleKeyDown(const KeyPress &key);

    // The mask of the modifiers that count: Super (Meta), Alt, Ctrl and Shift.
    static quint32 modifierMask(Qt::KeyboardModifiers modifiers);
    // "Full screen", "Area", "Window".
    static QString modeTitle(CaptureMode mode);

Q_SIGNALS:
    void changed();

private:
    void suspendHotkeys(bool suspend);

    CaptureMode m_mode;
    ShortcutStore *m_shortcuts;
    KeyMonitorSource *m_keys;
    bool m_recording = false;
    std::unique_ptr<KeyMonitorSource::Monitor> m_monitor;
    std::optional<QString> m_errorText;
};

} // namespace velkin
