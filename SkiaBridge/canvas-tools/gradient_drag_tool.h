#pragma once

// The Gradient tool ("gradienttool") on vector art: the linear or radial
// gradient painting the first selected object shows its handles; dragging
// one moves it with a live preview (Shift keeps a linear end to 45 degree
// steps), a press off the handles draws a new axis, and on an object
// without a gradient a drag draws a new linear one from its colour to
// white, across all selected shapes when there are several. The release
// commits one "Gradient Tool" step; a press without a drag commits nothing.
// Handles sit where the object draws them: through its whole world matrix.

#include <cstdint>
#include <string>
#include <vector>

#include "SkiaBridge/canvas-tools/canvas_tool.h"
#include "vector-engine/effects/gradient_tool.h"
#include "vector-engine/geometry/mat3.h"

namespace svgscene {
class Scene;
struct Node;
}  // namespace svgscene

namespace skiabridge {

class GradientTool : public CanvasTool {
 public:
  explicit GradientTool(ToolRoles canvas) : CanvasTool(canvas) {}

  bool pointerDown(const ToolPointer& pointer) override;
  void pointerDragged(const ToolPointer& pointer) override;
  void pointerUp(const ToolPointer& pointer) override;
  bool cancel() override;
  void drawOverlay(cairo_t* cr, const cairo_matrix_t& camera) override;

  bool active() const { return active_; }
  bool creating() const { return create_; }
  // The handle being dragged: "p1", "p2", "c", "r" or "f".
  const std::string& key() const { return key_; }

 private:
  struct Space;
  void reset();
  bool space(const svgscene::Scene& scene, std::uint64_t element, bool user, Space* out) const;
  svgscene::GradientCoords editFor(const svgscene::Node& def, WexoPoint g, bool shift);

  bool active_ = false;
  bool create_ = false;
  bool fresh_ = false;
  bool haveP1_ = false;
  bool moved_ = false;
  bool focal_ = false;
  bool user_ = false;
  bool convert_ = false;
  bool stroke_ = false;
  int type_ = 0;
  std::uint64_t elem_ = 0;
  std::uint64_t def_ = 0;
  std::string key_;
  std::string startColour_;
  WexoPoint start_, p1_, cur_;
  std::vector<std::uint64_t> targets_;
};

}  // namespace skiabridge
