#pragma once

// Sets a control's font for its size class; `point_size` above 0 overrides it.

#include "Brenlow/models/controls/WexoControlSize.h"

class QWidget;

namespace brenlow {

void apply_control_size(QWidget* control, WexoControlSize size, double point_size = 0);

// Sizes in the design are screen points, one logical pixel each: a font of
// "size 11" is 11 pixels high whatever the display's dots per inch.
void set_design_font_size(QWidget* widget, double points);

}  // namespace brenlow
