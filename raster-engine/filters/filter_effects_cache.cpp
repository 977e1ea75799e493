/*
 * Keeps one rendering of a layer's filter effects and hands it back while the key (content,
 * filters, corner radius, size, document mode, depth and serial) stays equal. Position is left out
 * of the key, so a layer that was merely moved has its stored bounds shifted and is not rendered
 * again. Failures are remembered like successes: the same key gives null again until clear or
 * forget_failed_render makes the entry invalid.
 */
#include "raster-engine/compositor/filter_effects_cache.h"

#include <cstring>

#include "raster-engine/filters/filter_effects.h"

namespace photodoc {

bool has_live_filter_effects(const Layer& layer) {
  for (const FilterEffect& effect : layer.filters) {
    if (effect.on && !effect.id.empty()) return true;
  }
  return false;
}

namespace {

// The A8 coverage of a surface of the layer's size as a plane; empty when
// the sizes differ or memory runs out.
Plane8 coverage_plane(cairo_surface_t* corner, const IRect& bounds) {
  if (corner == nullptr || cairo_image_surface_get_width(corner) != bounds.width() ||
      cairo_image_surface_get_height(corner) != bounds.height())
    return {};
  Plane8 plane = Plane8::allocate(bounds.height(), bounds.width());
  if (!plane.has_data()) return plane;
  // Cairo may hold drawing back until a flush, so the bytes are read after it. Rows are copied one
  // at a time because the stride can exceed the width.
  cairo_surface_flush(corner);
  const unsigned char* data = cairo_image_surface_get_data(corner);
  const int stride = cairo_image_surface_get_stride(corner);
  for (std::int32_t y = 0; y < plane.rows; ++y)
    std::memcpy(plane.row(y), data + static_cast<std::size_t>(y) * stride, static_cast<std::size_t>(plane.cols));
  return plane;
}

}  // namespace

void FilterEffectsCache::forget_failed_render() {
  // A host effect that was left out also fills failure_, although its planes were usable, so such
  // a result is rendered again too.
  if (!failure_.empty()) valid_ = false;
}

void FilterEffectsCache::clear() {
  valid_ = false;
  succeeded_ = false;
  result_.planes.clear();
  result_.alpha.reset();
  failure_.clear();
}

const PixelLayer* FilterEffectsCache::drawn(const DivuzDocument& document, const PixelLayer& layer,
                                            std::uint64_t content_serial, float corner_radius,
                                            cairo_surface_t* corner, bool* rendered) {
  *rendered = false;
  Key key{content_serial, layer.filters, corner_radius, layer.bounds.height(), layer.bounds.width(),
          document.mode,  document.depth, document.serial};
  if (valid_ && key == key_) {
    if (!succeeded_) return nullptr;
    if (!(rendered_from_ == layer.bounds)) {
      // A layer rendered at left 10 and now at left 25 gives dx 15, so a blur result that began at
      // 4 begins at 19.
      const std::int32_t dy = layer.bounds.top - rendered_from_.top, dx = layer.bounds.left - rendered_from_.left;
      result_.bounds = {result_.bounds.top + dy, result_.bounds.left + dx, result_.bounds.bottom + dy,
                        result_.bounds.right + dx};
      rendered_from_ = layer.bounds;
      *rendered = true;  // drawn somewhere else: a new drawable for the frame
    }
    return &result_;
  }
  clear();
  key_ = std::move(key);
  // Set before rendering, so that a failure is cached as well and not retried for each frame.
  valid_ = true;
  *rendered = true;
  rendered_from_ = layer.bounds;

  std::vector<const FilterEffect*> effects;
  for (const FilterEffect& effect : layer.filters) effects.push_back(&effect);
  const Plane8 mask = corner_radius > 0 ? coverage_plane(corner, layer.bounds) : Plane8{};
  std::string host_failure, error;
  IRect rect;
  if (!filters::render_filter_effects(document, layer, effects, mask.has_data() ? &mask : nullptr, result_.planes,
                                      result_.alpha, &rect, &host_failure, &error)) {
    failure_ = "the filter effects of the layer \"" + layer.name + "\" could not be rendered: " + error;
    return nullptr;
  }
  if (!host_failure.empty()) failure_ = "layer \"" + layer.name + "\": " + host_failure;
  succeeded_ = true;
  result_.bounds = rect;
  result_.background = false;
  return &result_;
}

}  // namespace photodoc
