/*
 * A caption beside an integer QSlider with 10000 steps that stand for a real range. value()
 * converts the knob position into the range, and valueChanged carries that converted value on each
 * slider change. setValue converts the other way, clamping and rounding, and blocks the slider's
 * signals so a set value is not reported. The caption colour is recomputed from the widget palette
 * on every palette change.
 */
#include "editor/widgets/labelled_slider.h"

#include "editor/widgets/editor_colours.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>
#include <cmath>

namespace velkin {

namespace {

// Steps of the underlying integer slider: fine enough to feel continuous.
constexpr int stepsPerRange = 10000;

} // namespace

LabelledSlider::LabelledSlider(const QString &label, double minimum, double maximum, QWidget *parent)
    : QWidget(parent)
    , m_slider(new QSlider(Qt::Horizontal, this))
    , m_minimum(minimum)
    , m_maximum(maximum)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_caption = new QLabel(label, this);
    QFont font = m_caption->font();
    font.setPixelSize(11);
    m_caption->setFont(font);
    applyCaptionColour();
    row->addWidget(m_caption, 0, Qt::AlignVCenter);

    m_slider->setObjectName(label);
    m_slider->setRange(0, stepsPerRange);
    m_slider->setFixedWidth(110);
    m_slider->setAttribute(Qt::WA_MacSmallSize);
    m_slider->setAccessibleName(label);
    row->addWidget(m_slider, 0, Qt::AlignVCenter);
    // value() is read here so listeners get the real value, not the raw step.
    connect(m_slider, &QSlider::valueChanged, this, [this] { Q_EMIT valueChanged(value()); });
}

void LabelledSlider::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A new desktop palette (light to dark): the caption follows.
    if (event->type() == QEvent::PaletteChange)
        applyCaptionColour();
}

void LabelledSlider::applyCaptionColour()
{
    QPalette captionPalette = m_caption->palette();
    // The secondary colour comes from this widget's palette and is written into the caption's own
    // palette.
    captionPalette.setColor(QPalette::WindowText, editorColours::secondary(palette()));
    m_caption->setPalette(captionPalette);
}

double LabelledSlider::value() const
{
    // The ends are exact: the right end is the maximum itself.
    const int position = m_slider->value();
    // The right end returns m_maximum itself, rather than what the formula gives after
    // floating-point rounding.
    if (position >= stepsPerRange)
        return m_maximum;
    // Example: range 1 to 5, position 2500 gives 1 + 4 * 2500 / 10000 = 2.
    return m_minimum + (m_maximum - m_minimum) * position / stepsPerRange;
}

void LabelledSlider::setValue(double value)
{
    // An empty or reversed range puts the knob at the left end. Example: range 1 to 5, value 2
    // gives share 0.25 and position 2500; value 9 gives share 2, which is clamped to 1, so
    // position 10000.
    const double share = m_maximum > m_minimum ? (value - m_minimum) / (m_maximum - m_minimum) : 0;
    const QSignalBlocker quiet(m_slider);
    m_slider->setValue(int(std::lround(std::clamp(share, 0.0, 1.0) * stepsPerRange)));
}

} // namespace velkin
