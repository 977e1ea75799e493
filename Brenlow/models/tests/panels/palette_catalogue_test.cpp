// The palette list, its slots, edges, size classes and keys, and the
// one-time repairs of stacked frames.
#include "Brenlow/models/palette-catalogue/palette_catalogue.h"

#include <gtest/gtest.h>

#include <set>

#include "Brenlow/models/palettes/palette_layout_migrations.h"
#include "platform/user_defaults.h"
#include "testing/temp_dir.h"

namespace brenlow {

namespace {

// The positions are part of the contract, not just the names. The set has 36 entries only if no
// name repeats.
TEST(PaletteCatalogue, thirty_six_distinct_names_in_list_order) {
  const auto& names = wexo_palette_names();
  ASSERT_EQ(names.size(), 36u);
  EXPECT_EQ(names.front(), "Tools");
  EXPECT_EQ(names[1], "Control Palette");
  EXPECT_EQ(names[32], "Filters");
  EXPECT_EQ(names.back(), "Beta Tools");
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 36u);
  // The longer list keeps the 36 names in front and appends two, so an index into the short list
  // holds for both.
  const auto all = wexo_palette_names_with_self_managed();
  EXPECT_EQ(all.size(), 38u);
  EXPECT_EQ(all[36], "Brushes");
  EXPECT_EQ(all[37], "Symbols");
  // Lookup respects letter case: "layers" finds no row, though "Layers" has one.
  EXPECT_FALSE(wexo_palette_spec("layers"));
}

// The default edge and the creation edge are separate answers. They differ for Spray (top right
// against top left) and for an unknown name (top left against top right). An unknown name still
// gets a slot, number 1000 in the right column, which it shares with Transform. An empty min_width
// expects no size limits at all.
TEST(PaletteCatalogue, slots_edges_and_limits_by_name) {
  struct Case {
    const char* name;
    WexoPaletteSlot slot;
    WexoPaletteEdge default_edge, creation_edge;
    std::optional<double> min_width;
  } cases[] = {
      {"Tools", {WexoPaletteSlotGroup::anchored, 0}, WexoPaletteEdge::topLeft, WexoPaletteEdge::topLeft, {}},
      {"Control Palette", {WexoPaletteSlotGroup::anchored, 0}, WexoPaletteEdge::topCentre, WexoPaletteEdge::topCentre, {}},
      {"Swatches", {WexoPaletteSlotGroup::rightColumn, 0}, WexoPaletteEdge::topRight, WexoPaletteEdge::topRight, 100},
      {"Scopes", {WexoPaletteSlotGroup::rightColumn, 19}, WexoPaletteEdge::topRight, WexoPaletteEdge::topRight, 360},
      {"Transform", {WexoPaletteSlotGroup::rightColumn, 1000}, WexoPaletteEdge::topRight, WexoPaletteEdge::topRight, {}},
      {"Spray", {WexoPaletteSlotGroup::besideTools, 0}, WexoPaletteEdge::topRight, WexoPaletteEdge::topLeft, {}},
      {"Brushes", {WexoPaletteSlotGroup::besideTools, 1}, WexoPaletteEdge::topLeft, WexoPaletteEdge::topLeft, {}},
      {"Feedback", {WexoPaletteSlotGroup::underTools, 1}, WexoPaletteEdge::topLeft, WexoPaletteEdge::topLeft, {}},
      {"AI Script Console", {WexoPaletteSlotGroup::bottomRow, 3}, WexoPaletteEdge::bottomCentre,
       WexoPaletteEdge::bottomCentre, 360},
      {"Unknown", {WexoPaletteSlotGroup::rightColumn, 1000}, WexoPaletteEdge::topLeft, WexoPaletteEdge::topRight, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(wexo_palette_slot(c.name), c.slot);
    EXPECT_EQ(wexo_palette_default_edge(c.name), c.default_edge);
    EXPECT_EQ(wexo_palette_creation_edge(c.name), c.creation_edge);
    auto limits = wexo_palette_size_limits(c.name);
    // Turning the limits into an optional width lets one comparison cover both kinds of row. A
    // palette that gains or loses its limits fails here just as one with a wrong width does.
    EXPECT_EQ(limits ? std::optional<double>(limits->minimum.width) : std::nullopt, c.min_width);
  }
  EXPECT_EQ(wexo_palette_size_limits("History")->minimum, (WexoSize{100, 280}));
  EXPECT_EQ(wexo_palette_size_limits("Scopes")->maximum, (WexoSize{12000, 4000}));
  EXPECT_FALSE(wexo_palette_size_limits("Align"));
  EXPECT_FALSE(wexo_palette_grip("Tools"));
  // The grip tells the two directions apart: Layers can be dragged taller but not wider, Scopes
  // also sideways, and Tools has no grip at all.
  EXPECT_TRUE(wexo_palette_grip("Layers")->vertical && !wexo_palette_grip("Layers")->horizontal);
  EXPECT_TRUE(wexo_palette_grip("Scopes")->horizontal);
  EXPECT_FALSE(wexo_palette_spec("Color Wheels")->restorable);
  EXPECT_TRUE(wexo_palette_spec("Info")->dark_backing);
  EXPECT_EQ(palette_visible_key("Layers"), "WexoPaletteVisible.Layers");
}

// Every action a row names is its own: two rows sending one action would
// toggle one palette from the other's menu row.
TEST(PaletteCatalogue, menu_and_manager_actions_name_one_palette_each) {
  // Toggle and show actions go into one set, so a show action may not repeat a toggle either.
  // insert().second is false for a value already present, which is how a clash is found.
  std::set<std::string_view> actions;
  std::set<std::pair<std::string_view, WexoPaletteChord>> chords;
  for (const WexoPaletteSpec& spec : wexo_palette_specs_with_self_managed()) {
    SCOPED_TRACE(std::string(spec.name));
    // A row that neither appears in a menu section nor is toggled by the manager is not asked for
    // an action name.
    if (spec.menu.section != WexoPaletteMenuSection::none || spec.actions.manager_toggles) {
      EXPECT_TRUE(spec.menu.action.starts_with("x_toggle_"));
      EXPECT_TRUE(actions.insert(spec.menu.action).second);
    }
    if (!spec.actions.show_action.empty()) {
      EXPECT_TRUE(spec.actions.show_action.starts_with("x_show_"));
      EXPECT_TRUE(actions.insert(spec.actions.show_action).second);
    }
    // A row without a key must keep the plain chord. With a key, the pair of key and chord has to
    // be unique, so two rows may share a letter under different chords.
    if (spec.menu.key.empty()) {
      EXPECT_EQ(spec.menu.chord, WexoPaletteChord::plain);
    } else {
      EXPECT_TRUE(chords.insert({spec.menu.key, spec.menu.chord}).second);
    }
  }
  ASSERT_EQ(wexo_palette_specs_with_self_managed().size(), 38u);
  EXPECT_EQ(wexo_palette_specs_with_self_managed()[36].name, "Brushes");
  EXPECT_EQ(wexo_palette_title("Layers"), "Layers");
}

// Gives each test its own defaults file holding saved frames. The directory is declared before the
// defaults because their path comes from it, and it is destroyed after them.
class LayoutMigration : public ::testing::Test {
 protected:
  // Writes the frame as text under the palette's frame key. The user-placed mark is only ever
  // added: saving again with placed false leaves an earlier mark standing.
  void save(const std::string& name, WexoRect frame, bool placed = false) {
    defaults_.set(palette_frame_key(name), rect_string(frame));
    if (placed) defaults_.set(palette_user_placed_key(name), true);
  }
  bool has_frame(const std::string& name) const { return defaults_.contains(palette_frame_key(name)); }
  korvi::testing::TempDir dir_;
  platform::UserDefaults defaults_{dir_.path() / "defaults.json"};
};

// The limit is 35 percent overlap, inclusive. Layers and Swatches share a strip 35 wide and 100
// high, 3500 of 10000, and both lose their frames. Info and Colors share 34 percent and stay. A
// user-placed mark gives no protection here and is removed with the frame.
TEST_F(LayoutMigration, stacked_pairs_from_35_percent_lose_both_frames_once) {
  save("Layers", {0, 0, 100, 100}, true);
  save("Swatches", {65, 0, 100, 100});   // 35 %
  save("Info", {500, 0, 100, 100});
  save("Colors", {566, 0, 100, 100});    // 34 %
  save("Brushes", {1000, 0, 100, 100});
  save("Align", {1000, 50, 100, 100});
  migrate_stacked_frames_3132(defaults_);
  EXPECT_FALSE(has_frame("Layers"));
  EXPECT_FALSE(defaults_.contains(palette_user_placed_key("Layers")));
  EXPECT_FALSE(has_frame("Swatches"));
  EXPECT_TRUE(has_frame("Info"));
  EXPECT_TRUE(has_frame("Colors"));
  EXPECT_FALSE(has_frame("Brushes"));
  EXPECT_FALSE(has_frame("Align"));
  EXPECT_TRUE(defaults_.get_bool("WexoPaletteLayoutMigrated.3132", false));
  // These two frames now coincide completely, yet they stay: the stored flag checked above makes
  // the second run do nothing.
  save("Layers", {0, 0, 100, 100});
  save("Swatches", {0, 0, 100, 100});
  migrate_stacked_frames_3132(defaults_);
  EXPECT_TRUE(has_frame("Layers"));
}

// Tools and Layers share 90 by 90, or 81 percent, while Align lies clear of both. The pair is
// found although another palette is saved between them, so comparing neighbours alone would not
// do.
TEST_F(LayoutMigration, three_palettes_where_only_the_outer_two_overlap) {
  save("Tools", {0, 0, 100, 100});
  save("Align", {300, 0, 100, 100});
  save("Layers", {10, 10, 100, 100});
  migrate_stacked_frames_3132(defaults_);
  EXPECT_FALSE(has_frame("Tools"));
  EXPECT_TRUE(has_frame("Align"));
  EXPECT_FALSE(has_frame("Layers"));
}

// Unlike the other repair, this one keeps one palette of a stack and spares the user-placed ones.
// Channels is saved first, but Swatches has the lower slot and wins. Layers covers 90 percent of
// Swatches and still keeps its frame.
TEST_F(LayoutMigration, stacked_unplaced_palettes_keep_only_the_first_in_placement_order) {
  save("Channels", {0, 0, 100, 100});           // right column 2
  save("Swatches", {0, 0, 100, 100});           // right column 0: first
  save("Layers", {10, 0, 100, 100}, true);      // user placed: kept
  save("Actions", {500, 0, 5, 100});            // too small: skipped, stays
  migrate_palette_layout_2326(defaults_);
  EXPECT_TRUE(has_frame("Swatches"));
  EXPECT_TRUE(has_frame("Layers"));
  EXPECT_FALSE(has_frame("Channels"));
  EXPECT_TRUE(has_frame("Actions"));
  // Channels again lies exactly on Swatches. It survives because this repair, too, runs only once
  // for a store.
  save("Channels", {0, 0, 100, 100});
  migrate_palette_layout_2326(defaults_);
  EXPECT_TRUE(has_frame("Channels"));
}

}  // namespace

}  // namespace brenlow
