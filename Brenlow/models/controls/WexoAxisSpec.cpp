/*
 * Describes the picker's colour along one chosen axis. of() derives RGB and Lab from the HSB
 * values, puts the axis's own channel in fixed and the other two channels of that model in x and
 * y, and supplies a make function that turns such a triple back into a colour. The slider and
 * field methods convert between positions and values through the three ranges stored beside them.
 */
#include "Brenlow/models/controls/WexoAxisSpec.h"

#include <algorithm>
#include <array>

namespace brenlow {

namespace {

// NaN fails the first comparison and becomes 0, so the result is within 0…1 for any input.
double axis_unit(double v) { return v > 0 ? (v < 1 ? v : 1) : 0; }

struct AxisName {
  WexoColorAxis axis;
  std::string_view raw;
};

constexpr std::array<AxisName, 9> kAxisNames{{{WexoColorAxis::hue, "hue"},
                                              {WexoColorAxis::sat, "sat"},
                                              {WexoColorAxis::bri, "bri"},
                                              {WexoColorAxis::red, "red"},
                                              {WexoColorAxis::green, "green"},
                                              {WexoColorAxis::blue, "blue"},
                                              {WexoColorAxis::labL, "labL"},
                                              {WexoColorAxis::labA, "labA"},
                                              {WexoColorAxis::labB, "labB"}}};

constexpr std::array<WexoColorAxis, 9> kAxes{WexoColorAxis::hue,   WexoColorAxis::sat,  WexoColorAxis::bri,
                                             WexoColorAxis::red,   WexoColorAxis::green, WexoColorAxis::blue,
                                             WexoColorAxis::labL,  WexoColorAxis::labA, WexoColorAxis::labB};

constexpr WexoAxisRange kUnit{0, 1}, kHue{0, 360}, kLightness{0, 100}, kOpponent{-128, 127};

WexoColorValue rgb_clamped(double r, double g, double b) { return {axis_unit(r), axis_unit(g), axis_unit(b)}; }

}  // namespace

std::span<const WexoColorAxis> allColorAxes() { return kAxes; }

std::string_view rawText(WexoColorAxis axis) {
  for (const AxisName& n : kAxisNames)
    if (n.axis == axis) return n.raw;
  // Reached only by a value outside the nine enumerators, since the table names each of them.
  return {};
}

std::optional<WexoColorAxis> colorAxisFromRaw(std::string_view text) {
  for (const AxisName& n : kAxisNames)
    if (n.raw == text) return n.axis;
  return std::nullopt;
}

// The a and b range at 0.5 gives -128 + 255 * 0.5 = -0.5, so its middle is not exactly neutral.
double WexoAxisRange::at(double fraction) const { return lower + (upper - lower) * axis_unit(fraction); }

WexoAxisSpec WexoAxisSpec::of(WexoColorAxis axis, double hue, double saturation, double brightness,
                              std::optional<WexoLab> exactLab) {
  const WexoColorValue rgb = hsbToRgb(hue, saturation, brightness);
  // An exact Lab value replaces the converted one and matters to the three Lab axes only; the
  // other cases read the HSB arguments or rgb.
  const WexoLab lab = exactLab.value_or(rgbToLab(rgb.r, rgb.g, rgb.b));
  WexoAxisSpec s;
  s.axis = axis;
  switch (axis) {
    case WexoColorAxis::hue:
      // The values follow the order fixed, x, y, and so do the ranges. Each lambda receives them
      // in that order and must put them back in the order its colour function expects.
      s = {axis, hue, saturation, brightness, kHue, kUnit, kUnit,
           [](double f, double x, double y) { return hsbToRgb(f, x, y); }};
      break;
    case WexoColorAxis::sat:
      s = {axis, saturation, hue, brightness, kUnit, kHue, kUnit,
           [](double f, double x, double y) { return hsbToRgb(x, f, y); }};
      break;
    case WexoColorAxis::bri:
      s = {axis, brightness, hue, saturation, kUnit, kHue, kUnit,
           [](double f, double x, double y) { return hsbToRgb(x, y, f); }};
      break;
    case WexoColorAxis::red:
      // Here x carries blue and y carries green, hence the swapped y and x in the lambda.
      s = {axis, rgb.r, rgb.b, rgb.g, kUnit, kUnit, kUnit,
           [](double f, double x, double y) { return rgb_clamped(f, y, x); }};
      break;
    case WexoColorAxis::green:
      s = {axis, rgb.g, rgb.b, rgb.r, kUnit, kUnit, kUnit,
           [](double f, double x, double y) { return rgb_clamped(y, f, x); }};
      break;
    case WexoColorAxis::blue:
      s = {axis, rgb.b, rgb.r, rgb.g, kUnit, kUnit, kUnit,
           [](double f, double x, double y) { return rgb_clamped(x, y, f); }};
      break;
    case WexoColorAxis::labL:
      s = {axis, lab.l, lab.a, lab.b, kLightness, kOpponent, kOpponent,
           [](double f, double x, double y) { return labToRgb(f, x, y); }};
      break;
    case WexoColorAxis::labA:
      // Here x carries b and y carries lightness, so labToRgb(y, f, x) restores the order L, a, b.
      s = {axis, lab.a, lab.b, lab.l, kOpponent, kOpponent, kLightness,
           [](double f, double x, double y) { return labToRgb(y, f, x); }};
      break;
    case WexoColorAxis::labB:
      s = {axis, lab.b, lab.a, lab.l, kOpponent, kOpponent, kLightness,
           [](double f, double x, double y) { return labToRgb(y, x, f); }};
      break;
  }
  return s;
}

// Red at 0.25 sits at 0.75, three quarters of the way down; hue 90 sits at 0.25.
double WexoAxisSpec::sliderFraction(double value) const {
  const double f = fixedRange.fraction(value);
  return axis_unit(axis == WexoColorAxis::hue ? f : 1 - f);
}

double WexoAxisSpec::sliderValue(double position) const {
  const double p = axis_unit(position);
  return fixedRange.at(axis == WexoColorAxis::hue ? p : 1 - p);
}

// The frame counts down while y grows upwards, so the vertical fraction is flipped. fieldMarker()
// does not flip it back: a pick at 0.2 from the top is reported there as 0.8 from the bottom.
std::pair<double, double> WexoAxisSpec::fieldPick(double fromLeft, double fromTop) const {
  return {xRange.at(fromLeft), yRange.at(1 - axis_unit(fromTop))};
}

std::pair<double, double> WexoAxisSpec::fieldMarker() const {
  return {axis_unit(xRange.fraction(x)), axis_unit(yRange.fraction(y))};
}

// HSB brightness is the largest channel, so even pure blue counts as light and gets a black
// marker.
bool WexoAxisSpec::markerIsBlack() const {
  const WexoColorValue c = make(fixed, x, y);
  return rgbToHSB(c.r, c.g, c.b).b > 0.55;
}

}  // namespace brenlow
