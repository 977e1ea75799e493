/*
 * Resolves references between elements by their "id" attribute and gathers bounds and text from
 * element subtrees. References are reduced to a bare id, then matched by a search in document
 * order where the first element with that id wins; the backward thread lookup relies on the same
 * rule, so both directions agree on duplicates. Results are node numbers, with 0 for no match.
 * Nothing here changes the scene.
 */
#include "vector-engine/text/text_links.h"

#include <vector>

#include "vector-engine/geometry/path_ops.h"
#include "vector-engine/geometry/path_text.h"
#include "vector-engine/geometry/shape_paths.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/text/text_preparation.h"

namespace svgscene {

namespace {

bool is_ref_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The search covers descendants, so an id on the root itself isn't found.
const Node* first_with_id(const Node& root, std::string_view id) {
  return detail::walk_descendants(root, [id](const Node& n) {
    if (n.type != NodeType::element) return false;
    const Attr* a = n.find_attr("id");
    return a != nullptr && a->value == id;
  });
}

bool skipped_container(const Node& node) {
  const std::string_view name = local_name(node.tag);
  return name == "defs" || name == "title" || name == "metadata" || name == "desc";
}

// The outline is transformed before it is measured, because the box of a transformed box can be
// too large: a 2 by 2 box turned 45 degrees spans about 2.83, while a circle inside it still spans
// 2.
void add_shape_bounds(const Node& node, const Mat3& m, Rect& rect) {
  PathData path = shape_path(node);
  if (path.segments.empty() && local_name(node.tag) == "path") path = parse_path_data(node.attr("d"));
  if (path.segments.empty()) return;
  if (!m.is_identity()) path.transform(m);
  const Rect bounds = path_bounds(path);
  if (!bounds.empty()) rect.unite(bounds);
}

}  // namespace

std::string_view id_ref_without_hash(std::string_view ref) { return ref.starts_with('#') ? ref.substr(1) : ref; }

std::vector<std::string> split_id_refs(std::string_view list) {
  std::vector<std::string> refs;
  // A carriage return doesn't separate, but normalising trims it from the ends: "#a\r\n#b" gives
  // "a" and "b". A lone "#" becomes empty and is dropped.
  const auto separator = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == ','; };
  for (std::size_t i = 0; i < list.size();) {
    while (i < list.size() && separator(list[i])) ++i;
    const std::size_t begin = i;
    while (i < list.size() && !separator(list[i])) ++i;
    std::string ref = normalize_id_ref(list.substr(begin, i - begin));
    if (!ref.empty()) refs.push_back(std::move(ref));
  }
  return refs;
}

std::string normalize_id_ref(std::string_view ref) {
  std::size_t begin = 0;
  std::size_t end = ref.size();
  while (begin < end && is_ref_space(ref[begin])) ++begin;
  while (end > begin && is_ref_space(ref[end - 1])) --end;
  return std::string(id_ref_without_hash(ref.substr(begin, end - begin)));
}

std::uint64_t resolve_id_ref(const Scene& scene, std::string_view ref) {
  const std::string_view id = id_ref_without_hash(ref);
  // Without this check an empty reference would match an element whose id attribute is empty.
  if (id.empty()) return 0;
  const Node* found = first_with_id(scene.root, id);
  return found != nullptr ? found->id : 0;
}

std::uint64_t thread_prev_of(const Scene& scene, std::uint64_t box_id) {
  // A reference names the box exactly when it is the box's id and the box is
  // the first element carrying that id, so one search settles every candidate.
  const Node* box = scene.find(box_id);
  if (box == nullptr || box->type != NodeType::element) return 0;
  const Attr* own = box->find_attr("id");
  if (own == nullptr || own->value.empty() || first_with_id(scene.root, own->value) != box) return 0;
  const std::string_view id = own->value;
  const Node* prev = detail::walk_descendants(scene.root, [&](const Node& n) {
    // A box that names itself is passed over, so it never becomes its own predecessor.
    if (n.type != NodeType::element || n.id == box_id) return false;
    const Attr* next = n.find_attr("data-wexo-thread-next");
    return next != nullptr && !next->value.empty() && id_ref_without_hash(next->value) == id;
  });
  return prev != nullptr ? prev->id : 0;
}

// `m` must already include the node's own transform, as only the children's are multiplied in.
// `rect` is added to, not reset.
void accumulate_world_bounds(const Node& node, const Mat3& m, Rect& rect) {
  struct Item {
    const Node* node;
    Mat3 m;
  };
  std::vector<Item> stack{{&node, m}};
  while (!stack.empty()) {
    // Copied out, since the pop destroys the entry and later pushes may reallocate the stack.
    const Item item = stack.back();
    stack.pop_back();
    const Node& n = *item.node;
    if (n.type != NodeType::element || skipped_container(n)) continue;
    add_shape_bounds(n, item.m, rect);
    // Pushed in reverse so that children are visited in document order.
    for (auto child = n.children.rbegin(); child != n.children.rend(); ++child) {
      if (child->type == NodeType::element) stack.push_back({&*child, item.m * child->transform()});
    }
  }
}

// Appends to `story` without clearing it. Each text node is decoded separately, so a reference
// split between two nodes isn't joined.
void gather_story(const Node& element, std::string& story) {
  for_each_text_node(element, [&story](const Node& text) { story += decode_char_refs(text.text); });
}

}  // namespace svgscene
