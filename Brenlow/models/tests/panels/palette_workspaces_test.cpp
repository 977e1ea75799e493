// The stored list of palette workspaces: its JSON form, reading workspace by
// workspace with the unreadable parts set aside, and a store that fails.
#include "Brenlow/models/palettes/palette_workspaces.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

#include "platform/user_defaults.h"
#include "testing/temp_dir.h"

namespace brenlow {

namespace {

// The three entries cover the forms a palette can take: framed and visible, visible without a
// frame, and framed but hidden.
WexoPaletteWorkspace sample(const std::string& name) {
  WexoPaletteWorkspace w;
  w.name = name;
  w.palettes["Layers"] = {std::string("{{1318, 344}, {266, 300}}"), true};
  w.palettes["Info"] = {std::nullopt, true};
  w.palettes["History"] = {std::string("{{10, 10}, {216, 280}}"), false};
  return w;
}

// The text is stable because nlohmann::json sorts object keys, so History comes first although
// Layers was added first. An absent frame has no key at all, not a null, while visible is written
// even when false.
TEST(PaletteWorkspaces, the_json_form_leaves_out_absent_frames_and_reads_back_equal) {
  const nlohmann::json json = workspace_json(sample("Paint"));
  EXPECT_EQ(json.dump(),
            R"({"name":"Paint","palettes":{"History":{"frame":"{{10, 10}, {216, 280}}","visible":false},)"
            R"("Info":{"visible":true},"Layers":{"frame":"{{1318, 344}, {266, 300}}","visible":true}}})");
  EXPECT_EQ(workspace_from_json(json), sample("Paint"));
}

// Each case gives the number of workspaces read and whether anything was set aside. An absent
// value is an empty list without damage. One palette lacking visible, or with a number as its
// frame, rejects its whole workspace but not the next: of A and B, only B is read.
TEST(PaletteWorkspaces, one_damaged_workspace_costs_only_itself) {
  struct Case {
    const char* name;
    nlohmann::json stored;
    std::size_t read;
    bool damage;
  } cases[] = {
      {"absent", nullptr, 0, false},
      {"two good ones", nlohmann::json::array({workspace_json(sample("A")), workspace_json(sample("B"))}), 2, false},
      {"the stored text of a list", workspace_json(sample("A")).dump().insert(0, "[").append("]"), 1, false},
      {"an entry without visible", nlohmann::json::parse(R"([{"name":"A","palettes":{"Layers":{"frame":"x"}}},)"
                                                         R"({"name":"B","palettes":{}}])"),
       1, true},
      {"a frame of the wrong type", nlohmann::json::parse(R"([{"name":"A","palettes":{"Layers":{"frame":3,"visible":true}}}])"), 0,
       true},
      {"no name", nlohmann::json::parse(R"([{"palettes":{}},{"name":"B","palettes":{}}])"), 1, true},
      {"text that is no JSON", "\x01\x02not json", 0, true},
      {"a number", 42, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The stored value may be a JSON array or a text holding one. Text that does not parse and a
    // value such as 42 yield no workspace and count as damage.
    const WexoWorkspaceReading reading = read_workspaces(c.stored);
    EXPECT_EQ(reading.workspaces.size(), c.read);
    // A null unreadable part means that nothing had to be set aside.
    EXPECT_EQ(!reading.unreadable.is_null(), c.damage);
  }
}

// Loading also writes: the entries it cannot read go under the backup key. That has to happen
// before a save, because saving replaces the list and the damaged entry with it.
TEST(PaletteWorkspaces, unreadable_bytes_are_kept_under_the_backup_key_across_a_save) {
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults(dir / "defaults.json");
  const nlohmann::json damaged =
      nlohmann::json::parse(R"([{"name":"Old","palettes":{"Layers":{"frame":"x"}}},{"name":"Kept","palettes":{}}])");
  defaults.set(kPaletteWorkspacesKey, damaged);

  const std::vector<WexoPaletteWorkspace> list = load_palette_workspaces(defaults);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].name, "Kept");
  // The backup is an array holding only the damaged entry, in its stored form. "Kept" was readable
  // and is not copied there.
  EXPECT_EQ(defaults.get_json(kPaletteWorkspacesBackupKey), nlohmann::json::array({damaged[0]}));

  std::vector<WexoPaletteWorkspace> next = list;
  next.push_back(sample("New"));
  ASSERT_TRUE(save_palette_workspaces(defaults, next));
  EXPECT_EQ(load_palette_workspaces(defaults), next);
  // The damaged workspace survives the save that replaced it.
  platform::UserDefaults reread(dir / "defaults.json");
  // These values come through a second store opened on the same path, so they show what reached
  // the file, not what the first store held in memory.
  EXPECT_EQ(reread.get_json(kPaletteWorkspacesBackupKey), nlohmann::json::array({damaged[0]}));
  EXPECT_EQ(reread.get_json(kPaletteWorkspacesKey).size(), 2u);
}

// A failed write is reported twice: by the false result and by a message in the optional error
// argument.
TEST(PaletteWorkspaces, a_store_that_cannot_be_written_is_reported) {
  korvi::testing::TempDir dir;
  // The defaults file would sit inside a regular file: no write can succeed.
  std::ofstream(dir / "blocker") << "x";
  platform::UserDefaults defaults(dir / "blocker" / "defaults.json");
  std::string error;
  EXPECT_FALSE(save_palette_workspaces(defaults, {sample("A")}, &error));
  EXPECT_FALSE(error.empty());
}

// Trimming takes spaces, tabs and line breaks from both ends. A name made only of these becomes
// empty, so a caller can detect it by testing for an empty result.
TEST(PaletteWorkspaces, names_are_trimmed_and_the_fixed_sets_hold) {
  EXPECT_EQ(trimmed_workspace_name("  Paint \n"), "Paint");
  EXPECT_EQ(trimmed_workspace_name(" \t\n "), "");
  // The workspaces cover all 38 names, including the two self-managed palettes at the end, not
  // just the 36 of the plain list.
  EXPECT_EQ(workspace_palette_names().size(), 38u);
  EXPECT_EQ(workspace_palette_names().back(), "Symbols");
  EXPECT_TRUE(workspace_restores_size("Scopes"));
  EXPECT_FALSE(workspace_restores_size("Tools"));
  EXPECT_TRUE(workspace_never_visible("Color Wheels"));
  EXPECT_FALSE(workspace_never_visible("Layers"));
}

// The catalogue rows decide which palettes a workspace resizes and which it
// never records as shown: the list and wide palettes, and those the start-up
// restore leaves hidden.
TEST(PaletteWorkspaces, rows_give_the_resized_and_the_never_shown_palettes) {
  // Both sets are collected by asking about every name, so a palette that newly gains or loses
  // either property shows up as a difference here.
  std::set<std::string> resized, never_shown;
  for (const std::string& name : workspace_palette_names()) {
    if (workspace_restores_size(name)) resized.insert(name);
    if (workspace_never_visible(name)) never_shown.insert(name);
  }
  EXPECT_EQ(resized, (std::set<std::string>{"Swatches", "Scripts", "Layers", "Links", "Channels", "Paths", "History",
                                            "Actions", "Filters", "AI Script Console", "Scopes"}));
  // AI Script Console is in both sets, so the two properties are independent: a workspace can
  // restore its size and still never record it as visible.
  EXPECT_EQ(never_shown, (std::set<std::string>{"AI Script Console", "Color Wheels"}));
  EXPECT_FALSE(workspace_restores_size("Unknown"));
  EXPECT_FALSE(workspace_never_visible("Unknown"));
}

}  // namespace

}  // namespace brenlow
