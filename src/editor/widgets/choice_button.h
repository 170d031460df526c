#pragma once

#include <QAbstractButton>
#include <QIcon>
#include <QList>

namespace velkin {

// A toolbar button in a 30 x 26 frame showing the current one of a few
// choices; a click lists them all in a menu. Its help text names the choice.
class ChoiceButton : public QAbstractButton
{
    Q_OBJECT

public:
    struct Choice
    {
        QString name;
        QIcon icon;
    };

    ChoiceButton(const QString &label, QList<Choice> choices, QWidget *parent = nullptr);

    int current() const { return m_current; }
    void setCurrent(int index);
    const QList<Choice> &choices() const { return m_choices; }

    QSize sizeHint() const override { return QSize(30, 26); }

Q_SIGNALS:
    // The user picked `index` from the menu.
    void chosen(int index);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void showChoices();
    void refreshHelp();

    QString m_label;
    QList<Choice> m_choices;
    int m_current = 0;
};

} // namespace velkin
