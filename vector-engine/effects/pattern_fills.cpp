/*
 * Turns a tile description into an SVG pattern and points the fill or stroke of the selected
 * elements at it, within one transaction. Definitions that the tile names are first copied under
 * fresh ids, and the items' references are rewritten to match. The pattern is then built as a
 * detached node and compared with those in the document; a match that has an id is used again,
 * otherwise the copies and the new pattern are inserted. All of this only reads the scene until
 * the transaction begins, so the early error returns leave nothing to undo.
 */
#include "vector-engine/effects/pattern_fills.h"

#include <algorithm>
#include <deque>
#include <unordered_map>
#include <unordered_set>

#include "vector-engine/effects/copied_definitions.h"
#include "vector-engine/effects/definition_builders.h"
#include "vector-engine/geometry/id_allocator.h"
#include "vector-engine/scene/attribute_labels.h"
#include "vector-engine/scene/number_text.h"
#include "vector-engine/scene/svg_reader.h"
#include "vector-engine/scene/svg_writer.h"

namespace svgscene {

namespace {

bool is_element(const Node* node) { return node != nullptr && node->type == NodeType::element; }

void collect_non_groups(const Node& node, std::vector<std::uint64_t>& out) {
  for (const Node& child : node.children) {
    if (child.type != NodeType::element) continue;
    if (child.kind != ElementKind::g) out.push_back(child.id);
    collect_non_groups(child, out);
  }
}

bool uses_xlink(const Node& node) {
  for (const Attr& attr : node.attrs) {
    if (attr.qname.rfind("xlink:", 0) == 0) return true;
  }
  return std::any_of(node.children.begin(), node.children.end(), [](const Node& child) { return uses_xlink(child); });
}

// An "xlink:href" needs the prefix declared on the document's svg element,
// or the saved file is not well-formed XML.
void declare_xlink_if_used(Scene& scene, Transaction& tx, const PatternContent& content,
                           const std::vector<Node>& definitions) {
  bool used = std::any_of(definitions.begin(), definitions.end(), [](const Node& node) { return uses_xlink(node); });
  for (const PatternItem& item : content.items) {
    for (const auto& attribute : item.attributes) used = used || attribute.first.rfind("xlink:", 0) == 0;
  }
  const Node* svg = root_svg_element(scene);
  if (!used || svg == nullptr) return;
  for (const Attr& attr : svg->attrs) {
    if (attr.qname == "xmlns:xlink") return;
  }
  tx.set_attr(svg->id, "xmlns:xlink", "http://www.w3.org/1999/xlink");
}


bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
bool is_quote(char c) { return c == '"' || c == '\''; }

// The [start, end) of every id the value names: after "url(#" (blanks and a
// quote allowed) anywhere, or the whole value "#id" of an href.
std::vector<std::pair<std::size_t, std::size_t>> reference_spans(std::string_view name, std::string_view value) {
  std::vector<std::pair<std::size_t, std::size_t>> spans;
  // An href holds one bare reference, so the url( search is skipped. The span leaves out the '#':
  // " #a " gives [2, 3), and "#" alone gives none.
  if (local_name(name) == "href") {
    std::size_t p = 0;
    while (p < value.size() && is_blank(value[p])) ++p;
    if (p < value.size() && value[p] == '#') {
      std::size_t end = value.size();
      while (end > p + 1 && is_blank(value[end - 1])) --end;
      if (end > p + 1) spans.emplace_back(p + 1, end);
    }
    return spans;
  }
  // One value can name several ids, so the search goes on after each hit. In "url('#a') red" p
  // passes the quote, start is 6 and the id ends at the closing quote, giving [6, 7). An address
  // that does not begin with '#' is passed over.
  for (std::size_t at = value.find("url("); at != std::string_view::npos; at = value.find("url(", at + 1)) {
    std::size_t p = at + 4;
    while (p < value.size() && is_blank(value[p])) ++p;
    if (p < value.size() && is_quote(value[p])) ++p;
    if (p >= value.size() || value[p] != '#') continue;
    const std::size_t start = ++p;
    while (p < value.size() && value[p] != ')' && !is_quote(value[p]) && !is_blank(value[p])) ++p;
    if (p > start) spans.emplace_back(start, p);
  }
  return spans;
}

// Copies the value piecewise: `copied` marks the end of the text already dealt with, and only ids
// found in `fresh` are replaced. With a mapped to p7, "url(#a) url(#b)" becomes "url(#p7)
// url(#b)"; the skipped span is carried over by the next append.
std::string with_fresh_references(std::string_view name, std::string_view value,
                                  const std::unordered_map<std::string, std::string>& fresh) {
  std::string out;
  std::size_t copied = 0;
  for (const auto& [start, end] : reference_spans(name, value)) {
    const auto found = fresh.find(std::string(value.substr(start, end - start)));
    if (found == fresh.end()) continue;
    out.append(value.substr(copied, start - copied));
    out += found->second;
    copied = end;
  }
  out.append(value.substr(copied));
  return out;
}

// A reference that leads to a top element of some other kind, such as a plain rect, brings nothing
// in.
bool is_definition(const Node& node) {
  static const std::unordered_set<std::string_view> kinds{"linearGradient", "radialGradient", "pattern", "clipPath",
                                                          "mask",           "filter",         "marker",  "symbol"};
  return node.type == NodeType::element && kinds.contains(local_name(node.tag));
}

// Visits in document order: children are pushed in reverse, so the first is popped first. The tree
// must not change during the visit, as the stack holds pointers into it.
template <class Visit>
void for_each_element(const Node& root, Visit&& visit) {
  std::vector<const Node*> stack{&root};
  while (!stack.empty()) {
    const Node* node = stack.back();
    stack.pop_back();
    if (node->type != NodeType::element) continue;
    visit(*node);
    for (auto it = node->children.rbegin(); it != node->children.rend(); ++it) stack.push_back(&*it);
  }
}

// The definitions the items name, followed through what those name, as
// copies whose ids and references are fresh; the top ones carry no "id",
// which insert_def gives them from `ids`.
struct BroughtDefinitions {
  std::vector<Node> nodes;
  std::vector<std::string> ids;
  std::unordered_map<std::string, std::string> fresh;  // old id to new
};

// Works in passes: gather the top elements, find which are reachable from the items, hand out new
// ids for all of those, then copy and rewrite. The ids are complete before the first copy, because
// a definition may refer to one that comes later.
BroughtDefinitions bring_definitions(const Scene& scene, const PatternContent& content,
                                     const std::string& reserved_id) {
  BroughtDefinitions brought;
  if (content.definitions.empty()) return brought;
  const Document parsed = parse_svg(content.definitions);
  std::vector<const Node*> tops;
  for (const Node& child : parsed.root.children) {
    if (child.type != NodeType::element) continue;
    if (local_name(child.tag) != "defs") {
      tops.push_back(&child);
      continue;
    }
    for (const Node& inner : child.children) {
      if (inner.type == NodeType::element) tops.push_back(&inner);
    }
  }
  std::unordered_map<std::string, std::size_t> owner;  // first element with the id wins
  // An id deep inside a top element is mapped to that top element, so naming a nested part brings
  // the whole definition.
  for (std::size_t i = 0; i < tops.size(); ++i) {
    for_each_element(*tops[i], [&](const Node& node) {
      if (const Attr* id = node.find_attr("id"); id != nullptr && !id->value.empty()) owner.emplace(id->value, i);
    });
  }
  std::vector<bool> taken(tops.size(), false);
  std::deque<std::string> work;
  auto add_references = [&](std::string_view name, std::string_view value) {
    for (const auto& [start, end] : reference_spans(name, value)) work.emplace_back(value.substr(start, end - start));
  };
  for (const PatternItem& item : content.items) {
    for (const auto& [name, value] : item.attributes) add_references(name, value);
  }
  // Breadth-first walk over the references. `taken` ends cycles: if a names b and b names a, each
  // is scanned once and the second lookup of a is dropped. Ids without an owner are dropped too,
  // and references to them stay as written.
  while (!work.empty()) {
    const auto found = owner.find(work.front());
    work.pop_front();
    if (found == owner.end() || taken[found->second] || !is_definition(*tops[found->second])) continue;
    taken[found->second] = true;
    for_each_element(*tops[found->second], [&](const Node& node) {
      for (const Attr& attr : node.attrs) add_references(attr.qname, attr.value);
    });
  }
  IdAllocator allocator(scene);
  // The pattern itself is inserted later under `reserved_id`, so a definition must not take that
  // id first.
  auto next_id = [&] {
    std::string id = allocator.next();
    return id == reserved_id ? allocator.next() : id;
  };
  for (std::size_t i = 0; i < tops.size(); ++i) {
    if (!taken[i]) continue;
    // Nested ids are renamed as well as the top one, since the document may already use the same
    // names.
    for_each_element(*tops[i], [&](const Node& node) {
      if (const Attr* id = node.find_attr("id"); id != nullptr && !id->value.empty() && !brought.fresh.contains(id->value))
        brought.fresh.emplace(id->value, next_id());
    });
  }
  for (std::size_t i = 0; i < tops.size(); ++i) {
    if (!taken[i]) continue;
    Node copy = defs_copy(*tops[i]);
    std::vector<Node*> stack{&copy};
    while (!stack.empty()) {
      Node* node = stack.back();
      stack.pop_back();
      for (Attr& attr : node->attrs) {
        if (local_name(attr.qname) == "id") {
          const auto renamed = brought.fresh.find(attr.value);
          if (renamed != brought.fresh.end()) attr.value = renamed->second;
        } else {
          attr.value = with_fresh_references(attr.qname, attr.value, brought.fresh);
        }
      }
      for (Node& child : node->children) stack.push_back(&child);
    }
    // A top definition without an id of its own, or one whose id an earlier
    // one took, still needs one of its own in the document.
    const auto named = brought.fresh.find(tops[i]->attr("id"));
    // `fresh` has no empty key, so an empty id finds nothing here and gets a new one below.
    std::string id = named != brought.fresh.end() ? named->second : std::string();
    if (id.empty() || std::find(brought.ids.begin(), brought.ids.end(), id) != brought.ids.end()) id = next_id();
    copy.attrs.erase(std::remove_if(copy.attrs.begin(), copy.attrs.end(),
                                    [](const Attr& a) { return local_name(a.qname) == "id"; }),
                     copy.attrs.end());
    // Entry i of `ids` belongs to entry i of `nodes`, and the insertion relies on that.
    brought.nodes.push_back(std::move(copy));
    brought.ids.push_back(id);
  }
  return brought;
}

}  // namespace

Node pattern_element(const PatternContent& content) {
  // With userSpaceOnUse the tile's numbers are user units, not fractions of the painted element's
  // box. They are written to four decimals, so widths 10 and 10.00001 give the same text and can
  // match the same existing pattern.
  std::vector<std::pair<std::string, std::string>> attrs{{"patternUnits", "userSpaceOnUse"}};
  if (content.x != 0) attrs.emplace_back("x", format_number_fixed4(content.x));
  if (content.y != 0) attrs.emplace_back("y", format_number_fixed4(content.y));
  attrs.emplace_back("width", format_number_fixed4(content.width));
  attrs.emplace_back("height", format_number_fixed4(content.height));
  if (!content.pattern_transform.empty()) attrs.emplace_back("patternTransform", content.pattern_transform);
  Node pattern = make_container_element("pattern", attrs);
  for (const PatternItem& item : content.items) {
    // An item with text becomes a container even when marked self-closing, since the text is added
    // as a child node.
    if (item.self_closing && item.text.empty()) {
      pattern.children.push_back(make_element(item.tag, item.attributes));
      continue;
    }
    Node child = make_container_element(item.tag, item.attributes);
    if (!item.text.empty()) {
      Node text;
      text.type = NodeType::text;
      text.text = item.text;
      child.children.push_back(std::move(text));
    }
    pattern.children.push_back(std::move(child));
  }
  return pattern;
}

// A shape selected both by itself and through its group can be listed twice, which only repeats
// the same paint. Lines inside a group are kept even for a fill, as the kind test applies only to
// ids given directly.
std::vector<std::uint64_t> paint_targets(const Scene& scene, const std::vector<std::uint64_t>& ids,
                                         PaintTarget target) {
  std::vector<std::uint64_t> out;
  for (std::uint64_t id : ids) {
    const Node* node = scene.find(id);
    if (!is_element(node)) continue;
    if (node->kind == ElementKind::g) {
      collect_non_groups(*node, out);
    } else if (target == PaintTarget::stroke ||
               (node->kind != ElementKind::line && node->kind != ElementKind::polyline)) {
      out.push_back(id);
    }
  }
  return out;
}

// Dropping the prefix makes xlink:href and href count as the same name. Only the node's own
// attributes are covered; the children are compared through children_markup.
std::vector<std::pair<std::string, std::string>> attribute_signature(const Node& node) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const Attr& attr : node.attrs) {
    const std::string_view name = local_name(attr.qname);
    if (name != "id") out.emplace_back(std::string(name), attr.value);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Text directly under the node is ignored, so indentation between the children does not prevent a
// match. Inside the children the written markup is compared, so ids do count there.
std::string children_markup(const Node& node) {
  std::string out;
  for (const Node& child : node.children) {
    if (child.type == NodeType::element) write_xml(child, out);
  }
  return out;
}

PatternFillResult set_pattern_children(Scene& scene, const std::vector<std::uint64_t>& ids, PaintTarget target,
                                       const PatternContent& content, const std::string& new_pattern_id,
                                       const std::vector<std::string>& remove_attributes) {
  PatternFillResult result;
  const std::vector<std::uint64_t> kept = element_ids(scene, ids);
  if (kept.empty()) {
    result.error = "empty selection";
    return result;
  }
  // Written as !(x > 0) so that NaN is refused along with zero and negative sizes.
  if (!(content.width > 0) || !(content.height > 0)) {
    result.error = "pattern needs width/height > 0";
    return result;
  }
  if (content.items.empty()) {
    result.error = "pattern needs content";
    return result;
  }
  if (content.definitions.size() > kMaxPatternDefinitionsBytes) {
    result.error = "pattern definitions too large";
    return result;
  }
  BroughtDefinitions brought = bring_definitions(scene, content, new_pattern_id);
  PatternContent renamed;
  if (!brought.nodes.empty()) {
    renamed = content;
    for (PatternItem& item : renamed.items) {
      for (auto& [name, value] : item.attributes) value = with_fresh_references(name, value, brought.fresh);
    }
  }
  const PatternContent& used = brought.nodes.empty() ? content : renamed;
  Node candidate = pattern_element(used);
  // Taken before the candidate is moved away. Both see the renamed references, so the search
  // compares the form that would be inserted.
  const auto signature = attribute_signature(candidate);
  const std::string markup = children_markup(candidate);
  std::vector<std::uint64_t> patterns;
  collect_by_kind(scene.root, ElementKind::pattern, patterns);
  const Node* match = nullptr;
  for (std::uint64_t p : patterns) {
    const Node* node = scene.find(p);
    if (node != nullptr && attribute_signature(*node) == signature && children_markup(*node) == markup) {
      match = node;
      break;
    }
  }

  const std::string_view property = paint_target_name(target);
  Transaction tx = scene.begin(attr_undo_label(property));
  // A match without an id cannot be named by url(#...), so a new pattern is inserted in that case.
  // On reuse the brought definitions are discarded with the candidate.
  if (match != nullptr && !match->attr("id").empty()) {
    result.pattern = match->id;
    result.pattern_id = match->attr("id");
    result.reused = true;
  } else {
    // Must run before the loop below, which moves the nodes out of `brought`.
    declare_xlink_if_used(scene, tx, used, brought.nodes);
    for (std::size_t i = 0; i < brought.nodes.size(); ++i) insert_def(scene, tx, std::move(brought.nodes[i]), brought.ids[i]);
    result.pattern = insert_def(scene, tx, std::move(candidate), new_pattern_id);
    result.pattern_id = new_pattern_id;
  }
  const std::string paint = "url(#" + result.pattern_id + ")";
  for (std::uint64_t id : paint_targets(scene, kept, target)) set_paint_attr(tx, scene, id, property, paint);
  // Removal runs after painting, so a name listed here wins over an attribute of that name just
  // written. It covers the selected elements themselves, a group included, but not the members of
  // a group.
  for (std::uint64_t id : kept) {
    for (const std::string& name : remove_attributes) tx.set_attr(id, name, std::nullopt);
  }
  tx.set_selection(kept);
  scene.commit(tx);
  result.ok = true;
  return result;
}

}  // namespace svgscene
