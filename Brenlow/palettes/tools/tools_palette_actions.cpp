/*
 * Carries the palette's clicks and double-clicks to a document window. A selection goes to the
 * session linked from the tool model, with the manager's active document as the fallback, while a
 * double-click works on the active document directly. Actions on the document do nothing when
 * there is none; those on palettes still run.
 */
#include "Brenlow/palettes/tools/tools_palette_actions.h"

#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowTools.h"
#include "Brenlow/models/window-state/WexoEditorEngine.h"
#include "Brenlow/doc-manager/WexoVectorTransformRoads.h"
#include "Brenlow/models/window-state/SVGToolVM.h"
#include "Brenlow/palettes/WexoPaletteManager.h"
#include "Brenlow/palettes/options-bar/WexoOptionsBarFocus.h"

namespace brenlow {

std::shared_ptr<WexoWindowSession> tools_palette_controller(const WexoPaletteManager& manager, const SVGToolVM& tool_vm) {
  // The link is weak and typed as the general protocol, so it may have expired or lead to
  // something other than a window session. Either way the active document is used.
  if (std::shared_ptr<WexoDocManagerProtocol> linked = tool_vm.svg_gui_delegatex.lock()) {
    if (auto controller = std::dynamic_pointer_cast<WexoWindowSession>(linked)) return controller;
  }
  return window_session(manager.activeDoc());
}

void tools_palette_select(const WexoPaletteManager& manager, const SVGToolVM& tool_vm, wexo_tool tool) {
  if (std::shared_ptr<WexoWindowSession> controller = tools_palette_controller(manager, tool_vm)) {
    controller->tools().select_tool(tool);
  }
}

void request_options_bar_focus(WexoPaletteManager& manager) {
  // The one focus request: shows the palette for the active window, then
  // asks the options bar to take the keyboard.
  WexoOptionsBarFocus::shared().request(manager);
}

void run_tool_double_click(WexoPaletteManager& manager, WexoToolDoubleClick action, wexo_tool tool) {
  // The shared pointer keeps the session alive until the action returns; null skips the document
  // cases.
  std::shared_ptr<WexoWindowSession> doc = window_session(manager.activeDoc());
  switch (action) {
    case WexoToolDoubleClick::none:
      return;
    case WexoToolDoubleClick::options_bar:
      request_options_bar_focus(manager);
      return;
    case WexoToolDoubleClick::options_bar_and_brushes:
      request_options_bar_focus(manager);
      manager.showPalette("Brushes", manager.documentWindow());
      return;
    case WexoToolDoubleClick::actual_size:
      if (doc) doc->set_zoom_percent(100);
      return;
    case WexoToolDoubleClick::fit_in_window:
      if (doc) doc->zoom_to_fit();
      return;
    case WexoToolDoubleClick::toggle_brushes:
      // Visibility is asked of the manager each time, so no toggle state is kept here that could
      // drift from the palette.
      if (manager.isPaletteVisible("Brushes")) manager.hidePalette("Brushes");
      else manager.showPalette("Brushes", manager.documentWindow());
      return;
    case WexoToolDoubleClick::show_brushes:
      manager.showPalette("Brushes", manager.documentWindow());
      return;
    case WexoToolDoubleClick::slot_options:
      return;
    case WexoToolDoubleClick::shape_options:
      // The tool's raw value tells the dialog which shape to open for.
      if (doc) WexoVectorTransformRoads(*doc).open_shape_dialog(std::string(wexo_tool_raw_value(tool)));
      return;
    case WexoToolDoubleClick::move_dialog:
      if (doc) WexoVectorTransformRoads(*doc).openMove();
      return;
    case WexoToolDoubleClick::transform_dialog:
      // One action serves several tools: transform_dialog_kind picks the dialog from the tool.
      if (doc) WexoVectorTransformRoads(*doc).open_transform_dialog(std::string(transform_dialog_kind(tool)));
      return;
  }
}

}  // namespace brenlow
