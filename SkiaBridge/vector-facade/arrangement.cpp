// Stacking order, Distribute and Align: units of the selection (area texts
// with their frames) handed to one engine command each.

#include "SkiaBridge/vector-facade/arrangement.h"

#include <algorithm>
#include <unordered_set>

#include "SkiaBridge/master/master_nodes.h"
#include "SkiaBridge/master/selection_rules.h"
#include "SkiaBridge/vector-facade/command_guard.h"
#include "SkiaBridge/vector-facade/vector_session.h"
#include "vector-engine/commands/align_distribute.h"
#include "vector-engine/commands/stacking_order.h"
#include "vector-engine/scene/number_text.h"
#include "vector-engine/scene/scene.h"

namespace skiabridge {

using svgscene::Node;

namespace {

// Each id not yet placed starts a unit; its area-text partner joins it.
std::vector<svgscene::AlignGroup> area_units(svgscene::Scene& scene, const std::vector<std::uint64_t>& ids) {
  // The order of `ids` decides the order of the units and which member leads each one. With an
  // area text 5 and its frame 6, the ids 5, 6, 9 give the units {5, 6} and {9}: 6 is placed along
  // with 5, so its own turn is skipped.
  std::vector<svgscene::AlignGroup> units;
  std::unordered_set<std::uint64_t> placed;
  for (std::uint64_t id : ids) {
    if (!placed.insert(id).second) continue;
    svgscene::AlignGroup unit;
    unit.ids.push_back(id);
    // An id without a node still forms a unit of its own; the node is needed just to look up the
    // partner.
    if (const Node* node = scene.find(id)) {
      const Node* partner = area_text_partner(scene, *node);
      // Inserting into `placed` is part of the test: a partner that already belongs to a unit is
      // left there, so no id ends up in two units and gets moved twice.
      if (partner != nullptr && partner->id != 0 && placed.insert(partner->id).second) unit.ids.push_back(partner->id);
    }
    units.push_back(std::move(unit));
  }
  return units;
}

// The position in the table is the number handed to svgscene::align, so the entries must keep
// their order: "l" gives 0 and "m" gives 4. The match is exact, and -1 makes align refuse before
// the engine is called.
int align_code(std::string_view code) {
  static constexpr std::string_view kCodes[] = {"l", "c", "r", "t", "m", "b"};
  for (int i = 0; i < 6; ++i) {
    if (code == kCodes[i]) return i;
  }
  return -1;
}

// As in align_code, the position is the engine's number: "hl" gives 0, "hg" 6 and "vg" 7. A new
// type must also raise the loop bound.
int distribute_code(std::string_view type) {
  static constexpr std::string_view kTypes[] = {"hl", "hc", "hr", "vt", "vm", "vb", "hg", "vg"};
  for (int i = 0; i < 8; ++i) {
    if (type == kTypes[i]) return i;
  }
  return -1;
}

// A missing optional compares unequal to each of these words, so it falls through to the selection
// box without a test of its own.
int reference_code(std::optional<std::string_view> relative_to) {
  if (relative_to == "page") return svgscene::kAlignToRectangle;
  if (relative_to == "smallest") return svgscene::kAlignToSmallest;
  if (relative_to == "largest") return svgscene::kAlignToLargest;
  return svgscene::kAlignToSelection;
}

}  // namespace

WexoPageBox wexo_page_box(const svgscene::Scene& scene) {
  const Node* root = scene.svg_root();
  if (root == nullptr) return {};
  std::string view_box = root->attr("viewBox");
  // Works on a copy of the attribute, so the scene's own text keeps its commas.
  std::replace(view_box.begin(), view_box.end(), ',', ' ');
  std::vector<double> numbers;
  std::string_view rest = view_box;
  // Reads up to five numbers although four are wanted: a fifth makes the count wrong, so "0 0 100
  // 50 7" is turned down instead of being cut to its first four.
  while (numbers.size() < 5) {
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t' || rest.front() == '\n' ||
                             rest.front() == '\r')) {
      rest.remove_prefix(1);
    }
    double value = 0;
    std::size_t used = 0;
    // A `used` of 0 must end the loop too, because `rest` would not get any shorter.
    if (rest.empty() || !svgscene::parse_leading_number(rest, &value, &used) || used == 0) break;
    numbers.push_back(value);
    rest.remove_prefix(used);
  }
  // Turns origin and size into two corners: "10 20 100 50" gives 10, 20 to 110, 70. A size that is
  // zero or negative falls back to the root's width and height.
  if (numbers.size() == 4 && numbers[2] > 0 && numbers[3] > 0) {
    return {numbers[0], numbers[1], numbers[0] + numbers[2], numbers[1] + numbers[3]};
  }
  return {0, 0, root->num_attr("width", 0), root->num_attr("height", 0)};
}

std::uint64_t wexo_editable_node_for_element_id(const svgscene::Scene& scene, std::string_view id) {
  // Depth-first walk with its own stack, starting at the scene's root node, which lies above the
  // svg element.
  std::vector<const Node*> stack{&scene.root};
  const Node* top = scene.svg_root();
  while (!stack.empty()) {
    const Node* node = stack.back();
    stack.pop_back();
    if (node->type == svgscene::NodeType::element) {
      // Leaving the loop here skips the node and its whole subtree, so an id inside a locked group
      // is not found. The svg element is exempt, otherwise an unselectable root would hide the
      // entire document.
      if (node != top && node != &scene.root && !wexo_is_selectable(*node)) continue;
      if (node->attr_opt("id") == id) return node->id;
    }
    // Children go on in reverse so that the first one is popped first; this gives document order,
    // and with duplicate ids the earliest element wins.
    for (auto it = node->children.rbegin(); it != node->children.rend(); ++it) stack.push_back(&*it);
  }
  return 0;
}

svgscene::Scene* VectorArrangement::master() const { return session_.masterScene(); }

std::vector<std::uint64_t> VectorArrangement::resolve(const std::vector<std::string>& nids) const {
  // Without a master the answer is empty, and the commands stop at their check for empty ids
  // before they dereference master().
  if (master() == nullptr) return {};
  return wexo_node_ids_for_nids(*master(), nids);
}

bool VectorArrangement::zOrder(const std::vector<std::string>& nids, std::optional<std::string_view> op) {
  if (!op) return false;
  return wexo_guarded(false, [&] {
    std::vector<std::uint64_t> ids = resolve(nids);
    if (ids.empty()) return false;
    // Partners are added before the move, so a text and its frame are restacked in the same engine
    // call even when just one of them was named.
    ids = wexo_with_area_partners(*master(), ids);
    if (*op == "top") {
      std::reverse(ids.begin(), ids.end());
      return svgscene::bring_to_front(*master(), ids);
    }
    if (*op == "bottom") return svgscene::send_to_back(*master(), ids);
    if (*op == "up") return svgscene::bring_forward(*master(), ids);
    if (*op == "down") return svgscene::send_backward(*master(), ids);
    return false;
  });
}

bool VectorArrangement::reorder(const std::vector<std::string>& nids, bool up, std::int64_t steps) {
  if (steps < 1) return false;
  return wexo_guarded(false, [&] {
    const std::vector<std::uint64_t> ids = resolve(nids);
    if (ids.empty()) return false;
    // The engine takes an int, so the 64-bit count is capped first: 5000000000 steps become
    // 1073741824 instead of overflowing in the cast.
    const int count = static_cast<int>(std::min<std::int64_t>(steps, 1 << 30));
    return svgscene::reorder_steps(*master(), wexo_with_area_partners(*master(), ids), up, count);
  });
}

bool VectorArrangement::reorderElementId(std::optional<std::string_view> element_id, bool up, std::int64_t steps) {
  if (!element_id || element_id->empty() || steps < 1 || master() == nullptr) return false;
  return wexo_guarded(false, [&] {
    // This route takes an element's "id" attribute, not a nid, and 0 means no editable element
    // carries it.
    const std::uint64_t id = wexo_editable_node_for_element_id(*master(), *element_id);
    if (id == 0) return false;
    const int count = static_cast<int>(std::min<std::int64_t>(steps, 1 << 30));
    return svgscene::reorder_steps(*master(), wexo_with_area_partners(*master(), {id}), up, count);
  });
}

bool VectorArrangement::distribute(const std::vector<std::string>& nids, std::optional<std::string_view> type) {
  if (!type) return false;
  return wexo_guarded(false, [&] {
    const std::vector<std::uint64_t> ids = resolve(nids);
    if (ids.empty()) return false;
    const int code = distribute_code(*type);
    if (code < 0) return false;
    // Grouping into units makes a text with its frame count once, so two such pairs are two
    // objects here, not four.
    return svgscene::distribute(*master(), area_units(*master(), ids), code);
  });
}

bool VectorArrangement::align(const std::vector<std::string>& nids, std::optional<std::string_view> code,
                              std::optional<std::string_view> relative_to) {
  if (!code || master() == nullptr) return false;
  return wexo_guarded(false, [&] {
    const std::vector<std::uint64_t> ids = resolve(nids);
    if (ids.empty()) return false;
    const int type = align_code(*code);
    if (type < 0) return false;
    // The page box is worked out for any reference, but it matters just when reference_code
    // answers the page rectangle.
    const WexoPageBox page = wexo_page_box(*master());
    return svgscene::align(*master(), area_units(*master(), ids), type, reference_code(relative_to), page.x0,
                           page.y0, page.x1, page.y1);
  });
}

}  // namespace skiabridge
