#pragma once

// The canvas side of a pending smart-object placement: the placed box shows
// with eight handles that move it and scale it (corners keep the
// proportions, Shift frees them) until a press outside it, a double click
// on it or Return confirms it (one step "Place") or Escape cancels it. It
// stands in for the current tool while the placement waits and hands the
// canvas back when it ends.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "SkiaBridge/canvas-tools/canvas_tool.h"
#include "SkiaBridge/canvas-tools/raster_free_transform.h"

namespace skiabridge {

class RasterSession;

// The placement's bounds in document pixels: the content's corners mapped
// by its matrix (a turned placement shows its axis-aligned bounds).
bool placement_box(const RasterSession& model, std::uint64_t layerId, RasterTransformBox* out);
// The placement becomes the axis-aligned box (turn and skew dropped).
bool set_placement_box(RasterSession& model, std::uint64_t layerId, const RasterTransformBox& box);
// Moves and scales the placement so that its bounds become `box`, keeping
// its turn and skew (a nudge, a typed value).
bool fit_placement_to_box(RasterSession& model, std::uint64_t layerId, const RasterTransformBox& box);
// The box after dragging `handle` (0-3 corners, 4-7 edge middles, 8 inside)
// from `press` to `pointer`, starting from `box`.
RasterTransformBox placement_drag_box(const RasterTransformBox& box, std::int32_t handle, WexoPoint press,
                                      WexoPoint pointer, bool shift);

class PlacementTool final : public CanvasTool {
 public:
  // `ended` runs once the placement is confirmed or cancelled; `report`
  // receives the sentence of a confirmation that failed.
  PlacementTool(ToolRoles canvas, std::weak_ptr<RasterSession> model, std::uint64_t layerId,
                std::function<void()> ended, std::function<void(const std::string&)> report);

  bool pointerDown(const ToolPointer&) override;
  void pointerDragged(const ToolPointer&) override;
  void pointerUp(const ToolPointer&) override;
  // Another tool is chosen: what was placed stays, confirmed.
  bool cancel() override;
  void drawOverlay(cairo_t* cr, const cairo_matrix_t& camera) override;
  std::string_view cursor() const override { return "arrow"; }

  // True when the placement was still pending.
  bool confirm();
  bool abandon();
  std::uint64_t layerId() const { return layerId_; }
  std::int32_t handle() const { return handle_; }
  // The handle under a press: corners and edge middles within 10 view
  // points, 8 inside the box, -1 outside.
  std::int32_t handleAt(const ToolPointer& pointer) const;

 private:
  void end();

  std::weak_ptr<RasterSession> model_;
  std::uint64_t layerId_ = 0;
  std::function<void()> ended_;
  std::function<void(const std::string&)> report_;
  bool done_ = false;
  std::int32_t handle_ = -1;
  RasterTransformBox pressBox_;
  WexoPoint press_;
};

}  // namespace skiabridge
