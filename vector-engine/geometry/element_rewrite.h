#pragma once

// Moving and scaling elements by rewriting their own geometry attributes (x
// and y, centres, points, path data, sizes and radii), so that documents do
// not pile up transforms. Every change is one attribute set in the caller's
// open transaction; nothing is committed here. Main thread only.

#include <cstdint>
#include <string_view>
#include <vector>

#include "vector-engine/geometry/element_references.h"
#include "vector-engine/geometry/mat3.h"
#include "vector-engine/geometry/node_index.h"
#include "vector-engine/scene/node.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/scene/transaction.h"

namespace svgscene {

struct RewriteResult {
  std::vector<std::uint64_t> rewritten;        // geometry attributes were rewritten
  std::vector<std::uint64_t> needs_transform;  // left unchanged: the caller adds a transform
};

// A world offset in the coordinates below the matrix `world`, through the
// inverse of its linear part; unchanged when that part is singular
// (|determinant| < 1e-12).
Point local_offset(const Mat3& world, double dx, double dy);

// Moves the element (a group: each element below it) by (dx, dy) in world
// units. Clipped or masked elements, and kinds without rewritable geometry,
// land in needs_transform.
RewriteResult translate_node(const Node& root, Transaction& tx, std::uint64_t id, double dx, double dy);

// Scales the element (a group: each element below it) by (sx, sy) about the
// world point (ox, oy). Only elements without any transform on them or their
// ancestors are rewritten; text and use always need a transform, and so does
// an image under a mirroring scale (its picture would not flip).
RewriteResult scale_node(const Node& root, Transaction& tx, std::uint64_t id, double sx, double sy, double ox,
                         double oy);

// The same for a whole selection, looking elements up through one index of
// the tree so that large selections in large documents stay linear. Results
// are the per-id results appended in order.
RewriteResult translate_nodes(const Node& root, Transaction& tx, const std::vector<std::uint64_t>& ids, double dx,
                              double dy);
// The same through the scene's own index, without building one: for
// commands that move a few elements of a large document, or move elements
// in several calls. References of clip paths and masks resolve through
// `ids`, kept by the caller across calls.
RewriteResult translate_nodes(Scene& scene, const ElementIdMap& ids, Transaction& tx,
                              const std::vector<std::uint64_t>& ids_to_move, double dx, double dy);
RewriteResult scale_nodes(const Node& root, Transaction& tx, const std::vector<std::uint64_t>& ids, double sx,
                          double sy, double ox, double oy);
// The same through the scene's own index, for commands that scale elements
// one call at a time.
RewriteResult scale_nodes(Scene& scene, const ElementIdMap& ids, Transaction& tx,
                          const std::vector<std::uint64_t>& ids_to_scale, double sx, double sy, double ox, double oy);

// Moves the element by putting "translate(tx,ty)" in front of its transform,
// the offset taken into its parent's coordinates. Nothing for a zero offset.
void translate_by_transform(const Node& root, Transaction& tx, std::uint64_t id, double dx, double dy);
void translate_by_transform(Scene& scene, Transaction& tx, std::uint64_t id, double dx, double dy);

// Sets the attribute to its leading number plus delta, when the attribute is
// present with a value.
void offset_number_attr(Transaction& tx, const Node& node, std::uint64_t id, std::string_view name, double delta);

// Moves the x and y of every tspan below the text element (through nested
// tspans) by (dx, dy) in the text's own units; each number of a list moves.
void offset_tspans(Transaction& tx, const Node& text, double dx, double dy);

}  // namespace svgscene
