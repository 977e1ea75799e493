/*
 * Answers questions about the vector engine's selection and undo names by passing each one to the
 * engine and copying the reply into the caller's variable. Each method here locks the weak pointer
 * first and holds the strong one until it returns, so the engine cannot be destroyed in the middle
 * of a query. The returned bool says whether there was an engine to ask, not what it answered. On
 * false the out parameters keep what the caller put there; they are written without a null test,
 * so they must point to real storage.
 */
#include "Brenlow/models/window-controller/WexoEngineSelectionQueries.h"

#include "Brenlow/models/engine/WexoSkiaHatchCommands.h"

namespace brenlow {

// With no out parameter, true means only that the engine was told to sync.
bool WexoEngineSelectionQueries::sync_selection_color() {
  std::shared_ptr<WexoSkiaEngine> engine = engine_.lock();
  if (!engine) return false;
  engine->js_sync_selection_color_a();
  return true;
}

// True with *out false is the engine saying no; false is no answer at all.
bool WexoEngineSelectionQueries::can_outline_stroke(bool* out) {
  std::shared_ptr<WexoSkiaEngine> engine = engine_.lock();
  if (!engine) return false;
  *out = engine->js_can_outline_stroke_a();
  return true;
}

// This question is put through a temporary WexoSkiaHatchCommands built around the locked engine,
// not to the engine directly.
bool WexoEngineSelectionQueries::can_reset_bounding_box(bool* out) {
  std::shared_ptr<WexoSkiaEngine> engine = engine_.lock();
  if (!engine) return false;
  *out = WexoSkiaHatchCommands(engine).js_can_reset_bounding_box_a();
  return true;
}

bool WexoEngineSelectionQueries::pathfinder_operands(WexoPathfinderOperands* out) {
  std::shared_ptr<WexoSkiaEngine> engine = engine_.lock();
  if (!engine) return false;
  // The reply is copied into the caller's own type by position, so total, boolable and expanded
  // must stay in the order that type expects.
  const WexoSkiaEngine::PathfinderOperands operands = engine->js_pathfinder_operands_a();
  *out = {operands.total, operands.boolable, operands.expanded};
  return true;
}

bool WexoEngineSelectionQueries::clip_caps(WexoMakeReleaseCaps* out) {
  std::shared_ptr<WexoSkiaEngine> engine = engine_.lock();
  if (!engine) return false;
  // The engine has separate types for clip and crop-mark replies, but both end up in
  // WexoMakeReleaseCaps, hence the copy of the two fields.
  const WexoSkiaEngine::ClipCaps caps = engine->js_clip_caps_a();
  *out = {caps.make, caps.release};
  return true;
}

bool WexoEngineSelectionQueries::blend_colors_caps(WexoBlendColorsCaps* out) {
  std::shared_ptr<WexoSkiaEngine> engine = engine_.lock();
  if (!engine) return false;
  const WexoSkiaEngine::BlendColorsCaps caps = engine->js_blend_colors_caps_a();
  *out = {caps.front_back, caps.horizontal, caps.vertical};
  return true;
}

bool WexoEngineSelectionQueries::blend_caps(WexoBlendCaps* out) {
  std::shared_ptr<WexoSkiaEngine> engine = engine_.lock();
  if (!engine) return false;
  const WexoSkiaEngine::BlendCaps caps = engine->js_blend_caps_a();
  *out = {caps.make, caps.release, caps.steps};
  return true;
}

bool WexoEngineSelectionQueries::crop_marks_caps(WexoMakeReleaseCaps* out) {
  std::shared_ptr<WexoSkiaEngine> engine = engine_.lock();
  if (!engine) return false;
  const WexoSkiaEngine::CropMarkCaps caps = engine->js_crop_marks_caps_a();
  *out = {caps.make, caps.release};
  return true;
}

bool WexoEngineSelectionQueries::can_expand_appearance(bool* out) {
  std::shared_ptr<WexoSkiaEngine> engine = engine_.lock();
  if (!engine) return false;
  *out = engine->js_can_expand_appearance_a();
  return true;
}

bool WexoEngineSelectionQueries::can_flatten_transparency(bool* out) {
  std::shared_ptr<WexoSkiaEngine> engine = engine_.lock();
  if (!engine) return false;
  *out = engine->js_can_flatten_transparency_a();
  return true;
}

// There are two kinds of absence: false means no engine, while true with an empty optional means
// the engine named no target.
bool WexoEngineSelectionQueries::mosaic_target(std::optional<WexoSize>* out) {
  std::shared_ptr<WexoSkiaEngine> engine = engine_.lock();
  if (!engine) return false;
  const std::optional<WexoSkiaEngine::MosaicTarget> target = engine->js_mosaic_target_a();
  *out = target ? std::optional<WexoSize>(WexoSize{target->width, target->height}) : std::nullopt;
  return true;
}

bool WexoEngineSelectionQueries::selection_is_text_on_path(bool* out) {
  std::shared_ptr<WexoSkiaEngine> engine = engine_.lock();
  if (!engine) return false;
  *out = engine->js_selection_is_text_on_path_a();
  return true;
}

bool WexoEngineSelectionQueries::mesh_seed_fill(std::string* out) {
  std::shared_ptr<WexoSkiaEngine> engine = engine_.lock();
  if (!engine) return false;
  *out = engine->js_mesh_seed_fill_a();
  return true;
}

bool WexoEngineSelectionQueries::undo_names(std::string* undo, std::string* redo) {
  std::shared_ptr<WexoSkiaEngine> engine = engine_.lock();
  if (!engine) return false;
  // Not const, so both strings can be moved out of this local copy. Either both names are written
  // or neither is.
  WexoSkiaEngine::UndoNames names = engine->js_get_undo_names_a();
  *undo = std::move(names.undo);
  *redo = std::move(names.redo);
  return true;
}

}  // namespace brenlow
