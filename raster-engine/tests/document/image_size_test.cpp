#include "raster-engine/geometry/image_size.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "raster-engine/document/smart_object_layer.h"
#include "raster-engine/geometry/smart_placements.h"
#include "raster-engine/history/raster_history.h"
#include "raster-engine/tests/change_records_test_support.h"
#include "raster-engine/tests/document_state.h"

namespace photodoc::geometry_ops {
namespace {

using testing::DocumentState;
using testing::RecordScene;

TEST(ImageSize, automatic_picks_area_or_lanczos_per_axis_and_palette_modes_stay_nearest) {
  struct Case {
    Mode mode;
    Interp interp;
    std::int32_t src_rows, src_cols, dst_rows, dst_cols;
    SamplingKinds expected;
  };
  const Case cases[] = {
      {Mode::RGB, Interp::Automatic, 1000, 100, 400, 100, {4, 3}},
      {Mode::RGB, Interp::Automatic, 1000, 100, 600, 300, {3, 3}},
      {Mode::RGB, Interp::Automatic, 100, 1000, 100, 500, {3, 4}},
      {Mode::RGB, static_cast<Interp>(9), 1000, 100, 400, 100, {4, 3}},
      {Mode::Grayscale, Interp::Lanczos, 10, 10, 5, 5, {3, 3}},
      {Mode::RGB, Interp::Bilinear, 10, 10, 5, 5, {1, 1}},
      {Mode::Indexed, Interp::Bicubic, 10, 10, 5, 5, {0, 0}},
      {Mode::Bitmap, Interp::Automatic, 10, 10, 5, 5, {0, 0}},
  };
  for (const Case& c : cases) {
    const SamplingKinds got = sampling_kinds_for(c.mode, c.interp, c.src_rows, c.src_cols, c.dst_rows, c.dst_cols);
    EXPECT_EQ(got.vertical, c.expected.vertical) << c.src_rows << " -> " << c.dst_rows;
    EXPECT_EQ(got.horizontal, c.expected.horizontal) << c.src_cols << " -> " << c.dst_cols;
  }
}

TEST(ImageSize, layer_rectangles_scale_with_floor_and_ceiling_and_keep_one_pixel) {
  EXPECT_EQ(map_rect_scaled({0, -3, 10, 7}, 10, 10, 10, 5), (IRect{0, -2, 10, 4}));
  EXPECT_EQ(map_rect_scaled({2, 5, 3, 6}, 100, 100, 10, 10), (IRect{0, 0, 1, 1}));
  EXPECT_EQ(map_rect_scaled({-7, -7, -1, -1}, 10, 10, 20, 20), (IRect{-14, -14, -2, -2}));
}

TEST(ImageSize, refusals_leave_the_document_alone) {
  RecordScene s;
  History history;
  const std::string before = DocumentState::of(*s.doc);
  struct Case {
    std::int64_t rows, cols;
    double dpi;
    const char* text;
  };
  for (const Case& c : {Case{40, 30, 0, "nothing to change"}, Case{40, 30, 72, "nothing to change"},
                        Case{0, 5, 0, "the size must be at least 1 x 1 px"},
                        Case{32768, 100, 0, "height exceeds 32767 px"}, Case{100, 30721, 0, "width exceeds 30720 px"}}) {
    std::string error;
    EXPECT_FALSE(resample(*s.doc, history, c.rows, c.cols, Interp::Bicubic, &error, c.dpi));
    EXPECT_EQ(error, c.text);
  }
  for (double dpi : {0.0, -1.0, std::numeric_limits<double>::infinity(), std::nan("")}) {
    std::string error;
    EXPECT_FALSE(image_size_meta(*s.doc, history, dpi, &error));
    EXPECT_EQ(error, "resolution must be positive");
  }
  EXPECT_EQ(DocumentState::of(*s.doc), before);
  EXPECT_TRUE(history.steps.empty());
}

TEST(ImageSize, the_same_size_at_a_new_resolution_changes_only_the_resolution) {
  RecordScene s;
  History history;
  const std::string pixels = DocumentState::of(*s.doc);
  ASSERT_TRUE(resample(*s.doc, history, 40, 30, Interp::Bicubic, nullptr, 144));
  EXPECT_EQ(s.doc->dpi, 144);
  s.doc->dpi = 72;
  // Placements keep their pixels: their point matrix halves with the new resolution.
  auto& smart = static_cast<SmartObjectLayer&>(s.layer(s.smart));
  EXPECT_DOUBLE_EQ(smart.placement_matrix[0], 0.25);
  smart.placement_matrix = {0.5, 0, 0, 0.5, 3, 4};
  EXPECT_EQ(DocumentState::of(*s.doc), pixels);

  ASSERT_TRUE(image_size_meta(*s.doc, history, 300, nullptr));
  EXPECT_EQ(s.doc->dpi, 300);
  EXPECT_EQ(history.undo_label(), "Image Size");
  ASSERT_TRUE(history.undo(*s.doc));
  EXPECT_EQ(s.doc->dpi, 72);
}

TEST(ImageSize, layers_masks_channels_selection_guides_and_smart_objects_follow_and_undo_exactly) {
  for (int depth : {8, 16}) {
    RecordScene s(depth);
    s.doc->guides = {{true, 15}, {false, 10}};
    History history;
    const std::string before = DocumentState::of(*s.doc);
    ASSERT_TRUE(resample(*s.doc, history, 20, 45, Interp::Bicubic, nullptr));
    EXPECT_EQ(s.doc->height, 20);
    EXPECT_EQ(s.doc->width, 45);
    EXPECT_EQ(s.pixels(s.background).planes[0].cols, 45);
    EXPECT_EQ(s.pixels(s.paint).bounds, (IRect{2, 6, 13, 30}));
    EXPECT_EQ(s.pixels(s.paint).planes[0].rows, 11);
    EXPECT_EQ(s.layer(s.group).mask->plane.cols, 18);
    EXPECT_EQ(s.doc->alpha_channels[1].plane.rows, 20);
    EXPECT_EQ(s.doc->alpha_channels[1].plane.row(5)[5], 77);
    EXPECT_EQ(s.doc->selection.bounds, (IRect{1, 4, 6, 20}));
    EXPECT_EQ(s.doc->guides[0].pos, 22.5);
    EXPECT_EQ(s.doc->guides[1].pos, 5);
    const auto& smart = static_cast<const SmartObjectLayer&>(s.layer(s.smart));
    EXPECT_DOUBLE_EQ(smart.placement_matrix[0], 0.75);
    EXPECT_DOUBLE_EQ(smart.placement_matrix[3], 0.25);
    EXPECT_DOUBLE_EQ(smart.placement_matrix[4], 4.5);
    if (depth == 16) {
      const PixelLayer& paint = s.pixels(s.paint);
      ASSERT_TRUE(paint.deep_planes_consistent());
      EXPECT_EQ(paint.planes[1].row(3)[3], paint.deep_planes[1].row(3)[3] >> 8);
    }
    EXPECT_TRUE(s.doc->validate());
    const std::string after = DocumentState::of(*s.doc);
    ASSERT_TRUE(history.undo(*s.doc));
    EXPECT_EQ(DocumentState::of(*s.doc), before) << depth;
    ASSERT_TRUE(history.redo(*s.doc));
    EXPECT_EQ(DocumentState::of(*s.doc), after) << depth;
  }
}

TEST(ImageSize, guides_scale_without_rounding) {
  auto doc = DivuzDocument::create(Mode::RGB, 10, 200, false);
  doc->guides = {{true, 100.5}, {false, 3}};
  History history;
  ASSERT_TRUE(resample(*doc, history, 20, 300, Interp::Automatic, nullptr));
  EXPECT_EQ(doc->guides[0].pos, 150.75);
  EXPECT_EQ(doc->guides[1].pos, 6);
}

TEST(ImageSize, indexed_documents_keep_only_their_own_indices) {
  auto doc = DivuzDocument::create(Mode::Indexed, 16, 16, false);
  Plane8& plane = doc->background_layer()->planes[0];
  for (std::int32_t r = 0; r < 16; ++r)
    for (std::int32_t c = 0; c < 16; ++c) plane.row(r)[c] = static_cast<std::uint8_t>((r / 4 + c / 4) % 2 ? 7 : 200);
  History history;
  ASSERT_TRUE(resample(*doc, history, 23, 11, Interp::Bicubic, nullptr));
  const Plane8& out = doc->background_layer()->planes[0];
  std::set<int> seen;
  for (std::int32_t r = 0; r < out.rows; ++r)
    for (std::int32_t c = 0; c < out.cols; ++c) seen.insert(out.row(r)[c]);
  EXPECT_EQ(seen, (std::set<int>{7, 200}));
}

TEST(ImageSize, a_mask_that_would_grow_too_wide_fails_the_whole_step) {
  auto doc = DivuzDocument::create(Mode::RGB, 4, 100, false);
  doc->guides = {{true, 50}};
  PixelLayer* layer = add_empty_pixel_layer(*doc, "Wide mask", {0, 0, 2, 10}, 0);
  layer->mask.emplace();
  ASSERT_TRUE(layer->mask->ensure_covers({0, 0, 1, 101}));
  History history;
  const std::string before = DocumentState::of(*doc);
  std::string error;
  EXPECT_FALSE(resample(*doc, history, 4, 30720, Interp::Bilinear, &error, 300));
  EXPECT_EQ(error, "a mask would exceed 30720 px");
  EXPECT_EQ(DocumentState::of(*doc), before);
  EXPECT_EQ(doc->dpi, 72);
  EXPECT_TRUE(history.steps.empty());
}

}  // namespace
}  // namespace photodoc::geometry_ops
