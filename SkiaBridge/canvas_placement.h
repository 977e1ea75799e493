#pragma once

// A pending smart-object placement on the raster canvas: the placement tool
// stands in for the current tool until it is confirmed or cancelled. Main
// thread only.

#include <cstdint>
#include <functional>
#include <string>

namespace skiabridge {

class WexoSkiaView;

class CanvasPlacement {
 public:
  // Swaps the view's current tool and cursor while a placement runs.
  explicit CanvasPlacement(WexoSkiaView& view) : view_(view) {}
  CanvasPlacement(const CanvasPlacement&) = delete;
  CanvasPlacement& operator=(const CanvasPlacement&) = delete;

  // A pending smart-object placement of the bound model is outlined and
  // waits for a click or Return (confirm) or Escape (cancel); false when
  // the layer is not the model's pending placement. `report` receives the
  // sentence of a confirmation that failed.
  bool begin(std::uint64_t layerId, std::function<void(const std::string&)> report = {});
  bool active() const;
  // Confirms or cancels the placement under way; false when none is.
  bool end(bool confirm);

 private:
  WexoSkiaView& view_;
};

}  // namespace skiabridge
