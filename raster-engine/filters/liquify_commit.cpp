/*
 * Takes every "liquify" effect off a layer by building a second copy of the layer's properties
 * without them and applying the swap as a single change. The stacking order names effects by
 * position, so it is renumbered along with the list.
 */
#include "raster-engine/filters/liquify_commit.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "raster-engine/history/layer_props_change.h"

namespace photodoc::filters {

void drop_liquify_effects(PixelTx& tx, PixelLayer& layer) {
  const auto is_liquify = [](const FilterEffect& e) { return e.id == "liquify"; };
  if (std::none_of(layer.filters.begin(), layer.filters.end(), is_liquify)) return;
  LayerProps before = layer_props_of(layer);
  LayerProps after = before;
  // Maps old positions to new ones, -1 marking a removed effect: a list of blur, liquify, sharpen
  // gives 0, -1, 1.
  std::vector<std::int32_t> renumbered(before.filters.size(), -1);
  after.filters.clear();
  for (std::size_t i = 0; i < before.filters.size(); ++i) {
    if (is_liquify(before.filters[i])) continue;
    renumbered[i] = static_cast<std::int32_t>(after.filters.size());
    after.filters.push_back(before.filters[i]);
  }
  std::vector<std::int32_t> order;
  for (const std::int32_t id : before.order) {
    const std::int64_t index = static_cast<std::int64_t>(id) - kFirstFilterEffectId;
    // Ids below the filter range belong to other effects and stay as they are. Ids of removed or
    // nonexistent filters are dropped.
    if (index < 0) order.push_back(id);
    else if (index < static_cast<std::int64_t>(renumbered.size()) && renumbered[static_cast<std::size_t>(index)] >= 0)
      order.push_back(kFirstFilterEffectId + renumbered[static_cast<std::size_t>(index)]);
  }
  after.order = normalize_effect_order(order, static_cast<std::int32_t>(after.filters.size()));
  tx.apply(std::make_unique<LayerPropsChange>(layer.id, std::move(before), std::move(after)));
}

}  // namespace photodoc::filters
