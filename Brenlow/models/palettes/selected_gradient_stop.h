#pragma once

// The stop selected in the Gradient palette, process-wide: the palette
// publishes its position in the stop list, and the colour commands of a
// vector window recolour that stop while the gradient tool is active. Main
// thread only.

#include <cstdint>

namespace brenlow {

// 0 when no stop is selected; a negative value reads as 0.
std::int64_t selectedGradientStopIndex();
void setSelectedGradientStopIndex(std::int64_t index);

}  // namespace brenlow
