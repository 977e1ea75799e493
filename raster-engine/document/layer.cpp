/*
 * Builds the stacking order of a layer's effects: a canonical id list for a given filter count,
 * and a repair step that fits a stored list to it.
 */
#include "raster-engine/document/layer.h"

#include <algorithm>

namespace photodoc {

Layer::~Layer() = default;

std::vector<std::int32_t> canonical_effect_order(std::int32_t filter_count) {
  std::vector<std::int32_t> order{5, 2, 3, 4, 6, 7, 8, 1, 0};
  for (std::int32_t i = 0; i < filter_count; ++i) order.push_back(kFirstFilterEffectId + i);
  order.push_back(kEffectOrderEnd);
  return order;
}

std::vector<std::int32_t> normalize_effect_order(const std::vector<std::int32_t>& stored, std::int32_t filter_count) {
  const std::vector<std::int32_t> canonical = canonical_effect_order(filter_count);
  auto known = [&](std::int32_t id) { return std::find(canonical.begin(), canonical.end(), id) != canonical.end(); };
  std::vector<std::int32_t> out;
  auto kept = [&](std::int32_t id) { return std::find(out.begin(), out.end(), id) != out.end(); };
  // Keeps the first valid use of an id, and skips the end marker wherever it stands, so ids stored
  // after it still count. With no filters, {0, 42, 0} becomes 0, 5, 2, 3, 4, 6, 7, 8, 1, 9.
  for (std::int32_t id : stored)
    if (id != kEffectOrderEnd && known(id) && !kept(id)) out.push_back(id);
  for (std::int32_t id : canonical)
    if (id != kEffectOrderEnd && !kept(id)) out.push_back(id);
  out.push_back(kEffectOrderEnd);
  return out;
}

}  // namespace photodoc
