#pragma once

// One command's edit of a document as one History step. Construct it on the
// stack (after checking the History has no open step), touch every region
// before writing into it, write, add further records, then commit. A
// transaction that goes out of scope uncommitted puts everything back.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "raster-engine/history/edit_target.h"
#include "raster-engine/history/raster_history.h"
#include "raster-engine/history/tile_swap_change.h"

namespace photodoc {

class PixelTx {
 public:
  // Opens the step. When a step is already open the transaction stays
  // closed, `err` says why, and every call on it does nothing.
  PixelTx(History& history, DivuzDocument& document, std::string label, std::string* err = nullptr);
  ~PixelTx();
  PixelTx(const PixelTx&) = delete;
  PixelTx& operator=(const PixelTx&) = delete;

  // True from a successful construction until commit or rollback.
  bool is_open() const { return step_ != nullptr && !committed_ && !rolled_back_; }
  bool committed() const { return committed_; }
  bool rolled_back() const { return rolled_back_; }

  // Appends a record whose change the caller has already made.
  void add(std::unique_ptr<RasterChange> record);
  // Applies the record to the document, then appends it.
  void apply(std::unique_ptr<RasterChange> record);
  void mark_dirty(std::uint64_t layer_id, const IRect& rect);
  // Saves the tiles of one plane under `rect` (document pixels) that are not
  // saved yet; returns how many were saved now. An edit that blends its
  // result by the selection passes it as `coverage`: the tiles it selects
  // nothing of stay as they are and are not saved.
  std::uint64_t touch_plane_rect(std::uint64_t layer_id, EditTarget target, const IRect& rect,
                                 const Selection* coverage = nullptr);
  // The same for an edit that has its result before it writes: only the
  // tiles `changes` says it changes are saved.
  std::uint64_t touch_changed_tiles(std::uint64_t layer_id, EditTarget target, const IRect& rect,
                                    const TileChanges& changes);
  // Whether an edit that replaces the plane whole may hand the old one over
  // (hold_whole_plane) instead of touching it: none of its tiles are saved.
  bool can_hold_whole(std::uint64_t layer_id, EditTarget target) const;
  // Keeps `before`, the whole plane an edit has just replaced by one of the
  // same size, and the twin it replaced with it, for undo in place of saved
  // tiles (TileSwapChange::hold_whole). Nothing is copied; on false nothing
  // is taken and the plane is for the caller to put back and touch.
  bool hold_whole_plane(std::uint64_t layer_id, EditTarget target, Plane8&& before, Plane16&& before_deep = {});
  // The same for every colour plane and the alpha plane of a pixel layer.
  std::uint64_t touch_layer(std::uint64_t layer_id, const IRect& rect);
  // Brings the 16-bit twins in line with what was written to the 8-bit
  // planes and stores the step.
  void commit();
  // Restores everything the transaction changed and drops the step.
  void rollback();

  std::uint64_t captured_tile_count() const;
  std::uint64_t captured_bytes() const;

  // Set by a command that wrote the 16-bit twins itself; commit then leaves
  // them alone.
  bool deep_written = false;

 private:
  void refresh_twins_where_changed(const TileSwapChange& capture);
  TileSwapChange* find_capture(std::uint64_t layer_id, EditTarget target) const;
  TileSwapChange& capture_for(std::uint64_t layer_id, EditTarget target);

  History& history_;
  DivuzDocument& document_;
  History::Step* step_ = nullptr;
  std::vector<std::unique_ptr<TileSwapChange>> captures_;
  bool committed_ = false;
  bool rolled_back_ = false;
};

}  // namespace photodoc
