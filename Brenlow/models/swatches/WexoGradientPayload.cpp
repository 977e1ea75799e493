/*
 * Reads a gradient's optional, freely keyed coordinates as bounded numbers. Lookups go through
 * coordinate(), which screens out missing and non-finite values; held() adds a fallback and a
 * common limit for points, while radii and focus apply their own ranges.
 */
#include "Brenlow/models/swatches/WexoGradientPayload.h"

#include <algorithm>
#include <cmath>

namespace brenlow {

namespace {

std::optional<double> coordinate(const WexoGradientPayload& payload, const char* key) {
  if (!payload.coords) return std::nullopt;
  auto found = payload.coords->find(key);
  if (found == payload.coords->end() || !std::isfinite(found->second)) return std::nullopt;
  return found->second;
}

// The fallback passes through the clamp too, so the result lies in -10…10 whatever the caller
// supplies.
double held(const WexoGradientPayload& payload, const char* key, double fallback) {
  return std::clamp(coordinate(payload, key).value_or(fallback), -10.0, 10.0);
}

// A NaN compares false with everything, which would break the strict weak ordering a sort
// requires; as 0 it sorts with the stops at 0.
double stopKey(const WexoSwatchGradientStop& stop) {
  return std::isfinite(stop.offset) ? std::clamp(stop.offset, -1e6, 1e6) : 0.0;
}

}  // namespace

bool gradientStopOrder(const WexoSwatchGradientStop& a, const WexoSwatchGradientStop& b) {
  return stopKey(a) < stopKey(b);
}

std::pair<double, double> WexoGradientPayload::center() const { return {held(*this, "cx", 0.5), held(*this, "cy", 0.5)}; }
std::pair<double, double> WexoGradientPayload::startPoint() const { return {held(*this, "x1", 0), held(*this, "y1", 0)}; }
std::pair<double, double> WexoGradientPayload::endPoint() const { return {held(*this, "x2", 1), held(*this, "y2", 0)}; }
double WexoGradientPayload::innerRadius() const { return gradientPayloadInnerRadius(*this); }
double WexoGradientPayload::outerRadius() const { return gradientPayloadOuterRadius(*this); }

double gradientPayloadInnerRadius(const WexoGradientPayload& payload) {
  const std::optional<double> r0 = coordinate(payload, "r0");
  return r0 ? std::clamp(*r0, 0.0, 2.0) : 0.0;
}

double gradientPayloadOuterRadius(const WexoGradientPayload& payload) {
  const std::optional<double> r = coordinate(payload, "r");
  // The lower limit keeps the outer radius above zero: an "r" of 0 gives 0.01, an absent one 0.5.
  return r ? std::clamp(*r, 0.01, 2.0) : 0.5;
}

double gradientPayloadFocusOffset(const WexoGradientPayload& payload) {
  if (!payload.coords) return 0;
  // The presence of the key decides, not its value: a "focus" that is not finite gives 0 instead
  // of the focal distance.
  if (payload.coords->contains("focus")) {
    const std::optional<double> focus = coordinate(payload, "focus");
    return focus ? std::clamp(*focus, 0.0, 2.0) : 0.0;
  }
  const double cx = held(payload, "cx", 0.5);
  const double cy = held(payload, "cy", 0.5);
  // The fallback is the centre as already held, so without fx and fy the distance is exactly 0.
  // With the centre at 0.5, 0.5, an fx of 0.8 alone gives about 0.3.
  const double fx = held(payload, "fx", cx);
  const double fy = held(payload, "fy", cy);
  const double distance = std::hypot(fx - cx, fy - cy);
  return std::isfinite(distance) ? std::min(distance, 2.0) : 0.0;
}

}  // namespace brenlow
