/*
 * Builds the bottom row of editing controls and keeps it in step with the editor model both ways.
 * Each swatch, slider and the shadow box writes its value straight into the model, and the model's
 * change signals call refresh, which writes the model's values back into the controls. The info
 * and zoom labels sit at the right end: refreshInfo rewrites the info text whenever the crop
 * changes, and applyInfoColour recolours both labels from the widget palette, once at construction
 * and again on each palette change.
 */
#include "editor/widgets/editor_controls.h"

#include "editor/editor_model.h"
#include "editor/snap_info.h"
#include "editor/widgets/background_swatch.h"
#include "editor/widgets/editor_colours.h"
#include "editor/widgets/elided_label.h"
#include "editor/widgets/labelled_slider.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>

namespace velkin {

EditorControls::EditorControls(EditorModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(18);

    auto *swatches = new QHBoxLayout;
    swatches->setSpacing(6);
    // One swatch per preset; keying the hash by preset lets refresh mark exactly the swatch that
    // matches the model's background.
    for (BackgroundPreset preset : allBackgroundPresets()) {
        auto *swatch = new BackgroundSwatch(preset, this);
        connect(swatch, &QAbstractButton::clicked, this, [this, preset] { m_model.setBackground(preset); });
        swatches->addWidget(swatch, 0, Qt::AlignVCenter);
        m_swatches.insert(preset, swatch);
    }
    row->addLayout(swatches);

    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Sunken);
    divider->setFixedHeight(24);
    row->addWidget(divider, 0, Qt::AlignVCenter);

    // Padding runs from 0 to 120 and corners from 0 to 40, and each value is sent to the model as
    // it changes.
    m_padding = new LabelledSlider(QStringLiteral("Padding"), 0, 120, this);
    connect(m_padding, &LabelledSlider::valueChanged, this, [this](double value) { m_model.setPadding(value); });
    row->addWidget(m_padding, 0, Qt::AlignVCenter);
    m_corners = new LabelledSlider(QStringLiteral("Corners"), 0, 40, this);
    connect(m_corners, &LabelledSlider::valueChanged, this, [this](double value) { m_model.setCornerRadius(value); });
    row->addWidget(m_corners, 0, Qt::AlignVCenter);

    m_shadow = new QCheckBox(QStringLiteral("Shadow"), this);
    m_shadow->setAttribute(Qt::WA_MacSmallSize);
    connect(m_shadow, &QCheckBox::toggled, this, [this](bool on) { m_model.setShadowEnabled(on); });
    row->addWidget(m_shadow, 0, Qt::AlignVCenter);
    // The stretch pushes the info and zoom labels against the right edge of the row.
    row->addStretch(1);

    // Where the row is short, the information gives way first: the swatches
    // and sliders keep their size and their gaps.
    m_info = new ElidedLabel(snapInfoText(m_model.snap()), this);
    m_info->setObjectName(QStringLiteral("snapInfo"));
    QFont font = m_info->font();
    font.setPixelSize(11);
    m_info->setFont(font);
    m_zoom = new ElidedLabel(QString(), this);
    m_zoom->setObjectName(QStringLiteral("zoomLevel"));
    m_zoom->setFont(font);
    m_zoom->setToolTip(QStringLiteral("Ctrl+0 fits the snap, Ctrl+1 shows it at 100 %"));
    // Called only once both labels exist, because it sets the palette of each.
    applyInfoColour();
    row->addWidget(m_info, 0, Qt::AlignVCenter | Qt::AlignRight);
    row->addWidget(m_zoom, 0, Qt::AlignVCenter | Qt::AlignRight);

    connect(&m_model, &EditorModel::backgroundChanged, this, &EditorControls::refresh);
    connect(&m_model, &EditorModel::paddingChanged, this, &EditorControls::refresh);
    connect(&m_model, &EditorModel::cornerRadiusChanged, this, &EditorControls::refresh);
    connect(&m_model, &EditorModel::shadowEnabledChanged, this, &EditorControls::refresh);
    connect(&m_model, &EditorModel::cropChanged, this, &EditorControls::refreshInfo);
    // Fills the controls from the model's current state, since no change signal has fired yet.
    refresh();
    refreshInfo();
}

void EditorControls::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The tertiary colour comes from this widget's palette, so a switch between light and dark
    // palettes would otherwise leave the labels in the old colour.
    if (event->type() == QEvent::PaletteChange)
        applyInfoColour();
}

void EditorControls::applyInfoColour()
{
    QPalette infoPalette = m_info->palette();
    // Both labels get the same copy, so zoom text and info text share one colour: the window text
    // at 45 % of its alpha.
    infoPalette.setColor(QPalette::WindowText, editorColours::tertiary(palette()));
    m_info->setPalette(infoPalette);
    m_zoom->setPalette(infoPalette);
}

void EditorControls::refreshInfo()
{
    // The size of the crop being chosen, else of the crop applied.
    const auto &crop = m_model.pendingCrop() ? m_model.pendingCrop() : m_model.crop();
    // With neither a pending nor an applied crop, the overload without a size is used, and the
    // text describes the snap on its own.
    m_info->setText(crop ? snapInfoText(m_model.snap(), crop->size()) : snapInfoText(m_model.snap()));
}

void EditorControls::setZoomText(const QString &text)
{
    m_zoom->setText(text);
    // Hidden, it takes no room (nor the row's spacing) from the info text.
    m_zoom->setVisible(!text.isEmpty());
}

void EditorControls::refresh()
{
    // Every swatch is visited, so selecting the new background also deselects the one selected
    // before.
    for (auto it = m_swatches.cbegin(); it != m_swatches.cend(); ++it)
        it.value()->setSelected(m_model.background() == it.key());
    m_padding->setValue(m_model.padding());
    m_corners->setValue(m_model.cornerRadius());
    // The blocker stops toggled from firing while the box is set from the model, so refresh does
    // not call setShadowEnabled back into the model; it lasts to the end of the function and
    // covers only the shadow box.
    const QSignalBlocker quiet(m_shadow);
    m_shadow->setChecked(m_model.shadowEnabled());
}

} // namespace velkin
