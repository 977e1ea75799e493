/*
 * Runs one of eight 3×3 filters over a rect of a plane, for 8 and 16 bits through the same
 * templates. conv3x3 checks the views and the level, builds the lookup tables and splits the rect
 * into bands. Within a band, a ring of three padded row copies slides down the source, and run_row
 * hands them to filter_row, which holds the arithmetic. The padding lets that arithmetic read x -
 * 1 and x + 1 without edge tests. Sharpen Edges and Despeckle also blend by a weight taken from
 * the Sobel magnitude.
 */
#include "raster-engine/kernels/conv3x3.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <new>
#include <type_traits>
#include <vector>

#include "raster-engine/compositor/set_error.h"
#include "raster-engine/kernels/kernel_bands.h"
#include "raster-engine/kernels/vector_clones.h"

namespace photodoc::fast {

namespace {

// Nearest integer square root of gx² + gy² for 8-bit gradients, at most
// 255: indexed by min(gx² + gy², 65281).
const std::array<std::uint8_t, 65282>& magnitude8() {
  static const auto table = [] {
    std::array<std::uint8_t, 65282> t{};
    for (std::int32_t i = 0; i <= 65280; ++i) {
      // The float root is settled in integers by the two tests below. (b + 0.5)² is b² + b + 0.25,
      // so i rounds up when it exceeds b² + b: 6 stays at 2, 7 becomes 3. The last i, 65280,
      // equals 255² + 255 and still gives 255.
      auto b = static_cast<std::int32_t>(std::sqrt(static_cast<float>(i)));
      while (b * b > i) --b;
      if (i > b * b + b) ++b;
      t[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(b);
    }
    // Serves all larger sums, whose roots would round to 256 or more and not fit a byte.
    t[65281] = 255;
    return t;
  }();
  return table;
}

// How much an edge of magnitude m counts (0…255): nothing up to a quarter
// of full scale, everything at full scale. The 16-bit table agrees with the
// 8-bit one at multiples of 257.
const std::array<std::uint8_t, 256>& edge_weight8() {
  static const auto table = [] {
    std::array<std::uint8_t, 256> t{};
    // Adding 95, half of 191, rounds to nearest: m = 65 gives 350 / 191 = 1. Entries up to 64 keep
    // the initial zero.
    for (std::int32_t m = 65; m < 256; ++m) t[static_cast<std::size_t>(m)] = static_cast<std::uint8_t>(((m - 64) * 255 + 95) / 191);
    return t;
  }();
  return table;
}

const std::array<std::uint8_t, 65536>& edge_weight16() {
  static const auto table = [] {
    std::array<std::uint8_t, 65536> t{};
    // The ramp starts at 16448 = 64 * 257 and spans 49087 steps. Numerator and divisor are doubled
    // so that the odd span can be rounded by its exact half; the first non-zero weight is at
    // 16545.
    for (std::int64_t m = 16449; m < 65536; ++m)
      t[static_cast<std::size_t>(m)] = static_cast<std::uint8_t>(((m - 16448) * 510 + 49087) / 98174);
    return t;
  }();
  return table;
}

// Three padded rows: index x + 1 is the centre column x of the rect.
template <typename Sample>
struct Rows {
  const Sample* up;
  const Sample* mid;
  const Sample* down;
};

template <typename Sample>
std::int32_t sharpened(const Rows<Sample>& r, std::int32_t x) {
  constexpr std::int32_t kTop = sizeof(Sample) == 1 ? 255 : 65535;
  // The weights sum to 4, so a flat area keeps its value, and the 2 rounds the shift to nearest. A
  // centre of 100 among neighbours of 90 gives 442 >> 2 = 110.
  const std::int32_t v = 8 * r.mid[x + 1] - r.up[x + 1] - r.mid[x] - r.mid[x + 2] - r.down[x + 1] + 2;
  return std::clamp(v >> 2, 0, kTop);  // >> floors negative sums
}

template <typename Sample>
std::int32_t blurred_more(const Rows<Sample>& r, std::int32_t x) {
  const std::int32_t corners = r.up[x] + r.up[x + 2] + r.down[x] + r.down[x + 2];
  const std::int32_t cross = r.up[x + 1] + r.mid[x] + r.mid[x + 1] + r.mid[x + 2] + r.down[x + 1];
  return (corners + 2 * cross + 7) / 14;
}

template <typename Sample>
void gradients(const Rows<Sample>& r, std::int32_t x, std::int64_t* gx, std::int64_t* gy) {
  *gx = (r.up[x + 2] + 2 * r.mid[x + 2] + r.down[x + 2]) - (r.up[x] + 2 * r.mid[x] + r.down[x]);
  *gy = (r.up[x] + 2 * r.up[x + 1] + r.up[x + 2]) - (r.down[x] + 2 * r.down[x + 1] + r.down[x + 2]);
}

// The Sobel magnitude: from the table for 8 bits, rounded in double and
// capped for 16.
template <typename Sample>
std::int32_t magnitude(const Rows<Sample>& r, std::int32_t x) {
  std::int64_t gx = 0, gy = 0;
  gradients(r, x, &gx, &gy);
  const std::int64_t sq = gx * gx + gy * gy;
  if constexpr (sizeof(Sample) == 1) {
    return magnitude8()[static_cast<std::size_t>(std::min<std::int64_t>(sq, 65281))];
  } else {
    const double m = std::floor(std::sqrt(static_cast<double>(sq)) + 0.5);
    return static_cast<std::int32_t>(std::min(m, 65535.0));
  }
}

template <typename Sample>
std::int32_t edge_weight(std::int32_t m) {
  if constexpr (sizeof(Sample) == 1) {
    return edge_weight8()[static_cast<std::size_t>(m)];
  } else {
    return edge_weight16()[static_cast<std::size_t>(std::min(m, 65535))];
  }
}

template <typename Sample>
void filter_row(const Rows<Sample>& r, Sample* out, std::int32_t w, Conv3x3 kind, std::int32_t level, bool upper,
                Sample* scratch) {
  constexpr std::int32_t kTop = sizeof(Sample) == 1 ? 255 : 65535;
  // Stepping past the left padding makes u[x], c[x] and d[x] column x of the rect, with x - 1 and
  // x + 1 valid from x = 0 to w - 1.
  const Sample* u = r.up + 1;
  const Sample* c = r.mid + 1;
  const Sample* d = r.down + 1;
  switch (kind) {
    case Conv3x3::blur:
      for (std::int32_t x = 0; x < w; ++x)
        out[x] = static_cast<Sample>((u[x] + c[x - 1] + c[x + 1] + d[x] + 4 * c[x] + 4) >> 3);
      return;
    case Conv3x3::blur_more:
      for (std::int32_t x = 0; x < w; ++x) out[x] = static_cast<Sample>(blurred_more(r, x));
      return;
    case Conv3x3::sharpen:
      for (std::int32_t x = 0; x < w; ++x) out[x] = static_cast<Sample>(sharpened(r, x));
      return;
    case Conv3x3::sharpen_more:
      for (std::int32_t x = 0; x < w; ++x) {
        const std::int32_t around = u[x - 1] + u[x] + u[x + 1] + c[x - 1] + c[x + 1] + d[x - 1] + d[x] + d[x + 1];
        out[x] = static_cast<Sample>(std::clamp((12 * c[x] - around + 2) >> 2, 0, kTop));
      }
      return;
    case Conv3x3::sharpen_edges:
      // The sharpened row goes to scratch, then the second loop mixes it with the centre: weight
      // 255 yields the sharpened sample, 0 the source. At weight 128, a sharpened 120 over a
      // source of 100 gives 28187 / 255 = 110.
      for (std::int32_t x = 0; x < w; ++x) scratch[x] = static_cast<Sample>(sharpened(r, x));
      for (std::int32_t x = 0; x < w; ++x) {
        const std::int32_t wt = edge_weight<Sample>(magnitude(r, x));
        out[x] = static_cast<Sample>((wt * scratch[x] + (255 - wt) * c[x] + 127) / 255);
      }
      return;
    case Conv3x3::despeckle:
      for (std::int32_t x = 0; x < w; ++x) scratch[x] = static_cast<Sample>(blurred_more(r, x));
      for (std::int32_t x = 0; x < w; ++x) {
        const std::int32_t wt = edge_weight<Sample>(magnitude(r, x));
        out[x] = static_cast<Sample>(((255 - wt) * scratch[x] + wt * c[x] + 127) / 255);
      }
      return;
    case Conv3x3::find_edges:
      for (std::int32_t x = 0; x < w; ++x) out[x] = static_cast<Sample>(magnitude(r, x));
      return;
    case Conv3x3::trace_contour:
      for (std::int32_t x = 0; x < w; ++x) {
        const std::int32_t v = c[x];
        // The four direct neighbours count, the diagonals do not. With level 100 and columns of
        // 99, 100 and 101, both settings mark the 100: upper because of the 101, the other because
        // of the 99.
        bool on = false;
        if (upper) {
          on = v <= level && (u[x] > level || c[x - 1] > level || c[x + 1] > level || d[x] > level);
        } else {
          on = v >= level && (u[x] < level || c[x - 1] < level || c[x + 1] < level || d[x] < level);
        }
        out[x] = on ? static_cast<Sample>(kTop) : Sample{0};
      }
      return;
  }
}

KORVI_VECTOR_CLONES
void filter_row8(const Rows<std::uint8_t>& r, std::uint8_t* out, std::int32_t w, Conv3x3 kind, std::int32_t level,
                 bool upper, std::uint8_t* scratch) {
  filter_row(r, out, w, kind, level, upper, scratch);
}

KORVI_VECTOR_CLONES
void filter_row16(const Rows<std::uint16_t>& r, std::uint16_t* out, std::int32_t w, Conv3x3 kind,
                  std::int32_t level, bool upper, std::uint16_t* scratch) {
  filter_row(r, out, w, kind, level, upper, scratch);
}

void run_row(const Rows<std::uint8_t>& r, std::uint8_t* out, std::int32_t w, Conv3x3 kind, std::int32_t level,
             bool upper, std::uint8_t* scratch) {
  filter_row8(r, out, w, kind, level, upper, scratch);
}
void run_row(const Rows<std::uint16_t>& r, std::uint16_t* out, std::int32_t w, Conv3x3 kind, std::int32_t level,
             bool upper, std::uint16_t* scratch) {
  filter_row16(r, out, w, kind, level, upper, scratch);
}

template <typename View>
bool conv3x3(const View& source, const View& destination, const IRect& rect, Conv3x3 kind, int level, bool upper,
             std::uint32_t top, const char* level_message, std::string* error) {
  using Sample = std::remove_cv_t<std::remove_pointer_t<decltype(source.data)>>;
  if (!check_views(source, destination, rect, error)) return false;
  // The cast turns a negative level into a huge number, so one comparison rejects both ends: -1
  // becomes 4294967295.
  if (static_cast<std::uint32_t>(level) > top) {
    set_error(error, level_message);
    return false;
  }
  // The tables are statics built on first use; touching them here means no band has to wait while
  // another builds them.
  if (kind == Conv3x3::find_edges || kind == Conv3x3::sharpen_edges || kind == Conv3x3::despeckle) {
    if constexpr (sizeof(Sample) == 1) {
      magnitude8();
      edge_weight8();
    } else {
      edge_weight16();
    }
  }
  const std::int32_t w = rect.width();
  // A band that runs out of memory writes none of its rows while others may have written theirs,
  // so the destination can be partly filled when the call fails.
  std::atomic<bool> ok{true};
  parallel_bands({0, 0, rect.height(), w}, 1, [&](const IRect& band) {
    std::vector<Sample> ring, scratch;
    try {
      ring.resize(3 * (static_cast<std::size_t>(w) + 2));
      if (kind == Conv3x3::sharpen_edges || kind == Conv3x3::despeckle) scratch.resize(static_cast<std::size_t>(w));
    } catch (const std::bad_alloc&) {
      ok.store(false, std::memory_order_relaxed);
      return;
    }
    Sample* rows[3] = {ring.data(), ring.data() + w + 2, ring.data() + 2 * (w + 2)};
    const std::int32_t last_row = source.rows - 1;
    // rect.right is exclusive, so it is the first column beyond the rect. Where a pad column falls
    // outside the plane, the edge column is repeated: with 10 columns and right = 10 the pad reads
    // column 9.
    const std::int32_t left_pad_col = std::max(rect.left - 1, 0);
    const std::int32_t right_pad_col = std::min(rect.right, source.cols - 1);
    auto load = [&](std::int32_t row, Sample* into) {
      const Sample* in = source.row(std::clamp(row, 0, last_row));
      into[0] = in[left_pad_col];
      std::copy_n(in + rect.left, w, into + 1);
      into[w + 1] = in[right_pad_col];
    };
    load(rect.top + band.top - 1, rows[0]);
    load(rect.top + band.top, rows[1]);
    for (std::int32_t y = band.top; y < band.bottom; ++y) {
      load(rect.top + y + 1, rows[2]);
      run_row(Rows<Sample>{rows[0], rows[1], rows[2]}, destination.row(y), w, kind, level, upper, scratch.data());
      // Moves the pointers without copying samples; the old top row becomes the buffer that the
      // next load overwrites.
      std::rotate(rows, rows + 1, rows + 3);
    }
  });
  if (!ok) {
    set_error(error, "could not allocate the 3×3 filter rows");
    return false;
  }
  return true;
}

}  // namespace

bool conv3x3_u8(const View8& source, const View8& destination, const IRect& rect, Conv3x3 kind, int level,
                bool upper, std::string* error) {
  return conv3x3(source, destination, rect, kind, level, upper, 255, "the Trace Contour level must be 0…255", error);
}

bool conv3x3_u16(const View16& source, const View16& destination, const IRect& rect, Conv3x3 kind, int level,
                 bool upper, std::string* error) {
  return conv3x3(source, destination, rect, kind, level, upper, 65535, "the Trace Contour level must be 0…65535",
                 error);
}

}  // namespace photodoc::fast
