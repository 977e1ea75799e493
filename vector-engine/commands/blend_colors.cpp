/*
 * Recolours elements so that their fills, and separately their strokes, step evenly from the first
 * colour to the last in a chosen order. `blend_entries` gathers and sorts the usable elements of
 * one paint, with keys from a pre-order walk or from outline centres. `blend_colors` builds both
 * lists before it opens its transaction, then interpolates by position in the list.
 * `blend_colors_caps` runs the same gathering to tell whether enough entries exist.
 */
#include "vector-engine/commands/blend_colors.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "vector-engine/geometry/node_transforms.h"
#include "vector-engine/geometry/path_ops.h"
#include "vector-engine/geometry/shape_paths.h"
#include "vector-engine/scene/ascii_text.h"
#include "vector-engine/scene/colour_text.h"
#include "vector-engine/scene/transaction.h"

namespace svgscene {

namespace {

// Every element numbered in pre-order from the root.
std::unordered_map<std::uint64_t, std::int32_t> paint_order_index(const Node& root) {
  std::unordered_map<std::uint64_t, std::int32_t> index;
  std::vector<const Node*> stack{&root};
  std::int32_t next = 0;
  while (!stack.empty()) {
    const Node* node = stack.back();
    stack.pop_back();
    if (node->type == NodeType::element) index.emplace(node->id, next++);
    // Pushing children in reverse makes the first child pop first, which gives document order: a
    // root with A (holding A1) and B numbers them 0, 1, 2 (A1) and 3 (B).
    for (auto it = node->children.rbegin(); it != node->children.rend(); ++it) stack.push_back(&*it);
  }
  return index;
}

// The centre of the element's outline box in root coordinates; false for an
// element without an outline or with an empty box.
bool outline_centre(Scene& scene, const Node& element, double* cx, double* cy) {
  const PathData path = shape_path(element);
  if (path.segments.empty()) return false;
  const Rect box = path_bounds(path);
  if (box.empty()) return false;
  const Mat3 m = world_transform(scene, element.id);
  Rect world;
  // All four corners are mapped because under rotation or skew any of them can become an extreme
  // of the world box.
  for (const Point corner : {Point{box.x0, box.y0}, Point{box.x1, box.y0}, Point{box.x1, box.y1}, Point{box.x0, box.y1}}) {
    world.add(m.apply(corner));
  }
  if (world.empty()) return false;
  *cx = (world.x0 + world.x1) / 2;
  *cy = (world.y0 + world.y1) / 2;
  return true;
}

const char* blend_label(BlendAxis axis) {
  switch (axis) {
    case BlendAxis::horizontal:
      return "Blend Horizontally";
    case BlendAxis::vertical:
      return "Blend Vertically";
    case BlendAxis::front_to_back:
      break;
  }
  return "Blend Front to Back";
}

}  // namespace

std::vector<BlendEntry> blend_entries(Scene& scene, const std::vector<std::uint64_t>& ids, std::string_view paint,
                                      BlendAxis axis) {
  const std::unordered_map<std::uint64_t, std::int32_t> order = paint_order_index(scene.root);
  std::unordered_set<std::uint64_t> seen;
  std::vector<BlendEntry> entries;
  for (const std::uint64_t id : ids) {
    if (!seen.insert(id).second) continue;
    const Node* node = scene.find(id);
    if (node == nullptr || node->type != NodeType::element) continue;
    const std::string_view tag = local_name(node->tag);
    if (tag == "g" || tag == "svg") continue;
    const std::optional<std::string> text = node->attr_opt(paint);
    if (!text) continue;
    const std::optional<RGB> colour = parse_color(*text);
    // An element whose paint is not a readable colour is left out of the list, so it takes up no
    // step of the blend.
    if (!colour) continue;
    BlendEntry entry;
    entry.id = id;
    const auto place = order.find(id);
    entry.order = place == order.end() ? 0 : place->second;
    entry.colour = *colour;
    if (axis == BlendAxis::front_to_back) {
      entry.key = entry.order;
    } else {
      double cx = 0, cy = 0;
      if (!outline_centre(scene, *node, &cx, &cy)) continue;
      entry.key = axis == BlendAxis::horizontal ? cx : cy;
    }
    entries.push_back(entry);
  }
  // Elements with equal centres fall back to document order, so the same selection blends the same
  // way whatever order its ids came in.
  std::stable_sort(entries.begin(), entries.end(), [](const BlendEntry& a, const BlendEntry& b) {
    if (a.key != b.key) return a.key < b.key;
    return a.order < b.order;
  });
  return entries;
}

RecolorResult blend_colors(Scene& scene, const std::vector<std::uint64_t>& ids, BlendAxis axis) {
  RecolorResult result;
  result.label = blend_label(axis);
  std::vector<std::uint64_t> kept;
  for (const std::uint64_t id : ids) {
    const Node* node = scene.find(id);
    if (node != nullptr && node->type == NodeType::element) kept.push_back(id);
  }
  // This early test counts repeated ids too; the list sizes below, where repeats are dropped,
  // decide whether there is enough to blend.
  if (kept.size() <= 2) return result;
  const std::vector<BlendEntry> fills = blend_entries(scene, kept, "fill", axis);
  const std::vector<BlendEntry> strokes = blend_entries(scene, kept, "stroke", axis);
  if (fills.size() <= 2 && strokes.size() <= 2) return result;

  Transaction tx = scene.begin(result.label);
  std::unordered_set<std::uint64_t> changed;
  for (const auto& [paint, entries] : {std::pair{"fill", &fills}, std::pair{"stroke", &strokes}}) {
    const std::size_t n = entries->size();
    if (n <= 2) continue;
    const RGB first = entries->front().colour;
    const RGB last = entries->back().colour;
    for (std::size_t i = 0; i < n; ++i) {
      const BlendEntry& entry = (*entries)[i];
      // The skip above guarantees n - 1 is at least 2. Steps are even by rank, not by distance:
      // with five entries the second has t = 0.25, so a channel running from 0.2 to 0.6 becomes
      // 0.3.
      const double t = static_cast<double>(i) / static_cast<double>(n - 1);
      const RGB blended{std::fma(last.red - first.red, t, first.red), std::fma(last.green - first.green, t, first.green),
                        std::fma(last.blue - first.blue, t, first.blue)};
      const std::string after = rgb_hex_upper(blended);
      // Comparing the hex texts ignores differences too small to be written, and leaves the
      // attribute's spelling alone when the colour is the same. The end entries normally stop
      // here.
      if (after == rgb_hex_upper(entry.colour)) continue;
      tx.set_attr(entry.id, paint, after);
      tx.set_attr(entry.id, std::string("se:") + paint + "-swatch", std::nullopt);
      ++result.paints;
      changed.insert(entry.id);
    }
  }
  // An element whose fill and stroke both changed counts once here but twice in `paints`.
  result.objects = static_cast<std::int32_t>(changed.size());
  // This function does not commit `tx` itself; it hands it over here even when no colour was
  // written.
  finish_recolor_step(scene, tx, kept, result);
  return result;
}

// Strokes are gathered when the fills are too few. Colours are not compared, so three equal fills
// still give true.
bool blend_colors_caps(Scene& scene, const std::vector<std::uint64_t>& ids, BlendAxis axis) {
  if (ids.size() < 3) return false;
  if (blend_entries(scene, ids, "fill", axis).size() > 2) return true;
  return blend_entries(scene, ids, "stroke", axis).size() > 2;
}

}  // namespace svgscene
