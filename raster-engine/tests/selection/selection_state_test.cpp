/*
 * Checks how a selection, a rectangle of bounds with an optional byte mask, is normalised,
 * queried, compared, clipped, written to a plane and combined. The helpers build the inputs: rect
 * gives bounds alone, which read as 255 throughout, and masked lays a uniform mask over them.
 * Rectangles list top, left, bottom, right, with the last two exclusive.
 */
#include "raster-engine/selection/selection_state.h"

#include <gtest/gtest.h>

#include <cstring>

#include "raster-engine/tests/layer_fixtures.h"

namespace photodoc {
namespace {

using testing::at;

Plane8 plane_of(std::int32_t rows, std::int32_t cols, std::uint8_t fill) { return Plane8::allocate(rows, cols, fill); }

Selection rect(const IRect& r) {
  Selection s;
  s.bounds = r;
  return s;
}

// The mask's size has to match the bounds, and its row 0 is document row r.top.
Selection masked(const IRect& r, std::uint8_t value) {
  Selection s = rect(r);
  s.mask = plane_of(r.height(), r.width(), value);
  return s;
}

// Pixels are plane positions, and the result adds the offset of row 10 and column 20, so (2, 3)
// becomes {12, 23, 13, 24}. At least one byte must reach 128 for anything to be selected; once one
// does, even a byte of 1 widens the bounds. A block of 255 throughout comes back as bounds without
// a mask.
TEST(NormalizeMaskRegion, finds_tight_bounds_and_drops_full_masks) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::pair<int, int>, std::uint8_t>> pixels;
    IRect bounds;
    bool mask;
  };
  const Case cases[] = {
      {"all below 128", {{{2, 2}, 127}, {{3, 3}, 100}}, {}, false},
      {"one pixel of 128", {{{2, 3}, 128}}, {12, 23, 13, 24}, true},
      {"a full block", {{{1, 1}, 255}, {{1, 2}, 255}, {{2, 1}, 255}, {{2, 2}, 255}}, {11, 21, 13, 23}, false},
      {"faint pixels widen the bounds", {{{1, 1}, 255}, {{4, 5}, 1}}, {11, 21, 15, 26}, true},
  };
  for (const Case& c : cases) {
    Plane8 plane = plane_of(6, 7, 0);
    for (const auto& [p, v] : c.pixels) plane.row(p.first)[p.second] = v;
    const Selection s = normalize_mask_region(plane, 10, 20, {0, 0, 6, 7});
    EXPECT_EQ(s.bounds, c.bounds) << c.what;
    EXPECT_EQ(s.mask.has_value(), c.mask) << c.what;
    if (c.mask) EXPECT_EQ(s.mask->rows, c.bounds.height());
  }
}

// 600 rows run in bands on the worker pool; the result is the same bytes.
TEST(NormalizeMaskRegion, a_region_normalised_in_bands_keeps_every_byte) {
  Plane8 plane = plane_of(600, 50, 0);
  for (std::int32_t r = 0; r < 600; ++r)
    for (std::int32_t c = 0; c < 50; ++c) plane.row(r)[c] = static_cast<std::uint8_t>((r * 3 + c) % 7 == 0 ? 200 : 0);
  plane.row(599)[49] = 0;
  plane.row(599)[48] = 1;
  const Selection s = normalize_mask_region(plane, 0, 0, {0, 0, 600, 50});
  ASSERT_EQ(s.bounds, (IRect{0, 0, 600, 50}));
  ASSERT_TRUE(s.mask);
  for (std::int32_t r = 0; r < 600; ++r)
    ASSERT_EQ(std::memcmp(s.mask->row(r), plane.row(r), 50), 0) << r;
  // Column 49 holds 200 in other rows, such as row 0 where 49 % 7 is 0, so the right edge stays at
  // 50 without the faint byte.
  plane.row(599)[48] = 0;
  EXPECT_EQ(normalize_mask_region(plane, 0, 0, {0, 0, 600, 50}).bounds.right, 50);
}

TEST(SelectionQueries, read_coverage_inside_and_nothing_off_the_canvas) {
  auto doc = testing::layered_doc(Mode::RGB, 10, 10);
  // The mask starts two rows above the canvas. The document's query cuts at the canvas and reads 0
  // at (-1, 4); the free function knows only the selection and reads 90.
  doc->selection = masked({-2, 3, 4, 6}, 90);
  EXPECT_EQ(doc->selection_value_at(-1, 4), 0);
  EXPECT_EQ(selection_value_at(doc->selection, -1, 4), 90);
  EXPECT_EQ(doc->selection_value_at(0, 10), 0);
  EXPECT_EQ(doc->selection_value_at(3, 5), 90);
  EXPECT_EQ(doc->selection_value_at(3, 6), 0);
  EXPECT_EQ(selection_view(doc->selection).mask, &*doc->selection.mask);
  EXPECT_EQ(selection_view(Selection{}).bounds, IRect{});
  // An empty selection counts as covering the rectangle. A non-empty one must cover it fully: one
  // row past the bounds, or a byte of 254, is enough to fail.
  EXPECT_TRUE(selection_covers(Selection{}, {0, 0, 5, 5}));
  EXPECT_TRUE(selection_covers(rect({0, 0, 5, 5}), {1, 1, 5, 5}));
  EXPECT_FALSE(selection_covers(rect({0, 0, 5, 5}), {1, 1, 6, 5}));
  EXPECT_FALSE(selection_covers(masked({0, 0, 5, 5}, 254), {1, 1, 2, 2}));
}

TEST(SelectionsEqual, compares_coverage_not_the_hidden_flag) {
  Selection a = rect({0, 0, 3, 3});
  Selection b = rect({0, 0, 3, 3});
  b.hidden = true;
  EXPECT_TRUE(selections_equal(a, b));
  // A full mask and no mask read alike but compare unequal, so a mask of 255 throughout has to be
  // dropped before two selections are compared.
  EXPECT_FALSE(selections_equal(a, masked({0, 0, 3, 3}, 255)));
  EXPECT_TRUE(selections_equal(masked({0, 0, 3, 3}, 7), masked({0, 0, 3, 3}, 7)));
  EXPECT_FALSE(selections_equal(masked({0, 0, 3, 3}, 7), masked({0, 0, 3, 3}, 8)));
  EXPECT_TRUE(selections_equal(Selection{}, rect({5, 5, 5, 9})));
  EXPECT_FALSE(selections_equal(Selection{}, a));
}

TEST(ClipSelection, cuts_to_the_clip_and_keeps_hidden) {
  Selection s = masked({-5, -5, 5, 5}, 255);
  s.mask->row(9)[9] = 100;  // document pixel (4, 4)
  s.hidden = true;
  const Selection clipped = clip_selection(s.clone(), {0, 0, 10, 10});
  EXPECT_EQ(clipped.bounds, (IRect{0, 0, 5, 5}));
  ASSERT_TRUE(clipped.mask);
  EXPECT_EQ(at(*clipped.mask, 4, 4), 100);
  EXPECT_TRUE(clipped.hidden);
  // Row 3 of a mask with 3 rows would lie past its end, so a size mismatch gives an empty
  // selection.
  Selection wrong = rect({0, 0, 4, 4});
  wrong.mask = plane_of(3, 4, 255);
  EXPECT_TRUE(clip_selection(std::move(wrong), {0, 0, 10, 10}).bounds.empty());
  EXPECT_TRUE(clip_selection(rect({20, 20, 30, 30}), {0, 0, 10, 10}).bounds.empty());
}

TEST(SelectionToPlane, writes_canvas_coverage) {
  Plane8 out;
  ASSERT_TRUE(selection_to_plane(masked({-1, 2, 2, 4}, 60), 4, 5, out));
  EXPECT_EQ(at(out, 0, 2), 60);
  EXPECT_EQ(at(out, 1, 3), 60);
  EXPECT_EQ(at(out, 2, 2), 0);
  EXPECT_EQ(at(out, 0, 4), 0);
  const Selection back = selection_from_plane(out, 0, 0, {0, 0, 4, 5});
  EXPECT_TRUE(back.bounds.empty());  // 60 never reaches 128
}

// The four combine modes over small rectangles on a 10 x 10 canvas.
TEST(CombineSelections, combines_four_ways) {
  const IRect canvas{0, 0, 10, 10};
  const Selection current = rect({0, 0, 4, 6});
  // The two overlap in {2, 3, 4, 6}. Add spans both, yet the corners (0, 8) and (7, 0) belong to
  // neither and stay 0. Subtract clears the overlap but keeps its bounds, because column 5
  // survives in rows 0 and 1 and row 3 in columns 0 to 2.
  const Selection region = rect({2, 3, 8, 9});
  struct Case {
    CombineMode mode;
    IRect bounds;
    std::vector<std::pair<int, int>> in, out;
  };
  const Case cases[] = {
      {CombineMode::Replace, {2, 3, 8, 9}, {{2, 3}, {7, 8}}, {{0, 0}}},
      {CombineMode::Add, {0, 0, 8, 9}, {{0, 0}, {7, 8}, {3, 5}}, {{0, 8}, {7, 0}}},
      {CombineMode::Subtract, {0, 0, 4, 6}, {{0, 0}, {1, 5}, {3, 2}}, {{2, 3}, {3, 5}}},
      {CombineMode::Intersect, {2, 3, 4, 6}, {{2, 3}, {3, 5}}, {{0, 0}}},
  };
  for (const Case& c : cases) {
    const Selection s = combine_selections(current, region, c.mode, canvas);
    const char* name = selection_ops::combine_mode_name(static_cast<std::int32_t>(c.mode));
    EXPECT_EQ(s.bounds, c.bounds) << name;
    for (auto [r, col] : c.in) EXPECT_EQ(selection_value_at(s, r, col), 255) << name << " " << r << "," << col;
    for (auto [r, col] : c.out) EXPECT_EQ(selection_value_at(s, r, col), 0) << name << " " << r << "," << col;
  }
  EXPECT_STREQ(selection_ops::combine_mode_name(9), "Replace");
}

// Adding or subtracting nothing leaves the current selection as it was, while intersecting with
// nothing empties it.
TEST(CombineSelections, handles_empty_sides_and_keeps_the_current_hidden_flag) {
  const IRect canvas{0, 0, 10, 10};
  Selection current = rect({1, 1, 5, 5});
  current.hidden = true;
  EXPECT_TRUE(combine_selections(current, current, CombineMode::Subtract, canvas).bounds.empty());
  EXPECT_EQ(combine_selections(current, Selection{}, CombineMode::Add, canvas).bounds, current.bounds);
  EXPECT_EQ(combine_selections(current, Selection{}, CombineMode::Subtract, canvas).bounds, current.bounds);
  EXPECT_TRUE(combine_selections(current, Selection{}, CombineMode::Intersect, canvas).bounds.empty());
  EXPECT_TRUE(combine_selections(current, rect({7, 7, 9, 9}), CombineMode::Intersect, canvas).bounds.empty());
  EXPECT_TRUE(combine_selections(current, rect({20, 20, 30, 30}), CombineMode::Replace, canvas).bounds.empty());
  EXPECT_EQ(combine_selections(Selection{}, rect({2, 2, 3, 3}), CombineMode::Add, canvas).bounds, (IRect{2, 2, 3, 3}));
  Selection region = rect({0, 0, 2, 2});
  region.hidden = false;
  EXPECT_TRUE(combine_selections(current, region, CombineMode::Add, canvas).hidden);
  // Soft coverage combines per byte.
  const Selection soft = combine_selections(masked({0, 0, 2, 2}, 200), masked({0, 0, 2, 2}, 100),
                                            CombineMode::Subtract, canvas);
  // The result is the smaller of 200 and 255 - 100 = 155; a plain difference would give 100.
  EXPECT_EQ(selection_value_at(soft, 0, 0), 155);
}

}  // namespace
}  // namespace photodoc
