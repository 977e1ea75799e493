// Pattern fills, tile markup and pattern definitions of the master.

#include "SkiaBridge/vector-facade/patterns.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "SkiaBridge/master/master_nodes.h"
#include "SkiaBridge/vector-facade/brushes.h"
#include "SkiaBridge/vector-facade/command_guard.h"
#include "SkiaBridge/vector-facade/symbols.h"
#include "SkiaBridge/vector-facade/vector_session.h"
#include "platform/reference_scope.h"
#include "vector-engine/commands/create_outlines.h"
#include "vector-engine/effects/pattern_tiles.h"
#include "vector-engine/geometry/id_allocator.h"
#include "vector-engine/objects/symbols.h"
#include "vector-engine/scene/ascii_text.h"
#include "vector-engine/scene/scene.h"

namespace skiabridge {

namespace {

using svgscene::Node;
using json = nlohmann::json;

// Paints selected objects with pattern fills or strokes, writes tile markup, and describes a
// selection as pattern artwork. The two painting methods check their input, turn nids into scene
// ids and pass a filled-in tile or cell to the engine with one newly allocated id and the swatch
// link for the chosen paint. The markup method is static and reads no document. The definition
// method copies the master into a scratch scene, expands symbol instances and then outlines text
// there, re-deriving its working ids after each conversion. The session's master is fetched anew
// by each method, and a missing one ends the call early.
constexpr int kImageTile = 7;
// Symbol instances nested deeper stay instances.
constexpr int kExpandRounds = 4;

// The match is exact, so "Stroke" with a capital paints the fill. An absent target would also mean
// fill here, but both painting methods turn it away before they ask.
svgscene::PaintTarget paint_target(std::optional<std::string_view> target) {
  return target && *target == "stroke" ? svgscene::PaintTarget::stroke : svgscene::PaintTarget::fill;
}

std::string swatch_link(svgscene::PaintTarget target) {
  return target == svgscene::PaintTarget::stroke ? "se:stroke-swatch" : "se:fill-swatch";
}

bool is_cell_tag(std::string_view tag) {
  static const std::unordered_set<std::string_view> tags{"rect", "circle", "ellipse", "line",
                                                         "path", "polygon", "polyline"};
  return tags.contains(tag);
}

// Spelled-out ASCII ranges keep the test independent of the locale. A name with a colon or
// underscore fails, so "stroke-width" passes and "xlink:href" does not. "id" is compared by exact
// case.
bool is_cell_attribute_name(std::string_view name) {
  if (name.empty() || name == "id") return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
  });
}

// The children as tile items; none when one breaks a rule.
std::optional<std::vector<svgscene::PatternItem>> cell_items(const json& children) {
  if (!children.is_array() || children.empty()) return std::nullopt;
  std::vector<svgscene::PatternItem> items;
  for (const json& child : children) {
    // A child is a tag followed by name and value pairs, so its length is odd and at least 3. A
    // rect with one attribute has 3 entries and passes; a tag alone has 1, and a name left without
    // its value makes 2 or 4, and all of these are refused.
    if (!child.is_array() || child.size() < 3 || child.size() % 2 == 0) return std::nullopt;
    if (!child[0].is_string() || !is_cell_tag(child[0].get_ref<const std::string&>())) return std::nullopt;
    svgscene::PatternItem item;
    item.tag = child[0].get<std::string>();
    // The odd length checked above keeps i + 1 in range: with 5 entries i takes 1 and 3, and the
    // last value read is entry 4. Numbers are not converted, so a width must arrive as a string.
    for (std::size_t i = 1; i < child.size(); i += 2) {
      if (!child[i].is_string() || !child[i + 1].is_string()) return std::nullopt;
      const std::string& name = child[i].get_ref<const std::string&>();
      if (!is_cell_attribute_name(name)) return std::nullopt;
      item.attributes.emplace_back(name, child[i + 1].get<std::string>());
    }
    items.push_back(std::move(item));
  }
  return items;
}

// Appends to the list without clearing it, a parent before its descendants. The children of an
// instance are searched too, and the node passed in can itself be collected.
void collect_uses(const Node& node, std::vector<std::uint64_t>& out) {
  if (node.type == svgscene::NodeType::element && node.kind == svgscene::ElementKind::use) out.push_back(node.id);
  for (const Node& child : node.children) collect_uses(child, out);
}

// Numbers nodes depth first, a parent before its children, so comparing two numbers compares
// document order. The root gets 0 and no parent entry, which is what ends a climb through the
// parent map.
void number_in_order(const Node& node, std::unordered_map<std::uint64_t, std::size_t>& order,
                     std::unordered_map<std::uint64_t, std::uint64_t>& parent) {
  order.emplace(node.id, order.size());
  for (const Node& child : node.children) {
    parent.emplace(child.id, node.id);
    number_in_order(child, order, parent);
  }
}

// The working list after a conversion: what is left of the old ids, the new
// ones not already inside them, in document order.
std::vector<std::uint64_t> merge_selection(const svgscene::Scene& scene, const std::vector<std::uint64_t>& old_ids,
                                           const std::vector<std::uint64_t>& new_ids) {
  std::unordered_map<std::uint64_t, std::size_t> order;
  std::unordered_map<std::uint64_t, std::uint64_t> parent;
  number_in_order(scene.root, order, parent);
  std::vector<std::uint64_t> kept;
  for (std::uint64_t id : old_ids) {
    // A conversion may have removed nodes, so an old id survives only if the walk over the present
    // tree met it.
    if (order.contains(id)) kept.push_back(id);
  }
  const std::unordered_set<std::uint64_t> kept_set(kept.begin(), kept.end());
  auto inside_kept = [&](std::uint64_t id) {
    // Climbs from the parent upwards, so a kept node does not count as inside itself. If group 5
    // is kept and holds group 8, which holds new path 9, the climb goes 9, 8, 5 and path 9 is left
    // out: group 5 already brings it along.
    for (auto it = parent.find(id); it != parent.end(); it = parent.find(it->second)) {
      if (kept_set.contains(it->second)) return true;
    }
    return false;
  };
  std::vector<std::uint64_t> out = kept;
  for (std::uint64_t id : new_ids) {
    if (order.contains(id) && !inside_kept(id)) out.push_back(id);
  }
  // Each id in the list was found in the order map, so the subscript adds no entries. Sorting must
  // come before the duplicates are dropped, because unique removes only equal neighbours.
  std::sort(out.begin(), out.end(), [&](std::uint64_t a, std::uint64_t b) { return order[a] < order[b]; });
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

}  // namespace

// Names match by exact case. "stripes" and "stripes-v" are two names for kind 1. An empty name has
// no kind, so callers choose their own fallback.
std::optional<int> wexo_tile_kind(std::string_view tile) {
  static const std::pair<std::string_view, int> kinds[] = {
      {"dots", 0}, {"stripes", 1},    {"stripes-v", 1}, {"stripes-h", 2}, {"stripes-d", 3},
      {"grid", 4}, {"crosshatch", 5}, {"checker", 6},   {"image", kImageTile}};
  for (const auto& [name, kind] : kinds) {
    if (tile == name) return kind;
  }
  return std::nullopt;
}

svgscene::Scene* VectorPatterns::master() const { return session_.masterScene(); }

// The scheme is compared without regard to case after trimming, so " DATA:image/png" passes. Any
// other reference is reduced to a path, which must equal one the user chose; a reference that
// yields no path is refused.
bool VectorPatterns::imageReferenceAllowed(std::string_view href) const {
  const std::string ref = svgscene::trim(href);
  if (svgscene::ascii_lower(std::string_view(ref).substr(0, 5)) == "data:") return true;
  const std::optional<std::string> path = platform::reference_path_text(ref);
  return path && chosen_images_.contains(*path);
}

bool VectorPatterns::setPattern(const std::vector<std::string>& nids, std::optional<std::string_view> target,
                                std::optional<std::string_view> tile, std::optional<std::string_view> color,
                                std::optional<std::string_view> background, double size,
                                std::optional<std::string_view> href, double image_width, double image_height) {
  if (!target || master() == nullptr) return false;
  return wexo_guarded(false, [&] {
    const std::vector<std::uint64_t> ids = wexo_node_ids_for_nids(*master(), nids);
    if (ids.empty()) return false;
    svgscene::TileSpec spec;
    // An unknown name falls back to kind 0 here, whereas patternTileMarkup answers none for it.
    spec.kind = wexo_tile_kind(tile.value_or("dots")).value_or(0);
    // NaN fails the comparison as well, so it gives 12 just as zero and negative sizes do.
    spec.size = size > 0 ? size : 12;
    spec.color = color ? std::string(*color) : "#000000";
    spec.background = std::string(background.value_or(""));
    spec.href = std::string(href.value_or(""));
    spec.image_width = image_width;
    spec.image_height = image_height;
    // The reference is judged before the engine is called, so a refused picture adds no pattern.
    // Only an image tile with a reference is tested; the other kinds do not look at it here.
    if (spec.kind == kImageTile && !spec.href.empty() && !imageReferenceAllowed(spec.href)) return false;
    const svgscene::PaintTarget paint = paint_target(target);
    svgscene::IdAllocator allocator(*master());
    return svgscene::set_pattern(*master(), ids, paint, spec, "", allocator.next(), {swatch_link(paint)}, 0, 0).ok;
  });
}

bool VectorPatterns::setPatternChildren(const json& children, const std::vector<std::string>& nids,
                                        std::optional<std::string_view> target, double cell_width,
                                        double cell_height, std::optional<std::string_view> pattern_transform,
                                        std::string_view definitions) {
  if (!target || master() == nullptr) return false;
  // The finite test turns away NaN and infinity, the second test zero and negative sizes. Both
  // sides must pass, so a cell of 10 by 0 is refused.
  if (!std::isfinite(cell_width) || !std::isfinite(cell_height) || !(cell_width > 0) || !(cell_height > 0)) {
    return false;
  }
  return wexo_guarded(false, [&] {
    if (!children.is_array() || children.empty()) return false;
    const std::vector<std::uint64_t> ids = wexo_node_ids_for_nids(*master(), nids);
    if (ids.empty()) return false;
    // The whole list is parsed before the engine is called, so a bad last child cannot leave a
    // pattern made from the ones before it.
    std::optional<std::vector<svgscene::PatternItem>> items = cell_items(children);
    if (!items) return false;
    svgscene::PatternContent content;
    content.width = cell_width;
    content.height = cell_height;
    content.pattern_transform = std::string(pattern_transform.value_or(""));
    content.items = std::move(*items);
    content.definitions = std::string(definitions);
    const svgscene::PaintTarget paint = paint_target(target);
    svgscene::IdAllocator allocator(*master());
    return svgscene::set_pattern_children(*master(), ids, paint, content, allocator.next(), {swatch_link(paint)}).ok;
  });
}

std::optional<std::string> VectorPatterns::patternTileMarkup(std::optional<std::string_view> tile,
                                                             std::optional<std::string_view> color,
                                                             std::optional<std::string_view> background,
                                                             double size) {
  return wexo_guarded<std::optional<std::string>>(std::nullopt, [&]() -> std::optional<std::string> {
    if (!std::isfinite(size) || !(size > 0)) return std::nullopt;
    const std::string_view name = tile.value_or("dots");
    // Absent and empty names both mean "dots", but a misspelt one stays without a kind and ends
    // the call on the next line. The image kind is refused there too, since this method takes no
    // picture reference.
    const std::optional<int> kind = name.empty() ? std::optional<int>(0) : wexo_tile_kind(name);
    if (!kind || *kind == kImageTile) return std::nullopt;
    svgscene::TileSpec spec;
    spec.kind = *kind;
    spec.size = size;
    spec.color = color && !color->empty() ? std::string(*color) : "#000000";
    spec.background = std::string(background.value_or(""));
    const svgscene::TileMarkup markup = svgscene::pattern_tile_markup(spec);
    if (!markup.ok || markup.items.empty()) return std::nullopt;
    std::string out;
    // Elements follow one another with no wrapper or separator. Attribute values and text are
    // escaped, while tags and attribute names are written as the engine gave them.
    for (const svgscene::PatternItem& item : markup.items) {
      out += "<" + item.tag;
      for (const auto& [name, value] : item.attributes) out += " " + name + "=\"" + wexo_xml_escape(value) + "\"";
      // An item marked self-closing that still carries text gets separate opening and closing
      // tags, otherwise its text would be lost.
      if (!item.self_closing || !item.text.empty()) {
        out += ">" + wexo_xml_escape(item.text) + "</" + item.tag + ">";
      } else {
        out += "/>";
      }
    }
    return out;
  });
}

std::optional<std::string> VectorPatterns::definePatternJSON(const std::vector<std::string>& nids) const {
  if (master() == nullptr) return std::nullopt;
  return wexo_guarded<std::optional<std::string>>(std::nullopt, [&]() -> std::optional<std::string> {
    const svgscene::Scene& source = *master();
    std::vector<std::uint64_t> working = wexo_node_ids_for_nids(source, nids);
    // The selection steps in when no nids were given and also when none of them resolved to a
    // node.
    if (working.empty()) working = source.selection;
    if (working.empty()) return std::nullopt;
    // Conversions below rewrite the tree, so they run on a scene built from copies. The selection
    // and script links are carried over by hand because the document copy holds only the root and
    // the report.
    svgscene::Document copy;
    copy.root = source.root;
    copy.report = source.report;
    svgscene::Scene scratch(std::move(copy));
    scratch.selection = source.selection;
    scratch.script_links = source.script_links;
    // Breaking an instance can bring further instances into the tree, so the search runs again on
    // the updated list. With instances two deep, rounds one and two break them and the third finds
    // none and leaves the loop.
    for (int round = 0; round < kExpandRounds; ++round) {
      std::vector<std::uint64_t> uses;
      for (std::uint64_t id : working) {
        if (const Node* node = scratch.find(id)) collect_uses(*node, uses);
      }
      if (uses.empty()) break;
      const svgscene::BreakLinkResult broken = svgscene::break_link_to_symbol(scratch, uses);
      // A failed break ends the expansion but not the method: the description goes on with the
      // instances that remain.
      if (!broken.ok || broken.ids.empty()) break;
      working = merge_selection(scratch, working, broken.ids);
    }
    // Text is outlined after the expansion so that text brought in by a symbol is converted too.
    // If nothing was converted, the working list stays as it was.
    const svgscene::OutlineResult outlines = svgscene::create_text_outlines(
        scratch, working, svgscene::id_source(svgscene::make_id_allocator(scratch)));
    if (outlines.ok && !outlines.groups.empty()) working = merge_selection(scratch, working, outlines.groups);
    if (working.empty()) return std::nullopt;
    return wexo_selection_definition_json(scratch, working);
  });
}

}  // namespace skiabridge
