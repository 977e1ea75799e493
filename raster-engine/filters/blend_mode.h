#pragma once

// The one-byte blend mode code of a layer: 0 normal … 27 pass through. The
// codes, their keys and their compositing are the compositor's blend table
// (raster-engine/compositor/layer_blend.h); layers only store the value.
// (photodoc::blend::Mode is another thing: the six modes with which fills and
// painting blend a colour into planes, raster-engine/compositor/plane_blend.h.)

#include <cstdint>

namespace photodoc {

enum class LayerBlend : std::uint8_t {
  Normal = 0,  // key "norm"
};

}  // namespace photodoc
