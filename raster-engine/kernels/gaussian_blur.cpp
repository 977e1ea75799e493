#include "raster-engine/kernels/gaussian_blur.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "platform/worker_pool.h"
#include "raster-engine/compositor/set_error.h"
#include "raster-engine/kernels/gaussian_plan.h"
#include "raster-engine/kernels/kernel_bands.h"
#include "raster-engine/kernels/sample_traits.h"
#include "raster-engine/kernels/vector_clones.h"

namespace photodoc::fast {

namespace {

// The vertical pass reads its columns in runs of kRun (whole cache lines of
// the intermediate) and filters them as strips kStrip wide; the horizontal
// box passes filter kRowLanes rows side by side. Lines of several lanes are
// interleaved: sample k of lane c is at [k * lanes + c].
constexpr std::int32_t kStrip = 16;
constexpr std::int32_t kRun = 4 * kStrip;
constexpr std::int32_t kRowLanes = 8;

// The sampled kernel along one contiguous line of source samples (whole
// numbers, so held exactly as doubles), for the positions radius .. radius +
// count - 1: products and sums in double precision, each result stored as a
// float.
KORVI_VECTOR_CLONES
void sampled_line(const double* line, std::int32_t count, const float* w, std::int32_t radius, float* out) {
  constexpr std::int32_t kBlock = 512;
  double acc[kBlock];
  for (std::int32_t j0 = 0; j0 < count; j0 += kBlock) {
    const std::int32_t n = std::min(kBlock, count - j0);
    const double* centre = line + radius + j0;
    const double w0 = w[0];
    for (std::int32_t j = 0; j < n; ++j) acc[j] = w0 * centre[j];
    for (std::int32_t d = 1; d <= radius; ++d) {
      const double wd = w[d];
      const double* below = centre - d;
      const double* above = centre + d;
      for (std::int32_t j = 0; j < n; ++j) acc[j] += wd * (below[j] + above[j]);
    }
    for (std::int32_t j = 0; j < n; ++j) out[j0 + j] = static_cast<float>(acc[j]);
  }
}

// The sampled kernel down kStrip interleaved lanes for the positions
// radius .. radius + count - 1, in single precision with fused
// multiply-adds; results are written lane-interleaved to out.
KORVI_VECTOR_CLONES
void sampled_strip(const float* block, std::int32_t count, const float* w, std::int32_t radius, float* out) {
  for (std::int32_t r = 0; r < count; ++r) {
    const float* centre = block + static_cast<std::ptrdiff_t>(r + radius) * kStrip;
    float z[kStrip];
    for (std::int32_t c = 0; c < kStrip; ++c) z[c] = w[0] * centre[c];
    for (std::int32_t d = 1; d <= radius; ++d) {
      const float* below = centre - static_cast<std::ptrdiff_t>(d) * kStrip;
      const float* above = centre + static_cast<std::ptrdiff_t>(d) * kStrip;
      const float wd = w[d];
      for (std::int32_t c = 0; c < kStrip; ++c) z[c] = std::fma(wd, below[c] + above[c], z[c]);
    }
    std::copy_n(z, kStrip, out + static_cast<std::ptrdiff_t>(r) * kStrip);
  }
}

// Four lanes as floats (as lines store them, read and written in place)
// and as doubles (as the box passes sum them); each lane computes exactly
// what a scalar loop would.
typedef float Floats4 __attribute__((vector_size(16), aligned(4), may_alias));
typedef double Doubles4 __attribute__((vector_size(32)));
// Built from the four floats: the form the compiler turns into one
// widening load.
#define KORVI_LOAD4(p) (Doubles4{(p)[0], (p)[1], (p)[2], (p)[3]})

// Eight extended box passes over kLanes interleaved lines of `length`
// samples, alternating between x and y so that the result lands back in x.
// Pass p produces the positions p(n + 1) .. length - p(n + 1) - 1 and reads
// only what pass p - 1 produced; after the eighth, support .. length -
// support - 1 are valid. Running sums in double precision, one per lane,
// kept in registers.
template <std::int32_t kLanes>
[[gnu::always_inline]] inline void box_passes(float* x, float* y, std::int32_t length, std::int32_t n, double alpha,
                                              double weight) {
  constexpr std::int32_t kVectors = kLanes / 4;
  float* in = x;
  float* out = y;
  for (std::int32_t p = 1; p <= 8; ++p) {
    const std::int32_t lo = p * (n + 1);
    const std::int32_t hi = length - p * (n + 1);
    Doubles4 s[kVectors] = {};
    for (std::int32_t k = lo - n; k <= lo + n; ++k)
      for (std::int32_t v = 0; v < kVectors; ++v) s[v] += KORVI_LOAD4(in + static_cast<std::ptrdiff_t>(k) * kLanes + 4 * v);
    for (std::int32_t j = lo; j < hi; ++j) {
      const float* far_low = in + static_cast<std::ptrdiff_t>(j - n - 1) * kLanes;
      const float* near_low = in + static_cast<std::ptrdiff_t>(j - n) * kLanes;
      const float* far_high = in + static_cast<std::ptrdiff_t>(j + n + 1) * kLanes;
      float* o = out + static_cast<std::ptrdiff_t>(j) * kLanes;
      for (std::int32_t v = 0; v < kVectors; ++v) {
        const Doubles4 high = KORVI_LOAD4(far_high + 4 * v);
        const Doubles4 edge = KORVI_LOAD4(far_low + 4 * v) + high;
        *reinterpret_cast<Floats4*>(o + 4 * v) = __builtin_convertvector(weight * (s[v] + alpha * edge), Floats4);
        s[v] += high - KORVI_LOAD4(near_low + 4 * v);
      }
    }
    std::swap(in, out);
  }
}

KORVI_VECTOR_CLONES
void box_rows(float* x, float* y, std::int32_t length, std::int32_t n, double alpha, double weight) {
  box_passes<kRowLanes>(x, y, length, n, alpha, weight);
}

KORVI_VECTOR_CLONES
void box_strip(float* x, float* y, std::int32_t length, std::int32_t n, double alpha, double weight) {
  box_passes<kStrip>(x, y, length, n, alpha, weight);
}

// Horizontal results, `step` floats apart, into 8.8 fixed point: 0 at or
// below 0, at most `top`.
template <typename Intermediate>
[[gnu::always_inline]] inline void to_fixed(const float* y, std::ptrdiff_t step, std::int32_t n, std::uint32_t top,
                                            Intermediate* out) {
  // floor of a value at or below 0 clamps to 0 just as the value would.
  const double limit = top;
  auto fixed = [limit](float v) {
    return static_cast<Intermediate>(
        static_cast<std::int32_t>(std::min(std::max(std::floor(static_cast<double>(v) * 256.0 + 0.5), 0.0), limit)));
  };
  if (step == 1) {
    for (std::int32_t j = 0; j < n; ++j) out[j] = fixed(y[j]);
  } else {
    for (std::int32_t j = 0; j < n; ++j) out[j] = fixed(y[j * step]);
  }
}

KORVI_VECTOR_CLONES
void fixed_row(const float* y, std::ptrdiff_t step, std::int32_t n, std::uint32_t top, unsigned short* out) {
  to_fixed(y, step, n, top, out);
}

KORVI_VECTOR_CLONES
void fixed_row(const float* y, std::ptrdiff_t step, std::int32_t n, std::uint32_t top, unsigned int* out) {
  to_fixed(y, step, n, top, out);
}

// A run of kRun columns of horizontal results, scaled back to sample units,
// into kRun / kStrip strips of `count` rows each; columns past `width` are 0.
template <typename Intermediate>
[[gnu::always_inline]] inline void load_run(const Intermediate* t, std::ptrdiff_t t_stride, const std::int32_t* rows,
                                            std::int32_t count, std::int32_t width, float* strips) {
  constexpr float kScale = 1.0f / 256;
  const std::ptrdiff_t strip_size = static_cast<std::ptrdiff_t>(count) * kStrip;
  constexpr std::int32_t kAhead = 8;  // rows lie far apart: fetch them early
  for (std::int32_t k = 0; k < count; ++k) {
    const Intermediate* in = t + rows[k] * t_stride;
    if (k + kAhead < count) {
      const Intermediate* next = t + rows[k + kAhead] * t_stride;
      for (std::int32_t c = 0; c < width; c += 64 / static_cast<std::int32_t>(sizeof(Intermediate)))
        __builtin_prefetch(next + c);
    }
    float v[kRun] = {};
    if (width == kRun) {
      for (std::int32_t c = 0; c < kRun; ++c) v[c] = static_cast<float>(in[c]) * kScale;
    } else {
      for (std::int32_t c = 0; c < width; ++c) v[c] = static_cast<float>(in[c]) * kScale;
    }
    for (std::int32_t s = 0; s < kRun / kStrip; ++s)
      std::copy_n(v + s * kStrip, kStrip, strips + s * strip_size + static_cast<std::ptrdiff_t>(k) * kStrip);
  }
}

KORVI_VECTOR_CLONES
void run_in(const unsigned short* t, std::ptrdiff_t t_stride, const std::int32_t* rows, std::int32_t count,
            std::int32_t width, float* strips) {
  load_run(t, t_stride, rows, count, width, strips);
}

KORVI_VECTOR_CLONES
void run_in(const unsigned int* t, std::ptrdiff_t t_stride, const std::int32_t* rows, std::int32_t count,
            std::int32_t width, float* strips) {
  load_run(t, t_stride, rows, count, width, strips);
}

// Strip results rounded into destination rows: 0 at or below -0.5, at most top.
template <typename Sample>
[[gnu::always_inline]] inline void store_strip(const float* z, std::int32_t count, std::int32_t width,
                                               double top, Sample* out, std::ptrdiff_t stride) {
  for (std::int32_t r = 0; r < count; ++r) {
    const float* zr = z + static_cast<std::ptrdiff_t>(r) * kStrip;
    Sample* o = out + r * stride;
    Sample v[kStrip];
    for (std::int32_t c = 0; c < kStrip; ++c)
      v[c] = static_cast<Sample>(
          static_cast<std::int32_t>(std::min(std::max(std::floor(static_cast<double>(zr[c]) + 0.5), 0.0), top)));
    std::copy_n(v, width, o);
  }
}

KORVI_VECTOR_CLONES
void strip_out(const float* z, std::int32_t count, std::int32_t width, std::uint8_t* out, std::ptrdiff_t stride) {
  store_strip(z, count, width, 255.0, out, stride);
}

KORVI_VECTOR_CLONES
void strip_out(const float* z, std::int32_t count, std::int32_t width, std::uint16_t* out, std::ptrdiff_t stride) {
  store_strip(z, count, width, 65535.0, out, stride);
}

// One extended box pass (as box_passes makes each of its eight) down kStrip
// interleaved lanes, for the outputs from .. to - 1 only: `in` holds the
// pass's input from position `in_first` on, `out` receives output `from`
// first. `start`: `from` is the pass's first output and its running sums
// start there; otherwise they continue from `sums`, which keeps them for the
// next call. Each output is computed exactly as box_passes computes it.
KORVI_VECTOR_CLONES
void box_strip_pass(const float* in, std::int32_t in_first, std::int32_t from, std::int32_t to, bool start,
                    std::int32_t n, double alpha, double weight, double* sums, float* out) {
  constexpr std::int32_t kVectors = kStrip / 4;
  auto at = [&](std::int32_t k) { return in + static_cast<std::ptrdiff_t>(k - in_first) * kStrip; };
  Doubles4 s[kVectors] = {};
  if (start) {
    for (std::int32_t k = from - n; k <= from + n; ++k)
      for (std::int32_t v = 0; v < kVectors; ++v) s[v] += KORVI_LOAD4(at(k) + 4 * v);
  } else {
    std::memcpy(s, sums, sizeof s);
  }
  for (std::int32_t j = from; j < to; ++j) {
    const float* far_low = at(j - n - 1);
    const float* near_low = at(j - n);
    const float* far_high = at(j + n + 1);
    float* o = out + static_cast<std::ptrdiff_t>(j - from) * kStrip;
    for (std::int32_t v = 0; v < kVectors; ++v) {
      const Doubles4 high = KORVI_LOAD4(far_high + 4 * v);
      const Doubles4 edge = KORVI_LOAD4(far_low + 4 * v) + high;
      *reinterpret_cast<Floats4*>(o + 4 * v) = __builtin_convertvector(weight * (s[v] + alpha * edge), Floats4);
      s[v] += high - KORVI_LOAD4(near_low + 4 * v);
    }
  }
  std::memcpy(sums, s, sizeof s);
}

// Samples of `count` rows of intermediate results (row k at rows[k] of
// `t`), kStrip columns from `t` on (`width` of them real, the rest 0),
// scaled back to sample units as load_run scales them.
template <typename Intermediate>
[[gnu::always_inline]] inline void load_strip(const Intermediate* t, std::ptrdiff_t t_stride, const std::int32_t* rows,
                                              std::int32_t count, std::int32_t width, float* strip) {
  constexpr float kScale = 1.0f / 256;
  for (std::int32_t k = 0; k < count; ++k) {
    const Intermediate* in = t + rows[k] * t_stride;
    float* o = strip + static_cast<std::ptrdiff_t>(k) * kStrip;
    if (width == kStrip) {
      for (std::int32_t c = 0; c < kStrip; ++c) o[c] = static_cast<float>(in[c]) * kScale;
    } else {
      for (std::int32_t c = 0; c < kStrip; ++c) o[c] = c < width ? static_cast<float>(in[c]) * kScale : 0.0f;
    }
  }
}

KORVI_VECTOR_CLONES
void strip_in(const unsigned short* t, std::ptrdiff_t t_stride, const std::int32_t* rows, std::int32_t count,
              std::int32_t width, float* strip) {
  load_strip(t, t_stride, rows, count, width, strip);
}

KORVI_VECTOR_CLONES
void strip_in(const unsigned int* t, std::ptrdiff_t t_stride, const std::int32_t* rows, std::int32_t count,
              std::int32_t width, float* strip) {
  load_strip(t, t_stride, rows, count, width, strip);
}

#undef KORVI_LOAD4

// Intermediate rows per block of the banded blur. Each block ends in a wait
// for every worker, and on a busy machine a worker put off by the scheduler
// holds that wait: fewer, taller blocks keep a 24 MP blur at a handful of
// waits per plane, while the two blocks in flight stay small beside the
// plane.
constexpr std::int32_t kBlockRows = 1024;

template <typename View, typename Intermediate>
struct Blur {
  using Sample = typename SampleTraits<View>::Sample;
  static constexpr std::uint32_t kTop = static_cast<std::uint32_t>(SampleTraits<View>::kFull) * 256;

  const View& source;
  const View& destination;
  const IRect& rect;
  const GaussianPlan& plan;
  std::int32_t support;
  std::int32_t first_row;  // source row of intermediate row 0
  std::int32_t last_row;   // one past the source row of the last intermediate row
  std::atomic<bool>& ok;
  // Vertical position k (rect.top - support + k in source rows) reads
  // intermediate row rows[k]: the source edges repeat beyond the plane.
  std::vector<std::int32_t> rows;

  std::int32_t width() const { return rect.width(); }
  std::int32_t length() const { return rect.height() + 2 * support; }

  // Source row `row` over columns rect.left - support .. rect.right + support - 1,
  // edges repeated beyond the plane, into `line` at lane `lane` of `lanes`.
  template <typename Value>
  void load_line(std::int32_t row, Value* line, std::int32_t lane, std::int32_t lanes) const {
    const Sample* in = source.row(row);
    const std::int32_t length = width() + 2 * support;
    const std::int32_t start = rect.left - support;
    const std::int32_t first = std::min(std::max(0, -start), length);         // positions before column 0
    const std::int32_t end = std::max(first, std::min(length, source.cols - start));  // positions up to the last column
    Value* out = line + lane;
    const Value left = in[0], right = in[source.cols - 1];
    for (std::int32_t k = 0; k < first; ++k) out[static_cast<std::ptrdiff_t>(k) * lanes] = left;
    const Sample* from = in + start;
    for (std::int32_t k = first; k < end; ++k) out[static_cast<std::ptrdiff_t>(k) * lanes] = from[k];
    for (std::int32_t k = end; k < length; ++k) out[static_cast<std::ptrdiff_t>(k) * lanes] = right;
  }

  // Intermediate rows [top, bottom) into `out`, whose row 0 is intermediate row `out_top`.
  void horizontal(std::int32_t top, std::int32_t bottom, Intermediate* out, std::int32_t out_top) const {
    const std::int32_t w = width();
    const std::int32_t length = w + 2 * support;
    auto out_row = [&](std::int32_t i) { return out + static_cast<std::ptrdiff_t>(i - out_top) * w; };
    if (plan.direct) {
      std::vector<double> line;
      std::vector<float> result;
      try {
        line.resize(static_cast<std::size_t>(length));
        result.resize(static_cast<std::size_t>(w));
      } catch (const std::bad_alloc&) {
        ok.store(false, std::memory_order_relaxed);
        return;
      }
      for (std::int32_t i = top; i < bottom; ++i) {
        load_line(first_row + i, line.data(), 0, 1);
        sampled_line(line.data(), w, plan.weights.data(), plan.radius, result.data());
        fixed_row(result.data(), 1, w, kTop, out_row(i));
      }
      return;
    }
    std::vector<float> x, y;
    try {
      x.resize(static_cast<std::size_t>(length) * kRowLanes);
      y.resize(x.size());
    } catch (const std::bad_alloc&) {
      ok.store(false, std::memory_order_relaxed);
      return;
    }
    for (std::int32_t i0 = top; i0 < bottom; i0 += kRowLanes) {
      const std::int32_t count = std::min(kRowLanes, bottom - i0);
      // Spare lanes repeat the group's last row; their results are dropped.
      for (std::int32_t lane = 0; lane < kRowLanes; ++lane)
        load_line(first_row + i0 + std::min(lane, count - 1), x.data(), lane, kRowLanes);
      box_rows(x.data(), y.data(), length, plan.box_radius, plan.alpha, plan.box_weight);
      for (std::int32_t lane = 0; lane < count; ++lane)
        fixed_row(x.data() + static_cast<std::ptrdiff_t>(support) * kRowLanes + lane, kRowLanes, w, kTop,
                  out_row(i0 + lane));
    }
  }

  // The whole vertical pass of destination columns [columns.top,
  // columns.bottom) (the band area is transposed) over a full-frame
  // intermediate `inter`.
  void vertical_whole(const IRect& columns, const Intermediate* inter) const {
    const std::int32_t h = rect.height();
    const std::ptrdiff_t strip_size = static_cast<std::ptrdiff_t>(length()) * kStrip;
    std::vector<float> strips, other;
    try {
      strips.resize(static_cast<std::size_t>(strip_size) * (kRun / kStrip));
      other.resize(plan.direct ? static_cast<std::size_t>(h) * kStrip : static_cast<std::size_t>(strip_size));
    } catch (const std::bad_alloc&) {
      ok.store(false, std::memory_order_relaxed);
      return;
    }
    for (std::int32_t r0 = columns.top; r0 < columns.bottom; r0 += kRun) {
      run_in(inter + r0, width(), rows.data(), length(), std::min(kRun, columns.bottom - r0), strips.data());
      for (std::int32_t c0 = r0; c0 < std::min(r0 + kRun, columns.bottom); c0 += kStrip) {
        float* block = strips.data() + (c0 - r0) / kStrip * strip_size;
        const float* result = nullptr;
        if (plan.direct) {
          sampled_strip(block, h, plan.weights.data(), plan.radius, other.data());
          result = other.data();
        } else {
          box_strip(block, other.data(), length(), plan.box_radius, plan.alpha, plan.box_weight);
          result = block + static_cast<std::ptrdiff_t>(support) * kStrip;
        }
        strip_out(result, h, std::min(kStrip, columns.bottom - c0), destination.row(0) + c0, destination.stride);
      }
    }
  }

  // --- the banded blur --------------------------------------------------
  // The vertical pass goes down every column a block of intermediate rows
  // at a time, each column's passes carrying their running sums and the
  // inputs they still need from block to block, so that every output is
  // the same as the whole-frame pass makes it.

  std::int32_t passes() const { return plan.direct ? 1 : 8; }
  std::int32_t reach() const { return plan.direct ? plan.radius : plan.box_radius; }
  // Inputs a pass keeps for its next outputs.
  std::int32_t carry() const { return plan.direct ? 2 * plan.radius : 2 * plan.box_radius + 2; }
  // First input and first output position of pass p (0-based), and one past its last output.
  std::int32_t input_start(std::int32_t p) const { return plan.direct ? 0 : p * (plan.box_radius + 1); }
  std::int32_t output_start(std::int32_t p) const {
    return plan.direct ? plan.radius : (p + 1) * (plan.box_radius + 1);
  }
  std::int32_t output_end(std::int32_t p) const { return length() - output_start(p); }

  // What every column does with one block, the same for all of them.
  struct PassStep {
    std::int32_t in_from = 0, in_to = 0;    // inputs arriving
    std::int32_t kept = 0;                  // inputs carried from earlier blocks, just before in_from
    std::int32_t out_from = 0, out_to = 0;  // outputs made
  };
  struct BlockStep {
    std::int32_t block_top = 0;  // intermediate row of the block's row 0
    std::int32_t k_from = 0, k_to = 0;  // vertical positions whose rows lie in the block
    std::vector<std::int32_t> local;    // their rows, counted from block_top
    std::vector<PassStep> steps;
  };

  std::vector<BlockStep> plan_blocks(std::int32_t block_rows) const {
    std::vector<BlockStep> blocks;
    const std::int32_t total = last_row - first_row;
    std::vector<std::int32_t> next(static_cast<std::size_t>(passes()));
    std::vector<std::int32_t> received(static_cast<std::size_t>(passes()));
    for (std::int32_t p = 0; p < passes(); ++p) {
      next[static_cast<std::size_t>(p)] = output_start(p);
      received[static_cast<std::size_t>(p)] = input_start(p);
    }
    std::int32_t k = 0;
    for (std::int32_t top = 0; top < total; top += block_rows) {
      const std::int32_t bottom = std::min(total, top + block_rows);
      BlockStep block;
      block.block_top = top;
      block.k_from = k;
      while (k < length() && rows[static_cast<std::size_t>(k)] < bottom) {
        block.local.push_back(rows[static_cast<std::size_t>(k)] - top);
        ++k;
      }
      block.k_to = k;
      std::int32_t in_from = block.k_from, in_to = block.k_to;
      for (std::int32_t p = 0; p < passes(); ++p) {
        const auto i = static_cast<std::size_t>(p);
        PassStep step;
        step.in_from = in_from;
        step.in_to = in_to;
        step.kept = std::min(carry(), in_from - input_start(p));
        step.out_from = next[i];
        step.out_to = std::max(next[i], std::min(output_end(p), in_to - reach() - (plan.direct ? 0 : 1)));
        next[i] = step.out_to;
        received[i] = in_to;
        in_from = step.out_from;
        in_to = step.out_to;
        block.steps.push_back(step);
      }
      blocks.push_back(std::move(block));
    }
    return blocks;
  }

  // Per column strip: the inputs each pass carries (carry() positions of
  // kStrip lanes) and the box passes' running sums.
  struct StripState {
    std::vector<float> kept;
    std::vector<double> sums;
  };

  // One strip (kStrip destination columns from `c0`) through one block whose
  // intermediate rows start at `inter` (row block.block_top); `a` and `b`
  // are work buffers of room() floats.
  void vertical_strip(const BlockStep& block, const Intermediate* inter, std::int32_t c0, float* kept, double* sums,
                      float* a, float* b) const {
    const std::int32_t lanes = std::min(kStrip, width() - c0);
    const std::int32_t c = carry();
    const std::ptrdiff_t pass_kept = static_cast<std::ptrdiff_t>(c) * kStrip;
    const std::int32_t count = block.k_to - block.k_from;
    if (count > 0) strip_in(inter + c0, width(), block.local.data(), count, lanes, a + pass_kept);
    for (std::int32_t p = 0; p < passes(); ++p) {
      const PassStep& step = block.steps[static_cast<std::size_t>(p)];
      float* pass_carry = kept + p * pass_kept;
      // The carried inputs go just before the new ones.
      float* span = a + static_cast<std::ptrdiff_t>(c - step.kept) * kStrip;
      std::copy_n(pass_carry + static_cast<std::ptrdiff_t>(c - step.kept) * kStrip,
                  static_cast<std::ptrdiff_t>(step.kept) * kStrip, span);
      const std::int32_t span_first = step.in_from - step.kept;
      if (step.out_to > step.out_from) {
        float* out = b + pass_kept;
        if (plan.direct) {
          sampled_strip(span + static_cast<std::ptrdiff_t>(step.out_from - plan.radius - span_first) * kStrip,
                        step.out_to - step.out_from, plan.weights.data(), plan.radius, out);
        } else {
          box_strip_pass(span, span_first, step.out_from, step.out_to, step.out_from == output_start(p),
                         plan.box_radius, plan.alpha, plan.box_weight, sums + p * kStrip, out);
        }
      }
      // Keep the last inputs for the next block, right-aligned.
      const std::int32_t keep = std::min(c, step.in_to - input_start(p));
      std::copy_n(span + static_cast<std::ptrdiff_t>(step.in_to - keep - span_first) * kStrip,
                  static_cast<std::ptrdiff_t>(keep) * kStrip,
                  pass_carry + static_cast<std::ptrdiff_t>(c - keep) * kStrip);
      std::swap(a, b);
    }
    const PassStep& last = block.steps.back();
    if (last.out_to > last.out_from)
      strip_out(a + pass_kept, last.out_to - last.out_from, lanes,
                destination.row(last.out_from - support) + c0, destination.stride);
  }

  // Work buffer floats for the largest block.
  std::size_t room(const std::vector<BlockStep>& blocks) const {
    std::int32_t most = 0;
    for (const BlockStep& block : blocks) most = std::max(most, block.k_to - block.k_from);
    return static_cast<std::size_t>(carry() + most) * kStrip;
  }

  // Runs the blur block by block: the horizontal pass of block b + 1 and
  // the vertical pass of block b share one band loop, so the two blocks in
  // flight are all the intermediate there is.
  bool banded() const {
    const std::vector<BlockStep> blocks = plan_blocks(kBlockRows);
    const std::int32_t strips = (width() + kStrip - 1) / kStrip;
    const std::size_t per_strip_kept = static_cast<std::size_t>(passes()) * carry() * kStrip;
    const std::size_t per_block = static_cast<std::size_t>(kBlockRows) * static_cast<std::size_t>(width());
    std::vector<float> kept;
    std::vector<double> sums;
    std::vector<Intermediate> inter;
    try {
      kept.resize(static_cast<std::size_t>(strips) * per_strip_kept);
      sums.resize(static_cast<std::size_t>(strips) * static_cast<std::size_t>(passes()) * kStrip);
      inter.resize(2 * per_block);
    } catch (const std::bad_alloc&) {
      return false;
    }
    const std::size_t work = room(blocks);
    // A vertical task is kRun / kStrip strips, a horizontal one kRowLanes rows.
    constexpr std::int32_t kStripsPerTask = kRun / kStrip;
    const std::int32_t vertical_tasks = (strips + kStripsPerTask - 1) / kStripsPerTask;
    const std::int32_t total_rows = last_row - first_row;
    auto horizontal_tasks = [&](std::size_t b) {
      if (b >= blocks.size()) return 0;
      const std::int32_t top = blocks[b].block_top;
      return (std::min(total_rows, top + kBlockRows) - top + kRowLanes - 1) / kRowLanes;
    };
    auto block_buffer = [&](std::size_t b) { return inter.data() + (b % 2) * per_block; };
    auto run_horizontal = [&](std::size_t b, std::int32_t task) {
      const std::int32_t top = blocks[b].block_top;
      const std::int32_t from = top + task * kRowLanes;
      const std::int32_t to = std::min({total_rows, top + kBlockRows, from + kRowLanes});
      horizontal(from, to, block_buffer(b), top);
    };
    platform::parallel_for(0, horizontal_tasks(0), [&](int first, int last) {
      for (int t = first; t < last; ++t) run_horizontal(0, t);
    });
    for (std::size_t b = 0; b < blocks.size() && ok; ++b) {
      const std::int32_t later = horizontal_tasks(b + 1);
      platform::parallel_for(0, vertical_tasks + later, [&](int first, int last) {
        std::vector<float> work_a, work_b;
        for (int t = first; t < last; ++t) {
          if (t >= vertical_tasks) {
            run_horizontal(b + 1, t - vertical_tasks);
            continue;
          }
          if (work_a.empty()) {
            try {
              work_a.resize(work);
              work_b.resize(work);
            } catch (const std::bad_alloc&) {
              ok.store(false, std::memory_order_relaxed);
              return;
            }
          }
          for (std::int32_t q = t * kStripsPerTask; q < std::min(strips, (t + 1) * kStripsPerTask); ++q)
            vertical_strip(blocks[b], block_buffer(b), q * kStrip, kept.data() + q * per_strip_kept,
                           sums.data() + static_cast<std::size_t>(q) * passes() * kStrip, work_a.data(),
                           work_b.data());
        }
      });
    }
    return true;
  }

  // The banded blur holds, per column, what every pass carries; for very
  // wide box passes that outweighs a whole-frame intermediate.
  bool banded_pays() const {
    const std::uint64_t carried = static_cast<std::uint64_t>(passes()) * (carry() * sizeof(float) + sizeof(double));
    return carried < static_cast<std::uint64_t>(last_row - first_row) * sizeof(Intermediate);
  }

  // Both passes over the whole frame, the intermediate held whole.
  bool whole_frame() const {
    const std::int32_t total = std::max(1, last_row - first_row);
    std::unique_ptr<Intermediate[]> inter(
        new (std::nothrow) Intermediate[static_cast<std::size_t>(total) * static_cast<std::size_t>(width())]);
    if (!inter) return false;
    platform::parallel_for(0, total, [&](int first, int last) { horizontal(first, last, inter.get(), 0); },
                           kRowLanes);
    const std::int32_t runs = (width() + kRun - 1) / kRun;
    if (ok)
      platform::parallel_for(0, runs, [&](int first, int last) {
        vertical_whole({first * kRun, 0, std::min(width(), last * kRun), rect.height()}, inter.get());
      });
    return true;
  }
};

}  // namespace

template <typename View, typename Intermediate>
bool gaussian_blur_impl(const View& source, const View& destination, const IRect& rect, double sigma,
                        std::string* error) {
  if (!check_views(source, destination, rect, error)) return false;
  if (!(sigma == 0 || (std::isfinite(sigma) && sigma > 0))) {
    set_error(error, "the Gaussian radius must be 0…1000 px");
    return false;
  }
  const GaussianPlan plan = gaussian_plan(sigma);
  const std::int32_t support = plan.support;
  if (support < 1) {
    const View from{source.row(rect.top) + rect.left, rect.width(), rect.height(), source.stride};
    copy_rows(from, destination, rect.height(), rect.width());
    return true;
  }
  const std::int32_t first_row = std::max(0, rect.top - support);
  const std::int32_t last_row = std::max(first_row + 1, std::min(source.rows, rect.bottom + support));
  std::atomic<bool> ok{true};
  Blur<View, Intermediate> blur{source, destination, rect, plan, support, first_row, last_row, ok, {}};
  try {
    blur.rows.resize(static_cast<std::size_t>(blur.length()));
  } catch (const std::bad_alloc&) {
    set_error(error, "could not allocate the Gaussian scratch buffers");
    return false;
  }
  for (std::int32_t k = 0; k < blur.length(); ++k)
    blur.rows[static_cast<std::size_t>(k)] = std::clamp(rect.top - support + k, first_row, last_row - 1) - first_row;
  const bool allocated = blur.banded_pays() ? blur.banded() : blur.whole_frame();
  if (!allocated || !ok) {
    set_error(error, "could not allocate the Gaussian scratch buffers");
    return false;
  }
  return true;
}

template bool gaussian_blur_impl<View8, unsigned short>(const View8&, const View8&, const IRect&, double,
                                                       std::string*);
template bool gaussian_blur_impl<View16, unsigned int>(const View16&, const View16&, const IRect&, double,
                                                      std::string*);

bool run_kernel_sigma(const View8& source, const View8& destination, const IRect& rect, double sigma,
                      std::string* error) {
  return gaussian_blur_impl<View8, unsigned short>(source, destination, rect, sigma, error);
}

bool run_kernel_sigma(const View16& source, const View16& destination, const IRect& rect, double sigma,
                      std::string* error) {
  return gaussian_blur_impl<View16, unsigned int>(source, destination, rect, sigma, error);
}

}  // namespace photodoc::fast
