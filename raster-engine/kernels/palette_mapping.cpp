/*
 * Replaces each pixel by its nearest palette colour, optionally after dithering. map_to_palette
 * validates the input, builds one sorted search index and picks a route: error diffusion runs
 * serially because each pixel needs the errors of earlier ones, while plain and ordered mapping
 * run in parallel bands. All routes use the same cached nearest-colour search and write colours,
 * indices or both. The index is shared read-only; each band owns its cache, because a lookup
 * writes to it.
 */
#include "raster-engine/kernels/palette_mapping.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <new>

#include "raster-engine/compositor/set_error.h"
#include "raster-engine/kernels/kernel_bands.h"
#include "raster-engine/kernels/sample_traits.h"

namespace photodoc::fast {

// Sorts the colours along the channel with the widest range, where a distance on one channel rules
// out the most candidates. Only a pointer to the palette is kept, so the palette must outlive the
// index and stay unchanged.
PaletteIndex::PaletteIndex(const Palette& p) : palette(&p) {
  const int channels = std::clamp(p.channels, 1, 4);
  int widest = -1;
  for (int c = 0; c < channels; ++c) {
    int lo = 255, hi = 0;
    for (int i = 0; i < p.count; ++i) {
      lo = std::min<int>(lo, p.entries[i][c]);
      hi = std::max<int>(hi, p.entries[i][c]);
    }
    if (hi - lo > widest) {
      widest = hi - lo;
      axis = c;
    }
  }
  order.resize(static_cast<std::size_t>(std::max(p.count, 0)));
  for (int i = 0; i < p.count; ++i) order[static_cast<std::size_t>(i)] = i;
  std::sort(order.begin(), order.end(), [&](int a, int b) {
    if (p.entries[a][axis] != p.entries[b][axis]) return p.entries[a][axis] < p.entries[b][axis];
    // Equal keys are ordered by index, so the order does not depend on how the sort treats ties.
    return a < b;
  });
  keys.resize(order.size());
  for (std::size_t k = 0; k < order.size(); ++k) keys[k] = p.entries[order[k]][axis];
}

// Returns the colour with the smallest squared distance, the lowest index among equals. The cache
// stores neither palette nor channel count, so one cache may serve only a single palette and a
// single channel count.
int nearest_palette_index(ColourCache& cache, const PaletteIndex& index, const std::uint8_t* pixel, int channels) {
  std::uint32_t key = 0;
  for (int c = 0; c < channels; ++c) key = (key << 8) | pixel[c];
  // The product's top 13 bits choose one of 8192 slots. The full key is compared afterwards, so
  // two colours sharing a slot overwrite each other but are not confused.
  const std::uint32_t slot = (key * 2654435761u) >> 19;
  if (cache.filled[slot] && cache.keys[slot] == key) return cache.index[slot];

  const Palette& p = *index.palette;
  const int count = static_cast<int>(index.order.size());
  const int value = pixel[index.axis];
  // The search starts at the first key not below the pixel's value and widens in both directions,
  // the nearer side first.
  int up = static_cast<int>(std::lower_bound(index.keys.begin(), index.keys.end(), value) - index.keys.begin());
  int down = up - 1;
  int best = 0;
  int best_distance = std::numeric_limits<int>::max();
  constexpr int kExhausted = std::numeric_limits<int>::max();
  while (up < count || down >= 0) {
    const int du = up < count ? index.keys[static_cast<std::size_t>(up)] - value : kExhausted;
    const int dd = down >= 0 ? value - index.keys[static_cast<std::size_t>(down)] : kExhausted;
    const bool take_up = du <= dd;
    const int axis_distance = take_up ? du : dd;
    // The squared distance on one channel is a lower bound for the whole distance, and the
    // remaining keys are at least as far away, so the search can end. With grey keys 0, 100, 200
    // and value 120, 100 gives 400, and the next candidate at 80² = 6400 stops it. Equality
    // continues, because an equally near colour may have a lower index.
    if (axis_distance * axis_distance > best_distance) break;
    const int i = index.order[static_cast<std::size_t>(take_up ? up++ : down--)];
    int distance = 0;
    for (int c = 0; c < channels; ++c) {
      const int d = pixel[c] - p.entries[i][c];
      distance += d * d;
    }
    if (distance < best_distance || (distance == best_distance && i < best)) {
      best = i;
      best_distance = distance;
    }
  }
  cache.keys[slot] = key;
  cache.index[slot] = static_cast<std::uint8_t>(best);
  cache.filled[slot] = 1;
  return best;
}

// The mean distance from a colour to its nearest neighbour, divided by the root of the channel
// count to make it a step per channel. Black and white in three channels give 255. Duplicate
// colours contribute 0, and fewer than two colours give 0.
double palette_spread(const Palette& p) {
  const int channels = std::clamp(p.channels, 1, 4);
  if (p.count < 2) return 0;
  double total = 0;
  for (int i = 0; i < p.count; ++i) {
    int nearest = std::numeric_limits<int>::max();
    for (int j = 0; j < p.count; ++j) {
      if (j == i) continue;
      int d2 = 0;
      for (int c = 0; c < channels; ++c) {
        const int d = p.entries[i][c] - p.entries[j][c];
        d2 += d * d;
      }
      nearest = std::min(nearest, d2);
    }
    total += std::sqrt(static_cast<double>(nearest));
  }
  return total / p.count / std::sqrt(static_cast<double>(channels));
}

namespace {

// Either output may be null and is then skipped.
void write_result(const Palette& p, int channels, int i, std::size_t pixel, std::uint8_t* out_pixels,
                  std::uint8_t* out_indices) {
  if (out_indices) out_indices[pixel] = static_cast<std::uint8_t>(i);
  if (out_pixels) {
    for (int c = 0; c < channels; ++c) out_pixels[pixel * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] = p.entries[i][c];
  }
}

// Works in fixed point with 65536 to one sample step, so that fractions of a step survive from
// pixel to pixel.
bool diffuse_to_palette(const std::uint8_t* pixels, int width, int height, int channels, const Palette& palette,
                        const PaletteIndex& index, DitherMethod method, int amount, bool serpentine,
                        std::uint8_t* out_pixels, std::uint8_t* out_indices, std::string* error) {
  std::unique_ptr<DiffusionRows> errors;
  std::unique_ptr<ColourCache> cache;
  try {
    errors = std::make_unique<DiffusionRows>(width, channels);
    cache = std::make_unique<ColourCache>();
  } catch (const std::bad_alloc&) {
    set_error(error, "could not allocate the palette error rows");
    return false;
  }
  const DiffusionKernel kernel = dither_method_info(method).diffusion;
  for (int y = 0; y < height; ++y) {
    // With serpentine set, odd rows run from right to left; the direction also goes to spread,
    // along with the position.
    const bool backwards = serpentine && (y & 1);
    for (int step = 0; step < width; ++step) {
      const int x = backwards ? width - 1 - step : step;
      const std::size_t pixel = static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
      const std::uint8_t* in = pixels + pixel * static_cast<std::size_t>(channels);
      std::int64_t e[4];
      std::uint8_t query[4];
      for (int c = 0; c < channels; ++c) {
        // Clamping after adding the carried error keeps the query a valid byte and stops error
        // from building up where no palette colour can absorb it.
        e[c] = std::clamp<std::int64_t>(static_cast<std::int64_t>(in[c]) * 65536 + errors->carried(x, c), 0, 255 * 65536);
        query[c] = static_cast<std::uint8_t>((e[c] + 32768) >> 16);
      }
      const int i = nearest_palette_index(*cache, index, query, channels);
      write_result(palette, channels, i, pixel, out_pixels, out_indices);
      for (int c = 0; c < channels; ++c) {
        // The error is measured from the unrounded value, so the part lost in rounding the query
        // is passed on too. It is multiplied by the percentage without a division here.
        errors->spread(kernel, x, backwards, c, (e[c] - static_cast<std::int64_t>(palette.entries[i][c]) * 65536) * amount);
      }
    }
    errors->advance();
  }
  return true;
}

}  // namespace

bool map_to_palette(const std::uint8_t* pixels, int width, int height, int channels, const Palette& palette,
                    DitherMethod method, int amount, bool serpentine, std::uint8_t* out_pixels,
                    std::uint8_t* out_indices, std::string* error) {
  if (pixels == nullptr || width < 1 || height < 1) {
    set_error(error, "an empty image cannot be mapped");
    return false;
  }
  if (channels < 1 || channels > 4 || channels != palette.channels || palette.count < 1 || palette.count > 256) {
    set_error(error, "the palette does not match the image");
    return false;
  }
  amount = std::clamp(amount, 0, 100);
  // Methods numbered below 2, or an amount of 0, mean plain nearest-colour mapping.
  const bool dithered = amount >= 1 && static_cast<int>(method) >= 2;
  try {
    const PaletteIndex index(palette);
    if (dithered && is_error_diffusion(method)) {
      return diffuse_to_palette(pixels, width, height, channels, palette, index, method, amount, serpentine,
                                out_pixels, out_indices, error);
    }
    const bool ordered = dithered && is_ordered(method);
    // The offset grows with the palette's spacing: a spread of 51 at amount 50 gives a scale of
    // 25.5.
    const double scale = ordered ? palette_spread(palette) * amount / 100 : 0;
    std::atomic<bool> ok{true};
    parallel_bands({0, 0, height, width}, 0, [&](const IRect& band) {
      std::unique_ptr<ColourCache> cache;
      try {
        cache = std::make_unique<ColourCache>();
      } catch (const std::bad_alloc&) {
        // The failure is recorded instead of thrown out of the band and reported after all bands
        // are done; other bands may have written their rows by then.
        ok.store(false, std::memory_order_relaxed);
        return;
      }
      std::uint8_t shifted[4];
      for (std::int32_t y = band.top; y < band.bottom; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
          const std::size_t pixel = static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
          const std::uint8_t* in = pixels + pixel * static_cast<std::size_t>(channels);
          const std::uint8_t* query = in;
          if (ordered) {
            // One offset for all channels, depending only on position and method, so the result is
            // the same however the rows are split into bands.
            const double t = ordered_threshold(method, x, y) * scale;
            for (int c = 0; c < channels; ++c) shifted[c] = static_cast<std::uint8_t>(round_clamp(in[c] + t, 0, 255));
            query = shifted;
          }
          write_result(palette, channels, nearest_palette_index(*cache, index, query, channels), pixel, out_pixels,
                       out_indices);
        }
      }
    });
    if (!ok.load()) {
      set_error(error, "could not allocate the palette colour caches");
      return false;
    }
    return true;
  } catch (const std::bad_alloc&) {
    set_error(error, "could not allocate the palette search order");
    return false;
  }
}

}  // namespace photodoc::fast
