#pragma once

#include <QAbstractButton>

namespace velkin {

// A plain button showing one symbol in a 30 x 26 frame: white on the accent
// while active, ink on clear otherwise, faint while disabled. Its label is
// its help text.
class ToolButton : public QAbstractButton
{
    Q_OBJECT

public:
    ToolButton(const QString &symbol, const QString &label, QWidget *parent = nullptr);

    bool isActive() const { return m_active; }
    void setActive(bool active);
    QString symbol() const { return m_symbol; }

    QSize sizeHint() const override { return QSize(30, 26); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    bool m_active = false;
};

} // namespace velkin
