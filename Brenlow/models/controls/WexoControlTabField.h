#pragma once

// The Control palette's own Tab order over its coordinate fields.

#include <optional>

namespace brenlow {

enum class WexoControlTabField { x = 0, y = 1, w = 2, h = 3, scale = 4, rotate = 5 };

// The case with that raw value; none for any other.
inline std::optional<WexoControlTabField> wexo_control_tab_field(int raw) {
  if (raw < 0 || raw > 5) return std::nullopt;
  return static_cast<WexoControlTabField>(raw);
}

}  // namespace brenlow
