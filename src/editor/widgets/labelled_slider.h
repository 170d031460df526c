#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QSlider;

namespace velkin {

// A caption and a 110-point slider over a range of real values, without a
// numeric readout. Moving the knob writes every intermediate value.
class LabelledSlider : public QWidget
{
    Q_OBJECT

public:
    LabelledSlider(const QString &label, double minimum, double maximum, QWidget *parent = nullptr);

    double value() const;
    // Moves the knob without reporting a change.
    void setValue(double value);
    QSlider *slider() const { return m_slider; }

Q_SIGNALS:
    void valueChanged(double value);

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyCaptionColour();

    QLabel *m_caption = nullptr;
    QSlider *m_slider = nullptr;
    double m_minimum = 0;
    double m_maximum = 1;
};

} // namespace velkin
