/*
 * Shared steps for building a document tree: placing a layer's rectangle, choosing the active
 * layer and marking an opaque bottom layer. The functions share no state.
 */
#include "raster-formats/assembly/layer_tree_assembly.h"

namespace photodoc {

bool placed_layer_bounds(std::int64_t left, std::int64_t top, std::int64_t width, std::int64_t height, IRect* bounds) {
  const auto inside = [](std::int64_t v) { return v >= -kLayerOffsetLimit && v <= kLayerOffsetLimit; };
  // With the limit at 1048576, a layer at left 1048000 and 1000 wide ends at 1049000 and is
  // refused; bounds is then left unwritten.
  if (!inside(left) || !inside(top) || !inside(left + width) || !inside(top + height)) return false;
  *bounds = {static_cast<std::int32_t>(top), static_cast<std::int32_t>(left), static_cast<std::int32_t>(top + height),
             static_cast<std::int32_t>(left + width)};
  return true;
}

std::uint64_t default_active_layer(const LayerList& layers) {
  for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
    const Layer& layer = **it;
    if (!layer.is_group()) return layer.id;
    // A group without a usable layer gives 0, so the search goes on below it.
    if (const std::uint64_t inner = default_active_layer(static_cast<const GroupLayer&>(layer).children)) return inner;
  }
  return 0;
}

void flag_covering_background(DivuzDocument& document) {
  if (document.layers.roots.empty() || !document.layers.roots.front()->is_pixel()) return;
  auto& bottom = static_cast<PixelLayer&>(*document.layers.roots.front());
  // An alpha that holds no data counts as opaque.
  const bool transparent = bottom.alpha && bottom.alpha->has_data();
  if (!transparent && bottom.bounds == IRect{0, 0, document.height, document.width}) {
    bottom.background = true;
    bottom.alpha.reset();
    bottom.deep_alpha.reset();
  }
}

}  // namespace photodoc
