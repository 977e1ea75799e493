/*
 * Narrows a fill's coverage to the selection, decides whether a layer is painted through its
 * 16-bit planes, and does that painting. paint_mask_impl16 does not repeat the depth and mode
 * tests of paints_deep, so paints_deep has to be asked first. For each pixel the source value is
 * blended with the layer, weighted by the layer's own alpha where it has one, and then mixed in by
 * opacity times coverage. Rows are worked on in parallel bands that share only a flag telling
 * whether anything was written. The 8-bit planes are rebuilt from the 16-bit ones after the bands
 * have finished.
 */
#include "raster-engine/edits/paint_mask16.h"

#include <algorithm>
#include <atomic>

#include "raster-engine/compositor/plane_blend.h"
#include "raster-engine/compositor/rect_intersect.h"
#include "raster-engine/compositor/set_error.h"
#include "raster-engine/edits/paint_mask.h"
#include "raster-engine/kernels/kernel_bands.h"

namespace photodoc {

namespace {

// Size of the per-pixel stack arrays in paint_mask_impl16, which refuses a layer with more planes
// than this.
constexpr std::size_t kMaxDeepPlanes = 8;

// Works in 32 bits without overflow: the largest product, 65535 × 65535 plus 32767, is 4294868992
// and still fits. Color Only has no case here and yields the source, so outside RGB it paints like
// Normal.
std::uint32_t blend16(int mode, std::uint32_t s, std::uint32_t d) {
  switch (mode) {
    case kPaintDarkenOnly: return std::min(s, d);
    case kPaintLightenOnly: return std::max(s, d);
    case kPaintMultiply: return (s * d + 32767u) / 65535u;
    case kPaintScreen: return 65535u - ((65535u - s) * (65535u - d) + 32767u) / 65535u;
    default: return s;
  }
}

}  // namespace

bool mask_by_selection(const DivuzDocument& doc, const IRect& rect, Plane8& mask, std::string* error) {
  if (doc.selection.bounds.empty()) return true;
  Plane8 coverage;
  if (!selection_mask_for_rect(doc.selection, rect, coverage, nullptr)) return refuse(error, "coverage allocation failed");
  const std::int32_t rows = std::min(mask.rows, coverage.rows);
  const std::int32_t cols = std::min(mask.cols, coverage.cols);
  for (std::int32_t r = 0; r < rows; ++r) {
    std::uint8_t* m = mask.row(r);
    const std::uint8_t* s = coverage.row(r);
    // 255 leaves the mask value as it was and 0 clears it; 128 over 128 gives (16384 + 127) / 255
    // = 64.
    for (std::int32_t c = 0; c < cols; ++c) m[c] = static_cast<std::uint8_t>((s[c] * m[c] + 127u) / 255u);
  }
  return true;
}

bool paints_deep(const DivuzDocument& doc, const PixelLayer& layer) {
  if (doc.depth != 16) return false;
  if (!layer.has_deep_planes() || !layer.deep_planes_consistent()) return false;
  if (doc.mode == Mode::Bitmap || doc.mode == Mode::Indexed) return false;
  const bool alpha = layer.alpha.has_value() && layer.alpha->has_data();
  // An alpha plane without its 16-bit twin must be refused, because paint_mask_impl16 would then
  // take the layer for one without alpha and leave its transparency unchanged.
  return !alpha || (layer.deep_alpha.has_value() && layer.deep_alpha->has_data());
}

IRect paint_mask_impl16(const DivuzDocument& doc, PixelTx& tx, PixelLayer& layer, const IRect& rect,
                        const Plane8* coverage, const PaintSource16& source, int opacity, int mode) {
  const IRect area = intersect(rect, layer.bounds);
  if (area.empty()) return {};
  const std::size_t n = layer.planes.size();
  if (n == 0 || n > kMaxDeepPlanes || layer.deep_planes.size() < n) return {};
  if (coverage != nullptr && coverage->has_data() &&
      (coverage->rows != rect.height() || coverage->cols != rect.width()))
    return {};
  if (coverage != nullptr && !coverage->has_data()) return {};
  if (source.color == nullptr && source.planes == nullptr) return {};
  // Coverage and source planes are sized by the whole rect, not by its part inside the layer, so
  // both are indexed from rect.left and rect.top below.
  const std::size_t rect_size = static_cast<std::size_t>(rect.height()) * static_cast<std::size_t>(rect.width());
  if (source.color == nullptr) {
    if (source.planes->size() < n) return {};
    for (std::size_t k = 0; k < n; ++k)
      if ((*source.planes)[k].size() < rect_size) return {};
  }

  // Comes after every refusal, so a call whose inputs do not fit leaves the step alone, and before
  // the first write.
  tx.touch_layer(layer.id, area);
  const bool color_only = mode == kPaintColorOnly && doc.mode == Mode::RGB && n >= 3;
  const int effective = mode >= 0 && mode <= 5 ? mode : kPaintNormal;
  const std::uint32_t o = static_cast<std::uint32_t>(std::clamp(opacity, 0, 255));
  Plane16* alpha = layer.alpha && layer.alpha->has_data() && layer.deep_alpha && layer.deep_alpha->has_data()
                       ? &*layer.deep_alpha
                       : nullptr;
  const IRect& b = layer.bounds;
  const std::int32_t rect_width = rect.width();
  std::atomic<bool> any{false};
  fast::parallel_bands(area, 0, [&](const IRect& band) {
    bool wrote = false;
    std::uint32_t s[kMaxDeepPlanes];
    std::uint32_t bl[kMaxDeepPlanes];
    for (std::int32_t y = band.top; y < band.bottom; ++y) {
      const std::uint8_t* m_row = coverage ? coverage->row(y - rect.top) : nullptr;
      const std::size_t source_row = static_cast<std::size_t>(y - rect.top) * static_cast<std::size_t>(rect_width);
      std::uint16_t* a_row = alpha ? alpha->row(y - b.top) : nullptr;
      for (std::int32_t x = area.left; x < area.right; ++x) {
        const std::uint32_t m = m_row ? m_row[x - rect.left] : 255u;
        // Skips exactly the pixels whose rounded weight c would be 0: 127 + 127 is below 255, 128
        // + 127 reaches it. So c is at least 1 further down and na, a divisor there, is never 0.
        if (o * m < 128) continue;
        wrote = true;
        const std::size_t lx = static_cast<std::size_t>(x - b.left);
        const std::int32_t ly = y - b.top;
        for (std::size_t k = 0; k < n; ++k)
          s[k] = source.color ? source.color[k] : (*source.planes)[k][source_row + static_cast<std::size_t>(x - rect.left)];
        if (color_only) {
          const std::uint16_t sd[3] = {static_cast<std::uint16_t>(s[0]), static_cast<std::uint16_t>(s[1]),
                                       static_cast<std::uint16_t>(s[2])};
          const std::uint16_t dd[3] = {layer.deep_planes[0].row(ly)[lx], layer.deep_planes[1].row(ly)[lx],
                                       layer.deep_planes[2].row(ly)[lx]};
          std::uint16_t out[3];
          blend::color_u16(dd, sd, out);
          for (std::size_t k = 0; k < n; ++k) bl[k] = k < 3 ? out[k] : s[k];
        } else {
          for (std::size_t k = 0; k < n; ++k) bl[k] = blend16(effective, s[k], layer.deep_planes[k].row(ly)[lx]);
        }
        const std::uint32_t c = (o * m + 127u) / 255u;
        if (a_row != nullptr) {
          const std::uint64_t a = a_row[lx];
          // The less opaque the layer is here, the more the plain source replaces the blend; at
          // alpha 0 there is nothing to blend with.
          if (a < 65535) {
            for (std::size_t k = 0; k < n; ++k)
              bl[k] = a == 0 ? s[k] : static_cast<std::uint32_t>(((65535 - a) * s[k] + a * bl[k] + 32767) / 65535);
          }
          const std::uint64_t big_s = 257ull * c;
          const std::uint64_t big_d = a * (65535 - big_s);
          const std::uint64_t na = big_s + (big_d + 32767) / 65535;
          for (std::size_t k = 0; k < n; ++k) {
            std::uint16_t& dst = layer.deep_planes[k].row(ly)[lx];
            // Average of blend and old value weighted by their shares of the new alpha, with half
            // the divisor added for rounding. Since na is itself rounded, the quotient can pass
            // 65535: c = 1 over a = 200 gives na = 456, and white on white comes to 65566, hence
            // the clamp.
            const std::uint64_t value = (65535 * na / 2 + 257ull * 65535ull * c * bl[k] + big_d * dst) / (65535 * na);
            dst = static_cast<std::uint16_t>(std::min<std::uint64_t>(value, 65535));
          }
          a_row[lx] = static_cast<std::uint16_t>(na);
        } else {
          for (std::size_t k = 0; k < n; ++k) {
            std::uint16_t& dst = layer.deep_planes[k].row(ly)[lx];
            dst = static_cast<std::uint16_t>(((255u - c) * dst + c * bl[k] + 127u) / 255u);
          }
        }
      }
    }
    if (wrote) any.store(true, std::memory_order_relaxed);
  });
  if (!any.load()) return {};
  // The area is given relative to the layer's top-left corner, not in document pixels.
  layer.proxy_from_deep({area.top - b.top, area.left - b.left, area.bottom - b.top, area.right - b.left});
  tx.deep_written = true;
  return area;
}

}  // namespace photodoc
