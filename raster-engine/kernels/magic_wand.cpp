/*
 * Finds the value range of a sample area for each channel, then turns a source into a coverage
 * mask around such a range. wand_range builds histograms and trims their ends; its result is meant
 * as the range for wand_select. That function weighs every pixel through lookup tables, marks the
 * selected ones by a fill from the seeds or over the whole plane, and finally rewrites the weights
 * as coverage while collecting the bounds. All these stages share one plane of bytes, so the
 * marker values and the order of the passes matter. Work is split into bands of rows, except for
 * the fill, which runs on one thread.
 */
#include "raster-engine/kernels/magic_wand.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "raster-engine/compositor/set_error.h"
#include "raster-engine/kernels/kernel_bands.h"

namespace photodoc::fast {

namespace {

// Marks a chosen pixel in the weight plane until the last pass turns it into 255. It must differ
// from every value weight_for returns: those are 0, 255 or odd, so the even 254 is free.
constexpr std::uint8_t kSelected = 254;
constexpr std::uint8_t kFullMatch = 255;

bool well_formed(const WandSource& s) {
  if ((s.count != 1 && s.count != 3) || s.width < 1 || s.height < 1) return false;
  for (std::int32_t k = 0; k < s.count; ++k)
    if (s.planes[k] == nullptr || s.strides[k] < s.width) return false;
  return true;
}

std::int32_t channel_count(const WandSource& s) { return s.count == 3 ? 6 : 1; }

// The channel values of `count` pixels of row `r` from column `c0`, one
// row buffer per channel (`out[k]`).
void channel_row(const WandSource& s, std::int32_t r, std::int32_t c0, std::int32_t count,
                 std::uint8_t* const* out) {
  // The row offset is computed in 64 bits, as row times stride can exceed 32 bits on large planes.
  auto at = [&](std::int32_t k) { return s.planes[k] + static_cast<std::int64_t>(r) * s.strides[k] + c0; };
  if (s.count == 1) {
    std::copy_n(at(0), count, out[0]);
    return;
  }
  const std::uint8_t* red = at(0);
  const std::uint8_t* green = at(1);
  const std::uint8_t* blue = at(2);
  std::copy_n(red, count, out[0]);
  std::copy_n(green, count, out[1]);
  std::copy_n(blue, count, out[2]);
  for (std::int32_t c = 0; c < count; ++c) {
    // A difference lies in -255..255; adding 255 and halving fits it into a byte, with equal
    // channels at 127. R = 200, G = 100, B = 50 gives 77, 102 and 202. wand_select indexes its
    // tables with the same formulas, so both must change together.
    const int R = red[c], G = green[c], B = blue[c];
    out[3][c] = static_cast<std::uint8_t>((G - R + 255) >> 1);
    out[4][c] = static_cast<std::uint8_t>((B - G + 255) >> 1);
    out[5][c] = static_cast<std::uint8_t>((R - B + 255) >> 1);
  }
}

// Per-channel row buffers owned by one band.
struct ChannelRows {
  std::vector<std::uint8_t> storage;
  // These point into storage, so a copy of the struct would still refer to the original's buffer.
  // With one channel, entries 1 to 5 stay null.
  std::uint8_t* rows[6] = {};
  ChannelRows(std::int32_t channels, std::int32_t width) : storage(static_cast<std::size_t>(channels) * width) {
    for (std::int32_t k = 0; k < channels; ++k) rows[k] = storage.data() + static_cast<std::size_t>(k) * width;
  }
};

// The area both calls take samples or seeds from: with a mask the whole
// plane (membership decided per pixel), else the rect cut to the plane.
IRect area_of(const WandSource& s, const std::uint8_t* mask, const IRect& rect) {
  if (mask != nullptr) return {0, 0, s.height, s.width};
  return clip_to(rect, s.height, s.width);
}

std::uint8_t weight_for(std::int32_t v, std::int32_t lo, std::int32_t hi, std::int32_t t, std::int32_t w,
                        bool anti_alias) {
  // The distance by which v lies outside lo..hi, 0 inside it. What exceeds the tolerance t then
  // fades out over w steps.
  const std::int32_t d = std::max({0, lo - v, v - hi});
  const std::int32_t x = d - t;
  if (x <= 0) return 255;
  if (!anti_alias || x >= w) return 0;
  // For x from 1 to w - 1 this falls in odd steps and stays between 3 and 251, clear of both
  // markers. With lo = 100, hi = 120, t = 32, w = 65 and v = 160, d is 40 and x is 8, so 57 * 127
  // / 65 = 111 and the weight is 223.
  return static_cast<std::uint8_t>(2 * (((w - x) * 127) / w) + 1);
}

struct Span {
  std::int32_t row, first, last;
};

// Grows [a, b] of row `r` over full matches on both sides, marks the run
// selected and pushes it.
void claim(std::uint8_t* row, std::int32_t r, std::int32_t a, std::int32_t b, std::int32_t width,
           std::vector<Span>& stack) {
  while (a > 0 && row[a - 1] == kFullMatch) --a;
  while (b + 1 < width && row[b + 1] == kFullMatch) ++b;
  // Marked pixels no longer equal kFullMatch, so the fill does not pick them up again, and this is
  // what makes it end.
  std::fill(row + a, row + b + 1, kSelected);
  stack.push_back({r, a, b});
}

void fill_contiguous(Plane8& weights, const WandSource& s, const std::uint8_t* seed_mask, std::int32_t seed_stride,
                     const IRect& seeds) {
  const std::int32_t width = s.width;
  std::vector<Span> stack;
  stack.reserve(1024);
  auto row_of = [&](std::int32_t r) { return weights.row(r); };
  for (std::int32_t r = seeds.top; r < seeds.bottom; ++r) {
    std::uint8_t* row = row_of(r);
    if (seed_mask == nullptr) {
      std::fill(row + seeds.left, row + seeds.right, kSelected);
      claim(row, r, seeds.left, seeds.right - 1, width, stack);
      continue;
    }
    // Neighbouring seed pixels are gathered into one run, so mask bytes 0, 200, 255, 10 give a
    // single span over columns 1 to 2. Their weights are not looked at, which is how seeds of any
    // colour get in.
    const std::uint8_t* m = seed_mask + static_cast<std::int64_t>(r) * seed_stride;
    for (std::int32_t c = 0; c < width;) {
      if (m[c] < 128) {
        ++c;
        continue;
      }
      std::int32_t b = c;
      while (b + 1 < width && m[b + 1] >= 128) ++b;
      std::fill(row + c, row + b + 1, kSelected);
      claim(row, r, c, b, width, stack);
      c = b + 1;
    }
  }
  while (!stack.empty()) {
    // Taken by value, because claim pushes onto the stack and may move its storage.
    const Span span = stack.back();
    stack.pop_back();
    for (const std::int32_t r : {span.row - 1, span.row + 1}) {
      if (r < 0 || r >= s.height) continue;
      std::uint8_t* row = row_of(r);
      // Only the columns directly above and below the span are searched, so the fill does not step
      // across a diagonal. Graded weights stop it as well and stay in the plane for the edge pass.
      for (std::int32_t c = span.first; c <= span.last; ++c) {
        if (row[c] != kFullMatch) continue;
        claim(row, r, c, c, width, stack);
        // Jumps to the end of the run just claimed. That run may reach beyond span.last, which
        // simply ends the loop.
        c = stack.back().last;
      }
    }
  }
}

}  // namespace

bool wand_range(const WandSource& source, const std::uint8_t* sample_mask, std::int32_t sample_mask_stride,
                const IRect& sample_rect, std::int32_t percent, WandRange& range) {
  if (!well_formed(source)) return false;
  const IRect area = area_of(source, sample_mask, sample_rect);
  if (area.empty()) return false;
  const std::int32_t channels = channel_count(source);
  std::vector<std::uint64_t> histograms(static_cast<std::size_t>(channels) * 256, 0);
  std::mutex merge;
  parallel_bands(area, 0, [&](const IRect& band) {
    // Each band counts into its own table and takes the lock once to add it up, so the pixel loops
    // need no locking.
    std::vector<std::uint64_t> local(static_cast<std::size_t>(channels) * 256, 0);
    ChannelRows values(channels, band.width());
    for (std::int32_t r = band.top; r < band.bottom; ++r) {
      channel_row(source, r, band.left, band.width(), values.rows);
      const std::uint8_t* m =
          sample_mask != nullptr ? sample_mask + static_cast<std::int64_t>(r) * sample_mask_stride + band.left : nullptr;
      for (std::int32_t k = 0; k < channels; ++k) {
        std::uint64_t* h = local.data() + static_cast<std::size_t>(k) * 256;
        const std::uint8_t* v = values.rows[k];
        if (m == nullptr) {
          for (std::int32_t c = 0; c < band.width(); ++c) ++h[v[c]];
        } else {
          for (std::int32_t c = 0; c < band.width(); ++c)
            if (m[c] >= 128) ++h[v[c]];
        }
      }
    }
    std::lock_guard<std::mutex> lock(merge);
    for (std::size_t i = 0; i < local.size(); ++i) histograms[i] += local[i];
  });
  std::uint64_t total = 0;
  // Each sampled pixel adds one to every channel's histogram, so channel 0 alone gives the number
  // of pixels.
  for (std::int32_t v = 0; v < 256; ++v) total += histograms[static_cast<std::size_t>(v)];
  if (total == 0) return false;
  // The number of pixels that may be passed over at each end. With 200 pixels and 5 percent it is
  // 10, so lo becomes the value of the 11th lowest pixel and hi that of the 11th highest.
  const std::uint64_t cut = static_cast<std::uint64_t>(std::clamp(percent, 0, 100)) * total / 100;
  for (std::int32_t k = 0; k < channels; ++k) {
    const std::uint64_t* h = histograms.data() + static_cast<std::size_t>(k) * 256;
    std::int32_t lo = 255, hi = 0;
    std::uint64_t sum = 0;
    for (std::int32_t v = 0; v < 256; ++v) {
      sum += h[v];
      if (sum > cut) {
        lo = v;
        break;
      }
    }
    sum = 0;
    for (std::int32_t v = 255; v >= 0; --v) {
      sum += h[v];
      if (sum > cut) {
        hi = v;
        break;
      }
    }
    range.lo[static_cast<std::size_t>(k)] = lo;
    // Heavy trimming can make the two scans cross: the values 10, 20, 30, 40 at 75 percent give lo
    // = 40 and hi = 10. Raising hi to lo keeps the range from being inverted.
    range.hi[static_cast<std::size_t>(k)] = std::max(hi, lo);
  }
  return true;
}

bool wand_select(const WandSource& source, const WandRange& range, const WandOptions& options,
                 const std::uint8_t* seed_mask, std::int32_t seed_mask_stride, const IRect& seed_rect,
                 Plane8& out_mask, IRect& out_bounds, std::string* error) {
  out_bounds = {0, 0, 0, 0};
  if (!well_formed(source)) return refuse(error, "magic wand: malformed source planes");
  const std::int32_t channels = channel_count(source);
  const std::int32_t width = source.width, height = source.height;
  const std::int32_t tolerance = std::clamp(options.tolerance, 0, 255);
  // Weights depend only on channel and value, so they are worked out once here and each pixel
  // costs lookups. Rows 3 to 5 are filled and read only with three planes.
  std::uint8_t tables[6][256];
  for (std::int32_t k = 0; k < channels; ++k) {
    const bool difference = k >= 3;
    // Difference values are stored at half scale, so the tolerance and the fade width are about
    // halved to match.
    const std::int32_t t = difference ? tolerance >> 1 : tolerance;
    const std::int32_t w = difference ? 33 : 65;
    for (std::int32_t v = 0; v < 256; ++v)
      tables[k][v] = weight_for(v, range.lo[static_cast<std::size_t>(k)], range.hi[static_cast<std::size_t>(k)], t,
                                w, options.anti_alias);
  }
  // The weights live in the output plane, which the last pass rewrites in place.
  Plane8 weights = Plane8::allocate(height, width, 0);
  if (!weights.has_data()) return refuse(error, "magic wand: mask allocation failed");
  const IRect plane{0, 0, height, width};
  parallel_bands(plane, 0, [&](const IRect& band) {
    for (std::int32_t r = band.top; r < band.bottom; ++r) {
      // Columns run over the full width whatever the band says, so bands have to be full-width row
      // ranges that do not overlap.
      std::uint8_t* w = weights.row(r);
      auto row_of = [&](std::int32_t k) { return source.planes[k] + static_cast<std::int64_t>(r) * source.strides[k]; };
      const std::uint8_t* red = row_of(0);
      if (source.count == 1) {
        for (std::int32_t c = 0; c < width; ++c) w[c] = tables[0][red[c]];
        continue;
      }
      const std::uint8_t* green = row_of(1);
      const std::uint8_t* blue = row_of(2);
      for (std::int32_t c = 0; c < width; ++c) {
        const int R = red[c], G = green[c], B = blue[c];
        const std::uint8_t primaries = std::min({tables[0][R], tables[1][G], tables[2][B]});
        const std::uint8_t differences =
            std::min({tables[3][(G - R + 255) >> 1], tables[4][(B - G + 255) >> 1], tables[5][(R - B + 255) >> 1]});
        // The worst channel decides: a pixel is a full match only if all six values are within
        // tolerance, and a single 0 rules it out.
        w[c] = std::min(primaries, differences);
      }
    }
  });
  const IRect seeds = area_of(source, seed_mask, seed_rect);
  if (options.contiguous) {
    // Without seeds nothing gets marked, and the last pass then clears the whole plane: the call
    // still succeeds, with an empty mask and empty bounds.
    if (!seeds.empty()) fill_contiguous(weights, source, seed_mask, seed_mask_stride, seeds);
  } else {
    parallel_bands(plane, 0, [&](const IRect& band) {
      for (std::int32_t r = band.top; r < band.bottom; ++r) {
        std::uint8_t* w = weights.row(r);
        const std::uint8_t* m =
            seed_mask != nullptr ? seed_mask + static_cast<std::int64_t>(r) * seed_mask_stride : nullptr;
        const bool rect_row = seed_mask == nullptr && r >= seeds.top && r < seeds.bottom;
        for (std::int32_t c = 0; c < width; ++c) {
          const bool seed = m != nullptr ? m[c] >= 128 : rect_row && c >= seeds.left && c < seeds.right;
          // Seeds are marked even where their weight is 0.
          if (w[c] == kFullMatch || seed) w[c] = kSelected;
        }
      }
    });
  }
  // Each band reads the weights of the rows around it, which neighbouring
  // bands rewrite concurrently: the rows just outside every band are kept
  // first, and inside a band the row above is kept as it was.
  const std::vector<IRect> bands = split_bands(plane, 0);
  std::vector<std::vector<std::uint8_t>> edges_above(bands.size()), edges_below(bands.size());
  for (std::size_t b = 0; b < bands.size(); ++b) {
    // At the top and bottom of the plane the row is clamped just to have something to copy; the
    // pass below uses the current row there instead.
    const std::uint8_t* above = weights.row(std::max(bands[b].top - 1, 0));
    const std::uint8_t* below = weights.row(std::min(bands[b].bottom, height - 1));
    edges_above[b].assign(above, above + width);
    edges_below[b].assign(below, below + width);
  }
  // Each row is written by one band only, so the extents need no lock. -1 stands for a row without
  // coverage.
  std::vector<std::int32_t> first(static_cast<std::size_t>(height), -1), last(static_cast<std::size_t>(height), -1);
  const bool anti_alias = options.anti_alias;
  parallel_bands(plane, 0, [&](const IRect& band) {
    // Finds the band's saved edge rows by its top row. This needs the same split here as from
    // split_bands above, so both must be called with the same plane and second argument.
    const std::size_t b = static_cast<std::size_t>(
        std::find_if(bands.begin(), bands.end(), [&](const IRect& x) { return x.top == band.top; }) - bands.begin());
    std::vector<std::uint8_t> previous = edges_above[b], current(static_cast<std::size_t>(width));
    for (std::int32_t r = band.top; r < band.bottom; ++r) {
      std::uint8_t* out = weights.row(r);
      // The row is overwritten below, while its neighbours still have to be tested against the
      // original markers.
      std::copy(out, out + width, current.begin());
      const std::uint8_t* here = current.data();
      const std::uint8_t* above = r > 0 ? previous.data() : here;
      // Rows are handled from top to bottom, so the next row inside the band still holds its
      // weights. Past the band's end another thread may already have rewritten it, hence the saved
      // copy.
      const std::uint8_t* below = r + 1 >= height ? here : r + 1 < band.bottom ? weights.row(r + 1) : edges_below[b].data();
      std::int32_t lo = -1, hi = -1;
      for (std::int32_t c = 0; c < width; ++c) {
        const std::uint8_t w = here[c];
        std::uint8_t value = 0;
        if (w == kSelected) {
          value = 255;
        } else if (w != 0 && anti_alias) {
          const std::int32_t l = std::max(c - 1, 0), rr = std::min(c + 1, width - 1);
          // A weighted pixel keeps its weight only next to a selected one, diagonals included; the
          // rest drop to 0, so near-matching colours elsewhere leave no haze.
          const bool touches = above[l] == kSelected || above[c] == kSelected || above[rr] == kSelected ||
                               here[l] == kSelected || here[rr] == kSelected || below[l] == kSelected ||
                               below[c] == kSelected || below[rr] == kSelected;
          if (touches) value = w;
        }
        out[c] = value;
        if (value != 0) {
          if (lo < 0) lo = c;
          hi = c;
        }
      }
      first[static_cast<std::size_t>(r)] = lo;
      last[static_cast<std::size_t>(r)] = hi;
      // The untouched copy of this row becomes the row above for the next one, and the old buffer
      // is reused.
      std::swap(previous, current);
    }
  });
  IRect bounds{0, 0, 0, 0};
  for (std::int32_t r = 0; r < height; ++r) {
    if (first[static_cast<std::size_t>(r)] < 0) continue;
    // The far edges are exclusive: row 4 covered from column 2 to 6 adds {4, 2, 5, 7}.
    bounds = unite(bounds, IRect{r, first[static_cast<std::size_t>(r)], r + 1, last[static_cast<std::size_t>(r)] + 1});
  }
  // The caller's mask is replaced only here, so a refused call leaves it as it was.
  out_mask = std::move(weights);
  out_bounds = bounds;
  return true;
}

}  // namespace photodoc::fast
