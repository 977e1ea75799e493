/*
 * Fills a palette with the grey ramp and finds a palette's lightest entry by plain channel sum.
 */
#include "raster-engine/document/color_table.h"

namespace photodoc {

void ColorTable::identity(ColorTable* table) {
  if (table == nullptr) return;
  for (int i = 0; i < 256; ++i) {
    const auto v = static_cast<std::uint8_t>(i);
    table->r[i] = v;
    table->g[i] = v;
    table->b[i] = v;
  }
}

std::uint8_t ColorTable::brightest_index() const {
  int best = 0;
  // Starting below zero lets entry 0 be taken even when its sum is 0.
  int best_sum = -1;
  for (int i = 0; i < 256; ++i) {
    const int sum = r[i] + g[i] + b[i];
    if (sum > best_sum) {
      best_sum = sum;
      best = i;
    }
  }
  return static_cast<std::uint8_t>(best);
}

}  // namespace photodoc
