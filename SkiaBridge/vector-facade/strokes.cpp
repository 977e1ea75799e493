// Spray and erase strokes of the master.

#include "SkiaBridge/vector-facade/strokes.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <random>
#include <unordered_map>

#include "SkiaBridge/master/master_nodes.h"
#include "SkiaBridge/vector-facade/command_guard.h"
#include "SkiaBridge/vector-facade/create.h"
#include "SkiaBridge/vector-facade/layers.h"
#include "SkiaBridge/vector-facade/path_edits.h"
#include "SkiaBridge/vector-facade/vector_session.h"
#include "vector-engine/commands/layers.h"
#include "vector-engine/commands/path_edit_drivers.h"
#include "vector-engine/effects/eraser_geometry.h"
#include "vector-engine/geometry/id_allocator.h"
#include "vector-engine/geometry/node_transforms.h"
#include "vector-engine/geometry/path_ops.h"
#include "vector-engine/geometry/path_text.h"
#include "vector-engine/geometry/shape_paths.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/scene/style_declarations.h"

namespace skiabridge {

using svgscene::Mat3;
using svgscene::Node;
using svgscene::NodeType;
using svgscene::PathData;
using svgscene::Point;
using svgscene::Rect;

namespace {

// Turns a pointer's track into document edits: spraying adds a shape of scattered dabs to a layer,
// erasing cuts a swept outline out of filled shapes. For a spray, loosely typed options become
// bounded parameters and a seed, one random sequence scatters dabs along the points, and the
// engine adds the result to the end of the target layer. For an erase, shapes are first collected
// from visible, unlocked layers, then each is cut in its own coordinates inside one transaction. A
// spray without dabs or an erase without changes leaves the document as it was. A number option
// stored as another type counts as missing.
std::optional<double> number(const std::optional<SprayOptions>& options, std::string_view key) {
  if (!options) return std::nullopt;
  const auto it = options->find(key);
  if (it == options->end()) return std::nullopt;
  if (const double* value = std::get_if<double>(&it->second)) return *value;
  return std::nullopt;
}

// Counterpart of number for string options: a value held as a number counts as missing and is not
// converted.
std::optional<std::string> text(const std::optional<SprayOptions>& options, std::string_view key) {
  if (!options) return std::nullopt;
  const auto it = options->find(key);
  if (it == options->end()) return std::nullopt;
  if (const std::string* value = std::get_if<std::string>(&it->second)) return *value;
  return std::nullopt;
}

// A NaN counts as missing and gives the lower bound.
double clamped(double value, double low, double high) {
  // The test must come first: NaN compares false with both bounds, so std::clamp would hand it
  // back unchanged.
  if (std::isnan(value)) return low;
  return std::clamp(value, low, high);
}

// A missing value and an unknown name both give 0, so tables list only the codes from 1 up. For
// shape, "star" gives 4 and "circle", which is not listed, gives 0.
std::int32_t code_of(const std::optional<std::string>& value,
                     std::initializer_list<std::pair<std::string_view, std::int32_t>> table) {
  if (!value) return 0;
  for (const auto& [name, code] : table) {
    if (*value == name) return code;
  }
  return 0;
}

std::optional<std::uint32_t> urandom_seed() {
  std::ifstream device("/dev/urandom", std::ios::binary);
  std::uint32_t value = 0;
  // A short or failed read answers none, so a partly filled value is never used as a seed.
  if (!device.read(reinterpret_cast<char*>(&value), sizeof value)) return std::nullopt;
  return value;
}

bool is_true(const Node& node, std::string_view name) { return node.attr(name) == "true"; }

// Only the exact value "true" in either attribute locks a node.
bool locked(const Node& node) {
  return is_true(node, "data-wexo-locked") || (!is_true(node, "data-wexo-locked") && is_true(node, "data-locked"));
}

// A rect with a non-empty data-wexo-area-text is left alone. Lines are accepted here, but
// eraseStroke passes over them itself.
bool erasable(const Node& node) {
  const std::string_view tag = svgscene::local_name(node.tag);
  if (tag == "rect") return node.attr("data-wexo-area-text").empty();
  return tag == "path" || tag == "circle" || tag == "ellipse" || tag == "line" || tag == "polyline" ||
         tag == "polygon";
}

}  // namespace

// Starts from the defaults of SprayParams, and a missing number leaves its default in place.
// Shape, origin and rotate are assigned every time, so without their options they become 0, 0 and
// false.
svgscene::SprayParams wexo_spray_params(const std::optional<SprayOptions>& options) {
  svgscene::SprayParams p;
  if (const auto width = number(options, "width"); width && *width > 0) p.width = *width;
  if (const auto density = number(options, "density")) {
    // The upper limit is applied before rounding and NaN is handled apart, so the cast to 32 bits
    // gets a value it can hold. A density of 2.6 becomes 3, and 1.4 or -5 becomes 1.
    const double rounded = std::isnan(*density) ? 1 : std::round(std::min(*density, double(kMaxSprayDensity)));
    p.density = rounded < 2 ? 1 : static_cast<std::int32_t>(rounded);
  }
  // NaN needs its own branch because std::max returns its first argument when the comparison is
  // false, which would let NaN through.
  if (const auto v = number(options, "dotWidth")) p.dot_width = std::isnan(*v) ? 0.25 : std::max(*v, 0.25);
  if (const auto v = number(options, "dotVariance")) p.dot_variance = std::isnan(*v) ? 0 : std::max(*v, 0.0);
  if (const auto v = number(options, "opacity")) p.opacity = clamped(*v, 0.05, 1);
  p.shape = code_of(text(options, "shape"),
                    {{"square", 1}, {"triangle", 2}, {"diamond", 3}, {"star", 4}, {"cross", 5}, {"hexagon", 6}});
  p.origin = code_of(text(options, "origin"), {{"center", 1}, {"edges", 2}});
  p.rotate = text(options, "rotate") == "random";
  // A direction that is no number scatters all around, as a negative one
  // does: it would put every dab at no position at all.
  if (const auto v = number(options, "direction")) p.direction = std::isnan(*v) ? -1 : *v;
  if (const auto v = number(options, "spread")) p.spread = clamped(*v, 1, 360);
  if (const auto v = number(options, "edgeFade")) p.edge_fade = clamped(*v, 0, 1);
  if (const auto v = number(options, "opacityVar")) p.opacity_variance = clamped(*v, 0, 1);
  return p;
}

std::optional<std::uint64_t> wexo_spray_seed(const std::optional<SprayOptions>& options) {
  const auto seed = number(options, "seed");
  // Written as a negated comparison so that NaN, too, counts as no seed.
  if (!seed || !(*seed > 0)) return std::nullopt;
  // As a double this constant rounds to 2 to the power 64, one more than the largest seed. Values
  // from there up cannot be cast and take the maximum instead; smaller ones lose their fraction,
  // so 7.9 gives 7 and 0.5 gives 0.
  constexpr double kLimit = 18446744073709551615.0;
  if (*seed >= kLimit) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(*seed);
}

// Appends in document order and tests only the children, so the caller must judge the starting
// node itself. A hidden or locked group is dropped with all it holds. Containers other than g are
// not entered.
void wexo_collect_erasable(const Node& node, std::vector<std::uint64_t>& ids) {
  for (const Node& child : node.children) {
    if (child.type != NodeType::element) continue;
    if (style_value(child, "display") == "none" || locked(child)) continue;
    if (svgscene::local_name(child.tag) == "g") {
      wexo_collect_erasable(child, ids);
    } else if (erasable(child)) {
      ids.push_back(child.id);
    }
  }
}

svgscene::Scene* VectorStrokes::master() const { return session_.masterScene(); }

std::optional<std::string> VectorStrokes::sprayStroke(const std::vector<Point>& points,
                                                      std::optional<std::string_view> layer, double width) {
  // Zero, negative and NaN widths all fail this test and leave the width at its default.
  if (!(width > 0)) return sprayStroke(points, layer, std::optional<SprayOptions>{});
  return sprayStroke(points, layer, SprayOptions{{"width", width}});
}

std::optional<std::string> VectorStrokes::sprayStroke(const std::vector<Point>& points,
                                                      std::optional<std::string_view> layer,
                                                      const std::optional<SprayOptions>& options) {
  if (master() == nullptr || points.empty()) return std::nullopt;
  return wexo_guarded<std::optional<std::string>>(std::nullopt, [&]() -> std::optional<std::string> {
    const std::uint64_t target = wexo_target_layer(*master(), layer.value_or(""), session_.layers().currentLayer());
    const Node* parent = target != 0 ? master()->find(target) : nullptr;
    if (parent == nullptr) return std::nullopt;
    const svgscene::SprayParams params = wexo_spray_params(options);
    const double diameter = svgscene::spray_plan(params, 1);
    const VectorSession::Paint paint = session_.creation().currentPaintForFamily(std::nullopt);
    const std::string colour = svgscene::spray_color(paint.fill, paint.stroke);
    // A given seed makes the random sequence repeatable. One that is missing or not positive is
    // replaced from the random device, so such strokes differ from one another.
    std::optional<std::uint64_t> seed = wexo_spray_seed(options);
    if (!seed) seed = urandom_seed();
    // Without a random device there is nothing to scatter by.
    if (!seed) return std::nullopt;
    std::mt19937_64 engine(*seed);
    // Scales a 64-bit draw down to the unit range: a draw of 2 to the power 63 gives 0.5. The
    // engine is captured by reference, so the points share one running sequence instead of each
    // starting it afresh.
    const svgscene::SprayRandom random = [&engine] { return static_cast<double>(engine()) * 0x1p-64; };
    svgscene::SprayTaken taken;
    std::vector<svgscene::SprayDab> dabs;
    // The taken record and the dab list are carried from point to point, so later points work with
    // what earlier ones left there. The order of the points therefore matters.
    for (const Point& p : points) svgscene::spray_shapes(params, random, taken, dabs, p.x, p.y, diameter);
    if (dabs.empty()) return std::nullopt;
    // The child count as position puts the stroke after the layer's present children, which is on
    // top in paint order. It is read before the engine changes the layer.
    const svgscene::SprayResult result =
        svgscene::spray_stroke(*master(), target, parent->children.size(), dabs, colour, params.shape,
                               svgscene::id_source(svgscene::make_id_allocator(*master())), params.opacity);
    if (!result.ok || result.id == 0) return std::nullopt;
    const std::vector<std::string> nids = nids_array(*master(), {result.id});
    if (nids.empty()) return std::nullopt;
    return nids.front();
  });
}

bool VectorStrokes::eraseStroke(const std::vector<Point>& points, double width) {
  // A single point is refused, so a click without a drag erases nothing.
  if (master() == nullptr || points.size() < 2) return false;
  return wexo_guarded<bool>(false, [&] {
    constexpr double kWidthBase = 1.5;
    const double radius = svgscene::erase_stroke_plan(width, kWidthBase).width / 2;
    const PathData outline = svgscene::erase_stroke_paths(points, radius);
    if (outline.segments.empty()) return false;
    // The outline and its bounds are in document coordinates, and the bounds serve below to
    // dismiss distant shapes without cutting them.
    const Rect bounds = svgscene::path_bounds(outline);

    std::vector<std::uint64_t> candidates;
    for (const svgscene::LayerInfo& info : svgscene::list_layers(*master())) {
      const Node* layer = master()->find(info.id);
      // The collector does not test its starting node, so a hidden or locked layer has to be
      // turned away here. The guides layer is excluded by its id.
      if (layer == nullptr || style_value(*layer, "display") == "none" || locked(*layer) ||
          layer->attr("id") == "wexo_guides_layer") {
        continue;
      }
      wexo_collect_erasable(*layer, candidates);
    }
    if (candidates.empty()) return false;

    svgscene::Transaction tx = master()->begin("Erase");
    std::vector<std::uint64_t> replaced;
    // The shapes erased whole leave together at the end, so that none moves its siblings.
    std::vector<std::uint64_t> erased;
    for (const std::uint64_t id : candidates) {
      // Looked up again on each turn, since edits to earlier candidates may have moved or replaced
      // nodes and a pointer kept from before could dangle.
      const Node* node = master()->find(id);
      if (node == nullptr) continue;
      // Erasing removes filled area, so lines and shapes without a fill are passed over, even
      // where their stroke is visible.
      if (svgscene::local_name(node->tag) == "line" || style_value(*node, "fill") == "none") continue;
      const PathData geometry = svgscene::shape_path(*node);
      if (geometry.segments.empty()) continue;
      const Mat3 world = svgscene::world_transform(*master(), id);
      const Rect box = svgscene::path_bounds(svgscene::transform_path(geometry, world));
      // The comparisons are strict, so boxes that merely touch go on to the real cut. A shape
      // ending at x 10 is skipped for an outline starting at 10.5 but not for one starting at 10.
      if (box.empty() || box.x0 > bounds.x1 || bounds.x0 > box.x1 || box.y0 > bounds.y1 || bounds.y0 > box.y1) {
        continue;
      }
      Mat3 inverse;
      // A transform that flattens the shape, such as a scale of 0, has no inverse, so the outline
      // cannot be brought into its coordinates.
      if (!wexo_invert_mat(world, &inverse)) continue;
      const Mat3* into = &inverse;
      // Cutting in the shape's own coordinates lets the new path data be written back while its
      // transform stays as it is.
      const PathData local = svgscene::transform_path(outline, *into);
      const bool even_odd = style_value(*node, "fill-rule") == "evenodd";
      // The determinant of the inverse is an area factor, so its root scales lengths. A shape
      // drawn at scale 2 has an inverse of 0.5 by 0.5, determinant 0.25 and root 0.5, and a radius
      // of 6 becomes 3. The absolute value covers mirrored shapes, and unequal scales give their
      // geometric mean.
      const double det = into->a * into->d - into->c * into->b;
      const double root = std::sqrt(std::abs(det));
      const double local_radius = det != 0 && std::isfinite(root) ? radius * root : radius;
      const svgscene::EraseOutcome cut = svgscene::erase_stroke_apply(geometry, local, even_odd, local_radius);
      if (cut.kind == svgscene::EraseOutcome::untouched) continue;
      const std::string d =
          cut.kind == svgscene::EraseOutcome::changed ? svgscene::write_path_data(cut.rest) : std::string();
      // Empty data covers both an outcome with nothing left and a changed one whose remainder
      // writes out as nothing.
      if (d.empty()) {
        erased.push_back(id);
        continue;
      }
      if (svgscene::local_name(node->tag) == "path") {
        // The element is edited in place and keeps its id. The remainder is filled by the even-odd
        // rule, and the style declaration has to go because it would override the attribute.
        tx.set_attr(id, "d", d);
        tx.set_attr(id, "fill-rule", "evenodd");
        svgscene::remove_style_property(tx, id, "fill-rule");
        continue;
      }
      // A basic shape becomes a path that keeps every attribute but its
      // geometry: its id, clip, mask, filter and data attributes stay.
      const std::uint64_t path = svgscene::replace_with_path(*master(), tx, *node, d);
      if (path == 0) continue;
      tx.set_attr(path, "fill-rule", "evenodd");
      svgscene::remove_style_property(tx, path, "fill-rule");
      replaced.push_back(path);
    }
    tx.remove_each(erased);
    tx.set_selection({});
    // If no candidate was cut, the transaction holds no changes; rolling it back avoids an empty
    // undo step, and false tells the caller that nothing was erased.
    if (tx.changes.changes.empty()) {
      tx.rollback();
      return false;
    }
    master()->commit(tx);
    nids_array(*master(), replaced);
    return true;
  });
}

}  // namespace skiabridge
