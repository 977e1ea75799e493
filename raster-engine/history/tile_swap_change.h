#pragma once

// Undo of pixel edits by exchanging 256 x 256 tiles. Before a command writes
// a plane, the record captures each tile it will touch, once; undo and redo
// then trade the held tiles with the plane's, flipping which state each holds.

#include <cstdint>
#include <set>
#include <tuple>
#include <vector>

#include "raster-engine/document/irect.h"
#include "raster-engine/history/edit_target.h"
#include "raster-engine/history/raster_change.h"

namespace photodoc {

// A tile by its grid position and the plane's frame origin at capture.
struct TileKey {
  std::int32_t tx = 0;
  std::int32_t ty = 0;
  std::int32_t frame_top = 0;
  std::int32_t frame_left = 0;
  bool operator<(const TileKey& o) const {
    return std::tie(tx, ty, frame_top, frame_left) < std::tie(o.tx, o.ty, o.frame_top, o.frame_left);
  }
};

struct SwapTile {
  std::int32_t tx = 0;
  std::int32_t ty = 0;
  IRect rect;                               // document coordinates at capture
  std::vector<std::uint8_t> samples;        // rect rows x cols, no padding
  std::vector<std::uint16_t> deep_samples;  // the 16-bit twin's, or empty
};

class TileSwapChange : public RasterChange {
 public:
  TileSwapChange(std::uint64_t layer_id, EditTarget target) : layer_id(layer_id), target(target) {}

  // Captures the tiles under `rect` (document coordinates) not held yet;
  // returns how many were added.
  std::uint64_t capture(DivuzDocument& document, const IRect& rect);
  bool has_tile(std::int32_t tx, std::int32_t ty, std::int32_t frame_top, std::int32_t frame_left) const;
  // The union of the tiles' rectangles.
  IRect tiles_bounds() const;
  // Trades the held tiles with the plane's: forwards for apply, backwards for unapply.
  void swap(DivuzDocument& document, bool backwards);

  void apply(DivuzDocument& document) override { swap(document, false); }
  void unapply(DivuzDocument& document) override { swap(document, true); }
  std::uint64_t payload_bytes() const override { return payload; }
  void dirty_rects(DirtyList& out) const override;
  const char* kind() const override { return "TileSwap"; }
  bool spill(SpillSink& sink) override;
  bool unspill(SpillSource& source) override;
  bool is_spilled() const override { return spilled; }

  std::uint64_t layer_id;
  EditTarget target;
  std::vector<SwapTile> tiles;  // capture order
  std::set<TileKey> captured;
  IRect capture_bounds;  // document area grown by every capture
  std::uint64_t payload = 0;
  bool spilled = false;
};

}  // namespace photodoc
