#pragma once

// What lies under a point or inside a marquee in a vector document: one
// record per hittable element (shapes, images, use elements) with its world
// matrix, box and flattened outline, under a tree of boxes. The index
// observes its scene: edits of indexed elements refresh their records before
// the next query; any other edit rebuilds the index then. Text is not
// indexed, nor what is not drawn: hidden by "display" or "visibility" as
// the renderer reads them, locked, or never drawn in place.

#include <cstdint>
#include <set>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "vector-engine/geometry/mat3.h"
#include "vector-engine/geometry/path_data.h"
#include "vector-engine/geometry/path_ops.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/scene/undo_observer.h"

namespace svgscene {

enum HitPart : std::int32_t { kHitNone = 0, kHitFill = 1, kHitStroke = 2, kHitBbox = 3, kHitArea = 4 };

// "none", "fill", "stroke", "bbox", "area"; "?" for anything else.
const char* hit_part_name(std::int32_t part);

struct HitEntry {
  std::uint64_t id = 0;
  std::uint64_t target = 0;  // reported for top-level queries: the object the element belongs to
  std::int32_t ordinal = 0;  // painting order; larger is drawn later
  std::int32_t kind = 0;     // ElementKind
  bool box_only = false;     // images and use elements: hit anywhere in their box
  bool fill_hit = false;
  bool closed = false;
  bool evenodd = false;
  bool stroke_hit = false;
  double half_width = 0;  // in the element's own units
  Mat3 world;             // element to world
  Mat3 inverse;           // world to element; identity when `world` is singular
  double scale = 1;       // sqrt |det world|, at least 1e-6
  Rect bounds;            // world units, stroke margin included
  PathData path;
  std::vector<Polyline> polylines;
};

struct HitTreeNode {
  Rect bounds;
  std::int32_t left = -1;
  std::int32_t right = -1;
  std::uint32_t first = 0;
  std::uint32_t count = 0;  // entries of a leaf; 0 in an inner node
};

struct HitOptions {
  bool report_target = false;
  double scale = 1;      // screen pixels per world unit
  double tolerance = 3;  // stroke pick distance in screen pixels
  bool stroke = true;
  bool area = false;
};

struct Hit {
  std::uint64_t id = 0;  // the reported id; 0 for no hit
  std::uint64_t node = 0;
  std::int32_t part = kHitNone;
};

// Element "id" attributes to elements, the first in document order winning.
using HitIdMap = std::unordered_map<std::string_view, const Node*>;
// The map of the elements below `root`.
HitIdMap hit_id_map(const Node& root);

// The box of a use element's content in its own coordinates (x and y
// included, its transform not); empty beyond depth 32, without a target, or
// when the target holds the use (a circular reference).
Rect use_bounds(const Node& use, const HitIdMap& ids, int depth);
// The same box as Align measures it: each shape of the content widened by its
// stroke, text by its ink (`root` is the tree's root).
Rect use_visual_bounds(const Node& use, const HitIdMap& ids, const Node& root);
// Unites into `acc` the geometry boxes of the subtree under `m`.
void add_subtree_bounds(const Node& node, const Mat3& m, const HitIdMap& ids, int depth, Rect& acc);

class HitIndex : public UndoObserver {
 public:
  // Reads nothing yet; the owner appends it to the scene's observers.
  explicit HitIndex(Scene& scene);

  // Queries take world units (the document root's coordinates).
  Hit hit_test(Point point, const HitOptions& options);
  // Topmost first, one per reported id; no area hits.
  std::vector<Hit> hits_at(Point point, const HitOptions& options);
  // Mode 1: entirely inside; any other: touching. Bottom-most first.
  std::vector<std::uint64_t> query_rect(const Rect& rect, std::int32_t mode, const HitOptions& options);

  void changed(const ChangeSet& changes, ChangeReason reason, const IdSet& ids) override;

  Scene* scene;
  std::unordered_map<std::uint64_t, std::uint32_t> entry_of_id;
  std::vector<HitEntry> entries;
  std::vector<HitTreeNode> tree;
  std::vector<std::uint32_t> order;
  std::int32_t root = -1;
  bool built = false;
  bool dirty = true;
  std::set<std::uint64_t> pending;

 private:
  void build();
  void refresh();
  void refit(std::int32_t node);
  std::int32_t build_tree(std::uint32_t first, std::uint32_t count, int depth);
  std::vector<std::uint32_t> point_candidates(Point p) const;
};

}  // namespace svgscene
