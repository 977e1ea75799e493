// The state tools through a window's raster-tool dispatcher: each answers
// its default action, the edits are one History step that Undo takes back
// to an identical document, an action played from outside runs its steps on
// the window after the reply, and a window without a raster document
// refuses them all.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/doc-manager/WexoMCPToolRoads.h"
#include "Brenlow/models/actions/WexoActionsPlayer.h"
#include "Brenlow/models/actions/WexoActionsStore.h"
#include "Brenlow/tests/qt_test_app.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/modes_and_profiles.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "platform/main_queue.h"
#include "platform/paths.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/pixel_layer.h"
#include "Brenlow/doc-manager/WexoWindowRoads.h"

namespace brenlow {
namespace {

using json = nlohmann::json;

// Runs the raster state tools against one WexoDocManager with no visible window. A test opens a
// small document of a given mode, sends tool calls to the controller's dispatcher and judges them
// by the JSON reply and by a digest of the document's colour table, profile and planes. The digest
// reads the raster model directly, so a document must be open before one_step() is used. The
// actions store and the actions player are shared by the whole process, which is why TearDown
// empties both.
class StateToolsDispatch : public ::testing::Test {
 protected:
  void SetUp() override {
    ensure_qt_test_application();
    // Work queued by an earlier test runs out here, before this test's controller exists.
    platform::drain_main_queue();
    controller_ = std::make_shared<WexoDocManager>();
    // Default-constructed settings give every test the same view settings.
    controller_->view().set_settings_source([] { return utilities::CRSettings{}; });
  }
  void TearDown() override {
    WexoActionsStore::shared().clearAll();
    // The player outlives the fixture, so the empty hooks drop the lambdas a test gave it.
    WexoActionsPlayer::shared().setHooks({});
    // The controller is released before the last drain, so what its end puts on the queue runs
    // here and not in the next test.
    controller_.reset();
    platform::drain_main_queue();
  }
  // The 8 by 6 size is relied on below: the merge refusal names it, list_sources answers width 8,
  // and the played action is checked by its column count.
  void open(int mode) {
    std::string error;
    ASSERT_TRUE(
        controller_->raster().ensure_divuz_model().files().newDocumentWithWidth(8, 6, 72, mode, 1, 0xFFFFFF, &error))
        << error;
  }
  json call(const std::string& tool, const json& args = json::object()) {
    return controller_->roads().mcp_tool_roads().dispatch(tool, args);
  }
  // What these tools change: the colour table, the profile and every plane,
  // as a digest so that a failure stays readable.
  std::size_t dump() const { return std::hash<std::string>{}(state()); }
  // Needs an open raster document, as the model is dereferenced unchecked. The parts are joined in
  // a fixed order with a bar between them, so equal documents give equal strings.
  std::string state() const {
    skiabridge::RasterSession& m = *controller_->raster().divuz_model();
    const std::vector<std::uint8_t> table = m.modes().colorTable(), icc = m.iccProfileData();
    std::string state(table.begin(), table.end());
    state += "|" + std::string(icc.begin(), icc.end()) + "|" + m.iccProfileName();
    for (std::int64_t c = 0; c < m.channelsAndMasks().splitChannelCount(); ++c) {
      const auto plane = m.channelsAndMasks().splitChannelData(c, nullptr);
      // A channel without data adds the word "none", which keeps it apart from a plane that is
      // present but empty.
      state += "|" + (plane ? std::string(plane->begin(), plane->end()) : std::string("none"));
    }
    return state;
  }
  // The call is one step `label`; Undo through the dispatcher gives the
  // document before it back.
  json one_step(const std::string& label, const std::string& tool, const json& args) {
    // Taken before the call, so direct changes a test made to the pixels earlier belong to the
    // state Undo must restore.
    const std::size_t before = dump();
    const json reply = call(tool, args);
    EXPECT_EQ(reply.value("step", std::string()), label) << reply.dump();
    // A tool that reports a step but leaves the document as it was fails here.
    EXPECT_NE(dump(), before) << tool;
    EXPECT_EQ(call("bq_undo").value("ok", false), true);
    EXPECT_EQ(dump(), before) << tool;
    // Redo leaves the edit in place, so the next call in a test builds on it: the profile
    // conversion starts from the document that was just tagged.
    EXPECT_EQ(call("bq_redo").value("ok", false), true);
    return reply;
  }

  // Shared ownership lets a test hand out a weak pointer to the controller.
  std::shared_ptr<WexoDocManager> controller_;
};

TEST_F(StateToolsDispatch, each_tool_answers_its_default_action_and_needs_a_raster_document) {
  const char* tools[] = {"bq_actions", "bq_merge_channels", "bq_color_table", "bq_color_profile", "bq_separation"};
  for (const char* tool : tools) {
    // Comparing the whole object means the refusal may hold no members besides these two.
    EXPECT_EQ(call(tool), (json{{"ok", false}, {"error", "this window holds no raster document."}})) << tool;
  }
  open(3);
  // In the merge text the escape takes exactly four hex digits, so the 6 after it is the height
  // and the text reads 8×6.
  struct Case {
    const char* tool;
    bool ok;
    const char* member;  // a member of the answer, or the start of the refusal
  } cases[] = {
      {"bq_actions", true, "sets"},
      {"bq_color_table", true, "colors"},
      {"bq_color_profile", true, "installed"},
      {"bq_separation", true, "halftone"},
      {"bq_merge_channels", false, "bq_merge_channels: at least two open GRAYSCALE documents of this size (8\u00d76)"},
  };
  for (const Case& c : cases) {
    const json reply = call(c.tool);
    // The fallback is the opposite of what is expected, so a reply without "ok" fails in both
    // directions.
    EXPECT_EQ(reply.value("ok", !c.ok), c.ok) << c.tool << " " << reply.dump();
    if (c.ok) {
      EXPECT_TRUE(reply.contains(c.member)) << c.tool << " " << reply.dump();
    } else {
      // Searching back from position 0 can match only at the start: 0 means the error begins with
      // this text, and whatever follows it is left open.
      EXPECT_EQ(reply.value("error", std::string()).rfind(c.member, 0), 0u) << reply.dump();
    }
  }
  // Listing the sources still answers on a document for which the merge itself was refused.
  EXPECT_EQ(call("bq_merge_channels", {{"action", "list_sources"}})["width"], 8);
}

TEST_F(StateToolsDispatch, table_and_profile_edits_are_one_step_that_undo_takes_back) {
  open(2);
  const json spectrum = one_step("Color Table", "bq_color_table", {{"action", "set_preset"}, {"preset", "Spectrum"}});
  EXPECT_EQ(spectrum["preset"], "Spectrum");
  open(3);
  // Written straight into the plane, before one_step takes its digest, so Undo has to bring this
  // 40 back along with the rest.
  controller_->raster().divuz_model()->divuzDocument()->background_layer()->planes[0].row(2)[3] = 40;
  const json tagged = one_step("Assign Profile", "bq_color_profile", {{"action", "assign"}, {"profile", "working"}});
  EXPECT_EQ(tagged["tagged"], true);
  // The profile is already assigned and its name matches in either case, so nothing changes and no
  // step is made. A plain call is used because one_step demands a change.
  const json again = call("bq_color_profile", {{"action", "assign"}, {"profile", "Working"}});
  EXPECT_EQ(again["changed"], false) << again.dump();
  EXPECT_FALSE(again.contains("step"));
  const std::string adobe = (platform::resources_dir() / "resourcex" / "profiles" / "AdobeRGB1998.icc").string();
  const json converted = one_step("Convert to Profile", "bq_color_profile", {{"action", "convert"}, {"path", adobe}, {"intent", 1}});
  EXPECT_EQ(converted["intent"], 1);
}

TEST_F(StateToolsDispatch, an_action_played_from_outside_runs_on_the_window_after_the_reply) {
  open(3);
  WexoActionsStore& store = WexoActionsStore::shared();
  // With the store emptied first, the new set and its action both get index 0, the pair that
  // recording is started on.
  store.clearAll();
  store.addSetNamed("Outside");
  store.addActionNamed("Turn", 0, 0, false, false, 0);
  ASSERT_TRUE(store.beginRecordingAt(0, 0));
  // One quarter turn makes the 8 by 6 document 6 by 8 and the second makes it 8 by 6 again, so 8
  // columns after two new steps show that both were applied.
  store.recordStepTool("bq_rotate_flip", {{"action", "rotate_90_cw"}}, "Rotate 90\u00b0 CW", false);
  store.recordStepTool("bq_rotate_flip", {{"action", "rotate_90_cw"}}, "Rotate 90\u00b0 CW", false);
  store.stopRecording();
  // The player's window is this one, as the palettes' hooks make it the key window.
  WexoActionsPlayer::Hooks hooks;
  // The hooks live in the shared player; a strong pointer there would keep the controller alive
  // for as long as they are set.
  std::weak_ptr<WexoDocManager> weak = controller_;
  hooks.activeWindow = [weak]() -> WexoActionsWindow { return weak.lock(); };
  // The window is null once the controller is gone, so it is tested before the model is asked for.
  hooks.hasRasterDocument = [](const WexoActionsWindow& w) {
    auto* m = static_cast<WexoDocManager*>(w.get());
    return m && m->raster().divuz_model() && m->raster().divuz_model()->hasDocument();
  };
  hooks.runActionStep = [](const WexoActionsWindow& w, const std::string& tool, const json& args,
                           std::function<void(const json&)> reply) {
    // The window arrives as an untyped pointer. The cast holds because activeWindow above hands
    // out nothing but this WexoDocManager.
    static_cast<WexoDocManager*>(w.get())->roads().mcp_tool_roads().bq_dispatch_async(tool, args, std::move(reply));
  };
  WexoActionsPlayer::shared().setHooks(std::move(hooks));

  const std::int64_t cursor = controller_->raster().divuz_model()->undoCursor();
  // The set was stored as "Outside" and the action as "Turn", so this call also checks that names
  // are found without regard to case.
  const json reply = call("bq_actions", {{"action", "play"}, {"set_name", "outside"}, {"name", "TURN"}});
  ASSERT_EQ(reply["ok"], true) << reply.dump();
  EXPECT_EQ(reply["started"], true);
  EXPECT_EQ(controller_->raster().divuz_model()->undoCursor(), cursor) << "no step has run when the reply is made";
  // Both conditions are needed: the second step can be on the undo stack while the player still
  // counts as playing.
  platform::run_main_queue_until(
      [&] {
        return controller_->raster().divuz_model()->undoCursor() == cursor + 2 &&
               !WexoActionsPlayer::shared().isPlaying();
      },
      std::chrono::milliseconds(5000));
  // Checked again because the wait also ends when its five seconds are over.
  EXPECT_EQ(controller_->raster().divuz_model()->undoCursor(), cursor + 2);
  EXPECT_EQ(controller_->raster().divuz_model()->cols(), 8) << "two quarter turns";
  EXPECT_EQ(controller_->raster().divuz_model()->undoLabel(), "Rotate 90\u00b0 CW");
  EXPECT_EQ(call("bq_actions")["playing"], false);
}

}  // namespace
}  // namespace brenlow
