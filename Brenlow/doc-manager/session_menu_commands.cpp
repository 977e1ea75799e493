/*
 * Builds the table that maps menu row identifiers to what a row does and when it is enabled. The
 * entries capture no window: each handler that needs a session looks it up from the widget it is
 * given, so one table serves several windows. Commands and their validators do that lookup
 * separately, which is why commands test for a session or canvas again. History and zoom rows act
 * on the session or its canvas, while the tool row reads its tool from the menu item itself.
 */
#include "Brenlow/doc-manager/session_menu_commands.h"

#include <algorithm>
#include <optional>

#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/doc-manager/WexoVectorEditRoads.h"
#include "Brenlow/doc-manager/WexoTextEditSlots.h"
#include "Brenlow/models/menus/WexoMainMenuModel.h"
#include "Brenlow/models/palettes/WexoTextEditState.h"
#include "Brenlow/models/tools/wexo_tool.h"
#include "Brenlow/windowing/text_focus.h"
#include "SkiaBridge/widget/WexoSkiaViewWidget.h"
#include "Brenlow/doc-manager/WexoWindowRoads.h"

namespace brenlow {

namespace {

bool has_canvas(const WexoMenuBarItem&, QWidget* window) {
  WexoWindowSession* controller = document_controller(window);
  return controller && controller->document().main_skia_view();
}

// A vector window's canvas titles and enables its own Edit rows: an open pen
// path can take back anchors when the history is empty.
skiabridge::WexoSkiaView* vector_canvas(QWidget* window) {
  // Null has three causes: no session, no canvas, or vector editing not applying to this document.
  // Callers then fall back to the document's own history.
  WexoWindowSession* controller = document_controller(window);
  if (!controller || !controller->document().main_skia_view() || !controller->roads().vector_edit_roads().applies())
    return nullptr;
  return &controller->document().main_skia_view()->canvas();
}

bool history_row_enabled(QWidget* window, bool redo) {
  if (skiabridge::WexoSkiaView* canvas = vector_canvas(window)) {
    // The canvas is asked by the selector names it knows, so these strings must match what its
    // validator expects.
    return canvas->editCommands().validateMenuItem(redo ? "redo:" : "undo:").enabled;
  }
  WexoWindowSession* controller = document_controller(window);
  return controller && controller->document().history_can_step(redo);
}

void zoom_by(QWidget* window, double factor) {
  if (WexoWindowSession* controller = document_controller(window)) {
    // The zoom is a percentage, held between 1 and 6400: doubling 4000 gives 6400 rather than
    // 8000, and halving 1.5 gives 1 rather than 0.75.
    controller->set_zoom_percent(
        static_cast<float>(std::clamp(controller->view().current_zoom() * factor, 1.0, 6400.0)));
  }
}

// The tool a Help ▸ Tools row names, for a window that can use it: the
// raster tools in a raster window, and never while text is being typed.
std::optional<wexo_tool> menu_tool(const WexoMenuBarItem& item, QWidget* window) {
  // A returned tool also proves that the window has a session, which the perform handler relies
  // on. The typing test is separate, and both perform and validate add it to this one.
  WexoWindowSession* controller = document_controller(window);
  const std::optional<wexo_tool> tool = wexo_tool_from_raw(item.row_id);
  if (!controller || !tool) return std::nullopt;
  if (controller->has_raster_document() && !wexo_tool_works_on_raster(*tool)) return std::nullopt;
  return tool;
}

bool typing_text(QWidget* window) {
  WexoWindowSession* controller = document_controller(window);
  // This state is shared by the whole application, so text editing recorded there blocks the tool
  // rows whichever window is asked about. The canvas and then the window itself are consulted
  // after it.
  if (sharedTextEditState().is_text_editing()) return true;
  if (controller && controller->document().main_skia_view() &&
      canvas_edits_text_in_place(&controller->document().main_skia_view()->canvas()))
    return true;
  return is_editing_text(window);
}

}  // namespace

// In the braced entries the first function performs the row and the second tells whether it is
// enabled. Rows given `has_canvas` are disabled in a window without a session or canvas.
WexoMenuRowCommands session_menu_commands() {
  WexoMenuRowCommands t;
  const auto always = menu_row_always;
  t["x_free_transform"] = {[](WexoMenuBuilder&, const auto&, QWidget* w) {
                             WexoWindowSession* c = document_controller(w);
                             if (c && c->document().main_skia_view())
                               c->document().main_skia_view()->canvas().rasterHost().divuzBeginFreeTransform();
                           },
                           [](const auto&, QWidget* w) {
                             // Asks the raster host whether a transform can begin now, so the row
                             // follows the canvas state and not just the presence of a canvas.
                             WexoWindowSession* c = document_controller(w);
                             return c && c->document().main_skia_view() &&
                                    c->document().main_skia_view()->canvas().rasterHost().divuzCanBeginFreeTransform();
                           }};
  // Locks or unlocks the guides of every open window at once.
  t["x_toggle_lock_guides:"] = {[](WexoMenuBuilder&, const auto&, QWidget*) { WexoDocManager::toggle_lock_guides(); },
                                always};
  // Through the canvas, which first takes back an open pen path's anchors.
  t["undo:"] = {[](WexoMenuBuilder&, const auto&, QWidget* w) {
                  WexoWindowSession* c = document_controller(w);
                  if (c && c->document().main_skia_view()) {
                    c->document().main_skia_view()->canvas().editCommands().undo();
                  } else if (c) {
                    // Without a canvas the step goes straight to the raster side, so history still
                    // works while no view exists.
                    c->raster().divuz_undo();
                  }
                },
                [](const auto&, QWidget* w) { return history_row_enabled(w, false); }};
  // Mirrors Undo: the canvas takes the step when there is one, the raster side otherwise. The
  // `true` given to the validator selects the redo direction.
  t["redo:"] = {[](WexoMenuBuilder&, const auto&, QWidget* w) {
                  WexoWindowSession* c = document_controller(w);
                  if (c && c->document().main_skia_view()) {
                    c->document().main_skia_view()->canvas().editCommands().redo();
                  } else if (c) {
                    c->raster().divuz_redo();
                  }
                },
                [](const auto&, QWidget* w) { return history_row_enabled(w, true); }};
  t["x_actual_size_menu"] = {[](WexoMenuBuilder&, const auto&, QWidget* w) {
                               if (WexoWindowSession* c = document_controller(w)) c->set_zoom_percent(100);
                             },
                             has_canvas};
  t["x_zoom_200_menu"] = {[](WexoMenuBuilder&, const auto&, QWidget* w) {
                            if (WexoWindowSession* c = document_controller(w)) c->set_zoom_percent(200);
                          },
                          has_canvas};
  t["x_zoom_fit_menu"] = {[](WexoMenuBuilder&, const auto&, QWidget* w) {
                            if (WexoWindowSession* c = document_controller(w)) c->zoom_to_fit();
                          },
                          has_canvas};
  t["x_zoom_in_menu"] = {[](WexoMenuBuilder&, const auto&, QWidget* w) { zoom_by(w, 2); }, has_canvas};
  t["x_zoom_out_menu"] = {[](WexoMenuBuilder&, const auto&, QWidget* w) { zoom_by(w, 0.5); }, has_canvas};
  // Filled field by field because this row also has a check mark, which the braced entries leave
  // out.
  WexoMenuRowCommand tool;
  tool.perform = [](WexoMenuBuilder&, const WexoMenuBarItem& item, QWidget* w) {
    // Typing is tested again at the moment of the click, since it may have begun after the row was
    // validated. The session needs no null test here because `menu_tool` returned a value.
    if (const std::optional<wexo_tool> chosen = menu_tool(item, w); chosen && !typing_text(w))
      document_controller(w)->tools().select_tool(*chosen);
  };
  tool.validate = [](const WexoMenuBarItem& item, QWidget* w) { return menu_tool(item, w) && !typing_text(w); };
  // The mark depends on the current tool alone, so a row disabled during typing still shows which
  // tool is selected.
  tool.checked = [](const WexoMenuBarItem& item, QWidget* w) {
    WexoWindowSession* c = document_controller(w);
    const std::optional<wexo_tool> named = wexo_tool_from_raw(item.row_id);
    return c && named && c->palettes().current_tool() == *named;
  };
  t["x_select_tool_menu:"] = std::move(tool);
  return t;
}

}  // namespace brenlow
