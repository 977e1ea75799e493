/*
 * Paints a source, which is a flat colour, a tiled pattern, ready planes or rows made on demand,
 * into the 8-bit planes of a pixel layer. paint_mask_impl settles which source counts, checks
 * sizes, lets the transaction capture the area and then works through the rows in parallel, by a
 * fast whole-row mix where possible and otherwise pixel by pixel with alpha, blend modes and
 * two-level rules. It neither commits nor rolls back; the step belongs to the caller. The other
 * functions prepare its input: a coverage mask from the selection, and plane bytes from an RGB
 * value or a fill kind.
 */
#include "raster-engine/edits/paint_mask.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/worker_pool.h"
#include "raster-engine/adjustments/table_road.h"
#include "raster-colour/colour_arithmetic.h"
#include "raster-engine/compositor/plane_blend.h"
#include "raster-engine/compositor/rect_intersect.h"
#include "raster-engine/kernels/palette_mapping.h"
#include "raster-engine/selection/selection_state.h"

namespace photodoc {

namespace {

struct PaintModeEntry {
  const char* name;
  blend::Mode blend;  // the per-channel formula; Normal for Normal and Color Only
};

// An entry's position is its mode number, so the order must not change: 4 picks Multiply. A new
// entry also needs the upper bound of 5 raised in paint_mode_entry and paint_mask_impl.
constexpr PaintModeEntry kPaintModes[] = {
    {"Normal", blend::Normal},    {"Darken Only", blend::Darken}, {"Lighten Only", blend::Lighten},
    {"Color Only", blend::Normal}, {"Multiply", blend::Multiply}, {"Screen", blend::Screen},
};

const PaintModeEntry& paint_mode_entry(int mode) { return kPaintModes[mode >= 0 && mode <= 5 ? mode : 0]; }

// Rounds to nearest: 127 gives 0 and 128 gives 1. That is why the code below skips products under
// 128, which would round to no coverage at all.
constexpr std::uint32_t div255(std::uint32_t x) { return (x + 127) / 255; }

// div255((255 − c)·d + c·s) by shifts alone (exact for every byte triple),
// so whole rows vectorise.
inline std::uint8_t mix_u8(std::uint32_t c, std::uint32_t s, std::uint32_t d) {
  // The sum peaks at 65025 + 128 = 65153, and adding its high byte 254 gives 65407, so the
  // arithmetic stays within 16 bits. With c 128, s 200 and d 100, x is 38428 and the result 150.
  const std::uint32_t x = (255 - c) * d + c * s + 128;
  return static_cast<std::uint8_t>((x + (x >> 8)) >> 8);
}

// Rows a made source fills at a time.
constexpr std::int32_t kPaintRowsBlock = 32;

// Rebuilds the palette and its search index on each call, which suits one colour per paint
// operation but not a loop over pixels. All 256 table entries compete for the match.
std::uint8_t nearest_table_index(const ColorTable& table, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  fast::Palette palette;
  palette.channels = 3;
  palette.count = 256;
  for (int i = 0; i < 256; ++i) {
    palette.entries[i][0] = table.r[i];
    palette.entries[i][1] = table.g[i];
    palette.entries[i][2] = table.b[i];
  }
  const fast::PaletteIndex index(palette);
  auto cache = std::make_unique<fast::ColourCache>();
  const std::uint8_t pixel[3] = {r, g, b};
  return static_cast<std::uint8_t>(fast::nearest_palette_index(*cache, index, pixel, 3));
}

// Rounds before clamping, so values outside the byte range saturate instead of wrapping: with
// scale 1 and offset 128, -20 gives 108 and 130 gives 255.
std::uint8_t lab_byte(double v, double scale, double offset) {
  return static_cast<std::uint8_t>(std::clamp(std::lround(v * scale + offset), 0L, 255L));
}

// The source colour carried to the destination's luminance, pulled toward
// white where a channel would pass 255.
void color_only(const std::uint32_t s[3], const std::uint32_t d[3], std::uint32_t out[3]) {
  const std::uint32_t ls = color::luminance(s[0], s[1], s[2]);
  const std::uint32_t ld = color::luminance(d[0], d[1], d[2]);
  // Equal luminance needs no scaling. Testing it first also lets a black source over a black
  // destination through unchanged.
  if (ls == ld) {
    std::copy_n(s, 3, out);
    return;
  }
  // A source of luminance 0 would divide by zero below, and a destination at 255 leaves no room
  // for colour, so both give a neutral grey of the destination's luminance.
  if (ls == 0 || ld == 255) {
    std::fill_n(out, 3, ld);
    return;
  }
  std::int64_t v[3];
  for (int i = 0; i < 3; ++i) v[i] = (static_cast<std::int64_t>(ld) * s[i] + ls / 2) / ls;
  const std::int64_t m = std::max({v[0], v[1], v[2]});
  if (m > 255) {
    // Shrinks the channels' distance from ld until the largest one just fits, then shifts all
    // three so that it lands on 255. With ld 150 and v 300, 100, 50 the scaling gives 210, 70, 35
    // and the lift of 45 gives 255, 115, 80. The divisor is positive, since m is above 255 and ld
    // below it.
    for (std::int64_t& x : v) x = ((255 - static_cast<std::int64_t>(ld)) * x + (m - ld) / 2) / (m - ld);
    const std::int64_t lift = 255 - std::max({v[0], v[1], v[2]});
    for (std::int64_t& x : v) x += lift;
  }
  for (int i = 0; i < 3; ++i) out[i] = static_cast<std::uint32_t>(std::clamp<std::int64_t>(v[i], 0, 255));
}

bool covers(const Plane8& plane, std::int32_t rows, std::int32_t cols) {
  return plane.has_data() && plane.rows >= rows && plane.cols >= cols;
}

// Reduces coverage c by a further factor p by the document's rule; false
// when the pixel is skipped.
bool reduce(std::uint32_t& c, std::uint32_t p, bool two_level) {
  // Two-level pixels are painted fully or not at all. 32513 is the first product past half of
  // 65025: c 255 with p 128 gives 32640 and paints, with p 127 it gives 32385 and is skipped.
  if (two_level) {
    if (c * p < 32513) return false;
    c = 255;
    return true;
  }
  if (c * p < 128) return false;
  c = div255(c * p);
  return true;
}

// The remainder in C++ takes the sign of a, so a negative coordinate needs n added: -3 with n 8
// gives 5. This keeps a tile continuous across the canvas origin.
std::int64_t floor_mod(std::int64_t a, std::int64_t n) {
  const std::int64_t r = a % n;
  return r < 0 ? r + n : r;
}

}  // namespace

const char* paint_mode_name(int mode) { return paint_mode_entry(mode).name; }

// The blend kernel takes the backdrop first, hence d before s. Color Only acts as Normal here,
// because one channel alone has no luminance to carry over.
std::uint8_t paint_blend_channel(int mode, std::uint8_t s, std::uint8_t d) {
  return blend::blend_u8(paint_mode_entry(mode).blend, d, s);
}

// Uses the same rounding as the pixel loop of paint_mask_impl on a layer without alpha, so both
// give the same byte.
std::uint8_t paint_mix_channel(std::uint8_t c, std::uint8_t s, std::uint8_t d) {
  return static_cast<std::uint8_t>(div255(static_cast<std::uint32_t>(c) * s + (255u - c) * d));
}

// Returns the processed rectangle in document pixels, or an empty one on refusal. All refusals
// come before touch_layer, so an empty result means that nothing was captured or written. A
// non-empty result does not prove that a pixel changed: at opacity 0 the area is still returned.
IRect paint_mask_impl(const DivuzDocument& doc, PixelTx& tx, PixelLayer& layer, const IRect& rect,
                      const Plane8* coverage, const PaintSource& source, int opacity, int mode,
                      bool preserve_transparency) {
  IRect area = intersect(rect, layer.bounds);
  if (source.planes != nullptr || source.rows != nullptr) area = intersect(area, source.planes_rect);
  if (area.empty()) return {};
  const std::size_t n = layer.planes.size();
  if (n == 0) return {};
  // Coverage is addressed from the corner of rect, not of the clipped area, so its size must match
  // rect exactly.
  if (coverage != nullptr &&
      (!coverage->has_data() || coverage->rows != rect.height() || coverage->cols != rect.width()))
    return {};
  if (source.color == nullptr && source.pattern == nullptr && source.planes == nullptr && source.rows == nullptr)
    return {};
  // Settles the order of precedence: colour, then pattern, then planes, then rows. After these
  // lines at most one of the three pointers is set, and none when a colour is given.
  const Pattern* pattern = source.color == nullptr ? source.pattern : nullptr;
  const std::vector<Plane8>* planes = source.color == nullptr && pattern == nullptr ? source.planes : nullptr;
  const PaintRowsFill* rows =
      source.color == nullptr && pattern == nullptr && planes == nullptr ? source.rows : nullptr;
  const bool rows_cover = rows != nullptr && source.rows_cover;
  // Rows that bring their own coverage would overwrite the caller's mask row in the loop, so the
  // two are not accepted together.
  if (rows_cover && coverage != nullptr) return {};
  if (pattern != nullptr) {
    // Each layer plane needs its own pattern plane, and covers makes sure that the row lookups in
    // the loop stay inside the data.
    if (pattern->planes.size() < n || pattern->rows < 1 || pattern->cols < 1) return {};
    for (std::size_t k = 0; k < n; ++k)
      if (!covers(pattern->planes[k], pattern->rows, pattern->cols)) return {};
  }
  if (planes != nullptr) {
    if (planes->size() < n) return {};
    for (std::size_t k = 0; k < n; ++k)
      if (!covers((*planes)[k], source.planes_rect.height(), source.planes_rect.width())) return {};
  }
  for (const Plane8& plane : layer.planes)
    if (!plane.has_data()) return {};

  // Must come before the first write, and before the alpha and row pointers are taken, since the
  // capture can replace a plane.
  tx.touch_layer(layer.id, area);

  // Palette indices and black-and-white pixels have no meaningful values in between, so these
  // modes copy the source whole and ignore the paint mode.
  const bool two_level = doc.mode == Mode::Bitmap || doc.mode == Mode::Indexed;
  int effective = mode >= 0 && mode <= 5 ? mode : kPaintNormal;
  if (two_level) effective = kPaintNormal;
  // Color Only needs three planes of red, green and blue to work out luminance; elsewhere it falls
  // back to Normal.
  if (effective == kPaintColorOnly && (doc.mode != Mode::RGB || n < 3)) effective = kPaintNormal;
  const blend::Mode per_channel = paint_mode_entry(effective).blend;
  const bool color_mode = effective == kPaintColorOnly;
  // A pattern alpha too small for the tile is ignored, and the pattern then counts as opaque.
  const Plane8* pattern_alpha =
      pattern != nullptr && pattern->alpha && covers(*pattern->alpha, pattern->rows, pattern->cols) ? &*pattern->alpha
                                                                                                     : nullptr;
  Plane8* alpha = layer.alpha && layer.alpha->has_data() ? &*layer.alpha : nullptr;
  const IRect& b = layer.bounds;
  const auto o = static_cast<std::uint32_t>(std::clamp(opacity, 0, 255));
  const std::int32_t width = area.width();
  // Opaque Normal paint over a layer without transparency is a plain mix of
  // whole rows, which the compiler can vectorise; the rest goes pixel by pixel.
  const bool row_mix = !two_level && !color_mode && per_channel == blend::Normal && alpha == nullptr &&
                       pattern == nullptr;

  // Each worker writes only the rows of its own band and keeps its own buffers, so the rows need
  // no locking. A rows source may therefore be called from several threads at once.
  platform::parallel_for(
      area.top, area.bottom,
      [&](int first, int last) {
        const auto w = static_cast<std::size_t>(width);
        // Made rows are filled a block at a time, so the fill's set-up is paid
        // once per block rather than once per row.
        const std::int32_t block_rows = rows != nullptr ? std::min(kPaintRowsBlock, last - first) : 0;
        // Holds n planes of block_rows * w bytes one after another, then the coverage plane if the
        // source makes one. With 3 planes, 32 rows and width 100, plane 2 starts at 6400 and the
        // coverage at 9600.
        std::vector<std::uint8_t> made(rows != nullptr ? (n + (rows_cover ? 1 : 0)) * block_rows * w : 0);
        std::vector<std::uint8_t*> made_planes(n);
        std::vector<const std::uint8_t*> src(n);
        std::vector<std::uint8_t> weights(row_mix ? w : 0);
        // Starting with an empty block makes the first row trigger a fill.
        std::int32_t block_top = first, block_bottom = first;
        for (std::int32_t y = first; y < last; ++y) {
          const std::uint8_t* m_row = coverage ? coverage->row(y - rect.top) + (area.left - rect.left) : nullptr;
          if (rows != nullptr) {
            if (y >= block_bottom) {
              block_top = y;
              // The last block of a band may be shorter: a band of 70 rows is made as 32, 32 and
              // 6. The plane spacing in the buffer stays at block_rows all the same.
              block_bottom = std::min(last, y + block_rows);
              for (std::size_t k = 0; k < n; ++k) made_planes[k] = made.data() + k * block_rows * w;
              (*rows)({block_top, area.left, block_bottom, area.right}, made_planes.data(),
                      static_cast<std::ptrdiff_t>(w), rows_cover ? made.data() + n * block_rows * w : nullptr);
            }
            const std::size_t offset = static_cast<std::size_t>(y - block_top) * w;
            for (std::size_t k = 0; k < n; ++k) src[k] = made_planes[k] + offset;
            if (rows_cover) m_row = made.data() + n * block_rows * w + offset;
          } else if (planes != nullptr) {
            for (std::size_t k = 0; k < n; ++k)
              src[k] = (*planes)[k].row(y - source.planes_rect.top) + (area.left - source.planes_rect.left);
          }
          const std::int32_t ly = y - b.top;
          if (row_mix) {
            // A coverage that would round to nothing gives weight 0, which
            // leaves the pixel as it was.
            for (std::size_t i = 0; i < w; ++i) weights[i] = static_cast<std::uint8_t>(div255(o * (m_row ? m_row[i] : 255u)));
            for (std::size_t k = 0; k < n; ++k) {
              std::uint8_t* dst = layer.planes[k].row(ly) + (area.left - b.left);
              const std::uint8_t* c = weights.data();
              if (source.color != nullptr) {
                const std::uint32_t s = source.color[k];
                for (std::size_t i = 0; i < w; ++i) dst[i] = mix_u8(c[i], s, dst[i]);
              } else {
                const std::uint8_t* s = src[k];
                for (std::size_t i = 0; i < w; ++i) dst[i] = mix_u8(c[i], s[i], dst[i]);
              }
            }
            continue;
          }
          std::uint8_t* a_row = alpha ? alpha->row(ly) : nullptr;
          // The tile is anchored at the document origin, not at the layer or the painted area, so
          // separate fills with one pattern line up.
          const std::int64_t ty = pattern ? floor_mod(y, pattern->rows) : 0;
          for (std::int32_t x = area.left; x < area.right; ++x) {
            const std::size_t i = static_cast<std::size_t>(x - area.left);
            const std::uint32_t m = m_row ? m_row[i] : 255;
            std::uint32_t c = 255;
            if (two_level) {
              // Here c stays 255, so a pixel that passes the half-way test takes the source in
              // full.
              if (o * m < 32513) continue;
            } else {
              if (o * m < 128) continue;
              c = div255(o * m);
            }
            std::int64_t tx_col = 0;
            if (pattern) {
              tx_col = floor_mod(x, pattern->cols);
              if (pattern_alpha) {
                const std::uint32_t p = pattern_alpha->row(static_cast<std::int32_t>(ty))[tx_col];
                // An opaque pattern pixel leaves c alone; any other lowers it, or skips the pixel
                // when too little is left.
                if (p != 255 && !reduce(c, p, two_level)) continue;
              }
            }
            auto source_at = [&](std::size_t k) -> std::uint32_t {
              if (source.color) return source.color[k];
              if (pattern) return pattern->planes[k].row(static_cast<std::int32_t>(ty))[tx_col];
              return src[k][i];
            };
            const std::size_t lx = static_cast<std::size_t>(x - b.left);
            std::uint32_t colour_s[3] = {0, 0, 0}, colour_b[3] = {0, 0, 0};
            if (color_mode) {
              std::uint32_t colour_d[3];
              // All three destination channels are read before the loop below overwrites the first
              // of them, because each result depends on all three.
              for (std::size_t k = 0; k < 3; ++k) {
                colour_s[k] = source_at(k);
                colour_d[k] = layer.planes[k].row(ly)[lx];
              }
              color_only(colour_s, colour_d, colour_b);
            }
            const std::uint32_t a = a_row ? a_row[lx] : 255;
            const std::uint32_t j = (255 - c) * a;
            // The combined alpha of paint over layer: with c 128 and a 100, j is 12700 and n_alpha
            // 128 + 50 = 178. It cannot pass 255, and since c is at least 1 here it is never zero
            // as a divisor.
            const std::uint32_t n_alpha = c + div255(j);
            // Paint weight when transparency is preserved: coverage counts only as far as the
            // pixel is already opaque, so a fully transparent one keeps its bytes.
            const std::uint32_t h = div255(c * a);
            for (std::size_t k = 0; k < n; ++k) {
              std::uint8_t& dst = layer.planes[k].row(ly)[lx];
              const std::uint32_t d = dst;
              const std::uint32_t s = color_mode && k < 3 ? colour_s[k] : source_at(k);
              std::uint32_t bl = color_mode ? (k < 3 ? colour_b[k] : s)
                                            : blend::blend_u8(per_channel, static_cast<std::uint8_t>(d),
                                                              static_cast<std::uint8_t>(s));
              if (!a_row) {
                dst = static_cast<std::uint8_t>(div255((255 - c) * d + c * bl));
                continue;
              }
              // The blend mode needs a backdrop, so its result counts only in proportion to the
              // layer's alpha and the plain source makes up the rest. With a 100, s 200 and a
              // blended 50 this gives 141; with a 0 it is simply s.
              if (a < 255) bl = a == 0 ? s : div255((255 - a) * s + a * bl);
              if (preserve_transparency) {
                dst = static_cast<std::uint8_t>(div255((255 - h) * d + h * bl));
              } else {
                dst = static_cast<std::uint8_t>((255 * n_alpha / 2 + 255 * c * bl + j * d) / (255 * n_alpha));
              }
            }
            if (a_row && !preserve_transparency) a_row[lx] = static_cast<std::uint8_t>(n_alpha);
          }
        }
      },
      16);

  // A pattern, planes or made rows can carry greys, which full coverage copies as they are, so the
  // painted area is brought back to two values. The rectangle is given in plane coordinates.
  if (doc.mode == Mode::Bitmap)
    binarize_rect_u8(layer.planes[0],
                     {area.top - b.top, area.left - b.left, area.bottom - b.top, area.right - b.left});
  return area;
}

// Without a selection the mask is 255 throughout and any becomes true; with one, pixels outside
// its bounds stay 0. On failure out is left alone and any is false.
bool selection_mask_for_rect(const Selection& sel, const IRect& rect, Plane8& out, bool* any) {
  if (any) *any = false;
  if (rect.empty()) return false;
  const bool selected = !sel.bounds.empty();
  Plane8 plane = Plane8::allocate(rect.height(), rect.width(), selected ? 0 : 255);
  if (!plane.has_data()) return false;
  bool found = !selected;
  const IRect area = intersect(rect, sel.bounds);
  for (std::int32_t y = area.top; selected && y < area.bottom; ++y) {
    std::uint8_t* row = plane.row(y - rect.top) + (area.left - rect.left);
    selection_row_coverage(sel, y, area.left, area.width(), row);
    // Once a covered pixel is found, the remaining rows are filled but no longer searched.
    found = found || std::any_of(row, row + area.width(), [](std::uint8_t v) { return v != 0; });
  }
  out = std::move(plane);
  if (any) *any = found;
  return true;
}

void plane_color_from_rgb(Mode mode, const ColorTable& table, std::uint32_t rgb, std::uint8_t out[4],
                          const color::Separation* separation) {
  // Slots that a mode does not use stay zero, so the caller can read four bytes in any mode.
  std::fill_n(out, 4, std::uint8_t{0});
  // The value is packed as red, green, blue from the high byte down, and bits above 24 are
  // dropped: 0xFF8000 gives 255, 128, 0.
  const auto r = static_cast<std::uint8_t>(rgb >> 16), g = static_cast<std::uint8_t>(rgb >> 8),
             b = static_cast<std::uint8_t>(rgb);
  const std::uint8_t grey = color::byte_luminance(r, g, b);
  switch (mode) {
    case Mode::Bitmap:
      out[0] = grey >= 128 ? 255 : 0;
      break;
    case Mode::Indexed:
      out[0] = nearest_table_index(table, r, g, b);
      break;
    case Mode::RGB:
      out[0] = r;
      out[1] = g;
      out[2] = b;
      break;
    case Mode::CMYK: {
      // Owns the default separation until the conversion is done; separation is only a raw pointer
      // into it.
      std::shared_ptr<const color::Separation> held;
      if (separation == nullptr) {
        held = color::make_separation(mode_ops::SeparationSetup{});
        separation = held.get();
      }
      separation->convert_row_u8(&r, &g, &b, &out[0], &out[1], &out[2], &out[3], 1);
      break;
    }
    case Mode::Lab: {
      // The Lab conversion works on linear light, so the sRGB bytes are decoded first. Lightness
      // 0..100 is stretched over the byte range, and the two colour axes are shifted so that
      // neutral lies at 128.
      double L = 0, A = 0, B = 0;
      color::linear_rgb_to_lab(&L, &A, &B, color::srgb_decode(r / 255.0), color::srgb_decode(g / 255.0),
                               color::srgb_decode(b / 255.0));
      out[0] = lab_byte(L, 255.0 / 100.0, 0);
      out[1] = lab_byte(A, 1, 128);
      out[2] = lab_byte(B, 1, 128);
      break;
    }
    default:
      std::fill_n(out, 4, grey);
      break;
  }
}

void plane_color_for_fill_kind(Mode mode, const ColorTable& table, int kind, std::uint8_t out[4]) {
  // Kind 4 gives 255, kind 5 gives 128 and any other kind 0.
  const std::uint8_t v = kind == 4 ? 255 : kind == 5 ? 128 : 0;
  switch (mode) {
    case Mode::Bitmap:
      // Bitmap has no middle grey, so kind 5 becomes 255, in line with the threshold of 128 in
      // plane_color_from_rgb.
      std::fill_n(out, 4, kind == 4 || kind == 5 ? std::uint8_t{255} : std::uint8_t{0});
      break;
    case Mode::Grayscale:
    case Mode::RGB:
    case Mode::Multichannel:
      std::fill_n(out, 4, v);
      break;
    case Mode::Indexed:
      std::fill_n(out, 4, nearest_table_index(table, v, v, v));
      break;
    case Mode::CMYK:
      // Only the fourth plane carries the tone: kind 5 gives 255, 255, 255, 128.
      out[0] = out[1] = out[2] = 255;
      out[3] = v;
      break;
    case Mode::Lab:
      // The tone goes into lightness alone; 128 is the neutral point of both colour axes, as in
      // plane_color_from_rgb.
      out[0] = v;
      out[1] = out[2] = 128;
      out[3] = 0;
      break;
  }
}

}  // namespace photodoc
