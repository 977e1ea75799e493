#include "vector-engine/geometry/id_allocator.h"

#include <charconv>

namespace svgscene {

namespace {

void collect_ids(const Node& node, std::unordered_set<std::string>& used) {
  if (node.type == NodeType::element) {
    if (const Attr* id = node.find_attr("id"); id != nullptr && !id->value.empty()) used.insert(id->value);
  }
  for (const Node& child : node.children) collect_ids(child, used);
}

}  // namespace

IdAllocator::IdAllocator(const Node& root) : prefix_("svg_") {
  for (const Node& child : root.children) {
    if (child.type == NodeType::element && child.kind == ElementKind::svg) {
      const std::string nonce = child.attr("nonce");
      if (!nonce.empty()) prefix_ += nonce + "_";
      break;
    }
  }
  collect_ids(root, used_);
}

std::string IdAllocator::next() {
  while (true) {
    ++counter_;
    char digits[24];
    char* end = std::to_chars(digits, digits + sizeof digits, counter_).ptr;
    std::string candidate = prefix_;
    candidate.append(digits, end);
    if (used_.insert(candidate).second) return candidate;
  }
}

}  // namespace svgscene
