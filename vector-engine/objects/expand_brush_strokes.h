#pragma once

// Expand of brush strokes: each stroke group loses what makes it a brush
// stroke, and every "use" inside it becomes a real copy of what it names,
// so that the result depends on neither the brush nor the symbols. One undo
// step; the general Expand handles everything else.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vector-engine/scene/node.h"
#include "vector-engine/scene/number_text.h"
#include "vector-engine/scene/scene.h"

namespace svgscene {

// Nodes one Expand may create; beyond it the command fails with no change,
// since uses that name uses multiply at every level.
inline constexpr std::size_t kMaxExpandNodes = 100000;
// Levels of references followed below a stroke group's uses.
inline constexpr int kExpandUseDepth = 8;

struct ExpandBrushResult {
  bool ok = false;
  std::vector<std::uint64_t> groups;  // the expanded stroke groups, in processing order
  std::int32_t count = 0;
  std::int32_t uses = 0;  // uses replaced, nested ones included
  std::string label;
  std::string error;  // a sentence when the node budget refused the expansion
};

// A parsed preserveAspectRatio (case-sensitive, as rendering peers read it).
struct UseAspectRatio {
  bool none = false;
  bool slice = false;
  double align_x = 0.5;
  double align_y = 0.5;
};

// What one expansion may still create.
struct ExpandBudget {
  std::size_t nodes_left = kMaxExpandNodes;
  bool exceeded = false;
};

// Not ok, with no step, when the ids hold no stroke group, nothing changed,
// or the expansion would create more than kMaxExpandNodes nodes. An empty
// label is "Expand". The expanded groups become the selection.
ExpandBrushResult expand_brush_strokes(Scene& scene, const std::vector<std::uint64_t>& ids, const std::string& label);

// The work inside an open transaction; `ok` when a group was processed.
ExpandBrushResult expand_stroke_groups(const Node& root, Transaction& tx, const std::vector<std::uint64_t>& groups);

// Appends the stroke groups of a subtree, not looking inside them.
void collect_brush_strokes(const Node& node, std::vector<std::uint64_t>& ids);

// Appends the uses of a subtree in document order, not looking inside them.
void collect_uses(const Node& node, std::vector<std::uint64_t>& ids);

// The group that stands for the use, with copies of what it names and its
// own nested uses expanded to `depth` - 1 levels; false at depth 0, for a
// reference that names nothing, the use itself or empty content, and when
// the budget runs out.
bool expand_use(const Node& use, const Node& root, int depth, Node& out, std::int32_t& counter,
                ExpandBudget& budget);

// Replaces the expandable uses below the node in place.
void expand_nested_uses(Node& node, const Node& root, int depth, std::int32_t& counter, ExpandBudget& budget);

UseAspectRatio parse_preserve_aspect_ratio(std::string_view text);

// Appends the part after a space, or alone when the text is empty.
void append_transform(std::string& transform, std::string_view part);

}  // namespace svgscene
