/*
 * Turns swatch hex text and gradient payloads into packed ARGB numbers and geometry for the swatch
 * list, and wraps a library's JSON in a script call. makeGradientSpec sorts a copy of the
 * payload's stops, packs each colour through argbFromHex and takes the radii from the payload's
 * accessors.
 */
#include "Brenlow/models/swatch-library/swatch_row_colors.h"

#include <algorithm>
#include <cmath>

#include "Brenlow/models/controls/paint_hex.h"
#include "platform/base64.h"

namespace brenlow {

namespace {

// Clamped before scaling so that a channel outside 0…1 cannot spill into the neighbouring byte
// once shifted; 0.5 scales to 127.5 and rounds to 128.
std::uint32_t channel(double unit) { return static_cast<std::uint32_t>(std::llround(std::clamp(unit, 0.0, 1.0) * 255)); }

}  // namespace

std::uint32_t argbFromHex(std::string_view text) {
  // colorFromHex reads the same forms; only the packing differs.
  const WexoDisplayColor colour = colorFromHex(text);
  // Only a wholly clear colour gives 0; a partial alpha is dropped and the result is opaque.
  if (colour.a == 0) return 0;
  return 0xFF000000u | channel(colour.r) << 16 | channel(colour.g) << 8 | channel(colour.b);
}

WexoSwatchGradientSpec makeGradientSpec(const WexoGradientPayload& payload) {
  WexoSwatchGradientSpec spec;
  spec.type = payload.type == "conical"                                       ? "conical"
              : payload.type == "radial" || payload.type == "radialGradient" ? "radial"
              : payload.type == "sweep"                                      ? "sweep"
                                                                             : "linear";
  std::vector<WexoSwatchGradientStop> stops = payload.stops;
  // Stops at equal offsets keep their order, which a hard colour edge depends on.
  std::stable_sort(stops.begin(), stops.end(), gradientStopOrder);
  for (const WexoSwatchGradientStop& stop : stops) {
    std::uint32_t alpha = 255;
    if (stop.opacity && std::isfinite(*stop.opacity)) {
      alpha = *stop.opacity <= 0 ? 0 : static_cast<std::uint32_t>(std::llround(std::min(*stop.opacity, 1.0) * 255));
    }
    const double offset = std::isfinite(stop.offset) ? std::clamp(stop.offset, 0.0, 1.0) : 0.0;
    // The mask removes the alpha from argbFromHex so that the stop's own opacity decides: 0.5
    // gives 128 in the top byte.
    spec.stops.push_back({alpha << 24 | (argbFromHex(stop.color) & 0xFFFFFFu), offset});
  }
  // The stop list is never left empty; a payload without stops gives one clear stop at 0.
  if (spec.stops.empty()) spec.stops.push_back({0, 0});
  auto coord = [&](const char* key, double fallback) {
    if (!payload.coords) return fallback;
    auto found = payload.coords->find(key);
    return found == payload.coords->end() ? fallback : found->second;
  };
  spec.x1 = coord("x1", 0);
  spec.y1 = coord("y1", 0);
  spec.x2 = coord("x2", 1);
  spec.y2 = coord("y2", 0);
  spec.r = payload.outerRadius();
  spec.r0 = payload.innerRadius();
  spec.angle = payload.angle && std::isfinite(*payload.angle) ? std::clamp(*payload.angle, -3600.0, 3600.0) : 0.0;
  return spec;
}

// The Base64 alphabet has no quote or backslash, so the text fits between single quotes. The
// typeof test makes the script yield undefined when window.main does not exist.
std::string swatchLibraryPushScript(std::string_view libraryJson) {
  return "(typeof window.main !== 'undefined' && window.main) ? window.main.js_swatch_set_library('" +
         platform::base64_encode(libraryJson) + "') : undefined";
}

}  // namespace brenlow
