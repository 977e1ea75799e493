/*
 * Blends one solid colour into the samples of a band, in place. surface_blend picks the road by
 * depth: 16-bit bands are worked out sample by sample, while others are packed into a Cairo
 * surface, painted over with the matching operator and unpacked into the same planes. Both roads
 * touch at most the first three planes. set_surface_blend_hook has to run before the blend module
 * can reach any of this.
 */
#include "raster-engine/compositor/surface_blend_hook.h"

#include <algorithm>

#include "raster-engine/compositor/set_error.h"
#include "vector-engine/render/cairo_objects.h"

namespace photodoc::fast {

namespace {

// The colour is painted at full alpha, so OVER, the choice for other modes, simply replaces the
// backdrop.
cairo_operator_t cairo_operator_for(blend::Mode mode) {
  switch (mode) {
    case blend::Darken:
      return CAIRO_OPERATOR_DARKEN;
    case blend::Lighten:
      return CAIRO_OPERATOR_LIGHTEN;
    case blend::Multiply:
      return CAIRO_OPERATOR_MULTIPLY;
    case blend::Screen:
      return CAIRO_OPERATOR_SCREEN;
    case blend::Color:
      return CAIRO_OPERATOR_HSL_COLOR;
    default:
      return CAIRO_OPERATOR_OVER;
  }
}

std::uint8_t* plane8(const blend::PlanesRect& band, int p, int row) {
  return static_cast<std::uint8_t*>(band.planes[p]) + row * band.strides[p];
}

// The cast comes before the offset, so strides count 16-bit samples, not bytes: with a stride of
// 100, row 2 starts 400 bytes in.
std::uint16_t* plane16(const blend::PlanesRect& band, int p, int row) {
  return static_cast<std::uint16_t*>(band.planes[p]) + row * band.strides[p];
}

bool blend_band8(blend::Mode mode, const blend::PlanesRect& band, const std::uint32_t* colour, std::string* error) {
  const int count = std::clamp(band.count, 1, 3);
  // Made before any copy, so a refused size costs nothing.
  svgscene::cairo::Surface surface = svgscene::cairo::image_surface(CAIRO_FORMAT_RGB24, band.width, band.height);
  if (!surface) {
    photodoc::set_error(error, "blend: Skia refused a raster surface of " + std::to_string(band.width) + "×" +
                                   std::to_string(band.height));
    return false;
  }
  cairo_surface_flush(surface.get());
  unsigned char* pixels = cairo_image_surface_get_data(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  for (int y = 0; y < band.height; ++y) {
    auto* out = reinterpret_cast<std::uint32_t*>(pixels + static_cast<std::ptrdiff_t>(y) * stride);
    const std::uint8_t* r = plane8(band, 0, y);
    const std::uint8_t* g = count > 1 ? plane8(band, 1, y) : nullptr;
    const std::uint8_t* b = count > 2 ? plane8(band, 2, y) : nullptr;
    // Planes the band lacks are packed as 0, so a two-plane pixel of 0x12 and 0x34 becomes
    // 0xFF123400.
    for (int x = 0; x < band.width; ++x)
      out[x] = 0xFF000000u | std::uint32_t(r[x]) << 16 | std::uint32_t(g ? g[x] : 0) << 8 | std::uint32_t(b ? b[x] : 0);
  }
  cairo_surface_mark_dirty(surface.get());
  {
    svgscene::cairo::Context cr(cairo_create(surface.get()));
    cairo_set_antialias(cr.get(), CAIRO_ANTIALIAS_NONE);
    cairo_set_operator(cr.get(), cairo_operator_for(mode));
    // `colour` is read only for planes the band has, so it may be as short as their count. Values
    // above 255 are cut to 255, which becomes 1.0.
    auto part = [&](int p) { return p < count ? std::min(colour[p], 255u) / 255.0 : 0.0; };
    cairo_set_source_rgba(cr.get(), part(0), part(1), part(2), 1.0);
    cairo_paint(cr.get());
  }
  cairo_surface_flush(surface.get());
  for (int y = 0; y < band.height; ++y) {
    const auto* in = reinterpret_cast<const std::uint32_t*>(pixels + static_cast<std::ptrdiff_t>(y) * stride);
    for (int p = 0; p < count; ++p) {
      std::uint8_t* out = plane8(band, p, y);
      // Follows the packing above: plane 0 comes from bit 16, plane 1 from bit 8 and plane 2 from
      // bit 0.
      const int shift = 16 - 8 * p;
      for (int x = 0; x < band.width; ++x) out[x] = static_cast<std::uint8_t>(in[x] >> shift);
    }
  }
  return true;
}

void blend_band16(blend::Mode mode, const blend::PlanesRect& band, const std::uint32_t* colour) {
  const int count = std::clamp(band.count, 1, 3);
  std::uint16_t value[3] = {0, 0, 0};
  for (int p = 0; p < count; ++p) value[p] = static_cast<std::uint16_t>(std::min(colour[p], 65535u));
  // Leans on the order of the enum: a mode placed between Darken and Screen is sent to blend_u16.
  const bool separable = mode >= blend::Darken && mode <= blend::Screen;
  for (int y = 0; y < band.height; ++y) {
    if (mode == blend::Color) {
      // A pixel short of planes reads 0 there, as on the 8-bit surface.
      std::uint16_t* row[3] = {plane16(band, 0, y), count > 1 ? plane16(band, 1, y) : nullptr,
                               count > 2 ? plane16(band, 2, y) : nullptr};
      for (int x = 0; x < band.width; ++x) {
        const std::uint16_t back[3] = {row[0][x], row[1] ? row[1][x] : std::uint16_t(0),
                                       row[2] ? row[2][x] : std::uint16_t(0)};
        std::uint16_t out[3];
        // The result goes to `out` first because each new sample depends on all three old ones.
        // Only planes the band has are written back.
        blend::color_u16(back, value, out);
        for (int p = 0; p < count; ++p) row[p][x] = out[p];
      }
      continue;
    }
    for (int p = 0; p < count; ++p) {
      std::uint16_t* row = plane16(band, p, y);
      // Modes outside that range fill the plane with the colour.
      for (int x = 0; x < band.width; ++x) row[x] = separable ? blend::blend_u16(mode, row[x], value[p]) : value[p];
    }
  }
}

}  // namespace

bool surface_blend(blend::Mode mode, const blend::PlanesRect& band, const std::uint32_t* colour, std::string* error) {
  // An empty band counts as done, not as a failure, and never reaches the count clamps or the
  // surface allocation.
  if (band.width < 1 || band.height < 1 || band.count < 1) return true;
  if (band.depth == 16) {
    blend_band16(mode, band, colour);
    return true;
  }
  return blend_band8(mode, band, colour, error);
}

void set_surface_blend_hook() { blend::set_hook(&surface_blend); }

}  // namespace photodoc::fast
