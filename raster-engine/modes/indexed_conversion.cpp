/*
 * Turns three RGB planes into palette indices by four routes, and indices back into RGB by table
 * lookup. The exact and uniform routes compute the indices themselves, since a sorted colour list
 * and an even grid need no nearest-colour search. The given-table and adaptive routes build a
 * Palette and pass it to map_planes, which picks a plain, ordered or error-diffusion mapper or
 * hands over to map_to_palette. The plain and ordered mappers split the image into bands of rows
 * that share only read-only tables; Floyd–Steinberg stays serial because each pixel needs the
 * error of those before it.
 */
#include "raster-engine/modes/indexed_conversion.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <new>

#include "raster-colour/dither_matrices.h"
#include "raster-engine/compositor/set_error.h"
#include "raster-engine/kernels/kernel_bands.h"
#include "raster-engine/kernels/palette_mapping.h"
#include "raster-engine/kernels/palette_quantiser.h"
#include "raster-engine/kernels/sample_traits.h"
#include "raster-engine/kernels/wu_quantiser.h"
#include "raster-engine/modes/color_tables.h"
#include "raster-engine/modes/nearest_grid.h"

namespace photodoc::fast {

namespace {

constexpr const char* kBadPlanes = "RGB → Indexed: bad planes";
constexpr const char* kBadResolution = "Indexed Color resolution must be 3…8 bits/pixel";

// Full lookup tables replace grid searches from these image sizes on.
constexpr std::int64_t kPlainLutPixels = 8388608;
// A quarter of the plain threshold: diffusion searches for every pixel, while the plain mapper
// skips the search along runs of one colour.
constexpr std::int64_t kDiffusionLutPixels = 2097152;

IRect whole(const PlaneRef8& plane) { return {0, 0, plane.rows, plane.cols}; }

// Widened before the multiplication, because 50,000 × 50,000 pixels would overflow 32 bits.
std::int64_t pixel_count(const PlaneRef8& plane) { return static_cast<std::int64_t>(plane.rows) * plane.cols; }

bool check_bits(std::int32_t bits, std::string* error) {
  if (bits >= 3 && bits <= 8) return true;
  set_error(error, kBadResolution);
  return false;
}

// With a lookup table each pixel is one read. Without one the grid is searched, and the last
// answer is reused while the colour stays the same.
void map_plain(const PlaneRef8 rgb[3], const NearestGrid& grid, const std::uint8_t* lut, const PlaneRef8& out) {
  parallel_bands(whole(out), 0, [&](const IRect& band) {
    for (std::int32_t y = band.top; y < band.bottom; ++y) {
      const std::uint8_t *r = rgb[0].row(y), *g = rgb[1].row(y), *b = rgb[2].row(y);
      std::uint8_t* o = out.row(y);
      if (lut != nullptr) {
        for (std::int32_t x = 0; x < out.cols; ++x) o[x] = lut[NearestGrid::lut_index(r[x], g[x], b[x])];
        continue;
      }
      // Colours fill only the low 24 bits, so this start value matches none of them and the first
      // pixel of a row is always searched.
      std::uint32_t previous = 0xFFFFFFFFu;
      std::uint8_t index = 0;
      for (std::int32_t x = 0; x < out.cols; ++x) {
        const std::uint32_t colour = (std::uint32_t{r[x]} << 16) | (std::uint32_t{g[x]} << 8) | b[x];
        if (colour != previous) {
          index = static_cast<std::uint8_t>(grid.find(r[x], g[x], b[x]));
          previous = colour;
        }
        o[x] = index;
      }
    }
  });
}

// Ordered dither: the three channels of a pixel are shifted by the same threshold, chosen by its
// place in the 8 × 8 matrix, and the shifted colour is then matched. No pixel depends on another,
// so bands can run in parallel.
void map_ordered(const PlaneRef8 rgb[3], const NearestGrid& grid, double spread, const PlaneRef8& out) {
  const std::uint8_t* m = color::dither_matrix(8);
  // offset[k][v]: value v shifted by the threshold of matrix position k.
  std::vector<std::uint8_t> offset(64 * 256);
  for (int k = 0; k < 64; ++k) {
    // The shift is centred on zero. With a spread of 64, a matrix value of 0 gives -31.5 and a
    // value of 63 gives +31.5.
    const double t = spread * ((m[k] + 0.5) / 64 - 0.5);
    // Clamping to 0..255 here keeps the mapping loop free of range checks; the grid is handed byte
    // values only.
    for (int v = 0; v < 256; ++v) offset[static_cast<std::size_t>(k * 256 + v)] = static_cast<std::uint8_t>(round_clamp(t + v, 0, 255));
  }
  parallel_bands(whole(out), 0, [&](const IRect& band) {
    for (std::int32_t y = band.top; y < band.bottom; ++y) {
      const std::uint8_t *r = rgb[0].row(y), *g = rgb[1].row(y), *b = rgb[2].row(y);
      std::uint8_t* o = out.row(y);
      for (std::int32_t x = 0; x < out.cols; ++x) {
        // The matrix position comes from the image coordinates and not from the band, so the
        // pattern runs on unbroken where two bands meet.
        const std::uint8_t* table = offset.data() + static_cast<std::size_t>(((y % 8) * 8 + x % 8) * 256);
        o[x] = static_cast<std::uint8_t>(grid.find(table[r[x]], table[g[x]], table[b[x]]));
      }
    }
  });
}

// Serpentine Floyd–Steinberg in double precision, one serial pass. Each
// cell of the next row receives its shares in scan order (1/16 from the pixel
// behind, 5/16 from its own column, 3/16 from the pixel ahead).
bool map_floyd_steinberg(const PlaneRef8 rgb[3], const Palette& palette, const NearestGrid& grid,
                         const std::uint8_t* lut, std::int32_t amount, const PlaneRef8& out, std::string* error) {
  const std::int32_t rows = out.rows, cols = out.cols;
  std::vector<double> storage;
  try {
    // Two rows of three doubles per column. They are allocated before the first index is written,
    // so a failure leaves the output untouched.
    storage.assign(static_cast<std::size_t>(cols) * 6, 0.0);
  } catch (const std::bad_alloc&) {
    set_error(error, "RGB → Indexed: could not allocate the error rows");
    return false;
  }
  double* here = storage.data();  // carried down from the row above
  double* next = storage.data() + static_cast<std::size_t>(cols) * 3;
  // Scales the error that is passed on: at an amount of 50 half of each pixel's error is spread
  // and the other half is dropped.
  const double f = amount < 100 ? amount / 100.0 : 1.0;
  double colours[256][3];
  for (int i = 0; i < 256; ++i)
    for (int k = 0; k < 3; ++k) colours[i][k] = palette.entries[i][k];
  for (std::int32_t y = 0; y < rows; ++y) {
    const bool backwards = (y & 1) != 0;
    const std::ptrdiff_t d = backwards ? -1 : 1;
    const bool spread_down = y + 1 < rows;
    const std::uint8_t *in_r = rgb[0].row(y), *in_g = rgb[1].row(y), *in_b = rgb[2].row(y);
    std::uint8_t* o = out.row(y);
    // After the swap this buffer still holds the shares that an earlier row has used up. They must
    // be cleared before new ones are added.
    std::fill(next, next + static_cast<std::size_t>(cols) * 3, 0.0);
    double previous[3] = {0, 0, 0};
    for (std::int32_t step = 0; step < cols; ++step) {
      const std::int32_t x = backwards ? cols - 1 - step : step;
      const double* carried = here + static_cast<std::ptrdiff_t>(x) * 3;
      // The row above has already left its shares in `carried`; the 7/16 from the neighbour in
      // scan direction is added here. An input of 100, a carried 2 and a previous error of 16 give
      // 100 + 2 + 7 = 109.
      double c[3] = {in_r[x] + carried[0] + 7.0 / 16.0 * previous[0], in_g[x] + carried[1] + 7.0 / 16.0 * previous[1],
                     in_b[x] + carried[2] + 7.0 / 16.0 * previous[2]};
      // Clamping keeps the table index within a byte per channel and stops error from piling up
      // where the palette cannot follow. A value of 262 becomes 255, so a match with an entry of
      // 255 leaves no error instead of 7.
      if (c[0] < 0 || c[0] > 255 || c[1] < 0 || c[1] > 255 || c[2] < 0 || c[2] > 255) {
        for (double& v : c) v = std::clamp(v, 0.0, 255.0);
      }
      // floor(c + 0.5) of a value in 0..255 is its truncation.
      const auto qr = static_cast<std::uint32_t>(c[0] + 0.5), qg = static_cast<std::uint32_t>(c[1] + 0.5),
                 qb = static_cast<std::uint32_t>(c[2] + 0.5);
      const int index = lut != nullptr ? lut[NearestGrid::lut_index(qr, qg, qb)]
                                       : grid.find(static_cast<int>(qr), static_cast<int>(qg), static_cast<int>(qb));
      o[x] = static_cast<std::uint8_t>(index);
      // Set before the last-row test below, because the next pixel of the same row needs this
      // error even when nothing is passed down.
      for (int k = 0; k < 3; ++k) previous[k] = f * (c[k] - colours[index][k]);
      if (!spread_down) continue;
      double* below = next + static_cast<std::ptrdiff_t>(x) * 3;
      // Behind and ahead follow the scan direction: on a backwards row d is -1, so behind is x +
      // 1. Shares that would fall outside the image are dropped. An error of 16 sends 3 below
      // behind, 5 straight below and 1 below ahead.
      const bool has_behind = x - d >= 0 && x - d < cols, has_ahead = x + d >= 0 && x + d < cols;
      for (int k = 0; k < 3; ++k) {
        if (has_behind) below[k - 3 * d] += 3.0 / 16.0 * previous[k];
        below[k] += 5.0 / 16.0 * previous[k];
        if (has_ahead) below[k + 3 * d] += 1.0 / 16.0 * previous[k];
      }
    }
    // The shares gathered for the next row become the carried ones, without copying.
    std::swap(here, next);
  }
  return true;
}

// The 32,768-byte mask of the 8³ cells the image uses; false when a band
// could not allocate its own mask.
bool mark_used_cells(const PlaneRef8 rgb[3], const PlaneRef8& out, std::vector<std::uint8_t>& used) {
  used.assign(32768, 0);
  std::mutex merge;
  std::atomic<bool> ok{true};
  parallel_bands(whole(out), 0, [&](const IRect& band) {
    // Each band marks a mask of its own, so the pixel loop needs no lock; only the final merge
    // takes the mutex.
    std::vector<std::uint8_t> mine;
    try {
      mine.assign(32768, 0);
    } catch (const std::bad_alloc&) {
      // A band cannot return a result, so failure is reported through the shared flag, which is
      // read after the bands have finished.
      ok.store(false, std::memory_order_relaxed);
      return;
    }
    for (std::int32_t y = band.top; y < band.bottom; ++y) {
      const std::uint8_t *r = rgb[0].row(y), *g = rgb[1].row(y), *b = rgb[2].row(y);
      // The top five bits of each channel form the cell number. Colour (255, 128, 0) gives 31 ×
      // 1024 + 16 × 32 + 0 = 32256.
      for (std::int32_t x = 0; x < out.cols; ++x) mine[static_cast<std::size_t>((r[x] >> 3) * 1024 + (g[x] >> 3) * 32 + (b[x] >> 3))] = 1;
    }
    std::lock_guard lock(merge);
    for (std::size_t k = 0; k < used.size(); ++k) used[k] |= mine[k];
  });
  return ok.load();
}

// Wu's histogram filled band by band, then merged cell range by cell range.
int wu_palette_banded(const PlaneRef8 rgb[3], int colours, Palette& palette) {
  std::vector<std::unique_ptr<WuHistogram>> partials;
  std::mutex merge;
  std::atomic<bool> ok{true};
  parallel_bands(whole(rgb[0]), 0, [&](const IRect& band) {
    std::unique_ptr<WuHistogram> h;
    try {
      h = std::make_unique<WuHistogram>();
    } catch (const std::bad_alloc&) {
      ok.store(false, std::memory_order_relaxed);
      return;
    }
    for (std::int32_t y = band.top; y < band.bottom; ++y) {
      const std::uint8_t *r = rgb[0].row(y), *g = rgb[1].row(y), *b = rgb[2].row(y);
      for (std::int32_t x = 0; x < rgb[0].cols; ++x) h->add(r[x], g[x], b[x]);
    }
    // Held only while the finished histogram is handed over; the counting above runs without it.
    std::lock_guard lock(merge);
    partials.push_back(std::move(h));
  });
  // Thrown here, on the calling thread, once all bands are done. The adaptive route catches it and
  // takes the quantiser that works on a packed copy.
  if (!ok.load()) throw std::bad_alloc();
  WuHistogram total;
  // The rows of this rectangle stand for histogram cells. Each band adds its own cell range from
  // all the partials, so no two bands write the same cell of the total.
  parallel_bands({0, 0, kWuCells, 8 * static_cast<std::int32_t>(partials.size())}, 0, [&](const IRect& band) {
    for (const auto& part : partials) total.merge(*part, band.top, band.bottom);
  });
  // The partial histograms are released before the moments are built, which lowers peak memory.
  partials.clear();
  return wu_palette(WuMoments(total), colours, palette);
}

void table_from_palette(const Palette& palette, ColorTable& table) {
  for (int i = 0; i < 256; ++i) {
    // Past the count the last colour is repeated. With a count of 0 the index is held at 0, so it
    // cannot turn negative.
    const int k = i < palette.count ? i : std::max(palette.count - 1, 0);
    table.r[i] = palette.entries[k][0];
    table.g[i] = palette.entries[k][1];
    table.b[i] = palette.entries[k][2];
  }
}

}  // namespace

// The kernels walk all four planes with the rows and columns of one of them, so equal sizes are
// what keeps their reads and writes inside the others.
bool rgb_planes_valid(const PlaneRef8 rgb[3], const PlaneRef8& out) {
  for (int c = 0; c < 3; ++c) {
    if (!rgb[c].usable() || rgb[c].rows != rgb[0].rows || rgb[c].cols != rgb[0].cols) return false;
  }
  return out.usable() && out.rows == rgb[0].rows && out.cols == rgb[0].cols;
}

// Packs the planes into triplets with no padding between rows, the layout that quantize_palette
// and map_to_palette are given here.
bool interleave(const PlaneRef8 rgb[3], std::vector<std::uint8_t>& bytes) {
  try {
    bytes.resize(static_cast<std::size_t>(pixel_count(rgb[0])) * 3);
  } catch (const std::bad_alloc&) {
    return false;
  }
  const std::int32_t cols = rgb[0].cols;
  parallel_bands(whole(rgb[0]), 0, [&](const IRect& band) {
    for (std::int32_t y = band.top; y < band.bottom; ++y) {
      // The offset is computed in size_t, since 30,000 × 30,000 × 3 bytes does not fit in 32
      // signed bits.
      std::uint8_t* o = bytes.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(cols) * 3;
      const std::uint8_t *r = rgb[0].row(y), *g = rgb[1].row(y), *b = rgb[2].row(y);
      for (std::int32_t x = 0; x < cols; ++x) {
        o[3 * x] = r[x];
        o[3 * x + 1] = g[x];
        o[3 * x + 2] = b[x];
      }
    }
  });
  return true;
}

// Checks the planes and the palette, then picks the mapper. Methods 0, 1, 4 and 6 use the cached
// nearest-colour grid, and the others work on packed copies through map_to_palette. An amount of 0
// or less turns every method into plain mapping, because both the hand-over and the dithers need a
// positive amount.
bool map_planes(const PlaneRef8 rgb[3], const Palette& palette, DitherMethod method, std::int32_t amount,
                const PlaneRef8& out, std::string* error) {
  if (!rgb_planes_valid(rgb, out)) {
    set_error(error, kBadPlanes);
    return false;
  }
  if (palette.channels != 3 || palette.count < 1 || palette.count > 256) {
    set_error(error, "the palette does not match the image");
    return false;
  }
  const int m = std::clamp(static_cast<int>(method), 0, 13);
  const std::int32_t clamped = std::clamp(amount, 0, 100);
  const bool plain = m < 2 || clamped < 1;
  if (amount > 0 && m != 0 && m != 1 && m != 4 && m != 6) {
    std::vector<std::uint8_t> pixels, indices;
    if (!interleave(rgb, pixels)) {
      set_error(error, "could not allocate the RGB copy");
      return false;
    }
    // The indices go to a buffer of their own and are copied out only after success, so a failed
    // mapping leaves the output plane as it was. The row copy also allows for an output stride
    // wider than the image.
    try {
      indices.resize(static_cast<std::size_t>(pixel_count(out)));
    } catch (const std::bad_alloc&) {
      set_error(error, "could not allocate the index plane");
      return false;
    }
    if (!map_to_palette(pixels.data(), out.cols, out.rows, 3, palette, static_cast<DitherMethod>(m), amount, true,
                        nullptr, indices.data(), error)) {
      return false;
    }
    for (std::int32_t y = 0; y < out.rows; ++y) {
      std::memcpy(out.row(y), indices.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(out.cols),
                  static_cast<std::size_t>(out.cols));
    }
    return true;
  }

  std::shared_ptr<const NearestGrid> grid;
  try {
    grid = NearestGrid::cached(palette);
  } catch (const std::bad_alloc&) {
    set_error(error, "could not allocate the palette grid");
    return false;
  }
  const std::int64_t pixels = pixel_count(out);
  // The ordered dither never gets a lookup table; it searches the grid at any image size.
  const bool diffusion = !plain && m == 6;
  std::unique_ptr<std::uint8_t[]> lut;
  if ((plain && pixels >= kPlainLutPixels) || (diffusion && pixels >= kDiffusionLutPixels)) {
    // Without the table the grid answers each pixel instead.
    lut.reset(new (std::nothrow) std::uint8_t[std::size_t{1} << 24]);
    // The table has one byte for each 24-bit colour, 16 MiB in all. If it cannot be allocated,
    // mapping goes on without it.
    if (lut) {
      std::vector<std::uint8_t> cells;
      bool marked = true;
      try {
        // Plain mapping looks up only colours present in the image, so filling the cells they use
        // is enough. Diffusion looks up colours with error added, which may fall in any cell, so
        // it gets no mask and the whole table is filled.
        marked = !plain || mark_used_cells(rgb, out, cells);
      } catch (const std::bad_alloc&) {
        marked = false;
      }
      if (marked) {
        grid->fill_lut(lut.get(), plain ? cells.data() : nullptr);
      } else {
        // An incomplete mask would leave cells unfilled that the image needs, so the table is
        // given up and the grid is searched instead.
        lut.reset();
      }
    }
  }
  if (plain) {
    map_plain(rgb, *grid, lut.get(), out);
    return true;
  }
  if (m == 4) {
    // The amount scales the spread of the thresholds: a palette spread of 40 at 50 percent shifts
    // colours as a spread of 20 would.
    map_ordered(rgb, *grid, palette_spread(palette) * clamped / 100, out);
    return true;
  }
  return map_floyd_steinberg(rgb, palette, *grid, lut.get(), clamped, out, error);
}

// Collects the distinct colours in a bit set, reads them out in ascending order and uses each
// colour's place in that list as its index. The limit and the allocations are dealt with before
// any pixel is written.
bool rgb_to_indexed_exact(const PlaneRef8 rgb[3], std::int32_t bits, const PlaneRef8& out, ColorTable& table,
                          std::string* error) {
  if (!check_bits(bits, error)) return false;
  if (!rgb_planes_valid(rgb, out)) {
    set_error(error, kBadPlanes);
    return false;
  }
  ColourSet set;
  std::vector<std::uint32_t> colours;
  try {
    // With 3 bits the limit is 8 colours. Black and white are always counted, which leaves room
    // for six others.
    const std::int32_t count = collect_colors(rgb, std::int32_t{1} << bits, set);
    if (count < 0) {
      set_error(error, "the image has more colours than an Exact table of this depth holds");
      return false;
    }
    colours.reserve(static_cast<std::size_t>(count));
    for (std::size_t word = 0; word < set.size(); ++word) {
      // w & (w - 1) clears the lowest set bit, so each pass takes the next colour of the word. Bit
      // 5 of word 2 is colour 2 × 64 + 5 = 133, or 0x000085. The ascending order this yields is
      // what the binary search below relies on.
      for (std::uint64_t w = set[word]; w != 0; w &= w - 1) {
        colours.push_back(static_cast<std::uint32_t>(word * 64 + static_cast<std::size_t>(__builtin_ctzll(w))));
      }
    }
  } catch (const std::bad_alloc&) {
    set_error(error, "RGB → Indexed: could not allocate the colour set");
    return false;
  }
  set = ColourSet{};
  parallel_bands(whole(out), 0, [&](const IRect& band) {
    for (std::int32_t y = band.top; y < band.bottom; ++y) {
      const std::uint8_t *r = rgb[0].row(y), *g = rgb[1].row(y), *b = rgb[2].row(y);
      std::uint8_t* o = out.row(y);
      std::uint32_t previous = 0xFFFFFFFFu;
      std::uint8_t index = 0;
      for (std::int32_t x = 0; x < out.cols; ++x) {
        const std::uint32_t colour = (std::uint32_t{r[x]} << 16) | (std::uint32_t{g[x]} << 8) | b[x];
        if (colour != previous) {
          // Every colour of the image is in the list, so the search lands on an exact match, and
          // with at most 256 entries the position fits a byte.
          index = static_cast<std::uint8_t>(std::lower_bound(colours.begin(), colours.end(), colour) - colours.begin());
          previous = colour;
        }
        o[x] = index;
      }
    }
  });
  for (int i = 0; i < 256; ++i) {
    const std::uint32_t c = static_cast<std::size_t>(i) < colours.size() ? colours[static_cast<std::size_t>(i)] : 0;
    table.r[i] = static_cast<std::uint8_t>(c >> 16);
    table.g[i] = static_cast<std::uint8_t>(c >> 8);
    table.b[i] = static_cast<std::uint8_t>(c);
  }
  return true;
}

// Treats the index as a number with one digit per channel. Each channel's level is found and
// weighted through a table, and the three parts are added, so no palette search is needed.
bool rgb_to_indexed_uniform(const PlaneRef8 rgb[3], std::int32_t bits, bool ordered, const PlaneRef8& out,
                            ColorTable& table, std::string* error) {
  if (!check_bits(bits, error)) return false;
  std::int32_t n[3];
  uniform_color_table(bits, table, n);
  if (!rgb_planes_valid(rgb, out)) {
    set_error(error, kBadPlanes);
    return false;
  }
  // Index weights of the three levels: R slowest, B fastest.
  const int weight[3] = {n[1] * n[2], n[2], 1};
  if (!ordered) {
    // Rounds v to the nearest of n levels and stores it already multiplied by its weight. With six
    // levels, v = 128 gives (128 × 10 + 255) / 510 = 3, and a weight of 36 stores 108.
    std::uint8_t levels[3][256];
    for (int c = 0; c < 3; ++c)
      for (int v = 0; v < 256; ++v) levels[c][v] = static_cast<std::uint8_t>((v * 2 * (n[c] - 1) + 255) / 510 * weight[c]);
    parallel_bands(whole(out), 0, [&](const IRect& band) {
      for (std::int32_t y = band.top; y < band.bottom; ++y) {
        const std::uint8_t *r = rgb[0].row(y), *g = rgb[1].row(y), *b = rgb[2].row(y);
        std::uint8_t* o = out.row(y);
        for (std::int32_t x = 0; x < out.cols; ++x) o[x] = static_cast<std::uint8_t>(levels[0][r[x]] + levels[1][g[x]] + levels[2][b[x]]);
      }
    });
    return true;
  }
  std::vector<std::uint8_t> levels(3 * 64 * 256);
  for (int c = 0; c < 3; ++c) {
    for (int t = 0; t < 64; ++t) {
      for (int v = 0; v < 256; ++v) {
        // Integer form of floor(v × (n - 1) / 255 + (t + 0.5) / 64). With six levels, v = 128 lies
        // at about 2.51: t = 0 gives level 2 and t = 63 gives level 3. A v of 255 stays on the top
        // level for every t.
        const int level = std::min(n[c] - 1, (v * (n[c] - 1) * 128 + 510 * t + 255) / 32640);
        levels[static_cast<std::size_t>((c * 64 + t) * 256 + v)] = static_cast<std::uint8_t>(level * weight[c]);
      }
    }
  }
  const std::uint8_t* m = color::dither_matrix(8);
  parallel_bands(whole(out), 0, [&](const IRect& band) {
    for (std::int32_t y = band.top; y < band.bottom; ++y) {
      const std::uint8_t *r = rgb[0].row(y), *g = rgb[1].row(y), *b = rgb[2].row(y);
      std::uint8_t* o = out.row(y);
      for (std::int32_t x = 0; x < out.cols; ++x) {
        // The matrix value selects one of the 64 threshold tables, and all three channels of the
        // pixel use the same one.
        const std::size_t t = m[(y % 8) * 8 + x % 8];
        o[x] = static_cast<std::uint8_t>(levels[(0 * 64 + t) * 256 + r[x]] + levels[(64 + t) * 256 + g[x]] +
                                         levels[(128 + t) * 256 + b[x]]);
      }
    }
  });
  return true;
}

bool rgb_to_indexed_table(const PlaneRef8 rgb[3], const ColorTable& table, std::int32_t count, DitherMethod method,
                          std::int32_t amount, const PlaneRef8& out, std::string* error) {
  if (!rgb_planes_valid(rgb, out)) {
    set_error(error, kBadPlanes);
    return false;
  }
  if (count < 1 || count > 256) {
    set_error(error, "RGB → Indexed: the table needs 1…256 entries");
    return false;
  }
  Palette palette;
  palette.channels = 3;
  palette.count = count;
  // Entries from `count` on stay out of the palette, so the table's unused tail is not offered to
  // the mapper.
  for (int i = 0; i < count; ++i) {
    palette.entries[i][0] = table.r[i];
    palette.entries[i][1] = table.g[i];
    palette.entries[i][2] = table.b[i];
  }
  return map_planes(rgb, palette, method, amount, out, error);
}

bool rgb_to_indexed_adaptive(const PlaneRef8 rgb[3], std::int32_t bits, std::int32_t quantiser_method,
                             DitherMethod method, std::int32_t amount, const PlaneRef8& out, ColorTable& table,
                             std::string* error) {
  if (!check_bits(bits, error)) return false;
  if (!rgb_planes_valid(rgb, out)) {
    set_error(error, kBadPlanes);
    return false;
  }
  const int colours = 1 << bits;
  Palette palette;
  bool built = false;
  // Only method 1 has the band-parallel histogram. If it runs out of memory or returns a count
  // outside 1..colours, `built` stays false and the general quantiser below runs with the same
  // method.
  if (quantiser_method == 1) {
    try {
      const int n = wu_palette_banded(rgb, colours, palette);
      built = n >= 1 && n <= colours;
    } catch (const std::bad_alloc&) {
      built = false;
    }
  }
  if (!built) {
    std::vector<std::uint8_t> pixels;
    if (!interleave(rgb, pixels)) {
      set_error(error, "could not allocate the RGB copy");
      return false;
    }
    if (!quantize_palette(pixels.data(), pixel_count(out), 3, colours, std::clamp(quantiser_method, 0, 3), palette,
                          error)) {
      return false;
    }
  }
  // The table is written after the mapping has succeeded, so a failed call changes neither the
  // table nor the index plane.
  if (!map_planes(rgb, palette, method, amount, out, error)) return false;
  table_from_palette(palette, table);
  return true;
}

void indexed_to_rgb(const PlaneRef8& index, const ColorTable& table, const PlaneRef8 rgb[3]) {
  parallel_bands(whole(index), 0, [&](const IRect& band) {
    for (std::int32_t y = band.top; y < band.bottom; ++y) {
      const std::uint8_t* in = index.row(y);
      std::uint8_t *r = rgb[0].row(y), *g = rgb[1].row(y), *b = rgb[2].row(y);
      for (std::int32_t x = 0; x < index.cols; ++x) {
        // The index is a byte and the table has 256 entries, so every index has a colour and needs
        // no range check.
        r[x] = table.r[in[x]];
        g[x] = table.g[in[x]];
        b[x] = table.b[in[x]];
      }
    }
  });
}

}  // namespace photodoc::fast
