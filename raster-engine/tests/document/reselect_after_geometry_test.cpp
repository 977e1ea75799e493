// The selection remembered for Reselect follows every whole-image step as
// the live selection does, and the step's undo puts it back.
#include "raster-engine/history/remembered_selection_change.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "raster-engine/document/divuz_document.h"
#include "raster-engine/geometry/canvas_size.h"
#include "raster-engine/geometry/image_size.h"
#include "raster-engine/geometry/orientation.h"
#include "raster-engine/history/raster_history.h"
#include "raster-engine/selection/selection_commands.h"
#include "raster-engine/selection/selection_state.h"
#include "raster-engine/tests/layer_fixtures.h"

namespace photodoc {
namespace {

using geometry_ops::Interp;

// Coverage of every canvas pixel, row by row, with the canvas size first.
std::vector<int> coverage_of(const DivuzDocument& doc) {
  std::vector<int> out{doc.height, doc.width};
  for (std::int32_t r = 0; r < doc.height; ++r)
    for (std::int32_t c = 0; c < doc.width; ++c) out.push_back(selection_value_at(doc.selection, r, c));
  return out;
}

struct Scene {
  std::unique_ptr<DivuzDocument> doc = testing::layered_doc(Mode::RGB, 20, 30);
  History history;

  // An anti-aliased ellipse off the centre, so a mask and its place both show.
  void select() {
    std::string error;
    ASSERT_TRUE(selection_ops::select_ellipse(*doc, history, {2, 3, 11, 16}, CombineMode::Replace,
                                              true, &error, 0))
        << error;
    ASSERT_TRUE(doc->selection.mask);
  }
};

TEST(ReselectAfterGeometry, the_remembered_selection_follows_each_whole_image_step_and_its_undo) {
  const std::vector<std::uint8_t> white{255, 255, 255};
  struct Case {
    const char* step;
    std::function<bool(DivuzDocument&, History&, std::string*)> run;
  };
  using D = DivuzDocument;
  using H = History;
  using E = std::string*;
  const Case cases[] = {
      {"Image Size", [](D& d, H& h, E e) { return geometry_ops::resample(d, h, 40, 45, Interp::Bilinear, e); }},
      {"Rotate 90° CW", [](D& d, H& h, E e) { return geometry_ops::rotate_quarter_cmd(d, h, 0, e); }},
      {"Rotate 90° CCW", [](D& d, H& h, E e) { return geometry_ops::rotate_quarter_cmd(d, h, 1, e); }},
      {"Rotate 180°", [](D& d, H& h, E e) { return geometry_ops::rotate_quarter_cmd(d, h, 2, e); }},
      {"Rotate 30°",
       [&](D& d, H& h, E e) { return geometry_ops::rotate_arbitrary(d, h, 30, Interp::Bilinear, white, e); }},
      {"Flip Horizontal", [](D& d, H& h, E e) { return geometry_ops::flip(d, h, 0, e); }},
      {"Flip Vertical", [](D& d, H& h, E e) { return geometry_ops::flip(d, h, 1, e); }},
      {"Canvas Size larger", [&](D& d, H& h, E e) { return geometry_ops::resize_canvas(d, h, 32, 40, 8, white, e); }},
      {"Canvas Size cutting the selection",
       [&](D& d, H& h, E e) { return geometry_ops::resize_canvas(d, h, 14, 20, 8, white, e); }},
      {"Crop", [&](D& d, H& h, E e) { return geometry_ops::crop(d, h, {4, 6, 18, 28}, white, e); }},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    std::string error;
    // What the step does to a live selection.
    Scene live;
    live.select();
    ASSERT_TRUE(c.run(*live.doc, live.history, &error)) << error;
    ASSERT_FALSE(live.doc->selection.bounds.empty());

    Scene s;
    s.select();
    const std::vector<int> before = coverage_of(*s.doc);
    ASSERT_TRUE(selection_ops::deselect(*s.doc, s.history, &error)) << error;
    ASSERT_TRUE(c.run(*s.doc, s.history, &error)) << error;
    EXPECT_TRUE(s.doc->selection.bounds.empty());
    ASSERT_TRUE(selection_ops::reselect(*s.doc, s.history, &error)) << error;
    EXPECT_EQ(coverage_of(*s.doc), coverage_of(*live.doc));

    // Redone, the step moves it again.
    ASSERT_TRUE(s.history.undo(*s.doc));
    ASSERT_TRUE(s.history.undo(*s.doc));
    ASSERT_TRUE(s.history.redo(*s.doc));
    ASSERT_TRUE(selection_ops::reselect(*s.doc, s.history, &error)) << error;
    EXPECT_EQ(coverage_of(*s.doc), coverage_of(*live.doc));

    // Undone, Reselect gives the old selection back.
    ASSERT_TRUE(s.history.undo(*s.doc));
    ASSERT_TRUE(s.history.undo(*s.doc));
    ASSERT_TRUE(selection_ops::reselect(*s.doc, s.history, &error)) << error;
    EXPECT_EQ(coverage_of(*s.doc), before);
  }
}

// A canvas that keeps none of the remembered selection leaves nothing to
// bring back, and the step's undo makes it reachable again.
TEST(ReselectAfterGeometry, a_canvas_that_leaves_none_of_it_refuses_until_undone) {
  Scene s;
  s.select();
  std::string error;
  ASSERT_TRUE(selection_ops::deselect(*s.doc, s.history, &error)) << error;
  ASSERT_TRUE(geometry_ops::resize_canvas(*s.doc, s.history, 5, 5, 8, {255, 255, 255}, &error)) << error;
  EXPECT_FALSE(selection_ops::reselect(*s.doc, s.history, &error));
  EXPECT_EQ(error, "the deselected area lies outside the canvas");
  ASSERT_TRUE(s.history.undo(*s.doc));
  EXPECT_TRUE(selection_ops::reselect(*s.doc, s.history, &error)) << error;
}

}  // namespace
}  // namespace photodoc
