/*
 * Converts byte rows to scaled floats and back, and averages samples over a square window. The box
 * mean is split into two one-dimensional passes: the first writes row means from prefix sums into
 * a scratch plane, the second slides column sums down that plane and writes the destination. Both
 * box_mean entry points check their arguments and end in the same worker; they differ in who
 * supplies the scratch plane. Because the second pass reads only the scratch plane, the
 * destination may be the source.
 */
#include "raster-engine/filters/float_planes.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <vector>

#include "platform/worker_pool.h"
#include "raster-engine/compositor/set_error.h"
#include "raster-engine/kernels/vector_clones.h"

namespace photodoc::fast {

// The old plane is dropped before the size check, so a failed call leaves an empty plane and never
// a stale pointer. Stride equals width here, which is what lets one memset below clear a whole
// range of rows.
bool OwnedPlaneF::allocate(std::int32_t width, std::int32_t height) {
  plane = {};
  samples.reset();
  if (width < 1 || height < 1) return false;
  samples.reset(new (std::nothrow) float[static_cast<std::size_t>(width) * static_cast<std::size_t>(height)]);
  if (!samples) return false;
  plane = {samples.get(), width, height, width};
  // Zeroing is the first touch of fresh pages: spread it over the workers.
  platform::parallel_for(0, height, [this](int begin, int end) {
    std::memset(plane.row(begin), 0, sizeof(float) * static_cast<std::size_t>(plane.width) * static_cast<std::size_t>(end - begin));
  }, 16);
  return true;
}

bool u8_to_float(const std::uint8_t* source, std::int32_t width, std::int32_t height, std::int64_t stride,
                 const PlaneF& destination, std::string* error, float scale) {
  if (source == nullptr || width < 1 || height < 1 || stride < width)
    return refuse(error, "u8_to_float: invalid source");
  if (!destination.valid() || destination.width != width || destination.height != height)
    return refuse(error, "u8_to_float: destination must be width x height");
  for (std::int32_t y = 0; y < height; ++y) {
    // The int64 stride makes this product 64-bit, so the offset of a late row in a large image
    // does not overflow. Padding bytes between width and stride are never read.
    const std::uint8_t* in = source + y * stride;
    float* out = destination.row(y);
    for (std::int32_t x = 0; x < width; ++x) out[x] = scale * static_cast<float>(in[x]);
  }
  return true;
}

namespace {

// Both limits are tested before the cast because converting an out-of-range float to an integer is
// undefined. NaN fails both tests and keeps the 0. With scale 255, an input of 0.5 gives p =
// 127.5, then 128.0, and stores 128.
KORVI_VECTOR_CLONES
void bytes_of(const float* in, std::int32_t n, float scale, std::uint8_t* out) {
  for (std::int32_t x = 0; x < n; ++x) {
    const float p = scale * in[x];
    // p is exact as a double, so adding 0.5 there rounds halves up exactly.
    std::uint8_t b = 0;
    if (p >= 255.0f) b = 255;
    else if (p > 0.0f) b = static_cast<std::uint8_t>(static_cast<std::int32_t>(static_cast<double>(p) + 0.5));
    out[x] = b;
  }
}

}  // namespace

bool float_to_u8(const ConstPlaneF& source, std::uint8_t* destination, std::int32_t width, std::int32_t height,
                 std::int64_t stride, std::string* error, float scale) {
  if (!source.valid() || source.width != width || source.height != height)
    return refuse(error, "float_to_u8: invalid source");
  if (destination == nullptr || stride < width) return refuse(error, "float_to_u8: invalid destination");
  for (std::int32_t y = 0; y < height; ++y) bytes_of(source.row(y), width, scale, destination + y * stride);
  return true;
}

namespace {

constexpr int kBlock = 64;  // columns per vertical-pass block

// Row y of the horizontal box: prefix sums S (S[0] = 0) in double, then the
// clipped window's sum over its sample count.
KORVI_VECTOR_CLONES
void box_row(const float* in, std::int32_t width, std::int32_t r, double* prefix, float* out) {
  double s = 0;
  prefix[0] = 0;
  for (std::int32_t x = 0; x < width; ++x) {
    s += in[x];
    prefix[x + 1] = s;
  }
  // Splits the row into a left edge, a middle with full windows and a right edge. Width 10 and r 3
  // give inner_lo 3 and inner_hi 7, so x = 1 averages samples 0..4 and divides by 5, while x =
  // 3..6 divide by 7. With width 4 and r 3 both bounds are 3: the middle is empty and the edge
  // loops cover the row.
  const std::int32_t inner_lo = std::min(r, width), inner_hi = std::max(inner_lo, width - r);
  for (std::int32_t x = 0; x < inner_lo; ++x) {
    const std::int32_t lo = std::max(x - r, 0), hi = std::min(x + r, width - 1);
    out[x] = static_cast<float>((prefix[hi + 1] - prefix[lo]) / static_cast<double>(hi - lo + 1));
  }
  const double n = 2.0 * r + 1;
  for (std::int32_t x = inner_lo; x < inner_hi; ++x)
    out[x] = static_cast<float>((prefix[x + r + 1] - prefix[x - r]) / n);
  for (std::int32_t x = std::max(inner_lo, inner_hi); x < width; ++x) {
    const std::int32_t lo = std::max(x - r, 0), hi = std::min(x + r, width - 1);
    out[x] = static_cast<float>((prefix[hi + 1] - prefix[lo]) / static_cast<double>(hi - lo + 1));
  }
}

KORVI_VECTOR_CLONES
void add_row(double* sum, const float* row, std::int32_t n) {
  for (std::int32_t c = 0; c < n; ++c) sum[c] += row[c];
}

// A null row stands for one outside the plane, which leaves the sum as it is on that side.
KORVI_VECTOR_CLONES
void slide_row(double* sum, const float* leaving, const float* entering, std::int32_t n) {
  if (leaving != nullptr)
    for (std::int32_t c = 0; c < n; ++c) sum[c] -= leaving[c];
  if (entering != nullptr)
    for (std::int32_t c = 0; c < n; ++c) sum[c] += entering[c];
}

KORVI_VECTOR_CLONES
void scaled_row(const double* sum, double factor, std::int32_t n, float* out) {
  for (std::int32_t c = 0; c < n; ++c) out[c] = static_cast<float>(sum[c] * factor);
}

}  // namespace

namespace {

// box_mean over checked planes, the horizontal pass held in `across`.
bool box_mean_through(const ConstPlaneF& source, int radius, const PlaneF& destination, const PlaneF& across,
                      int threads, std::string* error) {
  const std::int32_t w = source.width, h = source.height;
  if (radius == 0) {
    // memmove, because the destination may be the source and memcpy does not allow overlap.
    for (std::int32_t y = 0; y < h; ++y) std::memmove(destination.row(y), source.row(y), sizeof(float) * w);
    return true;
  }
  // A radius of the larger side already covers the whole plane from any sample, so the cap changes
  // no result, and it keeps x + r and y + r from overflowing for huge radii.
  const std::int32_t r = std::min(radius, std::max(w, h));
  std::atomic<bool> ok{true};
  platform::parallel_bands(h, 8, threads, [&](int begin, int end) {
    std::vector<double> prefix;
    // Caught inside the band and passed on through the flag, so that running out of memory becomes
    // a false return instead of an exception leaving the worker's function.
    try {
      prefix.resize(static_cast<std::size_t>(w) + 1);
    } catch (const std::bad_alloc&) {
      ok.store(false, std::memory_order_relaxed);
      return;
    }
    for (int y = begin; y < end; ++y) box_row(source.row(y), w, r, prefix.data(), across.row(y));
  });
  if (!ok) return refuse(error, "box_mean: could not allocate the scratch plane");
  // The plan counts 64-column blocks; a range slides the sums of all its
  // blocks down the rows together, so that each row is read in one run.
  const int blocks = (w + kBlock - 1) / kBlock;
  platform::parallel_bands(blocks, 1, threads, [&](int begin, int end) {
    // The last block may be narrower: w = 150 gives 3 blocks, and the range 2..3 starts at column
    // 128 with n = 22.
    const std::int32_t x0 = begin * kBlock, n = std::min(end * kBlock, w) - x0;
    std::vector<double> sum;
    try {
      sum.resize(static_cast<std::size_t>(n));
    } catch (const std::bad_alloc&) {
      ok.store(false, std::memory_order_relaxed);
      return;
    }
    // Loads the window of row 0, which is rows 0..r cut to the plane. The loop below relies on the
    // sum already matching row y when it starts that row.
    for (std::int32_t y = 0; y <= std::min(r, h - 1); ++y) add_row(sum.data(), across.row(y) + x0, n);
    for (std::int32_t y = 0; y < h; ++y) {
      // The divisor counts the rows really in the window: with h = 10 and r = 2 it is 3 at y = 0,
      // 5 at y = 5 and 3 again at y = 9. The mean is written first; only then does the sum move on
      // to row y + 1.
      const std::int32_t count = std::min(y + r, h - 1) - std::max(y - r, 0) + 1;
      scaled_row(sum.data(), 1.0 / count, n, destination.row(y) + x0);
      const std::int32_t leaving = y - r, entering = y + 1 + r;
      slide_row(sum.data(), leaving >= 0 ? across.row(leaving) + x0 : nullptr,
                entering < h ? across.row(entering) + x0 : nullptr, n);
    }
  });
  if (!ok) return refuse(error, "box_mean: could not allocate the scratch plane");
  return true;
}

}  // namespace

bool box_mean(const ConstPlaneF& source, int radius, const PlaneF& destination, int threads, std::string* error,
              OwnedPlaneF* scratch) {
  if (!source.valid()) return refuse(error, "box_mean: invalid source plane");
  if (!destination.valid() || destination.width != source.width || destination.height != source.height)
    return refuse(error, "box_mean: destination must have the source's size");
  if (radius < 0) return refuse(error, "box_mean: negative radius");
  const std::int32_t w = source.width, h = source.height;
  // Handled before the scratch plane is looked at, so a plain copy allocates nothing.
  if (radius == 0) {
    for (std::int32_t y = 0; y < h; ++y) std::memmove(destination.row(y), source.row(y), sizeof(float) * w);
    return true;
  }
  OwnedPlaneF own;
  OwnedPlaneF& held = scratch != nullptr ? *scratch : own;
  // A plane of the right size is reused without clearing, since the horizontal pass overwrites
  // every sample of it.
  if ((held.plane.width != w || held.plane.height != h) && !held.allocate(w, h))
    return refuse(error, "box_mean: could not allocate the scratch plane");
  return box_mean_through(source, radius, destination, held.plane, threads, error);
}

bool box_mean(const ConstPlaneF& source, int radius, const PlaneF& destination, const PlaneF& scratch, int threads,
              std::string* error) {
  if (!source.valid()) return refuse(error, "box_mean: invalid source plane");
  if (!destination.valid() || destination.width != source.width || destination.height != source.height)
    return refuse(error, "box_mean: destination must have the source's size");
  if (radius < 0) return refuse(error, "box_mean: negative radius");
  if (radius > 0 && (!scratch.valid() || scratch.width != source.width || scratch.height != source.height))
    return refuse(error, "box_mean: the scratch plane must have the source's size");
  // If the scratch were the destination, row y - r would already hold a final mean when it has to
  // leave the sum, and the running sums would be wrong.
  if (radius > 0 && (scratch.data == source.data || scratch.data == destination.data))
    return refuse(error, "box_mean: the scratch plane may not be the source or the destination");
  return box_mean_through(source, radius, destination, scratch, threads, error);
}

}  // namespace photodoc::fast
