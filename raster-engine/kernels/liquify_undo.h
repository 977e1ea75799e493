#pragma once

// The private undo of a Liquify session: each stroke or whole-mesh command
// is one step, saved as the 32 x 32-node tiles it first touched. Undo and
// redo exchange the saved tiles with the mesh, so one record serves both
// directions. The steps are capped by the bytes they hold, the oldest
// dropped first. Main thread only, with the mesh.

#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "raster-engine/document/irect.h"
#include "raster-engine/kernels/liquify_mesh.h"

namespace photodoc::liquify {

constexpr std::int32_t kUndoTileSide = 32;

struct UndoTile {
  std::int32_t tx = 0, ty = 0;  // tile column and row
  std::vector<float> dx, dy, freeze;  // w * h of the block, row-major
};

struct StrokeRecord {
  std::vector<UndoTile> tiles;  // in the order first touched
  std::size_t bytes() const;
};

void swap_tiles(Mesh& mesh, StrokeRecord& record);

class StrokeUndo {
 public:
  // Saved steps (undo and redo together) hold at most this many bytes; a
  // step that alone is larger is still kept until the next one.
  static constexpr std::size_t kDefaultByteCap = std::size_t{512} << 20;

  explicit StrokeUndo(std::size_t byte_cap = kDefaultByteCap) : cap_(byte_cap) {}

  void begin();
  // Saves the tiles overlapping `nodes` not yet saved in the open step.
  void record(const Mesh& mesh, const IRect& nodes);
  void record_all(const Mesh& mesh);
  void end();
  void undo(Mesh& mesh);
  void redo(Mesh& mesh);

  bool can_undo() const { return !undo_.empty(); }
  bool can_redo() const { return !redo_.empty(); }
  bool is_open() const { return open_; }
  std::size_t bytes_held() const { return held_; }

 private:
  void trim();

  std::size_t cap_;
  std::size_t held_ = 0;  // bytes of undo_ and redo_
  StrokeRecord current_;
  bool open_ = false;
  std::map<std::pair<std::int32_t, std::int32_t>, std::size_t> currentIndex_;
  std::vector<StrokeRecord> undo_;  // newest last
  std::vector<StrokeRecord> redo_;
};

}  // namespace photodoc::liquify
