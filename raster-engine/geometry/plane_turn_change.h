#pragma once

// Undo of a flip or quarter turn of the whole document that holds no
// pixels: both are exact, so the planes are turned back instead of being
// kept. It moves the planes it lists (pixel layers with their twins, masks,
// alpha channels); bounds, canvas and the selection are the geometry
// record's.

#include <cstdint>
#include <string>
#include <vector>

#include "raster-engine/history/raster_change.h"

namespace photodoc {
class PixelLayer;
}  // namespace photodoc

namespace photodoc::geometry_ops {

class PlaneTurnChange : public RasterChange {
 public:
  // tenths 900, -900 or 1800 with no flip, or 0 with flip 1 (left-right)
  // or 2 (top-bottom).
  PlaneTurnChange(std::int32_t tenths, int flip) : tenths_(tenths), flip_(flip) {}

  // A layer whose twins turn with its proxies: without twins, or with
  // twins in line with them. Others are for the geometry record to hold.
  static bool turns_cleanly(const PixelLayer& layer);

  std::vector<std::uint64_t> layers;  // pixel layers whose planes move
  std::vector<std::uint64_t> masks;   // layers whose mask planes move
  std::size_t channels = 0;           // leading alpha channels that move

  // Moves every listed plane forward or back. On failure (memory for a
  // turned plane) nothing moves and a sentence is left.
  bool run(DivuzDocument& document, bool forward, std::string* error);

  void apply(DivuzDocument& document) override { run(document, true, nullptr); }
  void unapply(DivuzDocument& document) override { run(document, false, nullptr); }
  std::uint64_t payload_bytes() const override;
  void touched_layers(std::vector<std::uint64_t>& out) const override;
  const char* kind() const override { return "PlaneTurn"; }

 private:
  std::int32_t tenths_;
  int flip_;
};

}  // namespace photodoc::geometry_ops
