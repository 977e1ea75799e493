#pragma once

// The availability flags of the selection-dependent vector menu commands,
// as the menu validation reads them. A flag keeps its value until the next
// refresh. Main thread only.

#include <optional>
#include <string>

#include "Brenlow/models/window-controller/WexoSelectionQueries.h"

namespace brenlow {

struct WexoMenuAvailability {
  bool outline_stroke_available = false;
  bool reset_bounding_box_available = false;
  long long pathfinder_operand_total = 0;
  long long pathfinder_operand_boolable = 0;
  bool pathfinder_operand_expanded = false;
  bool clip_make_available = false;
  bool clip_release_available = false;
  bool blend_make_available = false;
  bool blend_release_available = false;
  long long blend_selected_steps = -1;
  bool blend_colors_front_back_available = false;
  bool blend_colors_horizontal_available = false;
  bool blend_colors_vertical_available = false;
  bool crop_marks_make_available = false;
  bool crop_marks_release_available = false;
  bool expand_appearance_available = false;
  bool flatten_transparency_available = false;
  std::string create_gradient_mesh_seed;
  std::optional<WexoSize> object_mosaic_size;
  bool area_type_options_available = false;
  bool type_on_path_options_available = false;
  bool text_thread_create_available = false;
  bool text_thread_release_available = false;
  bool text_thread_remove_available = false;
  bool text_wrap_make_available = false;
  bool text_wrap_release_available = false;
  bool fit_rect_to_text_available = false;
  bool fit_headline_available = false;

  bool operator==(const WexoMenuAvailability&) const = default;

  bool create_gradient_mesh_available() const { return !create_gradient_mesh_seed.empty(); }
  bool object_mosaic_available() const { return object_mosaic_size.has_value(); }

  // Nothing is selected: every selection flag falls to its default. The
  // crop-mark release flag is left to its own query.
  void reset_without_selection();
  // Asks `engine` (none: every answer is the default) query by query, in
  // menu-table order; a query that fails stores its defaults.
  void store_engine_answers(WexoSelectionQueries* engine);
  void store_crop_marks(WexoSelectionQueries* engine);
  void store_canvas_caps(const WexoCanvasTextCaps& caps);
};

}  // namespace brenlow
