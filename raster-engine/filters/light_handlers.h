#pragma once

// Argument readers and table handlers of the light and lens-look filters that
// differ per plane: Lens Flare, Light Leak and Glitch. Each reads the plane
// index the driver adds as "__plane".

#include <string>

#include "raster-engine/filters/filter_catalog.h"
#include "raster-engine/kernels/glitch.h"
#include "raster-engine/kernels/lens_flare.h"
#include "raster-engine/kernels/light_leak.h"

namespace photodoc::filters {

// "__plane" rounded and clamped to 0..7; 0 when absent or not finite.
int plane_arg(const FilterArgs& args);
// The stored "seed" truncated to its low 16 bits; 1 for a value outside
// 1..4294967295 or low bits 0 or 1.
float short_seed_arg(const FilterArgs& args);

fast::LensFlareOptions lens_flare_args(const FilterSpec& spec, const FilterArgs& args);
fast::LightLeakOptions light_leak_args(const FilterSpec& spec, const FilterArgs& args);
fast::GlitchOptions glitch_args(const FilterSpec& spec, const FilterArgs& args);

}  // namespace photodoc::filters

namespace photodoc::fast {

bool lens_flare_handler8(const View8&, const View8&, const IRect&, const filters::FilterArgs&,
                         const filters::FilterSpec&, std::string*);
bool light_leak_handler8(const View8&, const View8&, const IRect&, const filters::FilterArgs&,
                         const filters::FilterSpec&, std::string*);
bool glitch_handler8(const View8&, const View8&, const IRect&, const filters::FilterArgs&, const filters::FilterSpec&,
                     std::string*);

}  // namespace photodoc::fast
