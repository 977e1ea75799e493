#pragma once

// What the window controller asks the vector engine about the current
// selection to enable the selection-dependent menu commands. Each query
// answers false when the engine cannot answer; the caller then keeps the
// defaults. Main thread only.

#include <optional>
#include <string>

#include "Brenlow/models/geometry/WexoRect.h"

namespace brenlow {

struct WexoPathfinderOperands {
  long long total = 0;
  long long boolable = 0;
  bool expanded = false;
};

struct WexoMakeReleaseCaps {
  bool make = false;
  bool release = false;
};

struct WexoBlendCaps {
  bool make = false;
  bool release = false;
  // -1 when no blend is selected.
  long long steps = -1;
};

struct WexoBlendColorsCaps {
  bool front_back = false;
  bool horizontal = false;
  bool vertical = false;
};

class WexoSelectionQueries {
 public:
  virtual ~WexoSelectionQueries() = default;
  // Re-reads the selection's paint; the engine may describe the selection
  // again, which reaches the controller as a new selection report.
  virtual bool sync_selection_color() = 0;
  virtual bool can_outline_stroke(bool* out) = 0;
  virtual bool can_reset_bounding_box(bool* out) = 0;
  virtual bool pathfinder_operands(WexoPathfinderOperands* out) = 0;
  virtual bool clip_caps(WexoMakeReleaseCaps* out) = 0;
  virtual bool blend_caps(WexoBlendCaps* out) = 0;
  virtual bool blend_colors_caps(WexoBlendColorsCaps* out) = 0;
  virtual bool crop_marks_caps(WexoMakeReleaseCaps* out) = 0;
  virtual bool can_expand_appearance(bool* out) = 0;
  virtual bool can_flatten_transparency(bool* out) = 0;
  // The fill Create Gradient Mesh would start from; empty when unavailable.
  virtual bool mesh_seed_fill(std::string* out) = 0;
  // The Object Mosaic target's size; none when unavailable.
  virtual bool mosaic_target(std::optional<WexoSize>* out) = 0;
  virtual bool selection_is_area_text(bool* out) = 0;
  virtual bool selection_is_text_on_path(bool* out) = 0;
  // The undo and redo step labels.
  virtual bool undo_names(std::string* undo, std::string* redo) = 0;
};

// The text capabilities the canvas reports for its selection; all false
// without a canvas.
struct WexoCanvasTextCaps {
  bool thread_create = false;
  bool thread_release = false;
  bool thread_remove = false;
  bool fit_rect_to_text = false;
  bool fit_headline = false;
  bool wrap_make = false;
  bool wrap_release = false;
};

}  // namespace brenlow
