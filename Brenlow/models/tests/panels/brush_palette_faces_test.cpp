// The Brushes palette's faces without widgets: the face a window gets, the
// raster grid's cells and layout, the sliders' geometry and the vector
// settings rows.
#include "Brenlow/models/brushes/brush_palette_faces.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Brenlow/models/brushes/WexoDivuzBrushBridge.h"
#include "Brenlow/models/brushes/WexoDivuzBrushesStore.h"
#include "Brenlow/models/tool-options/WexoToolOptionsModel.h"
#include "platform/base64.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

// Of the four combinations only the one with both flags set gives the raster face; either flag
// alone still gives the vector face.
TEST(BrushPaletteFaces, the_face_follows_the_window) {
  EXPECT_EQ(brushesFaceFor(false, false), WexoBrushesFace::vector);
  EXPECT_EQ(brushesFaceFor(false, true), WexoBrushesFace::vector);
  EXPECT_EQ(brushesFaceFor(true, false), WexoBrushesFace::vector);
  EXPECT_EQ(brushesFaceFor(true, true), WexoBrushesFace::raster);
}

WexoDivuzBrushCellData header(const std::string& name) {
  WexoDivuzBrushCellData c;
  c.isHeader = true;
  c.groupName = name;
  return c;
}

// Positions follow from an outer margin of 8, cells of 40 and gaps of 6, so columns and rows of
// brushes start 46 apart. A header is 20 high and spans the full width; the first row below it
// starts at 8 + 20 + 6 = 34, the second at 34 + 46 = 80, and the content ends at 80 + 40 + 8 =
// 128. An empty grid is still one cell and two margins high: 56.
TEST(BrushPaletteFaces, grid_layout_places_headers_and_rows_of_four) {
  WexoBrushGridLayout layout;
  layout.relayout({}, 196);
  EXPECT_EQ(layout.contentHeight(), 56);

  std::vector<WexoDivuzBrushCellData> cells = {header("A")};
  // Resizing appends five default cells behind the header, one more than a row holds, so the fifth
  // brush wraps to the second row.
  cells.resize(6);
  layout.relayout(cells, 196);
  EXPECT_EQ(layout.cellRectAt(0), (WexoGridRect{0, 8, 196, 20}));
  const std::vector<double> xs = {8, 54, 100, 146};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(layout.cellRectAt(i + 1), (WexoGridRect{xs[i], 34, 40, 40}));
  EXPECT_EQ(layout.cellRectAt(5), (WexoGridRect{8, 80, 40, 40}));
  EXPECT_EQ(layout.contentHeight(), 128);
  // An index past the last cell gives an empty rectangle, not an error.
  EXPECT_EQ(layout.cellRectAt(6), WexoGridRect{});
  EXPECT_EQ(layout.cellIndexAtPoint(8, 34), 1);
  // A cell includes its left and top edge but not its right one: the first brush covers x from 8
  // up to, but not including, 48.
  EXPECT_EQ(layout.cellIndexAtPoint(48, 34), -1);
  EXPECT_EQ(WexoBrushGridLayout::rowsCount(6), 2);

  // A header after a partial row starts a row below it; two headers 26 apart.
  layout.relayout({WexoDivuzBrushCellData{}, header("B"), header("C")}, 196);
  // The lone brush ends at 8 + 40 = 48 and the gap of 6 puts the next header at 54; the header
  // after it follows at 54 + 20 + 6 = 80.
  EXPECT_EQ(layout.cellRectAt(1).y, 54);
  EXPECT_EQ(layout.cellRectAt(2).y, 80);
  layout.relayout({header("D")}, 20);
  // A view narrower than one cell is laid out as if it were 56 wide, which is 8 + 40 + 8. The
  // height has the same lower limit, since a single header would need only 36.
  EXPECT_EQ(layout.cellRectAt(0).w, 56);
  EXPECT_EQ(layout.contentHeight(), 56);
}

// The track starts at x 64 and ends 52 before the right edge, 196 - 52 = 144, but is kept at least
// 10 long, hence 74 for a width of 40. Rows are 22 high from y 6, so row 2 has its middle at 6 +
// 44 + 11 = 61 and y 72 is already below the last row.
TEST(BrushPaletteFaces, sliders_map_values_and_rows) {
  using G = WexoBrushSlidersGeometry;
  EXPECT_EQ(G::trackX1(196), 144);
  EXPECT_EQ(G::trackX1(40), 74);
  EXPECT_EQ(G::rowMidY(2), 61);
  EXPECT_EQ(G::valueForX(64, 0, 196), 1);
  EXPECT_EQ(G::valueForX(144, 0, 196), 300);
  // Halfway along the track, (104 - 64) / 80 = 0.5, gives 50 on the second slider. Points and
  // values outside the range are clamped to the track's ends, as the next two checks show.
  EXPECT_EQ(G::valueForX(104, 1, 196), 50);
  EXPECT_EQ(G::valueForX(-50, 2, 196), 1);
  EXPECT_EQ(G::xForValue(500, 2, 196), 144);
  // A press 4 points left of the track still counts as a hit, while one at x 20 misses although
  // its y lies inside a row.
  EXPECT_EQ(G::rowAtPoint(60, 6, 196), 0);
  EXPECT_EQ(G::rowAtPoint(60, 28, 196), 1);
  EXPECT_EQ(G::rowAtPoint(20, 39, 196), -1);
  EXPECT_EQ(G::rowAtPoint(100, 72, 196), -1);
  EXPECT_EQ(G::valueText(12.5, 0), "13 px");
  EXPECT_EQ(G::valueText(99.4, 1), "99%");
}

TEST(BrushPaletteFaces, vector_settings_rows_follow_the_brush) {
  WexoBrushDef b = WexoBrushDef::builtInPresets()[0];
  auto has = [](const std::vector<std::string>& rows, const std::string& label) {
    return std::find(rows.begin(), rows.end(), label) != rows.end();
  };
  struct Case {
    std::string space_type, rot_style;
    std::size_t parts;
    std::vector<std::string> shown, hidden;
  };
  // The spacing type decides between "Count" and "Fit Adj", the rotation style between "Step" and
  // "± Angle", and "Artwork" is there with three parts but not with none or one.
  const std::vector<Case> cases = {
      {"fixed", "off", 0, {"Anchor X", "Anchor Y"}, {"Count", "Fit Adj", "Step", "\u00B1 Angle", "Artwork"}},
      {"count", "rotate", 1, {"Count", "Step"}, {"Fit Adj", "\u00B1 Angle", "Artwork"}},
      {"fit-rand", "vibra", 3, {"Fit Adj", "\u00B1 Angle", "Artwork"}, {"Count", "Step"}},
  };
  for (const Case& c : cases) {
    b.space_type = c.space_type;
    b.rot_style = c.rot_style;
    b.markups.assign(c.parts, "<a/>");
    const std::vector<std::string> rows = vectorSettingsRows(b);
    for (const std::string& label : c.shown) EXPECT_TRUE(has(rows, label)) << c.space_type << " " << label;
    for (const std::string& label : c.hidden) EXPECT_FALSE(has(rows, label)) << c.space_type << " " << label;
  }
  b.spacing = vectorSettingsStoredValue("Spacing", 0.4);
  // The stored spacing is a whole number, so 0.4 becomes 0, and a spacing of 0 is shown as "Auto".
  EXPECT_EQ(b.spacing, 0);
  EXPECT_EQ(vectorSettingsValueText("Spacing", b), "Auto");
  // The value has to be rounded before the cast, because the cast alone would cut 37.6 to 37.
  b.count = static_cast<std::int64_t>(vectorSettingsStoredValue("Count", 37.6));
  EXPECT_EQ(vectorSettingsValueText("Count", b), "38");
  b.scale = 1.25;
  // 1.25 lies exactly between two one-decimal texts, and the expected one is the lower, 1.2.
  EXPECT_EQ(vectorSettingsValueText("Size", b), "1.2\u00D7");
  b.rot_center_y = 49;
  EXPECT_EQ(vectorSettingsValueText("Anchor Y", b), "49%");
}

TEST(BrushPaletteFaces, grid_cells_list_builtins_ungrouped_then_groups) {
  platform::mark_main_thread();
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults{dir / "defaults.json"};
  WexoToolOptionsModel opts{defaults, nullptr};
  WexoDivuzBrushesStore store{defaults, &opts};
  auto preset = [](const std::string& id, std::optional<std::string> group) {
    WexoDivuzBrush p;
    p.id = id;
    p.name = id;
    p.diameter = 13;
    p.hardness = 0;
    p.spacing = 25;
    p.tipRows = p.tipCols = 2;
    // Four bytes fill the 2 x 2 tip exactly; each is 0x7f, which the thumbnail must later return
    // as its alpha.
    p.tipBase64 = platform::base64_encode(std::string(4, '\x7f'));
    p.group = std::move(group);
    return p;
  };
  store.customs = {preset("a", "Inks"), preset("b", std::nullopt), preset("c", "Inks")};
  store.createGroup("Empty");
  store.toggleCollapsed("Empty");
  store.selectedId = "c";
  // A group contributes a header cell with the id "group:" plus its name, followed by its brushes
  // in store order. A group without brushes keeps its header with a count of 0, and ungrouped
  // brushes come before the first header.
  std::vector<WexoDivuzBrushCellData> cells = makeBrushGridCells(store);
  std::vector<std::string> ids;
  for (const auto& c : cells) ids.push_back(c.brushId);
  // No brush service in this test: the built-ins are not loaded.
  EXPECT_EQ(ids, (std::vector<std::string>{"b", "group:Empty", "group:Inks", "a", "c"}));
  EXPECT_EQ(cells[1].groupCount, 0);
  EXPECT_TRUE(cells[1].groupCollapsed);
  EXPECT_EQ(cells[2].groupCount, 2);
  EXPECT_TRUE(cells[4].selected);
  EXPECT_EQ(cells[0].tooltip, "b \u2014 13 px, hardness 0%, spacing 25%");
  ASSERT_TRUE(cells[0].thumb);
  EXPECT_EQ(cells[0].thumb->alpha(1, 1), 0x7f);
  // The same picture object while the store keeps it.
  EXPECT_EQ(makeBrushGridCells(store)[0].thumb, cells[0].thumb);

  store.toggleCollapsed("Inks");
  // Collapsing hides the two brushes of "Inks" but keeps the header, so 5 cells become 3.
  EXPECT_EQ(makeBrushGridCells(store).size(), 3u);
}

}  // namespace
}  // namespace brenlow
