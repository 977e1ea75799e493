#pragma once

// The axis the colour picker previews and what its field and slider show:
// the fixed channel on the slider, two others across the field, and the
// colour at any point of that model. Rebuilt from the picker's state on every
// redraw; the controls only show it and report picks.

#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include "Brenlow/models/controls/colour_values.h"

namespace brenlow {

enum class WexoColorAxis { hue, sat, bri, red, green, blue, labL, labA, labB };

std::span<const WexoColorAxis> allColorAxes();
std::string_view rawText(WexoColorAxis axis);
std::optional<WexoColorAxis> colorAxisFromRaw(std::string_view text);

struct WexoAxisRange {
  double lower = 0, upper = 1;
  double length() const { return upper - lower; }
  // (v − lower) / length, unclamped; 0 for an empty or reversed range.
  double fraction(double v) const { return upper > lower ? (v - lower) / (upper - lower) : 0; }
  double at(double fraction) const;  // fraction clamped to 0…1
};

struct WexoAxisSpec {
  WexoColorAxis axis = WexoColorAxis::hue;
  double fixed = 0, x = 0, y = 0;
  WexoAxisRange fixedRange, xRange, yRange;
  std::function<WexoColorValue(double fixed, double x, double y)> make;

  // Hue, saturation and brightness of the picker, with its exact Lab value
  // when one was typed (else the Lab of the HSB colour).
  static WexoAxisSpec of(WexoColorAxis axis, double hue, double saturation, double brightness,
                         std::optional<WexoLab> exactLab = std::nullopt);

  // Slider positions run 0 at the top to 1 at the bottom; every axis but hue
  // has its maximum at the top. Both clamp the position to 0…1.
  double sliderFraction(double value) const;
  double sliderValue(double position) const;
  // A field point as fractions of the frame from its top-left corner, each
  // clamped, to the picked x and y.
  std::pair<double, double> fieldPick(double fromLeft, double fromTop) const;
  // The marker's place in the field, fractions from the bottom-left corner.
  std::pair<double, double> fieldMarker() const;
  // Black over light colours (brightness above 0.55), white otherwise.
  bool markerIsBlack() const;
};

}  // namespace brenlow
