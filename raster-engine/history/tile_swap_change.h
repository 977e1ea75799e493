#pragma once

// Undo of pixel edits by exchanging 256 x 256 tiles. Before a command writes
// a plane, the record captures each tile it will touch, once; undo and redo
// then trade the held tiles with the plane's, flipping which state each holds.
// An edit that puts a new plane in place of the whole plane hands the old one
// over instead, and the record trades whole planes.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

#include "raster-engine/document/irect.h"
#include "raster-engine/document/plane16.h"
#include "raster-engine/document/plane8.h"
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

// The samples a record holds for one tile. The tiles of one capture live in
// one block, which goes when the last of them lets go of it; a copy gets a
// block of its own.
template <class T>
class TileSamples {
 public:
  TileSamples() = default;
  TileSamples(std::shared_ptr<T> in_block, std::size_t size) : data_(std::move(in_block)), size_(size) {}
  TileSamples(const TileSamples& other) { *this = other; }
  TileSamples& operator=(const TileSamples& other);
  TileSamples(TileSamples&& other) noexcept : data_(std::move(other.data_)), size_(other.size_) { other.size_ = 0; }
  TileSamples& operator=(TileSamples&& other) noexcept;

  // `size` samples in a block of their own, left for the caller to write;
  // empty for 0.
  static TileSamples uninitialised(std::size_t size);

  T* data() { return data_.get(); }
  const T* data() const { return data_.get(); }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  void clear() {
    data_.reset();
    size_ = 0;
  }
  bool operator==(const TileSamples& other) const;

 private:
  std::shared_ptr<T> data_;  // aliases the block it lives in
  std::size_t size_ = 0;
};

// Says whether an edit changes anything in a tile's area (document
// coordinates, cut to the area the edit captures), before it writes there.
using TileChanges = std::function<bool(const IRect&)>;

struct SwapTile {
  std::int32_t tx = 0;
  std::int32_t ty = 0;
  IRect rect;                           // document coordinates at capture
  TileSamples<std::uint8_t> samples;    // rect rows x cols, no padding; empty when `shared_bytes`
  TileSamples<std::uint16_t> deep_samples;  // the 16-bit twin's, or empty
  // The 8-bit samples are the high bytes of deep_samples, as the plane's
  // are of its twin's, so they are not held apart.
  bool shared_bytes = false;
};

class TileSwapChange : public RasterChange {
 public:
  TileSwapChange(std::uint64_t layer_id, EditTarget target) : layer_id(layer_id), target(target) {}

  // Captures the tiles under `rect` (document coordinates) not held yet;
  // returns how many were added. Large captures copy in row bands on the
  // worker pool. With `coverage`, for an edit blended by it, tiles it
  // selects nothing of are left out; with `changes`, tiles it says the edit
  // leaves as they are. A record holding the whole plane captures nothing:
  // it has the plane's oldest content already.
  std::uint64_t capture(DivuzDocument& document, const IRect& rect, const Selection* coverage = nullptr,
                        const TileChanges* changes = nullptr);
  bool has_tile(std::int32_t tx, std::int32_t ty, std::int32_t frame_top, std::int32_t frame_left) const;
  // Takes `before`, the whole plane the target named until an edit put a
  // plane of the same size in its place, and `before_deep`, the twin the
  // edit replaced with it (or nothing). A twin held without its bytes
  // stands for bytes that were its high bytes; the exchange narrows it into
  // the plane. False, and nothing taken, when tiles are held already or
  // nothing was given; a record holding a whole plane keeps the older one
  // (true, nothing taken).
  bool hold_whole(DivuzDocument& document, Plane8&& before, Plane16&& before_deep);
  bool holds_whole() const { return whole_held; }
  // Neither tiles nor a whole plane: nothing to undo.
  bool holds_nothing() const { return tiles.empty() && !whole_held; }
  // The union of the tiles' rectangles, or the whole plane's area.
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
  std::uint64_t spilled_payload = 0;  // the tiles' payload when they spilled
  // The whole plane not on the document now, with its twin; both empty
  // while spilled.
  Plane8 whole;
  Plane16 whole_deep;
  IRect whole_frame;  // document area of the held plane
  bool whole_held = false;

 private:
  void swap_whole(DivuzDocument& document);
  bool spill_whole(SpillSink& sink);
  bool unspill_whole(SpillSource& source);
};

}  // namespace photodoc
