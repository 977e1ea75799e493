#include "Brenlow/models/window-controller/WexoEngineSelectionQueries.h"

namespace brenlow {

bool WexoEngineSelectionQueries::sync_selection_color() {
  std::shared_ptr<WexoSkiaEngine> engine = engine_.lock();
  if (!engine) return false;
  engine->js_sync_selection_color_a();
  return true;
}

bool WexoEngineSelectionQueries::can_outline_stroke(bool* out) {
  std::shared_ptr<WexoSkiaEngine> engine = engine_.lock();
  if (!engine) return false;
  *out = engine->js_can_outline_stroke_a();
  return true;
}

bool WexoEngineSelectionQueries::pathfinder_operands(WexoPathfinderOperands* out) {
  std::shared_ptr<WexoSkiaEngine> engine = engine_.lock();
  if (!engine) return false;
  const WexoSkiaEngine::PathfinderOperands operands = engine->js_pathfinder_operands_a();
  *out = {operands.total, operands.boolable, operands.expanded};
  return true;
}

bool WexoEngineSelectionQueries::clip_caps(WexoMakeReleaseCaps* out) {
  std::shared_ptr<WexoSkiaEngine> engine = engine_.lock();
  if (!engine) return false;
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

bool WexoEngineSelectionQueries::mesh_seed_fill(std::string* out) {
  std::shared_ptr<WexoSkiaEngine> engine = engine_.lock();
  if (!engine) return false;
  *out = engine->js_mesh_seed_fill_a();
  return true;
}

bool WexoEngineSelectionQueries::undo_names(std::string* undo, std::string* redo) {
  std::shared_ptr<WexoSkiaEngine> engine = engine_.lock();
  if (!engine) return false;
  WexoSkiaEngine::UndoNames names = engine->js_get_undo_names_a();
  *undo = std::move(names.undo);
  *redo = std::move(names.redo);
  return true;
}

}  // namespace brenlow
