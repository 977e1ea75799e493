// The blend fills (Darken, Lighten, Multiply, Screen, Color) and the paint
// dabs' Color, Darken and Lighten Only against Cairo's operators of the
// same names, painting an opaque colour over an opaque picture: every
// channel within one level.

#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdlib>
#include <vector>

#include "raster-engine/compositor/plane_blend.h"
#include "raster-engine/painting/dab_engine.h"

namespace photodoc {
namespace {

// Side of the square picture, used as width, height and row stride of the planes alike.
constexpr int kSide = 24;

// A different ramp for each plane, so swapped channels or axes would show up. The sum wraps: plane
// 2 at (23, 23) gives 253 + 161 + 166 = 580, stored as 68.
std::uint8_t backdrop(int k, int x, int y) { return static_cast<std::uint8_t>((x * 11 + y * 7 + k * 83) % 256); }

// Cairo's result of `op` with the colour over the backdrop, as three planes.
std::vector<std::vector<std::uint8_t>> cairo_result(cairo_operator_t op, const std::uint8_t colour[3]) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSide, kSide);
  // Cairo requires a flush before its pixels are accessed directly, and mark_dirty after they are
  // written; otherwise it may go on working from stale contents.
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < kSide; ++y) {
    // The stride counts bytes and may include padding, so it is added before the cast to 32-bit
    // pixels.
    auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
    for (int x = 0; x < kSide; ++x)
      row[x] = 0xFF000000u | (backdrop(0, x, y) << 16) | (backdrop(1, x, y) << 8) | backdrop(2, x, y);
  }
  cairo_surface_mark_dirty(surface);
  cairo_t* cr = cairo_create(surface);
  cairo_set_operator(cr, op);
  cairo_set_source_rgb(cr, colour[0] / 255.0, colour[1] / 255.0, colour[2] / 255.0);
  cairo_paint(cr);
  cairo_destroy(cr);
  // Pending drawing must reach memory before the words are read back.
  cairo_surface_flush(surface);
  std::vector<std::vector<std::uint8_t>> out(3, std::vector<std::uint8_t>(kSide * kSide));
  // The shift 16 - 8 * k picks red, green and blue for k = 0, 1, 2. ARGB32 is premultiplied, but
  // with alpha at 255 the stored channels are the plain colours. The copy has to finish before the
  // surface is destroyed, as that frees `data`.
  for (int y = 0; y < kSide; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
    for (int x = 0; x < kSide; ++x)
      for (int k = 0; k < 3; ++k) out[k][y * kSide + x] = static_cast<std::uint8_t>(row[x] >> (16 - 8 * k));
  }
  cairo_surface_destroy(surface);
  return out;
}

// The same picture as Cairo starts from, but as separate planes with no padding.
std::vector<std::vector<std::uint8_t>> backdrop_planes() {
  std::vector<std::vector<std::uint8_t>> p(3, std::vector<std::uint8_t>(kSide * kSide));
  for (int k = 0; k < 3; ++k)
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) p[k][y * kSide + x] = backdrop(k, x, y);
  return p;
}

// Largest difference of any sample in any plane. The bytes are promoted to int before the
// subtraction, so a negative difference is not wrapped.
int worst(const std::vector<std::vector<std::uint8_t>>& a, const std::vector<std::vector<std::uint8_t>>& b) {
  int most = 0;
  for (int k = 0; k < 3; ++k)
    for (std::size_t i = 0; i < a[k].size(); ++i) most = std::max(most, std::abs(a[k][i] - b[k][i]));
  return most;
}

// Includes channels at both ends of the range, and a grey, whose lack of saturation makes Color
// turn the backdrop grey.
const std::uint8_t kColours[][3] = {{200, 30, 60}, {10, 240, 128}, {255, 255, 0}, {90, 90, 90}};

TEST(PaintBlendOutsideCheck, fills_match_cairo_operators) {
  struct Case {
    blend::Mode mode;
    cairo_operator_t op;
  };
  const Case cases[] = {{blend::Darken, CAIRO_OPERATOR_DARKEN},
                        {blend::Lighten, CAIRO_OPERATOR_LIGHTEN},
                        {blend::Multiply, CAIRO_OPERATOR_MULTIPLY},
                        {blend::Screen, CAIRO_OPERATOR_SCREEN},
                        {blend::Color, CAIRO_OPERATOR_HSL_COLOR}};
  for (const Case& c : cases) {
    for (const auto& colour : kColours) {
      // Blending happens in place, so each mode and colour needs a fresh backdrop. `rect` only
      // points into these vectors, which must outlive the call.
      auto ours = backdrop_planes();
      blend::PlanesRect rect;
      rect.count = 3;
      rect.width = rect.height = kSide;
      for (int k = 0; k < 3; ++k) {
        rect.planes[k] = ours[k].data();
        rect.strides[k] = kSide;
      }
      const std::uint32_t value[3] = {colour[0], colour[1], colour[2]};
      // No mask and opacity 255, so the blend result replaces the backdrop outright, as an opaque
      // Cairo paint does.
      ASSERT_TRUE(blend::fill_rect(c.mode, rect, value, nullptr, 0, 255));
      // One level of slack allows for the two sides rounding differently.
      EXPECT_LE(worst(ours, cairo_result(c.op, colour)), 1) << blend::mode_name(c.mode);
    }
  }
}

TEST(PaintBlendOutsideCheck, paint_dab_modes_match_cairo_operators) {
  struct Case {
    BrushPaintMode mode;
    cairo_operator_t op;
  };
  const Case cases[] = {{BrushPaintMode::color, CAIRO_OPERATOR_HSL_COLOR},
                        {BrushPaintMode::darken, CAIRO_OPERATOR_DARKEN},
                        {BrushPaintMode::lighten, CAIRO_OPERATOR_LIGHTEN}};
  for (const Case& c : cases) {
    for (const auto& colour : kColours) {
      auto ours = backdrop_planes();
      std::vector<PaintPlane> planes;
      for (int k = 0; k < 3; ++k) {
        PaintPlane p{ours[k].data(), kSide, kSide, kSide};
        p.foreground = colour[k];
        planes.push_back(p);
      }
      BrushParams params;
      params.tool = PaintTool::paintbrush;
      params.mode = c.mode;
      // Color mixes all three channels of a pixel, so the engine has to be told that the planes
      // belong together as RGB.
      params.rgb_planes = true;
      // The solid tip is as large as the picture and is set down once at its centre, so a single
      // dab has to cover every pixel; any left bare would keep the backdrop and show in the
      // comparison.
      params.tip = make_solid_tip(kSide, kSide);
      auto engine = DabEngine::create();
      ASSERT_TRUE(engine->begin(params, planes, {}, nullptr, 0, {}, {0, 0, kSide, kSide}, nullptr));
      engine->first_point(kSide / 2, kSide / 2, 0, 1);
      engine->end();
      EXPECT_LE(worst(ours, cairo_result(c.op, colour)), 1) << static_cast<int>(c.mode);
    }
  }
}

}  // namespace
}  // namespace photodoc
