#include "vector-engine/render/filters/premultiplied_kernels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/set_error.h"
#include "platform/worker_pool.h"

namespace svgscene::filters {
namespace {

// A line is `count` positions of `lanes` consecutive bytes; horizontal
// passes run one row at a time (lanes = channels), vertical ones over a
// chunk of columns gathered into a scratch block (lanes = chunk × channels),
// so one line routine serves both and its inner loop runs over lanes.
constexpr int kColumnChunk = 64;

struct BoxPass {
  int left = 0;   // window [i - left, i + right]
  int right = 0;
};

struct BlurPlan {
  int passes = 0;  // 0: axis untouched, 1: Gaussian kernel, 3: boxes
  std::array<BoxPass, 3> boxes{};
  std::vector<std::uint32_t> weights;  // Gaussian: 2 radius + 1 weights summing to 1 << 16
  int radius = 0;
  int reach_left = 0;  // how far the passes together read and spread
  int reach_right = 0;
};

BlurPlan plan_blur(double sigma) {
  BlurPlan plan;
  if (!(sigma > 0.0)) return plan;
  sigma = std::min(sigma, kMaxBlurSigma);
  if (sigma >= 2.0) {
    const int d = static_cast<int>(std::floor(sigma * 3.0 * std::sqrt(2.0 * M_PI) / 4.0 + 0.5));
    plan.passes = 3;
    if (d % 2 == 1) {
      plan.boxes = {BoxPass{d / 2, d / 2}, BoxPass{d / 2, d / 2}, BoxPass{d / 2, d / 2}};
    } else {
      plan.boxes = {BoxPass{d / 2, d / 2 - 1}, BoxPass{d / 2 - 1, d / 2}, BoxPass{d / 2, d / 2}};
    }
    for (const BoxPass& box : plan.boxes) {
      plan.reach_left += box.left;
      plan.reach_right += box.right;
    }
    return plan;
  }
  // Each weight is the Gaussian integrated over its pixel, so small σ keep
  // their full mass; integer weights summing exactly to one keep the pass
  // monotone, which keeps colour at or below alpha.
  const int radius = std::max(1, static_cast<int>(std::ceil(3.0 * sigma)));
  std::vector<double> mass(2 * radius + 1);
  const double scale = 1.0 / (sigma * std::sqrt(2.0));
  double total = 0.0;
  for (int k = -radius; k <= radius; ++k) {
    const double m = 0.5 * (std::erf((k + 0.5) * scale) - std::erf((k - 0.5) * scale));
    mass[k + radius] = m;
    total += m;
  }
  plan.weights.resize(mass.size());
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < mass.size(); ++i) {
    plan.weights[i] = static_cast<std::uint32_t>(std::lround(mass[i] / total * 65536.0));
    sum += plan.weights[i];
  }
  // Rounding leftovers go to the centre tap.
  plan.weights[radius] = plan.weights[radius] + 65536u - sum;
  plan.passes = 1;
  plan.radius = radius;
  plan.reach_left = plan.reach_right = radius;
  return plan;
}

// Running-sum box of width left + right + 1 over the whole line; positions
// beyond it read as zero.
void box_line(const std::uint8_t* in, std::uint8_t* out, int count, int lanes, const BoxPass& box,
              std::uint32_t* sums) {
  // ⌊sum / d + 0.5⌋ through a 32-bit reciprocal, exact while d < 2900.
  const std::uint64_t d = static_cast<std::uint64_t>(box.left + box.right + 1);
  const std::uint64_t mul = ((std::uint64_t{1} << 32) + d - 1) / d;
  std::fill(sums, sums + lanes, 0u);
  for (int j = 0; j <= box.right && j < count; ++j) {
    const std::uint8_t* row = in + static_cast<std::ptrdiff_t>(j) * lanes;
    for (int l = 0; l < lanes; ++l) sums[l] += row[l];
  }
  for (int i = 0; i < count; ++i) {
    std::uint8_t* o = out + static_cast<std::ptrdiff_t>(i) * lanes;
    for (int l = 0; l < lanes; ++l) o[l] = static_cast<std::uint8_t>((sums[l] * mul + (std::uint64_t{1} << 31)) >> 32);
    const int add = i + box.right + 1;
    if (add < count) {
      const std::uint8_t* row = in + static_cast<std::ptrdiff_t>(add) * lanes;
      for (int l = 0; l < lanes; ++l) sums[l] += row[l];
    }
    const int sub = i - box.left;
    if (sub >= 0) {
      const std::uint8_t* row = in + static_cast<std::ptrdiff_t>(sub) * lanes;
      for (int l = 0; l < lanes; ++l) sums[l] -= row[l];
    }
  }
}

// Convolution with the plan's weights for positions [from, to); reads
// [from - radius, to + radius), which the caller keeps inside the line.
void kernel_line(const std::uint8_t* in, std::uint8_t* out, int from, int to, int lanes, const BlurPlan& plan,
                 std::uint32_t* sums) {
  const int taps = 2 * plan.radius + 1;
  for (int i = from; i < to; ++i) {
    std::fill(sums, sums + lanes, 1u << 15);
    for (int k = 0; k < taps; ++k) {
      const std::uint32_t w = plan.weights[k];
      const std::uint8_t* row = in + static_cast<std::ptrdiff_t>(i - plan.radius + k) * lanes;
      for (int l = 0; l < lanes; ++l) sums[l] += w * row[l];
    }
    std::uint8_t* o = out + static_cast<std::ptrdiff_t>(i) * lanes;
    for (int l = 0; l < lanes; ++l) o[l] = static_cast<std::uint8_t>(sums[l] >> 16);
  }
}

// Scratch of one band: the padded line, its ping-pong partner and the sums.
struct LineScratch {
  std::vector<std::uint8_t> a, b;
  std::vector<std::uint32_t> sums;
};

// Blurs one line of `count` positions. `a` must hold the line at offset pad
// (pad = max reach) with zeros around it; the result comes back at the same
// offset of the returned buffer.
const std::uint8_t* blur_padded_line(LineScratch& s, int count, int lanes, const BlurPlan& plan) {
  const int pad = std::max(plan.reach_left, plan.reach_right);
  const int total = count + 2 * pad;
  if (plan.passes == 1) {
    kernel_line(s.a.data(), s.b.data(), pad, pad + count, lanes, plan, s.sums.data());
    return s.b.data();
  }
  std::uint8_t* from = s.a.data();
  std::uint8_t* to = s.b.data();
  for (const BoxPass& box : plan.boxes) {
    box_line(from, to, total, lanes, box, s.sums.data());
    std::swap(from, to);
  }
  return from;
}

void prepare(LineScratch& s, int count, int lanes, const BlurPlan& plan) {
  const int pad = std::max(plan.reach_left, plan.reach_right);
  const std::size_t bytes = static_cast<std::size_t>(count + 2 * pad) * static_cast<std::size_t>(lanes);
  s.a.assign(bytes, 0);
  s.b.assign(bytes, 0);
  s.sums.assign(static_cast<std::size_t>(lanes), 0);
}

void blur_rows(std::uint8_t* pixels, int width, int height, std::ptrdiff_t stride, int channels,
               const BlurPlan& plan) {
  if (plan.passes == 0 || width < 1) return;
  const int pad = std::max(plan.reach_left, plan.reach_right);
  platform::parallel_for(
      0, height,
      [&](int y0, int y1) {
        LineScratch s;
        prepare(s, width, channels, plan);
        const std::size_t line = static_cast<std::size_t>(width) * channels;
        const std::size_t offset = static_cast<std::size_t>(pad) * channels;
        for (int y = y0; y < y1; ++y) {
          std::uint8_t* row = pixels + static_cast<std::ptrdiff_t>(y) * stride;
          std::fill(s.a.begin(), s.a.end(), 0);
          std::memcpy(s.a.data() + offset, row, line);
          const std::uint8_t* result = blur_padded_line(s, width, channels, plan);
          std::memcpy(row, result + offset, line);
        }
      },
      8);
}

void blur_columns(std::uint8_t* pixels, int width, int height, std::ptrdiff_t stride, int channels,
                  const BlurPlan& plan) {
  if (plan.passes == 0 || height < 1) return;
  const int pad = std::max(plan.reach_left, plan.reach_right);
  const int chunks = (width + kColumnChunk - 1) / kColumnChunk;
  platform::parallel_for(0, chunks, [&](int c0, int c1) {
    LineScratch s;
    for (int c = c0; c < c1; ++c) {
      const int x0 = c * kColumnChunk;
      const int cols = std::min(kColumnChunk, width - x0);
      const int lanes = cols * channels;
      prepare(s, height, lanes, plan);
      for (int y = 0; y < height; ++y) {
        std::memcpy(s.a.data() + static_cast<std::size_t>(y + pad) * lanes,
                    pixels + static_cast<std::ptrdiff_t>(y) * stride + static_cast<std::ptrdiff_t>(x0) * channels,
                    static_cast<std::size_t>(lanes));
      }
      const std::uint8_t* result = blur_padded_line(s, height, lanes, plan);
      for (int y = 0; y < height; ++y) {
        std::memcpy(pixels + static_cast<std::ptrdiff_t>(y) * stride + static_cast<std::ptrdiff_t>(x0) * channels,
                    result + static_cast<std::size_t>(y + pad) * lanes, static_cast<std::size_t>(lanes));
      }
    }
  });
}

// Van Herk / Gil-Werman: per block of k = 2r + 1 positions, prefix and
// suffix extremes; each output combines one suffix and one prefix, so the
// cost does not grow with the radius. The line is padded by r positions of
// the operator's identity on each side, which ignores pixels beyond it.
template <bool kDilate>
void morphology_line(std::uint8_t* line, int count, int lanes, int radius, std::vector<std::uint8_t>& padded,
                     std::vector<std::uint8_t>& prefix, std::vector<std::uint8_t>& suffix) {
  const std::uint8_t identity = kDilate ? 0 : 255;
  auto pick = [](std::uint8_t a, std::uint8_t b) { return kDilate ? std::max(a, b) : std::min(a, b); };
  const int k = 2 * radius + 1;
  const int total = count + 2 * radius;
  const int blocks = (total + k - 1) / k;
  const std::size_t bytes = static_cast<std::size_t>(blocks) * k * lanes;
  padded.assign(bytes, identity);
  prefix.resize(bytes);
  suffix.resize(bytes);
  std::memcpy(padded.data() + static_cast<std::size_t>(radius) * lanes, line,
              static_cast<std::size_t>(count) * lanes);
  for (int b = 0; b < blocks; ++b) {
    const std::size_t start = static_cast<std::size_t>(b) * k * lanes;
    std::memcpy(prefix.data() + start, padded.data() + start, static_cast<std::size_t>(lanes));
    for (int i = 1; i < k; ++i) {
      const std::size_t at = start + static_cast<std::size_t>(i) * lanes;
      for (int l = 0; l < lanes; ++l) prefix[at + l] = pick(prefix[at - lanes + l], padded[at + l]);
    }
    const std::size_t last = start + static_cast<std::size_t>(k - 1) * lanes;
    std::memcpy(suffix.data() + last, padded.data() + last, static_cast<std::size_t>(lanes));
    for (int i = k - 2; i >= 0; --i) {
      const std::size_t at = start + static_cast<std::size_t>(i) * lanes;
      for (int l = 0; l < lanes; ++l) suffix[at + l] = pick(suffix[at + lanes + l], padded[at + l]);
    }
  }
  // Output i covers padded positions [i, i + 2r]: the suffix at i and the
  // prefix at i + 2r (the same block's prefix when i starts a block).
  for (int i = 0; i < count; ++i) {
    const std::uint8_t* s = suffix.data() + static_cast<std::size_t>(i) * lanes;
    const std::uint8_t* p = prefix.data() + static_cast<std::size_t>(i + 2 * radius) * lanes;
    std::uint8_t* o = line + static_cast<std::size_t>(i) * lanes;
    for (int l = 0; l < lanes; ++l) o[l] = pick(s[l], p[l]);
  }
}

template <bool kDilate>
void morphology_rows(std::uint8_t* pixels, int width, int height, std::ptrdiff_t stride, int channels, int radius) {
  if (radius < 1 || width < 1) return;
  radius = std::min(radius, width);
  platform::parallel_for(
      0, height,
      [&](int y0, int y1) {
        std::vector<std::uint8_t> padded, prefix, suffix;
        for (int y = y0; y < y1; ++y) {
          morphology_line<kDilate>(pixels + static_cast<std::ptrdiff_t>(y) * stride, width, channels, radius, padded,
                                   prefix, suffix);
        }
      },
      8);
}

template <bool kDilate>
void morphology_columns(std::uint8_t* pixels, int width, int height, std::ptrdiff_t stride, int channels,
                        int radius) {
  if (radius < 1 || height < 1) return;
  radius = std::min(radius, height);
  const int chunks = (width + kColumnChunk - 1) / kColumnChunk;
  platform::parallel_for(0, chunks, [&](int c0, int c1) {
    std::vector<std::uint8_t> block, padded, prefix, suffix;
    for (int c = c0; c < c1; ++c) {
      const int x0 = c * kColumnChunk;
      const int cols = std::min(kColumnChunk, width - x0);
      const std::size_t lanes = static_cast<std::size_t>(cols) * channels;
      block.resize(lanes * static_cast<std::size_t>(height));
      for (int y = 0; y < height; ++y) {
        std::memcpy(block.data() + static_cast<std::size_t>(y) * lanes,
                    pixels + static_cast<std::ptrdiff_t>(y) * stride + static_cast<std::ptrdiff_t>(x0) * channels,
                    lanes);
      }
      morphology_line<kDilate>(block.data(), height, static_cast<int>(lanes), radius, padded, prefix, suffix);
      for (int y = 0; y < height; ++y) {
        std::memcpy(pixels + static_cast<std::ptrdiff_t>(y) * stride + static_cast<std::ptrdiff_t>(x0) * channels,
                    block.data() + static_cast<std::size_t>(y) * lanes, lanes);
      }
    }
  });
}

bool check_view(const std::uint8_t* pixels, int width, int height, std::ptrdiff_t stride, int channels,
                std::string* error) {
  if (width < 0 || height < 0 || (width > 0 && height > 0 && pixels == nullptr) ||
      (height > 1 && stride < static_cast<std::ptrdiff_t>(width) * channels)) {
    platform::set_error(error, "The pixel view is malformed: its rows are shorter than its width.");
    return false;
  }
  return true;
}

bool blur(std::uint8_t* pixels, int width, int height, std::ptrdiff_t stride, int channels, double sigma_x,
          double sigma_y, std::string* error) {
  if (!check_view(pixels, width, height, stride, channels, error)) return false;
  if (width == 0 || height == 0) return true;
  blur_rows(pixels, width, height, stride, channels, plan_blur(sigma_x));
  blur_columns(pixels, width, height, stride, channels, plan_blur(sigma_y));
  return true;
}

bool morph(std::uint8_t* pixels, int width, int height, std::ptrdiff_t stride, int channels, int radius_x,
           int radius_y, MorphologyOperator op, std::string* error) {
  if (!check_view(pixels, width, height, stride, channels, error)) return false;
  if (width == 0 || height == 0) return true;
  if (op == MorphologyOperator::dilate) {
    morphology_rows<true>(pixels, width, height, stride, channels, radius_x);
    morphology_columns<true>(pixels, width, height, stride, channels, radius_y);
  } else {
    morphology_rows<false>(pixels, width, height, stride, channels, radius_x);
    morphology_columns<false>(pixels, width, height, stride, channels, radius_y);
  }
  return true;
}

}  // namespace

bool gaussian_blur(const Argb32View& image, double sigma_x, double sigma_y, std::string* error) {
  return blur(image.pixels, image.width, image.height, image.stride, 4, sigma_x, sigma_y, error);
}

bool gaussian_blur(const A8View& image, double sigma_x, double sigma_y, std::string* error) {
  return blur(image.pixels, image.width, image.height, image.stride, 1, sigma_x, sigma_y, error);
}

bool morphology(const Argb32View& image, int radius_x, int radius_y, MorphologyOperator op, std::string* error) {
  return morph(image.pixels, image.width, image.height, image.stride, 4, radius_x, radius_y, op, error);
}

bool morphology(const A8View& image, int radius_x, int radius_y, MorphologyOperator op, std::string* error) {
  return morph(image.pixels, image.width, image.height, image.stride, 1, radius_x, radius_y, op, error);
}

}  // namespace svgscene::filters
