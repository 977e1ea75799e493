/*
 * Checks the functions that feather, border, grow, shrink, invert and shift a selection, without a
 * document or a history. Translation returns a new selection; the others change theirs in place
 * and return false with a message when they refuse. Results are cut to the canvas passed in, and
 * an area whose coverage nowhere reaches 128 comes out empty. Coverage is read back with
 * selection_value_at, which takes the row before the column.
 */
#include "raster-engine/selection/selection_modifiers.h"

#include <gtest/gtest.h>

#include <array>
#include <utility>
#include <vector>

#include "raster-engine/selection/selection_state.h"
#include "raster-engine/tests/layer_fixtures.h"

namespace photodoc {
namespace {

// Top, left, bottom, right: 40 rows by 50 columns. The sides differ, so mixing up rows and columns
// shows in the results.
const IRect kCanvas{0, 0, 40, 50};

// Sets bounds but no mask, the form that stands for a fully covered rectangle.
Selection rect(const IRect& r) {
  Selection s;
  s.bounds = r;
  return s;
}

TEST(FeatherTenths, quantises_to_tenths_up_to_250_pixels) {
  // Negative radii count as 0 and the top is capped at 2500. In between the value rounds to the
  // nearest tenth: 0.04 is 0.4 tenths and gives 0, while 1.25 is 12.5 tenths and gives 13.
  const std::pair<float, std::int32_t> cases[] = {{0.0f, 0},   {-3.0f, 0},    {0.04f, 0},  {0.05f, 1},
                                                  {1.25f, 13}, {250.0f, 2500}, {1000.0f, 2500}};
  for (const auto& [radius, tenths] : cases) EXPECT_EQ(feather_tenths(radius), tenths) << radius;
}

TEST(FeatherSelection, softens_the_edge_inside_the_canvas_only) {
  Selection s = rect({10, 10, 30, 40});
  s.hidden = true;
  ASSERT_TRUE(feather_selection(s, kCanvas, nullptr, 3.0f));
  EXPECT_TRUE(s.hidden);
  ASSERT_TRUE(s.mask);
  EXPECT_EQ(selection_value_at(s, 20, 25), 255);
  // The pixels either side of the edge: 255·Φ(±0.5 / 3).
  EXPECT_NEAR(selection_value_at(s, 20, 10), 144, 1);
  // Φ(0.5 / 3) is about 0.566, which gives 144 for the inner pixel. The outer one gets the rest of
  // 255, about 111.
  EXPECT_NEAR(selection_value_at(s, 20, 9), 111, 1);
  // The centre of row 8 lies 1.5 pixels outside the edge, so the same formula gives 255·Φ(-0.5),
  // about 79: softened, but below the 128 that counts as selected.
  EXPECT_GT(selection_value_at(s, 20, 8), 0);
  EXPECT_LT(selection_value_at(s, 20, 8), 128);
  // Three sides lie on the canvas border, so only the right side at column 20 has an edge to
  // soften. The corner pixel is about four radii away from it and keeps full coverage.
  Selection edge = rect({0, 0, 40, 20});
  ASSERT_TRUE(feather_selection(edge, kCanvas, nullptr, 5.0f));
  EXPECT_EQ(edge.bounds.top, 0);
  EXPECT_EQ(edge.bounds.left, 0);
  EXPECT_EQ(selection_value_at(edge, 0, 0), 255);  // edges replicate at the canvas
}

TEST(FeatherSelection, tiny_radii_only_clip_and_large_ones_can_empty) {
  // A radius of 0.04 rounds to 0 tenths, so no blur runs and no mask is made. Only the part above
  // and left of the canvas is cut off.
  Selection s = rect({-5, -5, 3, 3});
  ASSERT_TRUE(feather_selection(s, kCanvas, nullptr, 0.04f));
  EXPECT_EQ(s.bounds, (IRect{0, 0, 3, 3}));
  EXPECT_FALSE(s.mask);
  // Spread with radius 20, a single pixel peaks at about 255 / (2π·400), or 0.1, far below 128.
  // The call still succeeds, with an empty result.
  Selection dot = rect({20, 20, 21, 21});
  ASSERT_TRUE(feather_selection(dot, kCanvas, nullptr, 20.0f));
  EXPECT_TRUE(dot.bounds.empty());
  // Both radii end at the cap of 2500 tenths, so the two results must be equal.
  Selection a = rect({10, 10, 20, 20}), b = rect({10, 10, 20, 20});
  ASSERT_TRUE(feather_selection(a, kCanvas, nullptr, 250.0f));
  ASSERT_TRUE(feather_selection(b, kCanvas, nullptr, 1000.0f));
  EXPECT_TRUE(selections_equal(a, b));
  std::string error;
  Selection none;
  EXPECT_FALSE(feather_selection(none, kCanvas, &error, 2.0f));
  EXPECT_EQ(error, "feather: no selection");
}

TEST(BorderSelection, makes_a_band_around_the_edge) {
  // Width 10: c = 10, k = 26, so the band falls by 26 a step.
  Selection s = rect({5, 5, 35, 45});
  ASSERT_TRUE(border_selection(s, 10, kCanvas, nullptr));
  EXPECT_EQ(selection_value_at(s, 5, 20), 255);  // edge pixel inside
  EXPECT_EQ(selection_value_at(s, 4, 20), 255);  // even width: outside too
  // Row 9 is four steps in from the edge row 5, so it has lost 4 · 26 = 104 and stands at 151.
  EXPECT_EQ(selection_value_at(s, 9, 20), 255 - 4 * 26);
  // The nearest edge row, 34, is 14 steps away. 14 · 26 = 364 is more than 255, so the band has
  // run out.
  EXPECT_EQ(selection_value_at(s, 20, 25), 0);  // deep inside
  Selection odd = rect({5, 5, 35, 45});
  ASSERT_TRUE(border_selection(odd, 9, kCanvas, nullptr));
  EXPECT_EQ(selection_value_at(odd, 5, 20), 255);
  EXPECT_EQ(selection_value_at(odd, 4, 20), 255 - 26);  // odd: seeded inside only
  // A width below 1 is refused before the selection is touched, so the bounds must come back
  // unchanged.
  for (std::int32_t width : {0, -3}) {
    std::string error;
    Selection t = rect({1, 1, 5, 5});
    EXPECT_FALSE(border_selection(t, width, kCanvas, &error));
    EXPECT_EQ(error, "border: width must be ≥ 1");
    EXPECT_EQ(t.bounds, (IRect{1, 1, 5, 5}));
  }
}

// Distance decides which pixels are reached. Growing {10, 10, 20, 20} by 3 leaves out (7, 7),
// which is 3·√2 or 4.24 from the corner pixel (10, 10), but takes in (8, 8) at 2.83.
TEST(ModifySelection, expand_and_contract_move_the_edge_by_a_euclidean_width) {
  struct Case {
    const char* what;
    IRect start;
    std::int32_t width;
    bool grow;
    IRect bounds;
    std::vector<std::pair<std::array<std::int32_t, 2>, int>> values;  // (row, col) and its coverage
  } cases[] = {
      {"expand: sides by the width, corners rounded", {10, 10, 20, 20}, 3, true, {7, 7, 23, 23},
       {{{7, 15}, 255}, {{22, 15}, 255}, {{15, 7}, 255}, {{7, 7}, 0}, {{8, 8}, 255}, {{6, 15}, 0}}},
      {"contract: the edge moves in", {10, 10, 20, 20}, 2, false, {12, 12, 18, 18},
       {{{12, 12}, 255}, {{11, 15}, 0}, {{17, 17}, 255}}},
      {"contract keeps the canvas's edge", {0, 0, 10, 10}, 2, false, {0, 0, 8, 8}, {{{0, 0}, 255}, {{8, 3}, 0}}},
      {"expand stops at the canvas", {0, 45, 5, 50}, 4, true, {0, 41, 9, 50}, {{{0, 49}, 255}, {{8, 47}, 255}}},
      {"contract past the middle empties", {10, 10, 14, 14}, 2, false, {}, {}},
  };
  // Only edges inside the canvas move when contracting: {0, 0, 10, 10} less 2 becomes {0, 0, 8,
  // 8}. A 4 by 4 square loses 2 from each side and ends empty, which counts as success and not as
  // a refusal.
  for (const Case& c : cases) {
    Selection s = rect(c.start);
    s.hidden = true;
    ASSERT_TRUE(modify_selection(s, c.width, c.grow, kCanvas, nullptr)) << c.what;
    EXPECT_EQ(s.bounds, c.bounds) << c.what;
    EXPECT_TRUE(s.hidden) << c.what << ": the outline stays hidden";
    for (const auto& [at, value] : c.values) {
      EXPECT_EQ(selection_value_at(s, at[0], at[1]), value) << c.what << " " << at[0] << "," << at[1];
    }
  }
  // Widths past one kernel pass add up along the axes.
  const IRect big{0, 0, 300, 300};
  // One pixel grown by 120 reaches from 150 - 120 = 30 to 151 + 120 = 271, the far edge being
  // exclusive. The two values checked lie at the ends of the axes, where the full width must be
  // reached.
  Selection dot = rect({150, 150, 151, 151});
  ASSERT_TRUE(modify_selection(dot, 120, true, big, nullptr));
  EXPECT_EQ(dot.bounds, (IRect{30, 30, 271, 271}));
  EXPECT_EQ(selection_value_at(dot, 30, 150), 255);
  EXPECT_EQ(selection_value_at(dot, 150, 270), 255);
  for (std::int32_t width : {0, -1, 501}) {
    std::string error;
    Selection t = rect({1, 1, 5, 5});
    EXPECT_FALSE(modify_selection(t, width, true, kCanvas, &error));
    EXPECT_EQ(error, "modify: width must be 1…500");
    EXPECT_EQ(t.bounds, (IRect{1, 1, 5, 5}));
  }
  std::string error;
  Selection none;
  EXPECT_FALSE(modify_selection(none, 2, false, kCanvas, &error));
  EXPECT_EQ(error, "modify: no selection");
}

TEST(InvertSelection, swaps_selected_and_unselected_over_the_canvas) {
  Selection none;
  // With nothing selected, the inverse is the whole canvas as a plain rectangle, and inverting
  // again leads back to an empty selection.
  ASSERT_TRUE(invert_selection(none, kCanvas, nullptr));
  EXPECT_EQ(none.bounds, kCanvas);
  EXPECT_FALSE(none.mask);
  ASSERT_TRUE(invert_selection(none, kCanvas, nullptr));
  EXPECT_TRUE(none.bounds.empty());
  Selection soft = rect(kCanvas);
  soft.mask = Plane8::allocate(40, 50, 200);
  // Each value is taken from 255, so the uniform 200 turns into 55.
  ASSERT_TRUE(invert_selection(soft, kCanvas, nullptr));
  EXPECT_TRUE(soft.bounds.empty());  // 55 never reaches 128
  // The left ten columns are selected over the full height, so what remains is again a single
  // rectangle, columns 10 to 50.
  Selection hole = rect({0, 0, 40, 10});
  ASSERT_TRUE(invert_selection(hole, kCanvas, nullptr));
  EXPECT_EQ(hole.bounds, (IRect{0, 10, 40, 50}));
  std::string error;
  EXPECT_FALSE(invert_selection(hole, IRect{}, &error));
  EXPECT_EQ(error, "inverse: empty canvas");
}

TEST(TranslateSelection, cuts_what_leaves_the_canvas) {
  const Selection s = rect({0, 0, 10, 10});
  // The first offset moves rows and the second columns. Rows 0 to 10 become -5 to 5 and are cut to
  // 0 to 5.
  EXPECT_EQ(translate_selection(s, -5, 0, kCanvas, nullptr).bounds, (IRect{0, 0, 5, 10}));
  EXPECT_TRUE(translate_selection(s, 40, 0, kCanvas, nullptr).bounds.empty());
  // This is the largest signed 32-bit value. Adding the right edge of 10 does not fit in 32 bits,
  // and the sum must not wrap round to a place on the canvas.
  EXPECT_TRUE(translate_selection(s, 0, 2147483647, kCanvas, nullptr).bounds.empty());
  Selection soft = rect({0, 0, 2, 2});
  soft.mask = Plane8::allocate(2, 2, 200);
  // The mask has to travel with the bounds: its last pixel (1, 1) moves 3 rows down and 4 columns
  // right to (4, 5).
  const Selection moved = translate_selection(soft, 3, 4, kCanvas, nullptr);
  EXPECT_EQ(moved.bounds, (IRect{3, 4, 5, 6}));
  EXPECT_EQ(selection_value_at(moved, 4, 5), 200);
}

}  // namespace
}  // namespace photodoc
