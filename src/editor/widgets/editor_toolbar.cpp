#include "editor/widgets/editor_toolbar.h"

#include "editor/copied_feedback.h"
#include "editor/editor_model.h"
#include "editor/widgets/symbol_icon.h"
#include "editor/widgets/tool_button.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>

namespace velkin {

namespace {

struct ToolFace
{
    QString symbol;
    QString label;
};

ToolFace toolFace(AnnotationTool tool)
{
    switch (tool) {
    case AnnotationTool::arrow:
        return {symbols::arrow, QStringLiteral("Arrow")};
    case AnnotationTool::rectangle:
        return {symbols::rectangle, QStringLiteral("Rectangle")};
    case AnnotationTool::text:
        return {symbols::textLabel, QStringLiteral("Text label")};
    case AnnotationTool::highlight:
        return {symbols::highlighter, QStringLiteral("Highlight")};
    case AnnotationTool::redact:
        return {symbols::pixelate, QStringLiteral("Pixelate")};
    }
    return {};
}

QFrame *verticalDivider(int height, QWidget *parent)
{
    auto *divider = new QFrame(parent);
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Sunken);
    divider->setFixedHeight(height);
    return divider;
}

QPushButton *textButton(const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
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

    for (AnnotationTool tool : allAnnotationTools()) {
        const ToolFace face = toolFace(tool);
        auto *button = new ToolButton(face.symbol, face.label, this);
        button->setObjectName(rawValue(tool));
        connect(button, &QAbstractButton::clicked, this, [this, tool] { m_model.selectTool(tool); });
        row->addWidget(button, 0, Qt::AlignVCenter);
        m_tools.insert(tool, button);
    }
    row->addWidget(verticalDivider(20, this), 0, Qt::AlignVCenter);

    m_undo = new ToolButton(symbols::undo, QStringLiteral("Undo"), this);
    m_undo->setObjectName(QStringLiteral("undo"));
    connect(m_undo, &QAbstractButton::clicked, this, [this] { m_model.undo(); });
    // A shortcut of the window, not of the button: a disabled button would
    // leave the key to whatever else wants it.
    auto *undoKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z), this);
    connect(undoKey, &QShortcut::activated, this, [this] {
        if (m_model.canUndo())
            m_model.undo();
    });
    row->addWidget(m_undo, 0, Qt::AlignVCenter);
    row->addStretch(1);

    m_copyText = textButton(QStringLiteral("Copy text"), this);
    connect(m_copyText, &QPushButton::clicked, this, [this] {
        if (m_model.ocrText() && m_actions.copyText)
            m_actions.copyText();
    });
    row->addWidget(m_copyText, 0, Qt::AlignVCenter);

    m_copy = textButton(QStringLiteral("Copy"), this);
    m_copy->setToolTip(QStringLiteral("Copy the finished image to the clipboard"));
    // Window shortcuts of their own: a button's shortcut is replaced by its
    // mnemonic whenever its text changes ("Copy" to "Copied").
    auto *copyKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), this);
    connect(copyKey, &QShortcut::activated, this, &EditorToolbar::copyImage);
    connect(m_copy, &QPushButton::clicked, this, &EditorToolbar::copyImage);
    row->addWidget(m_copy, 0, Qt::AlignVCenter);

    m_save = textButton(QStringLiteral("Save\u2026"), this);
    m_save->setToolTip(QStringLiteral("Save the finished image as a PNG"));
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
        QPushButton probe(QStringLiteral("Copied"));
        probe.setFont(m_copy->font());
        return probe.sizeHint().width();
    }()));

    connect(m_copied, &CopiedFeedback::copiedChanged, this,
        [this](bool copied) { m_copy->setText(copied ? QStringLiteral("Copied") : QStringLiteral("Copy")); });
    connect(&m_model, &EditorModel::activeToolChanged, this, &EditorToolbar::refresh);
    connect(&m_model, &EditorModel::annotationsChanged, this, &EditorToolbar::refresh);
    connect(&m_model, &EditorModel::ocrTextChanged, this, &EditorToolbar::refresh);
    refresh();
}

void EditorToolbar::refresh()
{
    for (auto it = m_tools.cbegin(); it != m_tools.cend(); ++it)
        it.value()->setActive(m_model.activeTool() == it.key());
    m_undo->setEnabled(m_model.canUndo());
    const bool hasText = m_model.ocrText().has_value();
    m_copyText->setEnabled(hasText);
    m_copyText->setToolTip(
        hasText ? QStringLiteral("Copy the text recognised in this snap") : QStringLiteral("No text recognised yet"));
}

void EditorToolbar::copyImage()
{
    if (m_actions.copyImage && m_actions.copyImage())
        m_copied->copySucceeded();
}

} // namespace velkin
