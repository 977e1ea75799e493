// The function roads: a per-pixel function over an RGB layer's three planes
// (8-bit, or floats on the twins) inside the selection, and over the colour
// table of an Indexed document.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "raster-engine/adjustments/function_roads.h"
#include "raster-engine/adjustments/threshold.h"
#include "raster-engine/tests/adjustment_fixtures.h"
#include "raster-engine/tests/history_test_support.h"

namespace photodoc::pixel_ops {
namespace {

using testing::AdjustScene;
using testing::snapshot;

// Swaps red and blue: a change no table per plane can make.
const fast::ByteRowFn kSwap = [](std::uint8_t* r, std::uint8_t*, std::uint8_t* b, std::size_t n) {
  for (std::size_t k = 0; k < n; ++k) std::swap(r[k], b[k]);
};
// The same swap for float planes. It must match kSwap, because a deep layer holds byte planes and
// float-fed deep planes that the test compares side by side.
const fast::ColorRowFn kSwapFloats = [](float* r, float*, float* b, std::size_t n) {
  for (std::size_t k = 0; k < n; ++k) std::swap(r[k], b[k]);
};

TEST(FunctionRoads, refusals_use_the_label_and_change_nothing) {
  // A grey layer lacks the three colour planes the function takes. The label passed in becomes the
  // start of the message.
  AdjustScene grey(Mode::Grayscale, 8);
  std::string err;
  EXPECT_FALSE(apply_rgb_triple(*grey.doc, grey.history, grey.id, kSwap, "Hue/Saturation", &err));
  EXPECT_EQ(err, "Hue/Saturation needs the three colour planes of an RGB layer");
  EXPECT_FALSE(apply_rgb_triple(*grey.doc, grey.history, 77, kSwap, "Hue/Saturation", &err));
  EXPECT_EQ(err, "layer not found");

  AdjustScene rgb(Mode::RGB, 8);
  // A step left open by another command must block both roads, since each has to record a step of
  // its own.
  rgb.history.begin("Other");
  EXPECT_FALSE(apply_rgb_triple(*rgb.doc, rgb.history, rgb.id, kSwap, "Swap", &err));
  EXPECT_EQ(err, "a History step is already open");
  EXPECT_FALSE(apply_to_color_table(*rgb.doc, rgb.history, rgb.id, kSwap, "Swap", &err));
  EXPECT_EQ(err, "a History step is already open");
  // Without closing the open step, the next call would be refused before it looked at the
  // selection.
  rgb.history.drop_open_step();

  // The bounds are top, left, bottom, right, and lie wholly outside the 64 by 48 layer. Having
  // nothing to change counts as success.
  rgb.doc->selection.bounds = {200, 200, 210, 210};
  EXPECT_TRUE(apply_rgb_triple(*rgb.doc, rgb.history, rgb.id, kSwap, "Swap", &err));
  EXPECT_TRUE(rgb.history.steps.empty()) << "a selection that misses the layer adds no step";
}

TEST(FunctionRoads, the_function_runs_inside_the_selection_and_blends_under_its_mask) {
  struct Case {
    const char* name;
    int depth;
    bool floats;
    bool masked;
  };
  for (const Case& c : {Case{"8-bit rectangle", 8, false, false}, Case{"8-bit mask", 8, false, true},
                        Case{"16-bit floats, rectangle", 16, true, false}, Case{"16-bit floats, mask", 16, true, true},
                        Case{"16-bit document, byte function", 16, false, true}}) {
    SCOPED_TRACE(c.name);
    AdjustScene s(Mode::RGB, c.depth);
    // A second scene built with the same arguments serves as the unchanged reference, so expected
    // values can be read straight from its planes.
    AdjustScene original(Mode::RGB, c.depth);
    Selection& sel = s.doc->selection;
    sel.bounds = {8, 8, 40, 40};
    if (c.masked) {
      // The mask has its own origin at the top left of the bounds. Clearing its columns 0 to 15
      // therefore leaves out layer columns 8 to 23, which is why the masked cases start at x = 24
      // below.
      sel.mask = Plane8::allocate(32, 32, 255);
      sel.mask->fill_rect({0, 0, 32, 16}, 0);  // the left half is not selected
    }
    const std::vector<std::uint8_t> before = snapshot(*s.doc);
    // With a null last argument the 16-bit document has to go through the byte function; the fifth
    // case covers that.
    ASSERT_TRUE(apply_rgb_triple(*s.doc, s.history, s.id, kSwap, "Swap", nullptr, c.floats ? &kSwapFloats : nullptr));
    ASSERT_EQ(s.history.steps.size(), 1u);
    const PixelLayer& now = s.layer();
    const PixelLayer& old = original.layer();
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x) {
        const bool in = y >= 8 && y < 40 && x >= (c.masked ? 24 : 8) && x < 40;
        // Inside the selection red holds the old blue, outside it keeps its own value. The mask
        // holds just 0 and 255, so no partial blend occurs and exact comparison works.
        ASSERT_EQ(now.planes[0].row(y)[x], old.planes[in ? 2 : 0].row(y)[x]) << y << ", " << x;
        ASSERT_EQ(now.planes[1].row(y)[x], old.planes[1].row(y)[x]);
        if (c.floats) {
          ASSERT_EQ(now.deep_planes[2].row(y)[x], old.deep_planes[in ? 0 : 2].row(y)[x]);
        }
      }
    // The snapshot must match after undo, so the one recorded step has to hold everything the call
    // changed.
    ASSERT_TRUE(s.history.undo(*s.doc));
    EXPECT_EQ(snapshot(*s.doc), before);
  }
}

TEST(FunctionRoads, the_colour_table_road_is_one_step_that_undo_reverses) {
  AdjustScene s(Mode::Indexed, 8);
  // This is a copy, since the call below rewrites the table inside the document.
  const ColorTable before = s.doc->color_table;
  ASSERT_TRUE(threshold(*s.doc, s.history, s.id, 128));
  ASSERT_EQ(s.history.steps.size(), 1u);
  EXPECT_EQ(s.history.undo_label(), "Threshold");
  for (int k = 0; k < 256; ++k) {
    // The weights add up to 100 and the 50 rounds to nearest. For a colour of (10, 245, 69) this
    // is 15564 / 100 = 155, at or above 128, so all three channels become 255.
    const int lum = (30 * before.r[k] + 59 * before.g[k] + 11 * before.b[k] + 50) / 100;
    const int v = lum >= 128 ? 255 : 0;
    ASSERT_EQ(s.doc->color_table.r[k], v);
    ASSERT_EQ(s.doc->color_table.g[k], v);
    ASSERT_EQ(s.doc->color_table.b[k], v);
  }
  ASSERT_TRUE(s.history.undo(*s.doc));
  EXPECT_EQ(s.doc->color_table, before);
}

}  // namespace
}  // namespace photodoc::pixel_ops
