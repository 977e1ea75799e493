// The gradient preset store over a private defaults file: built-in presets,
// naming, groups and what is stored.
#include "Brenlow/models/gradients/WexoGradientPresetStore.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/user_defaults.h"
#include "testing/temp_dir.h"

namespace brenlow {

namespace {

using nlohmann::json;

// Tests the preset store against a real defaults file in a temporary directory, so what is kept
// can be checked as well as what is in memory. Calling launch builds a new store over the same
// defaults, which stands in for restarting the program. Tests put JSON under the store's keys
// before launching, then change presets and groups and compare lists, order and stored values. A
// reference from an earlier launch is dead after the next one, because the old store is destroyed.
struct Store {
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults{dir / "defaults.json"};
  std::unique_ptr<WexoGradientPresetStore> store;
  WexoGradientPresetStore& launch() {
    store = std::make_unique<WexoGradientPresetStore>(defaults);
    return *store;
  }
};

std::vector<std::string> names(const WexoGradientPresetStore& s) {
  std::vector<std::string> out;
  for (const auto& p : s.presets()) out.push_back(p.name);
  return out;
}

// Builds a preset in its stored JSON form, with an id of ID- and the name so tests can address it.
// The group key is left out when none is given, since absent and empty are different inputs.
json storedPreset(const char* name, std::optional<const char*> group = std::nullopt) {
  json p = {{"id", std::string("ID-") + name},
            {"name", name},
            {"payload", {{"type", "linear"}, {"stops", {{{"offset", 0}, {"color", "#000000"}}}}}}};
  if (group) p["group"] = *group;
  return p;
}

TEST(GradientPresetStoreTest, StartsWithTheBuiltInsAndWritesNothingUntilAChange) {
  Store s;
  auto& store = s.launch();
  EXPECT_EQ(names(store), (std::vector<std::string>{"White, Black", "Sky Blue", "Orchid", "Sunburst", "Silver"}));
  EXPECT_FALSE(s.defaults.contains(WexoGradientPresetStore::kPresetsKey));
  EXPECT_EQ(store.presets()[3].payload.angle, std::nullopt);
  EXPECT_EQ(store.presets()[0].id.size(), 36u);

  // An unnamed preset is numbered by its place: five exist, so this is Gradient 6, and the one
  // added as the eighth is Gradient 8. A taken name gets a number too, and with six presets
  // present Sky Blue becomes Sky Blue 8, not Sky Blue 2.
  EXPECT_EQ(store.addPreset({}, "pad", std::nullopt, std::nullopt).name, "Gradient 6");
  EXPECT_EQ(store.addPreset({}, std::nullopt, "Sky Blue", std::nullopt).name, "Sky Blue 8");
  store.addPreset({}, std::nullopt, std::nullopt, std::nullopt);
  EXPECT_EQ(names(store).back(), "Gradient 8");
  ASSERT_TRUE(s.defaults.contains(WexoGradientPresetStore::kPresetsKey));
  EXPECT_EQ(names(s.launch()), names(*s.store)) << "read back after a restart";
}

TEST(GradientPresetStoreTest, UnreadablePresetsAreKeptAsideNotLost) {
  Store s;
  json bad = storedPreset("Broken");
  // Without its payload the entry can't be read as a preset. It must then move unchanged to the
  // unreadable key, so that later saves of the readable ones don't erase it.
  bad.erase("payload");
  s.defaults.set(WexoGradientPresetStore::kPresetsKey, json::array({storedPreset("Dawn"), bad}));
  auto& store = s.launch();
  EXPECT_EQ(names(store), (std::vector<std::string>{"Dawn"}));
  EXPECT_EQ(s.defaults.get_json(WexoGradientPresetStore::kUnreadableKey), json::array({bad}));
  s.launch();
  EXPECT_EQ(s.defaults.get_json(WexoGradientPresetStore::kUnreadableKey).size(), 1u) << "not set aside twice";

  // Goes through s.store because the launch above destroyed the store that the local reference
  // pointed to. Dawn was stored without spread or group, and neither may be written back as a key.
  const json stored = s.store->presets().empty() ? json() : gradientPresetToJson(s.store->presets()[0]);
  EXPECT_FALSE(stored.contains("spread"));
  EXPECT_FALSE(stored.contains("group"));

  s.defaults.set(WexoGradientPresetStore::kPresetsKey, json::array({bad}));
  EXPECT_EQ(s.launch().presets().size(), 5u) << "nothing readable gives the built-ins";
}

TEST(GradientPresetStoreTest, GroupsReconcileRenameMergeAndDelete) {
  Store s;
  // The stored group order B, A must survive. C is known only from a preset, so it is added at the
  // end and the longer list is saved at launch.
  s.defaults.set(WexoGradientPresetStore::kGroupsKey, json::array({"B", "A"}));
  s.defaults.set(WexoGradientPresetStore::kPresetsKey,
                 json::array({storedPreset("one", "C"), storedPreset("two", "A"), storedPreset("three")}));
  auto& store = s.launch();
  EXPECT_EQ(store.allGroups(), (std::vector<std::string>{"B", "A", "C"}));
  EXPECT_EQ(s.defaults.get_json(WexoGradientPresetStore::kGroupsKey), json::array({"B", "A", "C"}));

  EXPECT_EQ(store.addGroup("  Warm \n"), "Warm");
  EXPECT_EQ(store.addGroup("   "), std::nullopt);
  // A rename to a new name keeps the group's position and carries its presets along.
  store.renameGroup("A", "Cool");
  EXPECT_EQ(store.declaredGroups(), (std::vector<std::string>{"B", "Cool", "C", "Warm"}));
  EXPECT_EQ(store.presetIDs("Cool"), (std::set<std::string>{"ID-two"}));
  // C already exists, so this merges: Cool disappears, C keeps its own place and holds the presets
  // of both.
  store.renameGroup("Cool", "C");
  EXPECT_EQ(store.declaredGroups(), (std::vector<std::string>{"B", "C", "Warm"}));
  EXPECT_EQ(store.presetIDs("C"), (std::set<std::string>{"ID-one", "ID-two"}));

  // A group name that is blank after trimming means no group, so the preset is taken out of C.
  store.movePresets({"ID-one"}, "   ");
  EXPECT_EQ(store.presets()[0].group, std::nullopt);
  // Moving to a name nobody declared declares it, trimmed, at the end of the list.
  store.movePresets({"ID-three"}, " Night ");
  EXPECT_EQ(store.presets()[2].group, "Night");
  EXPECT_EQ(store.declaredGroups().back(), "Night");

  store.deletePresets({"ID-three"});
  EXPECT_EQ(store.allGroups().back(), "Night") << "an emptied group stays";
  // Deleting a group only ungroups its presets, so two presets remain; deleteGroupAndPresets below
  // removes the preset as well.
  store.deleteGroup("C");
  EXPECT_EQ(store.presets()[1].group, std::nullopt);
  EXPECT_EQ(store.presets().size(), 2u);
  store.movePresets({"ID-two"}, "Warm");
  store.deleteGroupAndPresets("Warm");
  EXPECT_EQ(names(store), (std::vector<std::string>{"one"}));
  EXPECT_EQ(store.declaredGroups(), (std::vector<std::string>{"B", "Night"}));
}

TEST(GradientPresetStoreTest, ImportNamesAndGroupSuggestions) {
  Store s;
  s.defaults.set(WexoGradientPresetStore::kPresetsKey, json::array({storedPreset("Dawn"), storedPreset("Gradient")}));
  auto& store = s.launch();
  WexoGradientPreset incoming{"X", "Dawn", {}, std::nullopt, "Own"};
  WexoGradientPreset unnamed{"Y", "", {}, std::nullopt, std::nullopt};
  // With no target group a preset keeps its own. Names are made unique one by one, also within the
  // batch: Dawn is taken, so the copies become Dawn 2 and Dawn 3, and the unnamed one turns from
  // Gradient into Gradient 2.
  EXPECT_EQ(store.importPresets({incoming, incoming, unnamed}, std::nullopt), 3);
  EXPECT_EQ(names(store), (std::vector<std::string>{"Dawn", "Gradient", "Dawn 2", "Dawn 3", "Gradient 2"}));
  EXPECT_EQ(store.presets()[2].group, "Own");
  // A target group overrides the preset's own, so Own gives way to Lib here.
  EXPECT_EQ(store.importPresets({incoming}, "Lib"), 1);
  EXPECT_EQ(store.presets().back().group, "Lib");
  // Importing nothing must not declare the group either, which is why Other is missing from the
  // list below.
  EXPECT_EQ(store.importPresets({}, "Other"), 0);
  EXPECT_EQ(store.allGroups(), (std::vector<std::string>{"Lib", "Own"}));

  Store t;
  // The search starts at the number of groups plus one and goes up. Two groups start it at 3,
  // which is taken, so 4 is suggested although 2 is free; one group starts it at 2.
  t.defaults.set(WexoGradientPresetStore::kGroupsKey, json::array({"Group 1", "Group 3"}));
  EXPECT_EQ(t.launch().suggestedGroupName(), "Group 4");
  t.defaults.set(WexoGradientPresetStore::kGroupsKey, json::array({"Group 3"}));
  EXPECT_EQ(t.launch().suggestedGroupName(), "Group 2");
}

TEST(GradientPresetStoreTest, AFailedSaveIsSaidOnce) {
  Store s;
  auto& store = s.launch();
  // The byte FF is never valid in UTF-8, so the preset list can't be turned into JSON text and
  // nothing reaches the defaults.
  store.addPreset({}, std::nullopt, std::string("bad \xFF name"), std::nullopt);
  EXPECT_FALSE(s.defaults.contains(WexoGradientPresetStore::kPresetsKey));
  // Taking the failure also clears it, so the next add has nothing more to report.
  EXPECT_TRUE(store.takeSaveFailure().has_value());
  store.addPreset({}, std::nullopt, std::nullopt, std::nullopt);
  EXPECT_EQ(store.takeSaveFailure(), std::nullopt);
}

}  // namespace

}  // namespace brenlow
