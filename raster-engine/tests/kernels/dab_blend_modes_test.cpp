// Dabs in each of the sixteen paint modes against the layer compositor's
// blend of the same colours: a dab of colour C over a pixel gives what a
// layer of C in that mode gives over it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "raster-engine/compositor/layer_blend.h"
#include "raster-engine/painting/dab_engine.h"

namespace photodoc {
namespace {

// Planes and the usual tip share this side, so one dab centred at 10, 10 covers rows and columns
// 0..19 completely.
constexpr int kSide = 20;

// The tests cast these values to int to pick the layer blend, so the enum numbering must agree
// with the layer mode numbering. The order in this list does not matter.
const BrushPaintMode kModes[] = {
    BrushPaintMode::normal,     BrushPaintMode::multiply,   BrushPaintMode::screen,     BrushPaintMode::overlay,
    BrushPaintMode::darken,     BrushPaintMode::lighten,    BrushPaintMode::color_dodge, BrushPaintMode::color_burn,
    BrushPaintMode::hard_light, BrushPaintMode::soft_light, BrushPaintMode::difference, BrushPaintMode::exclusion,
    BrushPaintMode::hue,        BrushPaintMode::saturation, BrushPaintMode::color,      BrushPaintMode::luminosity,
};

// The set includes channels at 0 and 255, where dodge and burn reach their limits, and a pure
// grey, which has no hue or saturation of its own.
const std::uint8_t kColours[][3] = {{200, 30, 60}, {10, 240, 128}, {255, 255, 0}, {90, 90, 90}};

// A pure function of plane and position, so the expected side can rebuild the original pixels
// after painting has overwritten them. For example, plane 1 at x = 2, y = 3 holds 26 + 21 + 83 =
// 130.
std::uint8_t backdrop(int k, int x, int y) { return static_cast<std::uint8_t>((x * 13 + y * 7 + k * 83) % 256); }

// Owns the samples that a stroke paints in place. With twins set, a 16-bit plane of the same size
// accompanies each 8-bit one.
struct Planes {
  std::vector<std::vector<std::uint8_t>> bytes;
  std::vector<std::vector<std::uint16_t>> deep;
  std::vector<std::uint8_t> alpha;

  Planes(int count, bool twins) {
    for (int k = 0; k < count; ++k) {
      bytes.emplace_back(kSide * kSide);
      if (twins) deep.emplace_back(kSide * kSide);
      for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
          bytes[k][y * kSide + x] = backdrop(k, x, y);
          if (twins) deep[k][y * kSide + x] = static_cast<std::uint16_t>(backdrop(k, x, y) * 257 + 40);
        }
    }
  }
  // The returned planes point into these vectors and own nothing, so this object must outlive the
  // stroke and its vectors must not be resized meanwhile. The colour needs one entry for each
  // plane.
  std::vector<PaintPlane> views(const std::uint8_t* colour) {
    std::vector<PaintPlane> out;
    for (std::size_t k = 0; k < bytes.size(); ++k) {
      PaintPlane p{bytes[k].data(), kSide, kSide, kSide};
      if (!deep.empty()) {
        p.data16 = deep[k].data();
        // The 16-bit stride counts samples, not bytes, so it equals the 8-bit one.
        p.rows16 = p.cols16 = p.stride16 = kSide;
      }
      p.foreground = colour[k];
      out.push_back(p);
    }
    return out;
  }
};

// Paints one full dab as a complete stroke: begin, first_point, end. The params are taken by
// value, so setting the tip and the RGB flag does not reach the caller. A failed ASSERT leaves
// only this helper, and the calling test goes on with its comparison.
void paint(Planes& planes, BrushParams params, const std::uint8_t* colour, const PaintPlane& alpha = {}) {
  params.rgb_planes = planes.bytes.size() == 3;
  params.tip = make_solid_tip(kSide, kSide);
  auto engine = DabEngine::create();
  ASSERT_TRUE(engine->begin(params, planes.views(colour), alpha, nullptr, 0, {}, {0, 0, kSide, kSide}, nullptr));
  engine->first_point(kSide / 2, kSide / 2, 0, 1);
  engine->end();
}

// The compositor's result of a layer of `colour` in `mode` at `opacity`
// over the opaque backdrop, one ARGB pixel a place.
std::vector<Argb32> layer_result(BrushPaintMode mode, const std::uint8_t* colour, float opacity) {
  std::vector<Argb32> dst(kSide * kSide), src(kSide * kSide);
  // Alpha sits in the top byte, then red, green and blue, so plane k is found at shift 16 - 8 * k
  // when the results are compared.
  const Argb32 c = 0xFF000000u | colour[0] << 16 | colour[1] << 8 | colour[2];
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      dst[y * kSide + x] = 0xFF000000u | backdrop(0, x, y) << 16 | backdrop(1, x, y) << 8 | backdrop(2, x, y);
      src[y * kSide + x] = c;
    }
  blend_span(static_cast<int>(mode), src.data(), nullptr, opacity, nullptr, dst.data(), kSide * kSide);
  return dst;
}

// Returns the largest difference over all pixels in 8-bit levels, so 0 means identical. It reads
// three planes, and a single grey plane has to be copied into three first.
int worst(const Planes& ours, const std::vector<Argb32>& theirs) {
  int most = 0;
  for (int k = 0; k < 3; ++k)
    for (int i = 0; i < kSide * kSide; ++i)
      most = std::max(most, std::abs(int(ours.bytes[k][i]) - int((theirs[i] >> (16 - 8 * k)) & 0xFF)));
  return most;
}

TEST(DabBlendModes, every_mode_paints_what_the_layer_blend_of_the_same_colours_gives) {
  for (const BrushPaintMode mode : kModes) {
    // Color Only keeps its own table over the pixel's grey: one level apart.
    const int allowed_full = mode == BrushPaintMode::color ? 1 : 0;
    for (const auto& colour : kColours) {
      for (const std::uint8_t opacity : {std::uint8_t{255}, std::uint8_t{128}}) {
        Planes ours(3, false);
        BrushParams params;
        params.tool = PaintTool::paintbrush;
        params.mode = mode;
        params.strength = opacity;
        paint(ours, params, colour);
        // At full opacity the match is exact except for the one mode above. At 128 the extra mix
        // with the backdrop is rounded too, so one level is allowed in all modes.
        const int allowed = opacity == 255 ? allowed_full : 1;
        EXPECT_LE(worst(ours, layer_result(mode, colour, opacity / 255.0F)), allowed)
            << layer_blend_entry(static_cast<int>(mode)).key << " opacity " << int(opacity);
      }
    }
  }
}

TEST(DabBlendModes, sixteen_bit_planes_blend_at_their_own_precision) {
  const std::uint8_t colour[3] = {200, 30, 60};
  for (const BrushPaintMode mode : {BrushPaintMode::multiply, BrushPaintMode::soft_light, BrushPaintMode::hue}) {
    Planes ours(3, true);
    // Painting changes the planes in place, so the float backdrop below has to come from this
    // copy.
    const Planes before = ours;
    BrushParams params;
    params.tool = PaintTool::paintbrush;
    params.mode = mode;
    paint(ours, params, colour);
    // The float spans hold four values a pixel, red, green, blue and alpha, scaled to 0..1. Both
    // alphas are 1, so only the blend formula affects the result.
    std::vector<float> src(kSide * kSide * 4), dst(kSide * kSide * 4);
    for (int i = 0; i < kSide * kSide; ++i) {
      for (int k = 0; k < 3; ++k) {
        src[i * 4 + k] = colour[k] / 255.0F;
        dst[i * 4 + k] = before.deep[k][i] / 65535.0F;
      }
      src[i * 4 + 3] = dst[i * 4 + 3] = 1.0F;
    }
    blend_span_straight(static_cast<int>(mode), src.data(), nullptr, dst.data(), kSide * kSide);
    int most = 0;
    for (int k = 0; k < 3; ++k)
      for (int i = 0; i < kSide * kSide; ++i) {
        // Adding a half before the truncating cast rounds to the nearest 16-bit step. One 8-bit
        // level is 257 such steps.
        const int want = static_cast<int>(dst[i * 4 + k] * 65535.0F + 0.5F);
        most = std::max(most, std::abs(int(ours.deep[k][i]) - want));
        // After the stroke the 8-bit plane must be the high byte of its 16-bit twin.
        EXPECT_EQ(ours.bytes[k][i], ours.deep[k][i] >> 8);
      }
    // Within one 16-bit step: the 8-bit bytes alone could not get this close.
    EXPECT_LE(most, 1) << layer_blend_entry(static_cast<int>(mode)).key;
  }
}

TEST(DabBlendModes, grey_planes_blend_as_the_equal_rgb_they_draw_as) {
  const std::uint8_t grey[1] = {180};
  for (const BrushPaintMode mode : {BrushPaintMode::multiply, BrushPaintMode::overlay, BrushPaintMode::difference}) {
    Planes ours(1, false);
    BrushParams params;
    params.tool = PaintTool::paintbrush;
    params.mode = mode;
    paint(ours, params, grey);
    Planes rgb(3, false);
    // The painted grey is repeated in three planes because the comparison reads red, green and
    // blue.
    for (int k = 0; k < 3; ++k) rgb.bytes[k] = ours.bytes[0];
    // The grey backdrop as RGB, through the layer kernel.
    std::vector<Argb32> dst(kSide * kSide), src(kSide * kSide, 0xFF000000u | 180u << 16 | 180u << 8 | 180u);
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        const std::uint32_t v = backdrop(0, x, y);
        dst[y * kSide + x] = 0xFF000000u | v << 16 | v << 8 | v;
      }
    blend_span(static_cast<int>(mode), src.data(), nullptr, 1.0F, nullptr, dst.data(), kSide * kSide);
    EXPECT_EQ(worst(rgb, dst), 0) << layer_blend_entry(static_cast<int>(mode)).key;
  }
}

TEST(DabBlendModes, a_transparent_pixel_takes_the_colour_and_a_half_covered_one_mixes_it_in) {
  const std::uint8_t colour[3] = {40, 200, 90};
  Planes ours(3, false);
  std::vector<std::uint8_t> alpha(kSide * kSide, 255);
  // Indices 0 and 1 are the first two pixels of row 0; the other pixels stay opaque.
  alpha[0] = 0;
  alpha[1] = 128;
  PaintPlane a{alpha.data(), kSide, kSide, kSide};
  const std::uint8_t b0[3] = {backdrop(0, 1, 0), backdrop(1, 1, 0), backdrop(2, 1, 0)};
  BrushParams params;
  params.tool = PaintTool::paintbrush;
  params.mode = BrushPaintMode::multiply;
  paint(ours, params, colour, a);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(ours.bytes[k][0], colour[k]) << k;
    // (1 − αb)·Cs + αb·Cb·Cs, as the layer kernel mixes a backdrop of alpha αb.
    const double ab = 128 / 255.0;
    // For plane 0 the backdrop is 13 and the colour 40: 0.498 * 40 gives 19.9, 0.502 * 13 * 40 /
    // 255 gives 1.0, so about 20.9 is expected.
    const double want = ((1 - ab) * colour[k] / 255.0 + ab * (b0[k] / 255.0) * (colour[k] / 255.0)) * 255.0;
    EXPECT_NEAR(ours.bytes[k][1], want, 1.0) << k;
  }
  // The stroke also paints the alpha plane, so the empty pixel ends up opaque.
  EXPECT_EQ(alpha[0], 255);
}

TEST(DabBlendModes, a_dab_of_another_colour_in_the_same_stroke_blends_its_own_colour) {
  // Targets are kept per stroke for one colour: a fading colour must not
  // reuse the first dab's.
  const std::uint8_t first[3] = {200, 30, 60};
  const std::uint8_t second[3] = {20, 220, 120};
  Planes ours(3, false);
  BrushParams params;
  params.tool = PaintTool::paintbrush;
  params.mode = BrushPaintMode::multiply;
  params.rgb_planes = true;
  params.tip = make_solid_tip(kSide, kSide);
  auto engine = DabEngine::create();
  // The stroke begins with the first colour as foreground, and first_point paints with it before
  // the second dab arrives.
  ASSERT_TRUE(engine->begin(params, ours.views(first), {}, nullptr, 0, {}, {0, 0, kSide, kSide}, nullptr));
  engine->first_point(kSide / 2, kSide / 2, 0, 1);
  DabParams dab;
  for (int k = 0; k < 3; ++k) dab.colour[k] = second[k];
  engine->dab_paint({0, 0, kSide, kSide}, params.tip, 0, 0, dab);
  engine->end();
  // The expected result blends the second colour with the original backdrop, not with the first
  // dab. In plane 0 a backdrop of 255 must become 20; multiplying over the first dab's 200 would
  // give about 16.
  EXPECT_EQ(worst(ours, layer_result(BrushPaintMode::multiply, second, 1.0F)), 0);
}

TEST(DabBlendModes, the_clone_stamp_blends_its_source_in_its_mode) {
  // Source rows 0…9 are cloned onto rows 10…19 in Multiply: each pixel
  // becomes its own colour times the source's.
  for (const BrushPaintMode mode : {BrushPaintMode::normal, BrushPaintMode::multiply, BrushPaintMode::luminosity}) {
    Planes ours(3, false);
    const Planes before = ours;
    BrushParams params;
    params.tool = PaintTool::clone_stamp;
    params.mode = mode;
    params.rgb_planes = true;
    // The offset leads from a painted row to its source, so row 10 reads row 0. The 10-row tip
    // centred on row 15 covers rows 10..19, and source and target never overlap.
    params.clone_row_offset = -10;
    params.tip = make_solid_tip(10, kSide);
    // The views need a foreground, but a clone takes its colour from the source rows, so zeros
    // serve.
    const std::uint8_t none[3] = {};
    auto engine = DabEngine::create();
    ASSERT_TRUE(engine->begin(params, ours.views(none), {}, nullptr, 0, {}, {0, 0, kSide, kSide}, nullptr));
    engine->first_point(15, kSide / 2, 0, 1);
    engine->end();
    for (int y = 10; y < kSide; ++y) {
      std::vector<Argb32> src(kSide), dst(kSide);
      for (int x = 0; x < kSide; ++x) {
        src[x] = 0xFF000000u | backdrop(0, x, y - 10) << 16 | backdrop(1, x, y - 10) << 8 | backdrop(2, x, y - 10);
        dst[x] = 0xFF000000u | backdrop(0, x, y) << 16 | backdrop(1, x, y) << 8 | backdrop(2, x, y);
      }
      // Source and backdrop are blended one row at a time at full opacity, and the stamp has to
      // match exactly in all three modes.
      blend_span(static_cast<int>(mode), src.data(), nullptr, 1.0F, nullptr, dst.data(), kSide);
      for (int x = 0; x < kSide; ++x)
        for (int k = 0; k < 3; ++k)
          ASSERT_EQ(ours.bytes[k][y * kSide + x], (dst[x] >> (16 - 8 * k)) & 0xFF)
              << layer_blend_entry(static_cast<int>(mode)).key << " " << y << "," << x << " plane " << k;
    }
    // The source rows stay as they were.
    for (int k = 0; k < 3; ++k)
      for (int i = 0; i < 10 * kSide; ++i) ASSERT_EQ(ours.bytes[k][i], before.bytes[k][i]);
  }
}

}  // namespace
}  // namespace photodoc
