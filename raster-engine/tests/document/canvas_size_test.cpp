/*
 * Checks that Canvas Size and Crop move, extend, cut or resample a whole document as one undoable
 * step. Most tests build a scene, run resize_canvas or crop with a History, and then look at
 * bounds and single pixels on either side of the old edge. DocumentState turns the document into a
 * string, so comparing strings taken before and after shows whether a refusal, a failure or an
 * undo left everything as it was. Other tests look into the step's geometry record to see how much
 * data the undo keeps. Rects are written top, left, bottom, right, with the last two exclusive.
 */
#include "raster-engine/geometry/canvas_size.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "raster-engine/document/smart_object_layer.h"
#include "raster-engine/history/document_geometry_change.h"
#include "raster-engine/history/raster_history.h"
#include "raster-engine/tests/change_records_test_support.h"
#include "raster-engine/tests/document_state.h"
#include "raster-engine/tests/history_test_support.h"

namespace photodoc::geometry_ops {
namespace {

using testing::DocumentState;
using testing::RecordScene;

// The offset is where the old image's top left corner lands on the new canvas. A centred change
// halves the difference: 100 to 103 gives 3 / 2 = 1, and 100 to 97 gives -3 / 2 = -1, where
// rounding down would give -2.
TEST(CanvasSize, anchors_place_the_old_image_and_odd_differences_round_toward_zero) {
  struct Case {
    std::int32_t anchor, old_rows, new_rows;
    AnchorOffset expected;
  };
  // Anchors outside 0 to 8 are clamped, so -5 acts as 0 and 12 as 8. Anchor 7 is the bottom
  // centre: 100 to 80 moves the image by the full -20 vertically and by half of that, -10,
  // horizontally.
  const Case cases[] = {
      {4, 101, 100, {0, 0}}, {4, 100, 101, {0, 0}},  {4, 100, 103, {1, 1}}, {4, 100, 97, {-1, -1}},
      {0, 100, 150, {0, 0}}, {8, 100, 150, {50, 50}}, {-5, 100, 150, {0, 0}}, {12, 100, 150, {50, 50}},
      {7, 100, 80, {-20, -10}}, {5, 100, 150, {25, 50}},
  };
  for (const Case& c : cases) {
    // The same pair of sizes serves both axes, so dy and dx can differ only through the anchor's
    // row and column.
    const AnchorOffset got = anchor_offset(c.anchor, c.old_rows, c.old_rows, c.new_rows, c.new_rows);
    EXPECT_EQ(got.dy, c.expected.dy) << "anchor " << c.anchor << " " << c.old_rows << " -> " << c.new_rows;
    EXPECT_EQ(got.dx, c.expected.dx) << "anchor " << c.anchor << " " << c.old_rows << " -> " << c.new_rows;
  }
}

TEST(CanvasSize, refusals_come_before_any_change) {
  RecordScene s;
  History history;
  const std::string before = DocumentState::of(*s.doc);
  struct Case {
    std::int64_t rows, cols;
    const char* text;
  };
  // The scene's canvas is 40 rows by 30 columns, so the first case asks for the size it already
  // has. The last two go over their limits by exactly one pixel.
  for (const Case& c : {Case{40, 30, "nothing to change"}, Case{0, 30, "the size must be at least 1 x 1 px"},
                        Case{40, 30721, "width exceeds 30720 px"}, Case{32768, 30, "height exceeds 32767 px"}}) {
    std::string error;
    EXPECT_FALSE(resize_canvas(*s.doc, history, c.rows, c.cols, 4, {}, &error));
    EXPECT_EQ(error, c.text);
  }
  std::string error;
  // Top and bottom are both 5, so the rect has columns but no rows.
  EXPECT_FALSE(crop(*s.doc, history, {5, 5, 5, 9}, {}, &error));
  EXPECT_EQ(error, "crop rect is empty");
  EXPECT_FALSE(crop(*s.doc, history, {0, 0, 40, 30}, {1, 2, 3}, &error));
  EXPECT_EQ(error, "nothing to crop");
  EXPECT_EQ(DocumentState::of(*s.doc), before);
  EXPECT_TRUE(history.steps.empty());
}

TEST(CanvasSize, growing_fills_the_background_with_the_modes_white_or_the_given_bytes) {
  struct Case {
    Mode mode;
    std::vector<std::uint8_t> fill;
    std::vector<std::uint8_t> expected;
  };
  // Lab white is full lightness with both colour channels at the neutral 128. A fill shorter than
  // the channel count covers the first channels, and white completes it: {10} in RGB becomes 10,
  // 255, 255.
  const Case cases[] = {
      {Mode::RGB, {}, {255, 255, 255}},
      {Mode::Lab, {}, {255, 128, 128}},
      {Mode::RGB, {10}, {10, 255, 255}},
      {Mode::CMYK, {1, 2, 3, 4}, {1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    auto doc = DivuzDocument::create(c.mode, 4, 6, false);
    // 77 differs from every expected fill value, so an old pixel cannot pass for a new one.
    for (Plane8& plane : doc->background_layer()->planes) plane.fill(77);
    History history;
    ASSERT_TRUE(resize_canvas(*doc, history, 8, 10, 0, c.fill, nullptr));
    const PixelLayer& bg = *doc->background_layer();
    EXPECT_EQ(bg.bounds, (IRect{0, 0, 8, 10}));
    ASSERT_EQ(bg.planes.size(), c.expected.size());
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
      // Anchor 0 keeps the old 4 x 6 image at the top left. Row 7, column 9 is the far new corner,
      // and row 3, column 6 is the first new pixel to the right of the old image's last row.
      EXPECT_EQ(bg.planes[i].row(0)[0], 77);
      EXPECT_EQ(bg.planes[i].row(7)[9], c.expected[i]) << "plane " << i;
      EXPECT_EQ(bg.planes[i].row(3)[6], c.expected[i]) << "plane " << i;
    }
  }

  auto indexed = DivuzDocument::create(Mode::Indexed, 2, 2, false);
  // Entry 42 is left as the one colour that is not black, so the choice of fill index depends on
  // the table's contents.
  for (int i = 0; i < 256; ++i) indexed->color_table.r[i] = indexed->color_table.g[i] = indexed->color_table.b[i] = 0;
  indexed->color_table.r[42] = indexed->color_table.g[42] = indexed->color_table.b[42] = 250;
  History history;
  ASSERT_TRUE(resize_canvas(*indexed, history, 2, 3, 0, {}, nullptr));
  EXPECT_EQ(indexed->background_layer()->planes[0].row(1)[2], background_fill_value(Mode::Indexed, 0, indexed->color_table));
}

// Growing 40 x 30 to 50 x 50 about the bottom right corner gives one offset, and each part of the
// document must follow it: layers, masks, channels, selection, guides and the smart object's
// placement.
TEST(CanvasSize, everything_moves_with_the_anchor_and_comes_back_on_undo) {
  for (int depth : {8, 16}) {
    RecordScene s(depth);
    s.doc->guides = {{true, 10}, {false, 4.5}};
    History history;
    const std::string before = DocumentState::of(*s.doc);
    ASSERT_TRUE(resize_canvas(*s.doc, history, 50, 50, 8, {1, 2, 3}, nullptr));  // dy 10, dx 20
    EXPECT_EQ(s.doc->height, 50);
    EXPECT_EQ(s.pixels(s.paint).bounds, (IRect{15, 24, 35, 40}));
    EXPECT_EQ(s.layer(s.group).mask->bounds, (IRect{10, 20, 20, 32}));
    EXPECT_EQ(s.doc->alpha_channels[0].plane.rows, 50);
    // New channel area is 0 whatever the fill colour. The old sample at 0, 0 is now found at row
    // 10, column 20.
    EXPECT_EQ(s.doc->alpha_channels[0].plane.row(0)[0], 0);
    EXPECT_EQ(s.doc->alpha_channels[0].plane.row(10)[20], 33);
    EXPECT_EQ(s.doc->selection.bounds, (IRect{12, 23, 22, 33}));
    // The first guide moves with dx, 10 + 20, and the second with dy, 4.5 + 10, so the flag
    // decides which offset applies.
    EXPECT_EQ(s.doc->guides[0].pos, 30);
    EXPECT_EQ(s.doc->guides[1].pos, 14.5);
    const auto& smart = static_cast<const SmartObjectLayer&>(s.layer(s.smart));
    EXPECT_EQ(smart.placement_bounds, (IRect{14, 23, 24, 33}));
    EXPECT_DOUBLE_EQ(smart.placement_matrix[4], 3 + 20);  // 72 dpi: pixels are points
    const PixelLayer& bg = s.pixels(s.background);
    // Row 0 and column 0 both lie in the added area, so these pixels show the fill bytes of their
    // own planes.
    EXPECT_EQ(bg.planes[0].row(0)[0], 1);
    EXPECT_EQ(bg.planes[2].row(49)[0], 3);
    if (depth == 16) {
      ASSERT_EQ(bg.deep_planes.size(), 3u);
      EXPECT_EQ(bg.deep_planes[1].rows, 50);
      // The fill reaches the twins widened, 2 * 257 = 514, which keeps them in step with the
      // proxies.
      EXPECT_EQ(bg.deep_planes[1].row(0)[0], 2 * 257);
    }
    EXPECT_TRUE(s.doc->validate());
    const std::string after = DocumentState::of(*s.doc);
    ASSERT_TRUE(history.undo(*s.doc));
    EXPECT_EQ(DocumentState::of(*s.doc), before) << depth;
    ASSERT_TRUE(history.redo(*s.doc));
    EXPECT_EQ(DocumentState::of(*s.doc), after) << depth;
  }
}

TEST(CanvasSize, a_layer_pushed_off_the_canvas_keeps_its_pixels) {
  RecordScene s;
  History history;
  const std::string paint = DocumentState::of(*s.doc);
  // The canvas shrinks to 4 rows by 3 columns. "Paint" starts at row 5, column 4, so all of it
  // lies outside, yet its bounds and planes must stay.
  ASSERT_TRUE(resize_canvas(*s.doc, history, 4, 3, 0, {}, nullptr));
  const PixelLayer& p = s.pixels(s.paint);
  EXPECT_EQ(p.bounds, (IRect{5, 4, 25, 20}));
  EXPECT_EQ(p.planes[0].rows, 20);
  // The selection starts at column 3, just where the new canvas ends, so nothing overlaps and its
  // mask goes too.
  EXPECT_TRUE(s.doc->selection.bounds.empty()) << "the selection lay outside the new canvas";
  EXPECT_FALSE(s.doc->selection.mask.has_value());
}

TEST(CanvasSize, crop_beyond_the_left_edge_extends_the_background_and_clears_channels) {
  RecordScene s;
  History history;
  const std::uint8_t corner = s.pixels(s.background).planes[0].row(0)[0];
  // A left edge of -10 adds ten columns: the canvas becomes 40 wide, and the old column 0 moves to
  // column 10.
  ASSERT_TRUE(crop(*s.doc, history, {0, -10, 40, 30}, {200, 201, 202}, nullptr));
  EXPECT_EQ(s.doc->width, 40);
  const PixelLayer& bg = s.pixels(s.background);
  EXPECT_EQ(bg.planes[0].row(5)[9], 200);
  EXPECT_EQ(bg.planes[2].row(5)[0], 202);
  EXPECT_EQ(bg.planes[0].row(0)[10], corner);
  EXPECT_EQ(s.doc->alpha_channels[1].plane.row(0)[9], 0);
  EXPECT_EQ(s.doc->alpha_channels[1].plane.row(0)[10], 77);
  EXPECT_EQ(history.undo_label(), "Crop");
}

TEST(CanvasSize, a_selection_clipped_to_opaque_coverage_becomes_a_plain_rectangle) {
  RecordScene s;
  History history;
  // The mask's partial corner is rows 2-4, columns 3-5; cropping from row 5 keeps only 255.
  ASSERT_TRUE(crop(*s.doc, history, {5, 0, 40, 30}, {}, nullptr));
  // Rows 2 to 12 are clipped to 5 to 12 and then shifted up by 5, which gives 0 to 7; the columns
  // stay.
  EXPECT_EQ(s.doc->selection.bounds, (IRect{0, 3, 7, 13}));
  EXPECT_FALSE(s.doc->selection.mask.has_value());
}

TEST(CanvasSize, an_allocation_failure_inside_the_step_restores_everything) {
  RecordScene s(16);
  History history;
  const std::string before = DocumentState::of(*s.doc);
  // Planes of the new canvas's height cannot be had: the Background's reframe fails.
  set_plane_allocator(
      [](std::int32_t rows, std::int32_t cols, std::int32_t, PlaneBlock* block) {
        // Refusing by row count lets copies of the existing 40-row planes succeed, so the failure
        // comes once the step is under way and not at its first allocation.
        if (rows == 61) return false;
        block->stride = cols;
        block->data = static_cast<std::uint8_t*>(std::malloc(static_cast<std::size_t>(rows) * cols));
        return block->data != nullptr;
      },
      [](PlaneBlock* block) { std::free(block->data); });
  std::string error;
  const bool done = resize_canvas(*s.doc, history, 61, 30, 4, {}, &error);
  // Clears the hook before the checks, so the refusal does not carry over into later tests.
  set_plane_allocator(nullptr, nullptr);
  EXPECT_FALSE(done);
  EXPECT_EQ(error, "canvas size: allocation failed");
  EXPECT_EQ(DocumentState::of(*s.doc), before);
  EXPECT_TRUE(history.steps.empty());
}

// The step's geometry record, or null.
DocumentGeometryChange* geometry_record(History& history) {
  // Needs at least one step, since back() on an empty list is undefined. The cast rests on the
  // kind string alone, and the returned record stays owned by the step.
  for (auto& record : history.steps.back()->records)
    if (std::string(record->kind()) == "DocumentGeometry") return static_cast<DocumentGeometryChange*>(record.get());
  return nullptr;
}

// Crop and Canvas Size only move the layers above the Background and the
// masks: their undo keeps the Background, the channels and the selection,
// never a copy of the moved planes, and still restores every byte, spilled
// or not.
TEST(CanvasSize, the_undo_keeps_the_background_channels_and_selection_alone) {
  using Op = std::function<bool(DivuzDocument&, History&)>;
  struct Case {
    const char* name;
    Op op;
  };
  // The three operations cover an extension on both axes, a cut on both axes, and a crop that cuts
  // rows and the right side while adding columns on the left.
  const Case cases[] = {
      {"grow", [](DivuzDocument& d, History& h) { return resize_canvas(d, h, 50, 50, 8, {1, 2, 3}, nullptr); }},
      {"shrink", [](DivuzDocument& d, History& h) { return resize_canvas(d, h, 12, 9, 4, {}, nullptr); }},
      {"crop", [](DivuzDocument& d, History& h) { return crop(d, h, {3, -4, 30, 22}, {5, 6, 7}, nullptr); }},
  };
  for (int depth : {8, 16}) {
    for (const Case& c : cases) {
      RecordScene s(depth);
      const std::uint64_t background_bytes = testing::plane_bytes_of(s.pixels(s.background));
      std::uint64_t moved_bytes = 0;
      for (std::uint64_t id : {s.paint, s.inner}) moved_bytes += testing::plane_bytes_of(s.pixels(id));
      // The budget is counted from the live scene before the operation: the Background's planes,
      // the selection mask and every alpha channel, but none of the planes that merely move.
      std::uint64_t kept = background_bytes + s.doc->selection.mask->byte_size();
      for (const AlphaChannel& channel : s.doc->alpha_channels) kept += channel.plane.byte_size();
      const std::string before = DocumentState::of(*s.doc);
      History history;
      ASSERT_TRUE(c.op(*s.doc, history)) << c.name;
      const std::string after = DocumentState::of(*s.doc);
      DocumentGeometryChange* record = geometry_record(history);
      ASSERT_NE(record, nullptr) << c.name;
      for (std::uint64_t id : {s.paint, s.inner, s.group}) {
        const LayerGeometrySnapshot* snapshot = record->layer_snapshot(id);
        ASSERT_NE(snapshot, nullptr) << c.name;
        // A moved layer can be put back from its old bounds, so its snapshot must hold neither
        // proxies, twins nor mask bytes.
        EXPECT_EQ(snapshot->copies.proxy_bytes() + snapshot->copies.twin_bytes(), 0u) << c.name << " " << id;
        EXPECT_EQ(snapshot->mask_plane.byte_size(), 0u) << c.name << " " << id;
      }
      EXPECT_LE(record->payload_bytes(), kept + sizeof(DocumentGeometryChange)) << c.name << " at " << depth;
      // Ties the limit to the moved planes as well, so that the fixed allowance for the record
      // itself in the check above cannot hide a copy of them.
      EXPECT_LT(record->payload_bytes(), kept + moved_bytes / 2) << c.name << " at " << depth;

      ASSERT_TRUE(history.undo(*s.doc));
      EXPECT_EQ(DocumentState::of(*s.doc), before) << c.name << " at " << depth;
      testing::MemorySink sink;
      // Spilling after the undo makes the redo work from data that was written out and read back;
      // the undo after it must still restore the first state.
      ASSERT_TRUE(record->spill(sink)) << c.name;
      testing::MemorySource source(sink.bytes);
      ASSERT_TRUE(record->unspill(source)) << c.name;
      ASSERT_TRUE(history.redo(*s.doc));
      EXPECT_EQ(DocumentState::of(*s.doc), after) << c.name << " at " << depth;
      ASSERT_TRUE(history.undo(*s.doc));
      EXPECT_EQ(DocumentState::of(*s.doc), before) << c.name << " at " << depth;
    }
  }
}

// The crop tool's finishes: rows 26…40 keep nothing of "Paint" (rows 5…25)
// and part of "Inner" (rows 10…30).
TEST(CropFinishes, deleted_cuts_every_layer_kept_keeps_all_and_a_size_resamples_in_the_step) {
  const IRect rect{26, 0, 40, 30};
  for (int depth : {8, 16}) {
    for (CroppedPixels pixels : {CroppedPixels::deleted, CroppedPixels::kept}) {
      // A width of 0 asks for no resampling. 60 doubles the cropped width of 30, and the height
      // follows in proportion from 14 to 28.
      for (double width : {0.0, 60.0}) {
        SCOPED_TRACE(std::to_string(depth) + (pixels == CroppedPixels::kept ? " kept " : " deleted ") +
                     std::to_string(width));
        RecordScene s(depth);
        History history;
        const std::string before = DocumentState::of(*s.doc);
        CropFinish finish;
        finish.pixels = pixels;
        finish.width = width;
        std::string error;
        ASSERT_TRUE(crop(*s.doc, history, rect, {}, &error, {}, finish)) << error;
        // Cropping and resampling must share one step, so that a single undo reverts both.
        ASSERT_EQ(history.steps.size(), 1u);
        EXPECT_EQ(history.undo_label(), "Crop");
        const std::int32_t scale = width > 0 ? 2 : 1;
        EXPECT_EQ(s.doc->width, 30 * scale);
        EXPECT_EQ(s.doc->height, 14 * scale);
        std::string invalid;
        EXPECT_TRUE(s.doc->validate(&invalid)) << invalid;
        const PixelLayer& bg = s.pixels(s.background);
        const PixelLayer& paint = s.pixels(s.paint);
        const PixelLayer& inner = s.pixels(s.inner);
        if (pixels == CroppedPixels::deleted) {
          EXPECT_TRUE(bg.background);
          const IRect canvas{0, 0, s.doc->height, s.doc->width};
          EXPECT_TRUE(canvas.contains(paint.bounds));
          EXPECT_TRUE(canvas.contains(inner.bounds));
          // "Inner" keeps its rows 26 to 30, which become 0 to 4 once the crop's top of 26 is
          // subtracted; at double size they are 0 to 8.
          EXPECT_EQ(inner.bounds, (IRect{0, 10 * scale, 4 * scale, 28 * scale}));
          // A layer with no pixels left inside the rect still exists, with bounds on the canvas
          // and alpha 0.
          ASSERT_TRUE(paint.alpha);
          EXPECT_EQ(paint.alpha->row(0)[0], 0) << "nothing of it was left";
        } else {
          // Once it keeps pixels beyond the canvas it is no longer a Background: it turns into a
          // named layer with opaque alpha. Its rows 0 to 40 become -26 to 14.
          EXPECT_FALSE(bg.background);
          EXPECT_EQ(bg.name, "Layer 0");
          EXPECT_EQ(bg.bounds, (IRect{-26 * scale, 0, 14 * scale, 30 * scale}));
          ASSERT_TRUE(bg.alpha);
          EXPECT_EQ(bg.alpha->row(0)[0], 255);
          // Rows 5 to 25 become -21 to -1, wholly above the canvas, and at double size -42 to -2.
          EXPECT_EQ(paint.bounds, (IRect{-21 * scale, 4 * scale, -1 * scale, 20 * scale}));
        }
        for (const PixelLayer* layer : {&bg, &paint, &inner}) {
          if (depth == 16) EXPECT_TRUE(layer->deep_planes_consistent()) << layer->name;
        }
        const std::string after = DocumentState::of(*s.doc);
        ASSERT_TRUE(history.undo(*s.doc));
        EXPECT_EQ(DocumentState::of(*s.doc), before);
        ASSERT_TRUE(history.redo(*s.doc));
        EXPECT_EQ(DocumentState::of(*s.doc), after);
      }
    }
  }
}

TEST(CropFinishes, a_size_on_the_whole_canvas_resamples_and_beyond_the_limits_is_refused) {
  RecordScene s;
  History history;
  const std::string before = DocumentState::of(*s.doc);
  CropFinish finish;
  // The scene is at 72 dpi, so this asks for 2000 times the size. Both sides would be too long,
  // 80000 by 60000, and the height is the one reported.
  finish.resolution = 72 * 2000;
  std::string error;
  EXPECT_FALSE(crop(*s.doc, history, {0, 0, 40, 30}, {}, &error, {}, finish));
  EXPECT_EQ(error, "height exceeds 32767 px");
  EXPECT_EQ(DocumentState::of(*s.doc), before);
  finish.resolution = 144;
  // The same rect without a finish is refused as "nothing to crop"; the new resolution makes it a
  // resampling by 144 / 72 = 2, from 40 rows to 80.
  ASSERT_TRUE(crop(*s.doc, history, {0, 0, 40, 30}, {}, &error, {}, finish)) << error;
  EXPECT_EQ(s.doc->height, 80);
  EXPECT_EQ(s.doc->dpi, 144);
  EXPECT_EQ(history.undo_label(), "Crop");
  // A Bitmap document holds its Background alone: kept pixels are cut.
  auto bitmap = DivuzDocument::create(Mode::Bitmap, 8, 8, false);
  finish = {};
  finish.pixels = CroppedPixels::kept;
  History bitmap_history;
  ASSERT_TRUE(crop(*bitmap, bitmap_history, {2, 2, 6, 6}, {}, &error, {}, finish)) << error;
  // The finish asks for kept pixels, but the layer must still be the Background and be cut to the
  // 4 x 4 rect.
  ASSERT_NE(bitmap->background_layer(), nullptr);
  EXPECT_EQ(bitmap->background_layer()->bounds, (IRect{0, 0, 4, 4}));
  EXPECT_TRUE(bitmap->validate(&error)) << error;
}

}  // namespace
}  // namespace photodoc::geometry_ops
