/*
 * Computes squared Euclidean distances with two one-dimensional passes, along the rows and then
 * along the columns. The column pass runs on a transposed copy, so both passes walk contiguous
 * lines. The byte functions check the plane, seed it with 0 at the targets and a far value
 * elsewhere, and run the passes in bands with private scratch; the float function takes its seeds
 * from the caller and runs its passes on the calling thread. Roots, signed distances and the
 * feather are derived from the squared plane.
 */
#include "raster-engine/kernels/distance_transform.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "platform/worker_pool.h"
#include "raster-engine/compositor/set_error.h"

namespace photodoc::fast {

namespace {

// Marks a sample with no target. The size limit in check_plane() keeps real squared distances
// below it.
constexpr std::int32_t kFar = 1 << 30;
// The square root of kFar, and so larger than a real distance on an accepted plane.
constexpr float kFarDistance = 32768.0f;
constexpr std::int32_t kTile = 32;

// Tiled, in bands of output rows (input columns) on the worker pool.
template <typename T>
void transpose(const T* in, std::int32_t rows, std::int32_t cols, T* out) {
  platform::parallel_bands(cols, kTile, 0, [&](int first, int last) {
    // A band writes only output rows first to last - 1, so threads never write the same value.
    // Going tile by tile keeps the column-wise accesses within a few nearby rows.
    for (std::int32_t c0 = first; c0 < last; c0 += kTile)
      for (std::int32_t r0 = 0; r0 < rows; r0 += kTile) {
        const std::int32_t r1 = std::min(rows, r0 + kTile), c1 = std::min<std::int32_t>(last, c0 + kTile);
        for (std::int32_t r = r0; r < r1; ++r)
          for (std::int32_t c = c0; c < c1; ++c)
            out[static_cast<std::size_t>(c) * rows + r] = in[static_cast<std::size_t>(r) * cols + c];
      }
  });
}

// A one-dimensional pass over `count` lines of `length` values, in bands on
// the worker pool, each band with scratch lines of its own; false when
// scratch memory runs out.
template <typename T, typename Pass>
bool banded_pass(T* values, std::int32_t length, std::int32_t count, const Pass& pass) {
  bool ok = true;
  std::mutex failed;
  platform::parallel_bands(count, 16, 0, [&](int first, int last) {
    try {
      std::vector<T> d(static_cast<std::size_t>(length));
      std::vector<std::int32_t> v(static_cast<std::size_t>(length));
      // One entry more than the line has values, because n parabolas have n + 1 boundaries,
      // counting both infinite ends.
      std::vector<double> z(static_cast<std::size_t>(length) + 1);
      pass(values + static_cast<std::size_t>(first) * length, length, last - first, d.data(), v.data(), z.data());
    } catch (const std::bad_alloc&) {
      const std::lock_guard<std::mutex> lock(failed);
      ok = false;
    }
  });
  return ok;
}

// The lower envelope of the parabolas over one line of `n` values: v holds
// the parabolas' positions, z the boundaries between them.
template <typename T>
void envelope(const T* f, std::int32_t n, std::int32_t* v, double* z) {
  // Parabola k, centred at v[k], is the lowest one between z[k] and z[k + 1]. The arrays act as a
  // stack whose top is k.
  std::int32_t k = 0;
  v[0] = 0;
  z[0] = -std::numeric_limits<double>::infinity();
  z[1] = std::numeric_limits<double>::infinity();
  for (std::int32_t q = 1; q < n; ++q) {
    const double fq = std::fma(static_cast<double>(q), static_cast<double>(q), static_cast<double>(f[q]));
    // Gives the position where the parabola of q crosses the one at v[at]. With value 0 at both 0
    // and 4 it is (16 - 0) / (8 - 0) = 2, halfway between them.
    auto meet = [&](std::int32_t at) {
      const double p = v[at];
      return (fq - std::fma(p, p, static_cast<double>(f[v[at]]))) / (2.0 * q - 2.0 * p);
    };
    // If the new parabola takes over at or before the point where the top one starts, the top one
    // is nowhere the lowest and is dropped. The loop stops at k = 0 at the latest, because the
    // values are finite and z[0] is minus infinity.
    double s = meet(k);
    while (s <= z[k]) s = meet(--k);
    ++k;
    v[k] = q;
    z[k] = s;
    z[k + 1] = std::numeric_limits<double>::infinity();
  }
}

bool check_plane(const std::uint8_t* src, const void* out, std::int32_t width, std::int32_t height,
                 std::int64_t row_bytes, std::string* error) {
  if (src == nullptr || out == nullptr) return refuse(error, "distance transform: null buffer");
  if (width < 1 || height < 1) return refuse(error, "distance transform: empty size");
  if (row_bytes < width) return refuse(error, "distance transform: rowBytes smaller than width");
  const std::int64_t w = width, h = height;
  // Computed in 64 bits, where the squares cannot overflow. The bound also keeps kFar plus a
  // squared offset along one line below 2³¹, within the range of the 32-bit results.
  if (w * w + h * h >= (std::int64_t{1} << 30))
    return refuse(error, "distance transform: plane too large (width² + height² must stay below 2³⁰)");
  return true;
}

// Squared distances of a checked plane into `out`; false when scratch
// memory runs out.
bool squared_distance_plane(const std::uint8_t* src, std::int32_t width, std::int32_t height, std::int64_t row_bytes,
                            std::uint8_t threshold, bool far_when_below, std::int32_t* out) {
  try {
    platform::parallel_bands(height, 16, 0, [&](int first, int last) {
      for (std::int32_t r = first; r < last; ++r) {
        const std::uint8_t* s = src + r * row_bytes;
        std::int32_t* o = out + static_cast<std::size_t>(r) * width;
        for (std::int32_t c = 0; c < width; ++c) {
          // With far_when_below set, samples at or above the threshold become the targets with
          // value 0; otherwise the samples below it do. For threshold 128 and sample 200, below is
          // false, so a true flag gives 0 and a false flag kFar.
          const bool below = s[c] < threshold;
          o[c] = below == far_when_below ? kFar : 0;
        }
      }
    });
    if (!banded_pass(out, width, height, edt_pass_i32)) return false;
    // With a single row the column pass would change nothing, so the transposed copy is not
    // needed.
    if (height > 1) {
      // Unset: the banded transpose writes every value, touching the pages first.
      const auto t = std::make_unique_for_overwrite<std::int32_t[]>(static_cast<std::size_t>(width) * height);
      transpose(out, height, width, t.get());
      // Length and count trade places here: the transposed plane has width lines of height values.
      if (!banded_pass(t.get(), height, width, edt_pass_i32)) return false;
      transpose(t.get(), width, height, out);
    }
    // A real squared distance stays below this sum. A larger value means the plane has no target,
    // and it is set to the marker that root_or_far() tests for.
    const std::int64_t limit = static_cast<std::int64_t>(width) * width + static_cast<std::int64_t>(height) * height;
    platform::parallel_bands(height, 16, 0, [&](int first, int last) {
      std::int32_t* o = out + static_cast<std::size_t>(first) * width;
      const std::size_t count = static_cast<std::size_t>(last - first) * width;
      for (std::size_t i = 0; i < count; ++i)
        if (o[i] > limit) o[i] = kFar;
    });
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

float root_or_far(std::int32_t squared) {
  return squared >= kFar ? kFarDistance : static_cast<float>(std::sqrt(static_cast<double>(squared)));
}

// Turns a failed allocation into false, so callers can chain it with the transform in one
// condition.
bool scratch_plane(std::vector<std::int32_t>& plane, std::int32_t width, std::int32_t height) {
  try {
    plane.resize(static_cast<std::size_t>(width) * height);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

constexpr const char* kNoMemory = "distance transform: out of memory";

}  // namespace

// Replaces each value by the smallest f[p] + (q - p)² over the positions p of its line: 0, kFar,
// kFar becomes 0, 1, 4. The scratch needs room for length values in d and v and length + 1 in z.
void edt_pass_i32(std::int32_t* values, std::int32_t length, std::int32_t count, std::int32_t* d, std::int32_t* v,
                  double* z) {
  for (std::int32_t row = 0; row < count; ++row) {
    std::int32_t* f = values + static_cast<std::size_t>(row) * length;
    envelope(f, length, v, z);
    // q only grows and the boundaries are in rising order, so k never has to step back and the
    // scan takes linear time.
    std::int32_t k = 0;
    for (std::int32_t q = 0; q < length; ++q) {
      while (z[k + 1] < q) ++k;
      const double dq = static_cast<double>(q - v[k]);
      // Results go to d because later positions still read the old f. The minimum is taken in
      // double, before the cast, so the conversion stays in range.
      d[q] = static_cast<std::int32_t>(std::min(std::fma(dq, dq, static_cast<double>(f[v[k]])), 2147483647.0));
    }
    // Capping keeps far values from growing from one pass to the next.
    for (std::int32_t q = 0; q < length; ++q) f[q] = std::min(d[q], kFar);
  }
}

void edt_pass_f32(float* values, std::int32_t length, std::int32_t count, float* d, std::int32_t* v, double* z,
                  float cap) {
  for (std::int32_t row = 0; row < count; ++row) {
    float* f = values + static_cast<std::size_t>(row) * length;
    envelope(f, length, v, z);
    std::int32_t k = 0;
    for (std::int32_t q = 0; q < length; ++q) {
      while (z[k + 1] < q) ++k;
      const double dq = static_cast<double>(q - v[k]);
      d[q] = static_cast<float>(std::fma(dq, dq, static_cast<double>(f[v[k]])));
    }
    // The cap brings an infinite result back to a finite one, which the next envelope needs for
    // its crossings.
    for (std::int32_t q = 0; q < length; ++q) f[q] = std::min(d[q], cap);
  }
}

// Writes squared distances, tightly packed at width values per row whatever row_bytes is. to_below
// is negated in the call because the samples that are not far are the targets; a plane without
// targets comes out as kFar throughout.
bool distance_transform(const std::uint8_t* src, std::int32_t width, std::int32_t height, std::int64_t row_bytes,
                        std::uint8_t threshold, bool to_below, std::int32_t* out, std::string* error) {
  if (!check_plane(src, out, width, height, row_bytes, error)) return false;
  if (!squared_distance_plane(src, width, height, row_bytes, threshold, !to_below, out))
    return refuse(error, kNoMemory);
  return true;
}

bool distance_transform_rows(const std::uint8_t* src, std::int32_t width, std::int32_t height,
                             std::int64_t row_bytes, std::uint8_t threshold, bool to_below, float* out,
                             std::string* error) {
  if (!check_plane(src, out, width, height, row_bytes, error)) return false;
  // The squares go to a plane of their own, so out stays unwritten if memory runs out.
  std::vector<std::int32_t> squared;
  if (!scratch_plane(squared, width, height) ||
      !squared_distance_plane(src, width, height, row_bytes, threshold, !to_below, squared.data()))
    return refuse(error, kNoMemory);
  platform::parallel_bands(height, 16, 0, [&](int first, int last) {
    const std::size_t end = static_cast<std::size_t>(last) * width;
    for (std::size_t i = static_cast<std::size_t>(first) * width; i < end; ++i) out[i] = root_or_far(squared[i]);
  });
  return true;
}

// The result is negative at or above the threshold and positive below it. One of the two distances
// is 0 at each sample, so direct neighbours across the edge get -1 and 1, and no sample gets 0. A
// plane entirely at or above the threshold gives -32768.
bool signed_distance_transform(const std::uint8_t* src, std::int32_t width, std::int32_t height,
                               std::int64_t row_bytes, std::uint8_t threshold, float* out, std::string* error) {
  if (!check_plane(src, out, width, height, row_bytes, error)) return false;
  std::vector<std::int32_t> to_inside, to_outside;
  if (!scratch_plane(to_inside, width, height) || !scratch_plane(to_outside, width, height) ||
      !squared_distance_plane(src, width, height, row_bytes, threshold, true, to_inside.data()) ||
      !squared_distance_plane(src, width, height, row_bytes, threshold, false, to_outside.data()))
    return refuse(error, kNoMemory);
  for (std::size_t i = 0; i < to_inside.size(); ++i)
    out[i] = static_cast<float>(static_cast<double>(root_or_far(to_inside[i])) -
                                static_cast<double>(root_or_far(to_outside[i])));
  return true;
}

bool distance_feather(const std::uint8_t* src, std::int32_t width, std::int32_t height, std::int64_t row_bytes,
                      std::uint8_t threshold, std::uint8_t* out, std::int64_t out_row_bytes, double feather_width,
                      std::string* error) {
  if (!check_plane(src, out, width, height, row_bytes, error)) return false;
  if (out_row_bytes < width) return refuse(error, "feather: outRowBytes smaller than width");
  // Zero, negative and NaN widths give a hard mask, which also keeps zero out of the division
  // below.
  if (!(feather_width > 0)) {
    for (std::int32_t r = 0; r < height; ++r)
      for (std::int32_t c = 0; c < width; ++c) out[r * out_row_bytes + c] = src[r * row_bytes + c] >= threshold ? 255 : 0;
    return true;
  }
  std::vector<float> distances;
  try {
    distances.resize(static_cast<std::size_t>(width) * height);
  } catch (const std::bad_alloc&) {
    return refuse(error, kNoMemory);
  }
  if (!signed_distance_transform(src, width, height, row_bytes, threshold, distances.data(), error)) return false;
  for (std::int32_t r = 0; r < height; ++r)
    for (std::int32_t c = 0; c < width; ++c) {
      const double s = distances[static_cast<std::size_t>(r) * width + c];
      // The ramp falls from 1 at s = -feather_width to 0 at s = +feather_width. With width 4, s =
      // -1 gives 0.5 + 1/8 = 0.625 and the byte 159, while s = 1 gives 0.375 and 96.
      const double ramp = std::clamp(0.5 - s / (2.0 * feather_width), 0.0, 1.0);
      out[r * out_row_bytes + c] = static_cast<std::uint8_t>(std::floor(255.0 * ramp + 0.5));
    }
  return true;
}

// Gives each sample the smallest f(p) plus squared distance to p over the plane. stride counts
// floats, not bytes, and out is packed at width values per row.
bool distance_transform_f32(const float* f, std::int32_t width, std::int32_t height, std::int64_t stride, float* out,
                            std::string* error) {
  if (f == nullptr || out == nullptr) return refuse(error, "distance transform: null buffer");
  if (width < 1 || height < 1) return refuse(error, "distance transform: empty size");
  if (stride < width) return refuse(error, "distance transform: stride smaller than width");
  for (std::int32_t r = 0; r < height; ++r) {
    const float* s = f + r * stride;
    float* o = out + static_cast<std::size_t>(r) * width;
    for (std::int32_t c = 0; c < width; ++c) {
      // Infinities would make the crossings in envelope() NaN. The check runs during the copy, so
      // on refusal out already holds the values before the bad one.
      if (!std::isfinite(s[c])) return refuse(error, "distance transform: f must be finite");
      o[c] = s[c];
    }
  }
  constexpr float kCap = 3.4028235e38f;
  try {
    // Both passes share one set of scratch lines, so it is sized for the longer side.
    const std::int32_t longest = std::max(width, height);
    std::vector<float> d(static_cast<std::size_t>(longest));
    std::vector<std::int32_t> v(static_cast<std::size_t>(longest));
    std::vector<double> z(static_cast<std::size_t>(longest) + 1);
    edt_pass_f32(out, width, height, d.data(), v.data(), z.data(), kCap);
    if (height > 1) {
      std::vector<float> t(static_cast<std::size_t>(width) * height);
      transpose(out, height, width, t.data());
      edt_pass_f32(t.data(), height, width, d.data(), v.data(), z.data(), kCap);
      transpose(t.data(), width, height, out);
    }
  } catch (const std::bad_alloc&) {
    return refuse(error, kNoMemory);
  }
  return true;
}

}  // namespace photodoc::fast
