// "bq_color_table" on real Indexed and RGB documents: the table record,
// tables set entry by entry and from the built-in presets as one History
// step each, .act files saved only where the output folders allow and read
// back (by xxd too), and every refusal.

#include "Brenlow/models/mcp/mcp_color_table_tool.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Brenlow/models/tests/mcp/mcp_tool_fixture.h"
#include "SkiaBridge/raster-facade/modes_and_profiles.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

using json = nlohmann::json;
using skiabridge::ModesAndProfiles;

class ColorTableTool : public testing::MCPToolFixture {
 protected:
  void makeIndexed() {
    std::string error;
    ASSERT_TRUE(model->files().newDocumentWithWidth(6, 4, 72, 2, 1, 0xFFFFFF, &error)) << error;
    ASSERT_EQ(model->mode(), 2);
  }
  json table(const json& args) { return mcp_bq_color_table(*model, args, folder.path()); }
  // 256 entries, entry i = [i, 255 - i, i / 2].
  static json ramp() {
    json colors = json::array();
    for (int i = 0; i < 256; ++i) colors.push_back({i, 255 - i, i / 2});
    return colors;
  }
  korvi::testing::TempDir folder;
};

TEST_F(ColorTableTool, the_record_lists_the_table_the_document_holds_in_any_mode) {
  const json rgb = table(json::object());
  EXPECT_EQ(rgb["ok"], true);
  EXPECT_EQ(rgb["mode"], "rgb");
  EXPECT_EQ(rgb["presets"], (json{"System", "Black Body", "Gray Scale", "Spectrum"}));
  EXPECT_EQ(rgb["colors"], mcp_color_table_entries(model->modes().colorTable()));
  EXPECT_EQ(rgb["colors"].size(), 256u);
  makeIndexed();
  const json indexed = table({{"action", "GET"}});
  EXPECT_EQ(indexed["mode"], "indexed");
  EXPECT_EQ(indexed["colors"].size(), 256u);

  std::vector<std::uint8_t> bytes(768);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = std::uint8_t(i * 7);
  const json entries = mcp_color_table_entries(bytes);
  EXPECT_EQ(entries[0], (json{0, 7, 14}));
  EXPECT_EQ(entries[255], (json{std::uint8_t(765 * 7), std::uint8_t(766 * 7), std::uint8_t(767 * 7)}));
  bytes.pop_back();
  EXPECT_EQ(mcp_color_table_entries(bytes), json::array()) << "767 bytes are no table";
}

TEST_F(ColorTableTool, set_and_presets_replace_the_table_in_one_step) {
  makeIndexed();
  json colors = ramp();
  colors[1] = {300, -5, 12.7};
  const json set = one_step("Color Table", [&] { return table({{"action", "set"}, {"colors", colors}}); });
  EXPECT_EQ(set["applied"], "Edit Table");
  EXPECT_EQ(set["undo_label"], "Color Table");
  EXPECT_EQ(set["colors"][1], (json{255, 0, 12}));
  EXPECT_EQ(set["colors"][200], (json{200, 55, 100}));
  EXPECT_EQ(set["preset"], "");

  const json spectrum = one_step("Color Table", [&] { return table({{"action", "set_preset"}, {"preset", "Spectrum"}}); });
  EXPECT_EQ(spectrum["applied"], "Spectrum");
  EXPECT_EQ(spectrum["preset"], "Spectrum");
  EXPECT_EQ(spectrum["colors"], mcp_color_table_entries(ModesAndProfiles::presetTable("Spectrum")));
}

TEST_F(ColorTableTool, refusals_name_the_fault_and_change_nothing) {
  const std::string triples = "bq_color_table set: `colors` must be 256 [r, g, b] triples (0\u2026255 each) \u2014 the .act layout.";
  const std::string indexed_only =
      "bq_color_table: only an INDEXED COLOR document has a colour table (this one is RGB) \u2014 convert it first "
      "(bq_mode target:'indexed').";
  json short_entry = ramp();
  short_entry[3] = {1, 2};
  json text_entry = ramp();
  text_entry[3] = {1, 2, "3"};
  json short_table = ramp();
  short_table.erase(short_table.size() - 1);
  const std::string names = "System, Black Body, Gray Scale, Spectrum";
  struct Case {
    json args;
    std::string error;
  } rgb_cases[] = {
      {{{"action", "set"}, {"colors", ramp()}}, indexed_only},
      {{{"action", "set"}}, triples},
      {{{"action", "set"}, {"colors", short_table}}, triples},
      {{{"action", "set"}, {"colors", text_entry}}, triples},
      {{{"action", "set"}, {"colors", short_entry}}, "bq_color_table set: every entry of `colors` is an [r, g, b] triple."},
      {{{"action", "set_preset"}}, "bq_color_table set_preset: `preset` is required \u2014 one of " + names + "."},
      {{{"action", "set_preset"}, {"preset", "spectrum"}},
       "bq_color_table set_preset: unknown preset 'spectrum' \u2014 use one of " + names + "."},
      {{{"action", "set_preset"}, {"preset", "Spectrum"}}, indexed_only},
      {{{"action", "load"}}, "bq_color_table load: `path` of the .act palette file is required."},
      {{{"action", "save"}}, "bq_color_table save: `path` of the .act palette file is required."},
      {{{"action", "load"}, {"path", "/nowhere.act"}},
       "bq_color_table load: only an INDEXED COLOR document has a colour table (this one is RGB)."},
      {{{"action", "Paint"}}, "bq_color_table: unknown action 'paint' \u2014 get, set, set_preset, load or save."},
  };
  for (const Case& c : rgb_cases) refused(c.error, [&] { return table(c.args); });

  makeIndexed();
  std::ofstream(folder / "odd.act", std::ios::binary) << std::string(500, 'x');
  refused("bq_color_table load: That is not an ACT colour table (.act = 768 or 772 bytes).",
          [&] { return table({{"action", "load"}, {"path", (folder / "odd.act").string()}}); });
  refused("bq_color_table load: The colour table file could not be read.",
          [&] { return table({{"action", "load"}, {"path", (folder / "missing.act").string()}}); });
}

TEST_F(ColorTableTool, a_saved_palette_is_the_tables_768_bytes_and_loads_back) {
  makeIndexed();
  ASSERT_EQ(table({{"action", "set_preset"}, {"preset", "Black Body"}})["ok"], true);
  const std::filesystem::path file = folder / "body.act";
  const json saved = table({{"action", "save"}, {"path", file.string()}});
  ASSERT_EQ(saved["ok"], true) << saved.dump();
  EXPECT_EQ(saved["path"], std::filesystem::weakly_canonical(file).string());
  EXPECT_EQ(saved["note"], "written as a 768-byte .act palette (not a History step)");
  EXPECT_EQ(std::filesystem::file_size(file), 768u);

  // An existing file is replaced only when asked; other folders never.
  EXPECT_EQ(table({{"action", "save"}, {"path", file.string()}})["ok"], false);
  EXPECT_EQ(table({{"action", "save"}, {"path", file.string()}, {"overwrite", true}})["ok"], true);
  const json outside = table({{"action", "save"}, {"path", "/proc/self/palette.act"}});
  EXPECT_EQ(outside["ok"], false);
  EXPECT_EQ(outside["error"].get<std::string>().rfind("bq_color_table save: ", 0), 0u) << outside.dump();
  EXPECT_FALSE(std::filesystem::exists("/proc/self/palette.act"));

  // Saving needs no colour table mode: the RGB document's stored table goes out as it is.
  const std::vector<std::uint8_t> black_body = ModesAndProfiles::presetTable("Black Body");
  {
    std::ofstream trailer(folder / "trailer.act", std::ios::binary);
    trailer.write(reinterpret_cast<const char*>(black_body.data()), std::streamsize(black_body.size()));
    trailer << std::string(4, '\0');
  }
  ASSERT_EQ(table({{"action", "set_preset"}, {"preset", "System"}})["ok"], true);
  const json loaded = one_step("Color Table", [&] { return table({{"action", "load"}, {"path", (folder / "trailer.act").string()}}); });
  EXPECT_EQ(loaded["preset"], "Black Body");
  EXPECT_EQ(loaded["path"], (folder / "trailer.act").string());

  if (!korvi::testing::program_on_path("xxd")) GTEST_SKIP() << "xxd is absent";
  std::string hex, error;
  ASSERT_TRUE(korvi::testing::run_program_output({"xxd", "-p", "-c", "768", file.string()}, &hex, {}, &error)) << error;
  std::string expected;
  for (std::uint8_t byte : black_body) {
    static const char digits[] = "0123456789abcdef";
    expected += digits[byte >> 4];
    expected += digits[byte & 15];
  }
  EXPECT_EQ(hex, expected + "\n") << "xxd reads the Black Body table's 768 bytes and nothing else";
}

}  // namespace
}  // namespace brenlow
