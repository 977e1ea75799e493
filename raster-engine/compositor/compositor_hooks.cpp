/*
 * Keeps the compositor's callbacks in one process-wide record, whose mutex guards each install and
 * the read before a smart-object render.
 */
#include "raster-engine/compositor/compositor_hooks.h"

namespace photodoc {

CompositorHooks& compositor_hooks() {
  static CompositorHooks h;
  return h;
}

void set_adjustment_color_filter_hook(AdjustmentFilterBuilder builder) {
  std::lock_guard<std::mutex> lock(compositor_hooks().mutex);
  compositor_hooks().adjustment = std::move(builder);
}

void smart_object::set_rasterizer(Rasterizer rasterizer) {
  std::lock_guard<std::mutex> lock(compositor_hooks().mutex);
  compositor_hooks().rasterizer = std::move(rasterizer);
}

bool smart_object::rasterize(const Layer& smart_object, double dpi, const IRect& requested,
                             std::vector<std::uint8_t>* rgba, IRect* out_rect) {
  Rasterizer rasterizer;
  {
    // Copied out so the callback runs unlocked: a slow render holds up no setter, and a callback
    // that installs a hook cannot deadlock.
    std::lock_guard<std::mutex> lock(compositor_hooks().mutex);
    rasterizer = compositor_hooks().rasterizer;
  }
  // With no rasterizer installed this is false, and `rgba` and `out_rect` stay untouched.
  return rasterizer && rasterizer(smart_object, dpi, 0, requested, rgba, out_rect);
}

void set_vector_mask_paths(VectorMaskPathFn fn) {
  std::lock_guard<std::mutex> lock(compositor_hooks().mutex);
  compositor_hooks().vector_mask = std::move(fn);
}

}  // namespace photodoc
