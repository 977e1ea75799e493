#pragma once

// Create Outlines: every text element of a selection becomes a group of
// filled paths that look like it (glyph outlines, colour-font layers and
// decoration rectangles), in one undo step.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "vector-engine/scene/node.h"
#include "vector-engine/scene/scene.h"

namespace svgscene {

struct OutlineResult {
  bool ok = false;                    // at least one text replaced and committed
  std::vector<std::uint64_t> groups;  // the new groups, in processing order
  std::int32_t converted = 0;
  std::int32_t skipped = 0;  // texts found but not replaced (nothing to outline, no parent)
};

// Replaces the selected texts, and the texts inside selected elements, in
// document order; each new path takes an "id" from `next_id`. The commit
// selects the new groups. When nothing converts, the document and its history
// are unchanged.
OutlineResult create_text_outlines(Scene& scene, const std::vector<std::uint64_t>& selection,
                                   const std::function<std::string()>& next_id);

// Appends the node's id when it is a text element, else the ids of the text
// elements below it (through element children, never into a text).
void collect_text_ids(const Node& node, std::vector<std::uint64_t>& ids);

// Whether `target` lies below `node` (depth first through element children);
// on success `chain` holds the element ancestors of the target below the
// node, outermost first.
bool node_chain_to(const Node& node, const Node& target, std::vector<const Node*>& chain);

using AttrPairs = std::vector<std::pair<std::string, std::string>>;

// Replaces the value of the first pair named exactly `name`, else appends.
void set_attr_pair(AttrPairs& pairs, const std::string& name, const std::string& value);

}  // namespace svgscene
