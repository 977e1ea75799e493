#pragma once

// The one-byte blend mode code of a layer: 0 normal … 27 pass through. Their
// keys, titles and compositing are the compositor's blend table
// (raster-engine/compositor/layer_blend.h), indexed by these codes; layers
// only store the value. (photodoc::blend::Mode is another thing: the six
// modes with which fills and painting blend a colour into planes,
// raster-engine/compositor/plane_blend.h.)

#include <cstdint>

namespace photodoc {

// Plain enumerators: the codes index tables and travel as bytes.
enum LayerBlend : std::uint8_t {
  kBlendNormal = 0,  // key "norm"
  kBlendDissolve = 1,
  kBlendMultiply = 2,
  kBlendScreen = 3,
  kBlendOverlay = 4,
  kBlendDarken = 5,
  kBlendLighten = 6,
  kBlendColorDodge = 7,
  kBlendColorBurn = 8,
  kBlendHardLight = 9,
  kBlendSoftLight = 10,
  kBlendDifference = 11,
  kBlendExclusion = 12,
  kBlendHue = 13,
  kBlendSaturation = 14,
  kBlendColor = 15,
  kBlendLuminosity = 16,
  kBlendLinearBurn = 17,
  kBlendLinearDodge = 18,
  kBlendVividLight = 19,
  kBlendLinearLight = 20,
  kBlendPinLight = 21,
  kBlendHardMix = 22,
  kBlendSubtract = 23,
  kBlendDivide = 24,
  kBlendDarkerColor = 25,
  kBlendLighterColor = 26,
  kBlendPassThrough = 27,
};

inline constexpr std::uint8_t kBlendModeCount = 28;

}  // namespace photodoc
