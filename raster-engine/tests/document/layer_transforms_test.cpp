/*
 * Runs the layer and mask transforms on small scenes and checks both their results and their place
 * in history. One table of operations drives the broad checks: each entry must make a single step
 * that undoes and redoes exactly, with the same result for any tested worker count. The other
 * tests compare positions and values worked out by hand, the refusals with their messages, and the
 * requests that succeed without recording a step. Corner lists hold y before x, clockwise from the
 * top-left, while transform boxes give x first.
 */
#include "raster-engine/geometry/layer_transforms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/worker_pool.h"
#include "raster-engine/document/smart_object_layer.h"
#include "raster-engine/geometry/corner_effects.h"
#include "raster-engine/geometry/layer_scaling.h"
#include "raster-engine/geometry/transform_box.h"
#include "raster-engine/history/raster_history.h"
#include "raster-engine/tests/change_records_test_support.h"
#include "raster-engine/tests/document_state.h"
#include "raster-engine/tests/layer_fixtures.h"

namespace photodoc::geometry_ops {
namespace {

using testing::DocumentState;
using testing::RecordScene;

// Sets the process-wide band budget for one scope. The destructor puts it back to 0 even when a
// failed ASSERT returns early, so later tests do not inherit the setting.
struct Workers {
  explicit Workers(int n) { platform::set_band_budget(n); }
  ~Workers() { platform::set_band_budget(0); }
};

// Puts a rectangle into the corner order perspective_corners expects. Passing a layer's own bounds
// asks for the identity map.
std::vector<double> corners_of(const IRect& r) {
  return {double(r.top), double(r.left), double(r.top), double(r.right),
          double(r.bottom), double(r.right), double(r.bottom), double(r.left)};
}

using Operation = std::function<bool(RecordScene&, History&, std::string*)>;

// `keep_selection` says whether the scene's selection stays for the run; without it the operation
// works on the whole layer or mask. `label` is the text the history must show for the step.
struct OperationCase {
  const char* name;
  bool keep_selection;
  const char* label;
  Operation run;
};

// Built once and shared by two tests. The lambdas take the scene and history as arguments and
// capture nothing, so every run can start from a fresh scene.
const std::vector<OperationCase>& operation_cases() {
  static const std::vector<OperationCase> cases = {
      {"stretch over the selection", true, "Stretch",
       [](RecordScene& s, History& h, std::string* e) {
         const std::vector<double> c = {1, 2, 1, 16, 15, 17, 14, 3};
         return perspective_corners(*s.doc, h, s.paint, 0, c.data(), Interp::Bilinear, {10, 20, 30}, e);
       }},
      {"perspective of the whole layer, growing it", false, "Perspective",
       [](RecordScene& s, History& h, std::string* e) {
         // These corners span 28 x 28 pixels against the layer's 20 x 16, so the planes have to
         // grow and undo has to bring back the old bounds.
         const std::vector<double> c = {2, 0, 4, 28, 30, 24, 27, 1};
         return perspective_corners(*s.doc, h, s.paint, 2, c.data(), Interp::Bicubic, {}, e);
       }},
      {"distort of the Background", false, "Distort",
       [](RecordScene& s, History& h, std::string* e) {
         // Corner effects accept the Background without a selection. transform_layer refuses that,
         // which is why the quarter turn of the Background further down keeps its selection.
         const std::vector<double> c = {3, 2, 0, 25, 38, 29, 35, 4};
         return perspective_corners(*s.doc, h, s.background, 3, c.data(), Interp::Bicubic, {9, 9, 9}, e);
       }},
      {"flip of the selected pixels", true, "Flip Horizontal",
       [](RecordScene& s, History& h, std::string* e) { return transform_layer(*s.doc, h, s.paint, 0, {}, e); }},
      {"quarter turn of the selected Background pixels", true, "Rotate 90\u00b0 CW",
       [](RecordScene& s, History& h, std::string* e) {
         return transform_layer(*s.doc, h, s.background, 3, {1, 2, 3}, e);
       }},
      {"half turn of the whole layer and its mask", false, "Rotate 180\u00b0",
       [](RecordScene& s, History& h, std::string* e) { return transform_layer(*s.doc, h, s.paint, 2, {}, e); }},
      {"counter-clockwise turn of the whole layer", false, "Rotate 90\u00b0 CCW",
       [](RecordScene& s, History& h, std::string* e) { return transform_layer(*s.doc, h, s.paint, 4, {}, e); }},
      {"free transform, scale and 30 degrees", false, "Free Transform",
       [](RecordScene& s, History& h, std::string* e) {
         // The source rectangle is top, left, bottom, right, but the numbers after the error
         // pointer are left, top, right, bottom and angle. Here a box 28 wide and 17 high is
         // turned by 30 degrees.
         return free_transform_layer(*s.doc, h, s.paint, {5, 4, 25, 20}, Interp::Bicubic, {}, e, 2, 3, 30, 20, 30);
       }},
      {"free transform of the selected pixels", true, "Free Transform",
       [](RecordScene& s, History& h, std::string* e) {
         return free_transform_layer(*s.doc, h, s.paint, {5, 4, 12, 13}, Interp::Bicubic, {}, e, 6, 7, 20, 18, -17);
       }},
      {"scale a layer and its linked mask", false, "Scale Layer",
       [](RecordScene& s, History& h, std::string* e) {
         return scale_layer(*s.doc, h, s.paint, {1, 2, 33, 27}, Interp::Bicubic, e);
       }},
      {"scale a smart object by its placement", false, "Transform Smart Object",
       [](RecordScene& s, History& h, std::string* e) {
         return scale_smart_object(*s.doc, h, s.smart, {2, 2, 22, 32}, e, 20, 20);
       }},
      {"free transform of a whole mask", false, "Free Transform",
       [](RecordScene& s, History& h, std::string* e) {
         // The mask's own bounds are the source box. The 0 before the error pointer is the value
         // for mask area left uncovered.
         return free_transform_mask(*s.doc, h, s.paint, {6, 6, 16, 16}, Interp::Bicubic, 0, e, 4, 5, 22, 14, 25);
       }},
      {"turn of the selected mask", true, "Rotate 90\u00b0 CW",
       [](RecordScene& s, History& h, std::string* e) { return transform_mask(*s.doc, h, s.paint, 3, 40, e); }},
      {"flip of a group's mask", false, "Flip Vertical",
       [](RecordScene& s, History& h, std::string* e) { return transform_mask(*s.doc, h, s.group, 1, 0, e); }},
  };
  return cases;
}

TEST(LayerTransforms, every_transform_is_one_step_undone_and_redone_exactly_at_both_depths) {
  for (int depth : {8, 16}) {
    for (const OperationCase& c : operation_cases()) {
      SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(depth) + " bits");
      RecordScene s(depth);
      // Cleared before the first state is taken, so that clearing it does not count as part of the
      // operation.
      if (!c.keep_selection) s.doc->selection = {};
      History history;
      const std::string before = DocumentState::of(*s.doc);
      std::string error;
      ASSERT_TRUE(c.run(s, history, &error)) << error;
      // An operation may touch pixels, mask and selection, but all of it has to form a single
      // step; otherwise one undo would leave the document half changed.
      ASSERT_EQ(history.steps.size(), 1u);
      EXPECT_EQ(history.undo_label(), c.label);
      const std::string after = DocumentState::of(*s.doc);
      // Without this an operation that did nothing would pass the undo and redo checks below.
      EXPECT_NE(after, before);
      std::string invalid;
      EXPECT_TRUE(s.doc->validate(&invalid)) << invalid;
      ASSERT_TRUE(history.undo(*s.doc));
      EXPECT_EQ(DocumentState::of(*s.doc), before);
      // Redo has to reach the same state as the first run, not merely a valid one.
      ASSERT_TRUE(history.redo(*s.doc));
      EXPECT_EQ(DocumentState::of(*s.doc), after);
    }
  }
}

TEST(LayerTransforms, results_do_not_depend_on_the_worker_count) {
  for (const OperationCase& c : operation_cases()) {
    SCOPED_TRACE(c.name);
    std::string states[2];
    for (int i = 0; i < 2; ++i) {
      // One worker against sixteen. The object is declared before the scene, so the budget holds
      // until the scene and its history are gone.
      Workers workers(i == 0 ? 1 : 16);
      RecordScene s(16);
      if (!c.keep_selection) s.doc->selection = {};
      History history;
      ASSERT_TRUE(c.run(s, history, nullptr));
      states[i] = DocumentState::of(*s.doc);
    }
    // The whole document state is compared, so a seam between bands in any plane or mask would
    // show, at 16 bits as well as in the 8-bit proxy.
    EXPECT_EQ(states[0], states[1]);
  }
}

TEST(LayerTransforms, mask_transforms_never_touch_the_layer_pixels) {
  for (std::int64_t kind = 0; kind < 5; ++kind) {
    RecordScene s;
    const PixelLayer& paint = *static_cast<PixelLayer*>(s.doc->layers.find(s.paint));
    // The snapshot holds samples but no positions, so the bounds are kept and compared separately.
    const std::vector<std::uint8_t> pixels = testing::snapshot(*s.doc);
    const IRect bounds = paint.bounds;
    History history;
    ASSERT_TRUE(transform_mask(*s.doc, history, s.paint, kind, 0, nullptr));
    // The first transform ran with the scene's selection. Clearing it makes the second one take
    // the whole mask, so both paths are covered for each kind.
    s.doc->selection = {};
    ASSERT_TRUE(free_transform_mask(*s.doc, history, s.paint, {6, 6, 16, 16}, Interp::Bicubic, 0, nullptr, 0, 0,
                                    30, 20, 40));
    EXPECT_EQ(testing::snapshot(*s.doc), pixels) << kind;
    EXPECT_EQ(paint.bounds, bounds);
  }
}

TEST(LayerTransforms, quarter_turns_and_flips_of_a_whole_layer_move_about_its_content) {
  auto doc = testing::layered_doc(Mode::RGB, 60, 60);
  PixelLayer* layer = testing::add_pixels(*doc, "A", {10, 20, 20, 50}, {1, 2, 3});
  testing::fill_pattern(*layer);
  const std::uint8_t corner = layer->planes[0].row(0)[0];
  History history;
  ASSERT_TRUE(transform_layer(*doc, history, layer->id, 3, {}, nullptr));
  // The layer is 10 rows by 30 columns around the centre (15, 35). Turned it is 30 by 10 about the
  // same point: rows 15 - 15 to 15 + 15 and columns 35 - 5 to 35 + 5.
  EXPECT_EQ(layer->bounds, (IRect{0, 30, 30, 40}));
  // The old top-left lands at the top-right after a clockwise turn.
  EXPECT_EQ(layer->planes[0].row(0)[9], corner);
  ASSERT_TRUE(history.undo(*doc));
  ASSERT_TRUE(transform_layer(*doc, history, layer->id, 0, {}, nullptr));
  EXPECT_EQ(layer->bounds, (IRect{10, 20, 20, 50}));
  // A flip keeps the bounds, and the first sample ends up in the last of the 30 columns.
  EXPECT_EQ(layer->planes[0].row(0)[29], corner);
  // A kind past the table changes nothing and records nothing.
  const std::size_t steps = history.steps.size();
  // An unknown kind returns true, so callers see a request with nothing to do and not an error.
  EXPECT_TRUE(transform_layer(*doc, history, layer->id, 7, {}, nullptr));
  EXPECT_EQ(history.steps.size(), steps);
}

TEST(LayerTransforms, refusals_leave_no_step) {
  RecordScene s;
  History history;
  // With a selection the flip of the Background would be allowed, so its refusal depends on this
  // line.
  s.doc->selection = {};
  struct Case {
    std::function<bool(std::string*)> run;
    const char* sentence;
  };
  const double nan = std::nan("");
  // Top-left and top-right are both at y 5, x 4, so the top edge has no width.
  const std::vector<double> degenerate_top = {5, 4, 5, 4, 25, 30, 25, 1};
  // Top-right and bottom-right coincide at y 5, x 20, so the right side has no height.
  const std::vector<double> flat_side = {5, 4, 5, 20, 5, 20, 25, 4};
  const std::vector<double> point = {5, 4, 5, 4, 5, 4, 5, 4};
  // 40000 columns are more than a plane's 30720. The shape itself is sound, so only the size check
  // can refuse it.
  const std::vector<double> huge = {0, 0, 0, 40000, 10, 40000, 10, 0};
  const std::vector<Case> cases = {
      {[&](std::string* e) { return perspective_corners(*s.doc, history, s.paint, 2, nullptr, Interp::Bicubic, {}, e); },
       "no corners"},
      {[&](std::string* e) {
         return perspective_corners(*s.doc, history, s.paint, 2, degenerate_top.data(), Interp::Bicubic, {}, e);
       },
       "degenerate corners (top edge has no width)"},
      {[&](std::string* e) {
         return perspective_corners(*s.doc, history, s.paint, 1, flat_side.data(), Interp::Bicubic, {}, e);
       },
       "degenerate corners (a side has no height)"},
      {[&](std::string* e) {
         return perspective_corners(*s.doc, history, s.paint, 3, point.data(), Interp::Bicubic, {}, e);
       },
       "degenerate corners (the handles enclose nothing)"},
      {[&](std::string* e) {
         return perspective_corners(*s.doc, history, s.paint, 3, huge.data(), Interp::Bicubic, {}, e);
       },
       "the result exceeds the size limits"},
      {[&](std::string* e) {
         // The corners are degenerate too, yet the message names the target: the layer's kind is
         // checked before the corners.
         return perspective_corners(*s.doc, history, s.smart, 3, point.data(), Interp::Bicubic, {}, e);
       },
       "the target is not a pixel layer"},
      {[&](std::string* e) {
         // A copy, because flat_side is shared with another case. Index 5 is the x of the
         // bottom-right corner.
         std::vector<double> corners = flat_side;
         corners[5] = std::numeric_limits<double>::infinity();
         return perspective_corners(*s.doc, history, s.paint, 3, corners.data(), Interp::Bicubic, {}, e);
       },
       "the corners are not numbers"},
      {[&](std::string* e) {
         return free_transform_layer(*s.doc, history, s.paint, {5, 4, 25, 20}, Interp::Bicubic, {}, e, nan, 0, 9, 9, 0);
       },
       "the transform is not a number"},
      {[&](std::string* e) {
         // The box runs from x = 3 to 3.5, half a pixel wide.
         return free_transform_layer(*s.doc, history, s.paint, {5, 4, 25, 20}, Interp::Bicubic, {}, e, 3, 3, 3.5, 9, 0);
       },
       "the box must be at least 1 x 1 px"},
      {[&](std::string* e) { return transform_layer(*s.doc, history, s.background, 0, {}, e); },
       "the Background cannot be transformed on its own \u2014 select an area first"},
      {[&](std::string* e) { return transform_mask(*s.doc, history, s.inner, 0, 0, e); },
       "the layer has no layer mask"},
      {[&](std::string* e) { return scale_layer(*s.doc, history, s.background, {0, 0, 9, 9}, Interp::Bicubic, e); },
       "the Background cannot be scaled"},
      {[&](std::string* e) { return scale_layer(*s.doc, history, s.paint, {0, 0, 0, 9}, Interp::Bicubic, e); },
       "the size must be at least 1 x 1 px"},
      {[&](std::string* e) { return scale_smart_object(*s.doc, history, s.paint, {0, 0, 9, 9}, e, 10, 10); },
       "the target is not a smart object"},
  };
  // All cases share one scene and history, so a single comparison at the end covers them all. A
  // refusal that left a change behind could also disturb the cases after it.
  const std::string before = DocumentState::of(*s.doc);
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(c.run(&error));
    EXPECT_EQ(error, c.sentence);
  }
  EXPECT_TRUE(history.steps.empty());
  EXPECT_EQ(DocumentState::of(*s.doc), before);
}

TEST(LayerTransforms, unchanged_boxes_record_nothing) {
  RecordScene s;
  s.doc->selection = {};
  History history;
  const PixelLayer& paint = *static_cast<PixelLayer*>(s.doc->layers.find(s.paint));
  // The box equals the layer's bounds, and 359.96 degrees is close enough to a full turn to count
  // as no turn at all.
  EXPECT_TRUE(free_transform_layer(*s.doc, history, s.paint, paint.bounds, Interp::Bicubic, {}, nullptr, 4, 5, 20,
                                   25, 359.96));
  EXPECT_TRUE(scale_layer(*s.doc, history, s.paint, paint.bounds, Interp::Bicubic, nullptr));
  // The rectangle is the smart object's present placement. As with the other calls here, true
  // means the request was met, not that a step was made.
  EXPECT_TRUE(scale_smart_object(*s.doc, history, s.smart, {4, 3, 14, 13}, nullptr, 20, 20));
  EXPECT_TRUE(free_transform_mask(*s.doc, history, s.paint, {6, 6, 16, 16}, Interp::Bicubic, 0, nullptr, 6, 6, 16,
                                  16, 0));
  EXPECT_TRUE(history.steps.empty());
}

TEST(CornerEffects, corners_on_the_source_rectangle_put_the_pixels_back) {
  for (std::int32_t kind : {0, 1, 2, 3}) {
    auto doc = testing::layered_doc(Mode::RGB, 40, 40);
    PixelLayer* layer = testing::add_pixels(*doc, "A", {4, 6, 30, 36}, {0, 0, 0});
    testing::fill_pattern(*layer);
    const std::vector<std::uint8_t> before = testing::snapshot(*doc);
    History history;
    const std::vector<double> corners = corners_of(layer->bounds);
    ASSERT_TRUE(perspective_corners(*doc, history, layer->id, kind, corners.data(), Interp::Bilinear, {}, nullptr));
    EXPECT_EQ(history.undo_label(), corner_effect_label(kind));
    // Even with bilinear sampling every sample must come back unchanged. A mapping half a pixel
    // off would blend neighbours and fail here.
    EXPECT_EQ(testing::snapshot(*doc), before) << kind;
  }
  // Numbers outside the table, on either side, give a placeholder and do not index past the
  // labels.
  EXPECT_STREQ(corner_effect_label(7), "?");
  EXPECT_STREQ(corner_effect_label(-1), "?");
}

TEST(CornerEffects, the_vacated_area_takes_the_fill_in_proportion_to_coverage) {
  auto doc = testing::layered_doc(Mode::Grayscale, 20, 20);
  PixelLayer* background = doc->background_layer();
  background->planes[0].fill(100);
  doc->selection.bounds = {0, 0, 10, 10};
  doc->selection.mask = Plane8::allocate(10, 10, 255);
  // The left five columns are about half selected, the right five fully, so one cut shows both
  // kinds of coverage.
  doc->selection.mask->fill_rect({0, 0, 10, 5}, 128);
  History history;
  // Moves the selected square to the bottom right, off the cut.
  const std::vector<double> corners = {10, 10, 10, 20, 20, 20, 20, 10};
  ASSERT_TRUE(perspective_corners(*doc, history, background->id, 3, corners.data(), Interp::Bilinear, {200},
                                  nullptr));
  EXPECT_EQ(background->planes[0].row(2)[7], 200);
  // A weighted mean with 127 added to round to nearest: 25600 + 12700 + 127 = 38427, and 38427 /
  // 255 gives 150.
  EXPECT_EQ(background->planes[0].row(2)[2], (128 * 200 + 127 * 100 + 127) / 255);
  // This pixel comes from (5, 7), ten up and ten left, in the fully selected half, so the old 100
  // arrives whole.
  EXPECT_EQ(background->planes[0].row(15)[17], 100);
  // The selection moves with its pixels, so a following operation works on the moved square.
  EXPECT_EQ(doc->selection.bounds, (IRect{10, 10, 20, 20}));
}

TEST(TransformBox, reference_points_stay_put_through_every_edit) {
  // Left 10, top 20, right 50, bottom 40: a box 40 x 20 around the centre (30, 30). References 0
  // to 8 run row by row from the top-left, and 9 gives the centre as 4 does.
  const TransformBox box{10, 20, 50, 40, 0};
  struct Case {
    std::int32_t reference;
    double angle;
    double x, y;  // the reference point of the box turned by `angle`
  };
  // For reference 0 at 90 degrees the offset from the centre, (-20, -10), turns clockwise to (10,
  // -20), which lands on (40, 10).
  const std::vector<Case> cases = {
      {0, 0, 10, 20}, {1, 0, 30, 20}, {2, 0, 50, 20}, {3, 0, 10, 30}, {4, 0, 30, 30},
      {5, 0, 50, 30}, {6, 0, 10, 40}, {7, 0, 30, 40}, {8, 0, 50, 40}, {9, 0, 30, 30},
      {0, 90, 40, 10}, {8, 90, 20, 50}, {2, 180, 10, 40}, {4, -45, 30, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.reference) + " at " + std::to_string(c.angle));
    TransformBox turned = box;
    turned.angle = c.angle;
    double x = 0, y = 0;
    transform_state(turned, c.reference, &x, &y);
    EXPECT_NEAR(x, c.x, 1e-9);
    EXPECT_NEAR(y, c.y, 1e-9);
    // The edits set a new width and height, then a zero width with a NaN height, then a new angle.
    // Since the box turns about its centre, a resize of a turned box has to shift it to hold the
    // reference still.
    for (const TransformBox& edited :
         {set_transform_field(turned, c.reference, 7, 90), set_transform_field(turned, c.reference, 0, NAN),
          rotate_box_about_reference(turned, c.reference, c.angle + 33)}) {
      double ex = 0, ey = 0;
      transform_state(edited, c.reference, &ex, &ey);
      EXPECT_NEAR(ex, c.x, 1e-9);
      EXPECT_NEAR(ey, c.y, 1e-9);
    }
    // NaN leaves that coordinate alone: only x moves to 3, y stays and the box keeps its width of
    // 40.
    const TransformBox moved = move_box_to_reference(turned, c.reference, 3, NAN);
    transform_state(moved, c.reference, &x, &y);
    EXPECT_NEAR(x, 3, 1e-9);
    EXPECT_NEAR(y, c.y, 1e-9);
    EXPECT_DOUBLE_EQ(moved.right - moved.left, 40);
  }
  // A width of 0 is raised to 1. Reference 0 holds the left edge, so the right one comes to 10 + 1
  // = 11.
  const TransformBox thin = set_transform_field(box, 0, 0, 20);
  EXPECT_DOUBLE_EQ(thin.left, 10);
  EXPECT_DOUBLE_EQ(thin.right, 11);
}

TEST(TransformBox, angles_normalise_and_dimensions_keep_proportions) {
  struct Case {
    double in, out;
  };
  // Results lie above -180 and up to 180 inclusive, so -180 becomes 180, -190 becomes 170 and 725
  // becomes 5. Values that are not finite become 0.
  for (const Case& c : {Case{180, 180}, Case{-180, 180}, Case{540, 180}, Case{-0.0, 0}, Case{INFINITY, 0},
                        Case{NAN, 0}, Case{-190, 170}, Case{725, 5}}) {
    const double a = normalize_transform_angle(c.in);
    EXPECT_DOUBLE_EQ(a, c.out) << c.in;
    // EXPECT_DOUBLE_EQ treats -0.0 and 0 as equal, so the sign needs its own check.
    EXPECT_FALSE(std::signbit(a) && a == 0) << c.in;
  }
  // With true the new value is a width and the height follows, 10 * 20 / 40 = 5. With false it is
  // a height and the width follows, 10 * 40 / 20 = 20.
  EXPECT_DOUBLE_EQ(constrained_dimension(true, 40, 20, 10), 5);
  EXPECT_DOUBLE_EQ(constrained_dimension(false, 40, 20, 10), 20);
  // An old width of zero has no proportion to keep, so the old height is returned. A NaN in the
  // next line but one likewise leaves the old width.
  EXPECT_DOUBLE_EQ(constrained_dimension(true, 0, 20, 10), 20);
  EXPECT_DOUBLE_EQ(constrained_dimension(false, 40, 20, NAN), 40);
}

TEST(TransformBox, a_mask_box_is_the_tight_rectangle_of_its_non_zero_bytes) {
  RecordScene s;
  EXPECT_EQ(transform_box_of(*s.doc, s.paint), (IRect{8, 8, 12, 14}));
  s.doc->layers.find(s.paint)->mask->plane.fill(0);
  s.doc->layers.find(s.paint)->mask->plane.row(0)[0] = 1;
  // The mask plane starts at document (6, 6), so its first byte alone gives a box of one pixel
  // there. The result is in document coordinates, not plane ones.
  EXPECT_EQ(transform_box_of(*s.doc, s.paint), (IRect{6, 6, 7, 7}));
  // A layer without a mask gives an empty rectangle.
  EXPECT_EQ(transform_box_of(*s.doc, s.inner), IRect{});
}

TEST(LayerScaling, a_same_size_box_elsewhere_records_only_the_move) {
  RecordScene s;
  History history;
  const std::vector<std::uint8_t> pixels = testing::snapshot(*s.doc);
  ASSERT_TRUE(scale_layer(*s.doc, history, s.inner, {12, 0, 32, 18}, Interp::Bicubic, nullptr));
  EXPECT_EQ(s.pixels(s.inner).bounds, (IRect{12, 0, 32, 18}));
  // Equal samples show that nothing was resampled: a box of the same size only changes the bounds,
  // and the step is marked as a pure translation.
  EXPECT_EQ(testing::snapshot(*s.doc), pixels);
  EXPECT_TRUE(history.steps.back()->pure_translation());
  // A linked mask goes along by the same offset, an unlinked one stays.
  ASSERT_TRUE(scale_layer(*s.doc, history, s.paint, {7, 9, 27, 25}, Interp::Bicubic, nullptr));
  // The layer went from (5, 4) to (7, 9), so the mask goes from (6, 6) to (8, 11), two down and
  // five right.
  EXPECT_EQ(s.layer(s.paint).mask->bounds, (IRect{8, 11, 18, 21}));
  s.layer(s.paint).mask->linked = false;
  // This box has a new size, so the pixels are resampled. The mask, now unlinked, must neither
  // move nor scale.
  ASSERT_TRUE(scale_layer(*s.doc, history, s.paint, {0, 0, 40, 30}, Interp::Bicubic, nullptr));
  EXPECT_EQ(s.layer(s.paint).mask->bounds, (IRect{8, 11, 18, 21}));
  EXPECT_EQ(s.pixels(s.paint).planes[0].rows, 40);
}

}  // namespace
}  // namespace photodoc::geometry_ops
