/*
 * Decides which nodes the tree-wide commands touch, and numbers elements in document order. The
 * two collect functions only read the tree and return ids for a caller to act on, while
 * prune_to_selection edits its tree in place. Every traversal uses an explicit stack, so deep
 * nesting does not use up the call stack. collect_show_all depends on wexo_style_without_hiding
 * handing back an unaffected style character for character.
 */
#include "SkiaBridge/master/master_node_rules.h"

#include <utility>
#include <vector>

#include "vector-engine/scene/ascii_text.h"

namespace skiabridge {

using svgscene::Node;
using svgscene::NodeType;

namespace {

bool is_element(const Node& node) { return node.type == NodeType::element; }

// Pre-order over the node and its descendants.
template <class Visit>
void walk(const Node& root, const Visit& visit) {
  std::vector<const Node*> stack{&root};
  while (!stack.empty()) {
    const Node* node = stack.back();
    stack.pop_back();
    visit(*node);
    // Children are pushed last to first, so the first child is popped first and visits follow
    // document order.
    for (auto it = node->children.rbegin(); it != node->children.rend(); ++it) stack.push_back(&*it);
  }
}

bool style_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view style_trimmed(std::string_view text) {
  while (!text.empty() && style_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && style_blank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

std::string wexo_style_without_hiding(std::string_view style) {
  std::vector<std::string_view> kept;
  bool dropped = false;
  std::string_view rest = style;
  while (true) {
    const std::size_t semi = rest.find(';');
    const std::string_view piece = style_trimmed(rest.substr(0, semi));
    if (!piece.empty()) {
      const std::size_t colon = piece.find(':');
      // A piece without a colon gets an empty name, matches neither property and is kept as it
      // stands.
      const std::string name =
          colon == std::string_view::npos ? std::string() : svgscene::ascii_lower(style_trimmed(piece.substr(0, colon)));
      if (name == "display" || name == "visibility") {
        dropped = true;
      } else {
        kept.push_back(piece);
      }
    }
    if (semi == std::string_view::npos) break;
    rest.remove_prefix(semi + 1);
  }
  // Returning the source text instead of the rejoined pieces keeps mere spacing from counting as a
  // change: "fill:red;;" comes back as is, while "display:none; fill:red;" becomes "fill:red".
  if (!dropped) return std::string(style);
  std::string out;
  for (const std::string_view piece : kept) {
    if (!out.empty()) out += "; ";
    out += piece;
  }
  return out;
}

std::vector<ShowAllRecord> collect_show_all(const Node& root, const std::unordered_set<std::uint64_t>& layers) {
  std::vector<ShowAllRecord> records;
  walk(root, [&](const Node& node) {
    // Returning here skips only the layer's own record; walk still goes on to its children.
    if (!is_element(node) || layers.count(node.id) != 0) return;
    ShowAllRecord record;
    record.id = node.id;
    const std::string visibility = node.attr("visibility");
    record.hidden_by_visibility = visibility == "hidden" || visibility == "collapse";
    record.hidden_by_display = node.attr("display") == "none";
    const std::string style = node.attr("style");
    if (!style.empty()) {
      std::string stripped = wexo_style_without_hiding(style);
      // A style made up only of hiding declarations becomes an empty string, which still counts as
      // a new style because the test below asks whether the optional is set.
      if (stripped != style) record.new_style = std::move(stripped);
    }
    if (record.hidden_by_visibility || record.hidden_by_display || record.new_style)
      records.push_back(std::move(record));
  });
  return records;
}

UnlockAllLists collect_unlock_all(const Node& root) {
  UnlockAllLists lists;
  walk(root, [&](const Node& node) {
    if (!is_element(node)) return;
    if (node.attr("locked") == "1") lists.editor_locked.push_back(node.id);
    const std::string wexo = node.attr("data-wexo-locked");
    if (wexo == "true" || node.attr("data-locked") == "true") lists.data_locked.push_back(node.id);
  });
  return lists;
}

void prune_to_selection(Node& node, const std::set<std::uint64_t>& selected, const std::set<std::uint64_t>& ancestors) {
  std::vector<Node*> stack{&node};
  while (!stack.empty()) {
    Node* current = stack.back();
    stack.pop_back();
    std::vector<Node> kept;
    std::vector<std::size_t> to_prune;
    for (Node& child : current->children) {
      // A selected child is not put on the stack, so its whole subtree stays. This test comes
      // before the ancestor test, so an id in both sets is kept unpruned.
      if (!is_element(child) || selected.count(child.id) != 0) {
        kept.push_back(std::move(child));
        continue;
      }
      if (ancestors.count(child.id) != 0) {
        // Positions are noted instead of pointers, because `kept` may reallocate while it grows.
        to_prune.push_back(kept.size());
        kept.push_back(std::move(child));
        continue;
      }
      const std::string_view tag = svgscene::local_name(child.tag);
      if (tag == "defs" || tag == "desc" || tag == "style" || tag == "title" || tag == "symbol" || tag == "metadata") {
        kept.push_back(std::move(child));
      }
    }
    current->children = std::move(kept);
    // Pointers are taken only now that the list is final; pruning a child later replaces that
    // child's own list, not this one.
    for (const std::size_t index : to_prune) stack.push_back(&current->children[index]);
  }
}

std::unordered_map<std::uint64_t, std::int64_t> document_order_numbers(const Node& root) {
  std::unordered_map<std::uint64_t, std::int64_t> numbers;
  numbers[root.id] = 0;
  std::int64_t counter = 1;
  std::vector<const Node*> stack;
  for (auto it = root.children.rbegin(); it != root.children.rend(); ++it) {
    // Non-elements get no number and are not descended into. A root holding g(a, b) and c yields
    // root 0, g 1, a 2, b 3, c 4.
    if (is_element(*it)) stack.push_back(&*it);
  }
  while (!stack.empty()) {
    const Node* node = stack.back();
    stack.pop_back();
    numbers[node->id] = counter++;
    for (auto it = node->children.rbegin(); it != node->children.rend(); ++it) {
      if (is_element(*it)) stack.push_back(&*it);
    }
  }
  return numbers;
}

}  // namespace skiabridge
