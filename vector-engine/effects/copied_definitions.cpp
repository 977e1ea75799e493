/*
 * Gathers the definitions a piece of markup depends on and returns them as markup. defs_markup_for
 * works breadth first: references_in scans a text for ids, new ids are looked up in the tree,
 * defs_copy prepares a detached copy, and its serialised form joins both the result and the queue,
 * so that its own references are followed later. The tree itself is only read.
 */
#include "vector-engine/effects/copied_definitions.h"

#include <algorithm>
#include <deque>
#include <unordered_set>
#include <vector>

#include "vector-engine/geometry/element_references.h"
#include "vector-engine/scene/svg_writer.h"

namespace svgscene {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool is_quote(char c) { return c == '"' || c == '\''; }

// The ids a text names, in order of discovery, each once.
std::vector<std::string> references_in(std::string_view text) {
  std::vector<std::string> ids;
  std::unordered_set<std::string> seen;
  auto add = [&](std::string id) {
    if (!id.empty() && seen.insert(id).second) ids.push_back(std::move(id));
  };
  for (std::size_t at = text.find("url("); at != std::string_view::npos; at = text.find("url(", at + 1)) {
    std::size_t p = at + 4;
    while (p < text.size() && is_blank(text[p])) ++p;
    if (p < text.size() && is_quote(text[p])) ++p;
    if (p >= text.size() || text[p] != '#') continue;
    const std::size_t start = ++p;
    while (p < text.size() && text[p] != ')' && !is_quote(text[p]) && !is_blank(text[p])) ++p;
    add(std::string(text.substr(start, p - start)));
  }
  // This scan also picks up colours such as fill="#ff0000"; they drop out in defs_markup_for when
  // no element has that id.
  for (std::size_t at = text.find('='); at != std::string_view::npos; at = text.find('=', at + 1)) {
    if (at + 2 >= text.size() || !is_quote(text[at + 1]) || text[at + 2] != '#') continue;
    const char quote = text[at + 1];
    const std::size_t start = at + 3;
    std::size_t end = text.find(quote, start);
    if (end == std::string_view::npos) end = text.size();
    add(std::string(text.substr(start, end - start)));
    // Continues behind the closing quote, so an '=' inside the value is not examined. Without a
    // closing quote the next search starts at the text's end and finds nothing.
    at = end == text.size() ? end - 1 : end;
  }
  return ids;
}

}  // namespace

Node defs_copy(const Node& node) {
  Node copy = node;
  // The stack points into the copy's child lists, so the loop must not add or remove children.
  std::vector<Node*> stack{&copy};
  while (!stack.empty()) {
    Node* current = stack.back();
    stack.pop_back();
    current->id = 0;
    if (current->type == NodeType::element) {
      current->attrs.erase(std::remove_if(current->attrs.begin(), current->attrs.end(),
                                          [](const Attr& a) { return local_name(a.qname) == "data-wexo-nid"; }),
                           current->attrs.end());
      for (Attr& attr : current->attrs) attr.dirty = true;
      current->tail = current->self_closing ? "/>" : ">";
    }
    for (Node& child : current->children) stack.push_back(&child);
  }
  return copy;
}

std::string defs_markup_for(const Node& root, std::string_view markup, std::size_t limit) {
  std::string result;
  if (markup.empty()) return result;
  std::unordered_set<std::string> handled;
  std::deque<std::string> work{std::string(markup)};
  while (!work.empty()) {
    const std::string text = std::move(work.front());
    work.pop_front();
    for (const std::string& id : references_in(text)) {
      // Marked before the lookup, so definitions that name each other end the loop, and an id that
      // was missing or refused is not tried again.
      if (!handled.insert(id).second) continue;
      const Node* found = find_element_by_id(root, id);
      if (found == nullptr || found->type != NodeType::element) continue;
      const std::string_view tag = local_name(found->tag);
      if (tag == "g" || tag == "defs" || tag == "svg") continue;
      std::string xml = to_xml(defs_copy(*found));
      // Skips this definition but goes on: with 900 bytes written and a limit of 1000, one of 200
      // is left out and a later one of 80 still fits.
      if (xml.empty() || result.size() + xml.size() > limit) continue;
      result += xml;
      work.push_back(std::move(xml));
    }
  }
  return result;
}

}  // namespace svgscene
