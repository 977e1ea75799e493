#pragma once

// The colour picker's text fields in Tab order, and the holder through which
// the focused field commits a half-typed entry before OK or Cancel acts.

#include <functional>
#include <memory>
#include <optional>

namespace brenlow {

enum class WexoColorTabField { h, s, b, r, g, bBlue, labL, labA, labB, c, m, y, k, hex };

inline constexpr int kColorTabFieldCount = 14;

inline std::optional<WexoColorTabField> colorTabFieldAt(int index) {
  if (index < 0 || index >= kColorTabFieldCount) return std::nullopt;
  return static_cast<WexoColorTabField>(index);
}

// Shared by the picker and its fields for the picker's lifetime.
struct WexoPickerFieldCommit {
  std::function<void()> flush;
};
using WexoPickerFieldCommitRef = std::shared_ptr<WexoPickerFieldCommit>;

}  // namespace brenlow
