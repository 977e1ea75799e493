#include "raster-engine/filters/filter_effects.h"

#include "raster-engine/compositor/set_error.h"

namespace photodoc::filters {

void set_host_effect_renderer(HostEffectRenderer) {}

bool render_filter_effects(const DivuzDocument&, const PixelLayer&, const std::vector<const FilterEffect*>&,
                           const Plane8*, std::vector<Plane8>& planes, std::optional<Plane8>& alpha, IRect*,
                           std::string*, std::string* error) {
  planes.clear();
  alpha.reset();
  return refuse(error, "filter effects are not available yet");
}

bool render_filter_effects(const DivuzDocument& doc, const PixelLayer& layer,
                           const std::vector<const FilterEffect*>& effects, const Plane8* mask,
                           std::vector<Plane8>& planes, std::optional<Plane8>& alpha, IRect* out_rect,
                           std::string* error) {
  return render_filter_effects(doc, layer, effects, mask, planes, alpha, out_rect, nullptr, error);
}

bool render_filter_effects_deep(const DivuzDocument&, const PixelLayer&, const std::vector<const FilterEffect*>&,
                                const Plane8*, std::vector<Plane8>& planes, std::optional<Plane8>& alpha, IRect*,
                                std::string* error) {
  planes.clear();
  alpha.reset();
  return refuse(error, "filter effects are not available yet");
}

bool filter_effects_use_deep_road(const DivuzDocument&, const PixelLayer&, const std::vector<const FilterEffect*>&) {
  return false;
}

}  // namespace photodoc::filters
