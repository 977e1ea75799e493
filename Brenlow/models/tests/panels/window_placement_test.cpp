// Placement maths of dialogs and palettes, in the design's bottom-left,
// y-up screen space.
#include "Brenlow/models/placement/window_placement.h"

#include <gtest/gtest.h>

#include <span>
#include <vector>

#include "Brenlow/models/placement/content_fitting.h"

namespace brenlow {

namespace {

// Halves go away from zero on both sides: (1001 - 200) / 2 = 400.5 becomes 401, while -1001 +
// 400.5 = -600.5 becomes -601. A window taller than the screen gets y = 800 - 900 = -100, which
// puts its top edge at the screen's top and lets the bottom hang off.
TEST(WindowPlacement, centring_rounds_halves_away_from_zero_and_keeps_the_top_on_screen) {
  struct Case {
    const char* name;
    WexoRect frame, visible;
    skiabridge::WexoPoint origin;
  } cases[] = {
      {"plain", {0, 0, 200, 100}, {0, 0, 1000, 800}, {400, 350}},
      {"halves up", {0, 0, 200, 100}, {0, 0, 1001, 801}, {401, 351}},
      {"negative halves away from zero", {0, 0, 200, 100}, {-1001, -801, 1001, 801}, {-601, -451}},
      {"taller than the screen: top at the top", {0, 0, 200, 900}, {0, 0, 1000, 800}, {400, -100}},
      {"wider than the screen: left edge", {0, 0, 1200, 100}, {0, 0, 1000, 800}, {0, 350}},
      {"second screen with a dock", {0, 0, 300, 200}, {1440, 60, 1920, 1000}, {2250, 460}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(centered_origin(c.frame, c.visible), c.origin);
  }
}

// One step goes 26 right and 26 down, and down means a smaller y. Step 2 is 400 + 52 and 350 - 52.
// Step 30 would reach 1180 and -430, so it is held at 1000 - 200 = 800 and at 0.
TEST(WindowPlacement, standalone_windows_cascade_26_points_per_step_inside_the_screen) {
  const WexoRect visible{0, 0, 1000, 800};
  const WexoRect centred{400, 350, 200, 100};
  struct Case {
    int n;
    skiabridge::WexoPoint origin;
  } cases[] = {{0, {400, 350}}, {1, {426, 324}}, {2, {452, 298}}, {30, {800, 0}}};
  for (const Case& c : cases) EXPECT_EQ(cascaded_origin(centred, visible, c.n), c.origin) << c.n;
}

// The first case has 100 points of width on the first screen and 200 on the second. With 100 on
// both, the earlier screen in the list wins. Touching an edge covers no area, so no index comes
// back.
TEST(WindowPlacement, the_screen_of_a_frame_is_the_one_it_covers_most) {
  const std::vector<WexoRect> screens{{0, 0, 1000, 800}, {1000, 0, 1000, 800}};
  struct Case {
    const char* name;
    WexoRect frame;
    std::optional<std::size_t> screen;
  } cases[] = {
      {"mostly on the second", {900, 100, 300, 300}, 1},
      {"equal halves: the first", {900, 100, 200, 300}, 0},
      {"touching only an edge", {2000, 0, 100, 100}, std::nullopt},
      {"off every screen", {-500, -500, 100, 100}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(screen_index_for_frame(c.frame, screens), c.screen) << c.name;
}

// Shares are added over the screens: 210 and 90 of 300 points make 100 percent, though neither
// part belongs to the same screen. Starting at -117 leaves 183 of 300, or 61 percent. Size counts
// as well, since a frame 10 wide fails while lying fully on a screen.
TEST(WindowPlacement, a_frame_is_usable_with_60_percent_on_the_screens_together) {
  const std::vector<WexoRect> screens{{0, 0, 1000, 800}, {1000, 0, 1000, 800}};
  struct Case {
    const char* name;
    WexoRect frame;
    bool usable;
  } cases[] = {
      {"70 % on one, 30 % on the other", {790, 100, 300, 400}, true},
      {"12 × 12 fully on", {10, 10, 12, 12}, true},
      {"10 wide", {10, 10, 10, 500}, false},
      {"half off the left", {-150, 100, 300, 400}, false},
      {"61 % on", {-117, 100, 300, 400}, true},
  };
  for (const Case& c : cases) EXPECT_EQ(frame_is_mostly_on_screen(c.frame, screens), c.usable) << c.name;
}

// The inset is 8 on each side. A left edge at -4 moves 12 to reach 8. At 7.6 the origin is still
// corrected to 8, but a shift of 0.4 is not reported as a move. A palette of 2000 on a height of
// 1200 keeps its top 8 below the screen's top: 1200 - 8 - 2000 = -808.
TEST(WindowPlacement, palettes_are_pulled_8_points_inside_and_pinned_when_too_large) {
  struct Case {
    const char* name;
    WexoRect frame, visible;
    skiabridge::WexoPoint origin;
    bool moved, pinned;
  } cases[] = {
      {"4 points past the left edge moves 12 right", {-4, 100, 200, 300}, {0, 0, 1440, 900}, {8, 100}, true, false},
      {"0.4 points past the inset stays", {7.6, 100, 200, 300}, {0, 0, 1440, 900}, {8, 100}, false, false},
      {"2000 high on 1200: top 8 below the top", {100, 0, 200, 2000}, {0, 0, 1920, 1200}, {100, -808}, true, true},
      {"wider than the screen: left inset", {300, 100, 2000, 300}, {0, 0, 1920, 1200}, {8, 100}, true, true},
      {"above the top comes down", {100, 1000, 200, 300}, {0, 0, 1920, 1200}, {100, 892}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WexoKeptOnScreen kept = keep_on_screen(c.frame, c.visible);
    EXPECT_EQ(kept.origin, c.origin);
    EXPECT_EQ(kept.moved, c.moved);
    EXPECT_EQ(kept.pinned, c.pinned);
  }
}

// An empty result means the palette may stay where it was dropped. The far right limit is 1000 +
// 16 - 200 = 816. The top has no such allowance, so a height of 300 ends at y = 500. A palette
// wider than 1032 cannot meet both side limits and takes the left one.
TEST(WindowPlacement, a_dragged_palette_may_hang_16_points_off_three_edges_but_not_the_top) {
  const WexoRect v{0, 0, 1000, 800};
  struct Case {
    const char* name;
    WexoRect frame;
    std::optional<skiabridge::WexoPoint> origin;
  } cases[] = {
      {"inside stays", {100, 100, 200, 300}, std::nullopt},
      {"above the top comes down", {100, 700, 200, 300}, skiabridge::WexoPoint{100, 500}},
      {"far left keeps 16 past", {-400, 100, 200, 300}, skiabridge::WexoPoint{-16, 100}},
      {"far right keeps 16 past", {990, 100, 200, 300}, skiabridge::WexoPoint{816, 100}},
      {"below keeps 16 past", {100, -200, 200, 300}, skiabridge::WexoPoint{100, -16}},
      {"wider than the screen plus 32", {300, 100, 1100, 300}, skiabridge::WexoPoint{-16, 100}},
  };
  for (const Case& c : cases) EXPECT_EQ(kept_dragged_panel_origin(c.frame, v), c.origin) << c.name;
}

TEST(WindowPlacement, overlap_is_measured_against_the_smaller_frame) {
  const WexoRect a{0, 0, 100, 100};
  const std::vector<WexoRect> none;
  // The three give 0.5, 1.0 and 0, because the last one touches the edge without covering
  // anything. The largest counts, and the small frame reaches 1.0 as its own area is the divisor.
  const std::vector<WexoRect> others{{50, 0, 100, 100}, {0, 0, 10, 10}, {100, 0, 10, 10}};
  EXPECT_EQ(max_overlap_ratio(a, none), 0);
  EXPECT_EQ(max_overlap_ratio(a, others), 1.0);  // the small one lies inside
  const std::vector<WexoRect> half{{50, 0, 100, 100}};
  EXPECT_EQ(max_overlap_ratio(a, half), 0.5);
}

TEST(WindowPlacement, a_free_place_is_the_nearest_that_covers_no_other_window) {
  const WexoRect screen{0, 0, 1600, 1000};
  const std::vector<WexoRect> tools{{16, 700, 80, 284}};
  const std::vector<WexoRect> middle{{700, 400, 200, 200}};
  const std::vector<WexoRect> everywhere{{0, 0, 1600, 1000}};
  struct Case {
    const char* name;
    skiabridge::WexoPoint near;
    // A view and not a copy, so the vectors above must outlive the table.
    std::span<const WexoRect> others;
    skiabridge::WexoPoint origin;
  } cases[] = {
      {"centred when free", {800, 500}, tools, {480, 320}},
      {"not over the palette near the corner", {100, 800}, tools, {96, 616}},
      {"below a palette in the middle", {800, 500}, middle, {480, 40}},
      {"no free place: the nearest of the least covered", {800, 500}, everywhere, {480, 320}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const skiabridge::WexoPoint at = free_place_origin({640, 360}, screen, c.near, c.others);
    EXPECT_EQ(at, c.origin);
    const WexoRect placed{at.x, at.y, 640, 360};
    // The cut equals the frame only when the whole frame lies inside the 16-point margin, so this
    // holds for the crowded case too.
    EXPECT_EQ(placed.intersection(screen.inset(16, 16)), placed);
  }
}

TEST(WindowPlacement, new_palettes_go_16_points_in_from_their_edge) {
  const WexoRect visible{0, 0, 1440, 900};
  const WexoSize size{200, 300};
  struct Case {
    const char* name;
    std::optional<WexoRect> document;
    WexoPaletteEdge edge;
    skiabridge::WexoPoint origin;
  } cases[] = {
      {"top left of the screen", std::nullopt, WexoPaletteEdge::topLeft, {16, 584}},
      {"top right of the document", WexoRect{100, 100, 800, 600}, WexoPaletteEdge::topRight, {684, 384}},
      {"small document ignored", WexoRect{100, 100, 360, 600}, WexoPaletteEdge::topLeft, {16, 584}},
      {"bottom centre", WexoRect{100, 100, 800, 600}, WexoPaletteEdge::bottomCentre, {400, 116}},
      {"top centre", std::nullopt, WexoPaletteEdge::topCentre, {620, 584}},
      // Wider than the document, shorter: the screen's width, the window's height.
      {"wider than the document", WexoRect{100, 100, 400, 600}, WexoPaletteEdge::topRight, {924, 384}},
  };
  const WexoSize wide{500, 300};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The size is chosen by the case's name, so renaming that row would quietly test it with the
    // small palette.
    const WexoSize s = std::string_view(c.name) == "wider than the document" ? wide : size;
    EXPECT_EQ(palette_edge_origin(c.edge, s, palette_edge_area(visible, c.document, s)), c.origin);
  }
}

// The second number of the chrome is the height at which it ends, and the area is cut there over
// the screen's full width. The cut applies when the window's top is in the upper half, as 800 of
// 1000 is and 450 is not. It is dropped when the chrome ends above the screen, at 1010, or would
// leave just 250 points.
TEST(WindowPlacement, default_places_stay_under_the_document_windows_menus_and_tabs) {
  const WexoRect visible{0, 0, 1600, 1000};
  struct Case {
    const char* name;
    WexoRect visible;
    std::optional<WexoWindowChrome> chrome;
    WexoRect area;
  } cases[] = {
      {"no document window", visible, std::nullopt, visible},
      {"maximised window", visible, WexoWindowChrome{{0, 0, 1600, 1000}, 936}, {0, 0, 1600, 936}},
      {"window lower down, top in the upper half", visible, WexoWindowChrome{{200, 100, 800, 700}, 736},
       {0, 0, 1600, 736}},
      {"window narrower than the screen", visible, WexoWindowChrome{{0, 0, 900, 1000}, 936}, {0, 0, 1600, 936}},
      {"window in the lower half", visible, WexoWindowChrome{{200, 0, 800, 450}, 386}, visible},
      {"window on another screen", visible, WexoWindowChrome{{1700, 0, 800, 900}, 836}, visible},
      {"chrome above the screen", visible, WexoWindowChrome{{0, 0, 1600, 1100}, 1010}, visible},
      {"too little room left", {0, 0, 1600, 300}, WexoWindowChrome{{0, 0, 1600, 300}, 250}, {0, 0, 1600, 300}},
  };
  for (const Case& c : cases) EXPECT_EQ(palette_area_below_chrome(c.visible, c.chrome), c.area) << c.name;
  // Tools, at its top-left place, starts 16 points under the tab strip.
  const WexoRect area = palette_area_below_chrome(visible, WexoWindowChrome{{0, 0, 1600, 1000}, 936});
  // The top is 936 and not 1000, so y = 936 - 16 - 152 = 768.
  EXPECT_EQ(palette_edge_origin(WexoPaletteEdge::topLeft, {200, 152}, area), (skiabridge::WexoPoint{16, 768}));
}

// The chrome is the band from 936 to the window's top at 1000. A palette at 785 ends at 937 and
// covers one point of it, while one at 784 ends at 936 and only touches. When both heights are
// 1000 the band is empty and nothing can cover it.
TEST(WindowPlacement, a_palette_over_the_title_row_menus_or_tabs_covers_the_chrome) {
  const WexoWindowChrome chrome{{0, 0, 1600, 1000}, 936};
  struct Case {
    const char* name;
    WexoRect palette;
    bool covers;
  } cases[] = {
      {"at the screen's top left", {16, 832, 200, 152}, true},
      {"one point into the tab strip", {16, 785, 200, 152}, true},
      {"flush under the tab strip", {16, 784, 200, 152}, false},
      {"beside the window", {1600, 900, 200, 100}, false},
      {"above the window", {16, 1000, 200, 100}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(covers_window_chrome(c.palette, chrome), c.covers) << c.name;
  EXPECT_FALSE(covers_window_chrome({16, 832, 200, 152}, {{0, 0, 1600, 1000}, 1000})) << "no chrome";
}

TEST(WindowPlacement, a_new_palette_steps_away_from_palettes_it_covers) {
  const WexoRect visible{0, 0, 1440, 900};
  const std::vector<WexoRect> others{{500, 500, 200, 300}};
  // Steps go 26 left and 26 down. After six the frames still share 44 points of width, and after
  // seven they share 18, which is within the 30 allowed: 500 - 7 * 26 = 318.
  EXPECT_EQ(cascade_from_others({500, 500, 200, 300}, others, visible), (skiabridge::WexoPoint{318, 318}));
  EXPECT_EQ(cascade_from_others({100, 100, 200, 300}, others, visible), (skiabridge::WexoPoint{100, 100}));
  // Covering by 30 points or less does not count.
  EXPECT_EQ(cascade_from_others({670, 500, 200, 300}, others, visible), (skiabridge::WexoPoint{670, 500}));
}

TEST(WindowPlacement, corner_grips_keep_the_top_and_their_minimum_sizes) {
  const WexoRect visible{0, 0, 1440, 900};
  const WexoRect window{100, 300, 200, 400};  // top at 700
  // The two flags say whether width and height may change, and the minimum height comes before the
  // minimum width. Layers therefore ignores sideways movement, and scopes is held at 360 wide and
  // 240 high.
  const WexoPaletteGripSpec layers{false, true, 280, 120};
  const WexoPaletteGripSpec scopes{true, true, 240, 360};
  // Later mouse positions are measured from this one. Dragging to y = 105 is 200 down, so the
  // height grows from 400 to 600 and the bottom goes from 300 to 100 while the top stays at 700.
  const WexoGripDrag d = grip_drag_start(window, {295, 305});
  struct Case {
    const char* name;
    const WexoPaletteGripSpec& grip;
    skiabridge::WexoPoint mouse;
    std::optional<WexoRect> frame;
  } cases[] = {
      {"layers taller", layers, {400, 105}, WexoRect{100, 100, 200, 600}},
      {"layers not below 280", layers, {295, 600}, WexoRect{100, 420, 200, 280}},
      {"layers bottom stays 8 above the screen", layers, {295, -100}, WexoRect{100, 8, 200, 692}},
      {"scopes not below 360 × 240", scopes, {395, 505}, WexoRect{100, 460, 360, 240}},
      {"scopes grows", scopes, {795, 205}, WexoRect{100, 200, 700, 500}},
      {"half a point is no change", layers, {295, 305.4}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(grip_drag_frame(c.grip, d, window, c.mouse, visible, 64), c.frame) << c.name;
}

// Plays back a list of fitting sizes. Each resize moves on to the next size, and the last one
// repeats. The list must not be empty, because the last index is its size minus one. The position
// is shared by the callbacks, and the current size belongs to the caller, which must keep it alive
// as long as the fitter.
WexoContentFitter fitter(std::vector<WexoSize> fittings, WexoSize* current) {
  auto queue = std::make_shared<std::vector<WexoSize>>(std::move(fittings));
  auto index = std::make_shared<std::size_t>(0);
  WexoContentFitter f;
  f.fitting_size = [queue, index] { return (*queue)[std::min(*index, queue->size() - 1)]; };
  f.content_size = [current] { return *current; };
  f.set_content_size = [current, index](WexoSize s) {
    *current = s;
    ++*index;
  };
  return f;
}

TEST(ContentFitting, at_most_four_resizes_with_half_point_tolerance) {
  struct Case {
    const char* name;
    std::vector<WexoSize> fittings;
    WexoSize start;
    // The fourth resize reaches 340 and the work stops there, though the content by then asks for
    // 350. Without that limit, content that reacts to its own size could keep resizing. A
    // difference of 0.4 is within tolerance, and a fitting width of 1 is not taken as a real size.
    int resizes;
  } cases[] = {
      {"already within half a point", {{300.4, 200.4}}, {300, 200}, 0},
      {"one resize settles", {{320, 240}}, {300, 200}, 1},
      {"content that keeps changing", {{310, 200}, {320, 200}, {330, 200}, {340, 200}, {350, 200}}, {300, 200}, 4},
      {"fitting of 1 point", {{1, 200}}, {300, 200}, 0},
  };
  for (const Case& c : cases) {
    WexoSize current = c.start;
    EXPECT_EQ(fit_to_content(fitter(c.fittings, &current)), c.resizes) << c.name;
  }
}

TEST(ContentFitting, resizable_dialogs_fix_their_width_and_may_grow_to_the_ceiling) {
  WexoSize current{300, 200};
  WexoContentFitter f = fitter({{320, 240}}, &current);
  WexoSize min, max;
  f.set_min_content_size = [&](WexoSize s) { min = s; };
  f.set_max_content_size = [&](WexoSize s) { max = s; };
  EXPECT_EQ(fit_resizable_to_content(f, resizable_height_ceiling(1000)), 1);
  // Minimum and maximum share the width 320, which fixes it, while the height may go from the
  // fitted 240 up to the ceiling.
  EXPECT_EQ(min, (WexoSize{320, 240}));
  EXPECT_EQ(max, (WexoSize{320, 950}));
  // Without a screen height the ceiling is the one a height of 900 would give at 95 percent. For
  // 899 that share is 854.05, and the result is the whole number 854.
  EXPECT_EQ(resizable_height_ceiling(std::nullopt), 855);
  EXPECT_EQ(resizable_height_ceiling(899), 854);
}

}  // namespace

}  // namespace brenlow
