#pragma once

// Argument readers and table handlers of the Render group's single-plane
// filters: Clouds, Difference Clouds, Plasma, Vignette and Bloom.

#include <string>

#include "raster-engine/filters/filter_catalog.h"
#include "raster-engine/kernels/light_rays.h"
#include "raster-engine/kernels/render_fills.h"

namespace photodoc::filters {

// A hidden per-plane byte the driver adds, rounded and clamped to 0..255;
// `fallback` when absent or not finite.
std::uint8_t hidden_byte_or(const FilterArgs& args, const char* key, std::uint8_t fallback);
// 0 "Foreground to Background", 1 "Black to White", 2 "Spectrum".
int color_arg(const FilterSpec& spec, const FilterArgs& args);
fast::CloudsOptions clouds_args(const FilterSpec& spec, const FilterArgs& args);
fast::VignetteOptions vignette_args(const FilterSpec& spec, const FilterArgs& args);
fast::BloomOptions bloom_args(const FilterSpec& spec, const FilterArgs& args);
fast::SunraysOptions sunrays_args(const FilterSpec& spec, const FilterArgs& args);
fast::ChromaticOptions chromatic_aberration_args(const FilterSpec& spec, const FilterArgs& args);

}  // namespace photodoc::filters

namespace photodoc::fast {

bool clouds_handler8(const View8&, const View8&, const IRect&, const filters::FilterArgs&, const filters::FilterSpec&,
                     std::string*);
bool difference_clouds_handler8(const View8&, const View8&, const IRect&, const filters::FilterArgs&,
                                const filters::FilterSpec&, std::string*);
bool vignette_handler8(const View8&, const View8&, const IRect&, const filters::FilterArgs&,
                       const filters::FilterSpec&, std::string*);
bool sunrays_handler8(const View8&, const View8&, const IRect&, const filters::FilterArgs&, const filters::FilterSpec&,
                      std::string*);
bool chromatic_aberration_handler8(const View8&, const View8&, const IRect&, const filters::FilterArgs&,
                                   const filters::FilterSpec&, std::string*);
bool bloom_handler8(const View8&, const View8&, const IRect&, const filters::FilterArgs&, const filters::FilterSpec&,
                    std::string*);

}  // namespace photodoc::fast
