#include "Brenlow/camera-raw/HeskSliderValues.h"

#include <algorithm>
#include <cmath>
#include <charconv>

#include "raw/raw_engine.h"

namespace brenlow {

namespace {

const korvi::raw::HeskSlider& spec(int index) {
  return korvi::raw::HeskSliderTable()[std::size_t(std::clamp(index, 0, korvi::raw::kHeskSliderCount - 1))];
}

}  // namespace

float HeskValueForSlider(int index, float x, float trackLeft, float trackRight) {
  const korvi::raw::HeskSlider& s = spec(index);
  // A track narrower than a point maps as one point wide.
  float t = (x - trackLeft) / std::max(trackRight - trackLeft, 1.0f);
  t = std::isfinite(t) ? std::clamp(t, 0.0f, 1.0f) : 0.0f;
  float v = s.min + t * (s.max - s.min);
  // The snap comes first, so a snapped value is the exact default.
  if (std::abs(v - s.defaultValue) < 0.015f * (s.max - s.min)) v = s.defaultValue;
  return s.decimals > 0 ? std::round(v * 100.0f) / 100.0f : std::round(v);
}

std::string HeskSliderValueText(int index, float value) {
  const korvi::raw::HeskSlider& s = spec(index);
  if (!std::isfinite(value)) value = s.defaultValue;
  if (std::abs(value) < 1e-4f) return s.decimals < 1 ? "0" : "0.00";
  // Locale-free: the panel shows "+1.50" whatever the user's locale.
  char text[32];
  std::to_chars_result done{};
  if (s.decimals > 0) {
    text[0] = value < 0 ? '-' : '+';
    done = std::to_chars(text + 1, text + sizeof text, std::abs(double(value)), std::chars_format::fixed, s.decimals);
  } else {
    const long long whole = std::llround(value);
    text[0] = whole < 0 ? '-' : '+';
    done = std::to_chars(text + 1, text + sizeof text, whole < 0 ? -whole : whole);
  }
  return std::string(text, done.ptr);
}

}  // namespace brenlow
