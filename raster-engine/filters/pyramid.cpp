#include "raster-engine/filters/pyramid.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "platform/worker_pool.h"
#include "raster-engine/compositor/set_error.h"
#include "raster-engine/kernels/vector_clones.h"

namespace photodoc::fast {

namespace {

constexpr float kW0 = 0.0625f, kW1 = 0.25f, kW2 = 0.375f;

std::int32_t reduced(std::int32_t n) { return (n + 1) / 2; }

// Five taps around 2x, clamped to 0..n-1, as a chain of fused multiply-adds
// in tap order; `step` is the distance between samples.
[[gnu::always_inline]] inline float down_tap(const float* f, std::ptrdiff_t step, std::int32_t x, std::int32_t n) {
  auto at = [&](std::int32_t i) { return f[std::clamp(i, 0, n - 1) * step]; };
  const std::int32_t c = 2 * x;
  float t = std::fma(kW0, at(c - 2), 0.0f);
  t = std::fma(kW1, at(c - 1), t);
  t = std::fma(kW2, at(c), t);
  t = std::fma(kW1, at(c + 1), t);
  return std::fma(kW0, at(c + 2), t);
}

// The expansion's taps for output j from a line of n samples (clamped).
[[gnu::always_inline]] inline float up_tap(const float* f, std::ptrdiff_t step, std::int32_t j, std::int32_t n) {
  auto at = [&](std::int32_t i) { return f[std::clamp(i, 0, n - 1) * step]; };
  float t;
  if (j % 2 == 0) {
    t = at((j + 2) / 2) * kW0;
    t = std::fma(at(j / 2), kW2, t);
    t = std::fma(at((j - 2) / 2), kW0, t);
  } else {
    t = at((j + 1) / 2) * kW1;
    t = std::fma(at((j - 1) / 2), kW1, t);
  }
  return t + t;
}

KORVI_VECTOR_CLONES
void down_row(const float* in, std::int32_t n, std::int32_t count, float* out) {
  for (std::int32_t x = 0; x < count; ++x) out[x] = down_tap(in, 1, x, n);
}

// Column pass: output row y from the rows of `in` (height n), all columns.
KORVI_VECTOR_CLONES
void down_column(const ConstPlaneF& in, std::int32_t y, float* out) {
  const std::int32_t n = in.height;
  const float* r[5];
  for (int k = 0; k < 5; ++k) r[k] = in.row(std::clamp(2 * y - 2 + k, 0, n - 1));
  for (std::int32_t x = 0; x < in.width; ++x) {
    float t = std::fma(kW0, r[0][x], 0.0f);
    t = std::fma(kW1, r[1][x], t);
    t = std::fma(kW2, r[2][x], t);
    t = std::fma(kW1, r[3][x], t);
    out[x] = std::fma(kW0, r[4][x], t);
  }
}

KORVI_VECTOR_CLONES
void up_row(const float* in, std::int32_t n, std::int32_t count, float* out) {
  for (std::int32_t j = 0; j < count; ++j) out[j] = up_tap(in, 1, j, n);
}

KORVI_VECTOR_CLONES
void up_column(const ConstPlaneF& in, std::int32_t j, float* out) {
  const std::int32_t n = in.height;
  auto row = [&](std::int32_t i) { return in.row(std::clamp(i, 0, n - 1)); };
  if (j % 2 == 0) {
    const float *a = row((j + 2) / 2), *b = row(j / 2), *c = row((j - 2) / 2);
    for (std::int32_t x = 0; x < in.width; ++x) {
      float t = a[x] * kW0;
      t = std::fma(b[x], kW2, t);
      t = std::fma(c[x], kW0, t);
      out[x] = t + t;
    }
  } else {
    const float *a = row((j + 1) / 2), *b = row((j - 1) / 2);
    for (std::int32_t x = 0; x < in.width; ++x) {
      float t = a[x] * kW1;
      t = std::fma(b[x], kW1, t);
      out[x] = t + t;
    }
  }
}

PlaneF view_of(std::vector<float>& level, std::int32_t w, std::int32_t h) { return {level.data(), w, h, w}; }

bool zero_levels(Pyramid& p, int count, std::int32_t w, std::int32_t h) {
  p = {};
  try {
    for (int k = 0; k < count; ++k) {
      p.levels.emplace_back(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0.0f);
      p.widths.push_back(w);
      p.heights.push_back(h);
      w = reduced(w);
      h = reduced(h);
    }
  } catch (const std::bad_alloc&) {
    p = {};
    return false;
  }
  return true;
}

}  // namespace

bool pyramid_down(const ConstPlaneF& source, const PlaneF& destination, int threads, std::string* error) {
  if (!source.valid()) return refuse(error, "pyramid_down: invalid source plane");
  if (!destination.valid() || destination.width != reduced(source.width) || destination.height != reduced(source.height))
    return refuse(error, "pyramid_down: destination must be ((w+1)/2) x ((h+1)/2)");
  OwnedPlaneF across;
  if (!across.allocate(destination.width, source.height))
    return refuse(error, "pyramid_down: could not allocate the scratch plane");
  platform::parallel_bands(source.height, 8, threads, [&](int begin, int end) {
    for (int y = begin; y < end; ++y) down_row(source.row(y), source.width, destination.width, across.plane.row(y));
  });
  platform::parallel_bands(destination.height, 8, threads, [&](int begin, int end) {
    for (int y = begin; y < end; ++y) down_column(across.plane, y, destination.row(y));
  });
  return true;
}

bool pyramid_up(const ConstPlaneF& source, const PlaneF& destination, int threads, std::string* error) {
  if (!source.valid()) return refuse(error, "pyramid_up: invalid source plane");
  if (!destination.valid()) return refuse(error, "pyramid_up: invalid destination plane");
  if (reduced(destination.width) != source.width || reduced(destination.height) != source.height)
    return refuse(error, "pyramid_up: the destination size must reduce to the source size");
  OwnedPlaneF across;
  if (!across.allocate(destination.width, source.height))
    return refuse(error, "pyramid_up: could not allocate the scratch plane");
  platform::parallel_bands(source.height, 8, threads, [&](int begin, int end) {
    for (int y = begin; y < end; ++y) up_row(source.row(y), source.width, destination.width, across.plane.row(y));
  });
  platform::parallel_bands(destination.height, 8, threads, [&](int begin, int end) {
    for (int y = begin; y < end; ++y) up_column(across.plane, y, destination.row(y));
  });
  return true;
}

int pyramid_level_count(int width, int height, int minimum) {
  if (width < 1 || height < 1) return 0;
  minimum = std::max(minimum, 1);
  int count = 1;
  while (width > minimum && height > minimum && count < 33) {
    width = reduced(width);
    height = reduced(height);
    ++count;
  }
  return count;
}

bool gaussian_pyramid(const ConstPlaneF& source, int levels, Pyramid& out, int threads, std::string* error) {
  if (!source.valid()) return refuse(error, "gaussian_pyramid: invalid source plane");
  if (levels < 1) return refuse(error, "gaussian_pyramid: levels must be >= 1");
  const int count = std::min(levels, pyramid_level_count(source.width, source.height, 4));
  if (!zero_levels(out, count, source.width, source.height))
    return refuse(error, "gaussian_pyramid: could not allocate the levels");
  for (std::int32_t y = 0; y < source.height; ++y)
    std::memcpy(out.levels[0].data() + static_cast<std::size_t>(y) * source.width, source.row(y),
                sizeof(float) * source.width);
  for (int k = 1; k < count; ++k) {
    const auto i = static_cast<std::size_t>(k);
    if (!pyramid_down(view_of(out.levels[i - 1], out.widths[i - 1], out.heights[i - 1]),
                      view_of(out.levels[i], out.widths[i], out.heights[i]), threads, error))
      return false;
  }
  return true;
}

bool laplacian_pyramid(const ConstPlaneF& source, int levels, Pyramid& out, int threads, std::string* error) {
  if (!gaussian_pyramid(source, levels, out, threads, error)) return false;
  for (std::size_t k = 0; k + 1 < out.levels.size(); ++k) {
    OwnedPlaneF expanded;
    if (!expanded.allocate(out.widths[k], out.heights[k]))
      return refuse(error, "laplacian_pyramid: could not allocate the expansion plane");
    if (!pyramid_up(view_of(out.levels[k + 1], out.widths[k + 1], out.heights[k + 1]), expanded.plane, threads, error))
      return false;
    float* level = out.levels[k].data();
    const std::size_t count = out.levels[k].size();
    for (std::size_t i = 0; i < count; ++i) level[i] -= expanded.samples[i];
  }
  return true;
}

bool collapse_pyramid(const Pyramid& pyramid, const PlaneF& destination, int threads, std::string* error) {
  const std::size_t n = pyramid.levels.size();
  if (n == 0) return refuse(error, "collapse_pyramid: empty pyramid");
  const bool sized = pyramid.widths.size() == n && pyramid.heights.size() == n;
  if (!sized || !destination.valid() || destination.width != pyramid.widths[0] ||
      destination.height != pyramid.heights[0]) {
    if (sized) return refuse(error, "collapse_pyramid: destination must have level 0's size");
    return refuse(error, "collapse_pyramid: a level's buffer does not match its size");
  }
  for (std::size_t k = 0; k < n; ++k) {
    if (pyramid.widths[k] < 1 || pyramid.heights[k] < 1 ||
        pyramid.levels[k].size() != static_cast<std::size_t>(pyramid.widths[k]) * static_cast<std::size_t>(pyramid.heights[k]))
      return refuse(error, "collapse_pyramid: a level's buffer does not match its size");
  }
  OwnedPlaneF running;
  if (!running.allocate(pyramid.widths[n - 1], pyramid.heights[n - 1]))
    return refuse(error, "collapse_pyramid: could not allocate the running plane");
  std::copy(pyramid.levels[n - 1].begin(), pyramid.levels[n - 1].end(), running.samples.get());
  for (std::size_t k = n - 1; k-- > 0;) {
    OwnedPlaneF expanded;
    if (!expanded.allocate(pyramid.widths[k], pyramid.heights[k]))
      return refuse(error, "collapse_pyramid: could not allocate the running plane");
    if (!pyramid_up(running.plane, expanded.plane, threads, error)) return false;
    const float* level = pyramid.levels[k].data();
    float* sum = expanded.samples.get();
    for (std::size_t i = 0; i < pyramid.levels[k].size(); ++i) sum[i] = level[i] + sum[i];
    running = std::move(expanded);
  }
  for (std::int32_t y = 0; y < destination.height; ++y)
    std::memcpy(destination.row(y), running.plane.row(y),
                sizeof(float) * destination.width);
  return true;
}

}  // namespace photodoc::fast
