#pragma once

// The built-in tiles of pattern fills (dots, stripes in three directions,
// grid, crosshatch, checker) and the image tile, as the items of one
// pattern cell, and filling or stroking the selection with such a tile.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vector-engine/effects/pattern_fills.h"

namespace svgscene {

// 0 dots, 1 vertical stripes, 2 horizontal stripes, 3 diagonal stripes,
// 4 grid, 5 crosshatch, 6 checker, 7 image; any other value draws dots.
using TileKind = std::int32_t;

struct TileSpec {
  TileKind kind = 0;
  double size = 12;        // the tile's edge, kinds 0 to 6
  std::string color;       // the marks; empty: "#000000"
  std::string background;  // a full-tile rectangle under the marks; empty or "none": none
  std::string href;        // kind 7
  double image_width = 0, image_height = 0;  // kind 7: the tile
};

struct TileMarkup {
  bool ok = false;
  std::vector<PatternItem> items;  // each self-closing, without text
  double tile_width = 0, tile_height = 0;
  std::string error;
};

// Fails only for the image tile: "image tile needs href", "image tile needs
// width/height > 0".
TileMarkup pattern_tile_markup(const TileSpec& spec);

// The cell of the tile: its own size unless `width` and `height` say;
// none when the tile fails.
std::optional<PatternContent> tile_pattern_content(const TileSpec& spec, const std::string& pattern_transform,
                                                   std::optional<double> width, std::optional<double> height,
                                                   double x, double y);

// A failing tile is "malformed tile spec"; otherwise as set_pattern_children.
PatternFillResult set_pattern(Scene& scene, const std::vector<std::uint64_t>& ids, PaintTarget target,
                              const TileSpec& spec, const std::string& pattern_transform,
                              const std::string& new_pattern_id, const std::vector<std::string>& remove_attributes,
                              double x, double y);

}  // namespace svgscene
