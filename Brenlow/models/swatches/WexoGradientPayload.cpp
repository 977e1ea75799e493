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

}  // namespace

double gradientPayloadInnerRadius(const WexoGradientPayload& payload) {
  const std::optional<double> r0 = coordinate(payload, "r0");
  return r0 ? std::clamp(*r0, 0.0, 2.0) : 0.0;
}

double gradientPayloadOuterRadius(const WexoGradientPayload& payload) {
  const std::optional<double> r = coordinate(payload, "r");
  return r ? std::clamp(*r, 0.01, 2.0) : 0.5;
}

double gradientPayloadFocusOffset(const WexoGradientPayload& payload) {
  if (!payload.coords) return 0;
  if (payload.coords->contains("focus")) {
    const std::optional<double> focus = coordinate(payload, "focus");
    return focus ? std::clamp(*focus, 0.0, 2.0) : 0.0;
  }
  auto held = [&](const char* key, double fallback) {
    const std::optional<double> value = coordinate(payload, key);
    return std::clamp(value.value_or(fallback), -10.0, 10.0);
  };
  const double cx = held("cx", 0.5);
  const double cy = held("cy", 0.5);
  const double fx = held("fx", cx);
  const double fy = held("fy", cy);
  const double distance = std::hypot(fx - cx, fy - cy);
  return std::isfinite(distance) ? std::min(distance, 2.0) : 0.0;
}

}  // namespace brenlow
