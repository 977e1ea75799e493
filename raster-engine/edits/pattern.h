#pragma once

// A tile that fills repeat over the canvas, anchored at its origin. Moved,
// never shared; the facade holds the one the user defined last.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "raster-engine/document/color_table.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/mode.h"
#include "raster-engine/document/plane8.h"

namespace photodoc {

struct Pattern {
  Mode mode = Mode::RGB;  // of the document the tile came from
  std::int32_t rows = 0;
  std::int32_t cols = 0;
  std::vector<Plane8> planes;    // one colour plane per channel of `mode`, at least rows x cols
  std::optional<Plane8> alpha;   // the tile's own opacity; counts when it has data and the size
  ColorTable color_table;        // of the source document
};

// The layer's pixels under a rectangular, un-feathered selection as a tile
// (with the layer's alpha when it has one); the document is not changed.
// `out` is filled only on success.
bool define_pattern(DivuzDocument& document, std::uint64_t layer_id, Pattern& out, std::string* error);

}  // namespace photodoc
