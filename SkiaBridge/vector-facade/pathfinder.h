#pragma once

// The Pathfinder of the vector facade: Unite, Minus Front, Intersect,
// Exclude and Minus Back combine the selected objects' outlines into one
// path; Divide, Crop, Trim and Merge break them into several. Operands are
// taken in paint order, bottom first, whatever order the nids arrive in; a
// single selected group stands for its members. Each operation is one undo
// step labelled "Pathfinder " and its name. Main thread only.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "SkiaBridge/vector-facade/facade_names.h"
#include "vector-engine/geometry/path_data.h"

namespace skiabridge {

// Members of a group that can stand in for it as operands: at most this many.
inline constexpr std::size_t kMaxPathfinderMembers = 4000;

// The element children of an unclipped, unmasked svg or g that are shown and
// have an outline; empty for anything else.
std::vector<const svgscene::Node*> wexo_pathfinder_members(const svgscene::Node& node);
// A shape with an outline, or an svg or g holding one at any depth.
bool wexo_has_outline(const svgscene::Node& node);
// The paint value of an operand: its own, or for a group without one, its
// first shape's.
std::string wexo_paint_style_value(const svgscene::Node& node, std::string_view property);

class VectorPathfinder {
 public:
  struct OperandsReport {
    std::size_t total = 0;
    std::size_t boolable = 0;
    bool expanded = false;
    bool operator==(const OperandsReport&) const = default;
  };

  explicit VectorPathfinder(VectorSession& session) : session_(session) {}
  VectorPathfinder(const VectorPathfinder&) = delete;
  VectorPathfinder& operator=(const VectorPathfinder&) = delete;

  // "unite", "subtract", "intersect", "exclude" or "subtract_back", exactly.
  // Answers the result's nid.
  std::vector<std::string> pathfinder(const std::vector<std::string>& nids, std::optional<std::string_view> op);
  // "divide", "crop", "trim" or "merge", exactly. Answers the new paths'
  // nids, bottom to top.
  std::vector<std::string> pathfinderEx(const std::vector<std::string>& nids, std::optional<std::string_view> op);
  // How many of the master's selected objects can take part.
  OperandsReport operands() const;

 private:
  struct Operand {
    std::uint64_t id = 0;
    svgscene::PathData outline;
    bool even_odd = false;
  };

  svgscene::Scene* master() const;
  // The operands in paint order, outlines in document coordinates; empty when
  // fewer than two qualify or one has no outline. `id_count` receives how
  // many ids the selection stood for.
  std::vector<Operand> collectOperands(const std::vector<std::string>& nids, std::size_t* id_count) const;

  VectorSession& session_;
};

}  // namespace skiabridge
