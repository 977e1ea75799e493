/*
 * Tests previews at two depths. Lower down, one set of PreviewSlots goes through an ordered series
 * of calls, and each call's return value and its effect on the serial are held against a table; a
 * second test copies one set of slots into another. Higher up, a RasterCompositor draws a small
 * document with a masked layer, once plain and then with each preview shown and cleared, and the
 * pixels are compared with the plain frame. Invert and Shift supply filters whose effect is easy
 * to predict.
 */
#include "raster-engine/compositor/preview_slots.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "raster-engine/compositor/layer_blend.h"
#include "raster-engine/tests/compositor_fixtures.h"

namespace photodoc {
namespace {

using testing::empty_rgb;
using testing::solid_layer;
using testing::Target;

class Invert : public ColorFilter {
 public:
  void filter_rgba(float* p, int count) const override {
    for (int i = 0; i < count; ++i, p += 4) {
      // Colours are premultiplied, so the inverse is taken from the pixel's alpha and not from 1:
      // with alpha 0.5, a red of 0.2 becomes 0.3. The result never exceeds alpha, and a fully
      // transparent pixel stays zero.
      p[0] = p[3] - p[0];
      p[1] = p[3] - p[1];
      p[2] = p[3] - p[2];
    }
  }
};

// Copies the pixels unchanged and moves only the rectangle that places them, four columns to the
// right. Both edges move together, so the width still fits the copied pixels.
class Shift : public filters::PreviewImageFilter {
 public:
  bool apply(const ArgbImage& input, ArgbImage* output) const override {
    *output = input;
    output->rect.left += 4;
    output->rect.right += 4;
    return true;
  }
};

// Rows come before columns here, while Target takes its width first.
std::shared_ptr<const Plane8> plane(std::int32_t rows, std::int32_t cols, std::uint8_t value) {
  return std::make_shared<const Plane8>(Plane8::allocate(rows, cols, value));
}

cairo_matrix_t moved_by(double dx) {
  cairo_matrix_t m;
  cairo_matrix_init_translate(&m, dx, 0);
  return m;
}

// Calls in order on one set of slots: whether each counts as a change and
// whether it moves the serial frames tag touched layers with.
TEST(PreviewSlots, calls_report_changes_and_all_but_planes_move_the_serial) {
  PreviewSlots slots;
  const ColorFilterRef invert = std::make_shared<Invert>();
  filters::PreviewProgram program;
  program.image_filter = std::make_shared<Shift>();
  const auto image = std::make_shared<const ArgbImage>();
  // Entries 0 and 2 are the left and right edges. In no_width both are 5, so the scaled box has no
  // width and cannot be shown.
  const double no_width[4] = {5, 5, 5, 20}, whole[4] = {0, 0, 40, 40};
  struct Call {
    const char* name;
    std::function<bool()> call;
    bool changed;
    bool serial_moves;
  };
  // The order of the rows matters: each call starts from the state the rows above have left. The
  // second "planes cleared" finds nothing to clear only because the first one did its work, and
  // the first scale reports a change only because a transform was still set.
  const Call calls[] = {
      {"clear of empty slots", [&] { return slots.clear_content_and_filter(); }, false, false},
      {"colour filter", [&] { return slots.set_colour_filter(7, invert, false); }, true, true},
      {"the same colour filter again", [&] { return slots.set_colour_filter(7, invert, false); }, true, true},
      {"planes", [&] { return slots.set_planes(7, {0, 0, 4, 4}, image); }, true, false},
      {"planes cleared", [&] { return slots.clear_planes(); }, true, false},
      {"planes cleared again", [&] { return slots.clear_planes(); }, false, false},
      {"blend", [&] { return slots.set_blend(7, kBlendMultiply); }, true, true},
      {"the same blend", [&] { return slots.set_blend(7, kBlendMultiply); }, false, false},
      {"blend cleared", [&] { return slots.clear_blend(); }, true, true},
      {"blend cleared again", [&] { return slots.clear_blend(); }, false, false},
      {"filter without a program clears nothing", [&] { return slots.set_filter(7, {}, false); }, false, false},
      {"filter", [&] { return slots.set_filter(7, program, true); }, true, true},
      {"filter on layer 0 clears it", [&] { return slots.set_filter(0, program, true); }, true, true},
      {"adjustment off while off", [&] { return slots.set_adjustment(0, false, nullptr); }, false, false},
      {"adjustment above", [&] { return slots.set_adjustment(7, true, invert); }, true, true},
      {"adjustment off", [&] { return slots.set_adjustment(0, false, nullptr); }, true, true},
      {"transform", [&] { return slots.set_transform(7, moved_by(3), true); }, true, true},
      {"a scale without width clears it", [&] { return slots.set_scale(7, {0, 0, 10, 10}, no_width); }, true, true},
      {"a scale on an empty slot", [&] { return slots.set_scale(7, {10, 10, 30, 30}, whole); }, true, true},
      {"transform on layer 0 clears it", [&] { return slots.set_transform(0, moved_by(3), false); }, true, true},
      {"mask transform", [&] { return slots.set_mask_transform(7, moved_by(2)); }, true, true},
      {"a lift without planes ends it",
       [&] { return slots.set_mask_lift(7, moved_by(2), {0, 0, 2, 2}, 0, nullptr, nullptr); }, true, true},
      {"a lift with planes of another size while ended",
       [&] { return slots.set_mask_lift(7, moved_by(2), {0, 0, 2, 2}, 0, plane(2, 3, 1), plane(2, 3, 1)); },
       false, false},
      {"a lift", [&] { return slots.set_mask_lift(7, moved_by(2), {0, 0, 2, 3}, 300, plane(2, 3, 1), plane(2, 3, 1)); },
       true, true},
      {"substitute", [&] { return slots.set_substitute(7, image, {0, 0, 4, 4}); }, true, true},
  };
  for (const Call& c : calls) {
    // The serial is read just before the call, so each row is judged on its own step and not on
    // what earlier rows added. Only a difference is asked for, not a step of one.
    const std::uint64_t serial = slots.serial();
    EXPECT_EQ(c.call(), c.changed) << c.name;
    EXPECT_EQ(slots.serial() != serial, c.serial_moves) << c.name;
  }
  // The lift that took hold had a 2 by 3 rectangle to match its 2 by 3 planes; the row before it
  // offered the same planes for a 2 by 2 rectangle and was turned down. Setting the substitute
  // afterwards leaves the lift in place.
  EXPECT_TRUE(slots.mask_transform().lifted());
  EXPECT_EQ(slots.mask_transform().lift_fill, 255) << "the fill is clamped";
  // The last transform call named layer 0, which empties the slot even though it passed a matrix.
  EXPECT_EQ(slots.transform().layer, 0u);
  EXPECT_EQ(slots.content().layer, 7u) << "the colour filter keeps its layer when the planes go";
}

TEST(PreviewSlots, taking_slots_copies_each_and_moves_this_serial) {
  PreviewSlots source, copy;
  source.set_blend(3, kBlendScreen);
  source.set_transform(4, moved_by(1), true);
  source.set_colour_filter(5, std::make_shared<Invert>(), true);
  // Each mode differs from the one before, because setting the same blend again would not move the
  // serial. Five changes here against three in the source keep the two serials apart.
  for (std::uint8_t mode : {kBlendMultiply, kBlendDarken, kBlendLighten, kBlendOverlay, kBlendDifference}) {
    copy.set_blend(9, mode);
  }
  const std::uint64_t serial = copy.serial();
  ASSERT_NE(serial, source.serial());
  EXPECT_TRUE(copy.take_slots(source));
  // The copy counts the take as one change of its own. Had it taken over the source's serial, a
  // frame tagged earlier could carry the same number as a later, different state.
  EXPECT_EQ(copy.serial(), serial + 1);
  EXPECT_EQ(copy.blend().layer, 3u);
  EXPECT_EQ(copy.blend().mode, kBlendScreen);
  EXPECT_EQ(copy.transform().layer, 4u);
  EXPECT_TRUE(copy.transform().keeps_original);
  // Compares the pointers, so a cloned filter with the same behaviour would fail.
  EXPECT_EQ(copy.content().filter, source.content().filter) << "filters are shared";
}

// A layer with a raster mask under every kind of preview: each shows, and
// once cleared the frame is the frame before it, pixel for pixel.
TEST(PreviewSlots, a_cleared_preview_restores_the_layer_exactly) {
  auto doc = empty_rgb(40, 48);
  PixelLayer* bottom = solid_layer(*doc, {0, 0, 40, 48}, 200, 100, 50);
  // Alpha 200 lets the bottom layer show through, so a change to either layer can reach the frame.
  PixelLayer* top = solid_layer(*doc, {8, 8, 32, 36}, 20, 60, 240, 200);
  top->mask.emplace();
  top->mask->bounds = {8, 8, 32, 36};
  top->mask->plane = Plane8::allocate(24, 28, 0);
  // Only the left 14 of the mask's 28 columns are opaque, which leaves document columns 8 to 21 of
  // the layer visible. The default of 0 hides it outside the mask's bounds.
  top->mask->plane.fill_rect({0, 0, 24, 14}, 255);
  top->mask->default_value = 0;
  doc->selection.bounds = {10, 10, 20, 20};
  // The planes are 6 by 6 but are shown over a 12 by 12 rectangle, so the preview has fewer pixels
  // than the area it covers. That area, columns 10 to 21, lies within the visible half of the
  // mask.
  Plane8 r = Plane8::allocate(6, 6, 250), g = Plane8::allocate(6, 6, 0), b = Plane8::allocate(6, 6, 0);
  filters::PreviewProgram program;
  program.image_filter = std::make_shared<Shift>();
  // Equals the four columns Shift moves the image by, so the output can reach that far past the
  // layer.
  program.outset = 4;
  const ColorFilterRef invert = std::make_shared<Invert>();
  auto red = std::make_shared<ArgbImage>();
  red->allocate({0, 0, 2, 2});
  std::fill(red->pixels.begin(), red->pixels.end(), 0xFFFF0000u);
  // Left, top, right, bottom: the layer is stretched over the whole frame, 48 wide and 40 high.
  // The IRect values around it put the top first.
  const double grown[4] = {0, 0, 48, 40};

  struct Case {
    const char* name;
    std::function<void(RasterCompositor&)> show, clear;
  };
  // The callbacks hold the planes, the program and the layer pointers by reference, so all of
  // these must outlive the loop that runs the table.
  const Case cases[] = {
      {"colour filter", [&](RasterCompositor& c) { c.set_preview_color_filter(top->id, invert, false); },
       [](RasterCompositor& c) { c.clear_previews(); }},
      {"colour filter in the selection", [&](RasterCompositor& c) { c.set_preview_color_filter(top->id, invert, true); },
       [](RasterCompositor& c) { c.clear_previews(); }},
      {"planes",
       [&](RasterCompositor& c) {
         c.set_preview_planes(top->id, {10, 10, 22, 22}, Mode::RGB, nullptr, {&r, &g, &b}, nullptr);
       },
       [](RasterCompositor& c) { c.clear_preview_planes(); }},
      {"filter program", [&](RasterCompositor& c) { c.begin_filter_preview(top->id, program, false); },
       [](RasterCompositor& c) { c.clear_filter_preview(); }},
      {"adjustment above", [&](RasterCompositor& c) { c.set_adjustment_preview(bottom->id, true, invert); },
       [](RasterCompositor& c) { c.clear_adjustment_preview(); }},
      {"blend", [&](RasterCompositor& c) { c.set_blend_preview(top->id, kBlendDifference); },
       [](RasterCompositor& c) { c.clear_blend_preview(); }},
      {"move", [&](RasterCompositor& c) { c.set_transform_matrix(top->id, moved_by(6)); },
       [](RasterCompositor& c) { c.clear_transform_preview(); }},
      {"duplicating move", [&](RasterCompositor& c) { c.set_duplicate_move_preview(top->id, moved_by(6)); },
       [](RasterCompositor& c) { c.clear_transform_preview(); }},
      {"scale", [&](RasterCompositor& c) { c.set_transform_preview(top->id, {8, 8, 32, 36}, grown); },
       [](RasterCompositor& c) { c.clear_transform_preview(); }},
      {"mask free transform", [&](RasterCompositor& c) { c.set_free_transform_matrix(top->id, moved_by(10)); },
       [](RasterCompositor& c) { c.end_free_transform(); }},
      {"lifted mask part",
       [&](RasterCompositor& c) {
         // The rectangle is exactly the opaque half of the mask, 24 rows by 14 columns, and the
         // planes have the same size, as a lift requires.
         c.set_free_transform_image(top->id, moved_by(10), {8, 8, 32, 22}, 0, plane(24, 14, 255), plane(24, 14, 255));
       },
       [](RasterCompositor& c) { c.end_free_transform(); }},
  };
  // One compositor serves all cases in turn, so anything a preview leaves behind would also spoil
  // the cases after it.
  RasterCompositor c;
  c.structure_changed();
  Target t(48, 40);
  t.draw(c, *doc);
  std::vector<Argb32> before;
  for (std::int32_t y = 0; y < 40; ++y)
    for (std::int32_t x = 0; x < 48; ++x) before.push_back(t.at(x, y));
  // Counts the pixels that differ from the first frame, which is stored row by row, 48 to a row.
  const auto differences = [&] {
    int n = 0;
    for (std::int32_t y = 0; y < 40; ++y)
      for (std::int32_t x = 0; x < 48; ++x) n += t.at(x, y) != before[static_cast<std::size_t>(y) * 48 + x];
    return n;
  };
  for (const Case& test : cases) {
    test.show(c);
    t.draw(c, *doc);
    // Without this check a preview that never showed would pass the restore check below for
    // nothing.
    EXPECT_GT(differences(), 0) << test.name << " shows";
    test.clear(c);
    t.draw(c, *doc);
    EXPECT_EQ(differences(), 0) << test.name << " cleared";
  }
  // A substitute stays until replaced: an empty one restores the layer.
  c.set_substitute(top->id, red, {8, 8, 32, 36});
  t.draw(c, *doc);
  EXPECT_GT(differences(), 0) << "substitute shows";
  c.set_substitute(0, nullptr, {});
  t.draw(c, *doc);
  EXPECT_EQ(differences(), 0) << "substitute cleared";
}

}  // namespace
}  // namespace photodoc
