/*
 * Decides from plain canvas and selection facts whether a point-editing menu row is enabled and
 * whether it acts on anchors.
 */
#include "Brenlow/models/window-controller/WexoPointEditRules.h"

namespace brenlow {

std::optional<bool> point_edit_row_enabled(std::string_view action, const WexoPathEditFacts& canvas,
                                           bool has_vector_selection, const std::optional<std::string>& tag_name) {
  const bool editing = canvas.canvas && canvas.active;
  if (action == "x_object_average") return canvas.canvas && canvas.selected_count > 1;
  if (action == "x_reorient_path") return canvas.canvas && canvas.reorient_target_seg >= 0;
  if (action == "x_round_selected_corners") return editing;
  // While editing, both conditions on the anchors must hold; otherwise a vector selection is
  // enough.
  if (action == "x_object_join") return editing ? canvas.selected_count == 2 && canvas.joinable : has_vector_selection;
  if (action == "x_smooth_path") {
    if (editing) return canvas.selected_count > 0;
    // A missing tag name equals neither word, so the row is off.
    return tag_name == "path" || tag_name == "edit_path";
  }
  // No value, unlike false, leaves the row to other rules.
  return std::nullopt;
}

bool point_edit_row_acts_on_anchors(std::string_view action, const WexoPathEditFacts& canvas) {
  if (action == "x_object_average" || action == "x_reorient_path" || action == "x_round_selected_corners")
    return true;
  return (action == "x_object_join" || action == "x_smooth_path") && canvas.canvas && canvas.active;
}

}  // namespace brenlow
