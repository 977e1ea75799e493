/*
 * Builds the node tree of a brush stroke and reads back the attributes that mark one.
 * build_brush_stroke checks and parses each markup, repaints the art, asks brush_stamp_layout for
 * the stamps, counts the nodes they would need and only then copies art into one group per stamp.
 * An early return leaves ok false, with a sentence in error if something was refused and an empty
 * error if there was merely nothing to draw.
 */
#include "vector-engine/effects/brush_stroke_groups.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "vector-engine/effects/copied_definitions.h"
#include "vector-engine/geometry/number_format.h"
#include "vector-engine/scene/class_tokens.h"
#include "vector-engine/scene/svg_reader.h"

namespace svgscene {

namespace {

// The art of one markup text: fresh copies of the element children of its
// wrapping svg; empty when it has none.
std::vector<Node> art_of(const std::string& markup) {
  std::vector<Node> art;
  const Document doc = parse_svg("<svg xmlns=\"http://www.w3.org/2000/svg\">" + markup + "</svg>");
  for (const Node& top : doc.root.children) {
    // Only the first svg at the top, the wrapper, is read. Text and other non-element children
    // directly inside it are left out of the art.
    if (top.type != NodeType::element || local_name(top.tag) != "svg") continue;
    for (const Node& child : top.children) {
      if (child.type == NodeType::element) art.push_back(fresh_copy(child));
    }
    break;
  }
  return art;
}

}  // namespace

bool read_brush_attrs(const Node& node, BrushStrokeInfo& info) {
  if (node.type != NodeType::element) return false;
  std::string spine = node.attr("data-wexo-brush-spine");
  // Checked before info is written, so a false result leaves the caller's info as it was.
  if (spine.empty()) return false;
  info.spine = std::move(spine);
  info.brush_id = node.attr("data-wexo-brush-id");
  info.def = node.attr("data-wexo-brush-def");
  info.id = node.attr("id");
  return true;
}

bool is_brush_stroke(const Node& node) {
  return node.type == NodeType::element && local_name(node.tag) == "g" &&
         (has_class(node, kBrushStrokeClass) || !node.attr("data-wexo-brush-spine").empty());
}

Node fresh_copy(const Node& node) {
  // A definition copy, less the element ids, which would repeat.
  Node copy = defs_copy(node);
  std::vector<Node*> stack{&copy};
  while (!stack.empty()) {
    Node* current = stack.back();
    stack.pop_back();
    if (current->type == NodeType::element) {
      // Compared by local name, so a prefixed id counts too. Erasing touches the attributes alone,
      // and the child pointers on the stack stay valid.
      const auto id = std::find_if(current->attrs.begin(), current->attrs.end(),
                                   [](const Attr& a) { return local_name(a.qname) == "id"; });
      if (id != current->attrs.end()) current->attrs.erase(id);
    }
    for (Node& child : current->children) stack.push_back(&child);
  }
  return copy;
}

BrushStrokeBuild build_brush_stroke(const ArcSampler& sampler, const ArtBox& box, const BrushDef& def,
                                    const IdSource& next_id, const BrushStrokeInfo* info,
                                    const VelocityProfile* profile, const BrushPaint* paint) {
  BrushStrokeBuild result;
  BrushDef working = def;
  // Refilled below with just the texts that gave art. The layout counts variants from this list,
  // so its numbers index variants directly: if the second of three texts holds no element, the
  // other two become 0 and 1.
  working.markups.clear();
  const std::vector<std::string> texts = brush_markups(def);
  if (texts.size() > kMaxBrushVariants) {
    result.error = "The brush has more than " + std::to_string(kMaxBrushVariants) + " art variants.";
    return result;
  }
  std::vector<std::vector<Node>> variants;
  std::vector<std::size_t> variant_nodes;
  for (const std::string& text : texts) {
    // Must come before art_of, which parses without checking anything itself.
    if (!check_brush_markup(text, &result.error)) return result;
    std::vector<Node> art = art_of(text);
    if (art.empty()) continue;
    std::size_t nodes = 0;
    for (const Node& n : art) nodes += subtree_size(n);
    variant_nodes.push_back(nodes);
    variants.push_back(std::move(art));
    working.markups.push_back(text);
  }
  if (variants.empty()) return result;
  // Waits until all variants are gathered, because the colour count spans them. Repainting edits
  // attributes only, so the node counts taken above still hold.
  if (paint != nullptr) recolor_brush_art(variants, paint);

  const std::vector<BrushStamp> stamps = brush_stamp_layout(sampler, box, working, profile, &result.error);
  if (stamps.empty()) return result;

  // Count what the group will hold before copying any art.
  std::size_t all_variants = 0;
  for (std::size_t n : variant_nodes) all_variants += n;
  // Starts at 1 for the outer group; each stamp adds its own group and its art. 1000 stamps of
  // 3-node art make 1 + 1000 * 4 = 4001.
  std::size_t total = 1;
  for (const BrushStamp& stamp : stamps) {
    const bool one = stamp.variant >= 0 && static_cast<std::size_t>(stamp.variant) < variants.size();
    // A stamp without a single chosen variant carries all of them: variants of 3 and 5 nodes cost
    // 9 per stamp.
    total += 1 + (one ? variant_nodes[static_cast<std::size_t>(stamp.variant)] : all_variants);
    if (total > kMaxBrushStrokeNodes) {
      result.error = "The brush stroke would hold more than " + std::to_string(kMaxBrushStrokeNodes) +
                     " elements; use simpler art or a wider spacing.";
      return result;
    }
  }

  // Taken after every check, so a refused build uses up no id. Without an info id and without a
  // source the id is empty.
  std::string group_id = info != nullptr && !info->id.empty() ? info->id : (next_id ? next_id() : std::string());
  std::vector<std::pair<std::string, std::string>> attrs = {
      {"id", std::move(group_id)}, {"style", "pointer-events:inherit"}, {"class", std::string(kBrushStrokeClass)}};
  // The brush id and definition are written only along with a spine, matching read_brush_attrs,
  // which reads nothing without one.
  if (info != nullptr && !info->spine.empty()) {
    attrs.emplace_back("data-wexo-brush-spine", info->spine);
    if (!info->brush_id.empty()) attrs.emplace_back("data-wexo-brush-id", info->brush_id);
    if (!info->def.empty()) attrs.emplace_back("data-wexo-brush-def", info->def);
  }
  result.group = make_container_element("g", attrs);
  result.group.children.reserve(stamps.size());
  for (const BrushStamp& stamp : stamps) {
    std::vector<std::pair<std::string, std::string>> stamp_attrs = {{"transform", stamp.transform}};
    // Full opacity is the default and is not written.
    if (stamp.opacity < 1) stamp_attrs.emplace_back("opacity", format_coord(stamp.opacity));
    Node child = make_container_element("g", stamp_attrs);
    const bool one = stamp.variant >= 0 && static_cast<std::size_t>(stamp.variant) < variants.size();
    for (std::size_t v = 0; v < variants.size(); ++v) {
      if (one && v != static_cast<std::size_t>(stamp.variant)) continue;
      // The art lost its ids in fresh_copy, so repeating it in many stamps repeats no id.
      for (const Node& art : variants[v]) child.children.push_back(art);
    }
    result.group.children.push_back(std::move(child));
  }
  result.stamps = static_cast<std::int32_t>(stamps.size());
  result.ok = true;
  result.error.clear();
  return result;
}

}  // namespace svgscene
