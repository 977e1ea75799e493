#pragma once

// What of a document-sized image must be redone: for every 256 × 256 tile
// that was touched, the bounding box of the damage inside it. Work is clipped
// to those boxes, so a brush dab redoes its own few pixels, not whole tiles,
// while the number of entries stays bounded by the tile count.

#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "raster-engine/document/irect.h"

namespace photodoc {

class TileDamage {
 public:
  static constexpr std::int32_t kTileSize = 256;

  // Adds a rectangle, clipped to the image (0, 0, height, width).
  void add(const IRect& rect, std::int32_t width, std::int32_t height);
  void add_all(std::int32_t width, std::int32_t height) { add({0, 0, height, width}, width, height); }
  // Adds every box of `other`.
  void add(const TileDamage& other);
  void clear() { tiles_.clear(); }
  bool empty() const { return tiles_.empty(); }
  // Number of tiles touched.
  std::size_t tile_count() const { return tiles_.size(); }

  // The damage as disjoint rectangles, boxes of neighbouring tiles in a tile
  // row joined where they line up, each cut into bands of at most
  // `band_rows` rows (0: uncut).
  std::vector<IRect> rects(std::int32_t band_rows = 0) const;

 private:
  // Keyed (tile row, tile column): row-major, so joining reads neighbours in order.
  std::map<std::pair<std::int32_t, std::int32_t>, IRect> tiles_;
};

}  // namespace photodoc
