/*
 * Builds the editor's top toolbar and connects it to the model and to optional actions supplied by
 * the caller. Tool, crop, undo and redo buttons and the colour and stroke choices call model
 * methods directly. Copy, copy text, save, escape and the sensitive-text search go through the
 * Actions callbacks, and each callback is tested before use. Every model signal listed leads to
 * refresh, which rewrites every button's state from the model; refresh uses the widgets made by
 * the add functions, so they must run before it.
 */
#include "editor/widgets/editor_toolbar.h"

#include "appearance/palette.h"
#include "editor/copied_feedback.h"
#include "editor/editor_model.h"
#include "editor/mark_kinds.h"
#include "editor/mark_style.h"
#include "editor/widgets/choice_button.h"
#include "editor/widgets/symbol_icon.h"
#include "editor/widgets/tool_button.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>

namespace velkin {

namespace {

// A sunken vertical line of fixed height that separates groups of buttons.
QFrame *verticalDivider(int height, QWidget *parent)
{
    auto *divider = new QFrame(parent);
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Sunken);
    divider->setFixedHeight(height);
    return divider;
}

// "Arrow (A)": a tool's name with the key that picks it.
QString withKey(const QString &label, QChar key)
{
    return label + QStringLiteral(" (") + key + QLatin1Char(')');
}

QIcon colourIcon(const QColor &colour)
{
    // A 32 by 32 round swatch: a 26-pixel circle inset by 3 leaves room for the 2-pixel faint dark
    // outline that edges light colours.
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0, 0, 0, 70), 2));
    painter.setBrush(colour);
    painter.drawEllipse(QRectF(3, 3, 26, 26));
    return QIcon(pixmap);
}

QIcon strokeIcon(double width)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen is twice the stroke width, so a width of 2 draws a 4-pixel line and thin choices
    // stay visible in the icon.
    painter.setPen(QPen(palette::adaptiveInk(), width * 2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(5, 16), QPointF(27, 16));
    return QIcon(pixmap);
}

QPushButton *textButton(const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    // Without focus, clicking the button leaves keyboard focus where it was, such as in the label
    // field.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

EditorToolbar::EditorToolbar(EditorModel &model, MainThreadScheduler &scheduler, Actions actions, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_actions(std::move(actions))
    , m_copied(new CopiedFeedback(scheduler, this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(10);

    // One button per mark kind; the hash by tool lets refresh highlight the active one, and the
    // object name is the kind's raw value.
    for (const MarkKind *kind : allMarkKinds()) {
        const AnnotationTool tool = kind->tool();
        auto *button = new ToolButton(kind->symbol(), kind->label(), this);
        button->setObjectName(kind->rawValue());
        button->setToolTip(withKey(kind->label(), kind->key()));
        connect(button, &QAbstractButton::clicked, this, [this, tool] { m_model.selectTool(tool); });
        row->addWidget(button, 0, Qt::AlignVCenter);
        m_tools.insert(tool, button);
    }
    addCrop(row);
    // The sensitive-text button exists only when the caller supplies that action; otherwise
    // m_findSensitive is never created.
    if (m_actions.findSensitiveText) {
        m_findSensitive = new ToolButton(symbols::findSensitive, QStringLiteral("Find sensitive text"), this);
        m_findSensitive->setObjectName(QStringLiteral("findSensitiveText"));
        m_findSensitive->setText(QStringLiteral("Find sensitive text"));
        m_findSensitive->setToolTip(QStringLiteral("Find sensitive text: e-mail addresses, phone and card numbers, "
                                                   "IBANs, IP addresses, keys, tokens and passwords, each shown "
                                                   "to redact or leave as it is"));
        connect(m_findSensitive, &QAbstractButton::clicked, this, [this] { m_actions.findSensitiveText(); });
        row->addWidget(m_findSensitive, 0, Qt::AlignVCenter);
    }
    row->addWidget(verticalDivider(20, this), 0, Qt::AlignVCenter);

    m_undo = new ToolButton(symbols::undo, QStringLiteral("Undo"), this);
    m_undo->setObjectName(QStringLiteral("undo"));
    connect(m_undo, &QAbstractButton::clicked, this, [this] { m_model.undo(); });
    // A shortcut of the window, not of the button: a disabled button would
    // leave the key to whatever else wants it.
    auto *undoKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z), this);
    // Checked against canUndo because the shortcut stays live while the button is disabled.
    connect(undoKey, &QShortcut::activated, this, [this] {
        if (m_model.canUndo())
            m_model.undo();
    });
    row->addWidget(m_undo, 0, Qt::AlignVCenter);
    // addRedo builds m_redo, which refresh enables and disables.
    addRedo(row);
    row->addWidget(verticalDivider(20, this), 0, Qt::AlignVCenter);
    addStyleChoices(row);
    addToolKeys();
    row->addStretch(1);

    m_copyText = textButton(QStringLiteral("Copy text"), this);
    connect(m_copyText, &QPushButton::clicked, this, [this] {
        // Copy text does nothing until OCR text exists and the caller gave a copyText action;
        // refresh also disables the button until then.
        if (m_model.ocrText() && m_actions.copyText)
            m_actions.copyText();
    });
    row->addWidget(m_copyText, 0, Qt::AlignVCenter);

    m_copy = textButton(QStringLiteral("Copy"), this);
    m_copy->setToolTip(QStringLiteral("Copy the finished image to the clipboard"));
    // Window shortcuts of their own: a button's shortcut is replaced by its
    // mnemonic whenever its text changes ("Copy" to "Copied").
    auto *copyKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), this);
    // The shortcut and the button both go through copyImage, so the "Copied" feedback shows either
    // way.
    connect(copyKey, &QShortcut::activated, this, &EditorToolbar::copyImage);
    connect(m_copy, &QPushButton::clicked, this, &EditorToolbar::copyImage);
    row->addWidget(m_copy, 0, Qt::AlignVCenter);

    m_save = textButton(QStringLiteral("Save\u2026"), this);
    m_save->setToolTip(QStringLiteral("Save the finished image as a PNG"));
    // Save is optional: without an action, both the button and Ctrl+S do nothing.
    const auto save = [this] {
        if (m_actions.save)
            m_actions.save();
    };
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this), &QShortcut::activated, this, save);
    connect(m_save, &QPushButton::clicked, this, save);
    row->addWidget(m_save, 0, Qt::AlignVCenter);

    // "Copied" must not change the row's layout: the button is as wide as
    // its wider text.
    m_copy->setMinimumWidth(std::max(m_copy->sizeHint().width(), [this] {
        // A throwaway button with the same font measures "Copied"; the wider of the two texts
        // becomes the minimum width.
        QPushButton probe(QStringLiteral("Copied"));
        probe.setFont(m_copy->font());
        return probe.sizeHint().width();
    }()));

    // CopiedFeedback switches the text back and forth; with the minimum width set above, the row
    // keeps its layout.
    connect(m_copied, &CopiedFeedback::copiedChanged, this,
        [this](bool copied) { m_copy->setText(copied ? QStringLiteral("Copied") : QStringLiteral("Copy")); });
    // Each state the toolbar shows has its signal here, and each one reruns the whole refresh.
    connect(&m_model, &EditorModel::activeToolChanged, this, &EditorToolbar::refresh);
    connect(&m_model, &EditorModel::annotationsChanged, this, &EditorToolbar::refresh);
    connect(&m_model, &EditorModel::historyChanged, this, &EditorToolbar::refresh);
    connect(&m_model, &EditorModel::cropChanged, this, &EditorToolbar::refresh);
    connect(&m_model, &EditorModel::markStyleChanged, this, &EditorToolbar::refresh);
    connect(&m_model, &EditorModel::ocrTextChanged, this, &EditorToolbar::refresh);
    // Run once so the buttons start in the model's current state.
    refresh();
}

void EditorToolbar::refresh()
{
    // Only the tool equal to the active one is marked; with no active tool, none is.
    for (auto it = m_tools.cbegin(); it != m_tools.cend(); ++it)
        it.value()->setActive(m_model.activeTool() == it.key());
    m_undo->setEnabled(m_model.canUndo());
    m_redo->setEnabled(m_model.canRedo());
    m_crop->setActive(m_model.pendingCrop().has_value());
    // Reset crop shows while a crop is applied or one is being chosen.
    m_resetCrop->setVisible(m_model.crop().has_value() || m_model.pendingCrop().has_value());
    const auto &colours = markColourChoices();
    // The colour is matched by value; if the model's colour is none of the choices, the button
    // keeps its previous selection.
    for (int i = 0; i < colours.size(); ++i) {
        if (colours.at(i).colour == m_model.markColour())
            m_colour->setCurrent(i);
    }
    const int width = int(strokeWidthChoices().indexOf(m_model.strokeWidth()));
    // indexOf gives -1 for a width that is not offered, and the stroke choice then stays as it
    // was.
    if (width >= 0)
        m_width->setCurrent(width);
    const bool hasText = m_model.ocrText().has_value();
    m_copyText->setEnabled(hasText);
    m_copyText->setToolTip(
        hasText ? QStringLiteral("Copy the text recognised in this snap") : QStringLiteral("No text recognised yet"));
}

void EditorToolbar::addCrop(QHBoxLayout *row)
{
    m_crop = new ToolButton(symbols::crop, QStringLiteral("Crop"), this);
    m_crop->setObjectName(QStringLiteral("crop"));
    m_crop->setToolTip(withKey(QStringLiteral("Crop"), QLatin1Char('C')));
    // The same control starts a crop and applies it.
    connect(m_crop, &QAbstractButton::clicked, this, [this] {
        // The first click begins a crop; while that crop is pending, the next click applies it.
        if (m_model.pendingCrop())
            m_model.applyCrop();
        else
            m_model.beginCrop();
    });
    row->addWidget(m_crop, 0, Qt::AlignVCenter);

    m_resetCrop = textButton(QStringLiteral("Reset crop"), this);
    m_resetCrop->setObjectName(QStringLiteral("resetCrop"));
    m_resetCrop->setToolTip(QStringLiteral("Show the whole snap again"));
    connect(m_resetCrop, &QPushButton::clicked, this, [this] { m_model.resetCrop(); });
    row->addWidget(m_resetCrop, 0, Qt::AlignVCenter);
}

void EditorToolbar::addRedo(QHBoxLayout *row)
{
    m_redo = new ToolButton(symbols::redo, QStringLiteral("Redo"), this);
    m_redo->setObjectName(QStringLiteral("redo"));
    connect(m_redo, &QAbstractButton::clicked, this, [this] { m_model.redo(); });
    // Both Ctrl+Shift+Z and Ctrl+Y redo.
    for (const QKeySequence &keys :
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)})
        connect(new QShortcut(keys, this), &QShortcut::activated, this, [this] { m_model.redo(); });
    row->addWidget(m_redo, 0, Qt::AlignVCenter);
}

void EditorToolbar::addStyleChoices(QHBoxLayout *row)
{
    QList<ChoiceButton::Choice> colours;
    // Each menu entry pairs the choice's name with a round icon of its swatch colour.
    for (const MarkColourChoice &choice : markColourChoices())
        colours.append({choice.name, colourIcon(choice.swatch)});
    m_colour = new ChoiceButton(QStringLiteral("Colour"), std::move(colours), this);
    m_colour->setObjectName(QStringLiteral("markColour"));
    connect(m_colour, &ChoiceButton::chosen, this,
        [this](int index) { m_model.setMarkColour(markColourChoices().value(index).colour); });
    row->addWidget(m_colour, 0, Qt::AlignVCenter);

    const QStringList widthNames {QStringLiteral("Thin"), QStringLiteral("Medium"), QStringLiteral("Thick")};
    QList<ChoiceButton::Choice> widths;
    for (int i = 0; i < strokeWidthChoices().size(); ++i)
        widths.append({widthNames.value(i), strokeIcon(strokeWidthChoices().at(i))});
    m_width = new ChoiceButton(QStringLiteral("Stroke"), std::move(widths), this);
    m_width->setObjectName(QStringLiteral("strokeWidth"));
    connect(m_width, &ChoiceButton::chosen, this,
        [this](int index) { m_model.setStrokeWidth(strokeWidthChoices().value(index, defaultStrokeWidth)); });
    row->addWidget(m_width, 0, Qt::AlignVCenter);
}

void EditorToolbar::addToolKeys()
{
    // Window shortcuts: a focused text field takes its letters first, so
    // typing a label never switches tools.
    const auto key = [this](const QKeySequence &keys, auto action) {
        // The check runs each time the key fires, so while a label is being edited the action is
        // skipped.
        connect(new QShortcut(keys, this), &QShortcut::activated, this, [this, action] {
            if (!m_model.editingTextID())
                action();
        });
    };
    for (const MarkKind *kind : allMarkKinds()) {
        const AnnotationTool tool = kind->tool();
        key(QKeySequence(kind->key().unicode()), [this, tool] {
            // Pressing the key of the tool already active leaves it as it is, without calling
            // selectTool again.
            if (m_model.activeTool() != tool)
                m_model.selectTool(tool);
        });
    }
    // V clears the tool, which turns the composition back into a drag source.
    key(QKeySequence(Qt::Key_V), [this] { m_model.clearTool(); });
    key(QKeySequence(Qt::Key_Escape), [this] {
        // The caller's escape action goes first, and a true result means it handled the key.
        // Otherwise Escape backs out one level per press: a pending crop is cancelled first, then
        // a selection is cleared, then the tool is dropped.
        if (m_actions.escape && m_actions.escape())
            return;
        if (m_model.pendingCrop())
            m_model.cancelCrop();
        else if (m_model.selectedID())
            m_model.selectMark(std::nullopt);
        else
            m_model.clearTool();
    });
    // C clicks the crop button, so it begins or applies a crop exactly as a mouse click would.
    key(QKeySequence(Qt::Key_C), [this] { m_crop->click(); });
    // Return reaches the window's shortcut before a label's text field: it
    // ends the typing there, as the field itself would.
    for (const QKeySequence &keys : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) {
        // Not wrapped in the editing check, since during editing its job is to commit the label;
        // outside editing it applies a pending crop.
        connect(new QShortcut(keys, this), &QShortcut::activated, this, [this] {
            if (m_model.editingTextID())
                m_model.commitTextEditing();
            else
                m_model.applyCrop();
        });
    }
    // Delete and Backspace remove the selection only outside label editing, so Backspace in the
    // field still deletes text.
    for (const QKeySequence &keys : {QKeySequence(Qt::Key_Delete), QKeySequence(Qt::Key_Backspace)})
        key(keys, [this] { m_model.deleteSelection(); });
}

void EditorToolbar::copyImage()
{
    // The feedback shows only when the caller's copy reports success; a missing action or a failed
    // copy leaves "Copy" as it is.
    if (m_actions.copyImage && m_actions.copyImage())
        m_copied->copySucceeded();
}

} // namespace velkin
