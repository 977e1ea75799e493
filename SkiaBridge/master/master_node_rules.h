#pragma once

// The rules by which the show-all, unlock-all, rasterize and
// replace-with-image commands pick their nodes, one pass each over the tree
// they are given. The parent search and the search by element id of the
// transform and guide commands are svgscene::find_parent and
// svgscene::find_element_by_id.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "vector-engine/scene/node.h"

namespace skiabridge {

// One element that Show All changes.
struct ShowAllRecord {
  std::uint64_t id = 0;
  bool hidden_by_visibility = false;     // "visibility" is "hidden" or "collapse"
  bool hidden_by_display = false;        // "display" is "none"
  std::optional<std::string> new_style;  // "style" without its display and visibility declarations
};

// Elements locked by the editor's "locked" attribute ("se:locked" "1"), and
// by "data-wexo-locked" or "data-locked" "true".
struct UnlockAllLists {
  std::vector<std::uint64_t> editor_locked;
  std::vector<std::uint64_t> data_locked;
};

// The style without its "display" and "visibility" declarations, the kept
// ones trimmed and joined with "; "; the text unchanged when it had none.
std::string wexo_style_without_hiding(std::string_view style);

// Every element below `root` but the layers that is hidden or whose style
// hides it, in document order.
std::vector<ShowAllRecord> collect_show_all(const svgscene::Node& root,
                                            const std::unordered_set<std::uint64_t>& layers);

UnlockAllLists collect_unlock_all(const svgscene::Node& root);

// Keeps, below `node`, only the selected elements, the elements leading to
// them (pruned the same way), non-element nodes and the non-drawing elements
// they may need (defs, desc, style, title, symbol, metadata).
void prune_to_selection(svgscene::Node& node, const std::set<std::uint64_t>& selected,
                        const std::set<std::uint64_t>& ancestors);

// Pre-order numbers of the root (0) and of every element below it (from 1).
std::unordered_map<std::uint64_t, std::int64_t> document_order_numbers(const svgscene::Node& root);

}  // namespace skiabridge
