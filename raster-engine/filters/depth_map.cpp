/*
 * Brings a depth or disparity map to a target size with samples in 0..1. depth_pipeline rescales
 * the map in place by percentiles, then resamples it bilinearly, with or without a guided filter
 * pass on top. Holes travel as non-finite samples until normalising sets them to 0, and
 * isDisparity records whether larger means nearer. Turning upright, computing luma and quantising
 * are separate calls; turning belongs before the pipeline, since it can swap the map's sides.
 */
#include "raster-engine/filters/depth_map.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/set_error.h"

namespace photodoc::depth {
namespace {

// Without the finite test NaN would pass through std::clamp. Positive infinity becomes 0 as well,
// not 1.
float clamp_unit(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

// A non-finite end gives a non-finite result even at f = 0, which is how holes spread.
float lerp(float a, float b, float f) { return std::fma(b - a, f, a); }

// NaN must go before the sort, because it breaks the ordering std::sort relies on. A null pointer
// gives an empty list, which callers treat as no finite sample.
std::vector<float> sorted_finite(const float* samples, std::size_t count) {
  std::vector<float> finite;
  if (samples == nullptr) return finite;
  finite.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    if (std::isfinite(samples[i])) finite.push_back(samples[i]);
  }
  std::sort(finite.begin(), finite.end());
  return finite;
}

// v must be sorted and not empty, or size() - 1 wraps. Five samples at 30 percent give position
// 1.2, so v[1] plus 0.2 of the step to v[2].
float percentile_of_sorted(const std::vector<float>& v, double percent) {
  if (v.size() == 1) return v[0];
  const double position = std::clamp(percent, 0.0, 100.0) / 100.0 * static_cast<double>(v.size() - 1);
  const std::size_t i = static_cast<std::size_t>(std::floor(position));
  const std::size_t next = std::min(i + 1, v.size() - 1);
  return static_cast<float>(static_cast<double>(v[i]) +
                            (position - static_cast<double>(i)) * (static_cast<double>(v[next]) - v[i]));
}

// Source positions of every target index: (i + 0.5) x ratio - 0.5, clamped.
struct Taps {
  // The two neighbouring source indices; f is the weight of i1.
  std::vector<std::int32_t> i0, i1;
  std::vector<float> f;
};

Taps make_taps(std::int32_t source, std::int32_t target) {
  Taps t;
  t.i0.resize(static_cast<std::size_t>(target));
  t.i1.resize(static_cast<std::size_t>(target));
  t.f.resize(static_cast<std::size_t>(target));
  const double ratio = static_cast<double>(source) / static_cast<double>(target);
  for (std::int32_t x = 0; x < target; ++x) {
    const double position = std::clamp((x + 0.5) * ratio - 0.5, 0.0, static_cast<double>(source - 1));
    const auto x0 = static_cast<std::int32_t>(std::floor(position));
    t.i0[x] = x0;
    t.i1[x] = std::min(x0 + 1, source - 1);
    t.f[x] = static_cast<float>(position - x0);
  }
  return t;
}

std::uint16_t quantise(float v, double scale) {
  return static_cast<std::uint16_t>(std::round(static_cast<double>(clamp_unit(v)) * scale));
}

// Both directions share this arithmetic and differ only in the flag they set. The map's current
// flag is not checked, so the caller must know which kind it holds.
DepthMapData& reciprocal(DepthMapData& map, float minimum, bool disparity) {
  // The smallest normal float is the lowest divisor, so the reciprocal stays finite even with a
  // minimum of 0.
  const float m = std::max(minimum, std::numeric_limits<float>::min());
  for (float& v : map.samples) {
    v = std::isfinite(v) && v > 0 ? 1.0f / std::max(v, m) : std::numeric_limits<float>::quiet_NaN();
  }
  map.isDisparity = disparity;
  return map;
}

}  // namespace

bool DepthMapData::valid() const {
  return rows >= 1 && cols >= 1 &&
         samples.size() == static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
}

bool percentiles(const float* samples, std::size_t count, float& low, float& high, double lowPercent,
                 double highPercent) {
  const std::vector<float> v = sorted_finite(samples, count);
  if (v.empty()) return false;
  low = percentile_of_sorted(v, lowPercent);
  high = percentile_of_sorted(v, highPercent);
  return true;
}

bool percentile(const float* samples, std::size_t count, float& out, double percent) {
  const std::vector<float> v = sorted_finite(samples, count);
  if (v.empty()) return false;
  out = percentile_of_sorted(v, percent);
  return true;
}

bool normalize(DepthMapData& map, const PipelineOptions& options, std::string* error) {
  if (!map.valid()) return platform::refuse(error, "normalize: the map is empty or its size does not match");
  // Written as a negated condition so that NaN percentiles are refused too.
  if (!(options.lowPercentile >= 0 && options.highPercentile <= 100 &&
        options.lowPercentile < options.highPercentile)) {
    return platform::refuse(error, "normalize: the percentiles must satisfy 0 <= low < high <= 100");
  }
  float lo = 0, hi = 0;
  if (!percentiles(map.samples.data(), map.samples.size(), lo, hi, options.lowPercentile, options.highPercentile)) {
    return platform::refuse(error, "normalize: the map has no finite sample");
  }
  const double span = static_cast<double>(hi) - lo;
  // True for depth without invert and for disparity with invert. Without invert, depth 4 between 2
  // and 10 gives t = 0.25, stored as 0.75, so nearer samples come out larger.
  const bool reverse = map.isDisparity == options.invert;
  for (float& v : map.samples) {
    if (!std::isfinite(v)) {
      v = 0;
      continue;
    }
    // The clamp catches samples beyond the percentiles. With a span of 0 the division is skipped
    // and finite samples get 0.5.
    const double t = span > 0 ? std::clamp((static_cast<double>(v) - lo) / span, 0.0, 1.0) : 0.5;
    v = static_cast<float>(reverse ? 1.0 - t : t);
  }
  // Keeps a second pass with invert off from flipping the samples again.
  map.isDisparity = true;
  return true;
}

bool resample_bilinear(const DepthMapData& map, std::int32_t rows, std::int32_t cols, std::vector<float>& out,
                       std::string* error) {
  if (!map.valid()) return platform::refuse(error, "resample_bilinear: invalid source map");
  if (rows < 1 || cols < 1) return platform::refuse(error, "resample_bilinear: the target size must be positive");
  const Taps xs = make_taps(map.cols, cols);
  const Taps ys = make_taps(map.rows, rows);
  // out must not be map.samples, because it is overwritten before the samples are read.
  out.assign(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols), 0.0f);
  for (std::int32_t y = 0; y < rows; ++y) {
    const float* top = map.samples.data() + static_cast<std::size_t>(ys.i0[y]) * map.cols;
    const float* bottom = map.samples.data() + static_cast<std::size_t>(ys.i1[y]) * map.cols;
    float* row = out.data() + static_cast<std::size_t>(y) * cols;
    const float fy = ys.f[y];
    for (std::int32_t x = 0; x < cols; ++x) {
      const std::int32_t x0 = xs.i0[x], x1 = xs.i1[x];
      const float fx = xs.f[x];
      row[x] = lerp(lerp(top[x0], top[x1], fx), lerp(bottom[x0], bottom[x1], fx), fy);
    }
  }
  return true;
}

// A 256-wide map under a 1000-wide guide has ratio 3.9, rounded up to 4, so radius 8 if the
// heights ask for no more. The limit of 64 is reached at ratio 32.
int default_upsample_radius(std::int32_t mapRows, std::int32_t mapCols, std::int32_t guideRows,
                            std::int32_t guideCols) {
  if (mapRows < 1 || mapCols < 1) return 4;
  const double s = std::ceil(std::max(static_cast<double>(guideCols) / mapCols,
                                      static_cast<double>(guideRows) / mapRows));
  return static_cast<int>(std::min(2.0 * std::max(s, 2.0), 64.0));
}

// 1600 x 1200 is 1.92 megapixels and gives 1; 4000 x 3000 is 12 and gives 4. The product is formed
// in double, so large sides do not overflow.
int default_upsample_subsample(std::int32_t width, std::int32_t height) {
  const double megapixels = static_cast<double>(width) * static_cast<double>(height) / 1e6;
  return megapixels <= 2 ? 1 : megapixels <= 8 ? 2 : 4;
}

// The bilinear resample is the filter's input and the guide supplies the edges. out is assigned
// only at the end, so it keeps its old content on failure.
bool guided_upsample(const DepthMapData& map, const fast::ConstPlaneF& guide, const fast::GuidedOptions& options,
                     std::vector<float>& out, std::string* error) {
  if (!map.valid()) return platform::refuse(error, "guided_upsample: invalid source map");
  if (!guide.valid()) return platform::refuse(error, "guided_upsample: invalid guide plane");
  std::vector<float> input;
  if (!resample_bilinear(map, guide.height, guide.width, input, error)) return false;
  fast::GuidedOptions o = options;
  if (o.radius < 1) o.radius = default_upsample_radius(map.rows, map.cols, guide.height, guide.width);
  int subsample = options.subsample >= 1 ? options.subsample : default_upsample_subsample(guide.width, guide.height);
  // Caps subsample at half the radius, or 1 below radius 4, so the reduced window does not
  // collapse: radius 5 with a wanted 4 gives 2.
  subsample = std::min(subsample, o.radius < 4 ? 1 : o.radius / 2);
  o.subsample = std::max(subsample, 1);
  std::vector<float> result(input.size(), 0.0f);
  const fast::ConstPlaneF source(input.data(), guide.width, guide.height, guide.width);
  const fast::PlaneF destination{result.data(), guide.width, guide.height, guide.width};
  if (!fast::guided_filter(guide, source, o, destination, error)) return false;
  // The filter's linear fits can overshoot 0..1.
  for (float& v : result) v = clamp_unit(v);
  out = std::move(result);
  return true;
}

bool depth_pipeline(DepthMapData& map, std::int32_t rows, std::int32_t cols, const fast::ConstPlaneF* guide,
                    const PipelineOptions& options, std::vector<float>& out, std::string* error) {
  if (rows < 1 || cols < 1) return platform::refuse(error, "depth pipeline: the target size must be positive");
  if (!normalize(map, options, error)) return false;
  // An invalid guide falls back to bilinear without an error, while a valid one of the wrong size
  // is refused.
  if (guide != nullptr && options.refineEdges && guide->valid()) {
    if (guide->width != cols || guide->height != rows) {
      return platform::refuse(error, "depth pipeline: the guide is not the target size");
    }
    return guided_upsample(map, *guide, options.guided, out, error);
  }
  if (!resample_bilinear(map, rows, cols, out, error)) return false;
  for (float& v : out) v = clamp_unit(v);
  return true;
}

bool apply_orientation(DepthMapData& map, int exifOrientation) {
  if (!map.valid()) return false;
  if (exifOrientation < 2 || exifOrientation > 8) return true;
  const std::int32_t R = map.rows, C = map.cols;
  const bool swap = exifOrientation >= 5;
  const std::int32_t outCols = swap ? R : C;
  std::vector<float> turned(map.samples.size());
  for (std::int32_t r = 0; r < R; ++r) {
    for (std::int32_t c = 0; c < C; ++c) {
      // (tr, tc) is where source sample (r, c) lands. With 2 rows and 3 columns, orientation 6
      // sends (0, 0) to (0, 1), the top right corner of the 3 x 2 result, a clockwise quarter
      // turn.
      std::int32_t tr = r, tc = c;
      switch (exifOrientation) {
        case 2: tc = C - 1 - c; break;
        case 3: tr = R - 1 - r; tc = C - 1 - c; break;
        case 4: tr = R - 1 - r; break;
        case 5: tr = c; tc = r; break;
        case 6: tr = c; tc = R - 1 - r; break;
        case 7: tr = C - 1 - c; tc = R - 1 - r; break;
        default: tr = C - 1 - c; tc = r; break;  // 8
      }
      turned[static_cast<std::size_t>(tr) * outCols + tc] = map.samples[static_cast<std::size_t>(r) * C + c];
    }
  }
  // The sides change only after the loop, together with the samples, so valid() still holds.
  map.samples = std::move(turned);
  if (swap) std::swap(map.rows, map.cols);
  return true;
}

bool rgba_luma(const std::uint8_t* rgba, std::int32_t width, std::int32_t height, std::int64_t rowBytes,
               std::vector<float>& out) {
  if (rgba == nullptr || width < 1 || height < 1 || rowBytes < 4 * static_cast<std::int64_t>(width)) return false;
  // Dividing the weights by 255 here maps bytes straight to 0..1: full green alone gives 0.587.
  constexpr float kR = 0.299f / 255, kG = 0.587f / 255, kB = 0.114f / 255;
  out.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (std::int32_t y = 0; y < height; ++y) {
    const std::uint8_t* p = rgba + y * rowBytes;
    float* row = out.data() + static_cast<std::size_t>(y) * width;
    for (std::int32_t x = 0; x < width; ++x, p += 4) {
      row[x] = std::fma(static_cast<float>(p[2]), kB, std::fma(static_cast<float>(p[0]), kR, p[1] * kG));
    }
  }
  return true;
}

bool to_plane8(const float* values, std::int32_t rows, std::int32_t cols, Plane8& out) {
  if (values == nullptr || rows < 1 || cols < 1) return false;
  // Filled locally and moved at the end, so out is unchanged when allocation fails.
  Plane8 plane = Plane8::allocate(rows, cols, 0);
  if (!plane.has_data()) return false;
  for (std::int32_t y = 0; y < rows; ++y) {
    const float* in = values + static_cast<std::size_t>(y) * cols;
    std::uint8_t* row = plane.row(y);
    for (std::int32_t x = 0; x < cols; ++x) row[x] = static_cast<std::uint8_t>(quantise(in[x], 255.0));
  }
  out = std::move(plane);
  return true;
}

bool to_plane16(const float* values, std::int32_t rows, std::int32_t cols, Plane16& out) {
  if (values == nullptr || rows < 1 || cols < 1) return false;
  Plane16 plane = Plane16::allocate(rows, cols, 0);
  if (!plane.has_data()) return false;
  for (std::int32_t y = 0; y < rows; ++y) {
    const float* in = values + static_cast<std::size_t>(y) * cols;
    std::uint16_t* row = plane.row(y);
    // 0.5 gives 32767.5, stored as 32768.
    for (std::int32_t x = 0; x < cols; ++x) row[x] = quantise(in[x], 65535.0);
  }
  out = std::move(plane);
  return true;
}

// Works in place; zero, negative and non-finite samples turn into NaN holes, which normalize later
// sets to 0.
DepthMapData& to_disparity(DepthMapData& map, float minimum) { return reciprocal(map, minimum, true); }

DepthMapData& to_depth(DepthMapData& map, float minimum) { return reciprocal(map, minimum, false); }

// Leaves isDisparity as it is and suits samples already in 0..1; a 3 would become -2.
void invert(DepthMapData& map) {
  for (float& v : map.samples) {
    if (std::isfinite(v)) v = 1.0f - v;
  }
}

}  // namespace photodoc::depth
