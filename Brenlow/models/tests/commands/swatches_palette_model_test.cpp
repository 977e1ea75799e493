// The Swatches palette's state over a swatches model: hex keys, sections and
// find, row labels and items, the selection gestures, the rule that follows
// the document's paint, and clicks that paint a real master.
#include "Brenlow/models/window-controller/WexoSwatchesPaletteModel.h"
#include "Brenlow/models/window-controller/swatches_palette_menus.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/models/swatch-library/WexoDefaultSwatchesStore.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "packages/utilities/settings/CRPrefUIObj.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

using Ids = std::set<std::string>;

// Inks, parent, tint percent and gradient stay unset, which makes this a plain RGB swatch. The hex
// is stored exactly as given, so a test can pass "#ff0000" to check matching that ignores case.
WexoSwatch colour(std::string id, std::string name, std::string hex, std::optional<std::string> group = std::nullopt) {
  WexoSwatch s{std::move(id)};
  s.name = std::move(name);
  s.hex = std::move(hex);
  s.group = std::move(group);
  return s;
}

// The hex is computed from the same inks that are stored, so value labels and paint matching start
// from one consistent colour.
WexoSwatch cmyk(std::string id, std::string name, double c, double m, double y, double k) {
  WexoSwatch s = colour(std::move(id), std::move(name), hexOfInks(c, m, y, k));
  s.c = c;
  s.m = m;
  s.y = y;
  s.k = k;
  return s;
}

// Builds a tint as a child of its base: the parent link, the percentage, and a hex computed from
// the base at that percentage. The base's group is not carried over, so a tint of a grouped swatch
// is itself ungrouped.
WexoSwatch tintOf(std::string id, const WexoSwatch& base, double percent) {
  WexoSwatch s = colour(std::move(id), base.name + " " + std::to_string(int(percent)) + "%", base.tintedHex(percent));
  s.parentId = base.id;
  s.tintPercent = percent;
  s.swatchRowColor(base);
  return s;
}

WexoSwatch none() { return colour("none", "[None]", "none"); }

// The hex repeats the first stop, "#FF0000", so a ramp placed before a plain red in the library
// shows whether paint matching skips gradients.
WexoSwatch ramp(std::string id) {
  WexoSwatch s = colour(std::move(id), "Ramp", "#FF0000");
  s.gradient = WexoGradientPayload{};
  s.gradient->type = "linear";
  s.gradient->stops = {{0, "#FF0000", std::nullopt}, {1, "#0000FF", std::nullopt}};
  return s;
}

std::vector<std::string> ids(const std::vector<WexoSwatch>& list) {
  std::vector<std::string> out;
  for (const WexoSwatch& s : list) out.push_back(s.id);
  return out;
}

class SwatchesPalette : public ::testing::Test {
 protected:
  // Replaces both lists outright; leaving out the second argument clears the declared groups. It
  // writes nothing on the palette, so a test that needs another selection, find text or tint must
  // set it itself.
  void library(std::vector<WexoSwatch> list, std::vector<std::string> declared = {}) {
    vm.swatches.set(std::move(list));
    vm.declaredGroups.set(std::move(declared));
  }
  // Must stay above the palette, which is built from it and reads it on later calls. Members are
  // destroyed in reverse order, so the palette goes first.
  WexoSwatchesVM vm;
  WexoSwatchesPaletteModel palette{vm};
};

// The key is trimmed and upper-cased, bare hex digits gain a "#", and three digits are doubled one
// by one: "f80" gives FF, 88, 00. Text that is not hex, such as "#xyz", is only upper-cased, and
// empty text stays empty.
TEST(SwatchHexKey, canonical_forms) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"  #abc \n", "#AABBCC"}, {"AABBCC", "#AABBCC"}, {"None", "NONE"}, {"#12345g", "#12345G"},
      {"f80", "#FF8800"},       {"#xyz", "#XYZ"},      {"mixed", "MIXED"}, {"", ""},
  };
  for (const auto& [text, key] : cases) EXPECT_EQ(swatchHexKey(text), key) << text;
}

TEST_F(SwatchesPalette, sections_follow_groups_and_find) {
  library({}, {});
  ASSERT_EQ(palette.sections().size(), 1u) << "an empty library has one empty ungrouped section";
  EXPECT_EQ(palette.sections()[0].id(), "ungrouped");

  // Both blues belong to one section although the red stands between them in the library. Sections
  // come in the declared order, and swatches inside a section keep library order.
  library({colour("b1", "Navy", "#000080", "Blues"), colour("r1", "Brick red", "#AA3311", "Warm"),
           colour("b2", "Sky", "#87CEEB", "Blues")},
          {"Blues", "Warm", "Later"});
  std::vector<WexoSwatchSection> got = palette.sections();
  ASSERT_EQ(got.size(), 3u) << "all grouped: no ungrouped section";
  EXPECT_EQ(got[0].id(), "g:Blues");
  EXPECT_EQ(ids(got[0].swatches), (std::vector<std::string>{"b1", "b2"}));
  EXPECT_EQ(got[2].id(), "g:Later");
  EXPECT_TRUE(got[2].swatches.empty()) << "a declared group nobody uses shows empty";

  // The first swatch has a group that is set but empty, which is a different value from no group
  // at all; both must end up in the ungrouped section.
  library({colour("u", "Plain", "#123456", ""), colour("b1", "Navy", "#000080", "Blues"),
           colour("r1", "Brick red", "#AA3311", "Warm")},
          {"Blues", "Warm", "Reds later"});
  EXPECT_EQ(palette.sections()[0].id(), "ungrouped") << "an empty group name is ungrouped and comes first";

  struct Find {
    bool shown;
    const char* text;
    std::vector<std::string> sections;
    bool reorder;
  };
  // "  RED " is trimmed and matched without case: "Brick red" brings in Warm by a swatch name, and
  // "Reds later" matches by its own name though it holds no swatch. "#00" finds only Navy's
  // "#000080". With the find row hidden the text filters nothing, yet it still blocks reordering
  // until it is blank.
  const std::vector<Find> finds = {
      {true, "  RED ", {"g:Warm", "g:Reds later"}, false},
      {true, "#00", {"g:Blues"}, false},
      {false, "red", {"ungrouped", "g:Blues", "g:Warm", "g:Reds later"}, false},
      {true, " \t", {"ungrouped", "g:Blues", "g:Warm", "g:Reds later"}, true},
  };
  for (const Find& f : finds) {
    palette.showFind = f.shown;
    palette.findText = f.text;
    std::vector<std::string> shown;
    for (const WexoSwatchSection& s : palette.sections()) shown.push_back(s.id());
    EXPECT_EQ(shown, f.sections) << f.text;
    EXPECT_EQ(palette.reorderEnabled(), f.reorder) << f.text;
  }
}

TEST_F(SwatchesPalette, labels) {
  // The name is made equal to the swatch's own value description, the case where the label must
  // not print the value a second time.
  WexoSwatch rgbNamedByValue = colour("v", "", "#FF8000");
  rgbNamedByValue.name = rgbNamedByValue.valueDescription();
  // Components at zero are left out: the brick shows no C, and "#00FF80" gives G=255 and B=128
  // without R. The tint suffix appears at 40 but not at 100, and None and gradients ignore the
  // tint altogether.
  const std::vector<std::tuple<WexoSwatch, double, std::string>> cases = {
      {cmyk("b", "Brick", 0, 80, 90, 10), 40, "Brick M=80 Y=90 K=10 \u2014 tint 40%"},
      {colour("r", "Sea", "#00FF80"), 100, "Sea G=255 B=128"},
      {rgbNamedByValue, 100, rgbNamedByValue.name},
      {none(), 30, "[None]"},
      {ramp("g"), 30, "Ramp"},
  };
  for (const auto& [swatch, t, label] : cases) {
    EXPECT_EQ(WexoSwatchesPaletteModel::swatchLabel(swatch, t), label);
  }
}

TEST_F(SwatchesPalette, row_items) {
  library({none()});
  std::vector<WexoSwatchRowItem> rows = palette.rowItems();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_TRUE(rows[0].isNone);
  EXPECT_EQ(rows[0].badge, 3);
  EXPECT_EQ(rows[0].tooltip, "None (no fill/stroke)");
  EXPECT_EQ(rows[0].gridTooltip, "None (no fill/stroke)");
  EXPECT_EQ(rows[0].argb, 0u);
  // Deleting with None as the primary is a silent no-op, so the library cannot lose it this way.
  palette.selectedID = "none";
  palette.deleteSelectedSwatches();
  EXPECT_EQ(vm.swatches().size(), 1u) << "None is never deleted";

  const WexoSwatch red = colour("red", "Red", "#FF0000", "Warm");
  // The parent id names no swatch in the library, and the hex is changed so that it differs from
  // the computed 50% red. The row colour therefore shows which of the two was used.
  WexoSwatch orphan = tintOf("orphan", red, 50);
  orphan.parentId = "gone";
  orphan.hex = "#123456";
  // A tint that names itself as its parent. Building the rows must still finish and give it an
  // ordinary row.
  WexoSwatch self = tintOf("self", red, 50);
  self.parentId = "self";
  // Seven rows result: the ungrouped k, orphan, self and g, then the Warm header, then red and o.
  // The ramp is last in the library but lands at index 3, because ungrouped swatches come before
  // groups. Warm gets a header although it was never declared.
  library({cmyk("k", "Ink", 10, 20, 30, 40), orphan, self, red, colour("o", "Orange", "#FF8000", "Warm"), ramp("g")});
  palette.selectedID = "k";
  // With k selected, its row shows the palette tint: label, tooltip and colour are all those of
  // the ink at 30%.
  palette.tint = 30;
  rows = palette.rowItems();
  ASSERT_EQ(rows.size(), 7u);
  EXPECT_EQ(rows[0].badge, 1);
  EXPECT_TRUE(rows[0].label.ends_with("\u2014 tint 30%"));
  EXPECT_EQ(rows[0].tooltip, vm.swatches()[0].tintedHex(30));
  EXPECT_EQ(rows[0].argb, argbFromHex(vm.swatches()[0].tintedHex(30)));
  EXPECT_EQ(rows[1].argb, 0xFF123456u) << "a tint without its parent keeps its own colour";
  EXPECT_TRUE(rows[1].isTint);
  EXPECT_EQ(rows[1].badge, 0);
  EXPECT_EQ(rows[2].badge, 0);
  EXPECT_EQ(rows[3].tooltip, "Ramp") << "a gradient's tip is its name";
  EXPECT_TRUE(rows[3].gradient);
  EXPECT_TRUE(rows[4].isHeader);
  EXPECT_EQ(rows[4].groupCount, 2);

  // Collapsing removes the two Warm rows, 7 - 2 = 5, while the header still counts 2.
  palette.toggleGroupCollapsed("Warm");
  rows = palette.rowItems();
  ASSERT_EQ(rows.size(), 5u) << "a collapsed group keeps only its header";
  EXPECT_TRUE(rows[4].groupCollapsed);
  EXPECT_EQ(rows[4].groupCount, 2);
  // Only swatches whose rows are showing are taken, so red and o inside the collapsed group stay
  // out.
  palette.selectAllVisible();
  EXPECT_EQ(palette.selectedIDs, (Ids{"k", "orphan", "self", "g"}));
}

TEST_F(SwatchesPalette, gestures_shape_the_selection) {
  library({colour("a", "A", "#110000"), colour("b", "B", "#220000"), colour("c", "C", "#330000"),
           colour("d", "D", "#440000")});
  const auto fill = SVGPanelEnumColorType::fill;

  // The second argument is Shift and the third is Ctrl. The first Ctrl-click adds b and the second
  // removes it, which empties the selection but leaves b as the anchor for a later range.
  palette.clickSwatch("b", false, true, false, fill);
  palette.clickSwatch("b", false, true, false, fill);
  EXPECT_TRUE(palette.selectedIDs.empty()) << "Ctrl-click on the only selected swatch";
  EXPECT_FALSE(palette.selectedID);
  EXPECT_FALSE(palette.multi_pinned);
  EXPECT_EQ(palette.anchorID, "b");

  // The anchor outlives an emptied selection, so it has to be cleared by hand before the next
  // click can run without one.
  palette.selectedIDs.clear();
  palette.selectedID.reset();
  palette.anchorID.reset();
  palette.clickSwatch("c", true, false, false, fill);
  EXPECT_EQ(palette.selectedIDs, Ids{"c"}) << "Shift-click without an anchor";
  EXPECT_EQ(palette.anchorID, "c");
  // The range runs backwards from the anchor c to a and takes in b between them. The clicked end
  // becomes the primary, and more than one swatch pins the selection.
  palette.clickSwatch("a", true, false, false, fill);
  EXPECT_EQ(palette.selectedIDs, (Ids{"a", "b", "c"}));
  EXPECT_EQ(palette.selectedID, "a");
  EXPECT_TRUE(palette.multi_pinned);

  // Inside the selection a right press only moves the primary, so a context menu can act on the
  // whole set. Outside it, the pressed swatch replaces the selection.
  palette.rightPressSwatch("b");
  EXPECT_EQ(palette.selectedIDs, (Ids{"a", "b", "c"})) << "a right press inside keeps the selection";
  EXPECT_EQ(palette.selectedID, "b");
  palette.rightPressSwatch("d");
  EXPECT_EQ(palette.selectedIDs, Ids{"d"});

  // Ctrl-click the primary away: the next is the first left in library order.
  palette.selectedIDs = {"a", "c", "d"};
  palette.selectedID = "d";
  palette.clickSwatch("d", false, true, false, fill);
  EXPECT_EQ(palette.selectedID, "a");
  EXPECT_TRUE(palette.multi_pinned);

  // A find that hides the anchor makes the range the clicked swatch alone.
  palette.anchorID = "a";
  palette.showFind = true;
  // "#33" matches only c's hex, "#330000", so the anchor a is not among the visible swatches and
  // no range can be measured from it.
  palette.findText = "#33";
  palette.clickSwatch("c", true, false, false, fill);
  EXPECT_EQ(palette.selectedIDs, Ids{"c"});
  palette.showFind = false;

  // The fields are written directly to get a pinned selection of three without replaying clicks;
  // primary, set and pin have to agree with each other.
  palette.selectedIDs = {"a", "b", "c"};
  palette.selectedID = "a";
  palette.multi_pinned = true;
  EXPECT_EQ(palette.deleteSelectionTitle(), "Delete 3 Swatches");
  palette.cancelSelection("");
  EXPECT_EQ(palette.selectedIDs, Ids{"a"}) << "Escape keeps the primary alone";
  EXPECT_FALSE(palette.multi_pinned);
  EXPECT_EQ(palette.deleteSelectionTitle(), "Delete Swatch");
  EXPECT_TRUE(palette.doubleClickSwatch("b"));
}

TEST_F(SwatchesPalette, the_selection_follows_the_paint) {
  const WexoSwatch blue = cmyk("blue", "Blue", 100, 60, 0, 0);
  const WexoSwatch tint = tintOf("blue40", blue, 40);
  library({none(), ramp("g"), colour("w", "white", "#FFFFFF"), blue, tint, colour("red", "Red", "#FF0000"),
           colour("red2", "Red again", "#ff0000")});
  // At 40% the inks 100 and 60 become 40 and 24, so this paint equals the tint's colour and not
  // its parent's.
  palette.syncSelectionWithPaint(hexOfInks(40, 24, 0, 0));
  EXPECT_EQ(palette.selectedID, "blue40") << "a tint matches by its computed colour";
  // "#f00" expands to "#FF0000", which the ramp, Red and "Red again" all carry. The ramp comes
  // first in the library but is passed over, so a gradient is not matched by its hex.
  palette.syncSelectionWithPaint("#f00");
  EXPECT_EQ(palette.selectedID, "red") << "the first swatch of that colour";
  palette.syncSelectionWithPaint("");
  EXPECT_EQ(palette.selectedID, "red") << "no paint keeps the selection";
  // Mixed paint clears the selection, unlike empty paint, which leaves it alone: several colours
  // at once are no match, while no paint says nothing.
  palette.syncSelectionWithPaint("Mixed");
  EXPECT_FALSE(palette.selectedID);
  EXPECT_TRUE(palette.selectedIDs.empty());
  palette.syncSelectionWithPaint("#123123");
  EXPECT_EQ(palette.selectedID, "w") << "no match: White";
  palette.syncSelectionWithPaint("none");
  EXPECT_EQ(palette.selectedID, "none");

  // A pinned selection does not follow the paint. The sync only drops ids that have left the
  // library, here red, and picks a new primary because the old one is gone. By id, red2 would sort
  // before w, so w leading shows that library order decides.
  palette.selectedIDs = {"red", "red2", "w"};
  palette.selectedID = "red";
  palette.multi_pinned = true;
  library({none(), colour("w", "white", "#FFFFFF"), colour("red2", "Red again", "#ff0000")});
  palette.syncSelectionWithPaint("#123123");
  EXPECT_EQ(palette.selectedIDs, (Ids{"red2", "w"})) << "a pinned selection loses only the deleted";
  EXPECT_EQ(palette.selectedID, "w") << "the first remaining in library order leads";
  // Both remaining ids vanish, so the pin is released and the paint rule applies again. Neither a
  // match nor a white swatch exists, which leaves None.
  library({none()});
  palette.syncSelectionWithPaint("#123123");
  EXPECT_FALSE(palette.multi_pinned);
  EXPECT_EQ(palette.selectedID, "none") << "only None is left to fall back on";
}

// The enabled rows of a menu by command, separators left out.
std::map<std::string, bool> enabling(const std::vector<WexoSwatchMenuRow>& rows) {
  std::map<std::string, bool> out;
  for (const WexoSwatchMenuRow& r : rows) {
    // Only top-level rows are read, so submenu entries do not appear. Looking up a command that is
    // not in the map adds it as false, so a disabled row and an absent one read the same to the
    // callers.
    if (!r.separator() && !r.command.empty()) out[r.command] = r.enabled;
  }
  return out;
}

TEST_F(SwatchesPalette, the_menus_enable_what_the_selection_allows) {
  const WexoSwatch blue = cmyk("blue", "Brand Blue", 100, 60, 0, 10);
  library({none(), blue, tintOf("t", blue, 40), colour("r", "Red", "#FF0000", "Reds"), ramp("g")});
  // The first option is the index of the current view and the second allows restoring the factory
  // defaults.
  const std::vector<WexoSwatchMenuRow> menu = swatchesPaletteMenu(palette, {2, false});
  std::vector<std::string> titles;
  for (const WexoSwatchMenuRow& r : menu) titles.push_back(r.separator() ? "-" : r.title);
  EXPECT_EQ(titles, (std::vector<std::string>{
                        "New Swatch\u2026", "Duplicate Swatch", "New Tint Swatch", "Delete Swatch", "-",
                        "Swatch Options\u2026", "-", "New Color Group\u2026", "New Color Group from Selection\u2026", "-",
                        "Select All Unused", "Add All Unused Colors", "-", "Sort by Kind", "Sort by Name", "Sort by Hue",
                        "-", "Name View", "Small Swatch View", "Large Swatch View", "-", "Merge Swatches", "-",
                        "Import Swatches\u2026", "-", "Save as Default Swatches", "Reset Swatches\u2026",
                        "Restore Factory Default Swatches", "-", "Show Find Field"}));
  // The view rows start at index 17, so view 2 is at 17 + 2 = 19. A row added above them shifts
  // this index and the expected titles together.
  EXPECT_TRUE(menu[19].checked) << "the large view is marked";
  for (const WexoSwatchMenuRow& r : menu) {
    if (!r.enabled && !r.why.empty()) EXPECT_FALSE(r.why.empty()) << r.title;
  }

  struct State {
    const char* what;
    std::optional<std::string> primary;
    Ids selected;
    bool duplicate, tint, remove, group, options;
    const char* deleteTitle;
  };
  // A tint can be duplicated but not tinted again. A gradient can be deleted and grouped, but not
  // duplicated, tinted or edited through options. None is not counted, so three selected ids with
  // None among them give "Delete 2 Swatches".
  const std::vector<State> states = {
      {"nothing", std::nullopt, {}, false, false, false, false, false, "Delete Swatch"},
      {"None alone", "none", {"none"}, false, false, false, false, false, "Delete Swatch"},
      {"a tint", "t", {"t"}, true, false, true, true, true, "Delete Swatch"},
      {"a gradient", "g", {"g"}, false, false, true, true, false, "Delete Swatch"},
      {"two and None", "blue", {"blue", "r", "none"}, true, true, true, true, true, "Delete 2 Swatches"},
  };
  for (const State& st : states) {
    palette.selectedID = st.primary;
    palette.selectedIDs = st.selected;
    // The menu is built anew for each state, since its rows are a snapshot of the selection at the
    // time of the call.
    std::map<std::string, bool> on = enabling(swatchesPaletteMenu(palette, {0, false}));
    EXPECT_EQ(on["duplicate"], st.duplicate) << st.what;
    EXPECT_EQ(on["new-tint"], st.tint) << st.what;
    EXPECT_EQ(on["delete"], st.remove) << st.what;
    EXPECT_EQ(on["group-from-selection"], st.group) << st.what;
    EXPECT_EQ(on["options"], st.options) << st.what;
    EXPECT_EQ(enabling(swatchesButtonBar(palette))["options"], st.options) << st.what;
    for (const char* always : {"new-swatch", "add-unused", "new-group", "select-unused", "sort-kind", "sort-name", "sort-hue", "view-0", "show-find"}) {
      EXPECT_TRUE(on[always]) << st.what << " " << always;
    }
    EXPECT_FALSE(on["merge"]);
    // The fixture fills the lists directly and never calls load on the swatches, so saving
    // defaults stays off in every state.
    EXPECT_FALSE(on["save-defaults"]) << "the library is not loaded";
    EXPECT_FALSE(on["restore-factory"]);
    EXPECT_TRUE(enabling(swatchesPaletteMenu(palette, {0, true}))["restore-factory"]);
    EXPECT_EQ(swatchesPaletteMenu(palette, {0, false})[3].title, st.deleteTitle) << st.what;
    EXPECT_EQ(enabling(swatchesButtonBar(palette))["delete"], st.remove) << st.what;
  }

  // The selection left by the loop is blue, r and None, for which the palette menu allows delete
  // and duplicate. This menu still refuses both, so it goes by the swatch it is given.
  std::vector<WexoSwatchMenuRow> noneMenu = swatchContextMenu(palette, vm.swatches()[0]);
  ASSERT_EQ(noneMenu.size(), 6u) << "None's menu has no group rows";
  EXPECT_FALSE(enabling(noneMenu)["duplicate"]);
  EXPECT_FALSE(enabling(noneMenu)["delete"]);
  EXPECT_FALSE(enabling(noneMenu)["options"]);
  EXPECT_TRUE(enabling(noneMenu)["new-swatch"]);
  EXPECT_TRUE(enabling(swatchContextMenu(palette, vm.swatches()[2]))["options"]) << "a tint has its options";
  EXPECT_FALSE(enabling(swatchContextMenu(palette, vm.swatches()[4]))["options"]) << "a gradient has none";
  const std::vector<WexoSwatchMenuRow> redMenu = swatchContextMenu(palette, vm.swatches()[3]);
  // A reference into redMenu, which is why that menu is kept in a named variable. The first
  // submenu entry stands for no group and the others are looked up by title.
  const WexoSwatchMenuRow& move = redMenu.back();
  ASSERT_EQ(move.title, "Move to Group");
  EXPECT_FALSE(move.submenu.front().checked) << "Red is grouped";
  const auto reds = std::find_if(move.submenu.begin(), move.submenu.end(),
                                 [](const WexoSwatchMenuRow& r) { return r.title == "Reds"; });
  ASSERT_NE(reds, move.submenu.end());
  EXPECT_TRUE(reds->checked);
  palette.selectedID = "none";
  palette.selectedIDs = {"none"};
  EXPECT_FALSE(enabling(groupContextMenu(palette, "Reds"))["group-from-selection"]);
}

TEST_F(SwatchesPalette, menu_commands_and_unused_answers) {
  const WexoSwatch blue = cmyk("blue", "Brand Blue", 100, 60, 0, 10);
  library({none(), blue, tintOf("t", blue, 40), colour("r", "Ocean", "#0077BE", "Sea")});
  palette.duplicateSwatch(vm.swatches()[1]);
  // Taken by value: the duplicates made below append to the same list, and a reference to its last
  // element could dangle.
  const WexoSwatch copy = vm.swatches().back();
  EXPECT_EQ(copy.name, "Brand Blue copy");
  EXPECT_EQ(copy.hex, blue.hex);
  EXPECT_EQ(copy.c, 100);
  EXPECT_EQ(copy.k, 10);
  EXPECT_FALSE(copy.group);
  EXPECT_EQ(palette.selectedID, copy.id);
  // Copies go to the end of the library, so the original indexes 1 to 3 still name blue, the tint
  // and Ocean.
  palette.duplicateSwatch(vm.swatches()[3]);
  EXPECT_FALSE(vm.swatches().back().c) << "an RGB copy has no inks";
  palette.duplicateSwatch(vm.swatches()[2]);
  EXPECT_EQ(palette.selectedSwatch()->parentId, "blue") << "a tint's copy is another tint of its base";
  EXPECT_EQ(palette.selectedSwatch()->tintPercent, 40);

  palette.tint = 40;
  const auto ocean = std::find_if(vm.swatches().begin(), vm.swatches().end(), [](const WexoSwatch& x) { return x.id == "r"; });
  // The new tint takes its percentage from the palette. The palette then returns to 100, because
  // the 40% now lives in the swatch and would otherwise be applied on top of it.
  const std::optional<WexoSwatch> made = palette.newTintSwatch(*ocean);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->tintPercent, 40);
  EXPECT_EQ(palette.tint, 100);
  EXPECT_EQ(palette.selectedIDs, Ids{made->id});

  struct Answer {
    WexoSwatchesVM::WexoUnusedResult result;
    const char* message;
    Ids selected;
  };
  palette.selectedIDs = {"r"};
  // The cases run in order on one selection. A failed reading and an empty answer both leave r
  // selected, and the messages tell them apart. A non-empty answer replaces the selection: the
  // fourth case no longer holds t.
  const std::vector<Answer> answers = {
      {{{}, false, 1}, "Couldn't read swatch usage \u2014 nothing selected.", {"r"}},
      {{{}, true, 2}, "No unused swatches \u2014 every swatch is used in this document.", {"r"}},
      {{{"t"}, true, 3}, "1 unused swatch selected.", {"t"}},
      {{{"r", "blue"}, true, 4}, "2 unused swatches selected.", {"r", "blue"}},
  };
  for (const Answer& a : answers) {
    EXPECT_EQ(palette.applyUnusedResult(a.result), a.message);
    EXPECT_EQ(palette.selectedIDs, a.selected) << a.message;
  }
  EXPECT_EQ(palette.selectedID, "blue") << "the first in library order leads";
  EXPECT_TRUE(palette.multi_pinned);

  // The selection is r and blue, and t is the swatch acted on; all three end up in Sea. The copy
  // of Ocean made earlier is not among them, so duplicating a grouped swatch does not keep its
  // group.
  palette.moveHighlightedToGroup("t", "Sea");
  EXPECT_EQ(vm.swatchIDs("Sea"), (Ids{"r", "blue", "t"}));
}

TEST_F(SwatchesPalette, importing_a_file_reports_what_it_found) {
  korvi::testing::TempDir dir;
  library({none()});
  // The group is collapsed before it exists, so the last check can show that importing opens it.
  palette.collapsedGroups = {"Brand"};
  // Binary mode keeps the bytes unchanged on platforms that translate line ends. The stream closes
  // when the lambda returns, so the file is complete before it is imported.
  auto write = [&](const char* name, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(dir / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return dir / name;
  };
  // Version 1, one colour, RGB: full red.
  const std::filesystem::path brand =
      write("Brand.aco", {0, 1, 0, 1, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0});
  const std::filesystem::path empty = write("empty.aco", {});
  const std::filesystem::path big = write("big.aco", {0, 1, 0, 0});
  // One byte over 64 MiB, 67,108,865 bytes, made by extending a four-byte file. The file exists
  // and opens with a header, yet it is reported like a missing one.
  std::filesystem::resize_file(big, (64ull << 20) + 1);
  const std::vector<std::pair<std::filesystem::path, std::string>> cases = {
      {brand, "1 swatch imported from Brand"},
      {empty, "No colors were found in empty.aco."},
      {dir / "missing.aco", "Could not read missing.aco."},
      {big, "Could not read big.aco."},
  };
  for (const auto& [file, message] : cases) EXPECT_EQ(palette.importSwatchFile(file), message);
  // None plus the one red from Brand.aco: the three failing files added nothing. The group is
  // named after the file without its extension.
  ASSERT_EQ(vm.swatches().size(), 2u);
  EXPECT_EQ(vm.swatches().back().hex, "#FF0000");
  EXPECT_EQ(vm.swatches().back().group, "Brand");
  EXPECT_FALSE(palette.collapsedGroups.contains("Brand")) << "the imported group shows open";
}

TEST(SwatchesPaletteClicks, a_click_paints_the_selection_at_the_palette_tint) {
  // Has to come before the queue is drained below, since this thread plays the main thread in the
  // test.
  platform::mark_main_thread();
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults{dir / "defaults.json"};
  utilities::CRPrefUIObj prefs{defaults};
  WexoDefaultSwatchesStore store{dir / "DefaultSwatches.json"};
  // The engine is given pointers to the preferences and defaults, so both are declared before it
  // and outlive the local engine handle.
  std::shared_ptr<WexoSkiaEngine> engine = WexoSkiaEngine::create({&prefs, &defaults});
  ASSERT_TRUE(engine->bootMaster(
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"40\">"
      "<rect data-wexo-nid=\"1\" width=\"40\" height=\"40\" fill=\"#000000\"/></svg>"));
  WexoSwatchesVM vm;
  // The store is attached before loading so that load can consult it. Nothing here writes
  // DefaultSwatches.json, so Red and Yellow 50% have to come from what load supplies without that
  // file.
  vm.useDefaultStore(store);
  vm.setJs(engine);
  vm.load(true);
  // Repeats until a pass runs nothing, because a task may queue another one.
  while (platform::drain_main_queue() > 0) {
  }
  WexoSwatchesPaletteModel palette(vm);
  // Looks the node up again on each call, so every check reads the scene as it is after the latest
  // paint.
  auto fill = [&] {
    const svgscene::Scene& scene = *engine->native_model->masterScene();
    return scene.find(engine->native_model->masterNodeIdsForNids({"1"}).at(0))->attr("fill");
  };
  // Looks swatches up by name because the loaded ids are not known here. ADD_FAILURE is used
  // because the ASSERT macros need a function returning void; the test goes on with an empty id.
  auto idOf = [&](const std::string& name) {
    for (const WexoSwatch& s : vm.swatches()) {
      if (s.name == name) return s.id;
    }
    ADD_FAILURE() << name;
    return std::string();
  };
  engine->native_model->masterScene()->selection = engine->native_model->masterNodeIdsForNids({"1"});
  palette.clickSwatch(idOf("Red"), false, false, false, SVGPanelEnumColorType::fill);
  EXPECT_EQ(fill(), "#FF0000");
  // Red at 40% keeps R at 255 and lifts G and B to 255 x 0.6 = 153, which is 0x99.
  palette.chooseTint(40, SVGPanelEnumColorType::fill);
  EXPECT_EQ(fill(), "#FF9999") << "the tint picker applies the primary swatch";
  // The palette still stands at 40 from the line above; without the reset the tint swatch would be
  // lightened a second time.
  palette.clickSwatch(idOf("Yellow 50%"), false, false, false, SVGPanelEnumColorType::fill);
  EXPECT_EQ(palette.tint, 100) << "picking a tint swatch resets the palette tint";
  const std::optional<WexoSwatch> yellowTint = palette.selectedSwatch();
  ASSERT_TRUE(yellowTint);
  EXPECT_EQ(swatchHexKey(fill()), swatchHexKey(yellowTint->hex));
  // Setting the field paints nothing by itself; the click below applies it. At 60% G and B become
  // 255 x 0.4 = 102, which is 0x66.
  palette.tint = 60;
  palette.clickSwatch(idOf("Red"), false, false, false, SVGPanelEnumColorType::fill);
  EXPECT_EQ(fill(), "#FF6666") << "a colour swatch is applied at the tint shown";
}

TEST_F(SwatchesPalette, rows_and_find_follow_every_library_change) {
  const WexoSwatch base = cmyk("b", "Brick", 0, 80, 90, 10);
  library({base, tintOf("t", base, 40), colour("r", "Red", "#FF0000")});
  palette.showFind = true;
  ASSERT_EQ(palette.rowItems().size(), 3u);
  palette.findText = "sky";
  EXPECT_TRUE(palette.rowItems().empty());
  // In place, as the group order's upkeep writes.
  vm.swatches.modify([](std::vector<WexoSwatch>& list) { list[2].name = "Sky"; });
  std::vector<WexoSwatchRowItem> rows = palette.rowItems();
  ASSERT_EQ(rows.size(), 1u) << "a name changed in place is found";
  EXPECT_EQ(rows[0].label, "Sky R=255");
  palette.findText.clear();
  // Keeps the id b but changes the inks. The tint is still built from the old base, so its stored
  // hex is stale and the row must take its colour from the parent now in the library.
  WexoSwatch blue = cmyk("b", "Brick", 100, 0, 0, 0);
  library({blue, tintOf("t", base, 40)});
  rows = palette.rowItems();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].argb, argbFromHex(blue.tintedHex(40))) << "a tint follows its new base";
  palette.selectedID = "t";
  EXPECT_EQ(palette.selectedSwatch()->id, "t");
  // The selected id still says t, but the lookup goes through the current library and comes back
  // empty.
  library({blue});
  EXPECT_FALSE(palette.selectedSwatch()) << "a removed swatch is no longer found";
}

}  // namespace
}  // namespace brenlow
