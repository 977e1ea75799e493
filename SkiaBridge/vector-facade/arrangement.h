#pragma once

// Arrangement of the selected objects: stacking order, Distribute and Align.
// An area text and its frame always move together and count as one object.
// Each command is one engine command and one labelled undo step, or nothing;
// true means the step recorded a change. Main thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace svgscene {
class Scene;
}

namespace skiabridge {

class VectorSession;

// The page box the vector facade aligns to: the root's viewBox when it holds
// four numbers (commas read as blanks) with a positive width and height,
// else 0, 0 to its "width" and "height"; all 0 without a root.
struct WexoPageBox {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool operator==(const WexoPageBox&) const = default;
};
WexoPageBox wexo_page_box(const svgscene::Scene& scene);

// The node id of the first element, root first and in document order, whose
// "id" is `id` exactly; hidden or locked groups, guides and definitions are
// not looked into. 0 when none.
std::uint64_t wexo_editable_node_for_element_id(const svgscene::Scene& scene, std::string_view id);

class VectorArrangement {
 public:
  explicit VectorArrangement(VectorSession& session) : session_(session) {}
  VectorArrangement(const VectorArrangement&) = delete;
  VectorArrangement& operator=(const VectorArrangement&) = delete;

  // op "top", "bottom", "up" or "down"; the moved objects keep the order
  // they are named in.
  bool zOrder(const std::vector<std::string>& nids, std::optional<std::string_view> op);
  // Up to `steps` one-place moves as one "Reorder" step.
  bool reorder(const std::vector<std::string>& nids, bool up, std::int64_t steps);
  bool reorderElementId(std::optional<std::string_view> element_id, bool up, std::int64_t steps);
  // type "hl", "hc", "hr", "vt", "vm", "vb" (edges and centres) or "hg",
  // "vg" (equal gaps); three objects or more, the outermost two staying.
  bool distribute(const std::vector<std::string>& nids, std::optional<std::string_view> type);
  // code "l", "c", "r", "t", "m" or "b"; relative to "page", "smallest",
  // "largest", anything else (none included) the box around them all.
  bool align(const std::vector<std::string>& nids, std::optional<std::string_view> code,
             std::optional<std::string_view> relative_to);

 private:
  svgscene::Scene* master() const;
  std::vector<std::uint64_t> resolve(const std::vector<std::string>& nids) const;

  VectorSession& session_;
};

}  // namespace skiabridge
