/*
 * Fills the menu flags from two sources: a selection engine that may be absent, and a ready set of
 * canvas text answers. The two store passes write separate groups of fields, so neither overwrites
 * the other. The reset clears both groups but keeps the crop-mark release flag, which
 * store_crop_marks can refresh without the remaining queries.
 */
#include "Brenlow/models/window-controller/WexoMenuAvailability.h"

namespace brenlow {

namespace {

// Stores the engine's answer, or `T{}` when there is no engine or it
// cannot answer.
template <class T, class Query>
T ask(WexoSelectionQueries* engine, Query query, T fallback = T{}) {
  // The query writes into a local, so one that fails after a partial write still yields the
  // untouched fallback.
  T value = fallback;
  if (!engine || !(engine->*query)(&value)) return fallback;
  return value;
}

}  // namespace

void WexoMenuAvailability::reset_without_selection() {
  // Also the three flags that kept the last selection's values: the menu
  // validation reads them without a selection test of its own.
  WexoMenuAvailability none;
  // The assignment below replaces every field, so this flag is saved before it and put back after.
  // A field added to the struct is reset without further code here.
  bool crop_release = crop_marks_release_available;
  *this = none;
  crop_marks_release_available = crop_release;
}

void WexoMenuAvailability::store_engine_answers(WexoSelectionQueries* engine) {
  outline_stroke_available = ask<bool>(engine, &WexoSelectionQueries::can_outline_stroke);
  reset_bounding_box_available = ask<bool>(engine, &WexoSelectionQueries::can_reset_bounding_box);
  WexoPathfinderOperands operands = ask<WexoPathfinderOperands>(engine, &WexoSelectionQueries::pathfinder_operands);
  pathfinder_operand_total = operands.total;
  pathfinder_operand_boolable = operands.boolable;
  pathfinder_operand_expanded = operands.expanded;
  WexoMakeReleaseCaps clip = ask<WexoMakeReleaseCaps>(engine, &WexoSelectionQueries::clip_caps);
  clip_make_available = clip.make;
  clip_release_available = clip.release;
  WexoBlendCaps blend = ask<WexoBlendCaps>(engine, &WexoSelectionQueries::blend_caps);
  blend_make_available = blend.make;
  blend_release_available = blend.release;
  blend_selected_steps = blend.steps;
  WexoBlendColorsCaps colors = ask<WexoBlendColorsCaps>(engine, &WexoSelectionQueries::blend_colors_caps);
  blend_colors_front_back_available = colors.front_back;
  blend_colors_horizontal_available = colors.horizontal;
  blend_colors_vertical_available = colors.vertical;
  store_crop_marks(engine);
  expand_appearance_available = ask<bool>(engine, &WexoSelectionQueries::can_expand_appearance);
  flatten_transparency_available = ask<bool>(engine, &WexoSelectionQueries::can_flatten_transparency);
  // An empty string doubles as the unavailable state, since create_gradient_mesh_available tests
  // for it.
  create_gradient_mesh_seed = ask<std::string>(engine, &WexoSelectionQueries::mesh_seed_fill);
  // The answer type is itself optional: a failed query and a successful one without a target both
  // leave no size, and the mosaic command is then unavailable.
  object_mosaic_size = ask<std::optional<WexoSize>>(engine, &WexoSelectionQueries::mosaic_target);
  area_type_options_available = ask<bool>(engine, &WexoSelectionQueries::selection_is_area_text);
  type_on_path_options_available = ask<bool>(engine, &WexoSelectionQueries::selection_is_text_on_path);
}

void WexoMenuAvailability::store_crop_marks(WexoSelectionQueries* engine) {
  WexoMakeReleaseCaps crop = ask<WexoMakeReleaseCaps>(engine, &WexoSelectionQueries::crop_marks_caps);
  crop_marks_make_available = crop.make;
  crop_marks_release_available = crop.release;
}

void WexoMenuAvailability::store_canvas_caps(const WexoCanvasTextCaps& caps) {
  text_thread_create_available = caps.thread_create;
  text_thread_release_available = caps.thread_release;
  text_thread_remove_available = caps.thread_remove;
  fit_rect_to_text_available = caps.fit_rect_to_text;
  fit_headline_available = caps.fit_headline;
  text_wrap_make_available = caps.wrap_make;
  text_wrap_release_available = caps.wrap_release;
}

}  // namespace brenlow
