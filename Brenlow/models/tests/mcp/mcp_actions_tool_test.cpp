// "bq_actions" over a real actions store and player with a fake window: the
// library record, how a set and an action are named, playback that starts
// after the reply, Stop, recording, and every refusal.

#include "Brenlow/models/mcp/mcp_actions_tool.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Brenlow/models/actions/WexoActionsPlayer.h"
#include "Brenlow/models/actions/WexoActionsStore.h"
#include "packages/utilities/logging/WexoDebugLog.h"
#include "platform/main_queue.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

using json = nlohmann::json;

// Each test gets its own store, player and data folder. The tool is called directly through
// actions(), and playback moves on only when a test runs the main queue, which lets a test look at
// the state between two steps.
class BqActions : public ::testing::Test {
 protected:
  BqActions() {
    // The old value is copied into a string because the pointer from getenv may not survive the
    // setenv that follows.
    if (const char* old = std::getenv("XDG_DATA_HOME")) saved_home_ = old;
    // This must come before the store is created, so that the store does not work on the user's
    // own data folder.
    setenv("XDG_DATA_HOME", (home_.path() / "data").c_str(), 1);
    platform::mark_main_thread();
    store_ = std::make_unique<WexoActionsStore>();
    player_ = std::make_unique<WexoActionsPlayer>(*store_);
    WexoActionsPlayer::Hooks hooks;
    hooks.activeWindow = [this] { return window_; };
    hooks.hasRasterDocument = [](const WexoActionsWindow& w) { return w != nullptr; };
    // The fake runner notes the tool name with its arguments as JSON, such as
    // bq_adjust{"kind":"invert"}, and reports success before it returns.
    hooks.runActionStep = [this](const WexoActionsWindow&, const std::string& tool, const json& args,
                                 std::function<void(const json&)> reply) {
      ran_.push_back(tool + args.dump());
      reply(json{{"ok", true}});
    };
    player_->setHooks(std::move(hooks));
    utilities::WexoDebugLog::shared().clear();
  }
  ~BqActions() override {
    // Work still queued runs here while the player and the store exist; then the player goes
    // before the store it was built on.
    platform::drain_main_queue();
    player_.reset();
    store_.reset();
    if (saved_home_) setenv("XDG_DATA_HOME", saved_home_->c_str(), 1);
  }

  // Sets "Basics" (Invert, Blur Twice) and "Looks" (Sepia, unnamed).
  void makeLibrary() {
    store_->addSetNamed("Basics");
    // After the name come the index of the set and the number that the list reports as "fkey",
    // here set 0 and 2.
    store_->addActionNamed("Invert", 0, 2, false, false, 0);
    store_->addActionNamed("Blur Twice", 0, 0, false, false, 0);
    store_->addSetNamed("Looks");
    store_->addActionNamed("Sepia", 1, 0, false, false, 0);
    // The empty name is kept as it is, and this action gets no steps; the refusal test plays it
    // for that reason.
    store_->addActionNamed("", 1, 0, false, false, 0);
    record(0, 0, {{"bq_adjust", {{"kind", "invert"}}}});
    record(0, 1, {{"bq_filter", {{"id", "gaussian-blur"}}}, {"bq_filter", {{"id", "gaussian-blur"}}}});
    record(1, 0, {{"bq_adjust", {{"kind", "sepia"}}}});
  }
  void record(std::int64_t set, std::int64_t action, const std::vector<std::pair<std::string, json>>& steps) {
    // A failed ASSERT leaves only this helper, not the calling test, and it needs a function that
    // returns void.
    ASSERT_TRUE(store_->beginRecordingAt(set, action));
    for (const auto& [tool, args] : steps) store_->recordStepTool(tool, args, tool + " step", true);
    store_->stopRecording();
  }
  json actions(const json& args) { return mcp_bq_actions(*store_, *player_, args); }

  // Declared first so that it is ready before the constructor body uses its path and is destroyed
  // after the store and player.
  korvi::testing::TempDir home_;
  std::optional<std::string> saved_home_;
  std::unique_ptr<WexoActionsStore> store_;
  std::unique_ptr<WexoActionsPlayer> player_;
  // Any non-null pointer will do as a window: the raster hook only checks for null.
  WexoActionsWindow window_ = std::make_shared<int>(1);
  std::vector<std::string> ran_;
};

TEST_F(BqActions, list_describes_sets_actions_and_steps_in_store_order) {
  // Arguments without an "action" are treated as a list request. With no recording under way both
  // recording indices are -1.
  EXPECT_EQ(actions(json::object()),
            (json{{"ok", true}, {"sets", json::array()}, {"recording", false}, {"recording_set", -1},
                  {"recording_action", -1}, {"playing", false}}));
  makeLibrary();
  store_->setActionEnabledAt(1, 0, false);
  const json listed = actions({{"action", "LIST"}});
  ASSERT_EQ(listed["sets"].size(), 2u);
  EXPECT_EQ(listed["sets"][0]["set"], 0);
  EXPECT_EQ(listed["sets"][0]["name"], "Basics");
  EXPECT_EQ(listed["sets"][0]["enabled"], true);
  const json& invert = listed["sets"][0]["actions"][0];
  EXPECT_EQ(invert["index"], 0);
  EXPECT_EQ(invert["name"], "Invert");
  EXPECT_EQ(invert["fkey"], 2);
  EXPECT_EQ(invert["steps"],
            (json::array({{{"tool", "bq_adjust"}, {"label", "bq_adjust step"}, {"enabled", true}, {"dialog", false},
                           {"dialog_capable", true}, {"args", {{"kind", "invert"}}}}})));
  EXPECT_EQ(listed["sets"][0]["actions"][1]["steps"].size(), 2u);
  EXPECT_EQ(listed["sets"][1]["actions"][0]["enabled"], false);
  EXPECT_EQ(listed["sets"][1]["actions"][1]["name"], "");
  EXPECT_EQ(listed["sets"][1]["actions"][1]["fkey"], 0);
  EXPECT_EQ(listed["sets"][1]["actions"][1]["steps"], json::array());
}

TEST_F(BqActions, sets_and_actions_are_named_by_number_then_name_then_first) {
  EXPECT_EQ(mcp_actions_resolve_set(json::object(), *store_), std::nullopt) << "an empty library";
  makeLibrary();
  // A numeric "set" or "index" decides alone: out of range gives nothing, even beside a valid
  // name, and 1.9 is cut to 1. A string such as "1" does not count as a number, so the name is
  // tried next, ignoring case. An empty "name" counts as absent, so set 1 gives action 0, not the
  // unnamed action 1. "Sepia" without a set is sought only in set 0 and not found.
  struct Case {
    json args;
    std::optional<std::int64_t> set, action;
  } cases[] = {
      {json::object(), 0, 0},
      {{{"set", 1}}, 1, 0},
      {{{"set", 1.9}}, 1, 0},
      {{{"set", 2}}, std::nullopt, std::nullopt},
      {{{"set", -1}, {"set_name", "Looks"}}, std::nullopt, std::nullopt},
      {{{"set", 2}, {"set_name", "Looks"}}, std::nullopt, std::nullopt},
      {{{"set", "1"}, {"set_name", "LOOKS"}}, 1, 0},
      {{{"set_name", "nothing"}}, std::nullopt, std::nullopt},
      {{{"set_name", "basics"}, {"name", "BLUR twice"}}, 0, 1},
      {{{"index", 1}}, 0, 1},
      {{{"index", 2}, {"name", "Invert"}}, 0, std::nullopt},
      {{{"index", "1"}, {"name", "invert"}}, 0, 0},
      {{{"set", 1}, {"name", ""}}, 1, 0},
      {{{"name", "Sepia"}}, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<std::int64_t> set = mcp_actions_resolve_set(c.args, *store_);
    EXPECT_EQ(set, c.set) << c.args.dump();
    // An action is looked up only inside a resolved set, so the action column means nothing in
    // rows whose set is nullopt.
    if (set) EXPECT_EQ(mcp_actions_resolve_action(*set, c.args, *store_), c.action) << c.args.dump();
  }
  // Two actions of one name: the first.
  store_->addActionNamed("invert", 0, 0, false, false, 0);
  // The new action has index 2 in set 0, behind "Invert" at 0.
  EXPECT_EQ(mcp_actions_resolve_action(0, {{"name", "INVERT"}}, *store_), 0);
}

TEST_F(BqActions, play_answers_before_the_first_step_and_refuses_a_second_run) {
  makeLibrary();
  const json started = actions({{"action", "play"}, {"set_name", "basics"}, {"name", "blur twice"}});
  EXPECT_EQ(started["ok"], true) << started.dump();
  EXPECT_EQ(started["started"], true);
  EXPECT_EQ(started["set"], 0);
  EXPECT_EQ(started["index"], 1);
  EXPECT_EQ(started["name"], "Blur Twice");
  EXPECT_EQ(started["playing"], false) << "nothing has run at the moment of the reply";
  EXPECT_TRUE(ran_.empty());
  EXPECT_TRUE(started["note"].get<std::string>().find("ASYNCHRONOUSLY") != std::string::npos);
  // The run starts from the main queue, so the queue has to turn before isPlaying() can change;
  // the two seconds only bound the wait.
  platform::run_main_queue_until([&] { return player_->isPlaying(); }, std::chrono::milliseconds(2000));
  ASSERT_TRUE(player_->isPlaying());
  // This names no action and would otherwise mean set 0, action 0, so the refusal comes from the
  // run in progress.
  EXPECT_EQ(actions({{"action", "play"}}),
            (json{{"ok", false}, {"error", "bq_actions play: an action is already playing."}}));
  EXPECT_EQ(actions(json::object())["playing"], true);
  platform::run_main_queue_until([&] { return !player_->isPlaying(); }, std::chrono::milliseconds(2000));
  EXPECT_EQ(ran_, (std::vector<std::string>{R"(bq_filter{"id":"gaussian-blur"})", R"(bq_filter{"id":"gaussian-blur"})"}));
  bool logged = false;
  // The fixture clears the shared log in its constructor, so a matching line comes from this test.
  for (const std::string& line : utilities::WexoDebugLog::shared().lines())
    logged = logged || line.find("bq_actions play \u201cBlur Twice\u201d") != std::string::npos;
  EXPECT_TRUE(logged);
}

TEST_F(BqActions, stop_ends_a_run_between_steps_and_any_recording) {
  makeLibrary();
  ASSERT_EQ(actions({{"action", "play"}, {"index", 1}})["ok"], true);
  // The wait ends as soon as the first step is noted. Exactly one entry afterwards shows that the
  // second step waits for a later turn of the queue, which is the gap where stop can act.
  platform::run_main_queue_until([&] { return !ran_.empty(); }, std::chrono::milliseconds(2000));
  ASSERT_EQ(ran_.size(), 1u);
  const json stopped = actions({{"action", "stop"}});
  EXPECT_EQ(stopped["ok"], true);
  platform::run_main_queue_until([&] { return !player_->isPlaying(); }, std::chrono::milliseconds(2000));
  EXPECT_EQ(ran_.size(), 1u) << "the second step never ran";
  // Idle and not recording: still the state.
  EXPECT_EQ(actions({{"action", "stop"}}), actions(json::object()));
}

TEST_F(BqActions, recording_starts_into_a_named_action_and_stops) {
  makeLibrary();
  const json recording = actions({{"action", "record_start"}, {"set", 1}, {"name", "sepia"}});
  EXPECT_EQ(recording["ok"], true);
  EXPECT_EQ(recording["recording"], true);
  EXPECT_EQ(recording["recording_set"], 1);
  EXPECT_EQ(recording["recording_action"], 0);
  EXPECT_EQ(recording["set"], 1);
  EXPECT_EQ(recording["index"], 0);
  // The step names no set or action: it goes to the action being recorded.
  store_->recordStepTool("bq_adjust", {{"kind", "invert"}}, "Invert", true);
  const json stopped = actions({{"action", "record_stop"}});
  EXPECT_EQ(stopped["recording"], false);
  // Recording appends: Sepia had one step from makeLibrary() and now has two.
  EXPECT_EQ(stopped["sets"][1]["actions"][0]["steps"].size(), 2u);
  ASSERT_EQ(actions({{"action", "record_start"}})["ok"], true);
  EXPECT_EQ(actions({{"action", "stop"}})["recording"], false) << "stop ends recording too";
}

TEST_F(BqActions, refusals_say_why_and_change_nothing) {
  const std::string no_play =
      "bq_actions play: no such action (pass `set`/`set_name` and `index`/`name`; action:'list' shows what exists).";
  const std::string no_record =
      "bq_actions record_start: no such action \u2014 create one in the Actions palette, or pass an existing "
      "`set`/`index` (action:'list').";
  // With an empty library even a request that names nothing is refused, as there is no first
  // action to fall back on.
  EXPECT_EQ(actions({{"action", "play"}})["error"], no_play);
  EXPECT_EQ(actions({{"action", "record_start"}})["error"], no_record);
  makeLibrary();
  store_->setSetEnabledAt(1, false);
  struct Case {
    json args;
    std::string error;
  } cases[] = {
      {{{"action", "play"}, {"set", 5}}, no_play},
      {{{"action", "play"}, {"set", 2}, {"set_name", "Looks"}}, no_play},
      {{{"action", "record_start"}, {"index", 9}}, no_record},
      {{{"action", "play"}, {"set", 1}},
       "bq_actions play: the set \u201cLooks\u201d is unchecked, so nothing in it plays \u2014 turn on its \u2713 box "
       "in the Actions palette and play again."},
      {{{"action", "Dance"}, {"set", 0}},
       "bq_actions: unknown action 'dance' \u2014 list, play, stop, record_start or record_stop."},
  };
  // The snapshot is taken after "Looks" is switched off, so the expected state includes that
  // change. Every refused call below, the misspelt action included, must leave it as it is.
  const json before = actions(json::object());
  for (const Case& c : cases) {
    const json reply = actions(c.args);
    EXPECT_EQ(reply, (json{{"ok", false}, {"error", c.error}})) << c.args.dump();
  }
  // The set is switched on again so that the next refusal is about the missing steps and not the
  // unchecked set.
  store_->setSetEnabledAt(1, true);
  EXPECT_EQ(actions({{"action", "play"}, {"set", 1}, {"index", 1}})["error"],
            "bq_actions play: \u201c\u201d has no recorded steps to play \u2014 select it, press \u25cf (Record), commit "
            "the adjustments, filters and menu commands to capture, then press \u25a0 (Stop).");
  // An accepted play would only start from the queue, so the queue is emptied before checking that
  // nothing ran.
  platform::drain_main_queue();
  EXPECT_TRUE(ran_.empty());
  EXPECT_FALSE(player_->isPlaying());
  json after = actions(json::object());
  EXPECT_EQ(after["sets"][1]["enabled"], true);
  // Switching the set on was the test's own change; it is undone in this copy so that the whole
  // state can be compared at once.
  after["sets"][1]["enabled"] = false;
  EXPECT_EQ(after, before);
}

}  // namespace
}  // namespace brenlow
