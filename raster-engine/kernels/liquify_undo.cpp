/*
 * Keeps undo and redo lists of saved mesh tiles and moves steps between them. A step runs from
 * begin through any number of record calls to end, which files it as the newest undo step and
 * empties the redo list. Recording copies the mesh as it is at that moment, so it has to happen
 * before the nodes change. Undo and redo swap a step's tiles with the mesh and pass the step to
 * the other list.
 */
#include "raster-engine/kernels/liquify_undo.h"

#include <algorithm>
#include <utility>

namespace photodoc::liquify {

namespace {

// Tiles at the right and bottom border are cut to the grid: with fieldW = 70, tile columns 0 and 1
// are 32 wide and column 2 is 70 - 64 = 6. A column past the grid gives zero or less, which
// callers test for.
std::int32_t tile_w(const Mesh& m, std::int32_t tx) { return std::min(kUndoTileSide, m.fieldW - tx * kUndoTileSide); }
std::int32_t tile_h(const Mesh& m, std::int32_t ty) { return std::min(kUndoTileSide, m.fieldH - ty * kUndoTileSide); }

std::size_t bytes_of(const std::vector<StrokeRecord>& list) {
  std::size_t n = 0;
  for (const StrokeRecord& r : list) n += r.bytes();
  return n;
}

}  // namespace

std::size_t StrokeRecord::bytes() const {
  std::size_t n = 0;
  // Counts stored values, not vector capacity. Swapping keeps the sizes, so a record counts the
  // same when it is added to held_ and when it is taken off.
  for (const UndoTile& t : tiles) n += sizeof(UndoTile) + sizeof(float) * (t.dx.size() + t.dy.size() + t.freeze.size());
  return n;
}

void swap_tiles(Mesh& m, StrokeRecord& record) {
  if (!mesh_valid(m)) return;
  for (UndoTile& t : record.tiles) {
    const std::int32_t w = tile_w(m, t.tx), h = tile_h(m, t.ty);
    const std::size_t n = static_cast<std::size_t>(w > 0 ? w : 0) * static_cast<std::size_t>(h > 0 ? h : 0);
    // A tile that does not fit this mesh's grid is skipped whole, since the row swaps below rely
    // on these sizes to stay in range.
    if (w <= 0 || h <= 0 || t.tx < 0 || t.ty < 0 || t.dx.size() != n || t.dy.size() != n || t.freeze.size() != n)
      continue;
    for (std::int32_t j = 0; j < h; ++j) {
      const std::size_t row = static_cast<std::size_t>(t.ty * kUndoTileSide + j) * static_cast<std::size_t>(m.fieldW) +
                              static_cast<std::size_t>(t.tx * kUndoTileSide);
      const std::size_t at = static_cast<std::size_t>(j) * static_cast<std::size_t>(w);
      std::swap_ranges(t.dx.begin() + static_cast<std::ptrdiff_t>(at), t.dx.begin() + static_cast<std::ptrdiff_t>(at + w),
                       m.dx.begin() + static_cast<std::ptrdiff_t>(row));
      std::swap_ranges(t.dy.begin() + static_cast<std::ptrdiff_t>(at), t.dy.begin() + static_cast<std::ptrdiff_t>(at + w),
                       m.dy.begin() + static_cast<std::ptrdiff_t>(row));
      std::swap_ranges(t.freeze.begin() + static_cast<std::ptrdiff_t>(at),
                       t.freeze.begin() + static_cast<std::ptrdiff_t>(at + w),
                       m.freeze.begin() + static_cast<std::ptrdiff_t>(row));
    }
  }
}

void StrokeUndo::begin() {
  // Tiles of a step that was never ended are dropped here.
  current_.tiles.clear();
  currentIndex_.clear();
  open_ = true;
}

void StrokeUndo::record(const Mesh& m, const IRect& nodes) {
  if (!open_ || !mesh_valid(m) || nodes.empty()) return;
  const IRect r = clip_to(nodes, m.fieldH, m.fieldW);
  if (r.empty()) return;
  // The bottom and right edges are exclusive, hence the - 1: nodes 30 to 39 have right = 40 and
  // touch tiles 0 and 1, while right = 32 stays within tile 0.
  for (std::int32_t ty = r.top / kUndoTileSide; ty <= (r.bottom - 1) / kUndoTileSide; ++ty) {
    for (std::int32_t tx = r.left / kUndoTileSide; tx <= (r.right - 1) / kUndoTileSide; ++tx) {
      // The first copy in a step must stand; saving the tile again would replace the state before
      // the step with a half-changed one.
      if (currentIndex_.contains({tx, ty})) continue;
      const std::int32_t w = tile_w(m, tx), h = tile_h(m, ty);
      if (w <= 0 || h <= 0) continue;
      UndoTile t;
      t.tx = tx;
      t.ty = ty;
      t.dx.reserve(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
      t.dy.reserve(t.dx.capacity());
      t.freeze.reserve(t.dx.capacity());
      for (std::int32_t j = 0; j < h; ++j) {
        const auto from = static_cast<std::ptrdiff_t>(static_cast<std::size_t>(ty * kUndoTileSide + j) *
                                                          static_cast<std::size_t>(m.fieldW) +
                                                      static_cast<std::size_t>(tx * kUndoTileSide));
        t.dx.insert(t.dx.end(), m.dx.begin() + from, m.dx.begin() + from + w);
        t.dy.insert(t.dy.end(), m.dy.begin() + from, m.dy.begin() + from + w);
        t.freeze.insert(t.freeze.end(), m.freeze.begin() + from, m.freeze.begin() + from + w);
      }
      currentIndex_[{tx, ty}] = current_.tiles.size();
      current_.tiles.push_back(std::move(t));
    }
  }
}

void StrokeUndo::record_all(const Mesh& m) { record(m, {0, 0, m.fieldH, m.fieldW}); }

void StrokeUndo::end() {
  if (!open_) return;
  open_ = false;
  // A step that saved nothing is not filed and leaves the redo list usable.
  if (!current_.tiles.empty()) {
    held_ -= bytes_of(redo_);
    redo_.clear();
    // The size has to be taken before the move empties current_.
    held_ += current_.bytes();
    undo_.push_back(std::move(current_));
    trim();
  }
  current_ = {};
  currentIndex_.clear();
}

// Runs just after end has cleared redo_, so held_ then counts undo steps only and dropping the
// oldest of them is enough to lower it.
void StrokeUndo::trim() {
  // The newest undo step always stays, however large.
  while (held_ > cap_ && undo_.size() > 1) {
    held_ -= undo_.front().bytes();
    undo_.erase(undo_.begin());
  }
}

void StrokeUndo::undo(Mesh& m) {
  if (undo_.empty()) return;
  StrokeRecord r = std::move(undo_.back());
  undo_.pop_back();
  // After the swap the record holds the values from after the step, which is what redo needs.
  // held_ stays as it is, because it covers both lists.
  swap_tiles(m, r);
  redo_.push_back(std::move(r));
}

void StrokeUndo::redo(Mesh& m) {
  if (redo_.empty()) return;
  StrokeRecord r = std::move(redo_.back());
  redo_.pop_back();
  swap_tiles(m, r);
  undo_.push_back(std::move(r));
}

}  // namespace photodoc::liquify
