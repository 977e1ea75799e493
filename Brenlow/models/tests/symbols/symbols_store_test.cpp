/*
 * Checks the store behind the symbols palette from two sides: the shape library it reads from JSON
 * files on disk, and the document's symbols it gets from an engine, here a fake. The fixture links
 * the real library into a temporary folder and gives the stores a defaults file of their own.
 * Store commands go to the fake, which changes its list and logs the call, and the store then
 * lists again. Tests call settle() between a command or refresh and the checks that depend on it,
 * because the new state arrives through the main queue.
 */
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Brenlow/models/symbols/WexoSymbolsStore.h"
#include "korvi_build_paths.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

namespace fs = std::filesystem;

// A document's symbols as a fake engine keeps them; every call is counted.
class FakeEngine : public WexoSymbolEngine {
 public:
  // Commands change this list, so their effect reaches the store only when it lists again.
  std::vector<WexoSymbolDef> listed;
  // Makes the listing return nullopt, which means failure and is different from a document with no
  // symbols.
  bool list_fails = false;
  // The id a duplicate gets. Empty makes the fake refuse, and then nothing is added to the list.
  std::string duplicate_answer = "copy-id";
  bool break_answer = false;
  // Every call in order, listings included, with its arguments written out so that a test can
  // compare plain strings.
  std::vector<std::string> calls;

  std::optional<std::vector<WexoSymbolDef>> js_list_symbols_a() override {
    calls.push_back("list");
    if (list_fails) return std::nullopt;
    return listed;
  }
  bool js_create_symbol_from_selection_a() override {
    calls.push_back("create");
    // The fields are id, name, preview and use count, so the new symbol has no preview and one
    // use.
    listed.push_back({"made", "Made", "", 1});
    return true;
  }
  bool js_place_symbol_a(const std::string& id, std::string* error) override {
    // This fake always refuses and writes the error without checking the pointer, so the caller
    // has to pass a real string.
    calls.push_back("place " + id);
    *error = "nothing";
    return false;
  }
  bool js_delete_symbol_a(const std::string& id) override {
    calls.push_back("delete " + id);
    std::erase_if(listed, [&](const WexoSymbolDef& d) { return d.id == id; });
    return true;
  }
  bool js_place_shape_path_a(const std::string& d, const std::string& title, const std::string& library_id,
                             double size) override {
    // Logs the size as a whole number and only the first character of the path, which keeps the
    // expected strings short, as in "shape arrow/arrow_left Arrow Left 150 M".
    calls.push_back("shape " + library_id + " " + title + " " + std::to_string(int(size)) + " " + d.substr(0, 1));
    return true;
  }
  std::string js_duplicate_symbol_a(const std::string& id, const std::string& title) override {
    calls.push_back("duplicate " + id + " " + title);
    if (!duplicate_answer.empty()) listed.push_back({duplicate_answer, title, "", 0});
    return duplicate_answer;
  }
  bool js_rename_symbol_a(const std::string& id, const std::string& title) override {
    // The brackets make spaces around the title visible in the log.
    calls.push_back("rename " + id + " [" + title + "]");
    return true;
  }
  bool js_break_link_to_symbol_a() override {
    calls.push_back("break");
    return break_answer;
  }
};

// Runs the main queue for 5 ms, so that work the store has posted there is done before the next
// check.
void settle() { platform::run_main_queue_for(std::chrono::milliseconds(5)); }

class SymbolsStoreTest : public ::testing::Test {
 protected:
  SymbolsStoreTest() {
    platform::mark_main_thread();
    // Only the parent folder is created: the link below needs its own name to be free.
    fs::create_directories(resources / "vorpane");
    // Linking gives the tests the library from the source tree without copying it, and lets one
    // test replace it by a folder of its own.
    fs::create_directory_symlink(fs::path(KORVI_SOURCE_DIR) / "Brenlow/models/symbols/shapelib",
                                 resources / "vorpane" / "shapelib");
  }
  std::unique_ptr<WexoSymbolsStore> makeStore(std::shared_ptr<FakeEngine> engine = nullptr) {
    auto store = std::make_unique<WexoSymbolsStore>(defaults, resources);
    // The store asks for the engine through this callback. With the default null it behaves as if
    // no document were open. The lambda shares ownership, so the fake lives as long as the store.
    store->active_engine = [engine] { return engine; };
    return store;
  }
  korvi::testing::TempDir dir;
  // Built from `dir`, so it has to stay declared after it. These initializers run before the
  // constructor body, which already uses the path.
  fs::path resources = dir / "res";
  platform::UserDefaults defaults{dir / "defaults.json"};
};

TEST_F(SymbolsStoreTest, library_loads_twelve_sections_in_table_order) {
  auto store = makeStore();
  ASSERT_EQ(store->sections().size(), 12u);
  std::vector<std::string> titles;
  for (const WexoLibrarySection& s : store->sections()) titles.push_back(s.name);
  // The order is neither by title nor by chance: "Basic" comes before "Arrows".
  EXPECT_EQ(titles, (std::vector<std::string>{"Basic", "Arrows", "Symbols", "Objects", "Nature", "User Interface",
                                              "Weather & Time", "Music", "Flowchart", "Dialog baloons",
                                              "Cards & Chess", "Math"}));
  const WexoLibrarySection& arrows = store->sections()[1];
  EXPECT_EQ(arrows.id, "arrow");
  // Within a section the shapes are ordered by key, not by display name.
  EXPECT_TRUE(std::is_sorted(arrows.items.begin(), arrows.items.end(),
                             [](const auto& a, const auto& b) { return a.key < b.key; }));
  // A shape's id is the section id, a slash and the key, which keeps equal keys in different
  // sections apart.
  EXPECT_EQ(arrows.items.front().id, "arrow/" + arrows.items.front().key);
  EXPECT_EQ(store->visibleSections().size(), 12u);
  EXPECT_EQ(store->librarySummary(store->visibleSections()),
            std::to_string(store->librarySymbolCount()) + " symbols in 12 sections");
}

TEST_F(SymbolsStoreTest, display_names) {
  EXPECT_EQ(WexoShapeLibrary::displayName("arrow_left"), "Arrow Left");
  // The "raph_" prefix is dropped from the name, while other first words stay.
  EXPECT_EQ(WexoShapeLibrary::displayName("raph_cloud_2"), "Cloud 2");
  EXPECT_EQ(WexoShapeLibrary::displayName("3d_box"), "3d Box");
  // Leading, doubled and trailing underscores leave no empty words behind.
  EXPECT_EQ(WexoShapeLibrary::displayName("__a__b_"), "A B");
}

TEST_F(SymbolsStoreTest, search_matches_name_or_key_ignoring_case) {
  auto store = makeStore();
  const std::size_t total = store->librarySymbolCount();
  store->filter.set("   ");
  EXPECT_EQ(WexoShapeLibrary::count(store->visibleSections()), total) << "blank search shows everything";
  // The filter is trimmed and compared without case. The underscore can only match the key, as the
  // display name "Arrow Left" has a space there.
  store->filter.set(" ARROW_left ");
  auto found = store->visibleSections();
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].items.at(0).id, "arrow/arrow_left");
  EXPECT_EQ(store->librarySummary(found), "1 of " + std::to_string(total) + " symbols");
  store->filter.set("no such shape");
  // Sections without a hit are left out altogether, not shown empty.
  EXPECT_TRUE(store->visibleSections().empty());
  // The total ignores the filter, which is what lets the summary say "1 of" it.
  EXPECT_EQ(store->librarySymbolCount(), total);
  EXPECT_EQ(store->librarySummary(store->visibleSections()), "No matching symbols");
  store->filter.set("");
  // With the filter empty again, the chosen section alone narrows the view, and the choice is
  // saved in the defaults.
  store->setSectionId("math");
  ASSERT_EQ(store->visibleSections().size(), 1u);
  EXPECT_EQ(defaults.get_string(kSymbolsSectionKey, ""), "math");
}

TEST_F(SymbolsStoreTest, bad_section_files_are_left_out_and_a_forgotten_section_falls_back) {
  // Removes the link itself and leaves the source folder it points to alone.
  fs::remove(resources / "vorpane" / "shapelib");
  const fs::path lib = resources / "vorpane" / "shapelib";
  fs::create_directories(lib);
  // Three entries, of which the one with an empty path is dropped, so two remain. They come out
  // sorted, "a" before "b", although the file has them the other way round.
  std::ofstream(lib / "0basic.json") << R"({"b":"M0 0 L10 10 Z","a":"M0 0 H5 V5 Z","empty":""})";
  // Valid JSON of the wrong kind: an array where an object is expected. The next two files are
  // objects that yield no shape, and all three sections are left out.
  std::ofstream(lib / "arrow.json") << "[1,2]";
  std::ofstream(lib / "symbol.json") << "{}";
  std::ofstream(lib / "math.json") << R"({"x":""})";
  // Saved before the store is made, so the store starts with a section that its library does not
  // have.
  defaults.set(kSymbolsSectionKey, "arrow");
  auto store = makeStore();
  ASSERT_EQ(store->sections().size(), 1u);
  EXPECT_EQ(store->sections()[0].items.size(), 2u);
  EXPECT_EQ(store->sections()[0].items[0].key, "a");
  EXPECT_EQ(store->section_id(), "__all__");
  // The fallback is written back too, so the stale choice does not return with the next store.
  EXPECT_EQ(defaults.get_string(kSymbolsSectionKey, ""), "__all__");
  // An empty resource path gives a store without sections.
  auto empty = std::make_unique<WexoSymbolsStore>(defaults, fs::path());
  EXPECT_TRUE(empty->sections().empty());
}

TEST_F(SymbolsStoreTest, every_library_thumbnail_draws_inside_its_box) {
  auto store = makeStore();
  for (const WexoLibrarySection& section : store->sections())
    for (const WexoLibrarySymbol& shape : section.items) {
      auto image = store->libraryThumbnail(shape);
      ASSERT_TRUE(image) << shape.id;
      EXPECT_TRUE(image->is_template);
      std::size_t inked = 0;
      // Looks at every fourth byte from index 3, the alpha of each RGBA pixel, and counts the
      // pixels that are more than half opaque.
      for (std::size_t i = 3; i < image->rgba.size(); i += 4) inked += image->rgba[i] > 128;
      // Bytes divided by 4 are pixels, and a tenth of those must be inked. An image of 32 by 32
      // has 4096 bytes and 1024 pixels, so it needs more than 102.
      EXPECT_GT(inked, image->rgba.size() / 4 / 10) << shape.id << " fills a tenth of its cell";
    }
  // One cached thumbnail for each shape in the library.
  EXPECT_EQ(store->libraryThumbnailCount(), store->librarySymbolCount());
  // Path data is escaped into the thumbnail text.
  EXPECT_NE(WexoShapeLibrary::thumbnailSVG("M0 0\"/><x").find("&quot;/&gt;&lt;x"), std::string::npos);
  // The viewBox in plain decimals that read back to the box and its margin.
  const std::string tiny = WexoShapeLibrary::thumbnailSVG("M0.00001 0.1L100.123456 50");
  // The path spans 0.00001 to 100.123456 across, a width of 100.123446, and 2% of that is a margin
  // of 2.00246892. Hence x = 0.00001 - 2.00246892 = -2.00245892 and a width of 100.123446 + 2 *
  // 2.00246892 = 104.12838384. An exponent form such as 1e-05 would not match.
  EXPECT_NE(tiny.find("viewBox=\"-2.00245892 -1.90246892 104.12838384 53.90493784\""), std::string::npos) << tiny;
}

TEST_F(SymbolsStoreTest, refresh_follows_the_engine_and_clears_on_failure) {
  auto engine = std::make_shared<FakeEngine>();
  // "a" has a preview that can be drawn and "b" has none, so only "a" can get a thumbnail.
  engine->listed = {{"a", "A", "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\"><rect width=\"10\" height=\"10\"/></svg>", 2},
                    {"b", "B", "", 0}};
  auto store = makeStore(engine);
  store->refresh();
  settle();
  ASSERT_EQ(store->symbols().size(), 2u);
  EXPECT_EQ(store->documentSummary(), "2 symbols");
  store->selected_id.set("b");
  EXPECT_TRUE(store->documentThumbnail(store->symbols()[0]));
  EXPECT_FALSE(store->documentThumbnail(store->symbols()[1]));
  // Takes away "b", the selected symbol.
  engine->listed.pop_back();
  store->refresh();
  settle();
  EXPECT_EQ(store->selected_id(), std::nullopt) << "a symbol that went away is no longer selected";
  EXPECT_EQ(store->documentSummary(), "1 symbol");
  EXPECT_EQ(store->documentThumbnailCount(), 1u);
  // A failed listing empties the symbols and their thumbnails, so nothing stale stays on show.
  engine->list_fails = true;
  store->refresh();
  settle();
  EXPECT_TRUE(store->symbols().empty());
  EXPECT_EQ(store->documentThumbnailCount(), 0u);
  EXPECT_EQ(store->documentSummary(), "No symbols");
  auto lone = makeStore(nullptr);
  lone->refresh();
  EXPECT_TRUE(lone->symbols().empty());
}

TEST_F(SymbolsStoreTest, commands_reach_the_engine_and_list_again) {
  auto engine = std::make_shared<FakeEngine>();
  engine->listed = {{"star", "Star", "", 0}, {"used", "Used", "", 2}};
  auto store = makeStore(engine);
  int shown = 0;
  store->show_palette = [&] { ++shown; };
  std::vector<std::string> asked;
  // Records the question and answers no, so a symbol whose deletion is asked about has to survive.
  store->confirm = [&](const std::string& m, const std::string& i, const std::string&, const std::string&) {
    asked.push_back(m + "|" + i);
    return false;
  };
  store->refresh();
  settle();

  store->newSymbolFromSelection();
  settle();
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(store->symbols().size(), 3u);

  // Two instances are in use, so the store asks first. The refusal keeps the symbol, and the log
  // at the end holds no "delete used".
  store->confirmDeleteSymbol("used");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], "Delete the symbol “Used”?|2 instances of this symbol are used in the document and will be "
                      "deleted with it. You can undo this with Edit ▸ Undo.");
  // Selected first, to show that deleting a symbol also clears its selection.
  store->selected_id.set("star");
  store->confirmDeleteSymbol("star");  // no instances: no question
  settle();
  EXPECT_EQ(asked.size(), 1u);
  EXPECT_EQ(store->selected_id(), std::nullopt);
  EXPECT_EQ(store->symbols().size(), 2u);

  // The new copy becomes the selection.
  store->duplicateSymbol("used");
  settle();
  EXPECT_EQ(store->selected_id(), "copy-id");
  engine->duplicate_answer = "";
  // "Used copy" is listed by now, so this request goes out as "Used copy 2". The fake refuses it
  // and adds nothing.
  store->duplicateSymbol("used");
  settle();
  EXPECT_EQ(store->selected_id(), "copy-id") << "a refused duplicate keeps the selection";

  // A title of nothing but whitespace never reaches the engine. The next one does, with its outer
  // spaces trimmed.
  store->renameSymbol("used", " \n\t ");
  store->renameSymbol("used", "  New name ");
  settle();

  std::vector<std::string> informed;
  store->inform = [&](const std::string& m, const std::string&) { informed.push_back(m); };
  // The fake answers false here, which the store turns into a message to the user.
  store->breakLinkToSymbol(engine);
  settle();
  EXPECT_EQ(informed, std::vector<std::string>{"No symbol instance is selected"});

  WexoLibrarySymbol shape{"arrow/arrow_left", "arrow_left", "Arrow Left", "M0 0 L1 1"};
  store->placeLibrarySymbol(shape, engine);
  store->placeSymbol("used");
  settle();

  std::vector<std::string> commands;
  // Listings are filtered out, so the expected log does not depend on how often the store
  // refreshes.
  for (const std::string& call : engine->calls)
    if (call != "list") commands.push_back(call);
  EXPECT_EQ(commands, (std::vector<std::string>{"create", "delete star", "duplicate used Used copy",
                                                "duplicate used Used copy 2", "rename used [New name]", "break",
                                                "shape arrow/arrow_left Arrow Left 150 M", "place used"}));
}

TEST_F(SymbolsStoreTest, unique_copy_names) {
  auto engine = std::make_shared<FakeEngine>();
  auto store = makeStore(engine);
  // Replaces the document's symbols with the given names and waits until the store has them, since
  // unique names are found among the listed symbols.
  const auto listing = [&](std::vector<std::string> names) {
    engine->listed.clear();
    for (const std::string& n : names) engine->listed.push_back({n, n, "", 0});
    store->refresh();
    settle();
  };
  listing({"Star"});
  EXPECT_EQ(store->uniqueCopyName("Star"), "Star copy");
  // An empty name is treated as "Symbol".
  EXPECT_EQ(store->uniqueCopyName(""), "Symbol copy");
  listing({"Star", "Star copy"});
  EXPECT_EQ(store->uniqueCopyName("Star"), "Star copy 2");
  listing({"Star", "Star copy", "Star copy 2"});
  EXPECT_EQ(store->uniqueCopyName("Star"), "Star copy 3");
  // An existing copy suffix is taken off first: "Star copy 2" becomes "Star", and as "Star copy"
  // and "Star copy 2" are taken, the result is "Star copy 3", not a copy of a copy.
  EXPECT_EQ(store->uniqueCopyName("Star copy 2"), "Star copy 3");
  // With the same second argument, false, the palette can still be toggled but no new symbol can
  // be made.
  EXPECT_TRUE(WexoSymbolsStore::validate("x_toggle_symbols_palette", false));
  EXPECT_FALSE(WexoSymbolsStore::validate("x_new_symbol", false));
}

}  // namespace
}  // namespace brenlow
