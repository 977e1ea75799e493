#pragma once

// Small owned planes for the kernel and mode-conversion tests, with views
// of both kinds over them. Rows carry a few spare samples so that strides
// differ from widths.

#include <cstdint>
#include <functional>
#include <vector>

#include "raster-engine/kernels/kernel_views.h"

namespace photodoc::testing {

template <typename Sample>
struct TestPlane {
  std::int32_t rows = 0, cols = 0, stride = 0;
  std::vector<Sample> samples;

  TestPlane(std::int32_t r, std::int32_t c, Sample fill = 0, std::int32_t spare = 3)
      : rows(r), cols(c), stride(c + spare), samples(static_cast<std::size_t>(r) * static_cast<std::size_t>(c + spare), fill) {}

  Sample& at(std::int32_t y, std::int32_t x) { return samples[static_cast<std::size_t>(y) * stride + x]; }
  Sample at(std::int32_t y, std::int32_t x) const { return samples[static_cast<std::size_t>(y) * stride + x]; }

  void fill(const std::function<Sample(std::int32_t y, std::int32_t x)>& f) {
    for (std::int32_t y = 0; y < rows; ++y)
      for (std::int32_t x = 0; x < cols; ++x) at(y, x) = f(y, x);
  }

  fast::PlaneView<Sample> view() { return {samples.data(), cols, rows, stride}; }
  fast::PlaneRef8 ref()
    requires(sizeof(Sample) == 1)
  {
    return {samples.data(), rows, cols, stride};
  }

  // The samples of the rows x cols area, spare samples left out.
  std::vector<Sample> pixels() const { return pixels(rows, cols); }
  // The samples of the top-left `area_rows` x `area_cols` corner.
  std::vector<Sample> pixels(std::int32_t area_rows, std::int32_t area_cols) const {
    std::vector<Sample> out;
    for (std::int32_t y = 0; y < area_rows; ++y)
      for (std::int32_t x = 0; x < area_cols; ++x) out.push_back(at(y, x));
    return out;
  }
};

using Plane8T = TestPlane<std::uint8_t>;
using Plane16T = TestPlane<std::uint16_t>;

// A deterministic busy pattern (a little LCG) for kernels that need texture.
inline std::uint8_t busy_sample(std::int32_t y, std::int32_t x, std::uint32_t salt = 0) {
  std::uint32_t v = static_cast<std::uint32_t>(y) * 2654435761u ^ (static_cast<std::uint32_t>(x) + salt) * 40503u;
  v = v * 1664525u + 1013904223u;
  return static_cast<std::uint8_t>(v >> 24);
}

}  // namespace photodoc::testing
