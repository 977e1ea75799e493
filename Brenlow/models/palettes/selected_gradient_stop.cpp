/*
 * Keeps one index in a function-local static; negative values are stored as given and become 0
 * only on reading.
 */
#include "Brenlow/models/palettes/selected_gradient_stop.h"

namespace brenlow {

namespace {

std::int64_t& stored_index() {
  static std::int64_t index = 0;
  return index;
}

}  // namespace

std::int64_t selectedGradientStopIndex() { return stored_index() < 0 ? 0 : stored_index(); }

void setSelectedGradientStopIndex(std::int64_t index) { stored_index() = index; }

}  // namespace brenlow
