#pragma once

// The colour filters adjustment layers draw with: the parameter text of a
// layer (or the Color Lookup block) turned into a filter that runs the
// Image ▸ Adjustments command's own 8-bit operation, so a layer over a
// picture shows what the command would write into it. The compositor asks
// for one through the hook installed at the facade's class set-up; previews
// ask for one the same way. No state; any thread.

#include <cstdint>
#include <string>
#include <vector>

#include "raster-engine/adjustments/color_balance.h"
#include "raster-engine/adjustments/color_wheels.h"
#include "raster-engine/adjustments/selective_color.h"
#include "raster-engine/compositor/color_filter.h"
#include "raster-engine/compositor/planes_filter.h"
#include "raster-engine/document/layer.h"
#include "raster-engine/document/mode.h"

namespace skiabridge {

// The filter of an adjustment of `kind` with parameter bytes `params`; null
// when the block cannot be read, the kind is unknown, or the kind's command
// does not work in the block's mode (the layer then cannot be drawn).
photodoc::ColorFilterRef adjustment_layer_filter(const std::string& kind, const std::vector<std::uint8_t>& params);
// The same for a layer of the document; null for anything but an adjustment layer.
photodoc::ColorFilterRef adjustment_layer_filter(const photodoc::Layer& layer);

// The same on the channels of a document of `mode` whose layers hold
// `plane_count` colour planes: RGB and Grayscale through the colour filter
// on opaque pixels, CMYK, Lab and Multichannel as the command maps each
// plane there. Null where the kind's command does not work in `mode`.
photodoc::PlanesFilterRef adjustment_layer_planes_filter(const std::string& kind, const std::vector<std::uint8_t>& params,
                                                         photodoc::Mode mode, std::size_t plane_count);
photodoc::PlanesFilterRef adjustment_layer_planes_filter(const photodoc::Layer& layer, photodoc::Mode mode,
                                                         std::size_t plane_count);

// Whether the adjustment kind's command works on documents of `mode`.
bool adjustment_kind_works_in_mode(const std::string& kind, photodoc::Mode mode);

// Installs adjustment_layer_filter and adjustment_layer_planes_filter as the
// compositor's adjustment hooks.
void install_adjustment_layer_hook();

// The command records the parameter arrays fill. `levels`: nine shifts
// (shadows, midtones, highlights; each cyan–red, magenta–green,
// yellow–blue), null as nine zeros; `values`: the 29 Color Wheels numbers in
// the order of the record's fields; `adjust`: 36 amounts.
photodoc::pixel_ops::ColorBalanceParams color_balance_params(const std::int32_t* levels, bool preserve);
photodoc::pixel_ops::ColorWheelsParams color_wheels_params(const double* values);
photodoc::pixel_ops::SelectiveColorParams selective_color_params(const std::int32_t* adjust, bool relative);

}  // namespace skiabridge
