/*
 * Produces element ids that no element of the tree carries. The constructor settles the prefix and
 * walks the whole tree once for the ids in use; next() then only counts upward and tests against
 * that set. Each returned id joins the set, so sources made from the same allocator cannot repeat
 * one another's ids.
 */
#include "vector-engine/geometry/id_allocator.h"

#include <charconv>
#include <string_view>
#include <utility>

namespace svgscene {

namespace {

// Characters an XML name may carry after its first one: a nonce with any other
// (a blank, a quote, '#') would make ids that references cannot name.
bool is_name_part(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                    c == '_' || c == '.' || byte >= 0x80;
    if (!ok) return false;
  }
  return true;
}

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
      // Only the first svg child counts: the loop ends there even when its nonce is rejected, and
      // the prefix then stays "svg_".
      if (is_name_part(nonce)) prefix_ += nonce + "_";
      break;
    }
  }
  collect_ids(root, used_);
}

std::string IdAllocator::next() {
  while (true) {
    ++counter_;
    // A signed 64-bit value takes at most 20 characters, so to_chars cannot run out of room.
    char digits[24];
    char* end = std::to_chars(digits, digits + sizeof digits, counter_).ptr;
    std::string candidate = prefix_;
    candidate.append(digits, end);
    // insert fails for a taken id and the loop tries the next number: with nonce "k" and "svg_k_1"
    // in the document, the first call returns "svg_k_2".
    if (used_.insert(candidate).second) return candidate;
  }
}

std::shared_ptr<IdAllocator> make_id_allocator(const Scene& scene) { return std::make_shared<IdAllocator>(scene); }

IdSource id_source(std::shared_ptr<IdAllocator> allocator) {
  // The closure shares ownership, so the allocator lives as long as any copy of the source; the
  // pointer must not be null, as it is dereferenced unchecked.
  return [allocator = std::move(allocator)] { return allocator->next(); };
}

}  // namespace svgscene
