/*
 * Answers point and rectangle queries over a vector scene from a flat list of records, one per
 * hittable element, under a binary tree of boxes. The queries start with refresh, which either
 * rebuilds the index or recomputes the pending records and refits the boxes above them. A build
 * walks the scene with Visitor, which hands matrix, paint, hidden and locked state down to
 * fill_entry for the geometry. Tree leaves reach records through `order`, so build_tree permutes
 * that list while `entries` stays in painting order. A separate walk, BoundsWalk, measures what
 * use elements refer to and stops at circular references.
 */
#include "vector-engine/render/hit_index.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>
#include <vector>

#include "vector-engine/geometry/node_transforms.h"
#include "vector-engine/geometry/shape_paths.h"
#include "vector-engine/geometry/stroke_extent.h"
#include "vector-engine/geometry/text_bounds.h"
#include "vector-engine/render/aspect_ratio.h"
#include "vector-engine/geometry/box_mapping.h"
#include "vector-engine/render/computed_style.h"
#include "vector-engine/render/draw_routines.h"
#include "vector-engine/render/scene_renderer.h"
#include "vector-engine/scene/ascii_text.h"
#include "vector-engine/scene/node_state.h"
#include "vector-engine/scene/number_text.h"

namespace svgscene {

namespace {

using renderer::mapRect;

// Stands in for the scale of a matrix without a usable inverse. It matches the determinant limit
// in set_world, which keeps later divisions by the scale finite.
constexpr double kMinScale = 1e-6;  // sqrt(1e-12)
// Applied to the path before the world matrix, so its size on the page grows with the element's
// scale.
constexpr double kFlattenTolerance = 0.1;
// One depth counter runs through both bounds walks, so nesting a use spends two steps: the outer
// use at 0, its target at 1, a use directly inside that at 2.
constexpr int kMaxUseDepth = 32;
constexpr int kMaxSubtreeDepth = 40;
// Ranges below this count become leaves: 4 entries stay together, 5 are split into 2 and 3. Only a
// range past kMaxTreeDepth can make a larger leaf.
constexpr std::uint32_t kLeafSize = 5;
constexpr int kMaxTreeDepth = 40;

// The index's own inherited paint summary.
struct Paint {
  bool fill_none = false;
  bool evenodd = false;
  bool stroke = false;
  double stroke_width = 1;
  bool non_scaling = false;
};

// Starts from the parent's summary, so a property the element does not declare carries on down. A
// stroke width that does not parse also leaves the inherited number in place.
Paint paint_of(const Node& element, const Paint& parent) {
  Paint p = parent;
  const renderer::StyleDecls decls = renderer::element_decls(element);
  if (auto v = renderer::styleOrAttr(decls, element, "fill")) p.fill_none = *v == "none";
  if (auto v = renderer::styleOrAttr(decls, element, "fill-rule")) p.evenodd = *v == "evenodd";
  if (auto v = renderer::styleOrAttr(decls, element, "stroke")) p.stroke = !v->empty() && *v != "none";
  if (auto v = renderer::styleOrAttr(decls, element, "stroke-width")) {
    double w = 0;
    if (parse_leading_number(*v, &w)) p.stroke_width = w;
  }
  if (auto v = renderer::styleOrAttr(decls, element, "vector-effect")) {
    p.non_scaling = v->find("non-scaling-stroke") != std::string::npos;
  }
  return p;
}

// Walks in document order, and emplace leaves an existing key alone, which is what makes the first
// of two equal ids win. The keys view attribute text and the values point at nodes, so a map must
// not be kept across edits of the tree. The starting node itself is not entered.
void collect_ids(const Node& node, HitIdMap& ids) {
  for (const Node& child : node.children) {
    if (child.type != NodeType::element) continue;
    const Attr* id = child.find_attr("id");
    if (id != nullptr && !id->value.empty()) ids.emplace(id->value, &child);
    collect_ids(child, ids);
  }
}

// Borders count as inside; an empty box contains nothing.
bool contains_point(const Rect& r, Point p) {
  return !r.empty() && p.x >= r.x0 && p.x <= r.x1 && p.y >= r.y0 && p.y <= r.y1;
}

// Counts the edges crossed by a ray going right from `q`. The modulo joins the last point to the
// first, so open outlines are filled as if closed. In the square (0,0) (10,0) (10,10) (0,10) with
// q = (5,5), the right edge crosses at x = 10 and adds 1, the left one at x = 0 lies behind the
// ray: winding 1, inside.
bool polylines_contain(const std::vector<Polyline>& lines, Point q, bool evenodd) {
  int crossings = 0;
  int winding = 0;
  for (const Polyline& line : lines) {
    const std::size_t n = line.size();
    for (std::size_t i = 0; i < n; ++i) {
      const Point a = line[i];
      const Point b = line[(i + 1) % n];
      // The half-open comparison counts a vertex shared by two edges once for a ray passing
      // through it. It also skips horizontal edges, so the division below cannot be by zero.
      if ((q.y < a.y) == (q.y < b.y)) continue;
      const double x_at = a.x + (q.y - a.y) * (b.x - a.x) / (b.y - a.y);
      if (q.x < x_at) {
        ++crossings;
        winding += q.y < b.y ? 1 : -1;
      }
    }
  }
  return evenodd ? (crossings % 2) == 1 : winding != 0;
}

// Projects the point onto the line and clamps to the segment's ends. For (0,0)-(10,0) and p =
// (13,4), t = 1.3 becomes 1 and the distance is hypot(3,4) = 5. A segment of zero length is
// measured as the point `a`.
double segment_distance(Point p, Point a, Point b) {
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Unlike polylines_contain, this adds no closing edge, so the gap of an open outline is not a
// stroke. Without a segment the result is infinity, which no finite reach satisfies.
double polyline_distance(const std::vector<Polyline>& lines, Point q) {
  double best = std::numeric_limits<double>::infinity();
  for (const Polyline& line : lines) {
    for (std::size_t i = 0; i + 1 < line.size(); ++i) best = std::min(best, segment_distance(q, line[i], line[i + 1]));
  }
  return best;
}

int point_test(const HitEntry& e, Point p, const HitOptions& o) {
  // Relies on the caller having tested the entry's bounds already, as point_candidates does; for
  // box-only entries that test is the whole answer.
  if (e.box_only) return kHitBbox;
  const Point q = e.inverse.apply(p);
  if (e.fill_hit && polylines_contain(e.polylines, q, e.evenodd)) return kHitFill;
  if (!o.stroke || !e.stroke_hit) return kHitNone;
  // Screen tolerance is converted to the element's units by dividing by both scales. With
  // tolerance 3, view scale 2 and element scale 0.5 it is 3 units, so a half width of 1 is raised
  // to 3. The floor of 1e-9 guards the division.
  const double reach = std::max(e.half_width, o.tolerance / std::max(o.scale * e.scale, 1e-9));
  return reach >= polyline_distance(e.polylines, q) ? kHitStroke : kHitNone;
}

// Accepts the inside of a closed, stroked outline that has no fill, which point_test reports as a
// miss away from the stroke.
bool area_test(const HitEntry& e, Point p) {
  if (e.box_only || e.fill_hit || !e.closed || !e.stroke_hit) return false;
  return polylines_contain(e.polylines, e.inverse.apply(p), e.evenodd);
}

void set_world(HitEntry& e, const Mat3& world) {
  e.world = world;
  const double det = world.a * world.d - world.b * world.c;
  // Near-singular matrices are not inverted, since dividing by such a determinant would blow up
  // the coordinates.
  const std::optional<Mat3> inv = std::fabs(det) < 1e-12 ? std::nullopt : renderer::inverse_of(world);
  e.inverse = inv ? *inv : Mat3{};
  e.scale = inv ? std::sqrt(std::fabs(det)) : kMinScale;
}

// Fills the geometry of an entry by the entry rules; false when the element
// does not qualify (no geometry).
bool fill_entry(HitEntry& e, const Node& c, const Mat3& world, const Paint& paint, const HitIdMap& ids) {
  e.kind = static_cast<std::int32_t>(c.kind);
  set_world(e, world);
  // refresh runs this on records filled before, so old geometry is cleared first. The id, target
  // and ordinal are left untouched and keep their values from the build.
  e.path = PathData{};
  e.polylines.clear();
  e.fill_hit = e.stroke_hit = e.closed = e.evenodd = false;
  e.half_width = 0;
  Rect local;
  if (c.kind == ElementKind::image) {
    e.box_only = true;
    const double x = c.num_attr("x", 0), y = c.num_attr("y", 0);
    const double w = c.num_attr("width", 0), h = c.num_attr("height", 0);
    // Written as negated comparisons so that NaN is rejected along with zero and negative sizes.
    if (!(w > 0) || !(h > 0)) return false;
    local = {x, y, x + w, y + h};
  } else if (c.kind == ElementKind::use) {
    e.box_only = true;
    local = use_bounds(c, ids, 0);
    if (local.empty()) return false;
  } else {
    e.box_only = false;
    e.path = shape_path(c);
    if (e.path.segments.empty()) return false;
    local = path_bounds(e.path);
    if (local.empty()) return false;
    // The outline stays in element units; queries bring the point here through `inverse` instead
    // of transforming each outline.
    e.polylines = flatten(e.path, kFlattenTolerance);
    e.fill_hit = !paint.fill_none;
    // One closed subpath is enough to mark the whole element as closed.
    e.closed = std::any_of(e.path.segments.begin(), e.path.segments.end(),
                           [](const PathSegment& s) { return s.kind == SegmentKind::close; });
    e.evenodd = paint.evenodd;
    e.stroke_hit = paint.stroke && paint.stroke_width > 0;
    e.half_width = paint.stroke_width / 2;
    // A non-scaling stroke has its width in world units, so it is divided by the scale that
    // set_world has just stored. Width 2 at scale 4 gives a half width of 0.25, and the margin
    // below multiplies it back to 1.
    if (paint.non_scaling) e.half_width /= std::max(e.scale, 1e-9);
  }
  e.bounds = mapRect(local, world);
  if (!e.box_only) {
    // Queries discard entries by this box before looking at outlines, so it must cover the stroke
    // and the pick distance. The extra 4 world units take in a tolerance of 3 pixels at view scale
    // 1; a stroke hit cannot lie outside this margin.
    const double m = e.half_width * e.scale + 4;
    e.bounds = {e.bounds.x0 - m, e.bounds.y0 - m, e.bounds.x1 + m, e.bounds.y1 + m};
  }
  return true;
}

// What the renderer leaves out is never hit either: besides the attributes,
// a "display:none" or "visibility:hidden" in the style, which is how other
// editors hide a layer.
struct Visitor {
  std::vector<HitEntry>& entries;
  const HitIdMap& ids;
  std::int32_t ordinal = 0;

  // Goes depth first in document order, so ordinals rise with painting order. Shapes, images and
  // uses end the descent; other rendering elements are walked as containers, even hidden or locked
  // ones, whose flags then exclude what lies below.
  void visit(const Node& parent, const Mat3& world, bool hidden, bool locked, const Paint& paint,
             std::uint64_t target, bool top_level) {
    for (const Node& c : parent.children) {
      if (c.type != NodeType::element || is_non_rendering(c)) continue;
      const Mat3 w = world * c.transform();
      const bool h = hidden || renderer::hidden_from_hits(c);
      const bool l = locked || is_locked_at(c, top_level);
      const Paint p = paint_of(c, paint);
      std::uint64_t reported = 0;
      // Once an ancestor has claimed the hits, everything below reports that ancestor. For a layer
      // holding group A holding a path, the layer passes 0, A passes its own id, and the path's
      // target is A.
      if (target != 0) {
        reported = target;
      } else if (c.kind == ElementKind::g && top_level) {
        reported = 0;  // a layer's own id is never reported
      } else if (c.kind != ElementKind::svg) {
        reported = c.id;
      }
      if (is_shape_kind(c.kind) || c.kind == ElementKind::image || c.kind == ElementKind::use) {
        if (h || l) continue;
        HitEntry e;
        // The ordinal is spent even if fill_entry then refuses the element, so ordinals may have
        // gaps and must not be used as indices into `entries`.
        e.ordinal = ordinal++;
        e.id = c.id;
        e.target = reported != 0 ? reported : c.id;
        if (fill_entry(e, c, w, p, ids)) entries.push_back(std::move(e));
      } else {
        // Children of a nested svg count as top level again, so its direct groups are treated as
        // layers unless a target is already set.
        visit(c, w, h, l, p, reported, c.kind == ElementKind::svg);
      }
    }
  }
};

}  // namespace

const char* hit_part_name(std::int32_t part) {
  switch (part) {
    case kHitNone: return "none";
    case kHitFill: return "fill";
    case kHitStroke: return "stroke";
    case kHitBbox: return "bbox";
    case kHitArea: return "area";
    default: return "?";
  }
}

namespace {

// The walk behind use_bounds and add_subtree_bounds. `active` holds the
// elements whose bounds are being gathered: a use whose target is among them
// is circular and adds nothing, so the walk stays linear in the document.
struct BoundsWalk {
  const HitIdMap& ids;
  std::unordered_set<const Node*> active;
  // Set for the visual box: strokes widen shapes and text counts by its ink.
  const Node* visual_root = nullptr;

  Rect own_box(const Node& node) const {
    Rect local = path_bounds(shape_path(node));
    if (visual_root == nullptr) return local;
    // In a visual walk, a node without an outline box is measured as text instead, and no stroke
    // widening is applied to it.
    if (local.empty()) {
      text_ink_bounds(*visual_root, node, &local);
      return local;
    }
    const double h = stroke_extent(node, 1);
    // A non-finite extent is ignored, as it would spoil every box united with this one.
    if (std::isfinite(h) && h != 0) local = {local.x0 - h, local.y0 - h, local.x1 + h, local.y1 + h};
    return local;
  }

  Rect use_bounds(const Node& use, int depth) {
    if (depth > kMaxUseDepth) return Rect{};
    std::string ref = use.href();
    // The marker is dropped because the map's keys are bare ids; a reference without it is looked
    // up as it stands.
    if (!ref.empty() && ref[0] == '#') ref.erase(0, 1);
    auto it = ids.find(ref);
    if (it == ids.end()) return Rect{};
    const Node& target = *it->second;
    // If group G holds use U and U refers to G, the outer call marks both, the walk of G meets U
    // again, finds G active and adds nothing.
    if (&target == &use || active.count(&target) > 0) return Rect{};
    // Remembers whether this call made the mark, so that the erasing at the end does not remove
    // one still needed by an outer call.
    const bool use_entered = active.insert(&use).second;
    const bool target_entered = active.insert(&target).second;
    Mat3 b = Mat3::translate(use.num_attr("x", 0), use.num_attr("y", 0));
    Rect box;
    // A symbol has no element kind of its own and is recognised by its tag, without prefix and in
    // either case.
    const bool viewport = target.kind == ElementKind::svg ||
                          (target.kind == ElementKind::unrecognised && ascii_lower(local_name(target.tag)) == "symbol");
    if (!viewport) {
      add_subtree_bounds(target, b * target.transform(), depth + 1, box);
    } else {
      double w = use.num_attr("width", 0);
      double h = use.num_attr("height", 0);
      // A size missing on the use falls back to the target's own; if either side is still not
      // positive, the viewBox mapping is left out.
      if (!(w > 0)) w = target.num_attr("width", 0);
      if (!(h > 0)) h = target.num_attr("height", 0);
      renderer::ViewBox vb;
      if (w > 0 && h > 0 && renderer::read_view_box(target, &vb)) {
        b = b * renderer::view_box_matrix(w, h, vb, renderer::parseAspectRatio(target.attr("preserveAspectRatio")));
      }
      // The children are walked directly, so is_non_rendering is asked of them and not of the
      // target.
      for (const Node& k : target.children) {
        if (k.type == NodeType::element) add_subtree_bounds(k, b * k.transform(), depth + 1, box);
      }
    }
    if (target_entered) active.erase(&target);
    if (use_entered) active.erase(&use);
    return box;
  }

  // `m` must already include the node's own transform, as the recursive calls multiply it in
  // beforehand. Too deep or non-rendering nodes leave `acc` as it was.
  void add_subtree_bounds(const Node& node, const Mat3& m, int depth, Rect& acc) {
    if (depth > kMaxSubtreeDepth || is_non_rendering(node)) return;
    if (node.kind == ElementKind::image) {
      const double x = node.num_attr("x", 0), y = node.num_attr("y", 0);
      const double w = node.num_attr("width", 0), h = node.num_attr("height", 0);
      if (w > 0 && h > 0) acc.unite(mapRect({x, y, x + w, y + h}, m));
    } else if (node.kind == ElementKind::use) {
      // The returned box has x and y applied but not the transform, which `m` supplies. A use's
      // own children are not walked, since its content comes from the target.
      acc.unite(mapRect(use_bounds(node, depth + 1), m));
      return;
    } else {
      acc.unite(mapRect(own_box(node), m));
    }
    if (node.children.empty()) return;
    // Marks the container while its children are measured, so a use inside it that refers back to
    // it is caught.
    const bool entered = active.insert(&node).second;
    for (const Node& k : node.children) {
      if (k.type == NodeType::element) add_subtree_bounds(k, m * k.transform(), depth + 1, acc);
    }
    if (entered) active.erase(&node);
  }
};

}  // namespace

HitIdMap hit_id_map(const Node& root) {
  HitIdMap ids;
  collect_ids(root, ids);
  return ids;
}

Rect use_bounds(const Node& use, const HitIdMap& ids, int depth) {
  // The set of active elements starts empty for each outside call, so circular references are
  // detected within one walk.
  BoundsWalk walk{ids, {}};
  return walk.use_bounds(use, depth);
}

Rect use_visual_bounds(const Node& use, const HitIdMap& ids, const Node& root) {
  BoundsWalk walk{ids, {}, &root};
  return walk.use_bounds(use, 0);
}

void add_subtree_bounds(const Node& node, const Mat3& m, const HitIdMap& ids, int depth, Rect& acc) {
  BoundsWalk walk{ids, {}};
  walk.add_subtree_bounds(node, m, depth, acc);
}

HitIndex::HitIndex(Scene& s) : scene(&s) {}

void HitIndex::build() {
  entries.clear();
  tree.clear();
  order.clear();
  pending.clear();
  entry_of_id.clear();
  root = -1;
  // Set before the early return: a scene without an svg root counts as built and empty, and `root`
  // = -1 makes queries find nothing.
  built = true;
  dirty = false;
  const Node* svg = find_svg_root(scene->root);
  if (svg == nullptr) return;
  HitIdMap ids;
  collect_ids(scene->root, ids);
  Visitor visitor{entries, ids};
  // The visitor begins with the children, so the root svg's own matrix, hidden state and paint
  // have to be supplied here.
  visitor.visit(*svg, world_transform(scene->root, svg->id), renderer::hidden_from_hits(*svg), false,
                paint_of(*svg, Paint{}), 0, true);
  entry_of_id.max_load_factor(1.0f);
  for (std::uint32_t i = 0; i < entries.size(); ++i) {
    entry_of_id[entries[i].id] = i;
    order.push_back(i);
  }
  if (!entries.empty()) root = build_tree(0, static_cast<std::uint32_t>(entries.size()), 0);
}

std::int32_t HitIndex::build_tree(std::uint32_t first, std::uint32_t count, int depth) {
  // The slot is reserved before the children are built, which puts the root at 0. Nodes are
  // addressed by index throughout, because the recursion may reallocate `tree` and leave a
  // reference dangling.
  const std::int32_t index = static_cast<std::int32_t>(tree.size());
  tree.emplace_back();
  Rect all;
  Rect centres;
  for (std::uint32_t i = first; i < first + count; ++i) {
    const Rect& b = entries[order[i]].bounds;
    all.unite(b);
    if (!b.empty()) centres.add_point((b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2);
  }
  if (count < kLeafSize || depth > kMaxTreeDepth) {
    tree[index] = {all, -1, -1, first, count};
    return index;
  }
  // Splits along the axis on which the box centres spread further.
  const bool along_y = !centres.empty() && (centres.y1 - centres.y0) > (centres.x1 - centres.x0);
  const std::uint32_t half = count / 2;
  auto key = [&](std::uint32_t e) {
    const Rect& b = entries[e].bounds;
    // The sum of both edges is twice the centre, which sorts the same without the halving.
    return along_y ? b.y0 + b.y1 : b.x0 + b.x1;
  };
  // Only partitions around the median instead of sorting, which is enough to split the range in
  // two halves by centre.
  std::nth_element(order.begin() + first, order.begin() + first + half, order.begin() + first + count,
                   [&](std::uint32_t a, std::uint32_t b) { return key(a) < key(b); });
  const std::int32_t left = build_tree(first, half, depth + 1);
  const std::int32_t right = build_tree(first + half, count - half, depth + 1);
  Rect u = tree[left].bounds;
  u.unite(tree[right].bounds);
  tree[index] = {u, left, right, 0, 0};
  return index;
}

// Recomputes boxes from the leaves up and keeps the grouping, so it fits edits that move entries
// but not ones that add or remove them. No nodes are added, so the reference `n` stays valid
// across the recursion.
void HitIndex::refit(std::int32_t node) {
  if (node < 0) return;
  HitTreeNode& n = tree[node];
  if (n.left < 0) {
    Rect u;
    for (std::uint32_t i = n.first; i < n.first + n.count; ++i) u.unite(entries[order[i]].bounds);
    n.bounds = u;
    return;
  }
  refit(n.left);
  refit(n.right);
  Rect u = tree[n.left].bounds;
  u.unite(tree[n.right].bounds);
  tree[node].bounds = u;
}

// Only notes what changed; the work waits for the next query. An id without an entry may be a
// container or a new element whose effect reaches other entries, so it discards the index as a
// whole.
void HitIndex::changed(const ChangeSet&, ChangeReason, const IdSet& ids) {
  if (!built) {
    dirty = true;
    return;
  }
  for (std::uint64_t id : ids) {
    if (entry_of_id.count(id) == 0) {
      built = false;
      dirty = true;
      pending.clear();
      return;
    }
    pending.insert(id);
  }
}

void HitIndex::refresh() {
  if (!built || dirty) {
    build();
    return;
  }
  if (pending.empty()) return;
  HitIdMap ids;
  collect_ids(scene->root, ids);
  bool recomputed = false;
  std::vector<const Node*> chain;
  for (std::uint64_t id : pending) {
    auto it = entry_of_id.find(id);
    // Up through the scene's index, not a walk of the tree for each entry.
    chain.clear();
    std::uint64_t parent = 0;
    // A removed element is expected to have no parent here; its chain is then empty and the index
    // is rebuilt.
    for (std::uint64_t at = id; scene->find_parent_index(at, &parent, nullptr); at = parent) {
      chain.push_back(scene->find(at));
    }
    // Collected from the element upwards, but matrices and inherited paint must be applied from
    // the root down.
    std::reverse(chain.begin(), chain.end());
    bool usable = it != entry_of_id.end() && !chain.empty();
    Mat3 world;
    Paint paint;
    for (const Node* n : chain) {
      // A hidden or locked element, or one below such an ancestor, has to leave the index, which
      // takes a rebuild rather than a refit.
      if (renderer::hidden_from_hits(*n) || is_locked(*n)) usable = false;
      world = world * n->transform();
      paint = paint_of(*n, paint);
    }
    if (!usable) {
      dirty = true;
      break;
    }
    HitEntry& e = entries[it->second];
    if (!fill_entry(e, *chain.back(), world, paint, ids)) {
      // No longer qualifies: the entry stays but hits nothing.
      e.box_only = false;
      // Removing the record would shift the indices held by `order` and `entry_of_id`. The cleared
      // flags and the empty box keep it out of all three queries until a later edit gives it
      // geometry again.
      e.fill_hit = e.stroke_hit = false;
      e.polylines.clear();
      e.bounds = Rect{};
    }
    recomputed = true;
  }
  pending.clear();
  if (dirty) {
    build();
  } else if (recomputed) {
    // One refit serves all the recomputed entries, as it covers the whole tree.
    refit(root);
  }
}

// Results come in tree order, not painting order, so callers must compare ordinals. The explicit
// stack takes the left child first because it is pushed last.
std::vector<std::uint32_t> HitIndex::point_candidates(Point p) const {
  std::vector<std::uint32_t> out;
  std::vector<std::int32_t> stack;
  if (root >= 0) stack.push_back(root);
  while (!stack.empty()) {
    const HitTreeNode& n = tree[stack.back()];
    stack.pop_back();
    if (!contains_point(n.bounds, p)) continue;
    if (n.left >= 0) {
      stack.push_back(n.right);
      stack.push_back(n.left);
      continue;
    }
    for (std::uint32_t i = n.first; i < n.first + n.count; ++i) {
      if (contains_point(entries[order[i]].bounds, p)) out.push_back(order[i]);
    }
  }
  return out;
}

Hit HitIndex::hit_test(Point point, const HitOptions& options) {
  refresh();
  const std::vector<std::uint32_t> candidates = point_candidates(point);
  const HitEntry* best = nullptr;
  int best_part = kHitNone;
  for (std::uint32_t c : candidates) {
    const int part = point_test(entries[c], point, options);
    if (part != kHitNone && (best == nullptr || entries[c].ordinal > best->ordinal)) {
      best = &entries[c];
      best_part = part;
    }
  }
  // Runs only when the first pass found nothing, so a fill, stroke or box hit wins over an area
  // hit even if it was drawn earlier.
  if (best == nullptr && options.area) {
    for (std::uint32_t c : candidates) {
      if (area_test(entries[c], point) && (best == nullptr || entries[c].ordinal > best->ordinal)) {
        best = &entries[c];
        best_part = kHitArea;
      }
    }
  }
  if (best == nullptr) return Hit{};
  return {options.report_target ? best->target : best->id, best->id, best_part};
}

std::vector<Hit> HitIndex::hits_at(Point point, const HitOptions& options) {
  refresh();
  struct Found {
    const HitEntry* entry;
    int part;
  };
  std::vector<Found> found;
  for (std::uint32_t c : point_candidates(point)) {
    const int part = point_test(entries[c], point, options);
    if (part != kHitNone) found.push_back({&entries[c], part});
  }
  // Sorting topmost first lets the loop below keep the upper element for each reported id: with
  // ordinals 4 and 7 in one group, the hit names the node of 7.
  std::stable_sort(found.begin(), found.end(),
                   [](const Found& a, const Found& b) { return a.entry->ordinal > b.entry->ordinal; });
  std::vector<Hit> out;
  std::set<std::uint64_t> seen;
  for (const Found& f : found) {
    const std::uint64_t reported = options.report_target ? f.entry->target : f.entry->id;
    if (seen.insert(reported).second) out.push_back({reported, f.entry->id, f.part});
  }
  return out;
}

std::vector<std::uint64_t> HitIndex::query_rect(const Rect& r, std::int32_t mode, const HitOptions& options) {
  refresh();
  // Strict comparisons, so boxes that merely share an edge count as touching.
  auto apart = [&](const Rect& b) { return b.x1 < r.x0 || b.x0 > r.x1 || b.y1 < r.y0 || b.y0 > r.y1; };
  std::vector<const HitEntry*> found;
  std::vector<std::int32_t> stack;
  if (root >= 0) stack.push_back(root);
  while (!stack.empty()) {
    const HitTreeNode& n = tree[stack.back()];
    stack.pop_back();
    // Pruning by overlap serves both modes, since an entry inside the rectangle cannot lie in a
    // node apart from it.
    if (n.bounds.empty() || apart(n.bounds)) continue;
    if (n.left >= 0) {
      stack.push_back(n.right);
      stack.push_back(n.left);
      continue;
    }
    for (std::uint32_t i = n.first; i < n.first + n.count; ++i) {
      const HitEntry& e = entries[order[i]];
      if (e.bounds.empty()) continue;
      // Compares the widened box. A 10 by 10 square at the origin, at scale 1 with the default
      // stroke width, has bounds from -4.5 to 14.5, and the rectangle must cover all of that.
      const bool inside = e.bounds.x0 >= r.x0 && e.bounds.x1 <= r.x1 && e.bounds.y0 >= r.y0 && e.bounds.y1 <= r.y1;
      if (mode == 1 ? inside : !apart(e.bounds)) found.push_back(&e);
    }
  }
  std::stable_sort(found.begin(), found.end(),
                   [](const HitEntry* a, const HitEntry* b) { return a->ordinal < b->ordinal; });
  std::vector<std::uint64_t> out;
  std::set<std::uint64_t> seen;
  for (const HitEntry* e : found) {
    const std::uint64_t reported = options.report_target ? e->target : e->id;
    // Repeats are dropped after the sort, so an object takes the place of its bottom-most matching
    // element.
    if (seen.insert(reported).second) out.push_back(reported);
  }
  return out;
}

}  // namespace svgscene
