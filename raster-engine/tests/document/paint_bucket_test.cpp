// The Paint Bucket on pixel layers and targeted channels: the region the
// wand finds per mode and tolerance, the selection's clip and weight, the
// opacity at 8 and 16 bits, patterns, refusals, and one step undone and
// redone byte for byte.
#include "raster-engine/edits/paint_bucket.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "raster-engine/edits/paint_mask.h"
#include "raster-engine/tests/history_test_support.h"
#include "raster-engine/tests/layer_fixtures.h"

namespace photodoc {
namespace {

using testing::add_pixels;
using testing::at;
using testing::layered_doc;
using testing::snapshot;

// Columns 0-3 hold `left` in every plane, columns 4-7 `right` in plane `k`
// only (the others keep `left`).
PixelLayer* two_patches(DivuzDocument& doc, std::size_t planes, std::uint8_t left, std::uint8_t right, std::size_t k) {
  // The layer covers 6 rows by 8 columns and starts out with the same value throughout, in as many
  // planes as the caller asks for.
  PixelLayer* layer = add_pixels(doc, "Layer 1", {0, 0, 6, 8}, std::vector<std::uint8_t>(planes, left));
  for (std::int32_t r = 0; r < 6; ++r)
    for (std::int32_t c = 4; c < 8; ++c) layer->planes[k].row(r)[c] = right;
  // The bytes above went straight into the 8-bit planes, so the twins still hold the old values.
  // Dropping them and promoting again makes the twins from the new bytes; without it the right
  // patch would not exist at 16 bits.
  if (doc.depth == 16) {
    layer->drop_deep_planes();
    layer->promote_to_deep();
  }
  doc.active_layer = layer->id;
  return layer;
}

// Fills from the left patch and looks at whether the right one was taken too. That depends on the
// tolerance and on which planes the mode compares.
TEST(PaintBucket, region_follows_tolerance_and_the_modes_compared_planes) {
  struct Case {
    Mode mode;
    std::size_t planes;
    // The plane in which the two patches differ; the others are alike. If the mode does not
    // compare this plane, the patches count as equal even at tolerance 0.
    std::size_t differing_plane;
    int tolerance;
    bool right_filled;
  };
  // The patches differ by 40 in one plane.
  const Case cases[] = {
      {Mode::RGB, 3, 1, -5, false},  // acts as 0
      {Mode::RGB, 3, 1, 39, false},
      {Mode::RGB, 3, 1, 300, true},  // acts as 255
      {Mode::RGB, 3, 2, 32, false},  // every RGB plane decides
      {Mode::CMYK, 4, 1, 0, true},   // only cyan decides
      {Mode::CMYK, 4, 0, 0, false},
      {Mode::Lab, 3, 2, 0, true},  // only lightness
  };
  for (const Case& c : cases) {
    auto doc = layered_doc(c.mode, 6, 8);
    PixelLayer* layer = two_patches(*doc, c.planes, 100, 140, c.differing_plane);
    History history;
    // Four entries serve the modes with three planes as well as CMYK.
    const std::uint8_t colour[4] = {7, 7, 7, 7};
    std::string error;
    ASSERT_TRUE(bucket_fill_at(*doc, history, layer->id, 1, 1, c.tolerance, true, false, colour, 255, kPaintNormal,
                               &error))
        << error;
    EXPECT_EQ(at(layer->planes[0], 3, 0), 7);
    // A filled pixel takes the colour in its first plane whichever plane differs, so looking at
    // plane 0 is enough. At tolerance 39 the difference of 40 is just too large and the right
    // patch keeps its value.
    EXPECT_EQ(at(layer->planes[0], 3, 6) == 7, c.right_filled)
        << mode_name(c.mode) << " tolerance " << c.tolerance << " plane " << c.differing_plane;
    EXPECT_EQ(history.undo_label(), "Paint Bucket");
  }
}

TEST(PaintBucket, non_contiguous_fills_every_matching_patch) {
  auto doc = layered_doc(Mode::Grayscale, 6, 8);
  PixelLayer* layer = add_pixels(*doc, "Layer 1", {0, 0, 6, 8}, {50});
  // The column of 200 cuts the layer in two. At tolerance 0 it does not match 50, so a contiguous
  // fill from (0, 0) stops at column 2.
  for (std::int32_t r = 0; r < 6; ++r) layer->planes[0].row(r)[3] = 200;  // a wall
  History history;
  const std::uint8_t colour[4] = {9, 0, 0, 0};
  for (const bool contiguous : {true, false}) {
    ASSERT_TRUE(bucket_fill_at(*doc, history, layer->id, 0, 0, 0, contiguous, false, colour, 255, 0, nullptr));
    // Column 7 lies beyond the wall and is reached only when the fill need not be contiguous.
    EXPECT_EQ(at(layer->planes[0], 5, 7) == 9, !contiguous);
    EXPECT_EQ(at(layer->planes[0], 5, 3), 200);
    // Takes the fill back so that the second pass starts from the same pixels.
    history.undo(*doc);
  }
}

// At opacity 0 the two depths differ in what they report: at 8 bits the call succeeds and leaves a
// step, at 16 bits it fails and leaves none. The pixels stay the same in both.
TEST(PaintBucket, opacity_zero_commits_at_8_bits_and_fails_at_16) {
  for (const int depth : {8, 16}) {
    auto doc = layered_doc(Mode::RGB, 6, 8, depth);
    PixelLayer* layer = two_patches(*doc, 3, 100, 140, 0);
    History history;
    const auto before = snapshot(*doc);
    const std::uint8_t colour[4] = {7, 7, 7, 0};
    std::string error;
    const bool ok = bucket_fill_at(*doc, history, layer->id, 1, 1, 0, true, true, colour, 0, 0, &error);
    EXPECT_EQ(ok, depth == 8) << depth;
    EXPECT_EQ(!history.undo_label().empty(), depth == 8);
    if (depth == 16) EXPECT_EQ(error, "Paint Bucket: nothing written");
    EXPECT_EQ(snapshot(*doc), before);
  }
}

TEST(PaintBucket, one_step_undone_and_redone_byte_for_byte_with_twins) {
  for (const int depth : {8, 16}) {
    auto doc = layered_doc(Mode::RGB, 6, 8, depth);
    PixelLayer* layer = two_patches(*doc, 3, 100, 140, 0);
    History history;
    const auto before = snapshot(*doc);
    const std::uint8_t colour[4] = {200, 10, 60, 0};
    // The point is given as x, then y: (6, 2) is column 6 of row 2, inside the right patch.
    ASSERT_TRUE(bucket_fill_at(*doc, history, layer->id, 6, 2, 0, true, true, colour, 128, kPaintMultiply, nullptr));
    const auto after = snapshot(*doc);
    // Without a real change the undo check below would pass on a fill that did nothing.
    ASSERT_NE(after, before);
    if (depth == 16) {
      // Multiply of 200·257 over 140·257 at weight 128, on the twins.
      const std::uint32_t s = 200 * 257, d = 140 * 257, b = (s * d + 32767) / 65535;
      // The weight 128 leaves 127 for the old value: (127 × 35980 + 128 × 28220 + 127) / 255 =
      // 32085.
      EXPECT_EQ(layer->deep_planes[0].row(2)[6], (127 * d + 128 * b + 127) / 255);
      // Column 1 is in the left patch, which the fill at tolerance 0 does not reach.
      EXPECT_EQ(layer->deep_planes[0].row(2)[1], 100 * 257);
    }
    ASSERT_TRUE(history.undo(*doc));
    EXPECT_EQ(snapshot(*doc), before) << depth;
    ASSERT_TRUE(history.redo(*doc));
    EXPECT_EQ(snapshot(*doc), after) << depth;
  }
}

TEST(PaintBucket, selection_clips_and_weights_the_region) {
  auto doc = layered_doc(Mode::Grayscale, 6, 8);
  PixelLayer* layer = add_pixels(*doc, "Layer 1", {0, 0, 6, 8}, {50});
  doc->selection.bounds = {1, 1, 4, 5};
  // The mask covers the selection's bounds and not the canvas: rows 1 to 3 and columns 1 to 4, so
  // its row 2, column 3 is the canvas pixel in row 3, column 4.
  doc->selection.mask = Plane8::allocate(3, 4, 255);
  doc->selection.mask->row(2)[3] = 102;  // (row 3, col 4): 40 %
  History history;
  const std::uint8_t colour[4] = {250, 0, 0, 0};
  ASSERT_TRUE(bucket_fill_at(*doc, history, layer->id, 2, 2, 0, true, false, colour, 255, 0, nullptr));
  EXPECT_EQ(at(layer->planes[0], 2, 2), 250);
  EXPECT_EQ(at(layer->planes[0], 0, 0), 50);
  // The bottom bound is exclusive, so row 4 is already outside and keeps its 50.
  EXPECT_EQ(at(layer->planes[0], 4, 2), 50);
  // A weight of 102 out of 255 brings 50 two fifths of the way to 250, which is 130.
  EXPECT_EQ(at(layer->planes[0], 3, 4), paint_mix_channel(102, 250, 50));
  std::string error;
  EXPECT_FALSE(bucket_fill_at(*doc, history, layer->id, 7, 5, 0, true, false, colour, 255, 0, &error));
  EXPECT_EQ(error, "Paint Bucket: the point is outside the selection");
}

TEST(PaintBucket, refusals_name_their_cause_before_any_step) {
  auto doc = layered_doc(Mode::RGB, 10, 10);
  // The layer is smaller than the canvas, so (8, 8) is a point on the canvas that misses the
  // layer.
  PixelLayer* layer = add_pixels(*doc, "Layer 1", {2, 2, 6, 6}, {1, 2, 3});
  History history;
  const std::uint8_t colour[4] = {9, 9, 9, 0};
  std::string error;
  EXPECT_FALSE(bucket_fill_at(*doc, history, layer->id, 8, 8, 0, true, true, colour, 255, 0, &error));
  EXPECT_EQ(error, "Paint Bucket: the point is outside 'Layer 1'");
  // A null colour is a fault only when no pattern is given either; the pattern test below passes
  // null and succeeds.
  EXPECT_FALSE(bucket_fill_at(*doc, history, layer->id, 3, 3, 0, true, true, nullptr, 255, 0, &error));
  EXPECT_EQ(error, "Paint Bucket: no colour");
  Pattern empty;
  EXPECT_FALSE(bucket_fill_at(*doc, history, layer->id, 3, 3, 0, true, true, nullptr, 255, 0, &error, &empty));
  EXPECT_EQ(error, "Paint Bucket: the pattern is empty");
  layer->locked = true;
  EXPECT_FALSE(bucket_fill_at(*doc, history, layer->id, 3, 3, 0, true, true, colour, 255, 0, &error));
  EXPECT_EQ(error, "'Layer 1' is locked");
  IRect rect;
  Plane8 mask;
  // Finding the region changes no pixels, so it works on the locked layer that the fill has just
  // refused.
  EXPECT_TRUE(bucket_region(*doc, layer->id, 3, 3, 0, true, false, rect, mask, &error)) << "no lock test";
  EXPECT_EQ(rect, (IRect{2, 2, 6, 6}));
  // Reads as: the label is empty, so none of the refused calls left a step.
  EXPECT_FALSE(!history.undo_label().empty());
}

TEST(PaintBucket, pattern_tiles_from_the_canvas_origin) {
  auto doc = layered_doc(Mode::Grayscale, 4, 6);
  PixelLayer* layer = add_pixels(*doc, "Layer 1", {0, 0, 4, 6}, {80});
  Pattern pattern;
  pattern.mode = Mode::Grayscale;
  // One row of two columns: even canvas columns get 10 and odd ones 20, in whatever row. So column
  // 4 is 10 and column 5 is 20.
  pattern.rows = 1;
  pattern.cols = 2;
  pattern.planes.push_back(Plane8::allocate(1, 2, 0));
  pattern.planes[0].row(0)[0] = 10;
  pattern.planes[0].row(0)[1] = 20;
  History history;
  ASSERT_TRUE(bucket_fill_at(*doc, history, layer->id, 0, 0, 0, true, false, nullptr, 255, 0, nullptr, &pattern));
  EXPECT_EQ(at(layer->planes[0], 3, 4), 10);
  EXPECT_EQ(at(layer->planes[0], 3, 5), 20);
}

TEST(ChannelBucket, writes_the_value_weighted_and_grows_a_mask_in_the_same_step) {
  auto doc = layered_doc(Mode::RGB, 10, 12);
  PixelLayer* layer = add_pixels(*doc, "Layer 1", {0, 0, 10, 12}, {1, 2, 3});
  // The mask covers only the top left 4 × 4 pixels, and its default of 30 stands for the rest of
  // the layer.
  layer->mask.emplace();
  layer->mask->bounds = {0, 0, 4, 4};
  layer->mask->plane = Plane8::allocate(4, 4, 30);
  layer->mask->default_value = 30;
  History history;
  const EditTarget target = make_edit_target(kLayerMaskTarget);
  ChannelBucketOptions options;
  options.tolerance = 0;
  options.anti_alias = false;
  options.value = 200;
  std::string error;
  // (8, 8) lies outside the mask's bounds, so the mask has to grow to the layer's size before the
  // value can be written there.
  ASSERT_TRUE(bucket_fill(*doc, history, layer->id, target, &layer->mask->plane, &layer->mask->bounds, 8, 8, options,
                          &error))
      << error;
  EXPECT_EQ(layer->mask->bounds, (IRect{0, 0, 10, 12}));
  EXPECT_EQ(at(layer->mask->plane, 8, 8), 200);  // exact at full opacity
  EXPECT_EQ(at(layer->mask->plane, 1, 1), 200);  // grown area matched the default
  // One undo has to bring back both the bounds and the values, since the growth and the fill
  // belong to the same step.
  ASSERT_TRUE(history.undo(*doc));
  EXPECT_EQ(layer->mask->bounds, (IRect{0, 0, 4, 4}));
  EXPECT_EQ(at(layer->mask->plane, 1, 1), 30);

  options.opacity = 51;  // 20 %
  const Plane8& green = layer->planes[1];
  // The bounds are copied, while the plane is passed by its address in the layer.
  const IRect bounds = layer->bounds;
  ASSERT_TRUE(bucket_fill(*doc, history, layer->id, make_edit_target(kColourPlaneTarget, 1), &green, &bounds, 0,
                          0, options, &error));
  // Opacity 51 at full coverage weighs 51 × 255 = 13005 out of 65025, a fifth. From 2 towards 200
  // that gives 41.6, which rounds to 42.
  EXPECT_EQ(at(layer->planes[1], 5, 5), ((65025 - 13005) * 2 + 200 * 13005 + 32512) / 65025);
  EXPECT_FALSE(bucket_fill(*doc, history, layer->id, target, nullptr, &bounds, 0, 0, options, &error));
  EXPECT_EQ(error, "Paint Bucket: the target has no plane");
}

}  // namespace
}  // namespace photodoc
