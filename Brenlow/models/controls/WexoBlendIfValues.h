#pragma once

// The four handles of one Blend If bar, each 0 … 255, kept in order
// lowA ≤ lowB ≤ highA ≤ highB by the slider; an unsplit handle has both
// halves equal. The defaults leave the layer visible over the whole range.

#include <cstdint>

namespace brenlow {

struct WexoBlendIfValues {
  std::int64_t lowA = 0;
  std::int64_t lowB = 0;
  std::int64_t highA = 255;
  std::int64_t highB = 255;
  bool operator==(const WexoBlendIfValues&) const = default;
};

}  // namespace brenlow
