/*
 * Holds the decisions shared by code that runs filters on a document: which planes are filtered,
 * over what area, and how results go back. Alpha-aware blurs have colour multiplied by alpha
 * before filtering and divided by the filtered alpha afterwards. growth_rect tells whether a layer
 * needs more room first, and result_plane8 or result_plane16 supplies the kernel's output.
 * Coverage is then built for the same rect as the result, and blend_into mixes the result into the
 * plane under those weights.
 */
#include "raster-engine/filters/driver_rules.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "raster-engine/adjustments/edit_scope.h"
#include "raster-engine/adjustments/mask_blend.h"
#include "raster-engine/compositor/rect_intersect.h"
#include "raster-engine/document/plane_ops.h"
#include "raster-engine/filters/filter_planes.h"
#include "raster-engine/kernels/kernel_bands.h"

namespace photodoc::filters {

namespace {

// Row bands over `rows` rows of a plane `cols` wide.
void for_rows(std::int32_t rows, std::int32_t cols, const std::function<void(std::int32_t)>& body) {
  fast::parallel_bands({0, 0, rows, cols}, 0, [&](const IRect& band) {
    for (std::int32_t y = band.top; y < band.bottom; ++y) body(y);
  });
}

}  // namespace

bool is_premultiplied_filter(const std::string& id) {
  return is_one_of(id, {"gaussian_blur", "blur", "blur_more", "motion_blur", "average", "box_blur", "surface_blur",
                     "radial_blur", "tilt_shift", "iris_blur", "lens_blur"});
}

// The listed effects copy alpha and change every colour plane. Ids not named here return false, so
// their alpha is filtered too.
bool passes_through(const std::string& id, bool is_alpha, std::int32_t plane_index, std::int32_t colour_planes,
                    Mode mode) {
  if (is_one_of(id, {"lens_flare", "light_leak", "sunrays", "glitch", "texturizer", "stained_glass", "mosaic_tiles",
                  "patchwork", "emboss", "solarize", "glowing_edges", "halftone_pattern"}))
    return is_alpha;
  // The effect needs three colour planes to shift against each other; with fewer, everything is
  // copied.
  if (id == "chromatic_aberration") return colour_planes < 3 || is_alpha;
  // In Lab only plane 0, the lightness, is filtered; the a and b planes keep their values.
  if (id == "local_contrast" || id == "descreen") return is_alpha || (mode == Mode::Lab && plane_index > 0);
  return false;
}

bool keeps_block_grid(const std::string& id) { return id == "denoise" || id == "reduce_jpeg_artifacts"; }

bool inverts_colour_result(const std::string& id) { return id == "trace_contour" || id == "find_edges"; }

std::uint8_t plane_background(const DivuzDocument& doc, const FilterArgs& args, std::int32_t k) {
  // The sign is tested before the cast, since a negative k would turn into a huge index. A
  // background list shorter than the plane count is allowed; planes past its end use the mode's
  // paper value.
  if (k >= 0 && static_cast<std::size_t>(k) < args.background.size()) return args.background[static_cast<std::size_t>(k)];
  return background_fill_value(doc.mode, k, doc.color_table);
}

std::string mode_refusal(const FilterSpec& spec, Mode mode) {
  return "Could not complete the " + spec.label + " command because the document is in " + mode_name(mode) +
         " mode (filters need a Grayscale, RGB, CMYK, Lab or Multichannel document)";
}

IRect filter_target(const DivuzDocument& doc, const PixelLayer& layer) {
  // Empty selection bounds mean that nothing is selected, so the whole layer is the target. A
  // selection that misses the layer yields an empty rect instead, which growth_rect checks for.
  if (doc.selection.bounds.empty()) return layer.bounds;
  return intersect(layer.bounds, doc.selection.bounds);
}

namespace {

// Scans only the frame of the plane. Rows within the margin of the top or bottom are read in full,
// the others only at their two ends: with 100 columns and a margin of 8, columns 0…7 and 92…99.
// The limits are clamped, so a margin wider than the plane reads whole rows without leaving them.
template <typename Plane>
bool border_painted(const Plane& alpha, std::int32_t margin) {
  const std::int32_t h = alpha.rows, w = alpha.cols;
  const std::int32_t first = std::max(1, std::min(w, margin));
  const std::int32_t last_from = std::max(0, w - margin);
  for (std::int32_t y = 0; y < h; ++y) {
    const auto* row = alpha.row(y);
    auto any = [&](std::int32_t from, std::int32_t to) {
      return std::any_of(row + from, row + to, [](auto v) { return v != 0; });
    };
    if (y < margin || y >= h - margin ? any(0, w) : any(0, first) || any(last_from, w)) return true;
  }
  return false;
}

// Writes zeros over a fresh mapping's rows so its pages are backed.
void back_rows(std::uint8_t* first, std::int32_t rows, std::size_t row_bytes) {
  plane_ops::for_row_bands(rows, row_bytes, [&](int r0, int r1) {
    std::memset(first + row_bytes * static_cast<std::size_t>(r0), 0, row_bytes * static_cast<std::size_t>(r1 - r0));
  });
}

}  // namespace

Plane8 result_plane8(std::int32_t rows, std::int32_t cols) {
  Plane8 plane = Plane8::allocate(rows, cols);
  // Only memory that came from a mapping needs its pages touched; other allocations are left as
  // they are.
  if (plane.has_data() && plane.mapped_bytes != 0) back_rows(plane.data, plane.rows, static_cast<std::size_t>(plane.stride));
  return plane;
}

Plane16 result_plane16(std::int32_t rows, std::int32_t cols) {
  Plane16 plane = Plane16::allocate(rows, cols);
  if (plane.has_data() && plane.mapped_bytes != 0)
    back_rows(reinterpret_cast<std::uint8_t*>(plane.data), plane.rows, static_cast<std::size_t>(plane.cols) * 2);
  return plane;
}

bool alpha_reaches_border(const Plane8& alpha, std::int32_t margin) {
  return margin > 0 && alpha.has_data() && border_painted(alpha, margin);
}

bool alpha_reaches_border(const Plane16& alpha, std::int32_t margin) {
  return margin > 0 && alpha.has_data() && border_painted(alpha, margin);
}

// An empty result means "leave the layer as it is", not "an empty layer". The result may have
// negative coordinates, because nothing here cuts it to the canvas.
IRect growth_rect(const DivuzDocument& doc, const PixelLayer& layer, const IRect& target, std::int32_t margin) {
  if (margin <= 0 || target.empty() || layer.background || !layer.alpha || !layer.alpha->has_data()) return {};
  if (!alpha_reaches_border(*layer.alpha, margin)) return {};
  IRect grown{target.top - margin, target.left - margin, target.bottom + margin, target.right + margin};
  // Pixels outside the selection will not change, so room is added only as far as the selection
  // reaches. The union below then keeps all existing pixels inside the new bounds, even those the
  // cut removed.
  if (!doc.selection.bounds.empty()) grown = intersect(grown, doc.selection.bounds);
  return unite(grown, layer.bounds);
}

Plane8 luminance_of(const Plane8& r, const Plane8& g, const Plane8& b) {
  if (r.rows != g.rows || r.rows != b.rows || r.cols != g.cols || r.cols != b.cols) return {};
  Plane8 y = Plane8::allocate(r.rows, r.cols);
  if (!y.has_data()) return y;
  for_rows(r.rows, r.cols, [&](std::int32_t row) {
    const std::uint8_t *pr = r.row(row), *pg = g.row(row), *pb = b.row(row);
    std::uint8_t* out = y.row(row);
    // The weights add up to 256, so the shift by 8 is the division and white stays 255. Pure red
    // gives (77 * 255 + 128) >> 8 = 77.
    for (std::int32_t x = 0; x < r.cols; ++x) out[x] = static_cast<std::uint8_t>((77 * pr[x] + 151 * pg[x] + 28 * pb[x] + 128) >> 8);
  });
  return y;
}

// The alpha plane must be at least as large as the colour plane, as its rows are read to the
// colour's width. Example: colour 200 under alpha 128 becomes (25600 + 127) / 255 = 100.
void premultiply8(Plane8& colour, const Plane8& alpha) {
  for_rows(colour.rows, colour.cols, [&](std::int32_t y) {
    std::uint8_t* c = colour.row(y);
    const std::uint8_t* a = alpha.row(y);
    for (std::int32_t x = 0; x < colour.cols; ++x) c[x] = static_cast<std::uint8_t>((c[x] * a[x] + 127) / 255);
  });
}

bool premultiply8(const Plane8& colour, const Plane8& alpha, Plane8& out) {
  // A plane of the right size is reused without clearing, since every sample is overwritten below.
  // Passing the same out for one channel after another therefore allocates once.
  if (!out.has_data() || out.rows != colour.rows || out.cols != colour.cols) out = Plane8::allocate(colour.rows, colour.cols);
  if (!out.has_data()) return false;
  for_rows(colour.rows, colour.cols, [&](std::int32_t y) {
    const std::uint8_t* c = colour.row(y);
    const std::uint8_t* a = alpha.row(y);
    std::uint8_t* o = out.row(y);
    for (std::int32_t x = 0; x < colour.cols; ++x) o[x] = static_cast<std::uint8_t>((c[x] * a[x] + 127) / 255);
  });
  return true;
}

// Must be given the filtered alpha, not the alpha used for premultiplying. The round trip is not
// exact: 100 under alpha 128 returns as 199, where 200 went in. Colour may exceed alpha after
// filtering, for example 130 over 128, which gives 259 and is held at 255.
void unpremultiply8(const fast::View8& colour, const fast::View8& alpha, std::int32_t rows, std::int32_t cols) {
  for_rows(rows, cols, [&](std::int32_t y) {
    std::uint8_t* c = colour.row(y);
    const std::uint8_t* a = alpha.row(y);
    for (std::int32_t x = 0; x < cols; ++x)
      c[x] = a[x] == 0 ? std::uint8_t{0} : static_cast<std::uint8_t>(std::min(255, (c[x] * 255 + a[x] / 2) / a[x]));
  });
}

// The product is taken in unsigned 32 bits: 65535 * 65535 + 32767 is 4294868992, which still fits,
// while a signed int would overflow.
void premultiply16(Plane16& colour, const Plane16& alpha) {
  for_rows(colour.rows, colour.cols, [&](std::int32_t y) {
    std::uint16_t* c = colour.row(y);
    const std::uint16_t* a = alpha.row(y);
    for (std::int32_t x = 0; x < colour.cols; ++x)
      c[x] = static_cast<std::uint16_t>((std::uint32_t{c[x]} * a[x] + 32767) / 65535);
  });
}

bool premultiply16(const Plane16& colour, const Plane16& alpha, Plane16& out) {
  if (!out.has_data() || out.rows != colour.rows || out.cols != colour.cols)
    out = Plane16::allocate(colour.rows, colour.cols);
  if (!out.has_data()) return false;
  for_rows(colour.rows, colour.cols, [&](std::int32_t y) {
    const std::uint16_t* c = colour.row(y);
    const std::uint16_t* a = alpha.row(y);
    std::uint16_t* o = out.row(y);
    for (std::int32_t x = 0; x < colour.cols; ++x)
      o[x] = static_cast<std::uint16_t>((std::uint32_t{c[x]} * a[x] + 32767) / 65535);
  });
  return true;
}

// Chooses the cheapest form of the weights: no rows at all when every weight is 255, a view
// straight into the selection's mask, or a plane computed here. The view is borrowed, so the
// document's selection must stay unchanged while this object is in use.
bool Coverage::build(const DivuzDocument& doc, const ChannelMask& mask, const IRect& rect, bool canvas_only) {
  // Clears what an earlier build left, so one object can serve several rects.
  plane_.reset();
  rows_ = nullptr;
  stride_ = 0;
  const Selection& selection = doc.selection;
  const bool selected = !selection.bounds.empty();
  if (!mask.present) {
    if (!selected) return true;
    // The shortcuts hold only when the rect lies wholly inside the selection, and inside the
    // canvas if asked. Otherwise some weights are 0 and must be written out below.
    const bool inside = selection.bounds.contains(rect) &&
                        (!canvas_only || IRect{0, 0, doc.height, doc.width}.contains(rect));
    if (inside) {
      if (!pixel_ops::selection_has_mask(selection)) return true;
      rows_ = pixel_ops::selection_mask_at(selection, rect.top, rect.left);
      stride_ = selection.mask->stride;
      return true;
    }
  }
  plane_ = Plane8::allocate(rect.height(), rect.width());
  if (!plane_.has_data()) return false;
  for_rows(rect.height(), rect.width(), [&](std::int32_t i) {
    std::uint8_t* out = plane_.row(i);
    const std::int32_t y = rect.top + i;
    for (std::int32_t j = 0; j < rect.width(); ++j) {
      const std::int32_t x = rect.left + j;
      std::uint32_t m = 255;
      if (selected) m = canvas_only ? doc.selection_value_at(y, x) : selection_value_at(selection, y, x);
      if (mask.present) {
        const std::uint32_t f = mask.factor(y, x);
        // Selection and channel mask multiply: weight 128 with factor 128 gives (16384 + 127) /
        // 255 = 64. A factor of 255 leaves the weight as it is and skips the division.
        if (f != 255) m = (m * f + 127) / 255;
      }
      out[j] = static_cast<std::uint8_t>(m);
    }
  });
  rows_ = plane_.data;
  stride_ = plane_.stride;
  return true;
}

void blend_into(const fast::View8& plane, const IRect& rect, const fast::View8& result, const Coverage& coverage) {
  write_rows_masked(plane, rect, result, coverage.rows(), coverage.stride());
}

// The result starts at its own row 0 and column 0, whereas the plane is addressed in full
// coordinates through rect.top and rect.left. Weights stay 8-bit although the samples are 16-bit.
void blend_into(const fast::View16& plane, const IRect& rect, const fast::View16& result, const Coverage& coverage) {
  const auto n = static_cast<std::size_t>(rect.width());
  for_rows(rect.height(), rect.width(), [&](std::int32_t i) {
    std::uint16_t* d = plane.row(rect.top + i) + rect.left;
    const std::uint8_t* m = coverage.row(i);
    // No weight row means full weight, so the old samples are simply replaced.
    if (m == nullptr) {
      std::memcpy(d, result.row(i), n * sizeof(std::uint16_t));
    } else {
      pixel_ops::blend_row_u16(d, result.row(i), m, n);
    }
  });
}

}  // namespace photodoc::filters
