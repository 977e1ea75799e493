// Where the swatch list puts its rows, headers and chips.
#include "Brenlow/models/swatch-library/swatch_list_layout.h"

#include <gtest/gtest.h>

#include <vector>

namespace brenlow {

namespace {

WexoSwatchRowItem header() {
  WexoSwatchRowItem item;
  item.isHeader = true;
  item.groupName = "G";
  return item;
}

WexoSwatchRowItem swatch() { return WexoSwatchRowItem{}; }

TEST(SwatchListLayout, list_rows_and_bands) {
  EXPECT_EQ(layoutSwatchList({}, 200, 0).total, 0);
  const WexoSwatchListLayout list = layoutSwatchList({header(), swatch(), swatch()}, 200, 0);
  ASSERT_EQ(list.cells.size(), 3u);
  EXPECT_EQ(list.cells[0].frame, (WexoListRect{0, 0, 200, 20}));
  EXPECT_EQ(list.cells[1].frame, (WexoListRect{0, 20, 200, 24}));
  // A 16-high chip is centred in its 24-high row, so it starts 4 below the row's top: 20 + 4 here
  // and 44 + 4 in the next.
  EXPECT_EQ(list.cells[1].chip, (WexoListRect{8, 24, 16, 16}));
  EXPECT_EQ(list.cells[2].chip, (WexoListRect{8, 48, 16, 16}));
  EXPECT_EQ(list.total, 68);
  // Row 1 spans 20 up to but not including 44, so 43.9 still belongs to it.
  EXPECT_EQ(list.slotAt(100, 43.9), 1);
  EXPECT_EQ(list.slotAt(100, 68), -1) << "the bottom edge lies outside";
}

TEST(SwatchListLayout, chip_grids_fill_the_width) {
  // Margins of 8 leave 184 of a width of 200. With gaps of 4, (184 + 4) / (16 + 4) gives 9 columns
  // and (184 + 4) / (28 + 4) gives 5, which share what the gaps leave. Mode 7 is laid out like
  // mode 1. Too narrow a width still gets one column of full chip size.
  struct Case {
    std::int64_t mode;
    double width;
    std::size_t columns;
    double cell;
    double side;
  } cases[] = {{1, 200, 9, (184.0 - 32) / 9, 16}, {2, 200, 5, 33.6, 28}, {7, 200, 9, (184.0 - 32) / 9, 16},
               {1, 20, 1, 16, 16}, {2, 10, 1, 28, 28}};
  for (const Case& c : cases) {
    // One item more than the columns hold, so that the last must wrap.
    const WexoSwatchListLayout grid = layoutSwatchList(std::vector<WexoSwatchRowItem>(c.columns + 1, swatch()), c.width, c.mode);
    EXPECT_NEAR(grid.cells[0].frame.w, c.cell, 1e-9) << c.mode << " " << c.width;
    EXPECT_EQ(grid.cells[0].chip, (WexoListRect{8, 8, c.side, c.side}));
    if (c.columns > 1) EXPECT_NEAR(grid.cells[1].chip.x, 8 + c.cell + 4, 1e-9);
    EXPECT_EQ(grid.cells[c.columns].chip.y, 8 + c.side + 4) << "the next row starts one pitch down";
    EXPECT_EQ(grid.cells[c.columns].chip.x, 8);
  }
  // Two margins of 8 less the one gap that is taken off after the last row.
  EXPECT_EQ(layoutSwatchList({}, 200, 1).total, 12);

  const WexoSwatchListLayout grouped = layoutSwatchList({swatch(), swatch(), header(), header(), swatch()}, 200, 1);
  EXPECT_EQ(grouped.cells[2].frame, (WexoListRect{0, 28, 200, 20})) << "a header after chips starts a pitch below";
  // A header takes its 20 plus a gap of 4.
  EXPECT_EQ(grouped.cells[3].frame.y, 52);
  EXPECT_EQ(grouped.cells[4].chip, (WexoListRect{8, 76, 16, 16}));
  EXPECT_EQ(grouped.total, 76 + 20 - 4 + 8);
  EXPECT_EQ(grouped.slotAt(8 + 17, 80), -1) << "between chips nothing is hit";
  EXPECT_EQ(layoutSwatchList({swatch(), header()}, 200, 1).total, 28 + 28) << "a final header: its top and 28";
}

}  // namespace

}  // namespace brenlow
