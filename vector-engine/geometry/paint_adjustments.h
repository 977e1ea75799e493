#pragma once

// What does not follow a geometry rewrite by itself: stroke widths of scaled
// elements, tiles of user-space patterns, and user-space gradients and
// patterns of moved elements. Each call adds attribute changes (and, for
// shared paint servers, one inserted copy) to the caller's open transaction.
// Main thread only.

#include <cstdint>
#include <vector>

#include "vector-engine/geometry/element_rewrite.h"
#include "vector-engine/geometry/id_allocator.h"
#include "vector-engine/geometry/mat3.h"
#include "vector-engine/scene/node.h"
#include "vector-engine/scene/transaction.h"

namespace svgscene {

// "Scale Strokes & Effects": on when the process starts.
bool scale_strokes();
void set_scale_strokes(bool on);

// "Transform Pattern Tiles": off when the process starts.
bool transform_patterns();
void set_transform_patterns(bool on);

// Multiplies the stroke width of each listed element (no descent into groups)
// by `factor`, the default width being 1; elements without a stroke or
// stroke-width, and non-scaling strokes, are left alone.
void scale_stroke_widths(const Node& root, Transaction& tx, const std::vector<std::uint64_t>& ids, double factor);

// Applies `m` after the patternTransform of every user-space pattern that
// fills a listed element, once per pattern.
void transform_pattern_fills(const Node& root, Transaction& tx, const std::vector<std::uint64_t>& ids, const Mat3& m);

// Inserts a copy of the paint server right after it, under the next id of
// `ids`; elements inside the copy that carry an id (the stops) get fresh ids
// too, so no id occurs twice. The copy's node id, or 0 when the server is
// not in the tree.
std::uint64_t copy_paint_server(const Node& root, Transaction& tx, std::uint64_t server_id, IdAllocator& ids,
                                std::string* new_id);

// Moves the user-space gradients and patterns that fill the rewritten
// elements by the world offset (dx, dy). A server also used by an element
// that did not move is copied, with a fresh id, for the moved ones.
void translate_paint_servers(const Node& root, Transaction& tx, const RewriteResult& moved, double dx, double dy);

}  // namespace svgscene
