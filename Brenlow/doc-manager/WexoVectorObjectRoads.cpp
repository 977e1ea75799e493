/*
 * Connects the Object menu to the vector engine of the window that a menu's widget belongs to. The
 * command table finds that window anew on each call, asks canRun whether a row is enabled, and
 * passes a chosen row either to run or to openDialog. Enabling relies mostly on the info panel's
 * selection and the flags kept by the selection refresh, while point editing rows consult the
 * canvas. The join and smooth rows try the active point edit first and fall back to the engine.
 */
#include "Brenlow/doc-manager/WexoVectorObjectRoads.h"

#include <algorithm>

#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowTools.h"
#include "Brenlow/doc-manager/WexoWindowVector.h"
#include "Brenlow/doc-manager/WexoWindowDialogs.h"
#include "Brenlow/doc-manager/WexoWindowPalettes.h"
#include "Brenlow/doc-manager/WexoWindowRoads.h"
#include "Brenlow/models/window-state/SVGInfoPanelVM.h"
#include "Brenlow/doc-manager/WexoSelectionRefresh.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/models/engine/WexoSkiaHatchCommands.h"
#include "Brenlow/models/menus/WexoMainMenuModel.h"
#include "Brenlow/models/window-controller/WexoMenuAvailability.h"
#include "Brenlow/models/window-controller/WexoPointEditRules.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/canvas-tools/path_edit_gesture.h"
#include "SkiaBridge/vector-facade/path_edits.h"
#include "platform/user_defaults.h"

namespace brenlow {

namespace {

// The actions this job answers, in Object menu order.
constexpr std::string_view kObjectActions[] = {
    "x_bring_to_front", "x_bring_forward",    "x_send_backward",   "x_send_to_back",      "x_group",
    "x_ungroup",        "x_convert_to_path",  "x_lock_selection",  "x_unlock_all",        "x_hide_selection",
    "x_show_all",       "x_expand_appearance", "x_object_join",    "x_compound_make",     "x_compound_release",
    "x_blend_make",     "x_blend_release",    "x_mask_make",       "x_mask_release",      "x_crop_marks_make",
    "x_crop_marks_release", "x_pathfinder:", "x_smooth_path", "x_transform_again", "x_transform_again_copy",
    "x_add_anchor_points", "x_subdivide_path", "x_pathfinder_ex:", "x_reset_bounding_box", "x_reorient_path",
};

// The rows that ask for their settings first.
constexpr std::string_view kDialogActions[] = {
    "x_filter_round_corners", "x_rasterize",           "x_expand",      "x_flatten_transparency",
    "x_create_gradient_mesh", "x_filter_object_mosaic", "x_blend_options",
    "x_round_selected_corners", "x_object_average",
};

// These five names go to js_pathfinder_a; another variant of the same menu row, such as "divide",
// goes to js_pathfinder_ex_a.
bool is_boolean_op(std::string_view op) {
  return op == "unite" || op == "subtract" || op == "intersect" || op == "exclude" || op == "subtract_back";
}

}  // namespace

// Null unless the window holds a vector document and no raster one. The other methods treat null
// as "these rows do not apply here", so it must be tested before use.
WexoSkiaEngine* WexoVectorObjectRoads::engine() const {
  return manager_.has_vector_document() && !manager_.has_raster_document() ? &manager_.vector().native_engine()
                                                                           : nullptr;
}

// Reads the info panel's view of the selection rather than the engine's, and answers false while
// the panel has no data.
bool WexoVectorObjectRoads::hasSelection() const {
  if (!engine()) return false;
  const std::optional<SVGSelectedPanel>& panel = manager_.palettes().svg_info_panel_sui_vm()->svg_panel();
  return panel && panel->has_selection;
}

// A single group among several selected elements is enough: a path selected together with a "g"
// answers true. The SVG link element "a" counts as well, because it can contain other elements
// just as "g" does.
bool WexoVectorObjectRoads::selectionIsGroup() const {
  if (!hasSelection()) return false;
  const SVGSelectedPanel& panel = *manager_.palettes().svg_info_panel_sui_vm()->svg_panel();
  const auto grouping = [](const std::optional<std::string>& tag) { return tag == "g" || tag == "a"; };
  return grouping(panel.tagName) ||
         std::any_of(panel.svgMultiElements.begin(), panel.svgMultiElements.end(),
                     [&](const SVGElement& element) { return grouping(element.tag); });
}

// Zero, a negative number or a missing setting gives 8, and larger values stop at 256. A stored 20
// stays 20, and 300 becomes 256.
std::int64_t WexoVectorObjectRoads::blendSteps() {
  const std::int64_t stored = platform::UserDefaults::shared().get_int_reading("wexo_blend_steps", 0);
  return stored <= 0 ? 8 : std::min<std::int64_t>(stored, 256);
}

// The order of the tests matters. Rows that work without a selection, or that have their own rules
// about one, are answered before the general selection test; below it each test may assume a
// selection. A row without a test of its own, such as x_group or x_rasterize, is enabled by the
// selection alone.
bool WexoVectorObjectRoads::canRun(std::string_view action, std::string_view variant) const {
  WexoSkiaEngine* e = engine();
  if (!e) return false;
  // These stay enabled without a selection: two act on objects that need not be selected, and the
  // blend dialog can still store a default step count.
  if (action == "x_show_all" || action == "x_unlock_all" || action == "x_blend_options") return true;
  // Join and smooth can also act on whole objects, so the rule is given the selected element's
  // tag. When the rule has no answer, the row is disabled.
  if (action == "x_object_join" || action == "x_smooth_path") {
    const std::optional<SVGSelectedPanel>& panel = manager_.palettes().svg_info_panel_sui_vm()->svg_panel();
    return point_edit_row_enabled(action, pathEditFacts(), hasSelection(), panel ? panel->tagName : std::nullopt)
        .value_or(false);
  }
  // These rows act on edited points only, so no tag is passed.
  if (action == "x_round_selected_corners" || action == "x_object_average" || action == "x_reorient_path") {
    return point_edit_row_enabled(action, pathEditFacts(), hasSelection(), std::nullopt).value_or(false);
  }
  if (action == "x_ungroup") return selectionIsGroup();
  // The commands that need more than a selection read the flags the
  // selection refresh keeps, so a menu opens without asking the engine.
  const WexoMenuAvailability& a = manager_.tools().selection_refresh().availability();
  // Asked before the selection test, because releasing crop marks concerns the document and not
  // the selected objects.
  if (action == "x_crop_marks_release") return a.crop_marks_release_available;
  if (!hasSelection()) return false;
  if (action == "x_blend_make") return a.blend_make_available;
  if (action == "x_blend_release") return a.blend_release_available;
  if (action == "x_crop_marks_make") return a.crop_marks_make_available;
  if (action == "x_mask_make") return a.clip_make_available;
  if (action == "x_mask_release") return a.clip_release_available;
  if (action == "x_expand_appearance") return a.expand_appearance_available;
  if (action == "x_reset_bounding_box") return a.reset_bounding_box_available;
  // Only paths and basic shapes other than lines have segments to split.
  if (action == "x_subdivide_path") {
    // Unlike the flags around it, this is asked of the model each time, with the master's own
    // selection.
    return e->native_model->pathEdits().canSubdividePaths(e->native_model->masterSelectionNids());
  }
  if (action == "x_flatten_transparency") return a.flatten_transparency_available;
  if (action == "x_create_gradient_mesh") return a.create_gradient_mesh_available();
  if (action == "x_filter_object_mosaic") return a.object_mosaic_available();
  // Without a remembered transform a repeat has nothing to repeat; the
  // copy then duplicates in place, which still acts.
  if (action == "x_transform_again") return e->last_transform.has_value();
  if (action == "x_pathfinder:" || action == "x_pathfinder_ex:") {
    // Every operand must be usable and there must be at least two. Three selected with two usable
    // disables the row; three of three enables it, except for "divide", which takes exactly two.
    if (a.pathfinder_operand_total < 2 || a.pathfinder_operand_total != a.pathfinder_operand_boolable) return false;
    return variant != "divide" || a.pathfinder_operand_total == 2;
  }
  return hasSelection();
}

// Gathers what the point editing rules need in one value, or a default one when the window has no
// canvas. The values in the braces follow the field order of WexoPathEditFacts, so reordering
// those fields would silently change their meaning.
WexoPathEditFacts WexoVectorObjectRoads::pathEditFacts() const {
  skiabridge::WexoSkiaView* view = manager_.canvas();
  if (!view) return {};
  const skiabridge::PathEditReport report = view->pathEditState();
  const skiabridge::PathEditGesture* edit = pathEdit();
  return {true, report.active, report.selectedCount, report.reorientTargetSeg, edit && edit->canJoin()};
}

// Null when there is no canvas, when the current tool is not a CanvasTool, or when no point edit
// is active. Tool and edit state can change between turns, so callers fetch the gesture when they
// need it and do not store it.
skiabridge::PathEditGesture* WexoVectorObjectRoads::pathEdit() const {
  skiabridge::WexoSkiaView* view = manager_.canvas();
  skiabridge::CanvasTool* tool = view ? view->toolAs<skiabridge::CanvasTool>() : nullptr;
  return tool && tool->pathEdit().active ? tool->pathEditing() : nullptr;
}

void WexoVectorObjectRoads::refuse(const char* sentence) { manager_.dialogs().present_error(sentence); }

// Carries out one row without asking canRun again; only the engine is checked. An action that
// matches no branch does nothing, and that includes the dialog rows, which menuCommands sends to
// openDialog.
void WexoVectorObjectRoads::run(std::string_view action, std::string_view variant) {
  WexoSkiaEngine* e = engine();
  if (!e) return;
  if (action == "x_bring_to_front") {
    e->js_z_order_a("top");
  } else if (action == "x_bring_forward") {
    e->js_z_order_a("up");
  } else if (action == "x_send_backward") {
    e->js_z_order_a("down");
  } else if (action == "x_send_to_back") {
    e->js_z_order_a("bottom");
  } else if (action == "x_group") {
    e->js_group_a();
  } else if (action == "x_ungroup") {
    e->js_ungroup_a();
  } else if (action == "x_convert_to_path") {
    e->js_convert_to_path_a();
  } else if (action == "x_lock_selection") {
    e->js_lock_selection_a();
  } else if (action == "x_unlock_all") {
    e->js_unlock_all_a();
  } else if (action == "x_hide_selection") {
    e->js_hide_selection_a();
  } else if (action == "x_show_all") {
    e->js_show_all_a();
  } else if (action == "x_expand_appearance") {
    e->js_expand_appearance_a();
  } else if (action == "x_object_join") {
    // While points are edited the canvas joins the selected ends itself.
    skiabridge::PathEditGesture* edit = pathEdit();
    // join is tried first, and a false answer from it falls through to the engine's join of whole
    // objects. Smooth below works the same way, whereas reorient has no such fallback.
    if (!edit || !edit->join()) e->js_path_join_a();
  } else if (action == "x_smooth_path") {
    skiabridge::PathEditGesture* edit = pathEdit();
    if (!edit || !edit->smooth()) e->js_smooth_path_a();
  } else if (action == "x_reorient_path") {
    if (skiabridge::PathEditGesture* edit = pathEdit()) edit->reorient();
  } else if (action == "x_compound_make") {
    e->js_compound_make_a();
  } else if (action == "x_compound_release") {
    e->js_compound_release_a();
  } else if (action == "x_blend_make") {
    // The step count is read at the moment of blending, so the latest value from the Blend Options
    // dialog applies.
    if (e->js_blend_make_a(blendSteps()) <= 0) refuse("Blend: select at least two shapes or paths to blend between.");
  } else if (action == "x_blend_release") {
    if (e->js_blend_release_a() <= 0) refuse("Release Blend: select a blend to release.");
  } else if (action == "x_mask_make") {
    e->js_clip_make_a();
  } else if (action == "x_mask_release") {
    e->js_clip_release_a();
  } else if (action == "x_crop_marks_make") {
    if (!e->js_crop_marks_make_a()) refuse("Crop Marks: select the artwork the marks should frame.");
  } else if (action == "x_crop_marks_release") {
    if (!e->js_crop_marks_release_a()) refuse("Release Crop Marks: this document has no crop marks.");
  } else if (action == "x_transform_again") {
    e->js_transform_again_a();
  } else if (action == "x_transform_again_copy") {
    e->js_transform_again_copy_a();
  } else if (action == "x_add_anchor_points") {
    e->js_add_anchor_points_a();
  } else if (action == "x_subdivide_path") {
    e->js_subdivide_path_a();
  } else if (action == "x_reset_bounding_box") {
    WexoSkiaHatchCommands(manager_.vector().skia_engine()).js_reset_bounding_box_a();
  } else if (action == "x_pathfinder_ex:") {
    if (!variant.empty()) e->js_pathfinder_ex_a(variant);
  } else if (action == "x_pathfinder:") {
    if (is_boolean_op(variant)) {
      e->js_pathfinder_a(variant);
    } else {
      e->js_pathfinder_ex_a(variant);
    }
  }
}

// Builds the entries for both action lists. The callbacks capture no window, only the lookup and
// an action name that views a string literal, so the table may outlive the windows it serves.
WexoMenuRowCommands WexoVectorObjectRoads::menuCommands() {
  WexoMenuRowCommands t;
  // Finds the roads of the window that owns the widget, or null if there is no such window or it
  // holds no vector document. The run, enable and applies callbacks all go through it.
  const auto vector = [](QWidget* w) -> WexoVectorObjectRoads* {
    WexoWindowSession* c = document_controller(w);
    return c && c->roads().vector_object_roads().applies() ? &c->roads().vector_object_roads() : nullptr;
  };
  for (std::string_view action : kObjectActions) {
    // The item's row_id is passed on as the variant, which is how one "x_pathfinder:" entry serves
    // several operations.
    t[action] = {[vector, action](WexoMenuBuilder&, const WexoMenuBarItem& item, QWidget* w) {
                   if (WexoVectorObjectRoads* roads = vector(w)) roads->run(action, item.row_id);
                 },
                 [vector, action](const WexoMenuBarItem& item, QWidget* w) {
                   WexoVectorObjectRoads* roads = vector(w);
                   return roads && roads->canRun(action, item.row_id);
                 },
                 nullptr, [vector](QWidget* w) { return vector(w) != nullptr; }};
  }
  // Same shape as the loop above, but choosing the row opens its dialog. An action must stand in
  // one list only, since the assignment here would replace the entry made earlier.
  for (std::string_view action : kDialogActions) {
    t[action] = {[vector, action](WexoMenuBuilder&, const WexoMenuBarItem&, QWidget* w) {
                   if (WexoVectorObjectRoads* roads = vector(w)) roads->openDialog(action);
                 },
                 [vector, action](const WexoMenuBarItem& item, QWidget* w) {
                   WexoVectorObjectRoads* roads = vector(w);
                   return roads && roads->canRun(action, item.row_id);
                 },
                 nullptr, [vector](QWidget* w) { return vector(w) != nullptr; }};
  }
  return t;
}

}  // namespace brenlow
