// The swatches view model over a real master: loading with seeding and
// upkeep, stale replies, failed reads, and the edits written back as undo
// steps that undo to the same bytes.
#include "Brenlow/models/window-controller/WexoSwatchesVM.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/models/swatch-library/WexoDefaultSwatchesStore.h"
#include "Brenlow/models/swatch-library/swatch_library_upkeep.h"
#include "Brenlow/models/window-controller/swatch_options_handlers.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "packages/utilities/settings/CRPrefUIObj.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"
#include "testing/temp_dir.h"

namespace brenlow {

namespace {

using nlohmann::json;

// The tests load a swatches view model from an engine that has booted a small SVG, act on the
// model, drain the main queue and then compare what both sides hold. Those sides are the model's
// own list and use counts, and the engine's library text, undo history and serialized document.
// Replies arrive through the queue, so a result that depends on one can be read once settle() has
// run. One rectangle has the colour of the built-in Red and the other a colour no built-in has, so
// a load must link the first and add a swatch for the second.
const char* kDocument =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\">"
    "<rect id=\"a\" data-wexo-nid=\"1\" x=\"10\" y=\"10\" width=\"20\" height=\"20\" fill=\"#ff0000\"/>"
    "<rect id=\"b\" data-wexo-nid=\"2\" x=\"50\" y=\"10\" width=\"20\" height=\"20\" fill=\"#123456\"/>"
    "</svg>";

// Runs the queue until the tasks that tasks post have run too.
void settle() {
  // Each pass returns how many tasks it ran, so the loop stops at the first pass that found
  // nothing. A task that kept posting itself again would keep this from returning.
  while (platform::drain_main_queue() > 0) {
  }
}

// A booted window: it counts the edits marked outside the history and, when
// told it shows a raster document, the tool colours it was handed.
struct QuietController : WexoDocManagerProtocol {
  void refresh_workarea_scroll() override {}
  bool editor_is_ready() const override { return true; }
  // Clearing the mark does not lower the count, so zero means the window was not once marked as
  // edited, rather than marked and then cleared.
  void set_document_edited(bool edited) override { marked_edited += edited ? 1 : 0; }
  bool shows_raster_document() const override { return raster; }
  void set_raster_colour(bool background, const std::string& hex) override {
    raster_colours.emplace_back(background, hex);
  }
  // The window hands its swatches model the notice of every commit.
  void refresh_shown_palettes() override {
    // The callback is empty unless a test sets it, and calling an empty std::function throws. A
    // test that leaves it empty must reload the model itself after an undo, because nothing tells
    // the model that the document changed.
    if (document_changed) document_changed();
  }
  std::function<void()> document_changed;
  int marked_edited = 0;
  bool raster = false;
  std::vector<std::pair<bool, std::string>> raster_colours;
};

// Shared set-up for the tests. The order of the members matters: they are built top down and
// destroyed bottom up, so the temporary directory outlives the stores with files in it, and the
// preferences and defaults outlive the engine that was given pointers to them.
class SwatchesVMTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    engine = boot(kDocument);
    vm.useDefaultStore(store);
  }
  // Makes a further engine on the same preferences and window, so a test can swap documents under
  // one model. The boot is checked with EXPECT because ASSERT needs a function returning void; a
  // failed boot is reported and the engine is still returned.
  std::shared_ptr<WexoSkiaEngine> boot(const char* svg) {
    std::shared_ptr<WexoSkiaEngine> made = WexoSkiaEngine::create({&prefs, &defaults});
    made->set_gui_delegatex(controller);
    EXPECT_TRUE(made->bootMaster(svg));
    return made;
  }
  // Points the model at whatever `engine` holds now, which matters in tests that replaced the
  // engine or moved the model to another one. The load is forced, so it reads again even when a
  // library is already loaded.
  void loadNow() {
    vm.setJs(engine);
    vm.load(true);
    settle();
  }
  // The tests compare this before and after an action: a difference of one means one undoable
  // step, and no difference means the history was left alone.
  std::int64_t cursor() { return engine->native_model->undoCursor(); }
  std::vector<std::string> names() {
    std::vector<std::string> out;
    for (const WexoSwatch& s : vm.swatches()) out.push_back(s.name);
    return out;
  }
  // Returns a reference into the model's list, so it is good just until the list changes; copy the
  // swatch when it is needed across an edit. With duplicate names the first one is found.
  const WexoSwatch& named(const std::string& name) {
    auto found =
        std::find_if(vm.swatches().begin(), vm.swatches().end(), [&](const WexoSwatch& s) { return s.name == name; });
    if (found != vm.swatches().end()) return *found;
    ADD_FAILURE() << "no swatch named " << name;
    // ADD_FAILURE does not leave the function, so something must still be returned. The static
    // empty swatch lives as long as the program, which keeps the reference valid while the test
    // runs on and reports its other failures.
    static const WexoSwatch missing;
    return missing;
  }

  korvi::testing::TempDir dir;
  platform::UserDefaults defaults{dir / "defaults.json"};
  utilities::CRPrefUIObj prefs{defaults};
  std::shared_ptr<QuietController> controller = std::make_shared<QuietController>();
  WexoDefaultSwatchesStore store{dir / "DefaultSwatches.json"};
  std::shared_ptr<WexoSkiaEngine> engine;
  WexoSwatchesVM vm;
};

// A first load changes the library, the links and the tombs of a document, yet must not look like
// an edit. This is checked from several sides: no undo labels, no edited mark, and a scene still
// at its clean position.
TEST_F(SwatchesVMTest, a_new_document_gets_the_built_in_set_quietly_and_keeps_it) {
  loadNow();
  ASSERT_TRUE(vm.load_completed());
  const std::vector<std::string> got = names();
  ASSERT_GE(got.size(), builtInSwatches().size());
  EXPECT_EQ(got.front(), "[None]");
  EXPECT_TRUE(engine->undoStackLabels().empty()) << "the load's repair and linking of used colours are no steps";
  EXPECT_EQ(controller->marked_edited, 0) << "an opened document stays unedited";
  const svgscene::Scene& scene = *engine->native_model->masterScene();
  EXPECT_EQ(scene.clean_position, static_cast<std::int64_t>(scene.position));
  EXPECT_NE(engine->native_model->serializeMasterForSave().value_or("").find("se:swatches="), std::string::npos)
      << "the next save carries the library";
  const json stored = json::parse(engine->js_swatch_get_library_a());
  EXPECT_EQ(stored.size(), vm.swatches().size());
  // The document's own colours were added by the engine after the built-ins.
  EXPECT_EQ(got.back(), "#123456");
  // Counts are keyed by swatch id, and at() throws if the swatch has no entry. The first rectangle
  // was matched to the built-in Red although its fill is written in lower case, so no second red
  // was added for it.
  EXPECT_EQ(vm.usage().at(named("#123456").id), 1);
  EXPECT_EQ(vm.usage().at(named("Red").id), 1);

  // The next load names the engine's swatch by its value; one after that
  // finds the library up to date and writes nothing.
  vm.load(true);
  settle();
  // The name is built from the hex pairs read as decimal numbers: 12 is 18, 34 is 52 and 56 is 86.
  EXPECT_EQ(vm.swatches().back().name, "R=18 G=52 B=86 #123456");
  const std::string before = engine->js_swatch_get_library_a();
  vm.load(true);
  settle();
  EXPECT_EQ(engine->js_swatch_get_library_a(), before);
  EXPECT_EQ(cursor(), 0);
  EXPECT_EQ(controller->marked_edited, 0);
  // Unforced, a loaded library is not read again.
  engine->js_swatch_set_library_a("[]", false);
  vm.load(false);
  settle();
  EXPECT_EQ(engine->js_swatch_get_library_a(), "[]");
}

TEST_F(SwatchesVMTest, deleted_built_ins_stay_away_and_tints_follow_their_base) {
  loadNow();
  const std::string cyan = named("Cyan").id;
  const std::string black = named("Black").id;
  // The tombs are checked right after this call without draining the queue, since the model
  // updates its own list and tombs at once. The forced load that follows would otherwise be free
  // to seed the two built-ins again.
  vm.deleteSwatches({cyan, black});
  EXPECT_TRUE(vm.tombs().contains("n:c|b|cyan"));
  vm.load(true);
  settle();
  const std::vector<std::string> got = names();
  for (const char* gone : {"Cyan", "Black"}) {
    EXPECT_EQ(std::find(got.begin(), got.end(), gone), got.end()) << gone;
  }
  EXPECT_NE(std::find(got.begin(), got.end(), "Black 80%"), got.end()) << "an orphaned tint stays as a plain swatch";
  EXPECT_FALSE(named("Black 80%").isTint());

  // A stale tint colour and name are mended once the load completes.
  std::vector<WexoSwatch> library = vm.swatches();
  for (WexoSwatch& s : library) {
    // Just the colour is spoiled; the name still fits the base and the percentage. The load has to
    // compute the colour again from Yellow at 50 percent.
    if (s.name == "Yellow 50%") s.hex = "#000000";
  }
  engine->js_swatch_set_library_a(encodeSwatchLibrary(library), false);
  // Taken after the direct write above, so the difference measured below belongs to the load
  // alone. Unlike the quiet repair of a first load, mending a tint is recorded in the history.
  const std::int64_t steps = cursor();
  vm.load(true);
  settle();
  EXPECT_EQ(named("Yellow 50%").hex, named("Yellow").tintedHex(50));
  EXPECT_EQ(cursor(), steps + 1) << "one undoable write brings tints up to date";
}

// Three ways a reply can be unusable: it comes from an engine the model has left, it cannot be
// decoded, or a newer request has replaced it. In each case the model and the stored library must
// stay as they were.
TEST_F(SwatchesVMTest, stale_and_failed_reads_change_nothing) {
  vm.setJs(engine);
  // The queue is deliberately not drained here, so the replies of the first engine are still
  // waiting when the model is moved to the other one.
  vm.load(true);
  std::shared_ptr<WexoSkiaEngine> other = boot(kDocument);
  vm.setJs(other);
  settle();
  EXPECT_TRUE(vm.swatches().empty()) << "the old engine's replies are dropped";
  EXPECT_EQ(engine->js_swatch_get_library_a(), "[]");
  // The second engine stays empty as well, which shows that setJs alone starts no load.
  EXPECT_EQ(other->js_swatch_get_library_a(), "[]");

  // An undecodable library ends the load: nothing is written back.
  other->js_swatch_set_library_a(R"([{"id":"x","hex":"#000000"}])", false);
  vm.load(true);
  settle();
  EXPECT_FALSE(vm.load_completed());
  EXPECT_TRUE(vm.swatches().empty());
  EXPECT_EQ(other->js_swatch_get_library_a(), R"([{"id":"x","hex":"#000000"}])");

  // Edits before the load completed stay local.
  vm.addNewSwatch();
  EXPECT_EQ(other->js_swatch_get_library_a(), R"([{"id":"x","hex":"#000000"}])");

  // Only the newest unused request is answered.
  loadNow();
  vm.requestUnused();
  // Both requests are queued before either is answered. The token grows by one with each request,
  // so token 2 shows that the second reply was kept and the first was not.
  vm.requestUnused();
  settle();
  ASSERT_TRUE(vm.unused_request());
  EXPECT_EQ(vm.unused_request()->token, 2);
  EXPECT_TRUE(vm.unused_request()->readable);
  // [None] is left out of the unused ones, so a command that deletes them would keep it. Cyan is
  // listed because no shape has it, and #123456 is not because the second rectangle does.
  EXPECT_FALSE(vm.unused_request()->ids.contains(named("[None]").id));
  EXPECT_TRUE(vm.unused_request()->ids.contains(named("Cyan").id));
  EXPECT_FALSE(vm.unused_request()->ids.contains(named("#123456").id));
}

TEST_F(SwatchesVMTest, a_saved_default_set_seeds_an_empty_document) {
  WexoSwatch leaf;
  leaf.name = "Leaf";
  leaf.hex = "#00AA00";
  const std::vector<WexoSwatch> builtIns = builtInSwatches();
  std::set<std::string> cyanKeys;
  // Index 8 of the built-in list is Cyan, as the assertions below rely on; reordering the
  // built-ins would break them. A swatch can have several library keys, and the saved set has to
  // bury them together.
  for (const std::string& key : builtIns[8].libraryKeys()) cyanKeys.insert(key);
  // The store must be filled before the load, because it is the load that turns to the saved set
  // when the document has no library of its own.
  ASSERT_TRUE(store.save({leaf}, cyanKeys));
  loadNow();
  const std::vector<std::string> got = names();
  EXPECT_NE(std::find(got.begin(), got.end(), "Leaf"), got.end());
  EXPECT_EQ(std::find(got.begin(), got.end(), "Cyan"), got.end());
  EXPECT_TRUE(vm.tombs().contains("n:c|b|cyan"));
  // A std::set iterates in sorted order and JSON arrays compare in order, so this also requires
  // the document to hold the tombs sorted.
  EXPECT_EQ(json::parse(engine->js_swatch_get_tombs_a()), json(std::vector<std::string>(cyanKeys.begin(), cyanKeys.end())));
  EXPECT_TRUE(engine->undoStackLabels().empty());
  EXPECT_EQ(controller->marked_edited, 0) << "seeding the tombs is upkeep too";
}

// Runs a table of edits, undoing each one before the next. A row may therefore use swatches that
// an earlier row deleted: Red goes in "delete in use" and is there again for "move to group".
TEST_F(SwatchesVMTest, each_edit_is_one_step_that_undoes_to_the_same_bytes) {
  loadNow();
  struct Edit {
    const char* what;
    const char* label;
    std::function<void()> run;
  };
  // The lambdas look swatches up by name when they run, not when the table is built, so they get
  // the ids of the list as last reloaded. The label depends on the number of swatches: one id
  // gives "Delete Swatch" and two give "Delete Swatches".
  const std::vector<Edit> edits = {
      {"add", "New Swatch", [&] { EXPECT_EQ(vm.addNewSwatch().name, "New Swatch 1"); }},
      {"tint", "New Tint Swatch", [&] { ASSERT_TRUE(vm.addTint(named("Cyan"), 140)); }},
      {"sort by name", "Sort by Name", [&] { vm.sortByName(); }},
      {"sort by hue", "Sort by Hue", [&] { vm.sortByHue(); }},
      {"sort by kind", "Sort by Kind", [&] { vm.sortByKind(); }},
      {"move", "Move Swatch", [&] { vm.moveSwatch(named("Cyan").id, named("Black").id); }},
      {"edit", "Swatch Options", [&] { vm.editSwatch(named("Yellow").id, "Sun", "#FFEE00", false, std::nullopt); }},
      {"edit in use", "Swatch Options", [&] { vm.editSwatch(named("Red").id, "", "#EE1100", false, std::nullopt); }},
      {"tint percent", "Tint Swatch Options", [&] { vm.setTintPercent(named("Azure 50%").id, 10); }},
      {"delete in use", "Delete Swatch", [&] { vm.deleteSwatches({named("Red").id}); }},
      {"delete two", "Delete Swatches", [&] { vm.deleteSwatches({named("Cyan").id, named("Black").id}); }},
      {"new group", "New Color Group", [&] { EXPECT_EQ(vm.createGroup(" Brand\n"), "Brand"); }},
      {"move to group", "Move to Color Group", [&] { vm.moveSwatches({named("Cyan").id, named("Red").id}, "Brand"); }},
      {"import", "Import Swatches", [&] { EXPECT_EQ(vm.importSwatches({WexoASEReader::Entry{"Ink", "#000000", WexoCMYKPercent{10, 20, 30, 40}, " "}}, "Lib"), 1u); }},
  };
  for (const Edit& edit : edits) {
    // Read before the edit and compared as plain text after the undo, so even a changed attribute
    // order or a leftover empty attribute would fail the row.
    const std::string before = engine->native_model->serializeMasterForSave().value_or("");
    const std::int64_t steps = cursor();
    edit.run();
    settle();
    EXPECT_EQ(cursor(), steps + 1) << edit.what;
    ASSERT_FALSE(engine->undoStackLabels().empty()) << edit.what;
    EXPECT_EQ(engine->undoStackLabels().back(), edit.label) << edit.what;
    // Both sides are parsed first, so differences in spacing or key order do not count, just the
    // content of the two libraries.
    EXPECT_EQ(json::parse(engine->js_swatch_get_library_a()), json::parse(encodeSwatchLibrary(vm.swatches())))
        << edit.what;
    ASSERT_TRUE(engine->js_menu_undo()) << edit.what;
    EXPECT_EQ(engine->native_model->serializeMasterForSave().value_or(""), before) << edit.what;
    // This fixture's window passes no notice on, so after the undo the model still lists the
    // undone edit. Without the reload the next row would start from that list and write it back.
    vm.load(true);
    settle();
  }
}

TEST_F(SwatchesVMTest, the_default_set_is_saved_and_a_reset_is_one_step) {
  std::string why;
  // Saving is refused until a library has been loaded, with the reason put into the string.
  // Otherwise an empty list could become the default set of later documents.
  EXPECT_FALSE(vm.saveAsDefaultSwatches(&why)) << "nothing loaded yet";
  EXPECT_FALSE(why.empty());
  EXPECT_FALSE(store.hasSavedSet());

  loadNow();
  vm.deleteSwatches({named("Cyan").id});
  ASSERT_TRUE(vm.saveAsDefaultSwatches(&why)) << why;
  ASSERT_TRUE(store.saved());
  EXPECT_EQ(store.saved()->swatches, vm.swatches());
  EXPECT_NE(std::find(store.saved()->tombs.begin(), store.saved()->tombs.end(), "n:c|b|cyan"), store.saved()->tombs.end());

  const WexoSwatch leaf = vm.addSwatch("Leaf", "#00AA00", false, std::nullopt);
  // The first rectangle is selected by its nid and then filled with Leaf. That makes #00AA00 a
  // colour in use, which the reset has to take into account although Leaf itself is not in the
  // default set.
  engine->native_model->masterScene()->selection = engine->native_model->masterNodeIdsForNids({"1"});
  vm.applySwatch(leaf, WexoSwatchesVM::Target::fill, 100);
  settle();
  const std::int64_t steps = cursor();
  vm.resetSwatches();
  settle();
  EXPECT_EQ(cursor(), steps + 1);
  EXPECT_EQ(engine->undoStackLabels().back(), "Reset Swatches");
  std::vector<std::string> got = names();
  EXPECT_EQ(std::find(got.begin(), got.end(), "Leaf"), got.end()) << "a swatch outside the default set goes";
  EXPECT_EQ(std::find(got.begin(), got.end(), "Cyan"), got.end()) << "the saved set's deletions hold";
  // The search goes by colour because the returning swatch no longer bears the name Leaf: the
  // reset dropped that swatch and the artwork's colour was then listed as a new one.
  bool leafColour = false;
  for (const WexoSwatch& s : vm.swatches()) leafColour = leafColour || s.hex == "#00AA00";
  EXPECT_TRUE(leafColour) << "the colour the artwork still uses is listed again";
}

// No engine is set here, so the group operations act on the model's list alone and their results
// can be read without draining the queue.
TEST_F(SwatchesVMTest, colour_groups) {
  auto plain = [](const char* id, std::optional<std::string> group) {
    WexoSwatch s{id};
    s.name = id;
    s.hex = "#112233";
    s.group = std::move(group);
    return s;
  };
  std::vector<WexoSwatch> list = {plain("a", "A"), plain("x", std::nullopt), plain("c", "C"), plain("a2", "A")};
  // The declared order is stored on the first swatch. The blank entry is dropped and C, which has
  // a member but was not declared, is appended, giving B, A, C. The other list starts with the
  // groups that have members, in list order, and ends with the empty B.
  list[0].groupOrder = std::vector<std::string>{"B", "A", " "};
  vm.swatches.set(list);
  vm.rebuildDeclaredGroups();
  EXPECT_EQ(vm.declaredGroups(), (std::vector<std::string>{"B", "A", "C"}));
  EXPECT_EQ(vm.allGroups(), (std::vector<std::string>{"A", "C", "B"}));
  // Three groups exist at this point, so the suggested number is 4.
  EXPECT_EQ(vm.nextGroupName(), "Color Group 4");
  EXPECT_EQ(vm.createGroup("A"), "A");
  EXPECT_EQ(vm.createGroup("  "), std::nullopt);
  EXPECT_EQ(vm.createGroup("a"), "a") << "names differing in case are two groups";

  auto order = [&] {
    std::vector<std::string> out;
    for (const WexoSwatch& s : vm.swatches()) out.push_back(s.id + ":" + s.group.value_or(""));
    return out;
  };
  vm.moveSwatches({"x"}, "C");
  EXPECT_EQ(order(), (std::vector<std::string>{"a:A", "c:C", "x:C", "a2:A"})) << "after the group's last member";
  vm.moveSwatches({"a"}, std::nullopt);
  EXPECT_EQ(order(), (std::vector<std::string>{"a:", "c:C", "x:C", "a2:A"})) << "out of all groups: at the start";
  // The list is now a, x in C, a2 in A and c in New. Renaming New to A then leaves a2 and c in one
  // group.
  vm.moveSwatches({"c"}, "New");
  EXPECT_EQ(order().back(), "c:New") << "into a new group: at the end";
  vm.renameGroup("New", "A");
  EXPECT_EQ(vm.swatchIDs("A"), (std::set<std::string>{"a2", "c"})) << "renaming onto a group merges them";
  EXPECT_EQ(std::count(vm.declaredGroups().begin(), vm.declaredGroups().end(), "New"), 0);
  // Ungrouping keeps the swatches and takes away just their group, while the call below removes
  // the members too. Of the four swatches, x is the last one in C, so three are left.
  vm.ungroup("A");
  EXPECT_TRUE(vm.swatchIDs("A").empty());
  vm.deleteGroupAndSwatches("C");
  EXPECT_EQ(vm.swatches().size(), 3u);
}

TEST_F(SwatchesVMTest, an_operation_on_a_used_swatch_changes_the_art_in_its_own_step) {
  loadNow();
  const std::string red = named("Red").id;
  // Looks the node up afresh on every call, since a step or an undo may replace it. EXPECT is used
  // because a lambda with a return value cannot use ASSERT; at() then throws if the node is gone.
  auto rect = [&]() -> const svgscene::Node& {
    const svgscene::Scene& scene = *engine->native_model->masterScene();
    const std::vector<std::uint64_t> ids = engine->native_model->masterNodeIdsForNids({"1"});
    EXPECT_EQ(ids.size(), 1u);
    return *scene.find(ids.at(0));
  };
  // The load wrote this link, and the later edit reaches the shape through it rather than by
  // comparing colours.
  ASSERT_EQ(rect().attr("fill-swatch"), red);

  vm.addTint(named("Red"), 50);
  settle();
  const std::string tint = named("Red 50%").id;
  engine->native_model->masterScene()->selection = engine->native_model->masterNodeIdsForNids({"2"});
  vm.applySwatch(named("Red 50%"), WexoSwatchesVM::Target::fill, 100);
  settle();
  const std::int64_t steps = cursor();
  // The empty name keeps the old one, which is why "Red 50%" can still be found afterwards.
  vm.editSwatch(red, "", "#0000FF", false, std::nullopt);
  settle();
  EXPECT_EQ(cursor(), steps + 1) << "the swatch, its tint and both shapes change together";
  EXPECT_EQ(rect().attr("fill"), "#0000FF");
  // Half of #0000FF mixed with white: the two zero channels rise to 127.5 and round to 128, which
  // is 80 in hex, and the full blue channel stays FF.
  EXPECT_EQ(named("Red 50%").hex, "#8080FF");
  // The second shape is painted with the tint and counts for the tint's id, not for the base, so
  // Red has one use and not two.
  EXPECT_EQ(vm.usage().at(red), 1);

  vm.deleteSwatches({red});
  settle();
  EXPECT_EQ(cursor(), steps + 2);
  EXPECT_EQ(rect().attr("fill"), "#0000FF") << "the paint stays";
  EXPECT_EQ(rect().attr("fill-swatch"), "") << "its link goes";
  EXPECT_FALSE(named("Red 50%").isTint()) << "the orphaned tint keeps its colour as a plain swatch";
  EXPECT_EQ(named("Red 50%").hex, "#8080FF");
  EXPECT_FALSE(vm.usage().contains(red));
  ASSERT_TRUE(engine->js_menu_undo());
  EXPECT_EQ(rect().attr("fill-swatch"), red);
  // The tombs, the library and the shape's link were changed in one step, so a single undo must
  // restore them together. A tomb left behind would keep Red away at the next load although it is
  // back in the list.
  EXPECT_EQ(json::parse(engine->js_swatch_get_tombs_a()), json::array()) << "the tombs come back with the link";
}

TEST_F(SwatchesVMTest, a_raster_window_takes_the_click_as_its_tool_colours) {
  controller->raster = true;
  loadNow();
  struct Case {
    const char* swatch;
    WexoSwatchesVM::Target target;
    bool alt;
    double tint;
    std::vector<std::pair<bool, std::string>> expected;
  };
  // The flag in a result is true for the background colour. Fill sets the foreground, while Alt or
  // the stroke target sets the background. At 40 percent the empty channels of red become 255 -
  // 0.4 * 255 = 153, which is 99 in hex. [None] has no colour to hand over, so nothing is
  // expected.
  const std::vector<Case> cases = {
      {"Red", WexoSwatchesVM::Target::fill, false, 100, {{false, "#FF0000"}}},
      {"Red", WexoSwatchesVM::Target::fill, true, 100, {{true, "#FF0000"}}},
      {"Red", WexoSwatchesVM::Target::stroke, false, 40, {{true, "#FF9999"}}},
      {"[None]", WexoSwatchesVM::Target::fill, false, 100, {}},
  };
  for (const Case& c : cases) {
    controller->raster_colours.clear();
    vm.applySwatch(named(c.swatch), c.target, c.tint, c.alt);
    settle();
    EXPECT_EQ(controller->raster_colours, c.expected) << c.swatch << " alt " << c.alt;
  }
  controller->raster = false;
  controller->raster_colours.clear();
  vm.applySwatch(named("Red"), WexoSwatchesVM::Target::fill, 100, true);
  EXPECT_TRUE(controller->raster_colours.empty()) << "a vector window keeps its tool colours";
}

TEST_F(SwatchesVMTest, use_counts_follow_undo_redo_and_edits_made_outside_the_palette) {
  // Connects the window's commit notice to the model, as the fixture does not do by itself. Undo,
  // redo and direct engine edits reach the counts through this.
  controller->document_changed = [this] { vm.documentChanged(); };
  loadNow();
  const std::string cyan = named("Cyan").id;
  const std::string red = named("Red").id;
  // A swatch without uses has no entry in the map, so at() would throw where a count of zero is
  // meant.
  auto uses = [&](const std::string& id) {
    const auto found = vm.usage().find(id);
    return found == vm.usage().end() ? 0 : found->second;
  };
  auto select = [&](const std::vector<std::string>& nids) {
    engine->native_model->masterScene()->selection = engine->native_model->masterNodeIdsForNids(nids);
  };
  select({"1", "2"});
  vm.applySwatch(named("Cyan"), WexoSwatchesVM::Target::fill, 100);
  settle();
  ASSERT_EQ(uses(cyan), 2);
  ASSERT_EQ(uses(red), 0);
  struct Step {
    const char* what;
    std::function<void()> run;
    int cyan;
    int red;
  };
  // Unlike a table of separate cases, each row starts from what the row before left. Both shapes
  // begin as Cyan: the undo returns one to Red, the redo gives two Cyan, the deletion one, its
  // undo two and the duplicate three. The jump to the start of the history undoes it all.
  const std::vector<Step> steps = {
      {"undo", [&] { EXPECT_TRUE(engine->js_menu_undo()); }, 0, 1},
      {"redo", [&] { engine->redoMaster(); }, 2, 0},
      {"delete one", [&] { select({"1"}); engine->deleteSelection(); }, 1, 0},
      {"undo the delete", [&] { EXPECT_TRUE(engine->js_menu_undo()); }, 2, 0},
      {"duplicate one", [&] { select({"2"}); engine->duplicateSelection(5, 5); }, 3, 0},
      {"back to the start", [&] { engine->historyJumpTo(0); }, 0, 1},
  };
  for (const Step& step : steps) {
    step.run();
    settle();
    EXPECT_EQ(uses(cyan), step.cyan) << step.what;
    EXPECT_EQ(uses(red), step.red) << step.what;
  }
}

TEST_F(SwatchesVMTest, a_burst_of_document_notices_reads_the_counts_once) {
  loadNow();
  engine->native_model->masterScene()->selection = engine->native_model->masterNodeIdsForNids({"1"});
  engine->deleteSelection();
  settle();
  ASSERT_EQ(vm.usage().at(named("Red").id), 1) << "the fixture's window passes no notice on";
  // The first notice posts a read and the other four find it already waiting. Were the counts read
  // within the call instead, a long run of commits would read them once per commit.
  for (int i = 0; i < 5; ++i) vm.documentChanged();
  EXPECT_EQ(vm.usage().at(named("Red").id), 1) << "the count is read on a later turn";
  EXPECT_EQ(platform::drain_main_queue(), 1) << "one read for the burst";
  EXPECT_FALSE(vm.usage().contains(named("Red").id));
  // The waiting read must be marked as finished when it runs; if it were not, this notice would be
  // swallowed and the counts would stay old from then on.
  vm.documentChanged();
  EXPECT_EQ(platform::drain_main_queue(), 1) << "a later notice reads again";

  // Before its library is read a model counts nothing: its load ends with the counts.
  WexoSwatchesVM fresh;
  fresh.setJs(engine);
  fresh.documentChanged();
  EXPECT_EQ(platform::drain_main_queue(), 0);
}

TEST_F(SwatchesVMTest, a_window_without_a_vector_document_shows_the_default_set) {
  // The new engine is never booted, so it has no master to read a library from. loadNow() then
  // points the model at it in place of the one SetUp made.
  engine = WexoSkiaEngine::create({&prefs, &defaults});
  engine->set_gui_delegatex(controller);
  controller->raster = true;
  loadNow();
  ASSERT_TRUE(vm.load_completed()) << "no document to read from is no failed read";
  std::vector<std::string> builtIns;
  for (const WexoSwatch& swatch : builtInSwatches()) builtIns.push_back(swatch.name);
  // The names must match exactly: with no artwork there are no used colours to add behind the
  // built-ins.
  EXPECT_EQ(names(), builtIns);
  EXPECT_TRUE(vm.usage().empty());
  vm.applySwatch(named("Red"), WexoSwatchesVM::Target::fill, 100);
  // Read without draining the queue, because the colour is handed to the window within the call.
  EXPECT_EQ(controller->raster_colours, (std::vector<std::pair<bool, std::string>>{{false, "#FF0000"}}));

  WexoSwatch leaf;
  leaf.name = "Leaf";
  leaf.hex = "#00AA00";
  ASSERT_TRUE(store.save({leaf}, {}));
  // The load must be forced, since the model already holds a completed library and would otherwise
  // not look at the store again.
  vm.load(true);
  settle();
  const std::vector<std::string> seeded = names();
  EXPECT_NE(std::find(seeded.begin(), seeded.end(), "Leaf"), seeded.end()) << "the saved default set comes first";
}

TEST_F(SwatchesVMTest, edits_shape_the_library) {
  loadNow();
  vm.addNewSwatch();
  WexoSwatch third = vm.addNewSwatch();
  EXPECT_EQ(third.name, "New Swatch 2");
  vm.deleteSwatches({named("New Swatch 1").id});
  // The lowest free number is taken: with 1 deleted and 2 still there, the next new swatch is 1
  // again and not 3.
  EXPECT_EQ(vm.addNewSwatch().name, "New Swatch 1");

  // Neither [None] nor a tint can serve as the base of a tint, so both calls return nothing.
  EXPECT_FALSE(vm.addTint(named("[None]"), 50));
  EXPECT_FALSE(vm.addTint(named("Yellow 50%"), 50));
  // A percentage above the range is brought down to 100 instead of being refused, and the name
  // shows the corrected value.
  const std::optional<WexoSwatch> full = vm.addTint(named("Magenta"), 140);
  ASSERT_TRUE(full);
  EXPECT_EQ(full->name, "Magenta 100%");
  const auto magenta = std::find_if(vm.swatches().begin(), vm.swatches().end(),
                                    [](const WexoSwatch& s) { return s.name == "Magenta"; });
  EXPECT_EQ((magenta + 1)->id, full->id) << "a tint follows its base";

  vm.editSwatch(named("Yellow").id, "", "#0000FF", true, WexoCMYKPercent{100, 100, 0, 0});
  // The tint takes its share of each ink: half of 100 percent magenta is 50.
  EXPECT_EQ(named("Yellow 50%").m, 50) << "tints follow the edited base";

  // One entry has no group and the other just a line break. Both count as having none, so they go
  // into a group named after the imported file, which is declared once.
  EXPECT_EQ(vm.importSwatches({WexoASEReader::Entry{"A", "#FF0000", std::nullopt, std::nullopt}, WexoASEReader::Entry{"B", "#00FF00", std::nullopt, "\n"}}, "File"),
            2u);
  EXPECT_EQ(named("A").group, "File");
  EXPECT_EQ(named("B").group, "File");
  EXPECT_EQ(std::count(vm.declaredGroups().begin(), vm.declaredGroups().end(), "File"), 1);
  EXPECT_EQ(vm.swatches().front().groupOrder, std::vector<std::string>{"File"}) << "the group order rides on the first swatch";

  vm.moveSwatch(named("Cyan").id, named("A").id);
  // Dropping a swatch on a grouped one makes it join that group. [None] can be moved to such a
  // place but stays outside the group.
  EXPECT_EQ(named("Cyan").group, "File");
  vm.moveSwatch(named("[None]").id, named("B").id);
  EXPECT_FALSE(named("[None]").group);


  engine->native_model->masterScene()->selection = engine->native_model->masterNodeIdsForNids({"1"});
  vm.applySwatch(named("Cyan"), WexoSwatchesVM::Target::fill, 100);
  // There is no drain before this, so applying a swatch must bring the counts up to date before it
  // returns.
  EXPECT_EQ(vm.usage().at(named("Cyan").id), 1);
}

TEST_F(SwatchesVMTest, add_all_unused_colors_keeps_deleted_built_ins_deleted) {
  loadNow();
  // Two unused built-ins and one colour that the artwork has. The command below may bring back
  // just the last of them, though all three have tombs.
  vm.deleteSwatches({named("Cyan").id, named("Black").id, named("#123456").id});
  settle();
  ASSERT_TRUE(vm.tombs().contains("#123456"));
  const std::int64_t steps = cursor();
  vm.addUnusedColors();
  settle();
  const std::vector<std::string> got = names();
  // Found by its colour, since the swatch that comes back need not have the name the deleted one
  // had.
  const auto back = std::find_if(vm.swatches().begin(), vm.swatches().end(),
                                 [](const WexoSwatch& s) { return s.hex == "#123456"; });
  ASSERT_NE(back, vm.swatches().end()) << "the artwork's colour is a swatch again";
  for (const char* gone : {"Cyan", "Black"}) {
    EXPECT_EQ(std::find(got.begin(), got.end(), gone), got.end()) << gone << " came back";
  }
  EXPECT_TRUE(vm.tombs().contains("n:c|b|cyan"));
  EXPECT_FALSE(vm.tombs().contains("#123456")) << "what came back is no longer a tomb";
  std::set<std::string> stored;
  // Collected into a set so that the order in the document does not matter for the comparison.
  for (const json& key : json::parse(engine->js_swatch_get_tombs_a())) stored.insert(key.get<std::string>());
  EXPECT_EQ(stored, vm.tombs()) << "the document keeps the merged tombs";
  EXPECT_EQ(cursor(), steps + 1) << "one step";
  EXPECT_EQ(engine->undoStackLabels().back(), "Add Unused Colors");
  // The iterator points into the model's list, so this has to stay ahead of the next load, which
  // may replace that list.
  EXPECT_EQ(vm.usage().at(back->id), 1);

  vm.load(true);
  settle();
  const std::vector<std::string> again = names();
  EXPECT_EQ(std::find(again.begin(), again.end(), "Cyan"), again.end()) << "a later load keeps them deleted too";

  // Nothing to add: no step, and the tombs stay as they were.
  const std::set<std::string> tombs = vm.tombs();
  const std::int64_t settled = cursor();
  vm.addUnusedColors();
  settle();
  EXPECT_EQ(cursor(), settled);
  EXPECT_EQ(vm.tombs(), tombs);
}

TEST_F(SwatchesVMTest, swatch_options_preview_without_a_step_and_commit_one) {
  loadNow();
  // The reference is kept across previews, commits, an undo and a reload, so the test relies on
  // the engine keeping the same scene object throughout.
  const svgscene::Scene& scene = *engine->native_model->masterScene();
  const std::uint64_t rect = engine->native_model->masterNodeIdsForNids({"1"}).front();
  auto fill = [&] { return scene.find(rect)->attr("fill"); };
  const WexoSwatch red = named("Red");
  const std::string before = engine->native_model->serializeMasterForSave().value_or("");
  const std::int64_t steps = cursor();

  // A preview paints the linked shapes directly and touches neither the library nor the history,
  // so the caller has to end it with a revert or a commit.
  previewSwatchColor(vm, red, "#00FF00");
  EXPECT_EQ(fill(), "#00FF00") << "the art shows the colour being picked";
  EXPECT_EQ(named("Red").hex, red.hex) << "the library keeps the old colour";
  revertSwatchPreview(vm, red, red.hex);
  EXPECT_EQ(cursor(), steps) << "Cancel records nothing";
  EXPECT_EQ(engine->native_model->serializeMasterForSave().value_or(""), before) << "Cancel leaves the document as it was";

  // The commit starts while the art already shows the new colour. The undo further down must go
  // back to the text from before the preview, not to the previewed state.
  previewSwatchColor(vm, red, "#00FF00");
  commitSwatchOptions(vm, red, "Lime", "#00FF00", false, std::nullopt);
  settle();
  EXPECT_EQ(cursor(), steps + 1);
  EXPECT_EQ(engine->undoStackLabels().back(), "Swatch Options");
  EXPECT_EQ(fill(), "#00FF00");
  EXPECT_EQ(named("Lime").hex, "#00FF00");
  ASSERT_TRUE(engine->js_menu_undo());
  EXPECT_EQ(engine->native_model->serializeMasterForSave().value_or(""), before);
  vm.load(true);
  settle();

  // A swatch clicked onto an object previews there too.
  engine->native_model->masterScene()->selection = engine->native_model->masterNodeIdsForNids({"2"});
  vm.applySwatch(named("Cyan"), WexoSwatchesVM::Target::fill, 100);
  settle();
  const std::uint64_t other = engine->native_model->masterNodeIdsForNids({"2"}).front();
  previewSwatchColor(vm, named("Cyan"), "#112233");
  EXPECT_EQ(scene.find(other)->attr("fill"), "#112233");
  revertSwatchPreview(vm, named("Cyan"), named("Cyan").hex);

  // The CMYK box: kept inks, inks from the hex, or none; a cleared name keeps the old one.
  struct Case {
    const char* what;
    bool asCMYK;
    std::optional<WexoCMYKPercent> given;
    std::optional<WexoCMYKPercent> kept;
  };
  // The rows run in turn on the same swatch, whose colour is black from the first one on. Given
  // inks win over those worked out from the hex, black without inks becomes 100 percent K, and
  // with the box off even given inks are dropped.
  const std::vector<Case> cases = {
      {"exact inks kept", true, WexoCMYKPercent{12.5, 0, 100, 3}, WexoCMYKPercent{12.5, 0, 100, 3}},
      {"inks from black", true, std::nullopt, WexoCMYKPercent{0, 0, 0, 100}},
      {"an RGB swatch", false, WexoCMYKPercent{1, 2, 3, 4}, std::nullopt},
  };
  for (const Case& c : cases) {
    // A copy, because the commit changes the list that named() refers into. The swatch can be
    // found again because an empty name keeps the old one.
    const WexoSwatch yellow = named("Yellow");
    commitSwatchOptions(vm, yellow, "", "#000000", c.asCMYK, c.given);
    settle();
    const WexoSwatch& now = named("Yellow");
    EXPECT_EQ(now.hex, "#000000") << c.what;
    if (c.kept) {
      ASSERT_TRUE(now.isCMYK()) << c.what;
      EXPECT_EQ((WexoCMYKPercent{*now.c, *now.m, *now.y, *now.k}), *c.kept) << c.what;
    } else {
      // These test whether an ink is present, not its amount, so a stored value of 0 would fail as
      // well.
      EXPECT_FALSE(now.c || now.m || now.y || now.k) << c.what;
    }
  }

  // A tint's Cancel goes back to its stored percentage; OK is one step.
  const WexoSwatch tint = named("Azure 50%");
  previewSwatchColor(vm, tint, "#FFFFFF");
  revertTintPreview(vm, tint);
  // Read after the preview was cancelled, so the one step counted below can come just from the
  // commit.
  const std::int64_t atTint = cursor();
  commitTintPercent(vm, tint, 20);
  settle();
  EXPECT_EQ(cursor(), atTint + 1);
  EXPECT_EQ(engine->undoStackLabels().back(), "Tint Swatch Options");
  // The name follows the percentage, so the former "Azure 50%" has to be looked up as "Azure 20%".
  EXPECT_EQ(named("Azure 20%").tintPercent, 20);
}

TEST_F(SwatchesVMTest, many_edits_undo_and_redo_to_the_same_bytes_each_step) {
  loadNow();
  const auto saved = [&] { return engine->native_model->serializeMasterForSave().value_or(""); };
  // texts[i] is the document after i recorded steps, with the untouched document at index 0. The
  // later loops depend on this lining up exactly with the history.
  std::vector<std::string> texts{saved()};
  const std::int64_t start = cursor();
  // Renames grow and shrink the text mid-library; adds, moves and deletes
  // change its length and order.
  for (int i = 0; i < 40; ++i) {
    const std::vector<WexoSwatch>& list = vm.swatches();
    // The remainder plus one stays between 1 and the last index, so slot 0, where the load put
    // [None], is not picked. With 30 swatches and i = 10 it is 1 + 70 % 29 = 13. It is a copy
    // because the edit changes the list.
    const WexoSwatch target = list[static_cast<std::size_t>(1 + (i * 7) % static_cast<int>(list.size() - 1))];
    switch (i % 5) {
      case 0:
      case 1:
        // The length of the name varies with i: for i = 10 there are 1 + 10 % 9 = 2 letters and
        // the number, giving "xx10".
        vm.editSwatch(target.id, std::string(static_cast<std::size_t>(1 + i % 9), 'x') + std::to_string(i), target.hex,
                      false, std::nullopt);
        break;
      case 2:
        vm.addSwatch("Added " + std::to_string(i), "#10203" + std::to_string(i % 10), false, std::nullopt);
        break;
      case 3:
        vm.moveSwatch(target.id, list[1].id);
        break;
      default:
        vm.deleteSwatches({target.id});
    }
    settle();
    // A rename of a tint (its name follows its base) or a move onto itself
    // changes nothing and makes no step.
    if (cursor() == start + static_cast<std::int64_t>(texts.size())) {
      texts.push_back(saved());
    } else {
      ASSERT_EQ(saved(), texts.back()) << "edit " << i << " made no step, so it changed nothing";
    }
  }
  // Guards the test itself: if too many edits made no step, the loops below would prove little. At
  // least 29 of the 40 must have been recorded.
  ASSERT_GE(texts.size(), 30u);
  // The second round starts from states that were reached by redo, so damage that a redo leaves in
  // the history shows up too.
  for (int round = 0; round < 2; ++round) {
    for (std::size_t i = texts.size() - 1; i > 0; --i) {
      ASSERT_TRUE(engine->native_model->undo());
      ASSERT_EQ(saved(), texts[i - 1]) << "undo to before edit " << i << ", round " << round;
    }
    for (std::size_t i = 1; i < texts.size(); ++i) {
      ASSERT_TRUE(engine->native_model->redo());
      ASSERT_EQ(saved(), texts[i]) << "redo of edit " << i << ", round " << round;
    }
  }
  // The last redo brings the document back to its newest state. The model was told of none of
  // these moves and still holds that state, so the two must agree.
  EXPECT_EQ(json::parse(engine->js_swatch_get_library_a()), json::parse(encodeSwatchLibrary(vm.swatches())));
}

}  // namespace

}  // namespace brenlow

namespace brenlow {
namespace {

// Undo and redo of a library edit show in the palette's list, and the next
// edit writes the document's library back, not the list from before.
TEST_F(SwatchesVMTest, the_list_follows_undo_and_redo_of_library_edits) {
  controller->document_changed = [this] { vm.documentChanged(); };
  loadNow();
  const std::string cyan = named("Cyan").id;
  // This asks the model's list, while the helper below asks the library stored in the document. An
  // edit writes the model's whole list, so a difference between the two would be carried into the
  // document.
  auto listed = [&](const std::string& id) {
    return std::any_of(vm.swatches().begin(), vm.swatches().end(), [&](const WexoSwatch& s) { return s.id == id; });
  };
  auto stored = [&](const std::string& id) {
    const std::optional<std::vector<WexoSwatch>> library = decodeSwatchLibrary(engine->js_swatch_get_library_a());
    return library && std::any_of(library->begin(), library->end(), [&](const WexoSwatch& s) { return s.id == id; });
  };
  vm.deleteSwatches({cyan});
  settle();
  ASSERT_FALSE(listed(cyan));
  ASSERT_TRUE(engine->js_menu_undo());
  settle();
  EXPECT_TRUE(listed(cyan)) << "undo brings the swatch back into the list";
  EXPECT_EQ(json::parse(engine->js_swatch_get_library_a()), json::parse(encodeSwatchLibrary(vm.swatches())));
  // An edit to another swatch is enough to show a stale list: had the undo not reached the model,
  // writing the list back would delete Cyan from the document again.
  vm.editSwatch(named("Yellow").id, "Sun", "#FFEE00", false, std::nullopt);
  settle();
  EXPECT_TRUE(stored(cyan)) << "the next edit keeps the swatch the undo brought back";
  ASSERT_TRUE(engine->js_menu_undo());
  settle();
  engine->redoMaster();
  settle();
  EXPECT_TRUE(listed(cyan));
  EXPECT_EQ(named("Sun").hex, "#FFEE00") << "redo shows in the list too";
}

// A colour typed as CMYK in the picker is pinned as one undoable step (the
// window's edited mark then follows the history); undo takes it out of the
// document and the list.
TEST_F(SwatchesVMTest, pinning_typed_cmyk_is_one_step_that_undoes) {
  controller->document_changed = [this] { vm.documentChanged(); };
  loadNow();
  struct Case {
    const char* hex;
    WexoCMYKPercent cmyk;
    const char* label;  // empty: nothing to write
  };
  // The first row adds a swatch. The second differs from it by a thousandth of a percent, which
  // counts as the same inks. The third has the same colour in lower case but another magenta, so
  // it is added beside the first. The last is not a hex colour and is refused.
  const Case cases[] = {
      {"#1A2B3C", {0, 50, 100, 0}, "New Swatch"},
      {"#1A2B3C", {0, 50, 100, 0.001}, ""},
      {"#1a2b3c", {0, 40, 100, 0}, "New Swatch"},
      {"orange", {0, 50, 100, 0}, ""},
  };
  // Compares without regard to case, as the pins were typed both ways. The length is checked first
  // because std::equal takes its length from the first range and would read past the literal for a
  // longer text.
  const auto ours = [](const WexoSwatch& s) {
    return s.hex.size() == 7 && std::equal(s.hex.begin(), s.hex.end(), "#1a2b3c",
                                           [](char a, char b) { return std::tolower(a) == b; });
  };
  const std::string start = engine->native_model->serializeMasterForSave().value_or("");
  std::int64_t steps = cursor();
  for (const Case& c : cases) {
    const bool wrote = vm.pinCMYK(c.hex, c.cmyk);
    settle();
    EXPECT_EQ(wrote, *c.label != '\0') << c.hex << " " << c.label;
    if (!wrote) {
      EXPECT_EQ(cursor(), steps) << c.hex;
      continue;
    }
    EXPECT_EQ(cursor(), ++steps) << c.label;
    EXPECT_EQ(engine->undoStackLabels().back(), c.label);
    // The newest pin is the last swatch of that colour.
    const auto pinned = std::find_if(vm.swatches().rbegin(), vm.swatches().rend(),
                                     [&](const WexoSwatch& s) { return ours(s) && s.isCMYK(); });
    ASSERT_NE(pinned, vm.swatches().rend()) << c.label;
    // The two pins share a colour and differ in magenta, 50 and 40, so this value tells which of
    // them was found.
    EXPECT_EQ(*pinned->m, c.cmyk.m) << c.label;
  }
  // Two of the four rows wrote something, so two undos lead back to the document as it was loaded.
  ASSERT_TRUE(engine->js_menu_undo());
  ASSERT_TRUE(engine->js_menu_undo());
  settle();
  EXPECT_EQ(engine->native_model->serializeMasterForSave().value_or(""), start);
  EXPECT_TRUE(std::none_of(vm.swatches().begin(), vm.swatches().end(), ours));
}

}  // namespace
}  // namespace brenlow
