#pragma once

// The path point being edited on the canvas.

#include <optional>

namespace brenlow {

enum class WexoPPointEnum { ep_straight = 4, ep_curve = 6 };

// 4 and 6 name a kind; any other value none.
inline std::optional<WexoPPointEnum> wexo_ppoint_kind(long long value) {
  if (value == 4) return WexoPPointEnum::ep_straight;
  if (value == 6) return WexoPPointEnum::ep_curve;
  return std::nullopt;
}

struct WexoPPoint {
  std::optional<int> x;
  std::optional<int> y;
  std::optional<WexoPPointEnum> type;
  bool operator==(const WexoPPoint&) const = default;
};

}  // namespace brenlow
