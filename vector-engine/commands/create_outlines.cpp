/*
 * Replaces text elements with groups of paths inside a single transaction. The command sorts the
 * selected ids by document position, expands them to the text elements they contain, and asks the
 * text layout for the outline pieces of each. A group takes over the text's own attributes apart
 * from the dropped ones, while each path takes its presentation from the elements between the text
 * and its characters, so an attribute of the text itself is not repeated on the paths. Whether any
 * group was made decides between commit and rollback.
 */
#include "vector-engine/commands/create_outlines.h"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <unordered_set>

#include "vector-engine/geometry/node_tree.h"
#include "vector-engine/render/text_layout.h"
#include "vector-engine/scene/ascii_text.h"

namespace svgscene {

namespace {

// Text attributes the group does not keep, by lower-cased local name.
constexpr std::array<std::string_view, 9> kDroppedLocalNames{
    "x", "y", "dx", "dy", "rotate", "textlength", "lengthadjust", "space", "data-wexo-nid"};

// Editor attributes of text the group does not keep, after "data-wexo-".
constexpr std::array<std::string_view, 13> kDroppedEditorNames{
    "text",     "para",       "area",       "leading",    "areapad",  "tracking", "charstyles",
    "thread",   "threadnext", "threadprev", "threadid",   "textpath", "onpath"};

// What each path inherits from the tspans and text paths around its
// characters, by lower-cased local name.
constexpr std::array<std::string_view, 16> kPresentationNames{
    "fill",           "fill-opacity",      "fill-rule",         "stroke",          "stroke-width",
    "stroke-opacity", "stroke-linecap",    "stroke-linejoin",   "stroke-miterlimit", "stroke-dasharray",
    "stroke-dashoffset", "opacity",        "color",             "class",           "mix-blend-mode",
    "paint-order"};

// The comparison is exact, so callers lower-case the name first.
template <std::size_t N>
bool listed(const std::array<std::string_view, N>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// The first list is matched without a namespace prefix, so "xml:space" goes as "space". The second
// needs the whole name: "data-wexo-areapad" is cut to "areapad" and found there.
bool dropped(const Attr& attr) {
  if (listed(kDroppedLocalNames, ascii_lower(local_name(attr.qname)))) return true;
  const std::string whole = ascii_lower(attr.qname);
  constexpr std::string_view kPrefix = "data-wexo-";
  return whole.starts_with(kPrefix) && listed(kDroppedEditorNames, std::string_view(whole).substr(kPrefix.size()));
}

bool is_text(const Node& node) { return node.type == NodeType::element && node.kind == ElementKind::text; }

Node outline_path(const Node& text, const OutlinePiece& piece, const std::function<std::string()>& next_id) {
  AttrPairs pairs{{"d", piece.d}, {"id", next_id()}};
  std::vector<const Node*> chain;
  // The chain stays empty when the source sits directly in the text; the path then gets its look
  // from the group alone.
  if (piece.source != nullptr && node_chain_to(text, *piece.source, chain)) {
    std::string style;
    for (const Node* element : chain) {
      for (const Attr& attr : element->attrs) {
        const std::string name = ascii_lower(local_name(attr.qname));
        if (listed(kPresentationNames, name)) {
          // The chain runs outermost first, so an inner value overwrites an outer one: a red tspan
          // inside a blue tspan leaves fill red.
          set_attr_pair(pairs, attr.qname, attr.value);
        } else if (name == "style" && !attr.value.empty()) {
          // Styles are joined instead of replaced, because each may set different properties:
          // "fill:red" and then "stroke:blue" give "fill:red;stroke:blue". For a property set
          // twice, CSS takes the later, inner declaration.
          if (!style.empty() && style.back() != ';') style += ';';
          style += attr.value;
        }
      }
    }
    if (!style.empty()) pairs.emplace_back("style", style);
  }
  if (!piece.fill.empty()) {
    set_attr_pair(pairs, "fill", piece.fill);
    if (!piece.opacity.empty()) set_attr_pair(pairs, "fill-opacity", piece.opacity);
  }
  return make_element("path", pairs);
}

}  // namespace

void collect_text_ids(const Node& node, std::vector<std::uint64_t>& ids) {
  if (is_text(node)) {
    ids.push_back(node.id);
    return;
  }
  for (const Node& child : node.children) {
    if (child.type == NodeType::element) collect_text_ids(child, ids);
  }
}

// Each child is pushed before its subtree is searched and popped when the target is not there, so
// a failed search leaves `chain` as it was on entry. The target is compared by address, so it must
// be a node of this very tree, not a copy. It may be a text node, and it is not added to the chain
// itself.
bool node_chain_to(const Node& node, const Node& target, std::vector<const Node*>& chain) {
  for (const Node& child : node.children) {
    if (&child == &target) return true;
    if (child.type != NodeType::element) continue;
    chain.push_back(&child);
    if (node_chain_to(child, target, chain)) return true;
    chain.pop_back();
  }
  return false;
}

void set_attr_pair(AttrPairs& pairs, const std::string& name, const std::string& value) {
  for (auto& pair : pairs) {
    if (pair.first == name) {
      pair.second = value;
      return;
    }
  }
  pairs.emplace_back(name, value);
}

OutlineResult create_text_outlines(Scene& scene, const std::vector<std::uint64_t>& selection,
                                   const std::function<std::string()>& next_id) {
  OutlineResult result;
  std::vector<std::uint64_t> order;
  child_ids(scene.root, order);
  std::unordered_map<std::uint64_t, std::size_t> position;
  for (std::size_t i = 0; i < order.size(); ++i) position.emplace(order[i], i);
  std::vector<std::uint64_t> sorted = selection;
  // Ids without a known position rank as order.size(), behind the rest, and the stable sort keeps
  // their given order. With five known nodes the ranks are 0 to 4, and an unknown id gets 5.
  std::stable_sort(sorted.begin(), sorted.end(), [&](std::uint64_t a, std::uint64_t b) {
    auto pa = position.find(a), pb = position.find(b);
    const std::size_t ia = pa == position.end() ? order.size() : pa->second;
    const std::size_t ib = pb == position.end() ? order.size() : pb->second;
    return ia < ib;
  });

  std::vector<std::uint64_t> work;
  std::unordered_set<std::uint64_t> seen;
  for (std::uint64_t id : sorted) {
    const Node* node = scene.find(id);
    if (node == nullptr || node->type != NodeType::element) continue;
    std::vector<std::uint64_t> found;
    collect_text_ids(*node, found);
    for (std::uint64_t t : found) {
      // Selecting a group and also a text inside it finds that text twice; only the first find is
      // queued.
      if (seen.insert(t).second) work.push_back(t);
    }
  }
  if (work.empty()) return result;

  Transaction txn = scene.begin("Create Outlines");
  for (std::uint64_t id : work) {
    // Each id is looked up afresh, since the replacements before it have edited the tree.
    const Node* text = scene.find(id);
    if (text == nullptr || text->type != NodeType::element) {
      ++result.skipped;
      continue;
    }
    const std::vector<OutlinePiece> pieces = text_outline_pieces(scene.root, *text);
    std::uint64_t parent_id = 0;
    std::size_t index = 0;
    // The lookup serves as a test that the text has a parent to be replaced under.
    if (pieces.empty() || !scene.find_parent_index(id, &parent_id, &index)) {
      ++result.skipped;
      continue;
    }
    Node group = make_container_element("g", {});
    for (const Attr& attr : text->attrs) {
      if (!dropped(attr)) group.attrs.push_back(make_attr(attr.qname, attr.value));
    }
    // Sources are matched by address inside the text, so every path must be built before the
    // replace below takes the text out of the tree.
    for (const OutlinePiece& piece : pieces) group.children.push_back(outline_path(*text, piece, next_id));
    const std::uint64_t group_id = txn.replace(id, std::move(group));
    result.groups.push_back(group_id);
    ++result.converted;
  }
  // Reached with no groups only when every queued text was skipped.
  if (result.groups.empty()) {
    txn.rollback();
    return result;
  }
  txn.set_selection(result.groups);
  scene.commit(txn);
  result.ok = true;
  return result;
}

}  // namespace svgscene
