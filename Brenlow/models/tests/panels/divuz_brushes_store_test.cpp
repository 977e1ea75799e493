// The raster brush presets: what is read back from the user defaults (one bad
// preset set aside, not the list lost), names, groups, applying presets into
// the tool options and the built-ins from the brush service.
#include <gtest/gtest.h>

#include <memory>

#include "Brenlow/models/brushes/WexoDivuzBrushBridge.h"
#include "Brenlow/models/brushes/WexoDivuzBrushesStore.h"
#include "Brenlow/models/tool-options/WexoToolOptionsModel.h"
#include "platform/base64.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

// A valid round preset: both tip sides are 0, the tip text is empty and there is no group key.
// Tests damage or extend one part at a time.
nlohmann::json preset_json(const std::string& id, const std::string& name) {
  return {{"id", id},      {"name", name},    {"shapeId", 0}, {"diameter", 30}, {"hardness", 80},
          {"spacing", 20}, {"tipRows", 0},    {"tipCols", 0}, {"tipBase64", ""}};
}

// The store and the tool options point at each other, as in the process.
struct Bound {
  // Members are built in declaration order, so the store receives the address of options that are
  // not constructed yet. Its constructor may keep that pointer but must not use what it points at.
  explicit Bound(platform::UserDefaults& defaults) : store(defaults, &opts), opts(defaults, &store) {}
  WexoDivuzBrushesStore store;
  WexoToolOptionsModel opts;
};

// The directory and the defaults outlive each store, which lets one test go through several
// launches over the same stored values.
struct Presets {
  Presets() { platform::mark_main_thread(); }
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults{dir / "defaults.json"};
  std::unique_ptr<Bound> bound;
  WexoToolOptionsModel* opts = nullptr;
  int beeps = 0;

  // A store over what the defaults hold now, as at a launch.
  WexoDivuzBrushesStore& launch() {
    // The old pair is destroyed before the new one reads the defaults. References returned by an
    // earlier launch, and the old options pointer, are invalid from here on.
    bound.reset();
    bound = std::make_unique<Bound>(defaults);
    opts = &bound->opts;
    bound->store.beep = [this] { ++beeps; };
    return bound->store;
  }
};

TEST(DivuzBrushesStore, a_bad_stored_preset_is_set_aside_and_the_others_still_load) {
  nlohmann::json missing_tip = preset_json("B", "No tip key");
  missing_tip.erase("tipBase64");
  nlohmann::json wrong_type = preset_json("C", "Text diameter");
  wrong_type["diameter"] = "30";
  nlohmann::json fraction = preset_json("D", "Half a pixel");
  fraction["hardness"] = 40.5;
  nlohmann::json short_tip = preset_json("E", "Short tip");
  // Sides of 2 × 2 need 4 bytes, and "abc" gives 3.
  short_tip.update({{"tipRows", 2}, {"tipCols", 2}, {"tipBase64", platform::base64_encode("abc")}});
  nlohmann::json huge_tip = preset_json("F", "Huge tip");
  // The 1000 bytes do match 1000 × 1, so the side above 999 is the only thing wrong.
  huge_tip.update({{"tipRows", 1000}, {"tipCols", 1}, {"tipBase64", platform::base64_encode(std::string(1000, 'x'))}});
  nlohmann::json bad_text = preset_json("G", "Not base64");
  bad_text.update({{"tipRows", 2}, {"tipCols", 2}, {"tipBase64", "ab!="}});
  nlohmann::json half_tip = preset_json("H", "Rows only");
  // Three rows but still 0 columns and no bytes: a tip must have both sides or neither.
  half_tip["tipRows"] = 3;
  nlohmann::json bad_group = preset_json("I", "Numbered group");
  bad_group["group"] = 5;
  struct Case {
    const char* name;
    nlohmann::json entry;
  };
  const Case cases[] = {{"a key missing", missing_tip}, {"a text number", wrong_type},   {"a fraction", fraction},
                        {"too few tip bytes", short_tip}, {"a side above 999", huge_tip}, {"tip not base64", bad_text},
                        {"a tip without bytes", half_tip}, {"a group not text", bad_group}, {"not an object", 42}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Presets p;
    nlohmann::json good = preset_json("A", "Kept");
    // A null group is accepted and means the same as no group key.
    good["group"] = nullptr;
    nlohmann::json sampled = preset_json("S", "Sampled");
    sampled.update({{"tipRows", 2}, {"tipCols", 3}, {"tipBase64", platform::base64_encode("abcdef")}, {"group", "Mine"}});
    // The bad entry stands between two good ones, so a reader that stopped at the first error
    // would lose "Sampled".
    p.defaults.set(kBrushesCustomKey, nlohmann::json::array({good, c.entry, sampled}));
    WexoDivuzBrushesStore& store = p.launch();
    ASSERT_EQ(store.customs.size(), 2u);
    EXPECT_EQ(store.customs[0].name, "Kept");
    EXPECT_FALSE(store.customs[0].group);
    EXPECT_EQ(store.customs[1].tipBytes(), (std::vector<std::uint8_t>{'a', 'b', 'c', 'd', 'e', 'f'}));
    EXPECT_EQ(store.declaredGroups, std::vector<std::string>{"Mine"}) << "a preset's group is declared at load";
    // The entry is backed up exactly as it was stored, even when it is not an object, like the 42.
    EXPECT_EQ(p.defaults.get_json(kBrushesUnreadableKey), nlohmann::json::array({c.entry}));
    // The next save drops the bad entry from the list, not from the backup,
    // and a second launch backs it up only once.
    store.createGroup("Other");
    store.saveCustoms();
    EXPECT_EQ(p.defaults.get_json(kBrushesCustomKey).size(), 2u);
    // Puts the same bad entry back into the list, so the next launch meets it again while the
    // backup already holds it.
    p.defaults.set(kBrushesCustomKey, nlohmann::json::array({good, c.entry}));
    p.launch();
    EXPECT_EQ(p.defaults.get_json(kBrushesUnreadableKey), nlohmann::json::array({c.entry}));
  }
}

TEST(DivuzBrushesStore, a_stored_list_that_is_no_array_is_kept_aside_and_reads_empty) {
  Presets p;
  // Stored as plain text instead of an array. The whole text becomes one element of the backup.
  p.defaults.set(kBrushesCustomKey, "[{\"id\":");
  // A group entry that is not text is skipped, and its neighbours keep their order.
  p.defaults.set(kBrushesGroupsKey, nlohmann::json::array({"One", 3, "Two"}));
  WexoDivuzBrushesStore& store = p.launch();
  EXPECT_TRUE(store.customs.empty());
  EXPECT_EQ(store.declaredGroups, (std::vector<std::string>{"One", "Two"}));
  EXPECT_EQ(p.defaults.get_json(kBrushesUnreadableKey), nlohmann::json::array({"[{\"id\":"}));
}

TEST(DivuzBrushesStore, presets_groups_and_collapsed_groups_survive_a_relaunch) {
  Presets p;
  WexoDivuzBrushesStore& store = p.launch();
  WexoDivuzBrush sampled{"", "Grain", 0, 9, 100, 10, 2, 2, platform::base64_encode("abcd"), "Textures"};
  // No target group is given, so each preset keeps its own: "Textures" for the first and none for
  // the second. Empty ids are replaced by new ones, and the empty name becomes "Brush".
  EXPECT_EQ(store.addImportedBrushes({sampled, WexoDivuzBrush{"", "", 3, 20, 50, 40, 0, 0, "", std::nullopt}}, std::nullopt), 2u);
  store.toggleCollapsed("Textures");
  // A copy, because the next launch destroys the store that owns the list.
  const std::vector<WexoDivuzBrush> saved = store.customs;
  ASSERT_EQ(saved.size(), 2u);
  EXPECT_EQ(saved[0].id.size(), 36u);
  EXPECT_NE(saved[0].id, saved[1].id);
  EXPECT_EQ(saved[1].name, "Brush");
  EXPECT_FALSE(p.defaults.get_json(kBrushesCustomKey)[1].contains("group")) << "no group, no key";
  WexoDivuzBrushesStore& again = p.launch();
  EXPECT_EQ(again.customs, saved);
  EXPECT_EQ(again.declaredGroups, std::vector<std::string>{"Textures"});
  EXPECT_EQ(again.collapsedGroups, std::set<std::string>{"Textures"});
}

// An import is one write of the user defaults however many presets and
// keys it changes; a tip whose sides or text do not fit comes in without it.
TEST(DivuzBrushesStore, an_import_writes_the_defaults_once_and_drops_a_tip_that_does_not_fit) {
  Presets p;
  WexoDivuzBrushesStore& store = p.launch();
  std::vector<WexoDivuzBrush> presets;
  for (int i = 0; i < 5; ++i)
    presets.push_back(WexoDivuzBrush{"", "Grain", 0, 9, 100, 10, 2, 2, platform::base64_encode("abcd"), std::nullopt});
  // Three bytes for a 2 × 2 tip, so the bytes do not fit the sides.
  presets.push_back(WexoDivuzBrush{"", "Short", 0, 9, 100, 10, 2, 2, platform::base64_encode("abc"), std::nullopt});
  // The byte count is right here, but the side of 1000 is over the limit.
  presets.push_back(WexoDivuzBrush{"", "Wide", 0, 9, 100, 10, 1, 1000, platform::base64_encode(std::string(1000, 'x')),
                                   std::nullopt});
  const std::uint64_t before = p.defaults.file_writes();
  // All seven count as added: a tip that does not fit costs the preset its tip, not its place in
  // the list.
  EXPECT_EQ(store.addImportedBrushes(std::move(presets), std::string("Grains")), 7u);
  EXPECT_EQ(p.defaults.file_writes(), before + 1);
  ASSERT_EQ(store.customs.size(), 7u);
  // The five equal names are numbered as they arrive, the first staying "Grain", so the fifth
  // becomes "Grain 5".
  EXPECT_EQ(store.customs[4].name, "Grain 5");
  EXPECT_EQ(store.customs[4].tipBytes(), (std::vector<std::uint8_t>{'a', 'b', 'c', 'd'}));
  for (const std::size_t dropped : {5u, 6u}) {
    EXPECT_FALSE(store.customs[dropped].has_tip()) << store.customs[dropped].name;
    EXPECT_EQ(store.customs[dropped].tipRows, 0);
  }
  const std::vector<WexoDivuzBrush> added = store.customs;
  EXPECT_EQ(p.launch().customs, added) << "what was written reads back";
}

TEST(DivuzBrushesStore, proposed_names_skip_every_name_taken) {
  Presets p;
  WexoDivuzBrushesStore& store = p.launch();
  EXPECT_EQ(store.nextCustomName(), "Custom 1");
  // The lists are set directly, without the service or the defaults, to control exactly which
  // names are taken.
  store.builtIns = {WexoDivuzBrush{"builtin-1", "Custom 2", 1, 1, 0, 25, 0, 0, "", std::nullopt}};
  store.customs = {WexoDivuzBrush{"u1", "Custom 3", 0, 9, 100, 25, 0, 0, "", std::nullopt}};
  // One user preset: "Custom 2" first, taken by a built-in, then "Custom 3",
  // taken by the user's own.
  EXPECT_EQ(store.nextCustomName(), "Custom 4");
  store.customs.push_back(WexoDivuzBrush{"u2", "Round 9", 0, 9, 100, 25, 0, 0, "", "Group 4"});
  store.declaredGroups = {"Group 3"};
  // "Group 3" exists only as a declared group and "Group 4" only as the group of a preset; a
  // proposed name has to avoid both kinds.
  EXPECT_EQ(store.nextGroupName(), "Group 5");

  store.builtIns.push_back(WexoDivuzBrush{"builtin-4", "Soft Round 7", 4, 7, 0, 25, 0, 0, "", std::nullopt});
  const WexoDivuzBrush imported{"x", "Soft Round 7", 0, 7, 0, 25, 0, 0, "", std::nullopt};
  // The built-in already holds "Soft Round 7", so the first import becomes "Soft Round 7 2". The
  // second must also see the one just added, and becomes "Soft Round 7 3".
  store.addImportedBrushes({imported, imported}, std::string("Imported"));
  ASSERT_EQ(store.customs.size(), 4u);
  EXPECT_EQ(store.customs[2].name, "Soft Round 7 2");
  EXPECT_EQ(store.customs[3].name, "Soft Round 7 3");
  EXPECT_EQ(store.customs[3].group, "Imported");
}

TEST(DivuzBrushesStore, applying_writes_the_tip_and_a_hand_edit_drops_a_shaped_selection_only) {
  Presets p;
  WexoDivuzBrushesStore& store = p.launch();
  const WexoDivuzBrush square{"builtin-12", "Square 9", 12, 9, 100, 25, 0, 0, "", std::nullopt};
  const WexoDivuzBrush round{"u-round", "Round 30", 0, 30, 80, 20, 0, 0, "", std::nullopt};
  store.builtIns = {square};
  store.customs = {round};
  // Applying stores the selected id and copies the preset's shape and size into the tool options,
  // which are what the tools read.
  store.applyRasterBrushPreset(square);
  EXPECT_EQ(store.selectedId, "builtin-12");
  EXPECT_EQ(p.defaults.get_string(kBrushesSelectedKey, ""), "builtin-12");
  EXPECT_EQ(p.opts->read_int(kBrushShapeIdKey, 0), 12);
  EXPECT_EQ(p.opts->brushDiameter(), 9);
  EXPECT_FALSE(store.applying_preset);

  // The arguments are diameter, hardness and spacing; an empty one means that slider did not move.
  // The built-in preset itself is not edited and keeps its 25.
  store.slidersDidChange(std::nullopt, std::nullopt, 60);
  EXPECT_EQ(store.selectedId, "builtin-12") << "spacing keeps a shaped tip";
  EXPECT_EQ(store.builtIns[0].spacing, 25);
  const std::uint64_t tick = store.tick;
  // A new diameter no longer matches the shaped tip, so the selection is dropped and the shape id
  // goes back to 0.
  store.slidersDidChange(20, std::nullopt, std::nullopt);
  EXPECT_EQ(store.selectedId, "");
  EXPECT_EQ(p.defaults.get_string(kBrushesSelectedKey, "x"), "");
  // The fallback of 9 differs from the expected 0, so a missing key would fail this check.
  EXPECT_EQ(p.opts->read_int(kBrushShapeIdKey, 9), 0);
  EXPECT_GT(store.tick, tick);

  // A round user preset follows the sliders and is saved.
  store.applyRasterBrushPreset(round);
  // A cached picture is planted by hand to show that the hardness change throws it away, as it
  // would no longer match the preset.
  store.thumbs[round.id] = WexoTipImage{1, 1, {0, 0, 0, 255}};
  store.slidersDidChange(std::nullopt, 40, std::nullopt);
  EXPECT_EQ(store.selectedId, "u-round");
  EXPECT_EQ(store.customs[0].hardness, 40);
  EXPECT_FALSE(store.thumbs.count(round.id));
  // The edit is written to the defaults straight away, without a separate save.
  EXPECT_EQ(p.defaults.get_json(kBrushesCustomKey)[0]["hardness"], 40);
}

TEST(DivuzBrushesStore, only_a_whole_tip_reaches_the_tool_options) {
  struct Case {
    const char* name;
    std::int64_t rows, cols;
    std::string bytes;
    bool taken;
  };
  // 2 × 3 needs exactly 6 bytes, so both 5 and 7 are refused. The last case has the right count
  // but a side over 999.
  const Case cases[] = {{"whole", 2, 3, "abcdef", true},
                        {"a byte short", 2, 3, "abcde", false},
                        {"a byte over", 2, 3, "abcdefg", false},
                        {"a side of 1000", 1000, 1, std::string(1000, 'x'), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Presets p;
    WexoDivuzBrushesStore& store = p.launch();
    // A valid 1 × 1 tip is in place beforehand, so a refused one must clear it; otherwise the
    // tools would go on painting with the previous brush.
    p.opts->setBrushTip(1, 1, std::vector<std::uint8_t>{9});
    const WexoDivuzBrush sampled{"s", "Sampled", 0, 9, 100, 25, c.rows, c.cols, platform::base64_encode(c.bytes), std::nullopt};
    store.customs = {sampled};
    store.applyRasterBrushPreset(sampled);
    EXPECT_EQ(p.opts->brushTip().has_value(), c.taken);
    EXPECT_EQ(p.defaults.contains(kBrushTipDataKey), c.taken) << "a bad tip leaves no stale one behind";
    EXPECT_EQ(store.thumbnail(sampled).has_value(), c.taken) << "nobody answers for a round tip here";
  }
}

TEST(DivuzBrushesStore, the_built_ins_come_from_the_service_and_the_first_launch_selects_soft_round_7) {
  Presets p;
  WexoDivuzBrushesStore& store = p.launch();
  // No service exists yet. The list stays empty, and the second call below can therefore still
  // fill it.
  store.loadBuiltIns();
  EXPECT_TRUE(store.builtIns.empty()) << "nobody answers: asked again next time";
  EXPECT_EQ(store.selectedId, "");

  // Constructing the service is enough for the store to reach it; nothing here connects the two,
  // so it has to stay alive while it is used.
  WexoDivuzBrushBridge service;
  store.loadBuiltIns();
  ASSERT_EQ(store.builtIns.size(), 24u);
  // The ids count from 1 and the list from 0, hence "builtin-4" at index 3.
  EXPECT_EQ(store.builtIns[3].id, "builtin-4");
  EXPECT_EQ(store.builtIns[3].name, "Soft Round 7");
  EXPECT_EQ(store.thumbs.size(), 24u);
  EXPECT_EQ(store.thumbs["builtin-24"].width, 11);
  EXPECT_EQ(store.thumbs["builtin-24"].height, 1);
  // Nothing was selected before, so loading picks this preset and applies it, which is where the
  // option values below come from.
  EXPECT_EQ(store.selectedId, "builtin-4");
  EXPECT_EQ(p.opts->brushDiameter(), 7);
  EXPECT_EQ(p.opts->brushHardness(), 0);
  EXPECT_EQ(p.opts->brushSpacing(), 25);
  EXPECT_EQ(p.opts->read_int(kBrushShapeIdKey, 0), 4);
  EXPECT_FALSE(p.opts->brushTip());

  // A round preset's thumbnail is the service's round tip, made once.
  const WexoDivuzBrush round{"u", "Round 20", 0, 20, 100, 25, 0, 0, "", std::nullopt};
  const std::optional<WexoTipImage> thumb = store.thumbnail(round);
  ASSERT_TRUE(thumb);
  EXPECT_EQ(thumb->width, 20);
  // (10, 10) is in the middle of the 20-pixel picture, where a fully hard round tip is opaque.
  EXPECT_EQ(thumb->alpha(10, 10), 255);
  EXPECT_TRUE(store.thumbs.count("u"));
}

// Each case stores a selected id and a shape id as an earlier session would leave them. A built-in
// is applied again only if the stored shape is still its own: with 12 the diameter becomes 9, with
// 0 the selection is cleared and 50 stays.
TEST(DivuzBrushesStore, at_load_a_round_selection_is_applied_again_and_a_shaped_one_the_options_lost_is_cleared) {
  WexoDivuzBrushBridge service;
  struct Case {
    const char* name;
    const char* selected;
    std::int64_t stored_shape;
    const char* after;
    double diameter_after;
  };
  const Case cases[] = {{"round preset, other diameter: applied again", "u-round", 0, "u-round", 30},
                        {"built-in whose shape the options lost: cleared", "builtin-12", 0, "", 50},
                        {"built-in still carried, other size: applied again", "builtin-12", 12, "builtin-12", 9},
                        {"a preset that is gone: left as stored", "gone", 0, "gone", 50}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Presets p;
    nlohmann::json round = preset_json("u-round", "Round 30");
    p.defaults.set(kBrushesCustomKey, nlohmann::json::array({round}));
    p.defaults.set(kBrushesSelectedKey, c.selected);
    // 50 is the diameter of neither preset involved, so the final value tells whether one was
    // applied.
    p.defaults.set("bq.tool.brush.diameter", 50);
    p.defaults.set(kBrushShapeIdKey, c.stored_shape);
    WexoDivuzBrushesStore& store = p.launch();
    // The stored selection is settled during this call, when the built-ins are known, so the
    // checks must come after it.
    store.loadBuiltIns();
    EXPECT_EQ(store.selectedId, c.after);
    EXPECT_EQ(p.opts->brushDiameter(), c.diameter_after);
  }
}

TEST(DivuzBrushesStore, deleting_refuses_built_in_shapes_and_falls_back_to_soft_round_7) {
  WexoDivuzBrushBridge service;
  Presets p;
  WexoDivuzBrushesStore& store = p.launch();
  store.loadBuiltIns();
  // Loading has just applied Soft Round 7, so the sliders stand at diameter 7 and the new preset
  // is called "Round 7". It is held as a copy, which stays valid after the store deletes its own.
  const WexoDivuzBrush mine = store.newBrushFromSliders();
  EXPECT_EQ(mine.name, "Round 7");
  EXPECT_EQ(store.selectedId, mine.id);
  // A built-in and a preset the store does not hold are both refused with a beep, and the user's
  // list keeps its one entry.
  store.deleteBrush(store.builtIns[0]);
  store.deleteBrush(WexoDivuzBrush{"nowhere", "Ghost", 0, 9, 100, 25, 0, 0, "", std::nullopt});
  EXPECT_EQ(p.beeps, 2);
  EXPECT_EQ(store.customs.size(), 1u);
  store.deleteBrush(mine);
  EXPECT_TRUE(store.customs.empty());
  EXPECT_EQ(store.selectedId, "builtin-4");
  // Deleting the last preset stores an empty array; the key itself stays.
  EXPECT_EQ(p.defaults.get_json(kBrushesCustomKey), nlohmann::json::array());
}

TEST(DivuzBrushesStore, groups_are_trimmed_renamed_into_each_other_and_deleted_with_or_without_presets) {
  Presets p;
  WexoDivuzBrushesStore& store = p.launch();
  // The trimmed name is returned, and a name of nothing but white space creates no group.
  EXPECT_EQ(store.createGroup("  Inks \n"), "Inks");
  EXPECT_EQ(store.createGroup(" \t"), std::nullopt);
  store.createGroup("Pencils");
  store.customs = {WexoDivuzBrush{"a", "A", 0, 9, 100, 25, 0, 0, "", "Inks"},
                   WexoDivuzBrush{"b", "B", 0, 9, 100, 25, 0, 0, "", "Pencils"},
                   WexoDivuzBrush{"c", "C", 0, 9, 100, 25, 0, 0, "", std::nullopt}};
  store.toggleCollapsed("Inks");
  // Renaming onto an existing group merges the two: "Pencils" is declared once and holds both
  // presets. The new name is trimmed before the comparison, or " Pencils " would have become a
  // third group.
  store.renameGroup("Inks", " Pencils ");
  EXPECT_EQ(store.declaredGroups, std::vector<std::string>{"Pencils"});
  EXPECT_EQ(store.brushIds("Pencils"), (std::set<std::string>{"a", "b"}));
  EXPECT_EQ(store.collapsedGroups, std::set<std::string>{"Pencils"}) << "the collapsed group's state goes along";

  // Only the user's preset moves; the built-in id is not in that list and is passed over. The
  // target group did not exist and is declared by the move.
  store.moveBrushes({"c", "builtin-1"}, std::string(" Pens "));
  EXPECT_EQ(store.customs[2].group, "Pens");
  EXPECT_EQ(store.declaredGroups, (std::vector<std::string>{"Pencils", "Pens"}));
  store.deleteGroupKeepingBrushes("Pens");
  EXPECT_EQ(store.ungroupedCustoms().size(), 1u);
  EXPECT_EQ(store.customs[2].id, "c") << "kept at its place";
  store.thumbs["a"] = WexoTipImage{};
  // Removes presets "a" and "b" with their group, along with the picture planted for "a", so only
  // the ungrouped "c" is left.
  store.deleteGroupAndBrushes("Pencils");
  ASSERT_EQ(store.customs.size(), 1u);
  EXPECT_FALSE(store.thumbs.count("a"));
  EXPECT_TRUE(store.declaredGroups.empty());
  EXPECT_EQ(p.defaults.get_json(kBrushesGroupsKey), nlohmann::json::array());
}

}  // namespace
}  // namespace brenlow
