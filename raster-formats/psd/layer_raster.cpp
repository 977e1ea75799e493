/*
 * Borrows a pixel layer's planes as raw pointers, so the layer must outlive the raster; old
 * pointers are cleared first, letting one raster be reused.
 */
#include "raster-formats/psd/layer_raster.h"

#include "raster-engine/document/pixel_layer.h"

namespace phototiff {

bool layer_raster_of(const photodoc::Layer& layer, LayerRaster& raster) {
  raster.rect = {};
  raster.planes.clear();
  raster.alpha = nullptr;
  raster.deep_planes.clear();
  raster.deep_alpha = nullptr;
  if (!layer.is_pixel()) return true;
  const auto& pixel = static_cast<const photodoc::PixelLayer&>(layer);
  raster.rect = pixel.bounds;
  for (const photodoc::Plane8& p : pixel.planes) raster.planes.push_back(&p);
  // An alpha that exists but holds no data leaves the pointer null, which means opaque.
  if (pixel.alpha && pixel.alpha->has_data()) raster.alpha = &*pixel.alpha;
  if (pixel.has_deep_planes()) {
    for (const photodoc::Plane16& p : pixel.deep_planes) raster.deep_planes.push_back(&p);
    if (pixel.deep_alpha && pixel.deep_alpha->has_data()) raster.deep_alpha = &*pixel.deep_alpha;
  }
  return true;
}

}  // namespace phototiff
