#pragma once

// The Pathfinder palette's nine Boolean operations, in display order, and
// what the palette shows from the operand counts of the selection: which
// buttons are enabled, the hint line and the tooltip of a disabled button.
// Plain values; main thread only.

#include <cstdint>
#include <string>
#include <vector>

namespace brenlow {

struct WexoPathfinderOp {
  std::string op;     // the key the controller and the engine take
  std::string title;  // short name
  std::string blurb;  // one line starting with the title and " — "
  bool extended = false;  // false for the shape modes, true for the pathfinders

  // Shape modes first, then the pathfinders.
  static const std::vector<WexoPathfinderOp>& all();
  // None for a key the table does not hold.
  static const WexoPathfinderOp* find(const std::string& op);
};

// The operands an operation would take: the selected objects, or the
// children of one selected group (`expanded`); `boolable` of them carry
// geometry that can be combined.
struct WexoPathfinderOperandCounts {
  std::int64_t total = 0;
  std::int64_t boolable = 0;
  bool expanded = false;
  bool operator==(const WexoPathfinderOperandCounts&) const = default;
};

// What the palette shows for one document (or none).
struct WexoPathfinderFace {
  bool has_document = false;
  WexoPathfinderOperandCounts counts;

  bool enabled(const WexoPathfinderOp& op) const;
  std::string hint() const;
  // The blurb when enabled, else the blurb and the first reason that applies.
  std::string help(const WexoPathfinderOp& op) const;
};

}  // namespace brenlow
