/*
 * Grows or shrinks the bright areas of a plane by chaining one-dimensional running extremes over a
 * padded working copy. The source is first widened by the radius with repeated edge samples, then
 * rows, columns, both diagonals and a small cross are processed in place, and the centre is copied
 * out. All line passes share one routine, whose cost per sample does not grow with the reach, and
 * the operation is a template parameter that supplies the comparison and its neutral value. The
 * reaches of the passes have to add up to the radius, which is also the width of the padding.
 */
#include "raster-engine/kernels/alternating_min_max.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "raster-engine/compositor/set_error.h"
#include "raster-engine/kernels/kernel_bands.h"

namespace photodoc::fast {

namespace {

// The neutral value never wins a pick against a real sample, so padding filled with it cannot
// alter a result.
struct Max {
  static constexpr std::uint8_t neutral = 0;
  static std::uint8_t pick(std::uint8_t a, std::uint8_t b) { return a > b ? a : b; }
};
struct Min {
  static constexpr std::uint8_t neutral = 255;
  static std::uint8_t pick(std::uint8_t a, std::uint8_t b) { return a < b ? a : b; }
};

// One band's line scratch, reused for every line it passes.
struct LineScratch {
  std::vector<std::uint8_t> gathered, padded, forward, backward;
};

// Splits the padded line into blocks of b = 2h + 1, the window's length. A window then touches at
// most two blocks, so its extreme is one pick between a running extreme taken backward to its
// block's start and one taken forward up to its end. The input is copied before `out` is written,
// so the two may be the same buffer.
template <typename Op>
void vhgw_line(const std::uint8_t* x, std::int32_t n, std::int32_t h, std::uint8_t* out, LineScratch& s) {
  if (h <= 0) {
    std::memmove(out, x, static_cast<std::size_t>(n));
    return;
  }
  const std::int32_t b = 2 * h + 1;
  // This is n + 2h rounded up to whole blocks. For n = 5 and h = 1, b is 3 and the 7 padded
  // samples become 9.
  const std::int32_t length = b * ((n + 4 * h) / b);
  s.padded.assign(static_cast<std::size_t>(length), Op::neutral);
  std::copy_n(x, n, s.padded.begin() + h);
  s.forward.resize(static_cast<std::size_t>(length));
  s.backward.resize(static_cast<std::size_t>(length));
  const std::uint8_t* y = s.padded.data();
  std::uint8_t* g = s.forward.data();
  std::uint8_t* k = s.backward.data();
  for (std::int32_t start = 0; start < length; start += b) {
    g[start] = y[start];
    for (std::int32_t i = start + 1; i < start + b; ++i) g[i] = Op::pick(g[i - 1], y[i]);
    const std::int32_t end = start + b - 1;
    k[end] = y[end];
    for (std::int32_t i = end - 1; i >= start; --i) k[i] = Op::pick(k[i + 1], y[i]);
  }
  // Output i covers y[i .. i + 2h]. With h = 1, output 1 takes k[1] for y[1] and y[2], and g[3]
  // for y[3]. A window that is exactly one block is counted twice, which does no harm to a minimum
  // or maximum.
  for (std::int32_t i = 0; i < n; ++i) out[i] = Op::pick(k[i], g[i + 2 * h]);
}

template <typename Op>
void alternating(Plane8& p, std::int32_t h) {
  parallel_bands({0, 0, p.rows, p.cols}, 0, [&](const IRect& band) {
    LineScratch scratch;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(p.cols));
    for (std::int32_t r = band.top; r < band.bottom; ++r) {
      vhgw_line<Op>(p.row(r), p.cols, h, out.data(), scratch);
      std::copy(out.begin(), out.end(), p.row(r));
    }
  });
}

// Every line of one direction: row step 1, column step 0 (columns), +1
// (down and right) or -1 (down and left).
template <typename Op>
void vhgw_direction(Plane8& p, std::int32_t h, std::int32_t col_step) {
  // Each sample lies on exactly one line of a direction, so bands can rewrite the plane in place
  // without touching each other's samples.
  std::vector<std::pair<std::int32_t, std::int32_t>> starts;
  if (col_step == 0) {
    for (std::int32_t c = 0; c < p.cols; ++c) starts.emplace_back(0, c);
  } else if (col_step > 0) {
    for (std::int32_t c = p.cols - 1; c >= 0; --c) starts.emplace_back(0, c);
    // Starts at row 1 because the corner's line is already listed from the top row; listing it
    // twice would process it twice.
    for (std::int32_t r = 1; r < p.rows; ++r) starts.emplace_back(r, 0);
  } else {
    for (std::int32_t c = 0; c < p.cols; ++c) starts.emplace_back(0, c);
    for (std::int32_t r = 1; r < p.rows; ++r) starts.emplace_back(r, p.cols - 1);
  }
  parallel_bands({0, 0, static_cast<std::int32_t>(starts.size()), 1}, 0, [&](const IRect& band) {
    LineScratch scratch;
    std::vector<std::uint8_t> out;
    for (std::int32_t i = band.top; i < band.bottom; ++i) {
      auto [r, c] = starts[static_cast<std::size_t>(i)];
      scratch.gathered.clear();
      for (std::int32_t rr = r, cc = c; rr < p.rows && cc >= 0 && cc < p.cols; ++rr, cc += col_step)
        scratch.gathered.push_back(p.row(rr)[cc]);
      const std::int32_t n = static_cast<std::int32_t>(scratch.gathered.size());
      out.resize(static_cast<std::size_t>(n));
      vhgw_line<Op>(scratch.gathered.data(), n, h, out.data(), scratch);
      for (std::int32_t k = 0; k < n; ++k) p.row(r + k)[c + k * col_step] = out[static_cast<std::size_t>(k)];
    }
  });
}

template <typename Op>
bool cross_pass(Plane8& p) {
  // The cross reads the rows above and below, which may already be overwritten or belong to
  // another band, so it reads from an untouched copy. At the plane's edges a missing neighbour is
  // replaced by the sample itself.
  const Plane8 copy = p.clone();
  if (!copy.has_data()) return false;
  parallel_bands({0, 0, p.rows, p.cols}, 1, [&](const IRect& band) {
    for (std::int32_t r = band.top; r < band.bottom; ++r) {
      const std::uint8_t* here = copy.row(r);
      const std::uint8_t* above = copy.row(r > 0 ? r - 1 : r);
      const std::uint8_t* below = copy.row(r + 1 < p.rows ? r + 1 : r);
      std::uint8_t* out = p.row(r);
      for (std::int32_t c = 0; c < p.cols; ++c) {
        std::uint8_t v = Op::pick(here[c], Op::pick(above[c], below[c]));
        v = Op::pick(v, here[c > 0 ? c - 1 : c]);
        out[c] = Op::pick(v, here[c + 1 < p.cols ? c + 1 : c]);
      }
    }
  });
  return true;
}

template <typename Op>
bool run(const Plane8& src, std::int32_t radius, Plane8& dst, std::string* error) {
  const std::int32_t r = radius;
  // Summed in 64 bits so that a huge radius is refused below instead of overflowing.
  const std::int64_t rows = static_cast<std::int64_t>(src.rows) + 2 * static_cast<std::int64_t>(r);
  const std::int64_t cols = static_cast<std::int64_t>(src.cols) + 2 * static_cast<std::int64_t>(r);
  if (rows > 1 << 30 || cols > 1 << 30) return refuse(error, "min/max: allocation failed");
  Plane8 padded = Plane8::allocate(static_cast<std::int32_t>(rows), static_cast<std::int32_t>(cols), 0);
  // `dst` is replaced before `src` is read, so they must be different planes.
  dst = Plane8::allocate(src.rows, src.cols, 0);
  if (!padded.has_data() || !dst.has_data()) return refuse(error, "min/max: allocation failed");
  parallel_bands({0, 0, padded.rows, padded.cols}, 0, [&](const IRect& band) {
    for (std::int32_t i = band.top; i < band.bottom; ++i) {
      const std::uint8_t* s = src.row(std::clamp(i - r, 0, src.rows - 1));
      std::uint8_t* d = padded.row(i);
      std::memset(d, s[0], static_cast<std::size_t>(r));
      std::memcpy(d + r, s, static_cast<std::size_t>(src.cols));
      std::memset(d + r + src.cols, s[src.cols - 1], static_cast<std::size_t>(r));
    }
  });
  // The reaches along an axis sum to r: h from the straight pass, d from each diagonal pass and 1
  // from the cross. For r = 7 that is 4 + 1 + 1 + 1, and for r = 8 it is 4 + 2 + 2 with no cross.
  const std::int32_t h = (r + 1) / 2;
  alternating<Op>(padded, h);
  vhgw_direction<Op>(padded, h, 0);
  if (r >= 4) {
    const std::int32_t d = r / 4;
    vhgw_direction<Op>(padded, d, +1);
    vhgw_direction<Op>(padded, d, -1);
  }
  if ((r & 2) != 0 && !cross_pass<Op>(padded)) return refuse(error, "min/max: allocation failed");
  // A centre sample depends on padded samples at most r away, so the cut-off at the padded plane's
  // own border never reaches it.
  for (std::int32_t i = 0; i < src.rows; ++i) std::memcpy(dst.row(i), padded.row(i + r) + r, static_cast<std::size_t>(src.cols));
  return true;
}

}  // namespace

void vhgw_line_max(const std::uint8_t* line, std::int32_t n, std::int32_t h, std::uint8_t* out) {
  LineScratch scratch;
  vhgw_line<Max>(line, n, h, out, scratch);
}

void vhgw_line_min(const std::uint8_t* line, std::int32_t n, std::int32_t h, std::uint8_t* out) {
  LineScratch scratch;
  vhgw_line<Min>(line, n, h, out, scratch);
}

bool alternating_min_max(const Plane8& src, std::int32_t radius, bool maximum, Plane8& dst, std::string* error) {
  if (!src.has_data()) return refuse(error, "min/max: empty plane");
  if (radius <= 0) {
    dst = src.clone();
    if (!dst.has_data()) return refuse(error, "min/max: allocation failed");
    return true;
  }
  return maximum ? run<Max>(src, radius, dst, error) : run<Min>(src, radius, dst, error);
}

}  // namespace photodoc::fast
