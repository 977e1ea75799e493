// The native engine's symbol commands on a real master: the listing, and
// each change one undo step that undo takes back to the same text.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/models/engine/WexoSkiaSymbolCommands.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "packages/utilities/settings/CRPrefUIObj.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/scene/svg_reader.h"

namespace brenlow {
namespace {

using Nids = std::vector<std::string>;

// Each part serves a check: "star" has a viewBox, a padded title with an entity, a gradient fill
// and two uses, one by href and one by xlink:href. "plain" has neither title nor viewBox, and the
// third symbol has no id. The data-wexo-nid values 1 to 3 are what the tests select by.
const char* kDocument =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"400\" "
    "height=\"300\"><defs><linearGradient id=\"g\"><stop offset=\"0\" stop-color=\"#f00\"/></linearGradient>"
    "<symbol id=\"star\" viewBox=\"0 0 40 20\"><title> Star &amp; Co </title>"
    "<rect width=\"40\" height=\"20\" fill=\"url(#g)\"/></symbol>"
    "<symbol id=\"plain\"><circle r=\"5\"/></symbol><symbol><rect width=\"1\" height=\"1\"/></symbol></defs>"
    "<g id=\"L1\"><use id=\"u1\" data-wexo-nid=\"1\" href=\"#star\"/>"
    "<use id=\"u2\" data-wexo-nid=\"2\" xlink:href=\"#star\" x=\"50\"/>"
    "<rect id=\"r\" data-wexo-nid=\"3\" x=\"100\" y=\"100\" width=\"30\" height=\"30\" fill=\"#00f\"/></g></svg>";

// Boots a real engine with the document above for each test and drives it through the command
// object, reading the results back from the model.
class SymbolCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    engine = WexoSkiaEngine::create({&prefs, &defaults});
    ASSERT_TRUE(engine->bootMaster(kDocument));
    commands = std::make_unique<WexoSkiaSymbolCommands>(engine);
  }
  // Runs work still waiting in the main queue while the engine is alive, before the members are
  // destroyed.
  void TearDown() override { platform::drain_main_queue(); }
  // Valid only after bootMaster has succeeded, which SetUp asserts.
  skiabridge::WexoSkiaModel& master() { return *engine->native_model; }
  // The whole master as text, used to compare states. A failed serialization gives an empty
  // string.
  std::string text() { return master().serializeMaster().value_or(""); }
  // Translates nids to node ids and sets the selection directly on the scene. This adds no undo
  // step: the step test selects inside a step and still sees the cursor move by one.
  void select(const Nids& nids) { master().masterScene()->selection = master().masterNodeIdsForNids(nids); }

  korvi::testing::TempDir dir;
  // The engine gets pointers to `defaults` and `prefs`, so both are declared before it and outlive
  // it.
  platform::UserDefaults defaults{dir / "defaults.json"};
  utilities::CRPrefUIObj prefs{defaults};
  std::shared_ptr<WexoSkiaEngine> engine;
  std::unique_ptr<WexoSkiaSymbolCommands> commands;
};

TEST_F(SymbolCommandsTest, listing_names_counts_and_previews) {
  const auto listed = commands->js_list_symbols_a();
  ASSERT_TRUE(listed);
  ASSERT_EQ(listed->size(), 2u) << "a symbol without an id is not listed";
  EXPECT_EQ((*listed)[0].id, "star");
  // The title " Star &amp; Co " is trimmed and its entity decoded.
  EXPECT_EQ((*listed)[0].name, "Star & Co");
  EXPECT_EQ((*listed)[0].uses, 2) << "href and xlink:href both count";
  // The preview takes over the symbol's own viewBox.
  EXPECT_NE((*listed)[0].previewSvg.find("viewBox=\"0 0 40 20\""), std::string::npos);
  EXPECT_NE((*listed)[0].previewSvg.find("<linearGradient id=\"g\""), std::string::npos) << "defs ride along";
  // The search for a title starts at the last closing defs tag, so a title inside the copied defs
  // does not count, only one in the drawn content.
  const std::string& preview = (*listed)[0].previewSvg;
  EXPECT_EQ(preview.find("<title>", preview.rfind("</defs>")), std::string::npos) << "the content drops its title";
  // Without a title the id serves as the name.
  EXPECT_EQ((*listed)[1].name, "plain");
  EXPECT_EQ((*listed)[1].uses, 0);
  // Without a viewBox the preview falls back to a box of 100 by 100.
  EXPECT_NE((*listed)[1].previewSvg.find("viewBox=\"0 0 100 100\""), std::string::npos);
  // Every preview draws.
  for (const WexoSymbolDef& def : *listed) EXPECT_TRUE(renderSymbolImage(def.previewSvg, 32)) << def.id;
}

TEST_F(SymbolCommandsTest, each_change_is_one_step_undone_to_the_same_text) {
  struct Step {
    const char* what;
    // Returns whether the command was accepted, so commands with different return types fit one
    // table. Duplicating, for instance, answers with the new id, and an empty one means refusal.
    std::function<bool()> run;
  };
  // The steps do not build on each other: each is undone before the next, so all start from the
  // same document. Those that need a selection set it themselves.
  const std::vector<Step> steps = {
      {"create", [&] { select({"3"}); return commands->js_create_symbol_from_selection_a(); }},
      {"delete", [&] { return commands->js_delete_symbol_a("star"); }},
      {"duplicate", [&] { return !commands->js_duplicate_symbol_a("star", "Star copy").empty(); }},
      {"rename", [&] { return commands->js_rename_symbol_a("plain", "Round"); }},
      {"place", [&] { return commands->js_place_symbol_a("plain", nullptr); }},
      {"shape", [&] { return commands->js_place_shape_path_a("M0 0 L10 0 L10 10 Z", "Tri", "0basic/tri", 150); }},
      {"break", [&] { select({"1"}); return commands->js_break_link_to_symbol_a(); }},
  };
  for (const Step& step : steps) {
    // Adds the step's name to any failure inside the loop.
    SCOPED_TRACE(step.what);
    const std::string before = text();
    const std::int64_t cursor = master().undoCursor();
    ASSERT_TRUE(step.run());
    EXPECT_NE(text(), before);
    // Exactly one step: two would leave half of the change behind after a single undo.
    EXPECT_EQ(master().undoCursor(), cursor + 1);
    ASSERT_TRUE(master().undo());
    // Compares the entire text, so a leftover attribute or definition would show as well.
    EXPECT_EQ(text(), before);
    // Lets work posted by this step finish before the next one records its starting text.
    platform::drain_main_queue();
  }
  const auto listed = commands->js_list_symbols_a();
  ASSERT_TRUE(listed);
  EXPECT_EQ(listed->size(), 2u);
}

TEST_F(SymbolCommandsTest, refusals_change_nothing) {
  const std::string before = text();
  // Both creating a symbol and breaking a link depend on the selection, so the empty one makes
  // both refuse.
  select({});
  EXPECT_FALSE(commands->js_create_symbol_from_selection_a());
  EXPECT_FALSE(commands->js_delete_symbol_a("nope"));
  EXPECT_EQ(commands->js_duplicate_symbol_a("nope", "x"), "");
  std::string error;
  // "r" is an id that exists in the document but belongs to a rect, so this goes further than an
  // unknown id. The refusal also has to fill in the error text.
  EXPECT_FALSE(commands->js_place_symbol_a("r", &error)) << "a rect is no symbol";
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(commands->js_break_link_to_symbol_a());
  EXPECT_EQ(text(), before);
  // The commands hold the engine weakly. Once it is gone, the listing is an empty list and not
  // nullopt, since an empty optional would not equal the vector.
  WexoSkiaSymbolCommands orphan{std::weak_ptr<WexoSkiaEngine>()};
  EXPECT_EQ(orphan.js_list_symbols_a(), std::vector<WexoSymbolDef>{});
}

// Inkscape's own symbol files: our listing finds as many symbols, with the
// same ids, as xmllint does.
TEST(SymbolListingOutside, inkscape_symbol_files_match_xmllint) {
  const std::filesystem::path folder = "/usr/share/inkscape/symbols";
  if (!korvi::testing::program_on_path("xmllint") || !std::filesystem::is_directory(folder))
    GTEST_SKIP() << "xmllint or Inkscape's symbol files are absent";
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() != ".svg") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string svg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const svgscene::Scene scene(svgscene::parse_svg(svg));
    const std::vector<WexoSymbolDef> listed = WexoSkiaSymbolCommands::listSymbols(scene);
    std::string ids;
    // Matching by local-name() is needed because SVG elements are in a namespace, where a plain
    // "symbol" in XPath would find nothing.
    ASSERT_TRUE(korvi::testing::run_program_output(
        {"xmllint", "--xpath", "//*[local-name()='symbol'][@id!='']/@id", entry.path().string()}, &ids));
    std::vector<std::string> theirs;
    // Cuts the ids out of xmllint's output. In ` id="abc"` the match is at 1, the value starts at
    // 1 + 4 = 5 and the closing quote is at 8, so the length is 8 - 1 - 4 = 3.
    for (std::size_t at = ids.find("id=\""); at != std::string::npos; at = ids.find("id=\"", at + 1)) {
      const std::size_t end = ids.find('"', at + 4);
      theirs.push_back(ids.substr(at + 4, end - at - 4));
    }
    std::vector<std::string> ours;
    for (const WexoSymbolDef& def : listed) ours.push_back(def.id);
    // Compares the order as well, so the listing has to follow document order.
    EXPECT_EQ(ours, theirs) << entry.path();
    // Use counts: every href of a use element, as xmllint reads them.
    std::string hrefs;
    // xmllint reports failure when nothing matches, so `true` at the end lets files without use
    // elements pass. The path is handed over as $0, which spares quoting it inside the script.
    korvi::testing::run_program_output(
        {"sh", "-c", "xmllint --xpath \"//*[local-name()='use']/@*[local-name()='href']\" \"$0\" 2>/dev/null; true",
         entry.path().string()},
        &hrefs);
    std::map<std::string, std::int64_t> counted;
    // Matches href and xlink:href alike, but only references into the same document, as the "#" is
    // part of the pattern. The pattern is 7 characters long, hence the offsets.
    for (std::size_t at = hrefs.find("href=\"#"); at != std::string::npos; at = hrefs.find("href=\"#", at + 1)) {
      const std::size_t end = hrefs.find('"', at + 7);
      ++counted[hrefs.substr(at + 7, end - at - 7)];
    }
    // A symbol that no use element refers to has no entry in the map and must be listed with 0
    // uses.
    for (const WexoSymbolDef& def : listed)
      EXPECT_EQ(def.uses, counted.count(def.id) ? counted[def.id] : 0) << entry.path() << " " << def.id;
    ++files;
  }
  // Without this, a folder holding no SVG files would pass with nothing compared.
  EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace brenlow
