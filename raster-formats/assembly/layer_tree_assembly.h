#pragma once

// The steps that the layered readers (OpenRaster, XCF, Paint Shop Pro,
// Paint.NET) share when they turn a file's layers into a document's tree.

#include <cstdint>

#include "raster-engine/document/divuz_document.h"

namespace photodoc {

// Layers may lie partly off the canvas, but no further than this from its
// corner in any direction.
inline constexpr std::int64_t kLayerOffsetLimit = std::int64_t(1) << 20;

// Groups nest at most this deep in a document read from a file, so every
// walk of the tree stays well inside the call stack.
inline constexpr int kMaxLayerNesting = 256;

// The bounds of a layer of width × height pixels placed at (left, top);
// false when an edge would lie beyond kLayerOffsetLimit.
bool placed_layer_bounds(std::int64_t left, std::int64_t top, std::int64_t width, std::int64_t height, IRect* bounds);

// The topmost layer that is no group, looking into groups from their tops;
// 0 when the tree holds only empty groups.
std::uint64_t default_active_layer(const LayerList& layers);

// Flags the bottom root layer as the Background when it is a pixel layer
// without transparency that covers the canvas exactly.
void flag_covering_background(DivuzDocument& document);

}  // namespace photodoc
