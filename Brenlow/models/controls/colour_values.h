#pragma once

// The colour record of the colour picker and the conversions between the
// colour forms the interface exchanges: hexadecimal text, RGB, HSB, CMYK
// percentages, device CMYK and CIE L*a*b* (D50). Every input yields a
// colour; unreadable text reads as black. All pure but `WexoColorCache`.

#include <optional>
#include <string>
#include <string_view>

namespace brenlow {

// sRGB components in 0…1; equal only when all three are exactly equal.
struct WexoColorValue {
  double r = 0, g = 0, b = 0;
  bool operator==(const WexoColorValue&) const = default;
};

// Hue in degrees (below 360), saturation and brightness in 0…1.
struct WexoHSB {
  double h = 0, s = 0, b = 0;
  bool operator==(const WexoHSB&) const = default;
};

// Ink percentages 0…100.
struct WexoCMYKPercent {
  double c = 0, m = 0, y = 0, k = 0;
  bool operator==(const WexoCMYKPercent&) const = default;
};

// L 0…100, a and b about −128…127, relative to D50.
struct WexoLab {
  double l = 0, a = 0, b = 0;
  bool operator==(const WexoLab&) const = default;
};

// "#RRGGBB", each component × 255 rounded half away from zero. Not clamped:
// callers pass 0…1. A component that is not finite prints as 00.
std::string hexRGB(double r, double g, double b);

// The canonical "#RRGGBB" of a colour text: "#" forms through `rgbFromHex`,
// "rgb(…)"/"rgba(…)" forms from their first three plain numbers over 255
// (alpha ignored); anything else, and absent or blank text, is "#000000".
std::string normalizedColorHex(std::optional<std::string_view> text);

WexoHSB rgbToHSB(double r, double g, double b);
// Hues from −60 up to 360 follow the wheel; the result is clamped to 0…1.
WexoColorValue hsbToRgb(double h, double s, double b);
WexoCMYKPercent rgbToCMYK(double r, double g, double b);
WexoLab rgbToLab(double r, double g, double b);
// Clamped to 0…1 before and after the sRGB transfer curve.
WexoColorValue labToRgb(double l, double a, double b);

// Device CMYK (ink fractions 0…1) as sRGB through the built-in CMYK profile,
// quantised to thousandths so equal swatches share an entry. The process-wide
// cache keeps the 65,536 most recently used colours; one lock guards it, held
// only for the look-up and the store. Any thread. Not clamped.
class WexoColorCache {
 public:
  static WexoColorValue color(double c, double m, double y, double k);
  // Entries held now; for tests of the bound.
  static std::size_t size();
  static constexpr std::size_t kCapacity = 65536;
};

}  // namespace brenlow
