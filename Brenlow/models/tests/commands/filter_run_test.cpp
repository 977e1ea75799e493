// A window's filter road, headless: runs, the dialog's callbacks, the
// recorded step, the playback guard and Last Filter.
#include "Brenlow/models/window-controller/WexoFilterRun.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/liquify_job.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/filters_job.h"
#include "packages/utilities/logging/WexoDebugLog.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"
#include "testing/temp_dir.h"

namespace brenlow {

namespace {

// Each test drives a run whose hooks are backed by this fixture: the dialog it asks for is parked
// in `shownDialog`, and the test presses its buttons with confirm() or cancelOrReset(). Steps land
// in the real model, where the undo cursor counts them, while errors, recent filters and recorded
// steps collect in lists. Closing the dialog does not call `closedHook`; a test calls it by hand
// to play the window going away afterwards.
class FilterRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    model = skiabridge::WexoDivuzModel::create();
    std::string error;
    ASSERT_TRUE(model->files().newDocumentWithWidth(24, 16, 72, 3, 1, 0x336699, &error)) << error;
    WexoFilterRun::Hooks hooks;
    hooks.model = [this] { return model; };
    hooks.docState = [this] { return state; };
    // The return type must be spelled out: without it the lambda would return a copy of the
    // defaults and not a reference to these.
    hooks.defaults = [this]() -> platform::UserDefaults& { return defaults; };
    hooks.presentDialog = [this](std::shared_ptr<WexoFilterParamDialog> dialog, const std::string& title,
                                 std::function<void()> closed) {
      // A window holds one dialog. False turns the second away and leaves the first with its title
      // and callback.
      if (shownDialog) return false;
      shownDialog = dialog;
      shownTitle = title;
      closedHook = std::move(closed);
      events.push_back("present");
      return true;
    };
    hooks.closeDialog = [this] {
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
    // Copied before the move below, so tests can build a second run with an extra hook that still
    // reports into this fixture.
    baseHooks = hooks;
    run = WexoFilterRun::create(std::move(hooks));
  }

  // Must stay declared before `defaults`: members are initialised in this order and the defaults
  // file takes its path from `dir`. It is also destroyed after it.
  korvi::testing::TempDir dir;
  WexoFilterRun::Hooks baseHooks;
  platform::UserDefaults defaults{dir / "defaults.json"};
  std::shared_ptr<skiabridge::WexoDivuzModel> model;
  // Independent of the model, so the two can be made to disagree on purpose, as the group refusal
  // test does.
  WexoFilterRun::DocState state{true, 1, false, photodoc::Mode::RGB};
  std::shared_ptr<WexoFilterRun> run;
  std::shared_ptr<WexoFilterParamDialog> shownDialog;
  std::string shownTitle;
  std::function<void()> closedHook;
  std::vector<std::string> events, errors, recents;
  std::vector<nlohmann::json> recorded;
  // Off here, so a test that looks at `recorded` switches it on first.
  bool recording = false;
  bool alt = false;
};

TEST_F(FilterRunTest, a_filter_without_parameters_applies_at_once_and_records_while_recording) {
  recording = true;
  run->runFilter("blur");
  EXPECT_FALSE(shownDialog);
  EXPECT_EQ(model->filters().lastFilterId(), "blur");
  EXPECT_EQ(recents, std::vector<std::string>{"blur"});
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_EQ(recorded[0]["tool"], "bq_filter");
  // A filter without parameters is recorded with its id alone, with no empty "args" beside it.
  EXPECT_EQ(recorded[0]["args"], nlohmann::json({{"id", "blur"}}));
  EXPECT_EQ(recorded[0]["dialog"], false);
}

TEST_F(FilterRunTest, unavailable_targets_and_unknown_ids_do_nothing) {
  std::int64_t cursor = model->undoCursor();
  run->runFilter("");
  run->runFilter("no_such_filter");
  state.layerKind = 2;
  run->runFilter("blur");
  // Replaces the whole state, which also puts the layer kind back to 1, so this refusal comes from
  // the Indexed mode alone.
  state = {true, 1, false, photodoc::Mode::Indexed};
  run->runFilter("blur");
  EXPECT_EQ(model->undoCursor(), cursor);
  // A target that cannot be used is passed over without an error line, unlike a refusal that comes
  // from the model.
  EXPECT_TRUE(errors.empty());
}

TEST_F(FilterRunTest, only_filters_with_a_kernel_or_their_own_dialog_can_run) {
  struct Case {
    const char* id;
    bool runs;
  };
  // Displace is false because the fixture has no map panel, Liquify and Pin Warp because it opens
  // no own dialogs. Those answers depend on hooks, not only on the id.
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
  // runFilter has to hold the same line as canRun, since a caller may reach it without asking
  // first.
  for (const char* id : {"displace", "liquify"}) run->runFilter(id);
  EXPECT_FALSE(shownDialog);
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(model->undoCursor(), cursor);

  // Liquify and Pin Warp run once their own dialog is there.
  std::vector<std::string> opened;
  // The other hooks stay empty, so this run also shows that opening an own dialog needs no more
  // than these three.
  WexoFilterRun::Hooks hooks;
  hooks.model = [this] { return model; };
  hooks.docState = [this] { return state; };
  hooks.openOwnDialog = [&](const std::string& id) { opened.push_back(id); };
  std::shared_ptr<WexoFilterRun> withOwn = WexoFilterRun::create(std::move(hooks));
  // With `openOwnDialog` set and `hasOwnDialog` left out, both own dialogs count as present; the
  // partial run below narrows that.
  EXPECT_TRUE(withOwn->canRun("liquify"));
  EXPECT_TRUE(withOwn->canRun("pin_warp"));
  // The run only passes the id on; the commit comes later from the dialog through commitOwnDialog.
  withOwn->runFilter("pin_warp");
  EXPECT_EQ(opened, std::vector<std::string>{"pin_warp"});

  // Only the dialogs that are there enable their rows.
  WexoFilterRun::Hooks partial;
  partial.model = [this] { return model; };
  partial.docState = [this] { return state; };
  partial.openOwnDialog = [&](const std::string& id) { opened.push_back(id); };
  partial.hasOwnDialog = [](const std::string& id) { return id == "liquify"; };
  std::shared_ptr<WexoFilterRun> liquifyOnly = WexoFilterRun::create(std::move(partial));
  EXPECT_TRUE(liquifyOnly->canRun("liquify"));
  EXPECT_FALSE(liquifyOnly->canRun("pin_warp"));
}

TEST_F(FilterRunTest, an_own_dialog_commit_is_one_recorded_step_or_a_sentence_for_the_dialog) {
  recording = true;
  std::string error;
  const auto commit = [](const std::string& mesh) {
    WexoFilterRun::OwnDialogCommit step;
    step.id = "liquify";
    step.recordedArgs = nlohmann::json{{"mesh", mesh}};
    // The mesh is captured by value because the operation is called after this lambda has
    // returned.
    step.operation = [mesh](skiabridge::RasterSession& m, std::string* e) { return m.liquify().commitMesh(mesh, false, e); };
    return step;
  };
  // The dash is outside the standard base64 alphabet, so the operation refuses, and its sentence
  // comes back through `error` for the dialog to show.
  EXPECT_FALSE(run->commitOwnDialog(commit("not-a-mesh"), &error));
  EXPECT_NE(error.find("the mesh argument is not base64"), std::string::npos) << error;
  EXPECT_TRUE(recorded.empty());
  const std::int64_t cursor = model->undoCursor();
  EXPECT_TRUE(run->commitOwnDialog(commit(""), &error)) << error;
  EXPECT_EQ(model->undoCursor(), cursor + 1);
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_EQ(recorded[0]["tool"], "bq_filter");
  // The recorded arguments are wrapped: the filter's id outside, the dialog's own values under
  // "args".
  EXPECT_EQ(recorded[0]["args"], nlohmann::json({{"id", "liquify"}, {"args", {{"mesh", ""}}}}));
  EXPECT_EQ(recorded[0]["label"], "Liquify");
  EXPECT_EQ(recorded[0]["dialog"], false);
  EXPECT_EQ(recents, std::vector<std::string>{"liquify"});
}

TEST_F(FilterRunTest, an_own_dialog_commit_logs_its_own_line_and_a_filter_effect_records_nothing) {
  recording = true;
  struct Case {
    bool smart;
    std::string line;
    std::size_t recordedSteps;
    std::size_t recentFilters;
  };
  const std::string layer = model->activeLayerName();
  // The smart row expects nothing recorded and no recent filter, yet still one undo step and one
  // log line.
  const Case cases[] = {{false, "Liquify \u2014 " + layer, 1, 1}, {true, "Liquify \u2014 " + layer + " (smart)", 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.smart ? "smart" : "pixels");
    recorded.clear();
    recents.clear();
    WexoFilterRun::OwnDialogCommit step;
    step.id = "liquify";
    // The presence of `recordedArgs` decides: left unset, the commit is neither recorded nor noted
    // as recent, even while recording.
    if (!c.smart) step.recordedArgs = nlohmann::json{{"mesh", ""}};
    const bool smart = c.smart;
    step.operation = [smart](skiabridge::RasterSession& m, std::string* e) { return m.liquify().commitMesh("", smart, e); };
    // Supplies the part of the log line after the dash; for a layer named L the smart line ends in
    // "L (smart)".
    step.describe = [smart](skiabridge::RasterSession& m) { return m.activeLayerName() + (smart ? " (smart)" : ""); };
    const std::int64_t cursor = model->undoCursor();
    std::string error;
    ASSERT_TRUE(run->commitOwnDialog(step, &error)) << error;
    EXPECT_EQ(model->undoCursor(), cursor + 1);
    // Pending main queue work runs before the log is read, so a line delivered through the queue
    // is already there.
    platform::drain_main_queue();
    const auto& lines = utilities::WexoDebugLog::shared().lines();
    ASSERT_FALSE(lines.empty());
    // Only the end is compared, which leaves room for whatever the log puts in front.
    EXPECT_TRUE(lines.back().ends_with(c.line)) << lines.back();
    EXPECT_EQ(recorded.size(), c.recordedSteps);
    EXPECT_EQ(recents.size(), c.recentFilters);
  }
  // A refused commit logs at the error level with the filter's name and keeps its sentence.
  WexoFilterRun::OwnDialogCommit refused;
  refused.id = "liquify";
  refused.operation = [](skiabridge::RasterSession& m, std::string* e) { return m.liquify().commitMesh("%%", false, e); };
  std::string error;
  EXPECT_FALSE(run->commitOwnDialog(refused, &error));
  EXPECT_FALSE(error.empty());
  ASSERT_FALSE(errors.empty());
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(errors.back().rfind("Liquify", 0), 0u) << errors.back();
}

TEST_F(FilterRunTest, dialog_ok_applies_one_step_then_tells_the_player) {
  recording = true;
  const auto* spec = skiabridge::FiltersJob::filterSpec("gaussian_blur");
  std::vector<std::string> order;
  // The guard notes the undo cursor at the moment it is called, which shows whether the step came
  // first.
  run->showFilterDialog(*spec, std::nullopt, [&](bool applied) {
    order.push_back(std::string("guard ") + (applied ? "true" : "false") + " after " +
                    std::to_string(model->undoCursor()));
  });
  ASSERT_TRUE(shownDialog);
  EXPECT_EQ(shownTitle, spec->label);
  std::int64_t cursor = model->undoCursor();
  // Goes to the first parameter of the spec, which the recorded arguments below show to be the
  // radius.
  shownDialog->setNumber(3, spec->params.front());
  shownDialog->confirm();
  EXPECT_EQ(model->undoCursor(), cursor + 1);
  EXPECT_EQ(model->undoLabel(), spec->label);
  // If the cursor stood at 4, the only entry must read "guard true after 5"; a 4 would mean the
  // player went on before the step existed.
  EXPECT_EQ(order, std::vector<std::string>{"guard true after " + std::to_string(cursor + 1)});
  EXPECT_EQ(events, (std::vector<std::string>{"present", "close"}));
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_EQ(recorded[0]["args"]["args"]["radius"], 3);
  EXPECT_EQ(recorded[0]["dialog"], true);
  // Closing the window afterwards does not fire the guard again.
  if (closedHook) closedHook();
  // The close callback arrives after OK has already answered, so it must find the guard used up.
  EXPECT_EQ(order.size(), 1u);
}

TEST_F(FilterRunTest, frequency_separation_asks_radius_and_method_then_makes_one_step) {
  EXPECT_TRUE(run->canRun("frequency_separation"));
  run->runFilter("frequency_separation");
  ASSERT_TRUE(shownDialog);
  EXPECT_EQ(shownTitle, "Frequency Separation");
  const std::int64_t cursor = model->undoCursor();
  // Kept to show that the command leaves another layer active than the one it started from.
  const std::uint64_t source = model->layers().activeLayerId();
  shownDialog->confirm();
  // The command creates new layers, yet all of it must undo as one step.
  EXPECT_EQ(model->undoCursor(), cursor + 1);
  EXPECT_EQ(model->undoLabel(), "Frequency Separation");
  EXPECT_NE(model->layers().activeLayerId(), source);
  EXPECT_EQ(model->activeLayerName(), "High");
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(model->filters().lastFilterId(), "") << "a retouch command is no Last Filter";
  EXPECT_FALSE(shownDialog) << "OK closes the dialog";
}

// "Patch" over the Background: opaque, the Background 40 levels brighter
// (or, with `transparent`, nothing at all).
void add_patch(skiabridge::WexoDivuzModel& model, bool transparent) {
  std::string error;
  // A layer id of 0 means failure. An assertion here leaves only this helper, so the calling test
  // goes on without the patch.
  ASSERT_NE(model.layers().newLayer("Patch", "normal", 255, &error), 0u) << error;
  photodoc::DivuzDocument& doc = *model.divuzDocument();
  auto* patch = doc.active_pixel_layer();
  ASSERT_TRUE(patch);
  // The rectangle takes the bottom edge before the right one, hence height before width.
  const photodoc::IRect all{0, 0, doc.height, doc.width};
  // The last argument is the alpha fill: 255 for an opaque patch, 0 for one that has levels but
  // shows nothing.
  ASSERT_TRUE(patch->allocate_planes(all, 3, true, 0, transparent ? 0 : 255));
  // On the fixture's 0x336699 fill the first plane goes from 51 to 91, and to 151 at x 12, y 8.
  // The third goes from 153 to 193 and 253, so no level passes 255.
  const photodoc::PixelLayer& below = *doc.background_layer();
  for (int p = 0; p < 3; ++p)
    for (int y = 0; y < doc.height; ++y)
      for (int x = 0; x < doc.width; ++x)
        patch->planes[p].row(y)[x] = static_cast<std::uint8_t>(below.planes[p].row(y)[x] + 40 + (x == 12 && y == 8 ? 60 : 0));
}

TEST_F(FilterRunTest, seamless_clone_runs_with_the_stored_mode_as_one_step_that_is_not_recorded) {
  EXPECT_FALSE(run->canRun("seamless_clone")) << "the Background has nothing below it";
  add_patch(*model, false);
  const auto* spec = skiabridge::WexoDivuzModel::retouchCommandSpec("seamless_clone");
  ASSERT_TRUE(spec);
  // Stored before the dialog exists, because the dialog takes its starting values from the
  // defaults; mode 2 must come back from it below.
  WexoFilterParamDialog::storeValues({{{"mode", 2}}, {}, "", false}, *spec, defaults);
  recording = true;
  EXPECT_TRUE(run->canRun("seamless_clone"));
  const std::int64_t cursor = model->undoCursor();
  run->runFilter("seamless_clone");
  ASSERT_TRUE(shownDialog);
  EXPECT_EQ(shownTitle, "Seamless Clone");
  EXPECT_EQ(shownDialog->values().numbers.at("mode"), 2);
  shownDialog->confirm();
  EXPECT_EQ(model->undoCursor(), cursor + 1);
  EXPECT_EQ(model->undoLabel(), "Seamless Clone");
  EXPECT_TRUE(errors.empty()) << errors.front();
  EXPECT_TRUE(recorded.empty()) << "retouch commands are not recorded";
  EXPECT_TRUE(recents.empty());
  EXPECT_FALSE(shownDialog);
  // The patch came down to the Background's level away from its detail.
  photodoc::DivuzDocument& doc = *model->divuzDocument();
  const photodoc::PixelLayer* patch = doc.active_pixel_layer();
  ASSERT_TRUE(patch);
  // Both sample points lie away from the spot at x 12, y 8. The patch stood at 91 here and must
  // come down to 51, give or take 3.
  EXPECT_NEAR(patch->planes[0].row(2)[2], 0x33, 3);
  EXPECT_NEAR(patch->planes[2].row(13)[20], 0x99, 3);
  // The spot stood 60 above the rest of the patch. With the offset of 40 gone it would be near 51
  // + 60 = 111; anything above 81 passes.
  EXPECT_GT(patch->planes[0].row(8)[12], 0x33 + 30) << "the detail keeps its contrast";
}

TEST_F(FilterRunTest, retouch_refusals_report_once_and_close_and_unavailable_targets_only_warn) {
  add_patch(*model, true);
  // Read after the patch is in place, so its own steps do not count; the last line compares with
  // it again and covers every run in between.
  const std::int64_t cursor = model->undoCursor();
  run->runFilter("seamless_clone");
  ASSERT_TRUE(shownDialog);
  shownDialog->confirm();
  EXPECT_EQ(model->undoCursor(), cursor);
  // Comparing the whole list shows that the sentence came once and that no second command name was
  // put in front.
  EXPECT_EQ(errors, std::vector<std::string>{
                        "Seamless Clone found nothing to blend: the layer is transparent there."})
      << "the sentence names the command already";
  EXPECT_FALSE(shownDialog) << "a refusal closes the dialog too";
  // Cancel closes it without a step.
  run->runFilter("seamless_clone");
  ASSERT_TRUE(shownDialog);
  shownDialog->cancelOrReset();
  EXPECT_FALSE(shownDialog);
  // A channel target on a group lets a filter through but not a retouch.
  state = {true, 2, true, photodoc::Mode::RGB};
  run->runFilter("frequency_separation");
  run->runFilter("seamless_clone");
  EXPECT_FALSE(shownDialog);
  // Under the same state the filter opens its dialog, so the two silent returns above come from
  // the stricter rule for retouch commands.
  run->runFilter("gaussian_blur");
  EXPECT_TRUE(shownDialog);
  EXPECT_EQ(model->undoCursor(), cursor);
}

TEST_F(FilterRunTest, cancel_and_a_second_dialog_report_false_once) {
  const auto* spec = skiabridge::FiltersJob::filterSpec("gaussian_blur");
  int falses = 0;
  // Counts only false answers; the second dialog has its own counter, so its refusal cannot pass
  // for an answer to the first.
  run->showFilterDialog(*spec, std::nullopt, [&](bool applied) { falses += applied ? 0 : 1; });
  int second = 0;
  run->showFilterDialog(*spec, std::nullopt, [&](bool applied) { second += applied ? 0 : 1; });
  EXPECT_EQ(second, 1) << "a window with a dialog open refuses the second";
  shownDialog->cancelOrReset();
  // Cancel has already answered. The close that follows must add nothing, or the player would hear
  // false twice.
  closedHook();
  EXPECT_EQ(falses, 1);
  EXPECT_FALSE(shownDialog);
}

TEST_F(FilterRunTest, last_filter_repeats_and_with_alt_reopens_the_dialog) {
  // Run first so that two filters have been used; the title check at the end shows that the later
  // one is repeated.
  run->runFilter("blur");
  const auto* blur = skiabridge::FiltersJob::filterSpec("gaussian_blur");
  run->showFilterDialog(*blur, std::nullopt);
  shownDialog->confirm();
  std::int64_t cursor = model->undoCursor();
  // Repeats with the values of the last OK and opens no dialog.
  run->applyLastFilter();
  EXPECT_EQ(model->undoCursor(), cursor + 1);
  alt = true;
  run->applyLastFilter();
  // With Alt held the dialog only opens, and no step exists until its OK.
  EXPECT_EQ(model->undoCursor(), cursor + 1);
  ASSERT_TRUE(shownDialog);
  EXPECT_EQ(shownTitle, blur->label);
}

TEST_F(FilterRunTest, refusals_give_one_error_line_without_doubling_the_name) {
  const auto* blur = skiabridge::FiltersJob::filterSpec("gaussian_blur");
  // A group is no pixel layer: the facade refuses and the window shows one line.
  std::string error;
  // The group becomes the active layer while `state` still describes a pixel layer. The dialog
  // therefore opens, and the refusal comes from the model on OK.
  ASSERT_NE(model->layers().newGroup("", &error), 0u) << error;
  run->showFilterDialog(*blur, std::nullopt);
  shownDialog->confirm();
  EXPECT_EQ(errors, std::vector<std::string>{blur->label + ": The active layer is not a pixel layer."});
  // A filter that was refused must not enter the recent list.
  EXPECT_TRUE(recents.empty());
  EXPECT_FALSE(shownDialog) << "the dialog closes after a refusal";
}

TEST_F(FilterRunTest, depth_channels_list_depth_first) {
  // A run with no hooks at all has no model to ask and must answer with an empty list; the second
  // line asks the same of a fresh document.
  EXPECT_TRUE(WexoFilterRun::create({})->depthChannelChoices().empty());
  EXPECT_TRUE(run->depthChannelChoices().empty());
}

// The run with a map panel that answers from `answers`, oldest first, and
// notes each message it showed.
struct MapPanel {
  // The number is the button, 1 for Choose and 0 for Cancel, and the text is the path. A path
  // counts only together with a 1.
  std::vector<std::pair<int, std::string>> answers;
  std::vector<std::string> messages;
};

// Takes the hooks by value, so the fixture's `baseHooks` stay without a panel. The panel is held
// by reference and must outlive the run.
std::shared_ptr<WexoFilterRun> with_map_panel(WexoFilterRun::Hooks hooks, MapPanel& panel) {
  hooks.chooseMapFile = [&panel](const std::string& message, const std::string& prompt,
                                 std::function<void(int, const std::string&)> chosen) {
    panel.messages.push_back(message + " | " + prompt);
    // Copied, because the entry is erased before its path is passed on. With nothing queued the
    // panel behaves as if cancelled.
    const auto answer = panel.answers.empty() ? std::pair<int, std::string>{0, ""} : panel.answers.front();
    if (!panel.answers.empty()) panel.answers.erase(panel.answers.begin());
    // Answers within the call itself, so a test can check the outcome as soon as the run returns.
    chosen(answer.first, answer.second);
  };
  return WexoFilterRun::create(std::move(hooks));
}

TEST_F(FilterRunTest, displace_asks_for_its_map_before_the_dialog_and_the_guard_answers_after_the_apply) {
  const std::string neutral = (dir / "neutral.ppm").string(), text = (dir / "notes.ppm").string();
  {
    std::ofstream out(neutral, std::ios::binary);
    // A binary PPM of 4 by 4 pixels with three bytes each, 48 in all. Each byte is 128, the level
    // that displaces nothing. The stream closes at the end of this block, before the file is read.
    out << "P6\n4 4\n255\n" << std::string(48, static_cast<char>(128));
    std::ofstream(text) << "no picture here";
  }
  MapPanel panel;
  std::shared_ptr<WexoFilterRun> displace = with_map_panel(baseHooks, panel);
  EXPECT_TRUE(displace->canRun("displace"));
  EXPECT_FALSE(run->canRun("displace")) << "without a panel it cannot run";
  const auto* spec = skiabridge::FiltersJob::filterSpec("displace");
  ASSERT_TRUE(spec);
  struct Case {
    const char* name;
    std::pair<int, std::string> answer;
    bool dialog;
    std::size_t errors;
  };
  // The first row pairs Cancel with a usable path, and the second pairs Choose with none; neither
  // may open the dialog or report an error.
  const Case cases[] = {
      {"cancelled", {0, neutral}, false, 0},
      {"no file", {1, ""}, false, 0},
      {"not a picture", {1, text}, false, 1},
      {"a neutral map", {1, neutral}, true, 0},
  };
  for (const Case& k : cases) {
    panel.answers = {k.answer};
    panel.messages.clear();
    errors.clear();
    const std::int64_t cursor = model->undoCursor();
    // Pairs each answer with the undo cursor at that moment, so an answer given before the step
    // shows up as a wrong number.
    std::vector<std::pair<bool, std::int64_t>> heard;
    displace->showFilterDialog(*spec, std::nullopt,
                               [&](bool applied) { heard.emplace_back(applied, model->undoCursor()); });
    ASSERT_EQ(panel.messages.size(), 1u) << k.name;
    EXPECT_EQ(panel.messages[0],
              "Choose a displacement map \u2014 its first channel displaces horizontally, its second vertically "
              "(128 = no displacement) | Choose");
    EXPECT_EQ(static_cast<bool>(shownDialog), k.dialog) << k.name;
    EXPECT_EQ(errors.size(), k.errors) << k.name;
    if (k.errors == 1) {
      EXPECT_NE(errors[0].find("notes.ppm"), std::string::npos) << errors[0];
    }
    if (!k.dialog) {
      // Without a dialog the guard has to answer at once, exactly once and with no step made, or
      // the player would wait for good.
      EXPECT_EQ(heard, (std::vector<std::pair<bool, std::int64_t>>{{false, cursor}})) << k.name;
      continue;
    }
    EXPECT_TRUE(heard.empty()) << "the player waits for OK";
    shownDialog->confirm();
    EXPECT_EQ(heard, (std::vector<std::pair<bool, std::int64_t>>{{true, cursor + 1}}))
        << "the guard answers once the step exists";
    EXPECT_EQ(model->undoLabel(), spec->label);
    EXPECT_EQ(panel.messages.size(), 1u) << "OK applies the map the previews used, without asking again";
  }
  // Every run asks again.
  panel.answers = {{0, ""}, {0, ""}};
  panel.messages.clear();
  displace->runFilter("displace");
  displace->runFilter("displace");
  // The map chosen earlier is not reused for a new run, and a cancel does not stop the next run
  // from asking.
  EXPECT_EQ(panel.messages.size(), 2u);
}

TEST_F(FilterRunTest, every_row_that_can_run_ends_in_one_step_or_one_sentence_with_its_defaults) {
  const std::string neutral = (dir / "neutral.ppm").string();
  // Two by two pixels with three bytes each make the 12 bytes. The temporary stream closes at the
  // end of the statement.
  std::ofstream(neutral, std::ios::binary) << "P6\n2 2\n255\n" << std::string(12, static_cast<char>(128));
  MapPanel panel;
  std::shared_ptr<WexoFilterRun> walk = with_map_panel(baseHooks, panel);
  // A small photo: shading and grain under a patch for Seamless Clone.
  photodoc::DivuzDocument& doc = *model->divuzDocument();
  photodoc::PixelLayer& background = *doc.background_layer();
  // Gives the filters slopes and grain to work on. In the first plane x 0, y 0 gets 60 and x 1, y
  // 0 gets 60 + 5 + 7 = 72.
  for (int p = 0; p < 3; ++p)
    for (int y = 0; y < doc.height; ++y)
      for (int x = 0; x < doc.width; ++x)
        background.planes[p].row(y)[x] = static_cast<std::uint8_t>(60 + 5 * x + 3 * y + 20 * p + (x * 7 + y * 13) % 11);
  // Has to follow the shading, because the patch is built from the Background's levels at the time
  // of the call.
  add_patch(*model, false);
  // The two retouch commands are listed by hand and the catalog's filters follow.
  std::vector<std::string> ids{"frequency_separation", "seamless_clone"};
  for (const auto& spec : photodoc::filters::effect_catalog()) ids.push_back(spec.id);
  int ran = 0;
  for (const std::string& id : ids) {
    // Skips what this run has no way to open, such as Liquify and Pin Warp, for which `baseHooks`
    // has no own dialog.
    if (!walk->canRun(id)) continue;
    ++ran;
    // Refilled for each row, so a filter that asks for a map gets one and an answer left unused
    // does not pile up.
    panel.answers = {{1, neutral}};
    errors.clear();
    const std::int64_t cursor = model->undoCursor();
    walk->runFilter(id);
    // Filters without parameters have already applied by now; for the others OK is pressed on the
    // defaults.
    if (shownDialog) shownDialog->confirm();
    EXPECT_FALSE(shownDialog) << id << ": the dialog stays open";
    const std::int64_t steps = model->undoCursor() - cursor;
    // Passes with one step and no error, or with no step and at most one error. An error next to a
    // step fails, and so do two steps.
    EXPECT_TRUE((steps == 1 && errors.empty()) || (steps == 0 && errors.size() <= 1)) << id << ": " << steps
                                                                                        << " steps";
    for (const std::string& e : errors) {
      EXPECT_EQ(e.find("not available yet"), std::string::npos) << id << ": " << e;
      EXPECT_EQ(e.find("no kernel"), std::string::npos) << id << ": " << e;
    }
    // Back to the photo and its patch for the next row.
    if (steps == 1) model->undo();
    // A command may leave another layer active. The patch is looked up by name among the top-level
    // layers, so the next row starts from the same target.
    if (model->activeLayerName() != "Patch") {
      for (const auto& layer : doc.layers.roots)
        if (layer->name == "Patch") model->layers().setActiveLayer(layer->id);
    }
  }
  // Keeps the loop honest: if canRun began to answer false for most rows, the checks above would
  // be skipped without a failure.
  EXPECT_GT(ran, 80);
}

}  // namespace

}  // namespace brenlow
