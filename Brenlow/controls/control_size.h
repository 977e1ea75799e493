#pragma once

// Sets a control's font for its size class; `point_size` above 0 overrides it.

#include "Brenlow/models/controls/WexoControlSize.h"

class QWidget;

void apply_control_size(QWidget* control, WexoControlSize size, double point_size = 0);
