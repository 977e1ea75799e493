#pragma once

// A tile that fills repeat over the canvas, anchored at its origin. Moved,
// never shared; the facade holds the one the user defined last.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "raster-engine/document/color_table.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/layer.h"
#include "raster-engine/document/mode.h"
#include "raster-engine/document/plane8.h"
#include "raster-engine/history/raster_history.h"

namespace photodoc {

struct Pattern {
  Mode mode = Mode::RGB;  // of the document the tile came from
  std::int32_t rows = 0;
  std::int32_t cols = 0;
  std::vector<Plane8> planes;    // one colour plane per channel of `mode`, at least rows x cols
  std::optional<Plane8> alpha;   // the tile's own opacity; counts when it has data and the size
  ColorTable color_table;        // of the source document
};

// Defined: at least one plane and a tile of at least 1 x 1.
bool pattern_is_defined(const Pattern& pattern);

// The layer's colour pixels under a rectangular, un-feathered selection as
// a tile; the layer's transparency is not taken. The document is not
// changed; `out` is filled only on success.
bool define_pattern(DivuzDocument& document, std::uint64_t layer_id, Pattern& out, std::string* error);

// `out` points at `pattern` when it already suits the document (same mode,
// at least `channel_count` planes), else at `scratch`, which then holds the
// tile converted by the clipboard's rules. The caller keeps `scratch` alive
// while it uses `out` and checks the plane count itself.
bool pattern_for_document(const DivuzDocument& document, const Pattern& pattern, std::int32_t channel_count,
                          Pattern& scratch, const Pattern*& out, std::string* error);
// The same, for Fill Path and the Paint Bucket.
bool fill_path_forward(const DivuzDocument& document, const Pattern& pattern, std::int32_t channel_count,
                       Pattern& scratch, const Pattern*& out, std::string* error);

// New Fill Layer ▸ Pattern: a canvas-sized layer tiled from the canvas
// origin, masked by the selection (which then goes), placed as new layers
// are for `target_layer_id` (0: the active layer), as one step "New Fill
// Layer". `name` empty: a unique "Pattern Fill". The layer starts with
// `blend` and `opacity`, so the step holds them too. The new id, 0 on
// failure.
std::uint64_t new_pattern_fill_layer(DivuzDocument& document, History& history, const Pattern& pattern,
                                     const std::string& name, std::uint64_t target_layer_id, std::string* error,
                                     LayerBlend blend = kBlendNormal, std::uint8_t opacity = 255);

}  // namespace photodoc
