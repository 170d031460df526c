#pragma once

#include <QAbstractButton>

namespace velkin {

// One of the panel's three capture buttons: symbol, title and the shortcut
// that does the same, on a light tint of the accent.
class CaptureButton : public QAbstractButton
{
    Q_OBJECT

public:
    CaptureButton(const QString &symbol, const QString &title, QWidget *parent = nullptr);

    QString symbol() const { return m_symbol; }
    QString title() const { return m_title; }
    QString shortcut() const { return m_shortcut; }
    void setShortcut(const QString &shortcut);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    QString m_title;
    QString m_shortcut;
};

} // namespace velkin
