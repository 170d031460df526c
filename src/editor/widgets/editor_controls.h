#pragma once

#include "editor/background_preset.h"

#include <QHash>
#include <QWidget>

class QCheckBox;
class QLabel;

namespace velkin {

class BackgroundSwatch;
class EditorModel;
class LabelledSlider;

// The row along the bottom: background swatches, "Padding", "Corners",
// "Shadow", and what the snap is ("Area · 1440 × 900").
class EditorControls : public QWidget
{
    Q_OBJECT

public:
    explicit EditorControls(EditorModel &model, QWidget *parent = nullptr);

    BackgroundSwatch *swatch(BackgroundPreset preset) const { return m_swatches.value(preset); }
    LabelledSlider *paddingSlider() const { return m_padding; }
    LabelledSlider *cornersSlider() const { return m_corners; }
    QCheckBox *shadowBox() const { return m_shadow; }
    QLabel *infoLabel() const { return m_info; }
    QLabel *zoomLabel() const { return m_zoom; }
    // "150 %", shown after the info text while zoomed; none hides it.
    void setZoomText(const QString &text);

protected:
    void changeEvent(QEvent *event) override;

private:
    void refresh();
    void refreshInfo();
    void applyInfoColour();

    EditorModel &m_model;
    QHash<BackgroundPreset, BackgroundSwatch *> m_swatches;
    LabelledSlider *m_padding = nullptr;
    LabelledSlider *m_corners = nullptr;
    QCheckBox *m_shadow = nullptr;
    QLabel *m_info = nullptr;
    QLabel *m_zoom = nullptr;
};

} // namespace velkin
