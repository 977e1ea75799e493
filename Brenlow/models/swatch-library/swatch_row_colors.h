#pragma once

// The colours the swatch list draws: a swatch's hex as opaque ARGB and a
// gradient swatch's payload as the list's gradient description.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Brenlow/models/swatches/WexoGradientPayload.h"

namespace brenlow {

struct WexoSwatchGradientStopSpec {
  std::uint32_t argb = 0;
  double offset = 0;
  bool operator==(const WexoSwatchGradientStopSpec&) const = default;
};

struct WexoSwatchGradientSpec {
  // "linear", "radial", "conical", "sweep".
  std::string type = "linear";
  std::vector<WexoSwatchGradientStopSpec> stops;
  // Fractions of the chip side.
  double x1 = 0, y1 = 0, x2 = 1, y2 = 0;
  double cx = 0.5, cy = 0.5;
  double r = 0.5, r0 = 0;
  // Degrees.
  double angle = 0;
  bool operator==(const WexoSwatchGradientSpec&) const = default;
};

// Opaque but for "none" and empty text (0); "mixed" light grey.
std::uint32_t argbFromHex(std::string_view text);
WexoSwatchGradientSpec makeGradientSpec(const WexoGradientPayload& payload);

// The page call that hands a library's JSON to the web editor, the JSON
// as Base64 so that nothing in it needs escaping.
std::string swatchLibraryPushScript(std::string_view libraryJson);

}  // namespace brenlow
