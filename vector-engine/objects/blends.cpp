/*
 * Builds, re-steps and dissolves blend groups, which are g elements marked by an attribute that
 * hold key shapes and the generated paths between them. blend_make moves the selected shapes into
 * a new group and blend_set_steps stores a new count; both then call rebuild_blend_steps, which
 * drops the old steps, reads the keys into BlendKey values and mixes each neighbouring pair.
 * blend_release deletes the steps and moves the keys out in front of their group. Each command
 * runs in one transaction, and transforms are rewritten on the way in and out so that keys stay
 * where they are drawn.
 */
#include "vector-engine/objects/blends.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "vector-engine/effects/document_order.h"
#include "vector-engine/geometry/box_mapping.h"
#include "vector-engine/geometry/node_transforms.h"
#include "vector-engine/geometry/number_format.h"
#include "vector-engine/geometry/path_ops.h"
#include "vector-engine/geometry/shape_path_text.h"
#include "vector-engine/objects/blend_interpolation.h"
#include "vector-engine/objects/element_frames.h"
#include "vector-engine/objects/grouping.h"
#include "vector-engine/scene/ascii_text.h"
#include "vector-engine/scene/number_text.h"

namespace svgscene {

namespace {

constexpr int kDefaultSteps = 8;

// A count below 1 becomes 1 and one above 256 becomes 256, so the divisor steps + 1 used for t is
// at least 2.
int clamp_steps(int steps) { return std::clamp(steps, 1, 256); }

// Any non-empty value marks a step. The mark decides what a rebuild or a release deletes; element
// children without it are treated as keys.
bool is_step(const Node& node) { return !node.attr("data-wexo-blendobj-step").empty(); }

// One key's geometry and paint, held by value so that mixing does not depend on nodes while the
// scene is edited. path serves keys of matching structure, subpaths is the flattened form for the
// others, and id finds the key among the blend's children again.
struct BlendKey {
  std::uint64_t id = 0;
  PathData path;
  std::vector<FlatContour> subpaths;
  std::string fill, stroke, fill_rule, linecap, linejoin;
  double stroke_width = 1, opacity = 1, fill_opacity = 1, stroke_opacity = 1;

  bool has_stroke() const {
    const std::string s = trim_lower(stroke);
    return !s.empty() && s != "none";
  }
};

// Text without a leading number, such as "inherit", counts as 1, the same value that
// blend_paint_property gives for a missing width or opacity.
double number_or_one(const std::string& text) {
  double value = 1;
  return parse_leading_number(text, &value) ? value : 1;
}

BlendKey read_key(Scene& scene, const Node& node) {
  BlendKey key;
  key.id = node.id;
  if (node.type == NodeType::element) {
    key.path = framed_shape_path(scene, node);
    const Mat3 own = node.transform();
    // The key's own transform goes into the points because a step carries no transform attribute:
    // both keys must be in the group's coordinates before their points can be mixed.
    if (!own.is_identity()) key.path.transform(own);
    for (Polyline& line : flatten(key.path, 0.1)) {
      FlatContour contour{std::move(line), false};
      // Coinciding ends are the sign of a closed contour. The repeated last point is dropped since
      // resample_polyline adds the closing edge itself: a square flattened to 5 points is kept as
      // 4. A two-point contour that closes on itself shrinks to one point and fails the size check
      // below.
      if (contour.points.size() >= 2 && distance(contour.points.front(), contour.points.back()) < 1e-9) {
        contour.points.pop_back();
        contour.closed = true;
      }
      if (contour.points.size() >= 2) key.subpaths.push_back(std::move(contour));
    }
  }
  key.fill = blend_paint_property(node, "fill");
  key.stroke = blend_paint_property(node, "stroke");
  key.fill_rule = blend_paint_property(node, "fill-rule");
  key.linecap = blend_paint_property(node, "stroke-linecap");
  key.linejoin = blend_paint_property(node, "stroke-linejoin");
  key.stroke_width = number_or_one(blend_paint_property(node, "stroke-width"));
  key.opacity = number_or_one(blend_paint_property(node, "opacity"));
  key.fill_opacity = number_or_one(blend_paint_property(node, "fill-opacity"));
  key.stroke_opacity = number_or_one(blend_paint_property(node, "stroke-opacity"));
  return key;
}

// Segment-by-segment mixing needs the same kinds in the same order. Arc flags must agree too,
// because a flag has no value halfway between set and unset; arcs that differ in one are mixed as
// polylines instead.
bool same_structure(const PathData& a, const PathData& b) {
  if (a.segments.size() != b.segments.size()) return false;
  for (std::size_t i = 0; i < a.segments.size(); ++i) {
    const PathSegment& s = a.segments[i];
    const PathSegment& t = b.segments[i];
    if (s.kind != t.kind) return false;
    if (s.kind == SegmentKind::arc && (s.large_arc != t.large_arc || s.sweep != t.sweep)) return false;
  }
  return true;
}

double mix(double a, double b, double t) { return a + (b - a) * t; }

// Mixes two keys at t by one of two routes. With matching structures the segments of a are copied
// and each point, radius and rotation is moved towards b, so curves and arcs stay what they are.
// Otherwise the flattened contours are paired by index and mixed point by point into straight
// lines.
PathData step_geometry(const BlendKey& a, const BlendKey& b, double t) {
  PathData out;
  if (same_structure(a.path, b.path)) {
    out = a.path;
    for (std::size_t i = 0; i < out.segments.size(); ++i) {
      PathSegment& s = out.segments[i];
      const PathSegment& e = b.path.segments[i];
      s.p0 = lerp(s.p0, e.p0, t);
      s.p1 = lerp(s.p1, e.p1, t);
      s.p2 = lerp(s.p2, e.p2, t);
      s.rx = mix(s.rx, e.rx, t);
      s.ry = mix(s.ry, e.ry, t);
      s.rotation = mix(s.rotation, e.rotation, t);
    }
    return out;
  }
  // A key that flattened to nothing leaves the path empty, which rebuild_blend_steps takes as a
  // step to skip.
  if (a.subpaths.empty() || b.subpaths.empty()) return out;
  const std::size_t m = std::max(a.subpaths.size(), b.subpaths.size());
  for (std::size_t i = 0; i < m; ++i) {
    // The shorter list repeats its last contour: with 1 contour against 3, that single one is
    // paired with each of the 3.
    const FlatContour& ca = a.subpaths[std::min(i, a.subpaths.size() - 1)];
    const FlatContour& cb = b.subpaths[std::min(i, b.subpaths.size() - 1)];
    // Both contours need the same number of points. The larger count is used within 16 to 400, so
    // two 4-point squares are still sampled at 16 points and a 1000-point outline at 400.
    const auto n = static_cast<unsigned>(std::clamp<std::size_t>(std::max(ca.points.size(), cb.points.size()), 16, 400));
    const std::vector<Point> pa = resample_polyline(ca, n);
    const std::vector<Point> pb = resample_polyline(cb, n);
    for (unsigned k = 0; k < n; ++k) {
      const Point p = lerp(pa[k], pb[k], t);
      if (k == 0) {
        out.move_to(p);
      } else {
        out.line_to(p);
      }
    }
    // One closed contour is enough to close the step, so a blend from an open line to a ring has
    // closed steps throughout.
    if (ca.closed || cb.closed) out.close();
  }
  return out;
}

Node step_element(const BlendKey& a, const BlendKey& b, double t, std::string d, std::string id) {
  const BlendKey& near = t < 0.5 ? a : b;
  std::vector<std::pair<std::string, std::string>> attrs{
      {"d", std::move(d)}, {"id", std::move(id)}, {"data-wexo-blendobj-step", "1"}, {"fill", lerp_color(a.fill, b.fill, t)}};
  if (!near.fill_rule.empty()) attrs.emplace_back("fill-rule", near.fill_rule);
  const double fill_opacity = mix(a.fill_opacity, b.fill_opacity, t);
  // An opacity of 1 is what a reader assumes without the attribute, so it is left out; the
  // tolerance absorbs rounding from the mix.
  if (std::fabs(fill_opacity - 1) > 1e-9) attrs.emplace_back("fill-opacity", format_number(fill_opacity));
  const bool both = a.has_stroke() && b.has_stroke();
  // If only one key has a stroke, it appears unmixed on that key's half. With 3 steps and a stroke
  // on a alone, the step at 0.25 is stroked and those at 0.5 and 0.75 are not.
  if (both || near.has_stroke()) {
    attrs.emplace_back("stroke", both ? lerp_color(a.stroke, b.stroke, t) : near.stroke);
    attrs.emplace_back("stroke-width", format_number(both ? mix(a.stroke_width, b.stroke_width, t) : near.stroke_width));
    const double stroke_opacity = both ? mix(a.stroke_opacity, b.stroke_opacity, t) : near.stroke_opacity;
    if (std::fabs(stroke_opacity - 1) > 1e-9) attrs.emplace_back("stroke-opacity", format_number(stroke_opacity));
    if (!near.linecap.empty()) attrs.emplace_back("stroke-linecap", near.linecap);
    if (!near.linejoin.empty()) attrs.emplace_back("stroke-linejoin", near.linejoin);
  }
  const double opacity = mix(a.opacity, b.opacity, t);
  if (std::fabs(opacity - 1) > 1e-9) attrs.emplace_back("opacity", format_number(opacity));
  return make_element("path", attrs);
}

// Returns the number of children, one past the last index, when no direct child has the id.
std::size_t child_index(const Node& parent, std::uint64_t id) {
  for (std::size_t i = 0; i < parent.children.size(); ++i) {
    if (parent.children[i].id == id) return i;
  }
  return parent.children.size();
}

}  // namespace

bool is_blend_object(const Node& node) {
  return node.type == NodeType::element && local_name(node.tag) == "g" && !node.attr("data-wexo-blendobj").empty();
}

bool is_blendable_shape(Scene& scene, const Node& node) {
  if (node.type != NodeType::element) return false;
  const std::string_view tag = local_name(node.tag);
  if (tag != "path" && tag != "rect" && tag != "circle" && tag != "ellipse" && tag != "line" && tag != "polyline" &&
      tag != "polygon") {
    return false;
  }
  // A shape without segments, which could give no steps, is turned down here, before it can become
  // a key.
  return !framed_shape_path(scene, node).segments.empty();
}

// Answers -1 for a node that is not a blend. A stored count is truncated and then limited: "3.9"
// gives 3, "0" gives 1, and a missing or unreadable one gives the default. NaN is caught first
// because the clamp would let it through to the integer cast, which is undefined for it.
int blend_caps_steps(const Node& node) {
  if (!is_blend_object(node)) return -1;
  double value = 0;
  if (!parse_leading_number(node.attr("data-wexo-blendobj-steps"), &value) || std::isnan(value)) return kDefaultSteps;
  return static_cast<int>(std::clamp(std::trunc(value), 1.0, 256.0));
}

namespace {

// The blendable shapes of the selection in document order, each once, that
// share the first one's viewport: a key moved out of its nested viewport
// would change place and size, since its lengths measure against another.
std::vector<std::uint64_t> blend_keys(Scene& scene, const std::vector<std::uint64_t>& selection) {
  std::vector<std::uint64_t> keys;
  std::unordered_set<std::uint64_t> taken;
  std::uint64_t viewport = 0;
  for (std::uint64_t id : sort_by_child_order(scene, selection)) {
    const Node* node = scene.find(id);
    if (node == nullptr || !is_blendable_shape(scene, *node) || taken.count(id) != 0) continue;
    const std::uint64_t own = nearest_viewport(scene, id);
    // The first blendable shape in document order sets the viewport, whichever shape was selected
    // first.
    if (keys.empty()) viewport = own;
    if (own == viewport) {
      keys.push_back(id);
      taken.insert(id);
    }
  }
  return keys;
}

}  // namespace

bool blend_caps_a(Scene& scene, const std::vector<std::uint64_t>& selection) {
  return blend_keys(scene, selection).size() >= 2;
}

// Takes the first blend in selection order, not document order; 0 stands for none.
std::uint64_t blend_caps_b(const Scene& scene, const std::vector<std::uint64_t>& selection) {
  for (std::uint64_t id : selection) {
    const Node* node = scene.find(id);
    if (node != nullptr && is_blend_object(*node)) return id;
  }
  return 0;
}

namespace {

// Whether the node needs a new transform under `new_parent` to draw where it
// draws now; `value` is then that transform, or absent for none.
bool transform_under(Scene& scene, const Node& node, std::uint64_t new_parent, std::optional<std::string>* value) {
  const Mat3 world = world_transform(scene, node.id);
  const Mat3 parent = world_transform(scene, new_parent);
  // A parent that flattens everything to a line or a point has no inverse, so no local transform
  // can restore the look; the node then keeps the one it has.
  const double det = parent.a * parent.d - parent.b * parent.c;
  const std::optional<Mat3> inverse = std::fabs(det) < 1e-12 ? std::nullopt : renderer::inverse_of(parent);
  if (!inverse) return false;
  const Mat3 own = node.transform();
  // Since world = parent * local, the inverse of the new parent isolates the local part. A node
  // with translate(10,0) inside a group with translate(5,0) has world translate(15,0); moved to a
  // parent with the identity transform, it needs translate(15,0).
  const Mat3 local = *inverse * world;
  auto near = [](double x, double y) { return std::fabs(x - y) <= 1e-9; };
  // A transform that is already right within rounding is not rewritten, so its text in the
  // document stays as it was.
  if (near(local.a, own.a) && near(local.b, own.b) && near(local.c, own.c) && near(local.d, own.d) &&
      near(local.e, own.e) && near(local.f, own.f)) {
    return false;
  }
  *value = local.is_identity() ? std::nullopt : std::optional<std::string>(format_matrix(local));
  return true;
}

}  // namespace

void reparent_keep_appearance(Scene& scene, Transaction& tx, std::uint64_t id, std::uint64_t new_parent,
                              std::size_t index) {
  const Node* node = scene.find(id);
  if (node == nullptr) return;
  std::optional<std::string> value;
  // This has to come before the move: the world transform is read through the node's present
  // ancestors, and afterwards it would already include the new parent.
  const bool rewrite = transform_under(scene, *node, new_parent, &value);
  tx.move(id, new_parent, index);
  if (rewrite) tx.set_attr(id, "transform", value);
}

// Replaces the steps of one blend inside the caller's transaction and returns how many were made.
// The caller commits or rolls back. Keys are the element children that are not steps, blended in
// child order, so three keys give two runs of steps.
int rebuild_blend_steps(Scene& scene, Transaction& tx, std::uint64_t blend, int steps, const IdSource& next_id) {
  const Node* object = scene.find(blend);
  if (object == nullptr) return 0;
  std::vector<std::uint64_t> old_steps;
  for (const Node& child : object->children) {
    if (child.type == NodeType::element && is_step(child)) old_steps.push_back(child.id);
  }
  tx.remove_each(old_steps);
  // The places below must be indices into the list without the old steps, so the object is looked
  // up again after the removal.
  object = scene.find(blend);
  std::vector<BlendKey> keys;
  std::vector<std::size_t> places;  // of the keys among the blend's children
  for (std::size_t i = 0; i < object->children.size(); ++i) {
    const Node& child = object->children[i];
    // Other kinds of children are no keys but still take up an index: key, white space, key gives
    // places 0 and 2.
    if (child.type != NodeType::element) continue;
    keys.push_back(read_key(scene, child));
    places.push_back(i);
  }
  // The old steps are already gone at this point, so a result of 0 does not mean that the
  // transaction is empty.
  if (keys.size() < 2) return 0;
  steps = clamp_steps(steps);
  // Each step goes k places after its first key, counted with the steps
  // before it in: where every pair's steps are 1 to some k, those of the
  // earlier pairs all lie before the key, so the places are known without
  // looking and go in as one batch.
  struct Made {
    std::size_t pair;
    int k;
    Node step;
  };
  std::vector<Made> made;
  bool gapless = true;
  for (std::size_t pair = 0; pair + 1 < keys.size(); ++pair) {
    const BlendKey& a = keys[pair];
    const BlendKey& b = keys[pair + 1];
    if (a.path.segments.empty() || b.path.segments.empty()) continue;
    int last = 0;
    for (int k = 1; k <= steps; ++k) {
      // Three steps fall at 0.25, 0.5 and 0.75. The ends 0 and 1 are left out because the keys
      // themselves are drawn there.
      const double t = static_cast<double>(k) / (steps + 1);
      // The id is drawn before the geometry is known, so a step skipped below still uses one up.
      std::string id = next_id ? next_id() : std::string();
      const PathData geometry = step_geometry(a, b, t);
      if (geometry.segments.empty()) continue;
      std::string d = path_data_text(geometry);
      if (d.empty()) continue;
      // last starts at 0 for each pair, so the flag survives only if every pair that yields steps
      // yields them as 1, 2, 3 and so on. A pair skipped as a whole leaves it alone.
      gapless = gapless && k == last + 1;
      last = k;
      made.push_back({pair, k, step_element(a, b, t, std::move(d), std::move(id))});
    }
  }
  if (!gapless) {
    for (Made& m : made) {
      const std::size_t at = child_index(*scene.find(blend), keys[m.pair].id) + static_cast<std::size_t>(m.k);
      tx.insert(blend, at, std::move(m.step));
    }
    return static_cast<int>(made.size());
  }
  std::vector<std::pair<std::size_t, Node>> batch;
  batch.reserve(made.size());
  std::size_t before = 0;  // steps of the earlier pairs
  for (std::size_t j = 0; j < made.size(); ++j) {
    // Indices are those of the finished list. With keys at places 0, 1 and 2 and two steps per
    // pair, the first pair goes to 1 and 2; for the second pair before is 2, which gives 1 + 2 + 1
    // = 4 and 5, with the middle key at 3 between them.
    if (j > 0 && made[j].pair != made[j - 1].pair) before = j;
    batch.emplace_back(places[made[j].pair] + before + static_cast<std::size_t>(made[j].k), std::move(made[j].step));
  }
  tx.insert_each(blend, std::move(batch));
  return static_cast<int>(made.size());
}

// Wraps the selected shapes in a new blend group. Fewer than two usable keys end the call before a
// transaction is begun, and a blend that gets no steps is not kept.
BlendResult blend_make(Scene& scene, const std::vector<std::uint64_t>& selection, const IdSource& next_id, int steps) {
  BlendResult result;
  steps = clamp_steps(steps);
  const std::vector<std::uint64_t> keys = blend_keys(scene, selection);
  if (keys.size() < 2) return result;
  std::uint64_t parent = 0;
  std::size_t index = 0;
  // The group takes the slot of the first key in document order; keys from other parents are
  // brought there too.
  if (!scene.find_parent_index(keys.front(), &parent, &index)) return result;

  Transaction tx = scene.begin("Make Blend");
  const std::string id = next_id ? next_id() : std::string();
  Node object = make_container_element(
      "g", {{"id", id}, {"data-wexo-blendobj", "1"}, {"data-wexo-blendobj-steps", std::to_string(steps)}});
  const std::uint64_t blend = tx.insert(parent, index, std::move(object));
  // The keys move in as one batch; each new transform is read first, which
  // no other key's move changes while no key lies inside another.
  const std::unordered_set<std::uint64_t> key_set(keys.begin(), keys.end());
  const bool nested = std::any_of(keys.begin(), keys.end(), [&](std::uint64_t key) {
    std::uint64_t up = 0;
    return scene.find_parent_index(key, &up, nullptr) && lies_within(scene, up, key_set);
  });
  if (nested) {
    // The child count is read anew for each key, so the keys are appended in document order, and
    // each transform is worked out after the earlier keys have moved.
    for (std::uint64_t key : keys) reparent_keep_appearance(scene, tx, key, blend, scene.find(blend)->children.size());
  } else {
    std::vector<std::pair<std::uint64_t, std::optional<std::string>>> rewrites;
    for (std::uint64_t key : keys) {
      std::optional<std::string> value;
      if (transform_under(scene, *scene.find(key), blend, &value)) rewrites.emplace_back(key, std::move(value));
    }
    // The transforms were gathered above while the keys still had their old ancestors; they are
    // written only once the keys are inside the group.
    tx.move_each(keys, blend);
    for (const auto& [key, value] : rewrites) tx.set_attr(key, "transform", value);
  }
  const int built = rebuild_blend_steps(scene, tx, blend, steps, next_id);
  // With no step built there is nothing to show as a blend, so the group and the moves are rolled
  // back and the result stays at its defaults.
  if (built == 0) {
    tx.rollback();
    return result;
  }
  tx.set_selection({blend});
  scene.commit(tx);
  result = {true, blend, steps, built, {blend}};
  return result;
}

// Changes the step count of the first blend in the selection; further blends are left alone. The
// clamped count is what gets stored, so the attribute matches the count used for the rebuild.
// Unlike blend_make, this commits even when no step could be built.
BlendResult blend_set_steps(Scene& scene, const std::vector<std::uint64_t>& selection, const IdSource& next_id,
                            int steps) {
  BlendResult result;
  const std::uint64_t blend = blend_caps_b(scene, selection);
  if (blend == 0) return result;
  steps = clamp_steps(steps);
  Transaction tx = scene.begin("Blend Options");
  tx.set_attr(blend, "data-wexo-blendobj-steps", std::to_string(steps));
  const int built = rebuild_blend_steps(scene, tx, blend, steps, next_id);
  tx.set_selection({blend});
  scene.commit(tx);
  result = {true, blend, steps, built, {blend}};
  return result;
}

// Dissolves each selected blend. Its keys take its place among its siblings, in their old order,
// and their ids become the result and the new selection.
BlendResult blend_release(Scene& scene, const std::vector<std::uint64_t>& selection) {
  BlendResult result;
  std::vector<std::uint64_t> blends;
  std::unordered_set<std::uint64_t> blend_set;
  for (std::uint64_t id : sort_by_child_order(scene, selection)) {
    const Node* node = scene.find(id);
    // The set both drops repeated ids and serves the nesting test below.
    if (node != nullptr && is_blend_object(*node) && blend_set.insert(id).second) blends.push_back(id);
  }
  if (blends.empty()) return result;
  Transaction tx = scene.begin("Release Blend");
  // A blend inside another one reads its place and look after the outer
  // one's keys have moved, so those are released one blend at a time.
  bool nested = false;
  for (std::uint64_t blend : blends) {
    std::uint64_t parent = 0;
    std::size_t index = 0;
    if (scene.find_parent_index(blend, &parent, &index) && lies_within(scene, parent, blend_set)) nested = true;
  }
  if (nested) {
    for (std::uint64_t blend : blends) {
      std::uint64_t parent = 0;
      std::size_t index = 0;
      // A blend may have gone along with something removed earlier in this loop, so it is looked
      // up by id before use.
      if (scene.find(blend) == nullptr || !scene.find_parent_index(blend, &parent, &index)) continue;
      // Ids are collected before any edit because the removals and moves below change the child
      // list being walked.
      std::vector<std::uint64_t> steps;
      std::vector<std::uint64_t> keys;
      for (const Node& child : scene.find(blend)->children) {
        if (child.type != NodeType::element) continue;
        (is_step(child) ? steps : keys).push_back(child.id);
      }
      tx.remove_each(steps);
      for (std::uint64_t key : keys) {
        // Each key that lands in front of the blend pushes it one place on, so the index is read
        // again. With the blend at 2, the first key goes to 2, the blend to 3 and the second key
        // to 3, which keeps their order.
        scene.find_parent_index(blend, &parent, &index);
        reparent_keep_appearance(scene, tx, key, parent, index);
        result.ids.push_back(key);
      }
      tx.remove(blend);
    }
  } else {
    // The steps go, the keys move out before their blends and the blends go,
    // each as one batch, so no sibling list is walked once per node.
    std::vector<std::uint64_t> steps;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> moves;
    std::vector<std::pair<std::uint64_t, std::optional<std::string>>> rewrites;
    std::vector<std::uint64_t> released;
    for (std::uint64_t blend : blends) {
      std::uint64_t parent = 0;
      std::size_t index = 0;
      const Node* object = scene.find(blend);
      if (object == nullptr || !scene.find_parent_index(blend, &parent, &index)) continue;
      for (const Node& child : object->children) {
        // Children that are not elements are not moved out; they go when the blend itself is
        // removed.
        if (child.type != NodeType::element) continue;
        if (is_step(child)) {
          steps.push_back(child.id);
          continue;
        }
        std::optional<std::string> value;
        // Nothing has moved yet, so the transform is read through the key's present ancestors and
        // measured against the parent it will get.
        if (transform_under(scene, child, parent, &value)) rewrites.emplace_back(child.id, std::move(value));
        moves.emplace_back(child.id, blend);
        result.ids.push_back(child.id);
      }
      released.push_back(blend);
    }
    // The blends must go last: removing one while its keys are still inside would take them with
    // it.
    tx.remove_each(steps);
    tx.move_before_each(moves);
    for (const auto& [id, value] : rewrites) tx.set_attr(id, "transform", value);
    tx.remove_each(released);
  }
  // Counts the keys set free, not the blends: releasing two blends of three keys each gives 6.
  result.count = static_cast<std::int32_t>(result.ids.size());
  result.ok = scene.commit_selecting(tx, !result.ids.empty(), result.ids);
  return result;
}

}  // namespace svgscene
