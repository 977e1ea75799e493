#pragma once

// Float planes of the float-plane core: non-owning views for the length of
// one call, and the kernels' own zero-filled scratch plane. Values mean what
// the caller says; the filter kernels use 0..1 (bytes times 1/255).

#include <cstdint>
#include <memory>

namespace photodoc::fast {

// Sample (y, x) is data[y * stride + x]; stride counts floats. Valid when
// data is set, width and height are at least 1 and stride >= width.
struct PlaneF {
  float* data = nullptr;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int64_t stride = 0;

  bool valid() const { return data != nullptr && width >= 1 && height >= 1 && stride >= width; }
  float* row(std::int32_t y) const { return data + y * stride; }
};

struct ConstPlaneF {
  const float* data = nullptr;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int64_t stride = 0;

  ConstPlaneF() = default;
  ConstPlaneF(const float* d, std::int32_t w, std::int32_t h, std::int64_t s) : data(d), width(w), height(h), stride(s) {}
  ConstPlaneF(const PlaneF& p) : data(p.data), width(p.width), height(p.height), stride(p.stride) {}  // NOLINT

  bool valid() const { return data != nullptr && width >= 1 && height >= 1 && stride >= width; }
  const float* row(std::int32_t y) const { return data + y * stride; }
};

// width x height floats, zero-filled, with `plane` on them (stride = width).
// Moving keeps the view pointing at the same floats; copying is not allowed.
struct OwnedPlaneF {
  std::unique_ptr<float[]> samples;
  PlaneF plane;

  // Replaces the samples by width x height zeros, written in bands on the
  // worker pool; false (and an empty plane) when the memory cannot be had or
  // a side is below 1.
  bool allocate(std::int32_t width, std::int32_t height);
};

}  // namespace photodoc::fast
