#pragma once

// The scissors ("scissor"): a click within 10 view points of an outline cuts
// it there, a closed one opening, an open one splitting in two, a shape
// turning into a path first; one "Cut path" step each. The outline under
// the pointer shows with its anchors and where the cut would fall. After a
// cut the pieces are locked: later clicks cut only them, until a click
// misses them, Escape, or another tool.

#include <cstdint>
#include <vector>

#include "SkiaBridge/canvas-tools/canvas_tool.h"
#include "SkiaBridge/canvas-tools/tool_roles.h"
#include "SkiaBridge/canvas-tools/tool_picking.h"

namespace skiabridge {

class ScissorTool : public CanvasTool {
 public:
  explicit ScissorTool(ToolRoles canvas) : CanvasTool(canvas) {}

  bool pointerDown(const ToolPointer& pointer) override;
  void hover(const ToolPointer& pointer) override;
  void pointerExited() override;
  bool cancel() override;
  bool gestureOpen() const override { return lockActive(); }
  void finishKey() override;
  void drawOverlay(cairo_t* cr, const cairo_matrix_t& camera) override;

  const ScissorTarget& hovered() const { return hover_; }
  // The pieces of the last cut still in the scene; empty when unlocked.
  bool lockActive() const;
  const std::vector<std::uint64_t>& locked() const { return lock_; }

 private:
  void refreshHover(WexoPoint world);

  ScissorTarget hover_;
  mutable std::vector<std::uint64_t> lock_;
};

}  // namespace skiabridge
