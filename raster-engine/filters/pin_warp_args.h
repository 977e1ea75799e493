#pragma once

// Pin Warp's argument reader (pins as percentages of a reference size), the
// record its preview binds as shader uniforms, and its table handler.

#include <array>
#include <string>

#include "raster-engine/filters/filter_catalog.h"
#include "raster-engine/kernels/pin_warp.h"

namespace photodoc::filters {

struct PinWarpUniforms {
  float count = 0;  // pins copied, at most 24
  float mode = 0;
  float alpha = 0;
  std::array<float, 96> pins{};  // {px, py, qx, qy} per pin, zero past count
  std::uint8_t all_pins = 0;     // 1 when no pin was left out
};

fast::PinWarpArgs pin_warp_args(const FilterSpec& spec, const FilterArgs& args, int ref_width, int ref_height);
PinWarpUniforms pin_warp_uniforms(const fast::PinWarpArgs& args);

}  // namespace photodoc::filters

namespace photodoc::fast {

bool pin_warp_handler8(const View8&, const View8&, const IRect&, const filters::FilterArgs&,
                       const filters::FilterSpec&, std::string*);

}  // namespace photodoc::fast
