// The native engine's hatch commands on a real master: a motif defined from
// the selection reaches the store, the store's motif hatches the selected
// shape as one undo step, the selection then reads back as that hatch, and
// removing it selects the shape again; Reset Bounding Box answers from the
// selection and acts as one step.
#include "Brenlow/models/engine/WexoSkiaHatchCommands.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/tests/fake_pasteboard.h"
#include "packages/utilities/settings/CRPrefUIObj.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

// The circle's radius of 3 makes a motif 6 wide. The rect is turned about 90,40, its own centre,
// and is the only shape with a transform, which the bounding box test relies on.
const char* kDocument =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"100\"><g id=\"L1\"><title>Layer 1</title>"
    "<circle id=\"c\" data-wexo-nid=\"1\" cx=\"20\" cy=\"20\" r=\"3\" fill=\"#ff0000\"/>"
    "<rect id=\"r\" data-wexo-nid=\"2\" x=\"60\" y=\"20\" width=\"60\" height=\"40\" transform=\"rotate(20 90 40)\"/>"
    "</g></svg>";

class SkiaHatchCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    engine = WexoSkiaEngine::create({&prefs, &defaults, &board});
    // Keeps only the latest selection the engine hands out, since each call replaces the list. It
    // is connected before the boot, so read it only after a command that is expected to select
    // something.
    engine->onApplySelectionNids = [this](const std::vector<std::string>& nids) { applied = nids; };
    ASSERT_TRUE(engine->bootMaster(kDocument));
  }
  void TearDown() override { platform::drain_main_queue(); }
  skiabridge::WexoSkiaModel& master() { return *engine->native_model; }
  // Translates nids to node ids and writes them straight into the scene. It does not assign
  // applied, which is left to the engine's callback.
  void select(const std::vector<std::string>& nids) {
    master().masterScene()->selection = master().masterNodeIdsForNids(nids);
  }
  std::string text() { return master().serializeMaster().value_or(""); }

  korvi::testing::TempDir dir;
  platform::UserDefaults defaults{dir / "defaults.json"};
  utilities::CRPrefUIObj prefs{defaults};
  skiabridge::testing::FakePasteboard board;
  std::shared_ptr<WexoSkiaEngine> engine;
  // The store shares the fixture's user defaults with the engine. Tests pass its address to the
  // commands, so it has to outlive them.
  WexoHatchStore store{defaults};
  std::vector<std::string> applied;
};

TEST_F(SkiaHatchCommands, define_apply_read_back_and_remove_on_the_selection) {
  WexoSkiaHatchCommands commands(engine, &store);
  select({});
  EXPECT_FALSE(commands.js_define_hatch_a()) << "nothing selected";
  select({"1"});
  ASSERT_TRUE(commands.js_define_hatch_a());
  const WexoHatchDef motif = store.def();
  EXPECT_NE(motif.markup.find("circle"), std::string::npos);
  // The width is the circle's diameter, 2 times 3.
  EXPECT_EQ(motif.w, 6);

  select({"2"});
  // Taken before the hatch is applied, so that removal can be compared with the exact earlier
  // text.
  const std::string plain = text();
  std::string refusal;
  ASSERT_TRUE(commands.js_apply_hatch_to_selection_a(motif, &refusal));
  EXPECT_TRUE(refusal.empty());
  EXPECT_EQ(master().undoStackLabels().back(), "Apply Hatch");
  ASSERT_EQ(applied.size(), 1u);
  EXPECT_EQ(master().masterSelectionNids(), applied);

  std::optional<WexoHatchDef> read;
  // The return value and the optional say different things: true means the selection could be
  // answered for, and the optional tells whether it carries a hatch. After the removal below the
  // call is still true, but the optional is empty.
  ASSERT_TRUE(commands.js_hatch_def_for_selection_a(&read));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->id, motif.id);
  EXPECT_EQ(read->markup, motif.markup);

  ASSERT_TRUE(commands.js_remove_hatch_from_selection_a());
  // The selection goes back to the rect under its original nid, so callers can keep using the nid
  // they had before hatching.
  EXPECT_EQ(applied, std::vector<std::string>{"2"});
  EXPECT_EQ(text(), plain) << "the shape is kept as it was";
  ASSERT_TRUE(commands.js_hatch_def_for_selection_a(&read));
  EXPECT_FALSE(read) << "a plain shape carries no hatch";

  // A tile far too small for the shape: refused with the reason, no step.
  WexoHatchDef tiny = motif;
  tiny.spacing = 0.05;
  // Counted just before the refused call, because the earlier commands have already left steps on
  // the stack.
  const std::size_t steps = master().undoStackLabels().size();
  EXPECT_FALSE(commands.js_apply_hatch_to_selection_a(tiny, &refusal));
  EXPECT_NE(refusal.find("20000"), std::string::npos) << refusal;
  EXPECT_EQ(master().undoStackLabels().size(), steps);
}

TEST_F(SkiaHatchCommands, reset_bounding_box_from_the_true_caps) {
  WexoSkiaHatchCommands commands(engine, &store);
  select({"1"});
  // The circle has no transform, so there is nothing to reset; the query and the command have to
  // agree on that.
  EXPECT_FALSE(commands.js_can_reset_bounding_box_a());
  EXPECT_FALSE(commands.js_reset_bounding_box_a());
  select({"2", "1"});
  // One turned shape in the selection is enough, even with the plain circle beside it.
  EXPECT_TRUE(commands.js_can_reset_bounding_box_a());
  ASSERT_TRUE(commands.js_reset_bounding_box_a());
  EXPECT_EQ(master().undoStackLabels().back(), "Reset Bounding Box");
  EXPECT_EQ(applied.size(), 2u) << "the untouched circle stays selected";
  EXPECT_EQ(text().find("rotate(20"), std::string::npos);
  // Once the rotation is gone from the markup the same selection no longer qualifies, so a second
  // reset is not offered.
  EXPECT_FALSE(commands.js_can_reset_bounding_box_a());
}

}  // namespace
}  // namespace brenlow
