#pragma once

// The vector editor's own menus: Object, Type and Effect, and the vector
// rows of the View menu.

#include <vector>

#include "Brenlow/models/menus/WexoMainMenuModel.h"

namespace brenlow {

std::vector<WexoMenuBarItem> vector_object_menu();
std::vector<WexoMenuBarItem> vector_type_menu();
std::vector<WexoMenuBarItem> vector_effect_menu();
// File ▸ Document Setup… and Grid Setup…, before Page Setup.
std::vector<WexoMenuBarItem> vector_file_setup_rows();
// Edit ▸ New Brush, Apply Brush to Selection and Define Brush from
// Selection: the vector brushes; a raster window shows its own Define Brush….
std::vector<WexoMenuBarItem> vector_edit_brush_rows();
// Outline / Preview, Hide Edges and Display Performance, in View order.
std::vector<WexoMenuBarItem> vector_view_rows();

}  // namespace brenlow
