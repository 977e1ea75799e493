// The native engine's vector brush commands on a real master: defining a
// brush from the selection hands it to the store, applying stamps it as one
// undo step, re-stamping and removing follow, and refusals reach no master.
#include "Brenlow/models/engine/WexoSkiaBrushCommands.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/tests/fake_pasteboard.h"
#include "SkiaBridge/vector-facade/brushes.h"
#include "packages/utilities/settings/CRPrefUIObj.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

// The red circle, nid 1, is the artwork for the brush, and the open line, nid 2, is the path it is
// stamped on. Tests select by these nids.
const char* kDocument =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"100\"><g id=\"L1\"><title>Layer 1</title>"
    "<circle id=\"c\" data-wexo-nid=\"1\" cx=\"20\" cy=\"20\" r=\"5\" fill=\"#ff0000\"/>"
    "<path id=\"p\" data-wexo-nid=\"2\" d=\"M 40 50 L 180 50\" fill=\"none\" stroke=\"#000000\"/>"
    "</g></svg>";

// Boots a real master for each test and notes in applied the last selection the engine asked the
// views to take.
class SkiaBrushCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    // The engine is handed pointers to these members. They are declared before it and so are
    // destroyed after it.
    engine = WexoSkiaEngine::create({&prefs, &defaults, &board});
    engine->onApplySelectionNids = [this](const std::vector<std::string>& nids) { applied = nids; };
    ASSERT_TRUE(engine->bootMaster(kDocument));
  }
  void TearDown() override { platform::drain_main_queue(); }
  skiabridge::WexoSkiaModel& master() { return *engine->native_model; }
  // Sets the scene's selection directly, turning nids into scene node ids, so a test's own
  // selecting does not show up in applied.
  void select(const std::vector<std::string>& nids) {
    master().masterScene()->selection = master().masterNodeIdsForNids(nids);
  }
  std::string text() { return master().serializeMaster().value_or(""); }

  korvi::testing::TempDir dir;
  platform::UserDefaults defaults{dir / "defaults.json"};
  utilities::CRPrefUIObj prefs{defaults};
  skiabridge::testing::FakePasteboard board;
  std::shared_ptr<WexoSkiaEngine> engine;
  WexoBrushesStore store{defaults};
  std::vector<std::string> applied;
};

TEST_F(SkiaBrushCommands, defines_applies_restamps_and_removes_on_the_selection) {
  WexoSkiaBrushCommands commands(engine, &store);
  const std::size_t before = store.brushes.size();
  select({"1"});
  ASSERT_TRUE(commands.js_define_brush_a());
  ASSERT_EQ(store.brushes.size(), before + 1);
  // A copy, so the later steps do not depend on where the store keeps its brushes.
  const WexoBrushDef made = store.brushes.back();
  EXPECT_NE(made.markup.find("circle"), std::string::npos);
  EXPECT_GT(made.w, 0);
  // A newly defined brush also becomes the active one in the store.
  EXPECT_EQ(store.active_id, made.id);

  select({"2"});
  const std::string plain = text();
  ASSERT_TRUE(commands.js_apply_brush_to_selection_a(made));
  const std::string stamped = text();
  EXPECT_NE(stamped, plain);
  EXPECT_EQ(master().undoStackLabels().back(), "Apply Brush");
  EXPECT_TRUE(applied.empty());  // applying does not reselect

  // Keeps the id and changes only the scale, so a different text can only come from stamping the
  // line again.
  WexoBrushDef bigger = made;
  bigger.scale = 3;
  EXPECT_TRUE(commands.js_update_brush_on_selection_a(bigger));
  EXPECT_NE(text(), stamped);

  EXPECT_TRUE(commands.js_remove_brush_from_selection_a());
  // Unlike applying, removing does hand the views a selection.
  EXPECT_FALSE(applied.empty());
  EXPECT_EQ(master().undoStackLabels().back(), "Remove Brush");

  commands.js_set_active_brush_a(made);
  EXPECT_EQ(master().brushes().activeBrush().id, made.id);
  // Passing no brush clears the active one, which then reads as a brush with empty markup.
  commands.js_set_active_brush_a(std::nullopt);
  EXPECT_TRUE(master().brushes().activeBrush().markup.empty());
}

TEST_F(SkiaBrushCommands, refusals_leave_the_master_alone) {
  WexoSkiaBrushCommands commands(engine, &store);
  const std::string plain = text();
  // A built-in brush stripped of its markup: with the line selected, the brush itself is the only
  // ground for refusal. The calls after it turn this round, with a good brush and no selection.
  WexoBrushDef empty = WexoBrushDef::builtInPresets()[0];
  empty.markup.clear();
  select({"2"});
  EXPECT_FALSE(commands.js_apply_brush_to_selection_a(empty));
  select({});
  EXPECT_FALSE(commands.js_apply_brush_to_selection_a(WexoBrushDef::builtInPresets()[0]));
  EXPECT_FALSE(commands.js_update_brush_on_selection_a(WexoBrushDef::builtInPresets()[0]));
  EXPECT_FALSE(commands.js_remove_brush_from_selection_a());
  EXPECT_EQ(text(), plain);
  // A gone engine answers nothing.
  WexoSkiaBrushCommands orphan(std::weak_ptr<WexoSkiaEngine>{}, &store);
  // The commands hold the engine weakly, so one that has expired, or as here was not there at all,
  // gives a plain false.
  EXPECT_FALSE(orphan.js_define_brush_a());
}

}  // namespace
}  // namespace brenlow
