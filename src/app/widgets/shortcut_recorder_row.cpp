/*
 * Shows one shortcut row: a title label with a ShortcutButton at the right and, under them, a
 * hidden orange label for the recorder's error. Clicking the button toggles the row's
 * ShortcutRecorder. Both the recorder's changed signal and the store's shortcutsChanged signal
 * call refresh, which reads the button text, the recording state and the error from those two
 * objects. Hiding the row dismisses the recorder.
 */
#include "app/widgets/shortcut_recorder_row.h"

#include "app/widgets/panel_style.h"
#include "appearance/palette.h"
#include "shortcuts/shortcut_store.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <QVBoxLayout>

namespace velkin {

namespace {

constexpr int horizontalPadding = 8;
constexpr int verticalPadding = 3;
constexpr qreal cornerRadius = 5;

// Used by sizeHint, paintEvent and the accessible description, so the button's size fits the text
// it paints while recording.
const QString recordingText = QStringLiteral("Press shortcut…");

} // namespace

ShortcutButton::ShortcutButton(QWidget *parent)
    : QAbstractButton(parent)
{
    setFont(panelstyle::font(panelstyle::TextStyle::caption, QFont::Medium));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Called at construction so that the tooltip and accessible description are set before the
    // row's first refresh.
    setRecording(false);
}

void ShortcutButton::setRecording(bool recording)
{
    m_recording = recording;
    // While recording, a help text would cover the message under the button.
    setToolTip(recording ? QString() : QStringLiteral("Change shortcut"));
    // Clearing the tooltip does not take down one already on screen, so it is hidden explicitly
    // while the pointer is over the button.
    if (recording && underMouse())
        QToolTip::hideText();
    // What the button shows, for screen readers.
    setAccessibleDescription(recording ? recordingText : text());
    // The two states show texts of different widths, so the layout has to ask for sizeHint again.
    updateGeometry();
    update();
}

QSize ShortcutButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    const QString shown = m_recording ? recordingText : text();
    // A label 40 pixels wide gives a button 40 + 16 = 56 pixels across; the height is one line
    // plus 6 pixels.
    return QSize(metrics.horizontalAdvance(shown) + 2 * horizontalPadding, metrics.height() + 2 * verticalPadding);
}

void ShortcutButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath face;
    face.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    // While recording, the face is filled with full teal under white text; otherwise teal at 12
    // percent with the adaptive ink.
    painter.fillPath(face, m_recording ? palette::tealAccent() : panelstyle::withOpacity(palette::tealAccent(), 0.12));
    painter.setPen(m_recording ? QColor(Qt::white) : palette::adaptiveInk());
    painter.drawText(rect(), Qt::AlignCenter, m_recording ? recordingText : text());
}

ShortcutRecorderRow::ShortcutRecorderRow(
    const QString &title, CaptureMode mode, ShortcutStore *shortcuts, KeyMonitorSource *keys, QWidget *parent)
    : QWidget(parent)
    , m_title(title)
    , m_shortcuts(shortcuts)
    , m_recorder(new ShortcutRecorder(mode, shortcuts, keys, this))
    , m_button(new ShortcutButton(this))
    , m_error(new QLabel(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto *line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 0, 0);
    auto *titleLabel = new QLabel(title, this);
    panelstyle::setFont(titleLabel, panelstyle::TextStyle::caption);
    line->addWidget(titleLabel);
    line->addStretch(1);
    line->addWidget(m_button);
    layout->addLayout(line);

    panelstyle::setFont(m_error, panelstyle::TextStyle::caption2);
    // The colour comes from the palette at construction; applyColors sets it again for a new
    // palette.
    panelstyle::setTextColor(m_error, panelstyle::orange(palette()));
    m_error->setWordWrap(true);
    m_error->hide();
    layout->addWidget(m_error);

    m_button->setAccessibleName(title + QStringLiteral(" shortcut"));
    connect(m_button, &QAbstractButton::clicked, m_recorder, &ShortcutRecorder::toggle);
    connect(m_recorder, &ShortcutRecorder::changed, this, &ShortcutRecorderRow::refresh);
    connect(shortcuts, &ShortcutStore::shortcutsChanged, this, &ShortcutRecorderRow::refresh);
    refresh();
}

void ShortcutRecorderRow::refresh()
{
    // The text is set before setRecording, so the accessible description set there reads the new
    // label.
    m_button->setText(ShortcutStore::displayLabel(m_shortcuts->currentShortcut(m_recorder->mode())));
    m_button->setRecording(m_recorder->isRecording());
    const std::optional<QString> &message = m_recorder->errorText();
    m_error->setText(message.value_or(QString()));
    // The label is hidden when errorText holds no value, and the row's height shrinks back.
    m_error->setVisible(message.has_value());
}

void ShortcutRecorderRow::applyColors(const QPalette &palette)
{
    panelstyle::setTextColor(m_error, panelstyle::orange(palette));
}

void ShortcutRecorderRow::hideEvent(QHideEvent *event)
{
    // Leaving the screen ends a recording, so the hot keys come back, and
    // takes its message along.
    m_recorder->dismiss();
    QWidget::hideEvent(event);
}

} // namespace velkin
