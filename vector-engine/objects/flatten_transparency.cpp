/*
 * Plans the colour and opacity changes for translucent artwork first and writes them afterwards.
 * flatten_item turns down an element under a translucent ancestor, then lets flatten_subtree walk
 * it with the opacity gathered so far, collecting PaintChange entries in a FlattenContext; a
 * refusal drops the plan of that element alone. flatten_transparency applies the accepted plans in
 * one transaction, while can_flatten_transparency only tries the planning. The ParentMap is built
 * once from the root and has to match the tree while inherited values are read through it.
 */
#include "vector-engine/objects/flatten_transparency.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <string_view>

#include "vector-engine/effects/document_order.h"
#include "vector-engine/geometry/path_ops.h"
#include "vector-engine/objects/element_frames.h"
#include "vector-engine/scene/ascii_text.h"
#include "vector-engine/scene/inline_style.h"
#include "vector-engine/scene/number_text.h"
#include "vector-engine/scene/transaction.h"

namespace svgscene {

namespace {

constexpr double kOpaque = 0.999999999;
constexpr double kClear = 1e-9;

template <std::size_t N>
bool among(std::string_view local, const std::array<std::string_view, N>& names) {
  return std::find(names.begin(), names.end(), local) != names.end();
}

constexpr std::array<std::string_view, 15> kPassedOver = {
    "defs",           "mask",           "marker",       "symbol", "pattern", "clipPath", "filter", "linearGradient",
    "radialGradient", "meshgradient",   "title",        "desc",   "metadata", "style",   "script"};
constexpr std::array<std::string_view, 4> kNotPaints = {"use", "image", "video", "foreignObject"};
constexpr std::array<std::string_view, 10> kPainting = {"path",     "rect",    "circle", "ellipse", "line",
                                                        "polyline", "polygon", "text",   "tspan",   "textPath"};
constexpr std::array<std::string_view, 3> kText = {"text", "tspan", "textPath"};

bool passed_over(const Node& node) {
  return node.tag == "sodipodi:namedview" || among(local_name(node.tag), kPassedOver);
}

// Missing, unreadable and infinite values all become 1. Clamping is left to the callers, because
// collect_group_paints also reads stroke-width through this function.
double opacity_number(const std::string& text) {
  double value = 1;
  if (text.empty() || !parse_leading_number(text, &value) || !std::isfinite(value)) return 1;
  return value;
}

struct FlattenContext {
  Scene& scene;
  const ParentMap& parents;
  RGB background;
  std::vector<PaintChange> changes;
  std::int32_t paints = 0;
};

std::string inherited_property(const FlattenContext& ctx, std::uint64_t id, std::string_view name, const char* fallback) {
  for (std::uint64_t at = id;;) {
    if (const Node* node = ctx.scene.find(at); node != nullptr && node->type == NodeType::element) {
      std::string value = style_or_attr_trimmed(*node, name);
      if (!value.empty()) return value;
    }
    auto up = ctx.parents.find(at);
    if (up == ctx.parents.end()) return fallback;
    at = up->second;
  }
}

bool states_in_style(const Node& node, std::string_view property) {
  return !style_declaration_value(node, property).empty();
}

// Black at 0.2 over white gives 255 * 0.8 + 0 * 0.2 = 204 in each channel. Both properties are
// recorded on the element even when it only inherited them, so that the inherited value no longer
// applies to it.
void flatten_paint(FlattenContext& ctx, const Node& node, std::string_view paint, std::string_view opacity_name,
                   const RGB& colour, double a) {
  const RGB& g = ctx.background;
  const RGB mixed{g.red * (1 - a) + colour.red * a, g.green * (1 - a) + colour.green * a, g.blue * (1 - a) + colour.blue * a};
  ctx.changes.push_back({node.id, std::string(paint), rgb_hex_upper(mixed), states_in_style(node, paint)});
  ctx.changes.push_back({node.id, std::string(opacity_name), "1", states_in_style(node, opacity_name)});
  ++ctx.paints;
}

// One visible paint inside a translucent group: its box in the group's user
// space (unbounded for text) and whether it is translucent within the group.
struct GroupPaint {
  Rect box;
  bool unbounded = false;
  bool translucent = false;
};

bool overlaps(const GroupPaint& a, const GroupPaint& b) {
  if (a.unbounded || b.unbounded) return true;
  // Boxes that only touch count as overlapping, which errs towards refusing.
  return a.box.x0 <= b.box.x1 && b.box.x0 <= a.box.x1 && a.box.y0 <= b.box.y1 && b.box.y0 <= a.box.y1;
}

// The paints of the group's content in painting order.
void collect_group_paints(FlattenContext& ctx, const Node& node, const Mat3& to_group, double x, std::vector<GroupPaint>& out) {
  for (const Node& child : node.children) {
    if (child.type != NodeType::element || passed_over(child)) continue;
    const Mat3 m = to_group * child.transform();
    const double inner = x * std::clamp(own_opacity(child), 0.0, 1.0);
    const std::string_view local = local_name(child.tag);
    if (among(local, kPainting)) {
      GroupPaint paint;
      paint.unbounded = among(local, kText);
      if (!paint.unbounded) {
        const PathData path = transform_path(framed_shape_path(ctx.scene, child), m);
        paint.box = path_bounds(path);
        // A shape without usable bounds is taken to lie over everything, the same as text.
        paint.unbounded = paint.box.empty();
      }
      const auto opacity = [&](const char* name) {
        return inner * std::clamp(opacity_number(inherited_property(ctx, child.id, name, "1")), 0.0, 1.0);
      };
      const std::string fill = trim_lower(inherited_property(ctx, child.id, "fill", "#000000"));
      // Fill comes before stroke, as painted. Both start from the same box, so a translucent
      // stroke on a filled shape overlaps its own fill and makes the group refuse.
      if (fill != "none" && opacity("fill-opacity") > kClear) {
        GroupPaint f = paint;
        f.translucent = opacity("fill-opacity") < kOpaque;
        out.push_back(f);
      }
      const std::string stroke = trim_lower(inherited_property(ctx, child.id, "stroke", "none"));
      if (stroke != "none" && opacity("stroke-opacity") > kClear) {
        GroupPaint s = paint;
        // Half the stroke width, stretched by the longer of the two transformed unit axes: width 4
        // under scale(2,3) grows the box by 2 * 3 = 6 on each side.
        const double half = opacity_number(inherited_property(ctx, child.id, "stroke-width", "1")) / 2 *
                            std::max(std::hypot(m.a, m.b), std::hypot(m.c, m.d));
        if (std::isfinite(half) && half > 0) {
          s.box = {s.box.x0 - half, s.box.y0 - half, s.box.x1 + half, s.box.y1 + half};
        }
        s.translucent = opacity("stroke-opacity") < kOpaque;
        out.push_back(s);
      }
    }
    collect_group_paints(ctx, child, m, inner, out);
  }
}

bool group_composite_rebuildable(FlattenContext& ctx, const Node& group) {
  std::vector<GroupPaint> paints;
  collect_group_paints(ctx, group, Mat3{}, 1, paints);
  for (std::size_t i = 1; i < paints.size(); ++i) {
    // An opaque paint hides what is below it, so at group opacity 0.5 the spot shows that paint
    // mixed half with the background, just as its solid colour will. A translucent one lets the
    // lower paint into the mix.
    if (!paints[i].translucent) continue;
    for (std::size_t j = 0; j < i; ++j) {
      if (overlaps(paints[i], paints[j])) return false;
    }
  }
  return true;
}

// x is the product of the opacities above this node, up to the selected element. False refuses the
// whole element, and the entries recorded so far are dropped with the context.
bool flatten_subtree(FlattenContext& ctx, std::uint64_t id, double x) {
  const Node* found = ctx.scene.find(id);
  if (found == nullptr || found->type != NodeType::element) return true;
  const Node& node = *found;
  if (passed_over(node)) return true;
  const std::string_view local = local_name(node.tag);

  bool opacity_in_style = false;
  const bool stated = !style_or_attr_trimmed(node, "opacity", &opacity_in_style).empty();
  const double b = own_opacity(node);
  if (stated && b < kOpaque) {
    ctx.changes.push_back({node.id, "opacity", "1", opacity_in_style});
    if (!among(local, kPainting) && !among(local, kNotPaints) && !group_composite_rebuildable(ctx, node)) return false;
  }
  // The opacity reset above lives on in x: a group at 0.5 around a shape with fill-opacity 0.5
  // gives a = 0.25 for the fill.
  x *= b;

  // There is no paint to blend in these, so remaining translucency refuses the element; their
  // content is not visited.
  if (among(local, kNotPaints)) return x >= kOpaque;
  if (among(local, kPainting)) {
    struct Paint {
      const char* paint;
      const char* opacity;
      const char* fallback;
    };
    for (const Paint& p : {Paint{"fill", "fill-opacity", "#000000"}, Paint{"stroke", "stroke-opacity", "none"}}) {
      // This reads the scene before any change is written. A tspan that inherits its fill
      // therefore mixes the original colour, not one already blended for its text element.
      const std::string text = inherited_property(ctx, id, p.paint, p.fallback);
      if (trim_lower(text) == "none") continue;
      const double a = std::clamp(x * opacity_number(inherited_property(ctx, id, p.opacity, "1")), 0.0, 1.0);
      if (!(a > kClear && a < kOpaque)) continue;
      // Only a translucent paint gets this far, so an opaque gradient passes while a translucent
      // one refuses the element.
      const std::optional<RGB> colour = parse_color(text);
      if (!colour) return false;
      flatten_paint(ctx, node, p.paint, p.opacity, *colour, a);
    }
  }
  for (const Node& child : node.children) {
    if (child.type == NodeType::element && !flatten_subtree(ctx, child.id, x)) return false;
  }
  return true;
}

}  // namespace

void parent_map(const Node& node, ParentMap& out) {
  for (const Node& child : node.children) {
    out[child.id] = node.id;
    parent_map(child, out);
  }
}

double own_opacity(const Node& node) {
  const std::string text = style_or_attr_trimmed(node, "opacity");
  return std::clamp(opacity_number(text), 0.0, 1.0);
}

bool flatten_item(Scene& scene, const ParentMap& parents, std::uint64_t id, const RGB& background,
                  std::vector<PaintChange>* changes, std::int32_t* paints) {
  const Node* node = scene.find(id);
  if (node == nullptr || node->type != NodeType::element) return false;
  // The walk starts at the parent, since flatten_subtree deals with the element's own opacity. An
  // ancestor's opacity would still fade the solid colours written below it.
  for (auto up = parents.find(id); up != parents.end(); up = parents.find(up->second)) {
    const Node* above = scene.find(up->second);
    if (above != nullptr && above->type == NodeType::element && own_opacity(*above) < kOpaque) return false;
  }
  FlattenContext ctx{scene, parents, background, {}, 0};
  if (!flatten_subtree(ctx, id, 1) || ctx.paints == 0) return false;
  changes->insert(changes->end(), ctx.changes.begin(), ctx.changes.end());
  *paints = ctx.paints;
  return true;
}

bool can_flatten_transparency(Scene& scene, const std::vector<std::uint64_t>& ids) {
  if (ids.empty()) return false;
  ParentMap parents;
  parent_map(scene.root, parents);
  // The background only changes the mixed colours, not whether an element is accepted, so white
  // will do for the test.
  const RGB white{255, 255, 255};
  for (std::uint64_t id : ids) {
    std::vector<PaintChange> changes;
    std::int32_t paints = 0;
    if (flatten_item(scene, parents, id, white, &changes, &paints)) return true;
  }
  return false;
}

FlattenResult flatten_transparency(Scene& scene, const std::vector<std::uint64_t>& ids, const std::string& background) {
  FlattenResult result;
  if (ids.empty()) return result;
  ParentMap parents;
  parent_map(scene.root, parents);
  const RGB bg = parse_color(background).value_or(RGB{255, 255, 255});
  std::vector<PaintChange> changes;
  for (std::uint64_t id : sort_by_child_order(scene, ids)) {
    std::int32_t paints = 0;
    if (!flatten_item(scene, parents, id, bg, &changes, &paints)) continue;
    ++result.flattened;
    result.paints += paints;
  }
  if (changes.empty()) return result;

  Transaction tx = scene.begin(result.label);
  // Style edits are merged per element before writing. Each change builds on the pending text, so
  // fill and fill-opacity end up in one style value instead of the second write undoing the first.
  std::map<std::uint64_t, std::string> styles;
  for (const PaintChange& change : changes) {
    // The change goes where the property is stated, because a style declaration wins over an
    // attribute of the same name.
    if (!change.in_style) {
      tx.set_attr(change.node, change.name, change.value);
      continue;
    }
    auto pending = styles.find(change.node);
    if (pending == styles.end()) {
      const Node* node = scene.find(change.node);
      pending = styles.emplace(change.node, node ? node->attr("style") : std::string()).first;
    }
    pending->second = style_set_property(pending->second, change.name, change.value);
  }
  for (const auto& [node, style] : styles) tx.set_attr(node, "style", style);
  // No edit was recorded, so the counts go back to 0 and no step is left.
  if (tx.changes.changes.empty()) {
    tx.rollback();
    result.flattened = 0;
    result.paints = 0;
    return result;
  }
  scene.commit(tx);
  result.ok = true;
  return result;
}

}  // namespace svgscene
