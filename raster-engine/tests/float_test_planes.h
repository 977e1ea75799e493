#pragma once

// Small owned float planes for the float-plane core's tests; rows carry two
// spare floats so that strides differ from widths.

#include <cstdint>
#include <functional>
#include <vector>

#include "raster-engine/filters/plane_f.h"

namespace photodoc::testing {

struct FloatPlane {
  std::int32_t width, height, stride;
  std::vector<float> samples;

  FloatPlane(std::int32_t w, std::int32_t h, float fill = 0)
      : width(w), height(h), stride(w + 2), samples(static_cast<std::size_t>(h) * (w + 2), fill) {}

  float& at(int y, int x) { return samples[static_cast<std::size_t>(y) * stride + x]; }
  float at(int y, int x) const { return samples[static_cast<std::size_t>(y) * stride + x]; }
  fast::PlaneF view() { return {samples.data(), width, height, stride}; }

  void fill(const std::function<float(int y, int x)>& f) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) at(y, x) = f(y, x);
  }
};

}  // namespace photodoc::testing
