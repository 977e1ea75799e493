/*
 * Turns the colour planes of a layer into packed RGB or RGBA rows, and shrinks such rows by
 * averaging. The conversion checks the planes first, then scans the alpha to choose three or four
 * channels, and then fills the output in parallel. The alpha is computed by the same helper in
 * both passes, so the channel choice and the written values agree. Workers write to separate rows
 * of one buffer that is sized beforehand, so they need no lock.
 */
#include "raster-formats/openraster/layer_rows.h"

#include <algorithm>
#include <atomic>
#include <new>

#include "platform/worker_pool.h"
#include "raster-colour/lab_rows.h"
#include "raster-engine/compositor/set_error.h"

namespace photodoc {

namespace {

constexpr int kRowsPerBand = 16;

// Every mode has a fixed number of planes except Multichannel, which needs at least one because
// its first plane is shown as grey. The conversion indexes the planes without further checks, so
// it relies on this test.
bool plane_count_fits(Mode mode, std::size_t count) {
  switch (mode) {
    case Mode::Bitmap:
    case Mode::Grayscale:
    case Mode::Indexed: return count == 1;
    case Mode::RGB:
    case Mode::Lab: return count == 3;
    case Mode::CMYK: return count == 4;
    case Mode::Multichannel: return count >= 1;
  }
  return false;
}

// A null plane, one without data and one of another size all fail here, which lets the row loops
// read `width` bytes from any row below `height`.
bool fits(const Plane8* plane, std::int32_t rows, std::int32_t cols) {
  return plane && plane->has_data() && plane->rows == rows && plane->cols == cols;
}

// The alpha of one row: transparency times the mask, or 255 throughout.
void alpha_row(const IRect& rect, std::int32_t y, const Plane8* transparency, const LayerMask* mask,
               std::uint8_t* out) {
  const std::int32_t width = rect.width();
  if (transparency) {
    std::copy_n(transparency->row(y), width, out);
  } else {
    std::fill_n(out, width, std::uint8_t(255));
  }
  if (!mask) return;
  // The mask has bounds of its own in canvas pixels, so the layer's row and column are moved to
  // canvas coordinates before the lookup. With rect.top 10 and mask top 12, layer row 5 is canvas
  // row 15 and mask row 3.
  const std::int32_t canvas_y = rect.top + y;
  const bool row_inside = canvas_y >= mask->bounds.top && canvas_y < mask->bounds.bottom;
  const std::uint8_t* mask_row = row_inside ? mask->plane.row(canvas_y - mask->bounds.top) : nullptr;
  for (std::int32_t x = 0; x < width; ++x) {
    const std::int32_t canvas_x = rect.left + x;
    const bool inside = mask_row && canvas_x >= mask->bounds.left && canvas_x < mask->bounds.right;
    const unsigned m = inside ? mask_row[canvas_x - mask->bounds.left] : mask->default_value;
    // Adding 127 before the division rounds to the nearest value: 200 under a mask value of 128 is
    // 25727 / 255, which gives 100. A mask value of 255 leaves the alpha unchanged.
    out[x] = static_cast<std::uint8_t>((out[x] * m + 127) / 255);
  }
}

}  // namespace

bool rows_from_planes(const RowConvertContext& context, const IRect& rect, const Plane8* transparency,
                      const LayerMask* mask, std::vector<std::uint8_t>* rows, int* channels, std::string* error) {
  const std::int32_t height = rect.bottom - rect.top, width = rect.right - rect.left;
  if (height <= 0 || width <= 0) return refuse(error, "empty layer rect");
  if (!plane_count_fits(context.mode, context.planes.size())) {
    return refuse(error, "unexpected colour plane count for the document mode");
  }
  for (const Plane8* plane : context.planes) {
    if (!fits(plane, height, width)) return refuse(error, "a colour plane does not match the layer rect");
  }
  if (transparency && !fits(transparency, height, width)) {
    return refuse(error, "the transparency plane does not match the layer rect");
  }
  // A disabled or empty mask is treated as no mask at all, so its default value has no effect
  // either.
  if (mask && (!mask->enabled || !mask->plane.has_data())) mask = nullptr;

  // The first pass just finds out whether any pixel is below 255, since the channel count fixes
  // the row size and must be known before the buffer is allocated.
  std::atomic<bool> translucent{false};
  if (transparency || mask) {
    platform::parallel_for(0, height, [&](int begin, int end) {
      std::vector<std::uint8_t> alpha(static_cast<std::size_t>(width));
      // Bands stop early once one of them has found translucency. A stale relaxed read costs some
      // extra rows but cannot change the answer, because the flag is never set back to false.
      for (int y = begin; y < end && !translucent.load(std::memory_order_relaxed); ++y) {
        alpha_row(rect, y, transparency, mask, alpha.data());
        if (std::any_of(alpha.begin(), alpha.end(), [](std::uint8_t a) { return a != 255; })) translucent = true;
      }
    }, kRowsPerBand);
  }
  const int n = translucent ? 4 : 3;
  const std::size_t row_bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(n);
  try {
    rows->assign(row_bytes * static_cast<std::size_t>(height), 0);
  } catch (const std::bad_alloc&) {
    return refuse(error, "not enough memory for the layer's pixels");
  }
  const auto& p = context.planes;
  platform::parallel_for(0, height, [&](int begin, int end) {
    // One scratch block per band holds four rows of `width` bytes, for red, green, blue and alpha,
    // so bands share no working memory.
    std::vector<std::uint8_t> scratch(static_cast<std::size_t>(width) * 4);
    std::uint8_t* r = scratch.data();
    std::uint8_t* g = r + width;
    std::uint8_t* b = g + width;
    std::uint8_t* a = b + width;
    for (int y = begin; y < end; ++y) {
      // The source pointers start at the scratch rows. Modes that compute colours fill those rows,
      // while RGB and the grey cases point straight at the planes and save a copy.
      const std::uint8_t* cr = r;
      const std::uint8_t* cg = g;
      const std::uint8_t* cb = b;
      switch (context.mode) {
        case Mode::RGB:
          cr = p[0]->row(y);
          cg = p[1]->row(y);
          cb = p[2]->row(y);
          break;
        case Mode::Indexed: {
          const std::uint8_t* index = p[0]->row(y);
          if (!context.color_table) {
            // Without a colour table the index values themselves serve as grey levels.
            cr = cg = cb = index;
            break;
          }
          const ColorTable& table = *context.color_table;
          for (std::int32_t x = 0; x < width; ++x) {
            r[x] = table.r[index[x]];
            g[x] = table.g[index[x]];
            b[x] = table.b[index[x]];
          }
          break;
        }
        case Mode::CMYK:
          if (context.cmyk_to_rgb) {
            context.cmyk_to_rgb(p[0]->row(y), p[1]->row(y), p[2]->row(y), p[3]->row(y), r, g, b,
                                static_cast<std::size_t>(width), context.cmyk_context);
          } else {
            const std::uint8_t* k = p[3]->row(y);
            for (std::int32_t x = 0; x < width; ++x) {
              // Stored values count 255 as no ink, so multiplying by black darkens: cyan 255 with
              // black 128 gives 32767 / 255 = 128, and black 0 gives 0 whatever the other inks
              // are.
              r[x] = static_cast<std::uint8_t>((p[0]->row(y)[x] * k[x] + 127) / 255);
              g[x] = static_cast<std::uint8_t>((p[1]->row(y)[x] * k[x] + 127) / 255);
              b[x] = static_cast<std::uint8_t>((p[2]->row(y)[x] * k[x] + 127) / 255);
            }
          }
          break;
        case Mode::Lab:
          lab_rows_to_rgb(p[0]->row(y), p[1]->row(y), p[2]->row(y), r, g, b, static_cast<std::size_t>(width));
          break;
        default:  // Bitmap, Grayscale, Multichannel: the first plane as grey
          cr = cg = cb = p[0]->row(y);
          break;
      }
      std::uint8_t* out = rows->data() + row_bytes * static_cast<std::size_t>(y);
      if (n == 3) {
        for (std::int32_t x = 0; x < width; ++x) {
          out[3 * x] = cr[x];
          out[3 * x + 1] = cg[x];
          out[3 * x + 2] = cb[x];
        }
      } else {
        // The alpha is computed again here rather than kept from the first pass, which held one
        // row per band.
        alpha_row(rect, y, transparency, mask, a);
        for (std::int32_t x = 0; x < width; ++x) {
          out[4 * x] = cr[x];
          out[4 * x + 1] = cg[x];
          out[4 * x + 2] = cb[x];
          out[4 * x + 3] = a[x];
        }
      }
    }
  }, kRowsPerBand);
  *channels = n;
  return true;
}

void box_downscale(const std::uint8_t* rows, std::int32_t source_height, std::int32_t source_width, int channels,
                   std::int32_t target_height, std::int32_t target_width, std::vector<std::uint8_t>* out) {
  out->assign(static_cast<std::size_t>(target_height) * static_cast<std::size_t>(target_width) *
                  static_cast<std::size_t>(channels),
              0);
  // With null rows or an empty source, the caller gets the zero-filled buffer made above.
  if (!rows || source_height < 1 || source_width < 1 || target_height < 1 || target_width < 1) return;
  const std::int64_t H = source_height, W = source_width, th = target_height, tw = target_width;
  const std::size_t stride = static_cast<std::size_t>(W) * static_cast<std::size_t>(channels);
  platform::parallel_for(0, target_height, [&](int begin, int end) {
    std::vector<std::uint64_t> sums(static_cast<std::size_t>(channels));
    for (std::int64_t ty = begin; ty < end; ++ty) {
      // Integer edges make neighbouring boxes meet without gap or overlap when shrinking: 10 rows
      // to 4 gives 0-2, 2-5, 5-7 and 7-10, the end excluded. When enlarging, the edges can
      // coincide, and y0 + 1 then keeps one source row in the box, so `count` is never 0.
      const std::int64_t y0 = ty * H / th;
      const std::int64_t y1 = std::min(H, std::max(y0 + 1, (ty + 1) * H / th));
      for (std::int64_t tx = 0; tx < tw; ++tx) {
        const std::int64_t x0 = tx * W / tw;
        const std::int64_t x1 = std::min(W, std::max(x0 + 1, (tx + 1) * W / tw));
        std::fill(sums.begin(), sums.end(), 0);
        for (std::int64_t y = y0; y < y1; ++y) {
          const std::uint8_t* px = rows + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x0 * channels);
          for (std::int64_t x = x0; x < x1; ++x) {
            for (int c = 0; c < channels; ++c) sums[static_cast<std::size_t>(c)] += *px++;
          }
        }
        const std::uint64_t count = static_cast<std::uint64_t>((y1 - y0) * (x1 - x0));
        std::uint8_t* o = out->data() + (static_cast<std::size_t>(ty) * static_cast<std::size_t>(tw) +
                                         static_cast<std::size_t>(tx)) * static_cast<std::size_t>(channels);
        for (int c = 0; c < channels; ++c) {
          // Half the count is added so that the mean rounds to nearest, halves upwards: 10 and 11
          // give (21 + 1) / 2 = 11.
          o[c] = static_cast<std::uint8_t>((sums[static_cast<std::size_t>(c)] + count / 2) / count);
        }
      }
    }
  });
}

}  // namespace photodoc
