// The PDF page picker's selection and grid, and the resolution row's
// stored value, field corrections and pixel-size hint, without Qt.

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Brenlow/models/dialogs/WexoPDFImportResolutionRowModel.h"
#include "Brenlow/models/dialogs/WexoPDFPagePickerModel.h"
#include "platform/user_defaults.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

using Pages = std::set<std::int32_t>;

// Checks the page picker and the resolution row through their public calls alone. A picker holds a
// set of selected pages, a primary page and an anchor; clicks and arrow keys move these together,
// and a shifted move fills the range between the anchor and the target. The grid is built from 140
// by 180 cells with gaps of 10 inside a margin of 8, so three columns take 3 * 140 + 2 * 10 = 440.
// The resolution row corrects its number first, typed or stored, and only then works out a pixel
// size or saves it.
TEST(PdfPagePickerModel, lays_seven_pages_out_in_three_columns) {
  const WexoPDFPagePickerModel picker(7, true);
  EXPECT_EQ(picker.columns(), 3);
  EXPECT_EQ(picker.layout().rows, 3);
  EXPECT_EQ(picker.layout().document, (WexoPDFPickerRect{0, 0, 456, 576}));
  EXPECT_EQ(picker.layout().grid, (WexoPDFPickerRect{8, 8, 440, 560}));
  // Cell frames are measured from the grid's corner, not the document's: page index 4 is column 1,
  // row 1, so x = 140 + 10 and y = 180 + 10 without the margin of 8.
  EXPECT_EQ(picker.cellFrame(4), (WexoPDFPickerRect{150, 190, 140, 180}));
  EXPECT_EQ(picker.selected(), Pages{0});
  EXPECT_EQ(picker.selectedIndex(), 0);
  EXPECT_EQ(picker.countText(), "1 of 7 pages selected");

  // With no pages the width stays that of three columns, and the height is just the two margins, 8
  // + 8.
  const WexoPDFPagePickerModel empty(0, true);
  EXPECT_TRUE(empty.selected().empty());
  EXPECT_EQ(empty.layout().document, (WexoPDFPickerRect{0, 0, 456, 16}));
}

// Clicks in order on a 7-page picker; pages are indexes here (page 3 is 2).
TEST(PdfPagePickerModel, clicks_select_ranges_and_toggle_pages) {
  struct Click {
    std::int32_t index;
    bool shift, command;
  };
  const struct {
    const char* name;
    bool multiple;
    std::vector<Click> clicks;
    Pages selected;
    // The primary page and the anchor can part: a shift-click moves the primary but not the
    // anchor, and a ctrl-click that removes page 0 leaves the anchor there while the primary is 3.
    std::int32_t primary, anchor;
  } cases[] = {
      {"shift-click makes a range from the anchor", true, {{2, false, false}, {5, true, false}}, {2, 3, 4, 5}, 5, 2},
      {"the anchor stays for the next range",
       true,
       {{2, false, false}, {5, true, false}, {0, true, false}},
       {0, 1, 2},
       0,
       2},
      {"the only page cannot be removed", true, {{0, false, true}}, {0}, 0, 0},
      {"ctrl-click adds and moves the anchor", true, {{3, false, true}}, {0, 3}, 3, 3},
      {"ctrl-click removes when others stay", true, {{3, false, true}, {0, false, true}}, {3}, 3, 0},
      {"picks {4, 0, 2}", true, {{4, false, false}, {0, false, true}, {2, false, true}}, {0, 2, 4}, 2, 2},
      {"a plain click selects one page", true, {{3, false, true}, {6, false, false}}, {6}, 6, 6},
      {"single selection ignores shift", false, {{2, false, false}, {5, true, false}}, {5}, 5, 5},
      {"single selection ignores ctrl", false, {{2, false, true}}, {2}, 2, 2},
      {"an index outside the cells is ignored", true, {{7, false, false}, {-1, false, false}}, {0}, 0, 0},
  };
  for (const auto& c : cases) {
    WexoPDFPagePickerModel picker(7, c.multiple);
    std::vector<std::int32_t> reported;
    picker.onPageChange = [&](std::int32_t i) { reported.push_back(i); };
    for (const Click& click : c.clicks) picker.select(click.index, click.shift, click.command);
    EXPECT_EQ(picker.selected(), c.selected) << c.name;
    EXPECT_EQ(picker.selectedIndex(), c.primary) << c.name;
    EXPECT_EQ(picker.anchorIndex(), c.anchor) << c.name;
    // Ignored clicks may report nothing, so the list can be empty; when there are reports, the
    // last must name the final primary page.
    if (!reported.empty()) {
      EXPECT_EQ(reported.back(), picker.selectedIndex()) << c.name;
    }
  }
}

TEST(PdfPagePickerModel, select_all_and_arrows_stay_inside_the_grid) {
  WexoPDFPagePickerModel picker(7, true);
  picker.select(2, false, false);
  std::vector<std::int32_t> scrolled;
  // Attached after the first click so that the list holds only what the arrows cause. The two
  // refused moves must add nothing to it.
  picker.onScrollTo = [&](std::int32_t i) { scrolled.push_back(i); };
  EXPECT_EQ(picker.arrow(1, 0, false), 3) << "right from the end of a row goes to the next row";
  EXPECT_EQ(picker.arrow(0, 1, false), 6);
  EXPECT_EQ(picker.arrow(1, 0, false), std::nullopt) << "past the last page";
  EXPECT_EQ(picker.arrow(0, 1, false), std::nullopt) << "below the last row";
  // The plain move to 6 also moved the anchor there, so going up one row of three to 3 selects 3
  // to 6.
  EXPECT_EQ(picker.arrow(0, -1, true), 3) << "shift extends from the anchor";
  EXPECT_EQ(picker.selected(), (Pages{3, 4, 5, 6}));
  EXPECT_EQ(scrolled, (std::vector<std::int32_t>{3, 6, 3}));
  picker.selectAll();
  EXPECT_EQ(picker.selected().size(), 7u);
  // Selecting all changes the set only; the primary page and the anchor stay where the last arrow
  // left them.
  EXPECT_EQ(picker.selectedIndex(), 3);
  EXPECT_EQ(picker.anchorIndex(), 6);
  EXPECT_EQ(picker.countText(), "7 of 7 pages selected");

  WexoPDFPagePickerModel single(7, false);
  single.selectAll();
  EXPECT_EQ(single.selected(), Pages{0});
  EXPECT_EQ(single.countText(), "");
}

TEST(PdfImportResolutionRowModel, field_values_are_corrected_before_the_hint) {
  WexoPDFImportResolutionRowModel row;
  // The default page gives 612 by 792 pixels at 72, so 300 gives 612 * 300 / 72 = 2550. Zero,
  // negative and unreadable text fall back to 300, while 0.5 is raised to 1, where 612 / 72 = 8.5
  // rounds to 9, and 20000 is lowered to 9600.
  const struct {
    const char* field;
    const char* hint;
  } cases[] = {
      {"300", "2550 \u00d7 3300 px"}, {"0", "2550 \u00d7 3300 px"},   {"-20", "2550 \u00d7 3300 px"},
      {"", "2550 \u00d7 3300 px"},    {"dpi", "2550 \u00d7 3300 px"}, {"0.5", "9 \u00d7 11 px"},
      {"72", "612 \u00d7 792 px"},    {"20000", "81600 \u00d7 105600 px"}, {" 144 ", "1224 \u00d7 1584 px"},
  };
  for (const auto& c : cases) EXPECT_EQ(row.hint(c.field), c.hint) << c.field;
  row.pageWidth = 595;
  row.pageHeight = 842;
  EXPECT_EQ(row.hint("144"), "1190 \u00d7 1684 px");
}

TEST(PdfImportResolutionRowModel, stored_resolution_is_normalised_on_reading_and_writing) {
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults(dir.path() / "defaults.json");
  EXPECT_EQ(WexoPDFImportResolutionRowModel::storedDPI(defaults), 300) << "missing";
  // Only values above zero are clamped to 1 to 9600, so 0.25 reads as 1 but 0 reads as 300.
  const struct {
    double stored, read;
  } cases[] = {{0, 300}, {-4, 300}, {9601, 9600}, {0.25, 1}, {150, 150}, {9600, 9600}};
  for (const auto& c : cases) {
    defaults.set(kWexoPDFImportDPIKey, c.stored);
    EXPECT_EQ(WexoPDFImportResolutionRowModel::storedDPI(defaults), c.read) << c.stored;
  }
  EXPECT_EQ(WexoPDFImportResolutionRowModel::storeDPI(defaults, 20000), 9600);
  // Read directly, past the correction in storedDPI, to show that the corrected number itself was
  // written.
  EXPECT_EQ(defaults.get_double(kWexoPDFImportDPIKey, 0), 9600);
  defaults.set(kWexoPDFImportDPIKey, "not a number");
  EXPECT_EQ(WexoPDFImportResolutionRowModel::storedDPI(defaults), 300);
  EXPECT_EQ(WexoPDFImportResolutionRowModel::fieldText(299.6), "300");
}

}  // namespace
}  // namespace brenlow
