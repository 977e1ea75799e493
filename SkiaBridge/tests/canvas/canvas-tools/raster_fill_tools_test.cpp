// The fill and drawing tools on the raster canvas: a bucket click fills, a
// gradient drag draws a ramp, a line drag a line with arrowheads, a shape
// drag a shape layer, each one step undone and redone byte for byte
// (16-bit twins too); the pattern choice fills with the defined pattern
// and is refused without one; targeted masks take the grey of the
// colours; Shift constrains the drag; the options' stops are read whole
// or not at all; refused targets beep.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/canvas-tools/raster_gradient_tool.h"
#include "SkiaBridge/canvas-tools/raster_line_tool.h"
#include "SkiaBridge/canvas-tools/raster_paint_target.h"
#include "SkiaBridge/canvas-tools/raster_shape_tool.h"
#include "SkiaBridge/canvas-tools/raster_tool_dispatch.h"
#include "SkiaBridge/raster-facade/modes_and_profiles.h"
#include "SkiaBridge/tests/canvas/canvas-tools/raster_tools_fixture.h"
#include "platform/user_defaults.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-engine/tests/document_state.h"

namespace skiabridge {

namespace {

using photodoc::testing::DocumentState;

// Simulated clicks and drags go through the canvas to the active tool, and the results are read
// back as plane bytes, undo labels and a serialized snapshot of the whole document. The fixture
// pins the colours to pure red and blue and clears stored options before each test, so expected
// bytes can be worked out by hand. A snapshot taken just before a gesture is the reference both
// for refusals, which must leave it equal, and for undo. The rules for stops, arrowheads, shape
// boxes and outlines are plain functions, checked from tables without a canvas.
constexpr std::uint64_t kShift = kRasterShift;

class RasterFillToolsTest : public RasterToolsTest {
 protected:
  // The base class runs first because canvas_ must exist before its colour callback is set. Pure
  // red over pure blue keeps the channels at 0 or 255, so a byte read back tells which colour
  // reached it.
  void SetUp() override {
    RasterToolsTest::SetUp();
    canvas_->rtToolboxColours = [](std::uint32_t* fg, std::uint32_t* bg) {
      *fg = 0xFF0000;
      *bg = 0x0000FF;
    };
    // The settings are one shared store that outlives a test. Several tests leave the dither
    // switch, source or stops set and rely on this loop to clear them for the next one; an option
    // not listed here has to be removed by the test that sets it.
    platform::UserDefaults& settings = platform::UserDefaults::shared();
    for (const char* key : {"bq.tool.bucket.fill", "bq.tool.bucket.tolerance", "bq.tool.bucket.mode",
                            "bq.tool.bucket.opacity", "bq.tool.gradient.source", "bq.tool.gradient.stops",
                            "bq.tool.gradient.dither", "bq.tool.gradient.type"})
      settings.remove(key);
  }
  // The cast is unchecked and the lookup is dereferenced directly, so the id must belong to an
  // existing pixel layer.
  const photodoc::PixelLayer& layer(std::uint64_t id) {
    return static_cast<const photodoc::PixelLayer&>(*doc().layers.find(id));
  }
  // Takes document coordinates and shifts them by the layer's bounds, because planes are stored
  // from the layer's own corner: with bounds starting at (10, 10), document point (20, 20) is row
  // 10, column 10. There is no range check, so the point must lie inside the layer. Only the 8-bit
  // planes are read.
  std::uint8_t sample(std::uint64_t id, std::size_t plane, std::int32_t x, std::int32_t y) {
    const photodoc::PixelLayer& l = layer(id);
    return l.planes[plane].row(y - l.bounds.top)[x - l.bounds.left];
  }
};

TEST_F(RasterFillToolsTest, bucket_click_fills_the_region_as_one_step_at_8_and_16_bits) {
  // Both passes use the same document, so the second one converts what the first left behind and
  // fetches its layer after the conversion.
  for (const int depth : {8, 16}) {
    std::string error;
    if (depth == 16) {
      ASSERT_TRUE(model_->modes().convertToBitDepth(16, &error)) << error;
    }
    const std::uint64_t id = pixelLayer();
    if (depth == 16) {
      auto& pixels = static_cast<photodoc::PixelLayer&>(*doc().layers.find(id));
      // Dropping the deep planes first makes the promotion start without any. Its result is
      // asserted because deep_planes[0] is indexed further down.
      pixels.drop_deep_planes();
      ASSERT_TRUE(pixels.promote_to_deep());
    }
    // Taken once the layer is ready, so that undo has to take back the fill alone and not the
    // preparation.
    const std::string before = DocumentState::of(doc());
    click("bqbucket", {20, 20});
    EXPECT_EQ(sample(id, 0, 20, 20), 255) << depth;
    EXPECT_EQ(sample(id, 1, 20, 20), 0);
    // A point well away from the click shows that the region was filled and not just the pixel
    // under the pointer.
    EXPECT_EQ(sample(id, 2, 39, 29), 0);
    EXPECT_EQ(model_->undoLabel(), "Paint Bucket");
    if (depth == 16) {
      // Deep planes are indexed from the layer's corner here, not in document coordinates. Full
      // red is 65535 at this depth, which shows that the fill wrote the 16-bit samples as well as
      // their 8-bit twins.
      EXPECT_EQ(layer(id).deep_planes[0].row(5)[5], 65535);
    }
    expectUndoRedoIdentical(before);
    // The streamed message is evaluated only when the expectation fails, that is when the list has
    // an entry, so front() is not called on an empty list.
    EXPECT_TRUE(failures_.empty()) << failures_.front();
  }
}

TEST_F(RasterFillToolsTest, pattern_bucket_fills_with_the_defined_pattern_and_is_refused_without_one) {
  const std::uint64_t id = pixelLayer();
  platform::UserDefaults::shared().set("bq.tool.bucket.fill", "pattern");
  // Whether a pattern exists is asked of the class, not of this document, so an earlier test may
  // have defined one already. The refusal is checked only while there is none.
  if (!SelectionJob::hasPattern()) {
    click("bqbucket", {20, 20});
    ASSERT_EQ(failures_.size(), 1u);
    EXPECT_EQ(failures_[0], "Paint Bucket: No pattern is defined (Edit \u25b8 Define Pattern).");
    EXPECT_EQ(sample(id, 0, 20, 20), 200) << "never a silent foreground fill";
  }
  // A 2 × 1 tile: green then white.
  const std::string rgba("\x00\xFF\x00\xFF\xFF\xFF\xFF\xFF", 8);
  std::string error;
  // The tile is two pixels of four bytes. Its string was built with an explicit length of 8
  // because the first byte is zero, and construction from a plain C string would have stopped
  // there and given an empty tile.
  ASSERT_TRUE(model_->selection().definePatternFromRGBA(rgba, 2, 1, &error)) << error;
  // Drops the refusal recorded above, so the next check sees only what the second click reports.
  failures_.clear();
  click("bqbucket", {20, 20});
  ASSERT_TRUE(failures_.empty()) << failures_.front();
  // Column 20 takes the tile's first pixel, with red 0 and green 255, and column 21 the second,
  // whose red is 255. Neighbouring columns that differ prove the tile repeats instead of being
  // averaged or stretched.
  EXPECT_EQ(sample(id, 0, 20, 20), 0);
  EXPECT_EQ(sample(id, 1, 20, 20), 255);
  EXPECT_EQ(sample(id, 0, 21, 20), 255);
  platform::UserDefaults::shared().remove("bq.tool.bucket.fill");
}

TEST_F(RasterFillToolsTest, a_targeted_mask_takes_the_grey_of_the_colours) {
  const std::uint64_t id = pixelLayer();
  std::string error;
  ASSERT_TRUE(model_->channelsAndMasks().addMask(id, 0, &error)) << error;
  // Adding a mask also makes it the paint target. The gestures below name no target, so without
  // this they would land on the pixels.
  ASSERT_NE(model_->channelsAndMasks().activePaintTarget(), 0);
  click("bqbucket", {20, 20});
  const photodoc::LayerMask& mask = *doc().layers.find(id)->mask;
  // The red foreground's grey: (77 · 255 + 128) >> 8.
  EXPECT_EQ(mask.plane.row(20 - mask.bounds.top)[20 - mask.bounds.left], 77);
  EXPECT_EQ(sample(id, 0, 20, 20), 200) << "the pixels are left alone";

  // Dithering would vary the values from pixel to pixel, and the exact comparisons below would not
  // hold.
  platform::UserDefaults::shared().set("bq.tool.gradient.dither", false);
  // Control keeps the end off the page edge, which would pull it to 100.
  drag("bqgradient", {0, 10}, {99, 10}, kRasterControl);
  // The mask is looked up again after the drag, so the check does not depend on the earlier
  // reference still being valid.
  const photodoc::LayerMask& after = *doc().layers.find(id)->mask;
  // The samples sit at the drag's two ends, where the ramp shows each colour's grey unmixed. Row 5
  // is off the drag's own row 10, which a horizontal ramp must not notice.
  EXPECT_EQ(after.plane.row(5 - after.bounds.top)[0 - after.bounds.left], 77);
  EXPECT_EQ(after.plane.row(5 - after.bounds.top)[99 - after.bounds.left], 28);  // the blue's grey
  EXPECT_EQ(model_->undoLabel(), "Gradient");
}

TEST_F(RasterFillToolsTest, gradient_drag_ramps_foreground_to_background_and_a_click_draws_nothing) {
  const std::uint64_t id = pixelLayer();
  platform::UserDefaults::shared().set("bq.tool.gradient.dither", false);
  // One snapshot serves two checks: the click must leave the document equal to it, and undoing the
  // drag must return to it.
  const std::string before = DocumentState::of(doc());
  click("bqgradient", {20, 20});
  EXPECT_EQ(DocumentState::of(doc()), before);
  drag("bqgradient", {0, 0}, {100, 0});
  EXPECT_EQ(sample(id, 0, 0, 20), 255);
  EXPECT_EQ(sample(id, 2, 0, 20), 0);
  EXPECT_EQ(sample(id, 0, 99, 20), 3);  // 255 − 255 · ⌊255 · 0.99 + 0.5⌋ / 255
  // Halfway along, ⌊255 · 0.5 + 0.5⌋ is 128, and blue climbs from 0 to 255, so it has that very
  // value. Row 40 is far from the drag's row 0, as the distance across the drag does not count.
  EXPECT_EQ(sample(id, 2, 50, 40), 128);
  // The sample at row 0 that follows is inside the plane only if the layer now reaches up to the
  // canvas edge.
  EXPECT_LE(layer(id).bounds.top, 0) << "grown to the canvas";
  EXPECT_EQ(sample(id, 1, 50, 0), 0);
  expectUndoRedoIdentical(before);
}

TEST_F(RasterFillToolsTest, shift_constrains_the_gradient_to_45_degree_steps) {
  struct Case {
    double degrees;
    bool horizontal;
  };
  // The two angles lie on either side of 22.5, the midpoint between steps: 20 / 45 rounds to 0 and
  // gives a horizontal drag, 30 / 45 rounds to 1 and gives a diagonal one.
  for (const Case c : {Case{20, true}, Case{30, false}}) {
    const double a = c.degrees * M_PI / 180;
    RasterGestureRecord record;
    // The press is recorded without Shift. The constraint comes from the flags handed to
    // raster_constrained_end(), so the key can be pressed or let go during the drag.
    record.begin(kRasterGradient, {10, 10}, {}, 0);
    record.rtCurX = 10 + 40 * std::cos(a);
    record.rtCurY = 10 + 40 * std::sin(a);
    const WexoPoint end = raster_constrained_end(record, kShift);
    if (c.horizontal) {
      EXPECT_DOUBLE_EQ(end.y, 10) << c.degrees;
    } else {
      EXPECT_NEAR(end.x - 10, end.y - 10, 1e-9) << c.degrees;
      // An end that fell back onto the press point would also have equal offsets, so the diagonal
      // case must be shown to have length.
      EXPECT_GT(end.y, 10);
    }
    EXPECT_EQ(raster_constrained_end(record, 0).y, record.rtCurY) << "no Shift, no constraint";
  }
}

TEST(RasterGradientStops, are_read_whole_or_not_at_all) {
  struct Case {
    const char* json;
    bool usable;
  };
  // A usable list is an array of at least two stops, each with a numeric offset and a colour of
  // six hexadecimal digits in either case. One bad stop rejects the whole list, even when the
  // others would do.
  const Case cases[] = {
      {R"([{"offset":0,"color":"#FF0000"},{"offset":1,"color":"#0000ff","opacity":0.5}])", true},
      {R"([{"offset":0,"color":"#FF0000"}])", false},                                 // one stop
      {R"([{"offset":0,"color":"#FFF"},{"offset":1,"color":"#000000"}])", false},     // short colour
      {R"([{"offset":0,"color":"#FF00GG"},{"offset":1,"color":"#000000"}])", false},  // not hexadecimal
      {R"([{"offset":"0","color":"#FF0000"},{"offset":1,"color":"#000000"}])", false},
      {R"({"offset":0})", false},
      {"", false},
      {"[", false},
  };
  for (const Case& c : cases) EXPECT_EQ(raster_gradient_stops(c.json).has_value(), c.usable) << c.json;
  // Some flaws are mended instead of refused: offsets outside 0 to 1 are clamped, and an opacity
  // that is not a number counts as full. An opacity of 0.5 becomes 127.5, rounded up to 128.
  const auto stops = raster_gradient_stops(
      R"([{"offset":-0.5,"color":"#FF0000","opacity":"x"},{"offset":1.5,"color":"#0000ff","opacity":0.5}])");
  // Must stop the test here, since reading an empty optional is undefined.
  ASSERT_TRUE(stops);
  EXPECT_EQ((*stops)[0], (RasterGradientStop{0, 0xFF0000, 255}));
  EXPECT_EQ((*stops)[1], (RasterGradientStop{1, 0x0000FF, 128}));
}

TEST_F(RasterFillToolsTest, palette_stops_draw_the_ramp_and_unusable_ones_fall_back_to_the_colours) {
  const std::uint64_t id = pixelLayer();
  platform::UserDefaults& settings = platform::UserDefaults::shared();
  settings.set("bq.tool.gradient.dither", false);
  settings.set("bq.tool.gradient.source", "palette");
  // With the same green at both ends the middle has to be exactly 0, 255, whatever the rounding. A
  // ramp between the toolbox colours would give a mix of red and blue there.
  settings.set("bq.tool.gradient.stops", R"([{"offset":0,"color":"#00FF00"},{"offset":1,"color":"#00FF00"}])");
  drag("bqgradient", {0, 0}, {100, 0});
  EXPECT_EQ(sample(id, 0, 50, 20), 0);
  EXPECT_EQ(sample(id, 1, 50, 20), 255);
  // The source setting stays on the palette, so it is the short colour alone that brings the
  // toolbox colours back.
  settings.set("bq.tool.gradient.stops", R"([{"offset":0,"color":"#FFF"},{"offset":1,"color":"#00FF00"}])");
  drag("bqgradient", {0, 0}, {100, 0});
  EXPECT_EQ(sample(id, 0, 0, 20), 255) << "foreground to background";
  // Dropping just the bad stop would have left the green one, and 255 here.
  EXPECT_EQ(sample(id, 1, 0, 20), 0);
}

TEST_F(RasterFillToolsTest, refused_targets_beep_and_change_nothing) {
  const std::uint64_t id = pixelLayer();
  std::string error;
  ASSERT_TRUE(model_->layers().setLayerLocked(id, true, &error)) << error;
  const std::string before = DocumentState::of(doc());
  click("bqbucket", {20, 20});
  drag("bqgradient", {0, 0}, {50, 0});
  // One beep for each gesture: the drag must not beep again for its later events.
  EXPECT_EQ(beeps_, 2);
  EXPECT_EQ(DocumentState::of(doc()), before);
  ASSERT_TRUE(model_->layers().setLayerLocked(id, false, &error)) << error;
  // The answer is the layer's id when the tool may paint and 0 when it may not. Under Quick Mask
  // it depends on the tool, as the line is turned away while the bucket still gets the same id.
  EXPECT_EQ(raster_paint_target(canvas_->rasterHost(), "bqbucket"), id);
  ASSERT_TRUE(model_->channelsAndMasks().toggleQuickMask(&error)) << error;
  EXPECT_EQ(raster_paint_target(canvas_->rasterHost(), "bqline"), 0u) << "no line under Quick Mask";
  EXPECT_EQ(raster_paint_target(canvas_->rasterHost(), "bqbucket"), id);
}

TEST(RasterArrowSpec, scales_with_the_width_and_clamps) {
  struct Case {
    std::int32_t width;
    double arrowWidth, arrowLength, concavity;
    photodoc::ArrowSpec expected;  // length, width, concavity
  };
  // Arrow sizes are percentages of the line width: a 4-pixel line at 500 and 1000 is 20 wide and
  // 40 long. The inputs name width first but the expected values length first, hence {40, 20}. A
  // zero width is raised to a length of 7 and a width of 5. Concavity loses its sign and fraction,
  // so -30.7 gives 30, and it stops at 50.
  const Case cases[] = {
      {1, 500, 1000, 0, {10, 5, 0}},
      {10, 500, 1000, 0, {99, 50, 0}},  // 100 long capped
      {0, 100, 100, 0, {7, 5, 0}},      // floors
      {4, 500, 1000, -30.7, {40, 20, 30}},
      {4, 500, 1000, 80, {40, 20, 50}},
  };
  for (const Case& c : cases) {
    const photodoc::ArrowSpec got = raster_arrow_spec_for_width(c.width, c.arrowWidth, c.arrowLength, c.concavity);
    EXPECT_EQ(got.length, c.expected.length) << c.width;
    EXPECT_EQ(got.width, c.expected.width) << c.width;
    EXPECT_EQ(got.concavity, c.expected.concavity) << c.concavity;
  }
}

TEST_F(RasterFillToolsTest, line_drag_draws_in_the_foreground_as_one_step_and_not_under_quick_mask) {
  const std::uint64_t id = pixelLayer();
  platform::UserDefaults& settings = platform::UserDefaults::shared();
  settings.set("bq.tool.line.width", 3);
  settings.set("bq.tool.line.arrowend", true);
  settings.set("bq.tool.line.arrowwidth", 300);   // 9 pixels
  settings.set("bq.tool.line.arrowlength", 300);  // 9 pixels, base at x 27
  const std::string before = DocumentState::of(doc());
  drag("bqline", {12, 20}, {35, 20});
  EXPECT_EQ(model_->undoLabel(), "Line Tool");
  EXPECT_EQ(sample(id, 0, 15, 21), 255);  // rows 19 to 21
  EXPECT_EQ(sample(id, 1, 15, 19), 0);
  EXPECT_EQ(sample(id, 0, 15, 22), 200);
  // The tip is at x 35 and the head widens back towards its base, so near x 28 it reaches three
  // rows below the centre line, where the shaft itself ends one row below.
  EXPECT_EQ(sample(id, 0, 28, 23), 255) << "the arrowhead is wider than the line";
  EXPECT_EQ(sample(id, 0, 37, 20), 200) << "nothing past the tip";
  expectUndoRedoIdentical(before);
  // SetUp() does not clear the line options, so they are removed here to keep them out of later
  // tests.
  for (const char* key : {"bq.tool.line.width", "bq.tool.line.arrowend", "bq.tool.line.arrowwidth",
                          "bq.tool.line.arrowlength"})
    settings.remove(key);

  std::string error;
  ASSERT_TRUE(model_->channelsAndMasks().toggleQuickMask(&error)) << error;
  // Taken after the switch to Quick Mask, so the comparison covers only the refused drag.
  const std::string masked = DocumentState::of(doc());
  const int beeps = beeps_;
  drag("bqline", {12, 15}, {35, 15});
  EXPECT_EQ(beeps_, beeps + 1);
  EXPECT_EQ(DocumentState::of(doc()), masked);
}

TEST(RasterShapeBox, shift_squares_and_option_centres_whatever_was_held_at_the_press) {
  // The drag is 20 across and 5 down. Shift takes the larger distance for both, giving (30, 30).
  // Option mirrors the end about the press, so left is 10 - 20 and top is 10 - 5. With both held
  // the box is squared before it is mirrored, which puts top at 10 - 20 and not at 5.
  struct Case {
    const char* name;
    std::uint64_t atPress, now;
    RasterShapeBox expected;
  };
  // From (10, 10) to (30, 15).
  const Case cases[] = {
      {"plain", 0, 0, {10, 10, 30, 15}},
      {"Shift already held at the press still squares", kShift, kShift, {10, 10, 30, 30}},
      {"Option centres", 0, kRasterOption, {-10, 5, 30, 15}},
      {"both", 0, kShift | kRasterOption, {-10, -10, 30, 30}},
  };
  for (const Case& c : cases) {
    RasterGestureRecord record;
    record.begin(kRasterShape, {10, 10}, {}, c.atPress);
    record.rtCurX = 30;
    record.rtCurY = 15;
    // Only the modifiers held now are passed. Those of the press sit in the record and must not
    // alter the box.
    const RasterShapeBox box = raster_shape_box(record, c.now);
    EXPECT_EQ(box.left, c.expected.left) << c.name;
    EXPECT_EQ(box.top, c.expected.top) << c.name;
    EXPECT_EQ(box.right, c.expected.right) << c.name;
    EXPECT_EQ(box.bottom, c.expected.bottom) << c.name;
  }
}

TEST(RasterShapeOutline, sides_radius_and_path_text) {
  const RasterShapeBox box{0, 0, 10, 4};
  // The count includes the opening move and the closing segment, so a polygon has one more than
  // its sides. Sides are rounded and held to 3 through 100. A rectangle ignores the radius, and a
  // rounded one with radius 0 comes out as a plain rectangle; each real corner adds a curve and
  // another line.
  struct Case {
    const char* tool;
    double radius, sides;
    std::size_t segments;
  };
  const Case cases[] = {
      {"bqpolygon", 0, 2, 3 + 1}, {"bqpolygon", 0, 500, 100 + 1}, {"bqpolygon", 0, 5.6, 6 + 1},
      {"bqrect", 10, 0, 5},       {"bqroundrect", 0, 0, 5},       {"bqroundrect", 10, 0, 10},
      {"bqellipse", 0, 0, 6},
  };
  for (const Case& c : cases)
    EXPECT_EQ(raster_shape_outline(c.tool, box, c.radius, c.sides).size(), c.segments) << c.tool << " " << c.sides;
  // A 10 × 4 box takes radius 2 at most.
  EXPECT_EQ(raster_shape_path_text(raster_shape_outline("bqroundrect", box, 10, 0)),
            "M2 0 L8 0 C9.105 0 10 0.895 10 2 L10 2 C10 3.105 9.105 4 8 4 L2 4 C0.895 4 0 3.105 0 2 L0 2 "
            "C0 0.895 0.895 0 2 0 Z");
  // Numbers are written to at most three decimals, and a tiny negative must come out as 0, not as
  // -0.
  EXPECT_EQ(raster_shape_path_text(raster_shape_outline("bqrect", {-0.0001, 0, 1.5, 2}, 0, 0)),
            "M0 0 L1.5 0 L1.5 2 L0 2 Z");
  const std::vector<RasterShapeSegment> polygon = raster_shape_outline("bqpolygon", box, 0, 4);
  EXPECT_DOUBLE_EQ(polygon[0].points[0].x, 5) << "the first vertex at the top middle";
  EXPECT_DOUBLE_EQ(polygon[0].points[0].y, 0);
  EXPECT_STREQ(raster_shape_label("bqpolygon"), "Polygon Tool");
  // A tool name that is not known gets the rectangle's label.
  EXPECT_STREQ(raster_shape_label("bqsomething"), "Rectangle Tool");
}

TEST_F(RasterFillToolsTest, shape_drag_makes_one_shape_layer_and_a_click_makes_none) {
  const std::size_t layers = doc().layers.roots.size();
  click("bqellipse", {20, 20});
  EXPECT_EQ(doc().layers.roots.size(), layers);
  drag("bqellipse", {20, 10}, {60, 30});
  EXPECT_EQ(doc().layers.roots.size(), layers + 1);
  EXPECT_EQ(model_->undoLabel(), "Ellipse Tool");
  // A single undo must take the new layer away, so creating it and drawing its outline count as
  // one step.
  ASSERT_TRUE(model_->undo());
  EXPECT_EQ(doc().layers.roots.size(), layers);
}

}  // namespace

}  // namespace skiabridge
