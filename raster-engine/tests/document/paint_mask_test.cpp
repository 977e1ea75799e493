/*
 * These tests check how paint is mixed into a layer's planes, how a selection becomes a coverage
 * mask, and how an RGB colour turns into plane values for each mode. Most painting goes through
 * Scene, which opens a transaction, paints into its one layer and commits. The source may be a
 * flat colour, a pattern, held planes or rows made on demand; opacity and coverage together give
 * the weight of a pixel. The expected values spell out the rounding, so a change in the integer
 * arithmetic shows up here.
 */
#include "raster-engine/edits/paint_mask.h"

#include <gtest/gtest.h>

#include "raster-colour/cmyk_profile.h"
#include "raster-colour/colour_arithmetic.h"
#include "raster-engine/tests/layer_fixtures.h"

namespace photodoc {
namespace {

using testing::add_pixels;
using testing::at;

// A small document with a single layer and its own history. The document owns the layer, so the
// pointer is good only as long as the scene lives.
struct Scene {
  std::unique_ptr<DivuzDocument> doc;
  History history;
  PixelLayer* layer;
  // The document is declared first and built first, because the layer is added to it in the body.
  // An alpha of -1 gives a layer without an alpha plane, unlike 0, which gives a fully transparent
  // one.
  Scene(Mode mode, std::vector<std::uint8_t> values, int alpha, IRect bounds = {0, 0, 4, 4})
      : doc(testing::layered_doc(mode, 4, 4)) {
    layer = add_pixels(*doc, "L", bounds, values, alpha);
  }
  // Each call is a transaction of its own and commits even if nothing was painted. The returned
  // rectangle is the area that was painted, empty when the call was refused.
  IRect paint(const PaintSource& source, int opacity, int mode, bool preserve = false, const Plane8* coverage = nullptr,
              IRect rect = {0, 0, 4, 4}) {
    PixelTx tx(history, *doc, "Paint");
    const IRect painted = paint_mask_impl(*doc, tx, *layer, rect, coverage, source, opacity, mode, preserve);
    tx.commit();
    return painted;
  }
};

// One pixel painted by each mode over an opaque layer without alpha.
TEST(PaintMask, blends_each_mode_per_channel) {
  const std::uint8_t colour[4] = {200, 40, 90, 0};
  struct Case {
    int mode;
    std::array<std::uint8_t, 3> expected;
  };
  // With source 200 over 100 in the red plane, multiply gives (20000 + 127) / 255 = 78 and screen
  // gives 255 - (55 × 155 + 127) / 255 = 222. The unknown mode 42 paints as normal.
  const Case cases[] = {
      {kPaintNormal, {200, 40, 90}},
      {kPaintDarkenOnly, {100, 40, 90}},
      {kPaintLightenOnly, {200, 100, 100}},
      {kPaintMultiply, {(200 * 100 + 127) / 255, (40 * 100 + 127) / 255, (90 * 100 + 127) / 255}},
      {kPaintScreen, {255 - (55 * 155 + 127) / 255, 255 - (215 * 155 + 127) / 255, 255 - (165 * 155 + 127) / 255}},
      {42, {200, 40, 90}},
  };
  for (const Case& c : cases) {
    Scene s(Mode::RGB, {100, 100, 100}, -1);
    PaintSource source;
    source.color = colour;
    s.paint(source, 255, c.mode);
    EXPECT_EQ((std::array<std::uint8_t, 3>{at(s.layer->planes[0], 1, 1), at(s.layer->planes[1], 1, 1),
                                           at(s.layer->planes[2], 1, 1)}),
              c.expected)
        << paint_mode_name(c.mode);
  }
  EXPECT_STREQ(paint_mode_name(3), "Color Only");
  EXPECT_STREQ(paint_mode_name(-1), "Normal");
  // A weight of 128 towards 255 from 0 gives exactly 128, so mixing neither loses nor adds a level
  // here.
  EXPECT_EQ(paint_mix_channel(128, 255, 0), 128);
}

TEST(PaintMask, color_only_keeps_luminance_in_rgb_and_paints_normal_elsewhere) {
  const std::uint8_t red[4] = {255, 0, 0, 0};
  Scene rgb(Mode::RGB, {100, 100, 100}, -1);
  PaintSource source;
  source.color = red;
  rgb.paint(source, 255, kPaintColorOnly);
  const std::uint8_t r = at(rgb.layer->planes[0], 0, 0), g = at(rgb.layer->planes[1], 0, 0),
                     b = at(rgb.layer->planes[2], 0, 0);
  // Red is cut off at 255, which alone would leave the pixel too dark, so green and blue rise by
  // the same amount until the luminance is 100 again.
  EXPECT_EQ(color::luminance(r, g, b), 100);  // Ls = 77, Ld = 100: 255 x 100 / 77 passes 255
  EXPECT_EQ(r, 255);
  EXPECT_EQ(g, b);
  const std::uint8_t dark[4] = {40, 40, 40, 40};
  // Outside RGB the mode has no luminance to keep, so the black plane takes the 40 of the source
  // directly.
  Scene cmyk(Mode::CMYK, {100, 100, 100, 100}, -1);
  source.color = dark;
  cmyk.paint(source, 255, kPaintColorOnly);
  EXPECT_EQ(at(cmyk.layer->planes[3], 0, 0), 40);
  Scene indexed(Mode::Indexed, {100}, -1);
  // Index values cannot be multiplied in any useful way: the pixel becomes the 40 of the source,
  // where a product with 100 would give 16.
  indexed.paint(source, 255, kPaintMultiply);
  EXPECT_EQ(at(indexed.layer->planes[0], 0, 0), 40);
}

TEST(PaintMask, low_coverage_pixels_stay_exactly_as_they_were) {
  Scene s(Mode::RGB, {100, 100, 100}, 77);
  // One pixel at full coverage among others at 1 shows that painting does happen where the weight
  // is large enough.
  Plane8 coverage = Plane8::allocate(4, 4, 1);
  coverage.row(0)[0] = 255;
  const std::uint8_t colour[4] = {0, 0, 0, 0};
  PaintSource source;
  source.color = colour;
  s.paint(source, 127, kPaintNormal, false, &coverage);  // 127 x 1 < 128
  EXPECT_EQ(at(s.layer->planes[0], 2, 2), 100);
  // The alpha has to be left alone as well, not just the colour; a skipped pixel is skipped whole.
  EXPECT_EQ(at(*s.layer->alpha, 2, 2), 77);
  EXPECT_NE(at(s.layer->planes[0], 0, 0), 100);
  const IRect nothing = s.paint(source, 0, kPaintNormal);
  EXPECT_EQ(nothing, (IRect{0, 0, 4, 4}));  // opacity 0: the area, no pixel changed
}

TEST(PaintMask, transparent_pixels_take_the_source_and_the_coverage_as_alpha) {
  const std::uint8_t colour[4] = {10, 20, 30, 0};
  PaintSource source;
  source.color = colour;
  Scene s(Mode::RGB, {200, 200, 200}, 0);
  // With nothing underneath there is nothing to multiply by: the pixel takes 10, not 10 × 200 /
  // 255 = 8. Its alpha becomes the weight, 128.
  s.paint(source, 128, kPaintMultiply);
  EXPECT_EQ(at(s.layer->planes[0], 0, 0), 10);
  EXPECT_EQ(at(*s.layer->alpha, 0, 0), 128);
  Scene kept(Mode::RGB, {200, 200, 200}, 0);
  // Preserving transparency leaves a fully transparent pixel as it is, including the colour stored
  // under it.
  kept.paint(source, 255, kPaintNormal, true);
  EXPECT_EQ(at(kept.layer->planes[0], 0, 0), 200);
  EXPECT_EQ(at(*kept.layer->alpha, 0, 0), 0);
  // A layer without alpha has no transparency to preserve, so the flag must make no difference.
  Scene opaque(Mode::RGB, {200, 200, 200}, -1), preserved(Mode::RGB, {200, 200, 200}, -1);
  opaque.paint(source, 100, kPaintNormal, false);
  preserved.paint(source, 100, kPaintNormal, true);
  EXPECT_EQ(at(opaque.layer->planes[1], 3, 3), at(preserved.layer->planes[1], 3, 3));
}

TEST(PaintMask, paints_only_inside_the_layer_and_tiles_patterns_from_the_origin) {
  // The layer begins above and to the left of the canvas, so plane row 0, column 0 is the document
  // point (-2, -2).
  Scene s(Mode::Grayscale, {0}, -1, {-2, -2, 2, 2});
  Pattern pattern;
  pattern.mode = Mode::Grayscale;
  pattern.rows = 1;
  pattern.cols = 3;
  pattern.planes.push_back(Plane8::allocate(1, 3, 0));
  pattern.planes[0].row(0)[0] = 10;
  pattern.planes[0].row(0)[1] = 20;
  pattern.planes[0].row(0)[2] = 30;
  PaintSource source;
  source.pattern = &pattern;
  const IRect painted = s.paint(source, 255, kPaintNormal, false, nullptr, {-1, -1, 4, 4});
  // The result is the asked area cut to the layer: {-1, -1, 4, 4} within {-2, -2, 2, 2}.
  EXPECT_EQ(painted, (IRect{-1, -1, 2, 2}));
  EXPECT_EQ(at(s.layer->planes[0], 1, 1), 30);  // x = -1: tile column 2
  EXPECT_EQ(at(s.layer->planes[0], 1, 2), 10);
  EXPECT_EQ(at(s.layer->planes[0], 0, 0), 0);   // outside the rect
  // A source with no colour, pattern, planes or rows paints nothing and gives an empty area.
  PaintSource none;
  EXPECT_TRUE(s.paint(none, 255, kPaintNormal).empty());
  // The coverage has to match the asked area in size. Three rows for an area of four are refused
  // instead of read past their end.
  Plane8 wrong = Plane8::allocate(3, 4, 255);
  const std::uint8_t colour[4] = {1, 0, 0, 0};
  source = {};
  source.color = colour;
  EXPECT_TRUE(s.paint(source, 255, kPaintNormal, false, &wrong).empty());
}

TEST(PaintMask, bitmap_documents_end_with_two_levels) {
  Scene s(Mode::Bitmap, {255}, -1);
  s.layer->planes[0].row(0)[0] = 0;
  const std::uint8_t grey[4] = {100, 0, 0, 0};
  PaintSource source;
  source.color = grey;
  Plane8 coverage = Plane8::allocate(4, 4, 200);
  // The weight 200 × 200 passes half of 65025, so the pixel is painted, and the grey of 100 ends
  // as 0 and not as a value between the two levels.
  s.paint(source, 200, kPaintNormal, false, &coverage);  // 40000 > 32512
  EXPECT_EQ(at(s.layer->planes[0], 2, 2), 0);
  Scene faint(Mode::Bitmap, {255}, -1);
  faint.paint(source, 127, kPaintNormal);  // 127 x 255 < 32513: skipped
  EXPECT_EQ(at(faint.layer->planes[0], 2, 2), 255);
}

// Rows made on demand paint exactly as the same bytes held as planes, in
// every mode, with and without layer alpha, under a held coverage or the
// rows' own, across more rows than one made block.
TEST(PaintMask, made_rows_paint_as_the_same_planes_would) {
  constexpr std::int32_t kRows = 75, kCols = 37;
  // The area starts away from the origin and inside the layer, so mixing up area and document
  // coordinates would change the result.
  const IRect rect{3, 2, 3 + kRows, 2 + kCols};
  // The value depends on the row, the column and the plane in document coordinates, so a block
  // placed one off, or two planes swapped, would be noticed.
  const auto byte_at = [](std::int32_t y, std::int32_t x, std::size_t k) {
    return static_cast<std::uint8_t>((y * 29 + x * 53 + static_cast<std::int32_t>(k) * 71) & 255);
  };
  const auto cover_at = [](std::int32_t y, std::int32_t x) { return static_cast<std::uint8_t>((y * 13 + x * 7) & 255); };
  struct Case {
    Mode mode;
    int alpha;  // the layer's; -1 none
    int mode_code;
    int opacity;
    bool preserve;
    bool own_coverage;
  };
  const Case cases[] = {
      {Mode::RGB, -1, kPaintNormal, 255, false, false},  {Mode::RGB, -1, kPaintNormal, 140, false, true},
      {Mode::RGB, 120, kPaintNormal, 255, false, true},  {Mode::RGB, 120, kPaintMultiply, 200, true, false},
      {Mode::RGB, -1, kPaintColorOnly, 255, false, true}, {Mode::RGB, 60, kPaintScreen, 90, false, false},
      {Mode::Grayscale, -1, kPaintDarkenOnly, 255, false, true}, {Mode::Bitmap, -1, kPaintNormal, 255, false, true},
  };
  for (const Case& c : cases) {
    const std::size_t n = c.mode == Mode::RGB ? 3 : 1;
    // The same bytes written out in full ahead of time, as the reference that the made rows are
    // measured against.
    std::vector<Plane8> held;
    for (std::size_t k = 0; k < n; ++k) {
      held.push_back(Plane8::allocate(kRows, kCols, 0));
      for (std::int32_t r = 0; r < kRows; ++r)
        for (std::int32_t i = 0; i < kCols; ++i) held[k].row(r)[i] = byte_at(rect.top + r, rect.left + i, k);
    }
    Plane8 coverage = Plane8::allocate(kRows, kCols, 0);
    for (std::int32_t r = 0; r < kRows; ++r)
      for (std::int32_t i = 0; i < kCols; ++i) coverage.row(r)[i] = cover_at(rect.top + r, rect.left + i);
    // Fills one block at a time. The block is in document coordinates, while the plane pointers
    // start at its top left corner, hence the offset taken from the block's top and left.
    const PaintRowsFill fill = [&](const IRect& block, std::uint8_t* const* planes, std::ptrdiff_t stride,
                                   std::uint8_t* cover) {
      ASSERT_TRUE(block.left == rect.left && block.right == rect.right) << "blocks are full rows of the area";
      for (std::int32_t y = block.top; y < block.bottom; ++y)
        for (std::int32_t x = block.left; x < block.right; ++x) {
          const std::ptrdiff_t at_x = (y - block.top) * stride + (x - block.left);
          for (std::size_t k = 0; k < n; ++k) planes[k][at_x] = byte_at(y, x, k);
          // The cover pointer is null when the rows bring no coverage of their own, so it must be
          // tested before writing.
          if (cover != nullptr) cover[at_x] = cover_at(y, x);
        }
    };
    std::vector<std::uint8_t> results[2];
    // Road 0 paints from the held planes and road 1 from the rows made on demand, each on a new
    // document with the same content.
    for (int road = 0; road < 2; ++road) {
      auto doc = testing::layered_doc(c.mode, 90, 50);
      std::vector<std::uint8_t> values(n);
      for (std::size_t k = 0; k < n; ++k) values[k] = static_cast<std::uint8_t>(100 + 40 * k);
      PixelLayer* layer = add_pixels(*doc, "L", {0, 0, 90, 50}, values, c.alpha);
      testing::fill_pattern(*layer);
      PaintSource source;
      source.planes_rect = rect;
      if (road == 0) {
        source.planes = &held;
      } else {
        source.rows = &fill;
        source.rows_cover = c.own_coverage;
      }
      History history;
      PixelTx tx(history, *doc, "Paint");
      // The held coverage is passed on road 0, and on road 1 only if the rows do not bring their
      // own, as the two may not be given together.
      ASSERT_EQ(paint_mask_impl(*doc, tx, *layer, rect, road == 0 || !c.own_coverage ? &coverage : nullptr, source,
                                c.opacity, c.mode_code, c.preserve),
                rect);
      tx.commit();
      // The whole planes are collected, not just the painted area, so that a write outside it
      // would show too.
      for (const Plane8& plane : layer->planes)
        for (std::int32_t r = 0; r < plane.rows; ++r) results[road].insert(results[road].end(), plane.row(r), plane.row(r) + plane.cols);
      if (layer->alpha)
        for (std::int32_t r = 0; r < layer->alpha->rows; ++r)
          results[road].insert(results[road].end(), layer->alpha->row(r), layer->alpha->row(r) + layer->alpha->cols);
    }
    EXPECT_EQ(results[0], results[1]) << paint_mode_name(c.mode_code) << " alpha " << c.alpha << " opacity " << c.opacity;
  }
  // Both coverages at once is a caller's fault: nothing is touched.
  Scene s(Mode::RGB, {1, 2, 3}, -1);
  PaintSource both;
  const PaintRowsFill nothing = [](const IRect&, std::uint8_t* const*, std::ptrdiff_t, std::uint8_t*) {};
  both.rows = &nothing;
  both.rows_cover = true;
  both.planes_rect = {0, 0, 4, 4};
  const Plane8 full = Plane8::allocate(4, 4, 255);
  EXPECT_TRUE(s.paint(both, 255, kPaintNormal, false, &full).empty());
}

TEST(SelectionMaskForRect, is_full_without_a_selection_and_copies_the_mask) {
  Selection none;
  Plane8 out;
  bool any = false;
  // Without a selection the whole area counts as selected, so the mask is 255 throughout and the
  // flag is set.
  ASSERT_TRUE(selection_mask_for_rect(none, {0, 0, 2, 3}, out, &any));
  EXPECT_TRUE(any);
  EXPECT_EQ(at(out, 1, 2), 255);
  Selection soft;
  soft.bounds = {1, 1, 3, 3};
  soft.mask = Plane8::allocate(2, 2, 60);
  // The area is larger than the selection: outside the selection's bounds the mask is 0, and
  // inside it is the selection's own 60.
  ASSERT_TRUE(selection_mask_for_rect(soft, {0, 0, 4, 4}, out, &any));
  EXPECT_TRUE(any);
  EXPECT_EQ(at(out, 0, 0), 0);
  EXPECT_EQ(at(out, 2, 2), 60);
  // An area that misses the selection is no failure: the call succeeds and the flag says that
  // nothing is selected in it.
  ASSERT_TRUE(selection_mask_for_rect(soft, {10, 10, 12, 12}, out, &any));
  EXPECT_FALSE(any);
  // An empty area is refused, which callers must tell apart from an area with nothing selected.
  EXPECT_FALSE(selection_mask_for_rect(soft, {}, out, &any));
}

TEST(PlaneColor, converts_rgb_into_each_mode) {
  ColorTable table;
  ColorTable::identity(&table);
  // Entries 7 and 9 are made the same colour and close to red, so the choice between them is a
  // pure tie.
  table.r[7] = 250;
  table.g[7] = 10;
  table.b[7] = 10;
  table.r[9] = 250;
  table.g[9] = 10;
  table.b[9] = 10;
  std::uint8_t out[4];
  plane_color_from_rgb(Mode::Indexed, table, 0xFF0000, out);
  EXPECT_EQ(out[0], 7);  // nearest, lowest index on a tie
  plane_color_from_rgb(Mode::Bitmap, table, 0x808080, out);
  // Mid grey goes to the light level, as a bitmap has nothing in between.
  EXPECT_EQ(out[0], 255);
  plane_color_from_rgb(Mode::Grayscale, table, 0x102030, out);
  // The grey is read from the fourth entry, which has to hold it as well: (480 + 1888 + 528 + 50)
  // / 100 = 29.
  EXPECT_EQ(out[3], (30 * 16 + 59 * 32 + 11 * 48 + 50) / 100);
  plane_color_for_fill_kind(Mode::CMYK, table, 3, out);
  // Ink is stored inverted, 255 for none and 0 for full, so this is black from the black plate
  // alone.
  EXPECT_EQ((std::array<std::uint8_t, 4>{out[0], out[1], out[2], out[3]}), (std::array<std::uint8_t, 4>{255, 255, 255, 0}));
  plane_color_for_fill_kind(Mode::Lab, table, 5, out);
  // In Lab 128 is the neutral point of the second and third planes, so this is a mid lightness
  // without colour.
  EXPECT_EQ((std::array<std::uint8_t, 4>{out[0], out[1], out[2], out[3]}), (std::array<std::uint8_t, 4>{128, 128, 128, 0}));
}

// Lab colours keep their hue and CMYK colours their ink balance: the planes
// go back to the same sRGB through the colour engine.
TEST(PlaneColor, lab_and_cmyk_colours_come_from_the_colour_engine) {
  ColorTable table;
  std::uint8_t lab[4];
  plane_color_from_rgb(Mode::Lab, table, 0xFF0000, lab);
  // Red has a lightness of about 54 out of 100, which is 137 on the scale of a byte.
  EXPECT_NEAR(lab[0], 54 * 255 / 100, 2);
  EXPECT_GT(lab[1], 128 + 60);  // red: a strongly positive
  EXPECT_GT(lab[2], 128 + 40);
  double r = 0, g = 0, b = 0;
  // The bytes are taken back to Lab units first: lightness from 255 down to 100, and the two
  // colour axes shifted by 128.
  color::lab_to_linear_rgb(&r, &g, &b, lab[0] * 100.0 / 255, lab[1] - 128.0, lab[2] - 128.0);
  EXPECT_NEAR(color::srgb_encode(r) * 255, 255, 3);
  EXPECT_NEAR(color::srgb_encode(g) * 255, 0, 6);
  std::uint8_t cmyk[4];
  plane_color_from_rgb(Mode::CMYK, table, 0x000000, cmyk);
  // As ink is inverted, a larger sum means less of it. The bound is 765 - 573 = 192, so the three
  // colours together must stay under about 225 %.
  EXPECT_GT(cmyk[0] + cmyk[1] + cmyk[2], 255 * 3 - 3 * 255 * 3 / 4);  // not 300 % of CMY
  EXPECT_LT(cmyk[3], 64);                                              // black plate inked
  plane_color_from_rgb(Mode::CMYK, table, 0x806040, cmyk);
  std::uint8_t back[3];
  // The row conversion is called for a single pixel. The tolerance of 12 allows for what is lost
  // in rounding to bytes and in the conversion there and back.
  color::cmyk_to_rgb_row_u8(&cmyk[0], &cmyk[1], &cmyk[2], &cmyk[3], &back[0], &back[1], &back[2], 1, nullptr);
  EXPECT_NEAR(back[0], 0x80, 12);
  EXPECT_NEAR(back[1], 0x60, 12);
  EXPECT_NEAR(back[2], 0x40, 12);
}

}  // namespace
}  // namespace photodoc
