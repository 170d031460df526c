#pragma once

#include "editor/save_export.h"

class QWidget;

namespace velkin {

// The save dialog for the finished image: PNG only, modal over `parent`.
SaveLocationChooser saveDialogChooser(QWidget *parent);

} // namespace velkin
