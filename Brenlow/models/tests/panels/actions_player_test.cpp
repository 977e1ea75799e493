// The actions player on a fake window: the run's messages, unchecked and
// stop steps, dialog steps answered once, Stop between steps, and a run that
// stays with its own window.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Brenlow/models/actions/WexoActionsPlayer.h"
#include "Brenlow/models/actions/action_step_args.h"
#include "Brenlow/models/actions/recorded_tools.h"
#include "packages/utilities/logging/WexoDebugLog.h"
#include "platform/main_queue.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

using nlohmann::json;

// Drives a real store and player against a fake window whose hooks log each call and answer from
// the fixture's switches. A test builds action A with makeAction, sets the switches (refuse_,
// holdReplies_, hasDialogRow_ and so on), plays the action through and compares the logs with the
// outcome. Steps reach the window by one of two routes, kept apart in ran_ and direct_, so a test
// can tell which was taken. Replies and dialog reports can be parked in members and delivered
// later, which is how a run is caught halfway.
class ActionsPlayerTest : public ::testing::Test {
 protected:
  ActionsPlayerTest() {
    const char* old = std::getenv("XDG_DATA_HOME");
    if (old != nullptr) savedHome_ = old;
    // Set before the store is created, so that the tests do not touch the user's own actions.
    setenv("XDG_DATA_HOME", (home_.path() / "data").c_str(), 1);
    platform::mark_main_thread();
    store_ = std::make_unique<WexoActionsStore>();
    player_ = std::make_unique<WexoActionsPlayer>(*store_);
    window_ = std::make_shared<int>(1);
    // A second strong reference to the same token. To close the window a test has to let go of
    // both.
    active_ = window_;
    WexoActionsPlayer::Hooks hooks;
    hooks.activeWindow = [this] { return active_; };
    hooks.hasRasterDocument = [this](const WexoActionsWindow& w) { return hasDocument_ && w != nullptr; };
    hooks.runActionStep = [this](const WexoActionsWindow& w, const std::string& tool, const json& args,
                                 std::function<void(const json&)> reply) {
      // Tool and arguments are joined into one string, so a step without arguments reads
      // "bq_filter{}".
      ran_.push_back(tool + args.dump());
      ranOn_.push_back(w.get());
      // Runs before the reply, so whatever it changes, such as the active window, happens while
      // the step is still in progress.
      if (onStep_) onStep_();
      if (holdReplies_) {
        // The step has begun but not ended; the run waits until the test calls heldReply_.
        heldReply_ = std::move(reply);
        return;
      }
      reply(refuse_ == tool ? json{{"ok", false}, {"error", "no such layer"}} : json{{"ok", true}});
    };
    hooks.dispatch = [this](const WexoActionsWindow&, const std::string& tool, const json&) {
      direct_.push_back(tool);
      // Unlike the reply above, a refusal here carries no reason text, which gives the message for
      // an empty reason something to cover.
      return json{{"ok", refuse_ != tool}};
    };
    hooks.openStepDialog = [this](const WexoActionsWindow&, const WexoActionsStepInfo& step,
                                  const std::shared_ptr<WexoActionsOnce>& once) {
      // False means there is no dialog for this step, and the player falls back to the dispatch
      // hook.
      if (!hasDialogRow_) return false;
      dialogs_.push_back(step.tool);
      // Keeping the token lets the test act as the dialog and report its result, more than once if
      // it likes.
      dialogOnce_ = once;
      return true;
    };
    hooks.stopAlert = [this](const std::string& message, bool allowContinue) {
      alerts_.push_back(message + (allowContinue ? "|continue" : "|stop"));
      // Continue counts only where the step offers it, even if chooseContinue_ is true.
      return allowContinue && chooseContinue_;
    };
    hooks.confirmImageServer = [this](const std::string&, const std::string&) {
      ++serverQuestions_;
      return allowServer_;
    };
    hooks.reportError = [this](const std::string& message) { errors_.push_back(message); };
    hooks.highlight = [this](std::int64_t s, std::int64_t a, std::int64_t st) {
      highlights_.push_back(std::to_string(s) + "," + std::to_string(a) + "," + std::to_string(st));
    };
    player_->setHooks(std::move(hooks));
  }
  ~ActionsPlayerTest() override {
    // The player refers to the store and has to go first.
    player_.reset();
    store_.reset();
    if (savedHome_) setenv("XDG_DATA_HOME", savedHome_->c_str(), 1);
  }

  // Set "S", action "A" with the given steps (tool, label, checked, dialog).
  struct Step {
    std::string tool;
    json args = json::object();
    // In the brace lists of the tests, the third value is the checkbox and the fourth the dialog
    // flag; steps that omit them are checked and run without a dialog.
    bool enabled = true;
    bool dialog = false;
  };
  // Expects an empty store, since it goes on to fill set 0 and action 0. Tests that call it twice
  // clear the store in between.
  void makeAction(const std::vector<Step>& steps) {
    store_->addSetNamed("S");
    store_->addActionNamed("A", 0, 0, false, false, 0);
    store_->beginRecordingAt(0, 0);
    for (const Step& step : steps) {
      // A stop is inserted and not recorded, so recording is closed around it and reopened. Later
      // steps then append after it, and the order of the list is kept.
      if (step.tool == "stop") {
        store_->stopRecording();
        store_->insertStopAt(0, 0, step.args.value("message", ""), step.args.value("allow_continue", false));
        store_->beginRecordingAt(0, 0);
        continue;
      }
      store_->recordStepTool(step.tool, step.args, step.tool, true);
    }
    store_->stopRecording();
    // Done once all steps exist, when position i in the list is also the step's index in the
    // store.
    for (std::size_t i = 0; i < steps.size(); ++i) {
      if (!steps[i].enabled) store_->setStepEnabledAt(0, 0, static_cast<std::int64_t>(i), false);
      if (steps[i].dialog) store_->setStepDialogAt(0, 0, static_cast<std::int64_t>(i), true);
    }
  }

  // Plays A and runs the main queue until the run ends.
  WexoActionsPlayer::Outcome playToEnd() {
    std::optional<WexoActionsPlayer::Outcome> outcome;
    // The return value is ignored because runs that fail to start also report through the
    // callback, with started set to false.
    player_->start(0, 0, [&outcome](const WexoActionsPlayer::Outcome& o) { outcome = o; });
    platform::run_main_queue_until([&] { return outcome.has_value(); }, std::chrono::milliseconds(2000));
    EXPECT_TRUE(outcome.has_value());
    // A run that times out has already failed the expectation; the empty outcome lets the caller
    // go on without reading a missing value.
    return outcome.value_or(WexoActionsPlayer::Outcome{});
  }

  bool debugLogHas(const std::string& text) {
    // Pending main-queue work runs first, so that lines still on their way to the log are seen.
    platform::drain_main_queue();
    for (const std::string& line : utilities::WexoDebugLog::shared().lines())
      if (line.find(text) != std::string::npos) return true;
    return false;
  }

  korvi::testing::TempDir home_;
  std::optional<std::string> savedHome_;
  std::unique_ptr<WexoActionsStore> store_;
  std::unique_ptr<WexoActionsPlayer> player_;
  std::shared_ptr<int> window_;
  WexoActionsWindow active_;
  bool hasDocument_ = true;
  bool hasDialogRow_ = true;
  bool chooseContinue_ = true;
  bool holdReplies_ = false;
  bool allowServer_ = true;
  int serverQuestions_ = 0;
  std::string refuse_;
  std::function<void()> onStep_;
  std::function<void(const json&)> heldReply_;
  std::shared_ptr<WexoActionsOnce> dialogOnce_;
  std::vector<std::string> ran_, direct_, dialogs_, alerts_, errors_, highlights_;
  std::vector<const void*> ranOn_;
};

TEST_F(ActionsPlayerTest, RunsThatCannotStartReportTheirMessageAndNeverPlay) {
  struct Case {
    const char* name;
    // Called while recording into action 0 is open, so a setup can add a step directly and then
    // uncheck something.
    std::function<void(WexoActionsStore&)> setup;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"set unchecked",
       [](WexoActionsStore& s) {
         s.recordStepTool("bq_select", json::object(), "x", false);
         s.setSetEnabledAt(0, false);
       },
       actions_messages::setUnchecked("S")},
      {"action unchecked",
       [](WexoActionsStore& s) {
         s.recordStepTool("bq_select", json::object(), "x", false);
         s.setActionEnabledAt(0, 0, false);
       },
       actions_messages::actionUnchecked("A")},
      {"no steps", [](WexoActionsStore&) {}, actions_messages::noSteps("A")},
      {"every step unchecked",
       [](WexoActionsStore& s) {
         s.recordStepTool("bq_select", json::object(), "x", false);
         s.setStepEnabledAt(0, 0, 0, false);
       },
       actions_messages::allStepsUnchecked("A")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts each case from an empty library, so that index 0 is the new set and the unchecked
    // state of the last case is gone.
    store_->clearAll();
    errors_.clear();
    highlights_.clear();
    store_->addSetNamed("S");
    store_->addActionNamed("A", 0, 0, false, false, 0);
    store_->beginRecordingAt(0, 0);
    c.setup(*store_);
    store_->stopRecording();
    const WexoActionsPlayer::Outcome outcome = playToEnd();
    EXPECT_FALSE(outcome.started);
    EXPECT_EQ(outcome.message, c.message);
    // The message reaches the user once, and it is the same text the outcome carries.
    EXPECT_EQ(errors_, std::vector<std::string>{c.message});
    // Not even the closing "-1,-1,-1" is sent, because no highlight was set.
    EXPECT_TRUE(highlights_.empty());
    EXPECT_FALSE(player_->isPlaying());
    EXPECT_TRUE(ran_.empty());
  }
  // The cases compare against the message functions themselves, so a change of wording would go
  // unnoticed there; this pins one text in full.
  EXPECT_EQ(actions_messages::setUnchecked("S"),
            "Actions: the set \u201cS\u201d is unchecked, so nothing in it plays \u2014 turn on its \u2713 box in the "
            "Actions palette and play again.");
}

TEST_F(ActionsPlayerTest, AnActionThatNamesNothingEndsSilently) {
  // The store is empty, so set 0 and action 0 do not exist. The callback still arrives, without a
  // message.
  const WexoActionsPlayer::Outcome outcome = playToEnd();
  EXPECT_FALSE(outcome.started);
  EXPECT_TRUE(outcome.message.empty());
  EXPECT_TRUE(errors_.empty());
}

TEST_F(ActionsPlayerTest, UncheckedStepsAreSkippedWithoutHighlightOrCount) {
  makeAction({{"bq_select", {{"action", "all"}}, false}, {"bq_adjust", {{"op", "invert"}}}, {"bq_filter"}});
  const WexoActionsPlayer::Outcome outcome = playToEnd();
  EXPECT_TRUE(outcome.completed);
  // played counts the steps that ran and steps counts the whole action, the unchecked one
  // included: 2 of 3.
  EXPECT_EQ(outcome.played, 2);
  EXPECT_EQ(outcome.steps, 3);
  EXPECT_EQ(ran_, (std::vector<std::string>{R"(bq_adjust{"op":"invert"})", "bq_filter{}"}));
  // Highlights use the step's index in the action and not its rank among those played, so they
  // begin at 1. The final triple clears the highlight.
  EXPECT_EQ(highlights_, (std::vector<std::string>{"0,0,1", "0,0,2", "-1,-1,-1"}));
  EXPECT_FALSE(player_->isPlaying());
  EXPECT_TRUE(debugLogHas("play \u201cA\u201d \u2014 2 of 3 steps played"));
}

TEST_F(ActionsPlayerTest, StopStepsEndOrContinueTheRun) {
  makeAction({{"bq_select"}, {"stop", {{"message", "Check the mask"}}}, {"bq_filter"}});
  WexoActionsPlayer::Outcome outcome = playToEnd();
  EXPECT_EQ(alerts_, std::vector<std::string>{"Check the mask|stop"});
  // A stop that does not offer Continue ends the run there, so bq_filter is not reached. That is
  // not an error, though the run is not completed either.
  EXPECT_EQ(ran_, std::vector<std::string>{"bq_select{}"});
  EXPECT_EQ(outcome.played, 1);
  EXPECT_FALSE(outcome.completed);
  EXPECT_TRUE(errors_.empty());

  store_->clearAll();
  ran_.clear();
  alerts_.clear();
  makeAction({{"bq_select"}, {"stop", {{"message", ""}, {"allow_continue", true}}}, {"bq_filter"}});
  outcome = playToEnd();
  // An empty message is still shown, as it stands.
  EXPECT_EQ(alerts_, std::vector<std::string>{"|continue"});
  EXPECT_EQ(ran_, (std::vector<std::string>{"bq_select{}", "bq_filter{}"}));
  EXPECT_EQ(outcome.played, 2);  // the stop step is never counted
  EXPECT_EQ(outcome.steps, 3);

  ran_.clear();
  // The same action once more, now with Continue offered but declined: it ends just as a plain
  // stop does.
  chooseContinue_ = false;
  outcome = playToEnd();
  EXPECT_EQ(ran_, std::vector<std::string>{"bq_select{}"});
}

TEST_F(ActionsPlayerTest, ARefusedStepEndsTheRunWithTheDispatchersReason) {
  makeAction({{"bq_select"}, {"bq_filter"}, {"bq_crop"}});
  refuse_ = "bq_filter";
  const WexoActionsPlayer::Outcome outcome = playToEnd();
  // The reason after the dash is the error text from the step's reply.
  EXPECT_EQ(outcome.message, "Actions: \u201cbq_filter\u201d could not be played \u2014 no such layer");
  EXPECT_EQ(errors_, std::vector<std::string>{outcome.message});
  EXPECT_EQ(ran_.size(), 2u);
  // The refused step was run but does not count as played: two entries in ran_, one played, and
  // bq_crop is not tried.
  EXPECT_EQ(outcome.played, 1);
  EXPECT_FALSE(player_->isPlaying());
}

TEST_F(ActionsPlayerTest, ToolsTheRecorderNeverMakesAreNotPlayed) {
  // The store accepts bq_close, so it is the player that turns it away, before the window hook
  // sees it. The step ahead of it has already run by then.
  makeAction({{"bq_select"}, {"bq_close", {{"discard", true}}}, {"bq_filter"}});
  const WexoActionsPlayer::Outcome outcome = playToEnd();
  EXPECT_EQ(outcome.message,
            "Actions: \u201cbq_close\u201d could not be played \u2014 bq_close is not allowed in recorded actions");
  EXPECT_EQ(ran_, std::vector<std::string>{"bq_select{}"});
  // "stop" is on this list although actions contain stop steps: they are inserted and handled by
  // the player, not recorded as a tool.
  for (const char* tool : {"bq_save_tiff", "bq_print", "bq_export", "bq_run_script", "bq_actions", "stop"})
    EXPECT_FALSE(isRecordedActionTool(tool)) << tool;
  for (const char* tool : {"bq_adjust", "bq_filter", "bq_filter_gallery", "bq_select", "bq_mode", "bq_layers"})
    EXPECT_TRUE(isRecordedActionTool(tool)) << tool;
}

TEST_F(ActionsPlayerTest, NoDocumentReportsTheStepLabel) {
  makeAction({{"bq_select"}});
  hasDocument_ = false;
  const WexoActionsPlayer::Outcome outcome = playToEnd();
  // The label equals the tool name because makeAction records the one as the other.
  EXPECT_EQ(outcome.message, "Actions: no raster document is open to play \u201cbq_select\u201d.");
  EXPECT_TRUE(ran_.empty());
}

TEST_F(ActionsPlayerTest, TheRunStaysWithItsWindowAndEndsWhenThatCloses) {
  makeAction({{"bq_select"}, {"bq_filter"}, {"bq_crop"}});
  auto other = std::make_shared<int>(2);
  // After the first step another window becomes key: the run stays.
  onStep_ = [&] { active_ = other; };
  WexoActionsPlayer::Outcome outcome = playToEnd();
  EXPECT_TRUE(outcome.completed);
  ASSERT_EQ(ranOn_.size(), 3u);
  // The window is taken once, at the start; asking for the active one at each step would have sent
  // the last two to the other window.
  for (const void* w : ranOn_) EXPECT_EQ(w, window_.get());

  // Its window closes after the first step: message 5 at the next.
  ran_.clear();
  ranOn_.clear();
  active_ = window_;
  onStep_ = [&] {
    // Lets go of both references, so the token dies unless the player keeps it alive. The next
    // step finding no document shows that it does not.
    active_ = other;
    window_.reset();
  };
  outcome = playToEnd();
  EXPECT_EQ(ran_.size(), 1u);
  EXPECT_EQ(outcome.message, actions_messages::noDocument("bq_filter"));
}

TEST_F(ActionsPlayerTest, DialogStepsResumeTheRunOnceWhateverTheDialogReports) {
  struct Case {
    const char* name;
    std::vector<bool> fires;  // the dialog's reports, in order
    // played includes the dialog step itself, while ranAfter counts only what went through
    // runActionStep.
    std::int64_t played;
    std::size_t ranAfter;
  };
  // After OK the dialog step counts as one and bq_filter as another: 2 played, 1 run. After a
  // cancel neither counts, and a later true does not revive the run.
  const std::vector<Case> cases = {
      {"OK, then the window closes", {true, false}, 2, 1},
      {"Cancel", {false}, 0, 0},
      {"close box, then a late Apply", {false, true}, 0, 0},
      {"OK twice", {true, true}, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    store_->clearAll();
    ran_.clear();
    dialogs_.clear();
    errors_.clear();
    makeAction({{"bq_adjust", {{"op", "hue_saturation"}, {"hue", 10}}, true, true}, {"bq_filter"}});
    std::optional<WexoActionsPlayer::Outcome> outcome;
    player_->start(0, 0, [&outcome](const WexoActionsPlayer::Outcome& o) { outcome = o; });
    // The dialog opens inside start(), before the main queue has had a turn.
    ASSERT_EQ(dialogs_, std::vector<std::string>{"bq_adjust"});
    ASSERT_TRUE(dialogOnce_);
    EXPECT_TRUE(player_->isPlaying());
    // Only the first report decides; the second must neither end the run nor play bq_filter again.
    for (bool fire : c.fires) dialogOnce_->fire(fire);
    platform::run_main_queue_until([&] { return outcome.has_value(); }, std::chrono::milliseconds(2000));
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(outcome->played, c.played);
    EXPECT_EQ(ran_.size(), c.ranAfter);
    EXPECT_TRUE(errors_.empty());  // a cancelled dialog is no error
    // Dropped so that the next case cannot pass its check on the old token.
    dialogOnce_.reset();
  }
}

TEST_F(ActionsPlayerTest, DialogStepsWithoutADialogRunDirectly) {
  makeAction({{"bq_adjust", {{"op", "levels"}}, true, true}, {"bq_filter", json::object(), true, true}});
  hasDialogRow_ = false;
  refuse_ = "bq_filter";
  const WexoActionsPlayer::Outcome outcome = playToEnd();
  // Both steps take the dispatch route, and ran_ stays empty. The refusal of the second shows that
  // its answer is heeded there too.
  EXPECT_EQ(direct_, (std::vector<std::string>{"bq_adjust", "bq_filter"}));
  EXPECT_TRUE(ran_.empty());
  EXPECT_EQ(outcome.played, 1);
  EXPECT_EQ(errors_, std::vector<std::string>{actions_messages::stepRefused("bq_filter", "")});
}

TEST_F(ActionsPlayerTest, StopTakesEffectBetweenStepsAndASecondStartIsRefused) {
  makeAction({{"bq_select"}, {"bq_filter"}, {"bq_crop"}});
  holdReplies_ = true;
  std::optional<WexoActionsPlayer::Outcome> outcome;
  ASSERT_TRUE(player_->start(0, 0, [&outcome](const WexoActionsPlayer::Outcome& o) { outcome = o; }));
  // Refused while the first step still waits for its reply, and without starting that step again.
  EXPECT_FALSE(player_->start(0, 0));
  EXPECT_EQ(ran_.size(), 1u);
  EXPECT_EQ(player_->playingStep(), 0);
  // Takes effect after the current step: nothing is cut off, and the reply below still counts.
  player_->requestStop();
  ASSERT_TRUE(heldReply_);
  heldReply_(json{{"ok", true}});  // the running step finishes
  platform::run_main_queue_until([&] { return outcome.has_value(); }, std::chrono::milliseconds(2000));
  ASSERT_TRUE(outcome.has_value());
  EXPECT_EQ(ran_.size(), 1u);
  // The step that was running when the stop came is counted; the two after it are not begun.
  EXPECT_EQ(outcome->played, 1);
  EXPECT_FALSE(outcome->completed);
  EXPECT_FALSE(player_->isPlaying());
  // -1 is the idle value, as 0 already means the first step.
  EXPECT_EQ(player_->playingStep(), -1);
  // A stop request while idle changes nothing for the next run.
  player_->requestStop();
  holdReplies_ = false;
  ran_.clear();
  EXPECT_TRUE(playToEnd().completed);
  EXPECT_EQ(ran_.size(), 3u);
}

TEST_F(ActionsPlayerTest, LoadedSetsAskOnceBeforeReachingTheImageServer) {
  makeAction({{"bq_select"}, {"bq_ai_isolate_background"}});
  // Marks the set as loaded from a file; the question is asked for such a set when an action in it
  // reaches the image server.
  player_->noteLoadedSet("S");
  allowServer_ = false;
  WexoActionsPlayer::Outcome outcome = playToEnd();
  EXPECT_FALSE(outcome.started);
  // The question comes before the first step, so a refusal leaves no half-played action, even
  // though bq_select needs no server.
  EXPECT_TRUE(ran_.empty());
  EXPECT_EQ(serverQuestions_, 1);
  allowServer_ = true;
  outcome = playToEnd();
  EXPECT_TRUE(outcome.completed);
  outcome = playToEnd();
  // One question for the refused run, one for the accepted run and none for the third: the yes is
  // remembered, the no is not.
  EXPECT_EQ(serverQuestions_, 2);  // asked again only while refused
  EXPECT_EQ(ran_.size(), 4u);
}

TEST(ActionStepArgs, ReadersTakeOnlyTheirOwnKind) {
  const json args = {{"n", 7.9}, {"neg", -3}, {"t", "x"}, {"b", true}, {"z", 0}, {"l", {1, 2.5, 3}},
                     {"mixed", {1, "a"}}, {"big", 1e30}};
  // Fractions are cut off and not rounded: 7.9 gives 7.
  EXPECT_EQ(actionIntArg(args, "n"), 7);
  EXPECT_EQ(actionIntArg(args, "neg"), -3);
  EXPECT_EQ(actionIntArg(args, "t"), std::nullopt);
  EXPECT_EQ(actionIntArg(args, "missing"), std::nullopt);
  // A number too large for an int is held at the largest one instead of wrapping.
  EXPECT_EQ(actionIntArg(args, "big"), 2147483647);
  EXPECT_TRUE(actionFlagArg(args, "b"));
  // A number is not taken as a flag, and a value of the wrong kind reads as false, with no
  // separate sign that it was wrong.
  EXPECT_FALSE(actionFlagArg(args, "z"));
  EXPECT_FALSE(actionFlagArg(args, "t"));
  // List entries are truncated in the same way, so 2.5 becomes 2.
  EXPECT_EQ(actionIntListArg(args, "l"), (std::vector<std::int64_t>{1, 2, 3}));
  // One entry of the wrong kind rejects the whole list; skipping it would shift the positions of
  // the rest.
  EXPECT_EQ(actionIntListArg(args, "mixed"), std::nullopt);
  EXPECT_EQ(actionTextArg(args, "t"), "x");
  EXPECT_EQ(actionTextArg(args, "n"), std::nullopt);
  // Arguments that are not an object count as having no such key, and do not throw.
  EXPECT_EQ(actionIntArg(json::array(), "n"), std::nullopt);
}

}  // namespace
}  // namespace brenlow
