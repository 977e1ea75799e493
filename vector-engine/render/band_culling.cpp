#include "vector-engine/render/band_culling.h"

#include <algorithm>
#include <cmath>

#include "vector-engine/geometry/box_mapping.h"
#include "vector-engine/render/draw_routines.h"
#include "vector-engine/render/filters/filter_layer.h"
#include "vector-engine/scene/node_state.h"

namespace svgscene::renderer {

namespace {

// Anti-aliasing touches the device pixel around an edge.
constexpr double kEdgePixels = 2;
// Deeper groups are walked by every band: far beyond real documents.
constexpr int kMaxMeasureDepth = 256;

Mat3 from_cairo(const cairo_matrix_t& m) { return {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0}; }

}  // namespace

BandCulling::BandCulling(Ctx& measure_ctx, const Node& root, const ComputedStyle& root_style, const Mat3& world,
                         const std::vector<Band>& bands) {
  for (const Band& band : bands) row_starts_.push_back(band.y0);
  row_starts_.push_back(bands.empty() ? 0 : bands.back().y1);
  if (bands.empty()) return;
  const Mat3 device = from_cairo(bands.front().matrix) * world;
  for (const Node& child : root.children) measure(measure_ctx, child, root_style, device, 0);
  measure_filters(measure_ctx, root, device, 0);
}

void BandCulling::measure_filters(Ctx& ctx, const Node& node, const Mat3& parent, int depth) {
  for (const Node& child : node.children) {
    if (child.type != NodeType::element || is_non_rendering(child) || depth > kMaxMeasureDepth) continue;
    const Mat3 world = parent * element_transform(ctx, child);
    if (effect_present(child, "filter")) {
      const std::optional<std::string> value = property_of(child, "filter");
      const Node* filter = value ? ctx.lookup(parsePaint(*value).ref) : nullptr;
      if (filter != nullptr && filter->kind == ElementKind::filter) {
        Rect box;
        int budget = kObjectBoxBudget;
        subtree_object_box(ctx, child, Mat3{}, box, budget);
        filter_reach_ = std::max(filter_reach_, filter_layer_reach(ctx, *filter, box, world));
      }
    }
    measure_filters(ctx, child, world, depth + 1);
  }
}

std::optional<Rect> BandCulling::measure(Ctx& ctx, const Node& node, const ComputedStyle& parent_style,
                                         const Mat3& parent, int depth) {
  if (node.type != NodeType::element) return Rect{};
  if (is_non_rendering(node)) return Rect{};
  if (depth > kMaxMeasureDepth || effect_present(node, "filter")) return std::nullopt;
  const Mat3 world = parent * element_transform(ctx, node);
  std::optional<Rect> box;
  if (is_shape(node)) {
    const ComputedStyle style = resolve_style(parent_style, node);
    const bool markers = has_marker_kind(node) &&
                         (!style.marker_start.empty() || !style.marker_mid.empty() || !style.marker_end.empty());
    if (markers || hasNonScalingStroke(node)) return std::nullopt;
    ShapeOutline scratch;
    const Rect outline = outline_of(ctx, node, style, scratch).bounds;
    if (outline.empty()) return Rect{};
    // A stroke reaches at most half its width times the miter limit beyond
    // the outline; aligned strokes are drawn twice as wide.
    const bool stroked = !style.stroke_none && style.stroke_width > 0;
    const double margin = stroked ? style.stroke_width * std::max(style.stroke_miterlimit, 2.0) : 0;
    box = mapRect({outline.x0 - margin, outline.y0 - margin, outline.x1 + margin, outline.y1 + margin}, world);
  } else if (node.kind == ElementKind::g) {
    const ComputedStyle style = resolve_style(parent_style, node);
    Rect all;
    bool known = true;
    for (const Node& child : node.children) {
      const std::optional<Rect> part = measure(ctx, child, style, world, depth + 1);
      if (part) {
        all.unite(*part);
      } else {
        known = false;
      }
    }
    if (!known) return std::nullopt;
    box = all;
  } else {
    return std::nullopt;
  }
  if (!box->empty()) device_.emplace(&node, *box);
  return box;
}

BandCulling::Walk BandCulling::walk(const Node& node, int band) const {
  const auto it = device_.find(&node);
  if (it == device_.end()) return Walk::as_parent;
  const Rect& box = it->second;
  const auto b = static_cast<std::size_t>(band);
  // The owner holds the box's top row, where what depends on the band's
  // clip (mask content) is drawn too; boxes above or below the bands belong
  // to the first or the last band. A box inside its parent's has its owner
  // among the bands that walk the parent.
  const auto above = std::upper_bound(row_starts_.begin(), row_starts_.end() - 1, static_cast<int>(std::floor(box.y0)));
  const std::size_t owner = above == row_starts_.begin() ? 0 : static_cast<std::size_t>(above - row_starts_.begin()) - 1;
  if (owner == b) return Walk::counted;
  const bool inside = box.y1 + kEdgePixels > row_starts_[b] && box.y0 - kEdgePixels < row_starts_[b + 1];
  return inside ? Walk::uncounted : Walk::skipped;
}

}  // namespace svgscene::renderer
