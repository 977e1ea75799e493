#pragma once

// What the Tools palette's cells do: make a tool current in the window the
// palette serves, and run a cell's double-click action there. Main thread
// only.

#include <memory>

#include "Brenlow/models/palettes/tools_palette_cells.h"

namespace brenlow {

class SVGToolVM;
class WexoWindowSession;
class WexoPaletteManager;

// The window controller the tool model links to, else the palette
// manager's active document; null with neither.
std::shared_ptr<WexoWindowSession> tools_palette_controller(const WexoPaletteManager& manager, const SVGToolVM& tool_vm);

// Makes `tool` current through that controller; nothing without one.
void tools_palette_select(const WexoPaletteManager& manager, const SVGToolVM& tool_vm, wexo_tool tool);

// Shows the Control palette for the active document window (else the main
// window), where the options bar takes the keyboard.
void request_options_bar_focus(WexoPaletteManager& manager);

// The double-click `action` of the cell showing `tool`, in the active
// document window; the shape and transform dialogs are `tool`'s own.
void run_tool_double_click(WexoPaletteManager& manager, WexoToolDoubleClick action, wexo_tool tool);

}  // namespace brenlow
