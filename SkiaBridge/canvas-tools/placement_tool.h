#pragma once

// The canvas side of a pending smart-object placement: the placed box is
// outlined over the raster frame until a click or Return confirms it (one
// step "Place") or Escape cancels it. It stands in for the current tool
// while the placement waits and hands the canvas back when it ends.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "SkiaBridge/canvas-tools/canvas_tool.h"

namespace skiabridge {

class WexoDivuzModel;

class PlacementTool final : public CanvasTool {
 public:
  // `ended` runs once the placement is confirmed or cancelled; `report`
  // receives the sentence of a confirmation that failed.
  PlacementTool(ToolCanvas& canvas, std::weak_ptr<WexoDivuzModel> model, std::uint64_t layerId,
                std::function<void()> ended, std::function<void(const std::string&)> report);

  bool pointerDown(const ToolPointer&) override;
  // Another tool is chosen: what was placed stays, confirmed.
  bool cancel() override;
  void drawOverlay(cairo_t* cr, const cairo_matrix_t& camera) override;
  std::string_view cursor() const override { return "arrow"; }

  // True when the placement was still pending.
  bool confirm();
  bool abandon();
  std::uint64_t layerId() const { return layerId_; }

 private:
  void end();

  std::weak_ptr<WexoDivuzModel> model_;
  std::uint64_t layerId_ = 0;
  std::function<void()> ended_;
  std::function<void(const std::string&)> report_;
  bool done_ = false;
};

}  // namespace skiabridge
