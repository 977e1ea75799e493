// Gradients into pixel layers and targeted channels: the two-colour values
// with and without dither, equal points, reverse, the layer's growth, the
// 16-bit road, stop tables (sorting, clamping, hard edges, transparency),
// the channel blend, refusals, and one step undone and redone byte for byte.
#include "raster-engine/edits/gradient_fill.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "raster-engine/edits/paint_mask.h"
#include "raster-engine/kernels/gradient_ramp.h"
#include "raster-engine/tests/history_test_support.h"
#include "raster-engine/tests/layer_fixtures.h"

namespace photodoc {
namespace {

using testing::add_pixels;
using testing::at;
using testing::layered_doc;
using testing::snapshot;

// Colours are passed as four bytes whatever the document's mode. The grey tests put their value in
// the first byte, the RGB tests in the first three.
constexpr std::uint8_t kBlack[4] = {0, 0, 0, 0};
constexpr std::uint8_t kWhite[4] = {255, 255, 255, 255};

// Rectangles run top, left, bottom, right with the last two exclusive, so {1, 10, 3, 20} is rows 1
// to 2 and columns 10 to 19. The layer is made active, and callers keep its id and look it up
// again after the edit.
std::uint64_t grey_layer(DivuzDocument& doc, const IRect& rect, std::uint8_t value = 90) {
  PixelLayer* layer = add_pixels(doc, "Layer 1", rect, {value});
  doc.active_layer = layer->id;
  return layer->id;
}

// The id must name a pixel layer that is in the document: the lookup is dereferenced and cast
// without a check.
const PixelLayer& pixels(DivuzDocument& doc, std::uint64_t id) {
  return static_cast<const PixelLayer&>(*doc.layers.find(id));
}

TEST(GradientTool, undithered_black_to_white_is_the_ramp_and_grows_the_layer) {
  // The picture is 256 columns wide and the gradient runs from column 0 to column 255, so each
  // column rises by one level and the expected value is simply x.
  auto doc = layered_doc(Mode::Grayscale, 4, 256);
  const std::uint64_t id = grey_layer(*doc, {1, 10, 3, 20});
  History history;
  std::string error;
  ASSERT_TRUE(gradient_tool(*doc, history, id, 0, 0, 255, 0, 0, kBlack, kWhite, 255, 0, false, false, 50, &error))
      << error;
  const PixelLayer& layer = pixels(*doc, id);
  ASSERT_LE(layer.bounds.top, 0);
  ASSERT_GE(layer.bounds.bottom, 4);
  ASSERT_LE(layer.bounds.left, 0);
  ASSERT_GE(layer.bounds.right, 256);
  // Planes are indexed from the layer's own corner, hence the subtraction of the bounds. Row 3
  // lies below the layer's first extent of rows 1 and 2, so the values read here also prove that
  // the grown part was painted.
  for (std::int32_t x = 0; x < 256; ++x) ASSERT_EQ(at(layer.planes[0], 3 - layer.bounds.top, x - layer.bounds.left), x);
  EXPECT_EQ(history.undo_label(), "Gradient");
}

TEST(GradientTool, equal_points_reverse_and_radial) {
  // Points are given as x then y, while the pixels are read by row then column: at_start at (0, 0)
  // and at_far at (7, 7).
  struct Case {
    int x0, y0, x1, y1, radial;
    bool reverse;
    std::uint8_t at_start, at_far;
  };
  // In the reversed case the line runs along x, so (7, 7) counts as its end and gets the first
  // colour, 40. In the last case the radius is 3 and (7, 7) is about 9.9 away from the centre, so
  // the end colour is held there.
  const Case cases[] = {
      {2, 2, 2, 2, 0, false, 40, 40},    // linear, equal points: the start colour
      {2, 2, 2, 2, 1, false, 200, 200},  // radial, equal points: the end colour
      {0, 0, 7, 0, 0, true, 200, 40},    // reverse: the second colour at the start
      {0, 0, 3, 0, 1, false, 40, 200},   // radial beyond its radius
  };
  for (const Case& c : cases) {
    auto doc = layered_doc(Mode::Grayscale, 8, 8);
    const std::uint64_t id = doc->active_layer;
    History history;
    // Neither colour is the Background's white, so a pixel left unpainted would fail the
    // comparison as well.
    const std::uint8_t from[4] = {40, 0, 0, 0}, to[4] = {200, 0, 0, 0};
    ASSERT_TRUE(gradient_tool(*doc, history, id, c.x0, c.y0, c.x1, c.y1, c.radial, from, to, 255, 0, false, c.reverse,
                              50, nullptr));
    const PixelLayer& layer = pixels(*doc, id);
    EXPECT_EQ(at(layer.planes[0], 0, 0), c.at_start) << c.x1 << " " << c.radial;
    EXPECT_EQ(at(layer.planes[0], 7, 7), c.at_far) << c.x1 << " " << c.radial;
  }
}

TEST(GradientTool, dither_floors_or_ceils_and_keeps_the_block_mean) {
  // A slow ramp: 10 levels over 4096 columns, so that v hardly moves inside
  // an 8 × 8 block and the block mean must follow it.
  auto doc = layered_doc(Mode::Grayscale, 8, 4096);
  const std::uint64_t id = doc->active_layer;
  History history;
  const std::uint8_t from[4] = {100, 0, 0, 0}, to[4] = {110, 0, 0, 0};
  ASSERT_TRUE(gradient_tool(*doc, history, id, 0, 0, 4095, 0, 0, from, to, 255, 0, true, false, 50, nullptr));
  const PixelLayer& layer = pixels(*doc, id);
  Plane8 t;
  // The same ramp is built separately as 8-bit positions. One row is enough for all eight rows of
  // a block, because the gradient runs straight across.
  ASSERT_TRUE(gradient_ramp_plane({0, 0, 1, 4096}, 0, 0, 4095, 0, 0, 50, t, nullptr));
  // The ramp climbs 10 levels over 4095 columns, so across one block it moves by about 0.02 of a
  // level. That is added to the tolerance of the block mean.
  const double drift = 10.0 * 8 / 4095;
  bool varied = false;
  for (std::int32_t bx = 0; bx < 4096; bx += 8) {
    double mean = 0, exact = 0;
    for (std::int32_t y = 0; y < 8; ++y)
      for (std::int32_t x = bx; x < bx + 8; ++x) {
        // The exact value before dithering. At t = 128 it is 100 + 1280 / 255 = 105.02, so 105 and
        // 106 are both accepted; at t = 0 it is exactly 100 and floor and ceiling leave no choice.
        const double v = 100 + 10.0 * t.row(0)[x] / 255;
        const std::uint8_t got = at(layer.planes[0], y, x);
        ASSERT_TRUE(got == std::floor(v) || got == std::ceil(v)) << x;
        varied = varied || got != at(layer.planes[0], 0, bx);
        mean += got;
        exact += v;
      }
    // The tolerance comes to about 0.035 of a level. Plain rounding would miss it, since where the
    // exact value lies near a half the block mean would be off by almost half a level.
    ASSERT_NEAR(mean / 64, exact / 64, 1.0 / 64 + drift) << bx;
  }
  EXPECT_TRUE(varied) << "dithered, not rounded";
}

TEST(GradientTool, sixteen_bits_ignore_dither_and_take_the_deep_formula) {
  auto doc = layered_doc(Mode::RGB, 2, 4096, 16);
  const std::uint64_t id = doc->active_layer;
  History history;
  const std::uint8_t from[4] = {10, 0, 255, 0}, to[4] = {250, 255, 0, 0};
  ASSERT_TRUE(gradient_tool(*doc, history, id, 0, 0, 4095, 0, 0, from, to, 255, 0, true, false, 50, nullptr));
  const PixelLayer& layer = pixels(*doc, id);
  for (std::int32_t x = 0; x < 4096; x += 7) {
    // The position is rounded to 16 bits and kept in 64, because the products below reach 65535 *
    // 65535, which does not fit in 32 signed bits.
    const std::int64_t t16 = static_cast<std::int64_t>(x / 4095.0 * 65535 + 0.5);
    // Colour bytes widen by 257, so 10 becomes 2570 and 255 becomes 65535. At x = 7, t16 is 112:
    // the first channel is 2570 + 61680 * 112 / 65535 = 2675 with the fraction dropped, and the
    // third is 65535 - 112 = 65423.
    ASSERT_EQ(layer.deep_planes[0].row(1)[x], 257 * 10 + 257 * 240 * t16 / 65535) << x;
    ASSERT_EQ(layer.deep_planes[2].row(1)[x], 257 * 255 + (-257 * 255 * t16) / 65535) << x;
  }
  // The gradient is horizontal, so two rows could differ here only through a pattern that depends
  // on the row.
  EXPECT_EQ(layer.deep_planes[0].row(0)[100], layer.deep_planes[0].row(1)[100]) << "not dithered";
}

TEST(GradientTool, one_step_undone_and_redone_byte_for_byte_with_twins) {
  for (const int depth : {8, 16}) {
    auto doc = layered_doc(Mode::RGB, 16, 20, depth);
    PixelLayer* layer = add_pixels(*doc, "Layer 1", {3, 3, 9, 9}, {5, 6, 7}, 120);
    testing::fill_pattern(*layer);
    History history;
    // The selection is set by hand after this snapshot, outside the history, so the comparison
    // after undo needs a snapshot that leaves the selection out.
    const auto before = snapshot(*doc);
    doc->selection.bounds = {2, 2, 14, 14};
    // The mask has the size of the selection's bounds, 14 - 2 = 12 each way, and its even 180
    // makes the paint partial. The selection reaches past the layer on every side, so undo must
    // also take back any growth.
    doc->selection.mask = Plane8::allocate(12, 12, 180);
    const std::uint8_t from[4] = {255, 0, 0, 0}, to[4] = {0, 0, 255, 0};
    std::string error;
    ASSERT_TRUE(gradient_tool(*doc, history, layer->id, 1, 1, 15, 12, 1, from, to, 200, 5, true, false, 30, &error))
        << error;
    const auto after = snapshot(*doc);
    ASSERT_TRUE(history.undo(*doc));
    EXPECT_EQ(snapshot(*doc), before) << depth;
    ASSERT_TRUE(history.redo(*doc));
    EXPECT_EQ(snapshot(*doc), after) << depth;
  }
}

TEST(GradientTool, refusals) {
  auto doc = layered_doc(Mode::RGB, 8, 8);
  const std::uint64_t id = doc->active_layer;
  History history;
  std::string error;
  // One missing colour is enough for a refusal, even though the other is given.
  EXPECT_FALSE(gradient_tool(*doc, history, id, 0, 0, 5, 5, 0, nullptr, kWhite, 255, 0, true, false, 50, &error));
  EXPECT_EQ(error, "Gradient: no colours");
  // These bounds lie wholly outside the 8 by 8 picture. They stay set for the next call too, so
  // its message shows that the number of stops is checked before the selection.
  doc->selection.bounds = {20, 20, 30, 30};
  EXPECT_FALSE(gradient_tool(*doc, history, id, 0, 0, 5, 5, 0, kBlack, kWhite, 255, 0, true, false, 50, &error));
  EXPECT_EQ(error, "Gradient: the selection does not touch 'Background'");
  const GradientStop one[1] = {};
  EXPECT_FALSE(gradient_fill(*doc, history, id, 0, 0, 5, 5, 0, one, 1, 255, 0, true, false, 50, true, &error));
  EXPECT_EQ(error, "Gradient: need at least two stops");
  // A refused call must leave no step behind, or undo would offer an edit that never happened.
  EXPECT_TRUE(history.undo_label().empty());
}

// The offset is stored as given, without clamping, so that tests can pass stops beyond 0 and 1.
GradientStop grey_stop(double offset, std::uint8_t v, std::uint8_t alpha = 255) {
  GradientStop s;
  s.offset = offset;
  s.value[0] = v;
  s.alpha = alpha;
  return s;
}

TEST(GradientFill, stops_are_clamped_sorted_and_held_past_their_ends) {
  auto doc = layered_doc(Mode::Grayscale, 1, 256);
  const std::uint64_t id = doc->active_layer;
  History history;
  // Given out of order and past both ends; two at 0.5 make a hard edge,
  // the earlier-listed one below it.
  const GradientStop stops[] = {grey_stop(1.5, 250), grey_stop(0.5, 100), grey_stop(-0.5, 0), grey_stop(0.5, 200),
                                grey_stop(0.25, 50)};
  // Once clamped and sorted the stops read 0 at 0, 50 at 0.25, 100 and then 200 at 0.5, and 250 at
  // 1. The two at 0.5 must keep their listed order, or the edge would turn round.
  ASSERT_TRUE(gradient_fill(*doc, history, id, 0, 0, 255, 0, 0, stops, 5, 255, 0, false, false, 50, true, nullptr));
  const PixelLayer& layer = pixels(*doc, id);
  EXPECT_EQ(at(layer.planes[0], 0, 0), 0);
  EXPECT_EQ(at(layer.planes[0], 0, 64), 50);  // t8 64 is P 0.251: just past the 0.25 stop
  // Just below the hard edge: 127 / 255 is 0.498, which gives 99.6 and rounds to 100. The next
  // column already starts from the upper stop, with 200.2 rounded to 200.
  EXPECT_EQ(at(layer.planes[0], 0, 127), static_cast<std::uint8_t>(std::round(50 + 50 * (127 / 255.0 - 0.25) / 0.25)));
  EXPECT_EQ(at(layer.planes[0], 0, 128), static_cast<std::uint8_t>(std::round(200 + 50 * (128 / 255.0 - 0.5) / 0.5)));
  EXPECT_EQ(at(layer.planes[0], 0, 255), 250);
}

TEST(GradientFill, stop_opacity_becomes_coverage_only_with_transparency) {
  for (const bool transparency : {true, false}) {
    auto doc = layered_doc(Mode::Grayscale, 1, 256);
    const std::uint64_t id = doc->active_layer;
    History history;
    // Both stops are black and differ in alpha alone, so any white left at the far end comes from
    // coverage and not from colour.
    const GradientStop stops[] = {grey_stop(0, 0, 255), grey_stop(1, 0, 0)};
    ASSERT_TRUE(
        gradient_fill(*doc, history, id, 0, 0, 255, 0, 0, stops, 2, 255, 0, false, false, 50, transparency, nullptr));
    const PixelLayer& layer = pixels(*doc, id);
    EXPECT_EQ(at(layer.planes[0], 0, 0), 0);
    EXPECT_EQ(at(layer.planes[0], 0, 255), transparency ? 255 : 0) << "the white Background kept where alpha is 0";
  }
  // All stops opaque: the option changes nothing.
  std::vector<std::uint8_t> results[2];
  for (const bool transparency : {true, false}) {
    auto doc = layered_doc(Mode::Grayscale, 1, 64);
    History history;
    const GradientStop stops[] = {grey_stop(0, 10), grey_stop(1, 240)};
    // Dither is on in both runs, so equal bytes also require the dither pattern to be the same
    // each time.
    ASSERT_TRUE(gradient_fill(*doc, history, doc->active_layer, 0, 0, 63, 0, 0, stops, 2, 255, 0, true, true, 50,
                              transparency, nullptr));
    results[transparency] = snapshot(*doc);
  }
  EXPECT_EQ(results[0], results[1]);
}

TEST(GradientFill, sixteen_bit_road_resolves_4096_steps_and_undoes_exactly) {
  auto doc = layered_doc(Mode::Grayscale, 1, 8192, 16);
  const std::uint64_t id = doc->active_layer;
  History history;
  const auto before = snapshot(*doc);
  const GradientStop stops[] = {grey_stop(0, 0), grey_stop(1, 255)};
  ASSERT_TRUE(gradient_fill(*doc, history, id, 0, 0, 8191, 0, 0, stops, 2, 255, 0, true, false, 50, true, nullptr));
  const PixelLayer& layer = pixels(*doc, id);
  // Black to white through the 4097-entry table interpolates back to the
  // 16-bit ramp itself: no 8-bit steps.
  std::vector<std::uint16_t> t16(8192);
  // The reference comes from the ramp kernel with the same points, so this test checks the road
  // through the stop table, not the ramp itself.
  fast::gradient_ramp({0, 0, 8191, 0, 0, 50}, {0, 0, 1, 8192}, nullptr, 0, t16.data(), 8192);
  std::int32_t distinct = 1;
  for (std::int32_t x = 0; x < 8192; ++x) {
    ASSERT_EQ(layer.deep_planes[0].row(0)[x], t16[static_cast<std::size_t>(x)]) << x;
    // Counting changes between neighbours counts distinct values because the ramp never falls. It
    // climbs about 8 of 65535 levels per column, whereas a road through 8 bits could give no more
    // than 256 values.
    if (x > 0 && t16[x] != t16[x - 1]) ++distinct;
  }
  EXPECT_GT(distinct, 4096);
  const auto after = snapshot(*doc);
  ASSERT_TRUE(history.undo(*doc));
  EXPECT_EQ(snapshot(*doc), before);
  ASSERT_TRUE(history.redo(*doc));
  EXPECT_EQ(snapshot(*doc), after);
}

// On an RGB layer under a soft selection, with stop alpha as coverage, the
// gradient equals its ramp painted as held planes (the ramp being the
// colour for black to white): rows made in blocks keep the selection's
// and the ramp's places.
TEST(GradientFill, a_soft_selection_and_stop_alpha_paint_the_ramp_in_place) {
  constexpr std::int32_t kRows = 83, kCols = 61;
  // The selection starts at row 7 and column 5 and is 70 by 53, so mixing up picture and selection
  // coordinates, or rows and columns, would shift the result.
  const IRect selected{7, 5, 77, 58};
  // Called twice to give two equal documents, one for the gradient and one for the painted planes.
  // The mask changes by 37 per row and 11 per column, modulo 256, so a shift by one row or column
  // shows up.
  const auto make = [&] {
    auto doc = layered_doc(Mode::RGB, kRows, kCols);
    Plane8 mask = Plane8::allocate(selected.height(), selected.width(), 0);
    for (std::int32_t r = 0; r < mask.rows; ++r)
      for (std::int32_t c = 0; c < mask.cols; ++c) mask.row(r)[c] = static_cast<std::uint8_t>((r * 37 + c * 11) & 255);
    doc->selection.bounds = selected;
    doc->selection.mask = std::move(mask);
    return doc;
  };
  const int x0 = 3, y0 = 2, x1 = 57, y1 = 70;
  auto doc = make();
  History history;
  // The first stop keeps its defaults, and the expected planes below rely on these being offset 0,
  // black and opaque.
  GradientStop stops[2];
  stops[1].offset = 1;
  std::fill_n(stops[1].value, 4, std::uint8_t{255});
  stops[1].alpha = 0;
  std::string error;
  ASSERT_TRUE(gradient_fill(*doc, history, doc->active_layer, x0, y0, x1, y1, 0, stops, 2, 230, 0, false, false, 50,
                            true, &error))
      << error;

  auto expected = make();
  Plane8 ramp;
  ASSERT_TRUE(gradient_ramp_plane(selected, x0, y0, x1, y1, 0, 50, ramp, nullptr));
  Plane8 coverage = Plane8::allocate(selected.height(), selected.width(), 0);
  std::vector<Plane8> planes;
  for (int k = 0; k < 3; ++k) planes.push_back(Plane8::allocate(selected.height(), selected.width(), 0));
  for (std::int32_t r = 0; r < ramp.rows; ++r)
    for (std::int32_t c = 0; c < ramp.cols; ++c) {
      const std::uint32_t t = ramp.row(r)[c];
      for (Plane8& p : planes) p.row(r)[c] = static_cast<std::uint8_t>(t);
      // Stop alpha falls from 255 to 0 along the ramp, so at position t it is 255 - t. It scales
      // the mask with rounding: mask 200 at t = 55 gives (200 * 200 + 127) / 255 = 157.
      coverage.row(r)[c] = static_cast<std::uint8_t>((expected->selection.mask->row(r)[c] * (255 - t) + 127) / 255);
    }
  PaintSource source;
  source.planes = &planes;
  source.planes_rect = selected;
  History other;
  // The reference paint runs in a transaction on a history of its own, committed before the
  // snapshots are compared. It must use the same opacity, 230, as the gradient above.
  PixelTx tx(other, *expected, "Gradient");
  PixelLayer& layer = static_cast<PixelLayer&>(*expected->layers.find(expected->active_layer));
  ASSERT_FALSE(paint_mask_impl(*expected, tx, layer, selected, &coverage, source, 230, kPaintNormal, false).empty());
  tx.commit();
  EXPECT_EQ(snapshot(*doc), snapshot(*expected));
}

TEST(ChannelGradient, writes_inside_the_selection_weighted_by_coverage_and_opacity) {
  auto doc = layered_doc(Mode::RGB, 6, 10);
  doc->alpha_channels.emplace_back();
  doc->alpha_channels.back().plane = Plane8::allocate(6, 10, 20);
  doc->selection.bounds = {1, 1, 5, 5};
  doc->selection.mask = Plane8::allocate(4, 4, 255);
  doc->selection.mask->row(0)[0] = 102;
  History history;
  const EditTarget target = make_edit_target(kAlphaChannelTarget, 0);
  const IRect frame{0, 0, 6, 10};
  std::string error;
  // Both points are equal and the gradient is linear, so the start grey 220 applies everywhere and
  // only the mask weight varies between pixels.
  ASSERT_TRUE(channel_gradient(*doc, history, doc->active_layer, target, &doc->alpha_channels[0].plane, &frame, 0, 0,
                               0, 0, 0, 220, 0, 255, false, false, 50, &error))
      << error;
  const Plane8& plane = doc->alpha_channels[0].plane;
  EXPECT_EQ(at(plane, 0, 0), 20);
  EXPECT_EQ(at(plane, 3, 3), 220);
  // The weight is coverage times opacity, out of 255 * 255 = 65025, and 32512 is half of that for
  // rounding. Coverage 102 is 0.4, so the pixel becomes 20 + 0.4 * 200 = 100.
  const std::uint32_t n = 102 * 255;
  EXPECT_EQ(at(plane, 1, 1), (n * 220 + (65025 - n) * 20 + 32512) / 65025);
  // Undo is also needed for the second half, whose expected values blend over the original 20.
  ASSERT_TRUE(history.undo(*doc));
  EXPECT_EQ(at(plane, 3, 3), 20);

  const GreyStop stops[] = {{0, 220, 255}, {1, 0, 0}};
  ASSERT_TRUE(channel_gradient_stops(*doc, history, doc->active_layer, target, &plane, &frame, 1, 0, 5, 0, 0, stops, 2,
                                     255, false, false, 50, true, &error))
      << error;
  EXPECT_EQ(at(plane, 2, 1), 220);
  // t8 191 at column 4: grey 55.2 → 55 and the stops' alpha 64 weight it.
  const std::uint32_t n4 = 65025u * 64 / 255;
  EXPECT_EQ(at(plane, 2, 4), (n4 * 55 + (65025 - n4) * 20 + 32512) / 65025);
}

}  // namespace
}  // namespace photodoc
