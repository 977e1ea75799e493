// The swatches view model over a real master: loading with seeding and
// upkeep, stale replies, failed reads, and the edits written back as undo
// steps that undo to the same bytes.
#include "Brenlow/models/window-controller/WexoSwatchesVM.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/models/swatch-library/WexoDefaultSwatchesStore.h"
#include "Brenlow/models/swatch-library/swatch_library_upkeep.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "packages/utilities/settings/CRPrefUIObj.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"
#include "testing/temp_dir.h"

namespace brenlow {

namespace {

using nlohmann::json;

const char* kDocument =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\">"
    "<rect id=\"a\" data-wexo-nid=\"1\" x=\"10\" y=\"10\" width=\"20\" height=\"20\" fill=\"#ff0000\"/>"
    "<rect id=\"b\" data-wexo-nid=\"2\" x=\"50\" y=\"10\" width=\"20\" height=\"20\" fill=\"#123456\"/>"
    "</svg>";

// Runs the queue until the tasks that tasks post have run too.
void settle() {
  while (platform::drain_main_queue() > 0) {
  }
}

struct QuietController : WexoDocManagerProtocol {
  void refresh_workarea_scroll() override {}
};

class SwatchesVMTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    engine = boot(kDocument);
    vm.useDefaultStore(store);
  }
  std::shared_ptr<WexoSkiaEngine> boot(const char* svg) {
    std::shared_ptr<WexoSkiaEngine> made = WexoSkiaEngine::create({&prefs, &defaults});
    made->set_gui_delegatex(controller);
    EXPECT_TRUE(made->bootMaster(svg));
    return made;
  }
  void loadNow() {
    vm.setJs(engine);
    vm.load(true);
    settle();
  }
  std::int64_t cursor() { return engine->native_model->undoCursor(); }
  std::vector<std::string> names() {
    std::vector<std::string> out;
    for (const WexoSwatch& s : vm.swatches()) out.push_back(s.name);
    return out;
  }
  const WexoSwatch& named(const std::string& name) {
    auto found =
        std::find_if(vm.swatches().begin(), vm.swatches().end(), [&](const WexoSwatch& s) { return s.name == name; });
    if (found != vm.swatches().end()) return *found;
    ADD_FAILURE() << "no swatch named " << name;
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

TEST_F(SwatchesVMTest, a_new_document_gets_the_built_in_set_quietly_and_keeps_it) {
  loadNow();
  ASSERT_TRUE(vm.load_completed());
  const std::vector<std::string> got = names();
  ASSERT_GE(got.size(), builtInSwatches().size());
  EXPECT_EQ(got.front(), "[None]");
  EXPECT_EQ(engine->undoStackLabels(), std::vector<std::string>{"Add Unused Colors"})
      << "the load's repair is no undo step; only the engine's linking of used colours is";
  const json stored = json::parse(engine->js_swatch_get_library_a());
  EXPECT_EQ(stored.size(), vm.swatches().size());
  // The document's own colours were added by the engine after the built-ins.
  EXPECT_EQ(got.back(), "#123456");
  EXPECT_EQ(vm.usage().at(named("#123456").id), 1);
  EXPECT_EQ(vm.usage().at(named("Red").id), 1);

  // The next load names the engine's swatch by its value; one after that
  // finds the library up to date and writes nothing.
  vm.load(true);
  settle();
  EXPECT_EQ(vm.swatches().back().name, "R=18 G=52 B=86 #123456");
  const std::string before = engine->js_swatch_get_library_a();
  vm.load(true);
  settle();
  EXPECT_EQ(engine->js_swatch_get_library_a(), before);
  EXPECT_EQ(cursor(), 1);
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
    if (s.name == "Yellow 50%") s.hex = "#000000";
  }
  engine->js_swatch_set_library_a(encodeSwatchLibrary(library), false);
  const std::int64_t steps = cursor();
  vm.load(true);
  settle();
  EXPECT_EQ(named("Yellow 50%").hex, named("Yellow").tintedHex(50));
  EXPECT_EQ(cursor(), steps + 1) << "one undoable write brings tints up to date";
}

TEST_F(SwatchesVMTest, stale_and_failed_reads_change_nothing) {
  vm.setJs(engine);
  vm.load(true);
  std::shared_ptr<WexoSkiaEngine> other = boot(kDocument);
  vm.setJs(other);
  settle();
  EXPECT_TRUE(vm.swatches().empty()) << "the old engine's replies are dropped";
  EXPECT_EQ(engine->js_swatch_get_library_a(), "[]");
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
  vm.requestUnused();
  settle();
  ASSERT_TRUE(vm.unused_request());
  EXPECT_EQ(vm.unused_request()->token, 2);
  EXPECT_TRUE(vm.unused_request()->readable);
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
  for (const std::string& key : builtIns[8].libraryKeys()) cyanKeys.insert(key);
  ASSERT_TRUE(store.save({leaf}, cyanKeys));
  loadNow();
  const std::vector<std::string> got = names();
  EXPECT_NE(std::find(got.begin(), got.end(), "Leaf"), got.end());
  EXPECT_EQ(std::find(got.begin(), got.end(), "Cyan"), got.end());
  EXPECT_TRUE(vm.tombs().contains("n:c|b|cyan"));
  EXPECT_EQ(json::parse(engine->js_swatch_get_tombs_a()), json(std::vector<std::string>(cyanKeys.begin(), cyanKeys.end())));
  EXPECT_EQ(engine->undoStackLabels(), std::vector<std::string>{"Add Unused Colors"});
}

TEST_F(SwatchesVMTest, each_edit_is_one_step_that_undoes_to_the_same_bytes) {
  loadNow();
  struct Edit {
    const char* what;
    std::function<void()> run;
  };
  const std::vector<Edit> edits = {
      {"add", [&] { EXPECT_EQ(vm.addNewSwatch().name, "New Swatch 1"); }},
      {"tint", [&] { ASSERT_TRUE(vm.addTint(named("Cyan"), 140)); }},
      {"sort by name", [&] { vm.sortByName(); }},
      {"sort by hue", [&] { vm.sortByHue(); }},
      {"sort by kind", [&] { vm.sortByKind(); }},
      {"move", [&] { vm.moveSwatch(named("Cyan").id, named("Black").id); }},
      {"edit", [&] { vm.editSwatch(named("Yellow").id, "Sun", "#FFEE00", false, std::nullopt); }},
      {"tint percent", [&] { vm.setTintPercent(named("Azure 50%").id, 10); }},
      {"import", [&] { EXPECT_EQ(vm.importSwatches({WexoASEReader::Entry{"Ink", "#000000", WexoCMYKPercent{10, 20, 30, 40}, " "}}, "Lib"), 1u); }},
  };
  for (const Edit& edit : edits) {
    const std::string before = engine->native_model->serializeMasterForSave().value_or("");
    const std::int64_t steps = cursor();
    edit.run();
    settle();
    EXPECT_EQ(cursor(), steps + 1) << edit.what;
    EXPECT_EQ(json::parse(engine->js_swatch_get_library_a()), json::parse(encodeSwatchLibrary(vm.swatches())))
        << edit.what;
    ASSERT_TRUE(engine->js_menu_undo()) << edit.what;
    EXPECT_EQ(engine->native_model->serializeMasterForSave().value_or(""), before) << edit.what;
    vm.load(true);
    settle();
  }
}

TEST_F(SwatchesVMTest, edits_shape_the_library) {
  loadNow();
  vm.addNewSwatch();
  WexoSwatch third = vm.addNewSwatch();
  EXPECT_EQ(third.name, "New Swatch 2");
  vm.deleteSwatches({named("New Swatch 1").id});
  EXPECT_EQ(vm.addNewSwatch().name, "New Swatch 1");

  EXPECT_FALSE(vm.addTint(named("[None]"), 50));
  EXPECT_FALSE(vm.addTint(named("Yellow 50%"), 50));
  const std::optional<WexoSwatch> full = vm.addTint(named("Magenta"), 140);
  ASSERT_TRUE(full);
  EXPECT_EQ(full->name, "Magenta 100%");
  const auto magenta = std::find_if(vm.swatches().begin(), vm.swatches().end(),
                                    [](const WexoSwatch& s) { return s.name == "Magenta"; });
  EXPECT_EQ((magenta + 1)->id, full->id) << "a tint follows its base";

  vm.editSwatch(named("Yellow").id, "", "#0000FF", true, WexoCMYKPercent{100, 100, 0, 0});
  EXPECT_EQ(named("Yellow 50%").m, 50) << "tints follow the edited base";

  EXPECT_EQ(vm.importSwatches({WexoASEReader::Entry{"A", "#FF0000", std::nullopt, std::nullopt}, WexoASEReader::Entry{"B", "#00FF00", std::nullopt, "\n"}}, "File"),
            2u);
  EXPECT_EQ(named("A").group, "File");
  EXPECT_EQ(named("B").group, "File");
  EXPECT_EQ(std::count(vm.declaredGroups().begin(), vm.declaredGroups().end(), "File"), 1);
  EXPECT_EQ(vm.swatches().front().groupOrder, std::vector<std::string>{"File"}) << "the group order rides on the first swatch";

  vm.moveSwatch(named("Cyan").id, named("A").id);
  EXPECT_EQ(named("Cyan").group, "File");
  vm.moveSwatch(named("[None]").id, named("B").id);
  EXPECT_FALSE(named("[None]").group);


  engine->native_model->masterScene()->selection = engine->native_model->masterNodeIdsForNids({"1"});
  vm.applySwatch(named("Cyan"), WexoSwatchesVM::Target::fill, 100);
  EXPECT_EQ(vm.usage().at(named("Cyan").id), 1);
}

}  // namespace

}  // namespace brenlow
