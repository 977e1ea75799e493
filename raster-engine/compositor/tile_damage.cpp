/*
 * Gathers damage into one box per tile and gives it back as rectangles to redo. Both ways of
 * adding grow the boxes in tiles_, and rects() joins neighbours by walking that map in key order.
 */
#include "raster-engine/compositor/tile_damage.h"

#include <algorithm>

#include "raster-engine/compositor/rect_intersect.h"

namespace photodoc {

void TileDamage::add(const IRect& rect, std::int32_t width, std::int32_t height) {
  const IRect r = clip_to(rect, height, width);
  if (r.empty()) return;
  // Bottom and right are exclusive, hence the minus one: rows 0 to 256 touch tile row 0 only.
  for (std::int32_t row = r.top / kTileSize; row <= (r.bottom - 1) / kTileSize; ++row) {
    for (std::int32_t col = r.left / kTileSize; col <= (r.right - 1) / kTileSize; ++col) {
      const IRect tile{row * kTileSize, col * kTileSize, (row + 1) * kTileSize, (col + 1) * kTileSize};
      IRect& box = tiles_[{row, col}];
      box = unite(box, intersect(r, tile));
    }
  }
}

void TileDamage::add(const TileDamage& other) {
  for (const auto& [key, box] : other.tiles_) {
    IRect& mine = tiles_[key];
    mine = unite(mine, box);
  }
}

IRect TileDamage::box(std::int32_t col, std::int32_t row) const {
  const auto it = tiles_.find({row, col});
  return it == tiles_.end() ? IRect{} : it->second;
}

std::vector<IRect> TileDamage::rects(std::int32_t band_rows) const {
  std::vector<IRect> joined;
  std::pair<std::int32_t, std::int32_t> last_key{-1, -1};
  for (const auto& [key, box] : tiles_) {
    if (!joined.empty() && key.first == last_key.first && key.second == last_key.second + 1) {
      IRect& prev = joined.back();
      // Boxes {0, 200, 50, 256} and {0, 256, 50, 300} become {0, 200, 50, 300}; a gap or another
      // height keeps them apart.
      if (prev.top == box.top && prev.bottom == box.bottom && prev.right == box.left) {
        prev.right = box.right;
        last_key = key;
        continue;
      }
    }
    joined.push_back(box);
    last_key = key;
  }
  if (band_rows <= 0) return joined;
  std::vector<IRect> bands;
  for (const IRect& r : joined) {
    // The last band may be shorter: 600 rows in bands of 256 give 256, 256 and 88.
    for (std::int32_t y = r.top; y < r.bottom; y += band_rows) {
      bands.push_back({y, r.left, std::min(y + band_rows, r.bottom), r.right});
    }
  }
  return bands;
}

}  // namespace photodoc
