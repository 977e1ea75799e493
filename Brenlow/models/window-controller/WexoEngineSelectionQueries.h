#pragma once

// The native vector engine in the window controller's selection-query seat.
// It holds the engine weakly; a query whose master selector is not built
// yet, or an engine that is gone, answers false and the caller keeps its
// defaults. Main thread only.

#include <memory>

#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/models/window-controller/WexoSelectionQueries.h"

namespace brenlow {

class WexoEngineSelectionQueries : public WexoSelectionQueries {
 public:
  explicit WexoEngineSelectionQueries(std::weak_ptr<WexoSkiaEngine> engine) : engine_(std::move(engine)) {}

  bool sync_selection_color() override;
  bool can_outline_stroke(bool* out) override;
  bool can_reset_bounding_box(bool* out) override;
  bool pathfinder_operands(WexoPathfinderOperands* out) override;
  bool clip_caps(WexoMakeReleaseCaps* out) override;
  bool blend_caps(WexoBlendCaps* out) override;
  bool blend_colors_caps(WexoBlendColorsCaps* out) override;
  bool crop_marks_caps(WexoMakeReleaseCaps* out) override;
  bool can_expand_appearance(bool* out) override;
  bool can_flatten_transparency(bool* out) override;
  bool mesh_seed_fill(std::string* out) override;
  bool mosaic_target(std::optional<WexoSize>* out) override;
  bool selection_is_area_text(bool*) override { return false; }
  bool selection_is_text_on_path(bool* out) override;
  bool undo_names(std::string* undo, std::string* redo) override;

 private:
  std::weak_ptr<WexoSkiaEngine> engine_;
};

}  // namespace brenlow
