/*
 * A button that paints the icon of its current choice. A click opens a menu of all the choices
 * with the current one checked; picking one makes it current and emits chosen with its index.
 */
#include "editor/widgets/choice_button.h"

#include "appearance/palette.h"
#include "editor/widgets/editor_colours.h"

#include <QActionGroup>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

namespace velkin {

namespace {

constexpr int iconSide = 16;

} // namespace

ChoiceButton::ChoiceButton(const QString &label, QList<Choice> choices, QWidget *parent)
    : QAbstractButton(parent)
    , m_label(label)
    , m_choices(std::move(choices))
{
    setAccessibleName(label);
    setFixedSize(30, 26);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    connect(this, &QAbstractButton::clicked, this, &ChoiceButton::showChoices);
    refreshHelp();
}

void ChoiceButton::setCurrent(int index)
{
    // Out-of-range and unchanged indices are ignored, and this never emits chosen.
    if (index < 0 || index >= m_choices.size() || index == m_current)
        return;
    m_current = index;
    refreshHelp();
    update();
}

void ChoiceButton::refreshHelp()
{
    // With no choices there is nothing to name, and index 0 would be out of range.
    if (m_choices.isEmpty())
        return;
    setToolTip(m_label + QStringLiteral(": ") + m_choices.at(m_current).name);
}

void ChoiceButton::showChoices()
{
    QMenu menu(this);
    // The group is exclusive, so the checks behave as radio marks.
    auto *group = new QActionGroup(&menu); // owned by the menu
    for (int i = 0; i < m_choices.size(); ++i) {
        QAction *action = menu.addAction(m_choices.at(i).icon, m_choices.at(i).name);
        action->setCheckable(true);
        action->setChecked(i == m_current);
        action->setData(i);
        group->addAction(action);
    }
    // The menu opens below the button's bottom-left corner; the result is null when it is
    // dismissed without a pick.
    const QAction *picked = menu.exec(mapToGlobal(QPoint(0, height())));
    if (!picked)
        return;
    const int index = picked->data().toInt();
    setCurrent(index);
    // Emitted even when the current choice is picked again.
    Q_EMIT chosen(index);
}

void ChoiceButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isDown()) {
        QPainterPath face;
        face.addRoundedRect(QRectF(rect()), 6, 6);
        painter.fillPath(face, editorColours::withAlpha(palette::adaptiveInk(), 0.12));
    }
    if (m_choices.isEmpty())
        return;
    // Centres the 16-pixel icon, which in the 30 x 26 frame puts it at (7, 5).
    const QRect target((width() - iconSide) / 2, (height() - iconSide) / 2, iconSide, iconSide);
    m_choices.at(m_current).icon.paint(&painter, target);
}

} // namespace velkin
