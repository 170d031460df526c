/*
 * Records a new shortcut for one capture mode from raw key presses. While recording, a
 * KeyMonitorSource feeds KeyPress values to handleKeyDown. That method refuses presses without
 * Super, Alt or Ctrl and combinations another mode already uses, and otherwise stores the shortcut
 * through ShortcutStore. Starting suspends the global hot keys, and every way out (stop, Escape,
 * dismiss, destruction) resumes them, so the two calls stay paired. Each change of state or
 * message emits changed.
 */
#include "shortcuts/shortcut_recorder.h"

#include "platform/key_codes.h"
#include "shortcuts/shortcut_store.h"
#include "support/enum_names.h"

#include <QKeyEvent>
#include <QPointer>

namespace velkin {

namespace {

constexpr auto modeTitles = enumNames<CaptureMode>({
    {CaptureMode::screen, "Full screen"},
    {CaptureMode::area, "Area"},
    {CaptureMode::window, "Window"},
});

} // namespace

std::optional<KeyPress> KeyPress::fromEvent(const QKeyEvent &event)
{
    // Lone modifiers and lock keys are skipped so the recording waits for the key pressed with
    // them.
    switch (event.key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
        return std::nullopt;
    default:
        break;
    }
    const std::optional<quint32> keyCode = keyCodeForEvent(event);
    if (!keyCode)
        return std::nullopt;
    return KeyPress {*keyCode, event.modifiers(), ShortcutStore::keyLabelForEvent(event)};
}

ShortcutRecorder::ShortcutRecorder(CaptureMode mode, ShortcutStore *shortcuts, KeyMonitorSource *keys, QObject *parent)
    : QObject(parent)
    , m_mode(mode)
    , m_shortcuts(shortcuts)
    , m_keys(keys)
{
}

ShortcutRecorder::~ShortcutRecorder()
{
    // The hot keys must not stay suspended because a row went away mid-recording.
    m_monitor.reset();
    if (m_recording) {
        m_recording = false;
        suspendHotkeys(false);
    }
}

void ShortcutRecorder::toggle()
{
    if (m_recording)
        stopRecording();
    else
        startRecording();
}

void ShortcutRecorder::startRecording()
{
    m_errorText.reset();
    m_recording = true;
    suspendHotkeys(true);
    const QPointer<ShortcutRecorder> self(this);
    // Without a source, or when install returns nullptr, the monitor stays null; the row still
    // counts as recording, and hasMonitor reports false.
    m_monitor = m_keys ? m_keys->install([self](const KeyPress &key) {
        if (self)
            self->handleKeyDown(key);
    })
                       : nullptr;
    Q_EMIT changed();
}

void ShortcutRecorder::stopRecording()
{
    m_monitor.reset();
    if (m_recording) {
        m_recording = false;
        suspendHotkeys(false);
    }
    Q_EMIT changed();
}

void ShortcutRecorder::handleKeyDown(const KeyPress &key)
{
    if (!m_recording)
        return;
    // Escape ends the recording without saving, so the old shortcut stays in place.
    if (key.keyCode == escapeKeyCode) {
        stopRecording();
        return;
    }
    const quint32 mask = modifierMask(key.modifiers);
    // Shift alone is refused: Shift+A gives a mask with only the shift bit, which holds none of
    // these three.
    if (!(mask & (ShortcutModifier::super | ShortcutModifier::alt | ShortcutModifier::control))) {
        m_errorText = QStringLiteral("Include Super, Alt or Ctrl in the shortcut.");
        Q_EMIT changed();
        return;
    }
    if (const auto other = m_shortcuts->conflictingMode(key.keyCode, mask, m_mode)) {
        // As after the modifier check, recording stays on, so another combination can be tried at
        // once.
        m_errorText = QStringLiteral("Already used by ") + modeTitle(*other) + QLatin1Char('.');
        Q_EMIT changed();
        return;
    }
    // The message was about an earlier try; it would sit beside the new key.
    m_errorText.reset();
    m_shortcuts->setShortcut(m_mode, Shortcut {key.keyCode, mask, key.keyLabel});
    stopRecording();
}

void ShortcutRecorder::dismiss()
{
    m_monitor.reset();
    if (m_recording) {
        m_recording = false;
        suspendHotkeys(false);
    } else if (!m_errorText) {
        return;
    }
    m_errorText.reset();
    Q_EMIT changed();
}

// These bits form the modifierMask stored in a Shortcut and passed on to the hot key backend.
quint32 ShortcutRecorder::modifierMask(Qt::KeyboardModifiers modifiers)
{
    quint32 mask = 0;
    if (modifiers & Qt::MetaModifier)
        mask |= ShortcutModifier::super;
    if (modifiers & Qt::AltModifier)
        mask |= ShortcutModifier::alt;
    if (modifiers & Qt::ControlModifier)
        mask |= ShortcutModifier::control;
    if (modifiers & Qt::ShiftModifier)
        mask |= ShortcutModifier::shift;
    return mask;
}

QString ShortcutRecorder::modeTitle(CaptureMode mode)
{
    return modeTitles.name(mode);
}

void ShortcutRecorder::suspendHotkeys(bool suspend)
{
    if (m_shortcuts)
        m_shortcuts->suspendHotkeys(suspend);
}

} // namespace velkin
