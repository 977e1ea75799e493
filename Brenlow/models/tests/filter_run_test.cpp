// A window's filter road, headless: runs, the dialog's callbacks, the
// recorded step, the playback guard and Last Filter.
#include "Brenlow/models/window-controller/WexoFilterRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SkiaBridge/WexoDivuzModel.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"
#include "testing/temp_dir.h"

namespace brenlow {

namespace {

// The hooks stand in for the window: they read the fields below when the runner calls them, not
// when they are set up. A test can therefore change state, recording or alt after SetUp and the
// next call sees it.
class FilterRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    model = skiabridge::WexoDivuzModel::create();
    std::string error;
    ASSERT_TRUE(model->newDocumentWithWidth(24, 16, 72, 3, 1, 0x336699, &error)) << error;
    WexoFilterRun::Hooks hooks;
    hooks.model = [this] { return model; };
    hooks.docState = [this] { return state; };
    hooks.defaults = [this]() -> platform::UserDefaults& { return defaults; };
    hooks.presentDialog = [this](std::shared_ptr<WexoFilterParamDialog> dialog, const std::string& title,
                                 std::function<void()> closed) {
      // Acts as a window with room for one dialog. Returning false is the refusal that makes the
      // runner answer its callback with false.
      if (shownDialog) return false;
      shownDialog = dialog;
      shownTitle = title;
      closedHook = std::move(closed);
      events.push_back("present");
      return true;
    };
    hooks.closeDialog = [this] {
      // The dialog goes but closedHook stays set, so a test can still call it after the dialog has
      // closed.
      shownDialog.reset();
      events.push_back("close");
    };
    hooks.reportError = [this](const std::string& text) { errors.push_back(text); };
    hooks.noteRecent = [this](const std::string& id) { recents.push_back(id); };
    hooks.isRecording = [this] { return recording; };
    hooks.isPlaying = [] { return false; };
    hooks.recordStep = [this](const std::string& tool, const nlohmann::json& args, const std::string& label,
                              bool dialogCapable) {
      recorded.push_back({{"tool", tool}, {"args", args}, {"label", label}, {"dialog", dialogCapable}});
    };
    hooks.altHeld = [this] { return alt; };
    run = WexoFilterRun::create(std::move(hooks));
  }

  korvi::testing::TempDir dir;
  // Uses dir in its initialiser, so it must stay declared after it; the folder then also outlives
  // the defaults on destruction.
  platform::UserDefaults defaults{dir / "defaults.json"};
  std::shared_ptr<skiabridge::WexoDivuzModel> model;
  WexoFilterRun::DocState state{true, 1, false, photodoc::Mode::RGB};
  std::shared_ptr<WexoFilterRun> run;
  std::shared_ptr<WexoFilterParamDialog> shownDialog;
  std::string shownTitle;
  std::function<void()> closedHook;
  std::vector<std::string> events, errors, recents;
  std::vector<nlohmann::json> recorded;
  bool recording = false;
  bool alt = false;
};

TEST_F(FilterRunTest, a_filter_without_parameters_applies_at_once_and_records_while_recording) {
  recording = true;
  run->runFilter("blur");
  EXPECT_FALSE(shownDialog);
  EXPECT_EQ(model->lastFilterId(), "blur");
  EXPECT_EQ(recents, std::vector<std::string>{"blur"});
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_EQ(recorded[0]["tool"], "bq_filter");
  EXPECT_EQ(recorded[0]["args"], nlohmann::json({{"id", "blur"}}));
  EXPECT_EQ(recorded[0]["dialog"], false);
}

TEST_F(FilterRunTest, unavailable_targets_and_unknown_ids_do_nothing) {
  // An unchanged undo cursor is the evidence that nothing was applied; the empty error list shows
  // that these refusals are silent.
  std::int64_t cursor = model->undoCursor();
  run->runFilter("");
  run->runFilter("no_such_filter");
  state.layerKind = 2;
  run->runFilter("blur");
  state = {true, 1, false, photodoc::Mode::Indexed};
  run->runFilter("blur");
  EXPECT_EQ(model->undoCursor(), cursor);
  EXPECT_TRUE(errors.empty());
}

TEST_F(FilterRunTest, only_filters_with_a_kernel_or_their_own_dialog_can_run) {
  struct Case {
    const char* id;
    bool runs;
  };
  // The fixture sets no openOwnDialog hook, so liquify and pin_warp come out false here; the
  // runner built further down has it and gives true for both.
  const Case cases[] = {
      {"blur", true},      {"gaussian_blur", true}, {"clouds", true},          {"radial_blur", true},
      {"twirl", true},     {"displace", false},     {"lens_flare", true},      {"lens_blur", true},
      {"liquify", false},  {"pin_warp", false},     {"no_such_filter", false}, {"", false},
      {"smart_sharpen", true}, {"descreen", true},  {"remove_object", true},   {"cartoon", true},
      {"oil_paint", true},     {"denoise", true},       {"reduce_jpeg_artifacts", true}, {"line_art", true},
      {"watercolor", true},    {"skin_smoothing", true}, {"red_eye", true},
  };
  for (const Case& c : cases) EXPECT_EQ(run->canRun(c.id), c.runs) << c.id;

  // One that cannot run opens no dialog that would fail on OK.
  const std::int64_t cursor = model->undoCursor();
  for (const char* id : {"displace", "liquify"}) run->runFilter(id);
  EXPECT_FALSE(shownDialog);
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(model->undoCursor(), cursor);

  // Liquify and Pin Warp run once their own dialog is there.
  std::vector<std::string> opened;
  // Hooks left out stay empty functions. What is asked of this runner, canRun and runFilter on an
  // id with its own dialog, gets by with these three.
  WexoFilterRun::Hooks hooks;
  hooks.model = [this] { return model; };
  hooks.docState = [this] { return state; };
  hooks.openOwnDialog = [&](const std::string& id) { opened.push_back(id); };
  std::shared_ptr<WexoFilterRun> withOwn = WexoFilterRun::create(std::move(hooks));
  EXPECT_TRUE(withOwn->canRun("liquify"));
  EXPECT_TRUE(withOwn->canRun("pin_warp"));
  withOwn->runFilter("pin_warp");
  EXPECT_EQ(opened, std::vector<std::string>{"pin_warp"});
}

TEST_F(FilterRunTest, dialog_ok_applies_one_step_then_tells_the_player) {
  recording = true;
  const auto* spec = skiabridge::WexoDivuzModel::filterSpec("gaussian_blur");
  std::vector<std::string> order;
  // The callback writes down the undo cursor it sees. With a cursor of N before OK, the text must
  // read "guard true after N+1": the step is already in the history when the player hears of it.
  run->showFilterDialog(*spec, std::nullopt, [&](bool applied) {
    order.push_back(std::string("guard ") + (applied ? "true" : "false") + " after " +
                    std::to_string(model->undoCursor()));
  });
  ASSERT_TRUE(shownDialog);
  EXPECT_EQ(shownTitle, spec->label);
  std::int64_t cursor = model->undoCursor();
  shownDialog->setNumber(3, spec->params.front());
  shownDialog->confirm();
  EXPECT_EQ(model->undoCursor(), cursor + 1);
  EXPECT_EQ(model->undoLabel(), spec->label);
  EXPECT_EQ(order, std::vector<std::string>{"guard true after " + std::to_string(cursor + 1)});
  EXPECT_EQ(events, (std::vector<std::string>{"present", "close"}));
  ASSERT_EQ(recorded.size(), 1u);
  // The recorded step nests: the outer args hold the tool's arguments, the inner args the filter's
  // own parameters. A filter with no parameters records the id alone, as the blur test shows.
  EXPECT_EQ(recorded[0]["args"]["args"]["radius"], 3);
  EXPECT_EQ(recorded[0]["dialog"], true);
  // Closing the window afterwards does not fire the guard again.
  if (closedHook) closedHook();
  EXPECT_EQ(order.size(), 1u);
}

TEST_F(FilterRunTest, frequency_separation_asks_radius_and_method_then_makes_one_step) {
  EXPECT_TRUE(run->canRun("frequency_separation"));
  EXPECT_FALSE(run->canRun("seamless_clone"));
  run->runFilter("frequency_separation");
  ASSERT_TRUE(shownDialog);
  EXPECT_EQ(shownTitle, "Frequency Separation");
  // Taken before OK, so the +1 below proves that the whole separation, with its new active layer,
  // is a single undo step.
  const std::int64_t cursor = model->undoCursor();
  const std::uint64_t source = model->activeLayerId();
  shownDialog->confirm();
  EXPECT_EQ(model->undoCursor(), cursor + 1);
  EXPECT_EQ(model->undoLabel(), "Frequency Separation");
  EXPECT_NE(model->activeLayerId(), source);
  EXPECT_EQ(model->activeLayerName(), "High");
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(model->lastFilterId(), "") << "a retouch command is no Last Filter";
}

TEST_F(FilterRunTest, cancel_and_a_second_dialog_report_false_once) {
  const auto* spec = skiabridge::WexoDivuzModel::filterSpec("gaussian_blur");
  int falses = 0;
  // The count rises on false alone, so 1 at the end means one answer despite two closing signals:
  // cancelOrReset and then the window's closed hook.
  run->showFilterDialog(*spec, std::nullopt, [&](bool applied) { falses += applied ? 0 : 1; });
  int second = 0;
  // shownDialog is still set, so presentDialog returns false and the callback is answered before
  // showFilterDialog returns.
  run->showFilterDialog(*spec, std::nullopt, [&](bool applied) { second += applied ? 0 : 1; });
  EXPECT_EQ(second, 1) << "a window with a dialog open refuses the second";
  shownDialog->cancelOrReset();
  closedHook();
  EXPECT_EQ(falses, 1);
  EXPECT_FALSE(shownDialog);
}

TEST_F(FilterRunTest, last_filter_repeats_and_with_alt_reopens_the_dialog) {
  // Two different filters run, and the later one must be remembered: the title check at the end
  // expects gaussian_blur's label, not blur's.
  run->runFilter("blur");
  const auto* blur = skiabridge::WexoDivuzModel::filterSpec("gaussian_blur");
  run->showFilterDialog(*blur, std::nullopt);
  shownDialog->confirm();
  std::int64_t cursor = model->undoCursor();
  // With alt up the filter is applied again with no dialog, one more step. With alt down the
  // cursor stays at that value, since the reopened dialog waits for OK.
  run->applyLastFilter();
  EXPECT_EQ(model->undoCursor(), cursor + 1);
  alt = true;
  run->applyLastFilter();
  EXPECT_EQ(model->undoCursor(), cursor + 1);
  ASSERT_TRUE(shownDialog);
  EXPECT_EQ(shownTitle, blur->label);
}

TEST_F(FilterRunTest, refusals_give_one_error_line_without_doubling_the_name) {
  const auto* blur = skiabridge::WexoDivuzModel::filterSpec("gaussian_blur");
  // A group is no pixel layer: the facade refuses and the window shows one line.
  std::string error;
  // newGroup gives 0 on failure. The new group becomes the active layer, which is what turns
  // gaussian_blur down below.
  ASSERT_NE(model->newGroup("", &error), 0u) << error;
  run->showFilterDialog(*blur, std::nullopt);
  shownDialog->confirm();
  // The label is put in front once, and the message itself must not carry it again. A refused
  // filter is also kept out of the recent list.
  EXPECT_EQ(errors, std::vector<std::string>{blur->label + ": The active layer is not a pixel layer."});
  EXPECT_TRUE(recents.empty());
  EXPECT_FALSE(shownDialog) << "the dialog closes after a refusal";
}

TEST_F(FilterRunTest, depth_channels_list_depth_first) {
  // A runner without hooks must answer with an empty list instead of calling an unset function,
  // which would throw.
  EXPECT_TRUE(WexoFilterRun::create({})->depthChannelChoices().empty());
  EXPECT_TRUE(run->depthChannelChoices().empty());
}

}  // namespace

}  // namespace brenlow
