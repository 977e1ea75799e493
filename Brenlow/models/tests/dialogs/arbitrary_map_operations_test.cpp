// The Arbitrary Map editor's arithmetic: pencil lines and segments, the
// Smooth steps, view positions and readouts, the rulers, and map files of
// each length.
#include "Brenlow/models/adjustments/arbitrary_map_operations.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Brenlow/models/adjustments/adjustment_validation.h"
#include "SkiaBridge/raster-facade/tonal_previews.h"

namespace brenlow {
namespace {

using P = ArbitraryMapCanvasPoint;

std::vector<std::uint8_t> identity_map() { return WexoAdjArbitraryMaps::identity().master; }

// The starting point of the cases below: identity maps, the colour bands on and the last canvas
// point at the bottom left, which is entry 0 at level 0.
WexoArbitraryMapConfiguration opening() {
  WexoArbitraryMapConfiguration c;
  c.maps = WexoAdjArbitraryMaps::identity();
  c.showsColorBands = true;
  c.previousCanvasPoint = {0, 255};
  return c;
}

TEST(ArbitraryMapOperations, line_points_round_halves_away_from_zero_and_skip_the_start) {
  struct Case {
    P from, to;
    std::vector<P> points;
  };
  // The offset from the start is rounded, not the final position. From 100 up to 110 over four
  // columns the first step is 2.5, rounded to 3, giving 103. Going back from 110 it is -2.5,
  // rounded to -3, giving 107, where rounding 107.5 itself would give 108. A vertical move yields
  // its end point alone.
  const Case cases[] = {
      {{10, 100}, {14, 110}, {{11, 103}, {12, 105}, {13, 108}, {14, 110}}},
      {{0, 0}, {4, -10}, {{1, -3}, {2, -5}, {3, -8}, {4, -10}}},
      {{7, 3}, {7, 9}, {{7, 9}}},
      {{14, 110}, {10, 100}, {{13, 107}, {12, 105}, {11, 102}, {10, 100}}},
      {{0, 0}, {1, 255}, {{1, 255}}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(arbitraryMapLinePoints(c.from, c.to), c.points) << c.from.x << "," << c.from.y << " to " << c.to.x;
}

TEST(ArbitraryMapOperations, pencil_segments_write_clamped_columns_and_set_the_readout) {
  // A smooth count of 4 and a last point of (9, 9) differ from the defaults, so the cases can tell
  // a value that was reset from one that was kept.
  const WexoArbitraryMapConfiguration start = [] {
    WexoArbitraryMapConfiguration c = opening();
    c.smoothCount = 4;
    c.previousPoint = {9, 9};
    return c;
  }();
  // A zero-length segment writes one entry.
  auto one = start.applyingPencilSegment({40, 55}, {40, 55});
  ASSERT_TRUE(one);
  std::vector<std::uint8_t> expected = identity_map();
  // Canvas y 55 is level 255 - 55 = 200.
  expected[40] = 200;
  EXPECT_EQ(one->maps.master, expected);
  EXPECT_EQ(one->maps.red, identity_map()) << "only the selected band changes";
  EXPECT_EQ(one->xLevel, 40);
  EXPECT_EQ(one->yLevel, 200);
  EXPECT_EQ(one->previousPoint, (ArbitraryMapPoint{40, 200}));
  EXPECT_EQ(one->previousCanvasPoint, (P{40, 55}));
  EXPECT_EQ(one->smoothCount, 0);

  // Wholly left of the square: no entry, but the last point and the reset.
  auto left = start.applyingPencilSegment({-4, 10}, {-2, 20});
  ASSERT_TRUE(left);
  EXPECT_EQ(left->maps, start.maps);
  EXPECT_EQ(left->previousCanvasPoint, (P{-2, 20}));
  EXPECT_FALSE(left->xLevel);
  EXPECT_FALSE(left->yLevel);
  // No column was written, so the last map point stays at (9, 9) although the last canvas point
  // has moved.
  EXPECT_EQ(left->previousPoint, start.previousPoint);
  EXPECT_EQ(left->smoothCount, 0);

  // Below the square: clamped to 0, no readout, the last point clamped.
  auto below = start.applyingPencilSegment({20, 300}, {20, 300});
  ASSERT_TRUE(below);
  // Canvas y 300 would be level -45, so the entry stops at 0. The readout is empty because the
  // pointer is off the map.
  EXPECT_EQ(below->maps.master[20], 0);
  EXPECT_FALSE(below->xLevel);
  EXPECT_EQ(below->previousPoint, (ArbitraryMapPoint{20, 0}));

  // A fast drag fills every column between its samples, on the red band.
  WexoArbitraryMapConfiguration red = start;
  red.selectedBand = ArbitraryMapPanelBand::red;
  auto line = red.applyingPencilSegment({250, 0}, {258, 0});
  ASSERT_TRUE(line);
  // The segment runs on to column 258; the columns after 255 have no entry and are dropped.
  for (int x = 251; x <= 255; ++x) EXPECT_EQ(line->maps.red[x], 255) << x;
  EXPECT_EQ(line->maps.red[250], 250) << "the start column belongs to the previous segment";

  WexoArbitraryMapConfiguration broken = start;
  // A map of 255 entries is refused before anything is drawn, and the result is empty with the
  // reason in `error`.
  broken.maps.master.pop_back();
  std::string error;
  EXPECT_FALSE(broken.applyingPencilSegment({1, 1}, {1, 1}, &error));
  EXPECT_EQ(error, description(ArbitraryMapDialogError::invalidMapData));
}

TEST(ArbitraryMapOperations, smooth_grows_its_radius_to_fifty_and_compounds) {
  WexoArbitraryMapConfiguration c = opening();
  c.maps.master.assign(256, 0);
  // A hard step from 0 to 255 at entry 128, so that different radii give different curves.
  for (int i = 128; i < 256; ++i) c.maps.master[i] = 255;
  struct Case {
    std::int64_t count, radius, stored;
  };
  // The radius is 5 times the new count: count 0 gives 5 and count 3 gives 20. From count 10 it
  // would be 55, but both the radius and the stored count hold at their limits of 50 and 10.
  for (const Case& k : {Case{0, 5, 1}, Case{3, 20, 4}, Case{9, 50, 10}, Case{10, 50, 10}}) {
    WexoArbitraryMapConfiguration before = c;
    before.smoothCount = k.count;
    auto after = before.smoothed();
    ASSERT_TRUE(after);
    EXPECT_EQ(after->smoothCount, k.stored);
    EXPECT_EQ(after->maps.master, skiabridge::tone_smoothed_table(c.maps.master, k.radius, 3, false)) << k.count;
    EXPECT_EQ(after->maps.red, c.maps.red);
  }
  // The second press works on the result of the first, with radius 10, and not on the original
  // map.
  auto twice = c.smoothed()->smoothed();
  EXPECT_EQ(twice->maps.master,
            skiabridge::tone_smoothed_table(skiabridge::tone_smoothed_table(c.maps.master, 5, 3, false), 10, 3, false));
}

TEST(ArbitraryMapOperations, replacing_needs_256_entries_and_leaves_the_others) {
  const WexoAdjArbitraryMaps& maps = WexoAdjArbitraryMaps::identity();
  std::string error;
  EXPECT_FALSE(maps.replacingMap(std::vector<std::uint8_t>(255, 3), ArbitraryMapPanelBand::green, &error));
  EXPECT_EQ(error, "Arbitrary Map data must contain 1, 3, or 4 historical 256-byte maps.");
  auto replaced = maps.replacingMap(std::vector<std::uint8_t>(256, 3), ArbitraryMapPanelBand::green);
  ASSERT_TRUE(replaced);
  EXPECT_EQ(replaced->green, std::vector<std::uint8_t>(256, 3));
  EXPECT_EQ(replaced->master, maps.master);
  EXPECT_EQ(replaced->blue, maps.blue);
  // The joined form has all four maps whatever they contain, unlike the file form, which leaves
  // out unchanged ones.
  EXPECT_EQ(replaced->joined().size(), 1024u);
}

TEST(ArbitraryMapOperations, view_positions_readouts_and_ticks) {
  // 100 / 200 * 255 is 127.5, rounded to 128, and 50 / 200 * 255 is 63.75, rounded to 64.
  EXPECT_EQ(arbitraryMapCanvasPoint(100, 50, 200), (P{128, 64}));
  EXPECT_EQ(arbitraryMapCanvasPoint(1, 1, 0), (P{255, 255})) << "a size of 0 counts as 1";
  // Positions outside the view are not clamped here; the readout needs them to tell the margin
  // from the area beyond.
  EXPECT_EQ(arbitraryMapCanvasPoint(-1, 0.5, 255), (P{-1, 1}));
  struct Case {
    P point;
    bool inside;
    std::optional<ArbitraryMapPoint> mapPoint;
  };
  // The margin reaches 4 past the edge: 259 and -4 are inside, 260 is not. A map point needs both
  // coordinates within 0 to 255, so the margin counts as inside but has none.
  for (const Case& c : {Case{{-3, 10}, true, std::nullopt}, Case{{300, 10}, false, std::nullopt},
                        Case{{0, 255}, true, ArbitraryMapPoint{0, 0}}, Case{{255, 0}, true, ArbitraryMapPoint{255, 255}},
                        Case{{259, -4}, true, std::nullopt}, Case{{260, 0}, false, std::nullopt}}) {
    const ArbitraryMapReadout r = arbitraryMapReadout(c.point);
    EXPECT_EQ(r.inside, c.inside) << c.point.x << "," << c.point.y;
    EXPECT_EQ(r.point, c.mapPoint) << c.point.x << "," << c.point.y;
  }
  const auto& ticks = arbitraryMapRulerTicks();
  ASSERT_EQ(ticks.size(), 21u);
  // Tick i stands at i * 255 / 20 with halves rounded up: tick 1 is 12.75, so 13, and tick 2 is
  // 25.5, so 26.
  const std::int64_t levels[] = {0, 13, 26, 38, 51, 64, 77, 89, 102, 115, 128, 140, 153, 166, 179, 191, 204, 217, 230, 242, 255};
  for (std::size_t i = 0; i < 21; ++i) {
    EXPECT_EQ(ticks[i].level, levels[i]);
    // The two ends and the middle get the long ticks, odd ticks the short ones and the remaining
    // even ticks the medium ones.
    EXPECT_EQ(ticks[i].length, i % 10 == 0 ? 5 : i % 2 == 1 ? 1 : 3) << i;
  }
  std::vector<std::uint8_t> map = identity_map();
  map[3] = 250;
  const auto points = arbitraryMapCanvasPoints(map);
  ASSERT_EQ(points.size(), 256u);
  // Level 250 is drawn 5 below the top edge.
  EXPECT_EQ(points[3], (P{3, 5}));
  EXPECT_TRUE(arbitraryMapCanvasPoints(std::vector<std::uint8_t>(255)).empty());
}

TEST(ArbitraryMapOperations, map_files_of_each_length) {
  WexoAdjArbitraryMaps masterOnly = WexoAdjArbitraryMaps::identity();
  masterOnly.master[10] = 0;
  WexoAdjArbitraryMaps redOnly = WexoAdjArbitraryMaps::identity();
  redOnly.red[10] = 0;
  WexoAdjArbitraryMaps both = redOnly;
  both.master[20] = 0;
  // The maps that differ from the identity decide the length: the master alone gives one map,
  // colour bands alone give three, and both together give four.
  EXPECT_EQ(masterOnly.fileData().size(), 256u);
  EXPECT_EQ(redOnly.fileData().size(), 768u);
  EXPECT_EQ(both.fileData().size(), 1024u);
  for (const WexoAdjArbitraryMaps* maps : {&masterOnly, &redOnly, &both}) {
    auto back = WexoAdjArbitraryMaps::fromFileData(maps->fileData(), true);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, *maps);
  }
  // Without colour bands a three-map file folds into the master.
  auto folded = WexoAdjArbitraryMaps::fromFileData(redOnly.fileData(), false);
  ASSERT_TRUE(folded);
  EXPECT_EQ(folded->red, identity_map());
  EXPECT_EQ(folded->master[10], skiabridge::tone_gray_red(0, 10, 10));
  // Red, green and blue all hold 11 at this entry, and the grey of three equal values is that
  // value.
  EXPECT_EQ(folded->master[11], 11);
  // Lengths just beside a valid one, an empty file and two whole maps (512) are refused alike;
  // nothing is padded or cut to fit.
  for (std::size_t size : {0u, 100u, 255u, 257u, 512u, 1025u}) {
    std::string error;
    EXPECT_FALSE(WexoAdjArbitraryMaps::fromFileData(std::vector<std::uint8_t>(size, 7), true, &error)) << size;
    EXPECT_EQ(error, description(ArbitraryMapDialogError::invalidMapData));
  }
}

}  // namespace
}  // namespace brenlow
