// The fixed palette places around the Tools palette, the grid search off
// covered palettes and the display-change pass, in bottom-left, y-up points.
#include "Brenlow/models/placement/canonical_slots.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace brenlow {

namespace {

using G = WexoPaletteSlotGroup;
using skiabridge::WexoPoint;

// A 1600 × 1000 screen whose visible frame loses a 40-point panel at the top.
const WexoRect kVisible{0, 0, 1600, 960};

// Slots keep 16 points from the visible frame and 12 between neighbouring columns. For the 266 x
// 300 palette the right column starts at x 1600 - 16 - 266 = 1318 and y 960 - 16 - 300 = 644;
// since y points up, each palette below subtracts its height, 644 - 300 = 344. After y 44 there is
// no room left, so the next column starts at 1318 - 266 - 12 = 1040.
TEST(CanonicalSlots, slots_fill_their_columns_and_rows) {
  const WexoRect tools{16, 600, 67, 344};
  const WexoRect control{350, 16, 900, 60};
  const WexoSize palette{266, 300};
  struct Case {
    const char* name;
    WexoPaletteSlotGroup group;
    std::optional<WexoRect> tools, control;
    std::vector<WexoRect> occupied;
    WexoSize size;
    std::optional<WexoPoint> origin;
  } cases[] = {
      {"right column, empty screen: 16 from the right and top", G::rightColumn, tools, control, {}, palette,
       WexoPoint{1318, 644}},
      {"right column under Swatches: flush", G::rightColumn, tools, control, {{1318, 644, 266, 300}}, palette,
       WexoPoint{1318, 344}},
      {"a full column starts a new one a width plus 12 to the left", G::rightColumn, tools, control,
       {{1318, 644, 266, 300}, {1318, 344, 266, 300}, {1318, 44, 266, 300}}, palette, WexoPoint{1040, 644}},
      {"touching by less than 4 points is no collision", G::rightColumn, tools, control, {{1318 - 263, 644, 266, 300}},
       palette, WexoPoint{1318, 644}},
      {"under Tools slides down under the Tools window", G::underTools, tools, control, {tools}, palette,
       WexoPoint{16, 300}},
      {"under Tools without Tools starts at the inset edge", G::underTools, std::nullopt, control, {}, palette,
       WexoPoint{16, 644}},
      {"beside Tools: 12 right of it, tops aligned", G::besideTools, tools, control, {tools}, palette,
       WexoPoint{95, 644}},
      {"beside Tools without Tools: where Tools would stand", G::besideTools, std::nullopt, control, {}, palette,
       WexoPoint{95, 644}},
      {"bottom row: centred 12 above the Control Palette", G::bottomRow, tools, control, {control}, palette,
       WexoPoint{667, 88}},
      {"bottom row: one step left when the centre is taken", G::bottomRow, tools, control,
       {control, {667, 88, 266, 300}}, palette, WexoPoint{389, 88}},
      {"bottom row without Control sits on the inset bottom", G::bottomRow, tools, std::nullopt, {}, palette,
       WexoPoint{667, 16}},
      {"anchored palettes have no slot", G::anchored, tools, control, {}, palette, std::nullopt},
      {"too tall for the inset screen", G::rightColumn, tools, control, {}, {266, 930}, std::nullopt},
      {"empty size", G::rightColumn, tools, control, {}, {0, 300}, std::nullopt},
  };
  // More of the numbers: the palette at 1055 ends at 1321 and overlaps the column by only 3
  // points. Beside Tools, x is 16 + 67 + 12 = 95, and the same place is used when Tools is absent.
  // The bottom row is centred at (1600 - 266) / 2 = 667 and stands on 16 + 60 + 12 = 88; one step
  // to the side is 278. A height of 930 exceeds the 960 - 32 = 928 available.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(canonical_origin({c.group, 0}, c.tools, c.control, c.occupied, c.size, kVisible), c.origin);
  }
}

TEST(CanonicalSlots, a_column_with_no_room_below_its_colliders_is_skipped) {
  // The rightmost column is blocked down to 100 points: a 300-point palette
  // cannot sit under it, so it goes one column left.
  const std::vector<WexoRect> occupied{{1318, 100, 266, 844}};
  // Directly below the blocking palette the origin would be 100 - 300 = -200, under the lower
  // inset of 16.
  EXPECT_EQ(canonical_origin({G::rightColumn, 1}, std::nullopt, std::nullopt, occupied, {266, 300}, kVisible),
            (WexoPoint{1040, 644}));
}

// This search uses an inset of 8 rather than 16, so its top-right cell starts at 1326, 652. Cells
// are one palette plus 12 apart: the next one down is at 652 - 312 = 340, the next one left of the
// centre at 667 - 278 = 389. The edge decides which cell is tried first. A width of 1590 does not
// fit into 1600 - 16 = 1584, so there is no answer.
TEST(CanonicalSlots, the_grid_search_moves_a_covering_palette_by_its_edge) {
  const WexoRect covered{1326, 652, 266, 300};
  struct Case {
    const char* name;
    WexoPaletteEdge edge;
    WexoRect frame;
    std::vector<WexoRect> others;
    std::optional<WexoPoint> origin;
  } cases[] = {
      {"top-right: the cell under the covered one", WexoPaletteEdge::topRight, covered, {covered},
       WexoPoint{1326, 340}},
      {"top-left: the first free cell from the left", WexoPaletteEdge::topLeft, {8, 652, 266, 300},
       {{8, 652, 266, 300}}, WexoPoint{8, 340}},
      {"bottom centre: bottom row, centre first", WexoPaletteEdge::bottomCentre, {667, 8, 266, 300}, {},
       WexoPoint{667, 8}},
      {"top centre: top row, one step left of the taken centre", WexoPaletteEdge::topCentre, {667, 652, 266, 300},
       {{667, 652, 266, 300}}, WexoPoint{389, 652}},
      {"larger than the inset screen: nothing moves", WexoPaletteEdge::topRight, {0, 0, 1590, 300}, {covered},
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(tile_grid_origin(c.edge, c.frame, c.others, kVisible), c.origin);
  }
}

TEST(CanonicalSlots, the_grid_search_keeps_a_palette_when_no_cell_is_better) {
  // One huge palette covers the whole screen: every cell overlaps it fully.
  const std::vector<WexoRect> others{{0, 0, 1600, 960}};
  // No origin means the palette stays where it is. Its present place is fully covered, and so
  // would be each cell, so moving would gain nothing.
  EXPECT_EQ(tile_grid_origin(WexoPaletteEdge::topRight, {100, 100, 266, 300}, others, kVisible), std::nullopt);
}

// The answer has one flag per frame, in the same order. Of two heaped palettes the earlier stays
// and the later goes: the second frame shares 254 x 294 points with the first, about 94 % of its
// area, and the fifth shares 256 of its 300 points of height with the fourth. Palettes that merely
// touch do not count as heaped, and the third lies wholly to the right of the only screen.
TEST(CanonicalSlots, a_display_change_sends_off_screen_and_heaped_palettes_home) {
  const std::vector<WexoRect> screens{kVisible};
  const std::vector<WexoRect> frames{
      {1318, 644, 266, 300},  // kept
      {1330, 650, 266, 300},  // on the first by more than 60 %: heaped
      {1700, 644, 266, 300},  // on a screen that went away
      {1318, 344, 266, 300},  // flush under the first: kept
      {1318, 300, 266, 300},  // on the fourth by 85 %: heaped
  };
  EXPECT_EQ(palettes_sent_home(frames, screens), (std::vector<bool>{false, true, true, false, true}));
}

}  // namespace

}  // namespace brenlow
