// What a canvas accepts of the view options.
#include <gtest/gtest.h>

#include "SkiaBridge/values/WexoCanvasViewOptions.h"

namespace skiabridge {

namespace {

// Passes one set of out-of-range options through clamped_view_options and checks what each became:
// a grid step of 0 comes back as 10, subdiv_y 300 as 100 and page_margin -4 as 0.
TEST(CanvasViewOptions, a_canvas_clamps_what_reaches_it) {
  WexoCanvasViewOptions wild;
  wild.grid.step = 0;
  wild.grid.subdiv_x = 0;
  wild.grid.subdiv_y = 300;
  wild.page_margin = -4;
  wild.display_quality = 7;
  WexoCanvasViewOptions clamped = clamped_view_options(wild);
  EXPECT_EQ(clamped.grid.step, 10);
  EXPECT_EQ(clamped.grid.subdiv_x, 1);
  EXPECT_EQ(clamped.grid.subdiv_y, 100);
  EXPECT_EQ(clamped.page_margin, 0);
  EXPECT_EQ(clamped.display_quality, 1);
}

}  // namespace

}  // namespace skiabridge
