#pragma once

#include "editor/background_preset.h"

#include <QAbstractButton>

namespace velkin {

// A 26 x 26 rounded square showing a background preset, outlined in the
// accent while selected, with a line inside the outline that stands out from
// the preset. Its help text is the preset's name.
class BackgroundSwatch : public QAbstractButton
{
    Q_OBJECT

public:
    BackgroundSwatch(BackgroundPreset preset, QWidget *parent = nullptr);

    BackgroundPreset preset() const { return m_preset; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

    QSize sizeHint() const override { return QSize(26, 26); }

    // The colour of the line inside the selected outline: white on dark
    // presets, near black on light ones.
    static QColor ringLineOn(BackgroundPreset preset);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    BackgroundPreset m_preset;
    bool m_selected = false;
};

} // namespace velkin
