// The Select menu headless: log lines and recorded steps, the wand defaults,
// the Fringe and Feather dialogs' seeding, reading and clamping, Load
// Selection's picker, and the commands that must do nothing at all.
#include "Brenlow/models/window-controller/WexoSelectCommands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "packages/utilities/logging/WexoDebugLog.h"
#include "platform/main_queue.h"
#include "raster-engine/selection/saved_selections.h"
#include "platform/user_defaults.h"
#include "testing/temp_dir.h"

namespace brenlow {

namespace {

// Drives the Select commands on a real document. Dialogs are caught instead of shown, so a test
// can read their seeded text, change it and commit it itself.
class SelectCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    model = skiabridge::WexoDivuzModel::create();
    std::string error;
    ASSERT_TRUE(model->files().newDocumentWithWidth(640, 480, 72, 3, 1, 0xFFFFFF, &error)) << error;
    WexoSelectCommands::Hooks hooks;
    hooks.frame.model = [this] { return model; };
    // Recording is on and playback off throughout, so a step missing from recorded means that the
    // command did not offer one.
    hooks.frame.isRecording = [] { return true; };
    hooks.frame.isPlaying = [] { return false; };
    hooks.frame.recordStep = [this](const std::string& tool, const nlohmann::json& args, const std::string& label,
                                    bool) { recorded.push_back({{"tool", tool}, {"args", args}, {"label", label}}); };
    hooks.frame.reportError = [this](const std::string& text) { errors.push_back(text); };
    // The defaults live in a file inside the temporary folder, so what a test stores stays out of
    // the user's own settings.
    hooks.defaults = [this]() -> platform::UserDefaults& { return defaults; };
    hooks.presentValueDialog = [this](std::shared_ptr<WexoSelectValueDialog> d) { value_dialog = std::move(d); };
    hooks.presentPickerDialog = [this](std::shared_ptr<WexoSelectPickerDialog> d) { picker = std::move(d); };
    hooks.closeDialog = [this] { ++closes; };
    // The engine's switch stands in for the facade's.
    hooks.toggleQuickMask = [](skiabridge::RasterSession& m, std::string* e) {
      return m.quickMaskActive() ? photodoc::selection_ops::exit_quick_mask(*m.divuzDocument(), m.history(), e)
                                 : photodoc::selection_ops::enter_quick_mask(*m.divuzDocument(), m.history(), e);
    };
    commands = std::make_shared<WexoSelectCommands>(std::move(hooks));
    // Lines queued during the set-up are let through and then dropped, leaving the log to the
    // test's own commands.
    platform::drain_main_queue();
    utilities::WexoDebugLog::shared().clear();
  }
  void TearDown() override { platform::drain_main_queue(); }
  // Drains the queue before reading, so lines that are still on their way are included.
  std::vector<std::string> lines() {
    platform::drain_main_queue();
    const auto& all = utilities::WexoDebugLog::shared().lines();
    return {all.begin(), all.end()};
  }
  bool logged(const std::string& text) {
    for (const std::string& line : lines())
      if (line.find(text) != std::string::npos) return true;
    return false;
  }

  // Declared before defaults, whose file path is built from it.
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults{dir / "defaults.json"};
  std::shared_ptr<skiabridge::WexoDivuzModel> model;
  std::shared_ptr<WexoSelectCommands> commands;
  std::vector<nlohmann::json> recorded;
  std::vector<std::string> errors;
  // Holds the dialog presented last. A test that must prove a new one was opened resets it first.
  std::shared_ptr<WexoSelectValueDialog> value_dialog;
  std::shared_ptr<WexoSelectPickerDialog> picker;
  // Counts how often a dialog asked to be closed, which tells an accepted commit from an ignored
  // one.
  int closes = 0;
};

TEST_F(SelectCommandsTest, select_all_and_deselect_log_and_record) {
  commands->selectAll();
  // The logged bounds are those of the whole 640 by 480 page.
  EXPECT_TRUE(logged("Select All \u2014 640\u00D7480 px at 0,0"));
  commands->deselect();
  EXPECT_TRUE(logged("Deselect \u2014 none"));
  ASSERT_EQ(recorded.size(), 2u);
  EXPECT_EQ(recorded[0], nlohmann::json({{"tool", "bq_select"}, {"args", {{"action", "all"}}}, {"label", "Select All"}}));
  EXPECT_EQ(recorded[1]["args"], nlohmann::json({{"action", "none"}}));
}

// On a new document there is neither a selection to drop nor an earlier one to bring back, so both
// commands leave no line, no step and nothing to undo.
TEST_F(SelectCommandsTest, deselect_and_reselect_without_anything_do_nothing) {
  commands->deselect();
  commands->reselect();
  EXPECT_TRUE(lines().empty());
  EXPECT_TRUE(recorded.empty());
  EXPECT_FALSE(model->canUndo());
}

TEST_F(SelectCommandsTest, grow_reads_the_wand_tolerance_clamped) {
  struct Case {
    std::optional<std::int64_t> stored;
    std::int64_t used;
  };
  // A stored tolerance is held within 0 and 255, so 300 becomes 255 and -5 becomes 0. A missing
  // one counts as 32.
  for (const Case& c : {Case{300, 255}, Case{-5, 0}, Case{std::nullopt, 32}}) {
    // The last row has to remove the key, or the -5 stored by the row before would still be there.
    if (c.stored) defaults.set(WexoSelectCommands::kWandTolerance, *c.stored);
    else defaults.remove(WexoSelectCommands::kWandTolerance);
    // Selected afresh in each round, as the previous grow may have changed the selection.
    ASSERT_TRUE(model->selection().selectRect({10, 10, 20, 20}, 0, 0, false, nullptr));
    recorded.clear();
    commands->grow();
    ASSERT_EQ(recorded.size(), 1u) << (errors.empty() ? "" : errors.back());
    EXPECT_EQ(recorded[0]["args"],
              nlohmann::json({{"action", "grow"}, {"tolerance", c.used}, {"anti_alias", true}}));
  }
}

TEST_F(SelectCommandsTest, fringe_dialog_seeds_rounds_and_clamps) {
  struct Seed {
    nlohmann::json stored;
    const char* text;
  };
  ASSERT_TRUE(model->selection().selectRect({10, 10, 200, 200}, 0, 0, false, nullptr));
  // Whole numbers are clamped to 1 and 200, but a stored fraction is not rounded: 2.5 seeds the
  // field with 1.
  for (const Seed& s : {Seed{0, "1"}, Seed{500, "200"}, Seed{2.5, "1"}, Seed{7, "7"}}) {
    defaults.set(WexoSelectCommands::kFringeWidth, s.stored);
    // Cleared so that the check below proves this call presented a dialog.
    value_dialog.reset();
    commands->openFringe();
    ASSERT_TRUE(value_dialog);
    EXPECT_EQ(value_dialog->text, s.text) << s.stored;
  }
  EXPECT_EQ(value_dialog->title, "Fringe");
  EXPECT_EQ(value_dialog->rangeText(), "Range: 1 \u2013 200 pixels");
  // Typed text is treated differently from a stored value: here 2.5 is rounded up to 3, which is
  // both stored and recorded.
  value_dialog->text = "2.5";
  value_dialog->commit();
  EXPECT_EQ(defaults.get_int(WexoSelectCommands::kFringeWidth, 0), 3);
  EXPECT_EQ(recorded.back()["args"], nlohmann::json({{"action", "border"}, {"border_width", 3}}));
  EXPECT_EQ(closes, 1);
  // Too large a number is not refused but clamped, so 250 is recorded as 200.
  value_dialog->text = "250";
  value_dialog->commit();
  EXPECT_EQ(recorded.back()["args"]["border_width"], 200);
}

TEST_F(SelectCommandsTest, feather_dialog_reads_commas_and_refuses_text) {
  ASSERT_TRUE(model->selection().selectRect({10, 10, 200, 200}, 0, 0, false, nullptr));
  // The seed shows one decimal and drops it when it is zero: 2.34 gives 2.3 and 10.0 gives 10. The
  // upper limit turns 300 into 250.
  for (const auto& [stored, text] : {std::pair{2.34, "2.3"}, {10.0, "10"}, {300.0, "250"}}) {
    defaults.set(WexoSelectCommands::kFeatherRadius, stored);
    commands->openFeather();
    ASSERT_TRUE(value_dialog);
    EXPECT_EQ(value_dialog->text, text);
  }
  value_dialog->text = "abc";
  EXPECT_FALSE(value_dialog->okEnabled());
  // Committing text that is not a number is ignored, so the dialog stays open and the close count
  // remains 0.
  value_dialog->commit();
  EXPECT_EQ(closes, 0);
  // Surrounding blanks are dropped and the comma is read as a decimal point, giving 1.5.
  value_dialog->text = " 1,5 ";
  ASSERT_TRUE(value_dialog->okEnabled());
  value_dialog->commit();
  EXPECT_EQ(defaults.get_double(WexoSelectCommands::kFeatherRadius, 0), 1.5);
  EXPECT_EQ(recorded.back()["args"], nlohmann::json({{"action", "feather"}, {"radius", 1.5}}));
  EXPECT_EQ(model->undoLabel(), "Feather");
  // Softened edges can no longer be described by a plain rectangle.
  EXPECT_FALSE(model->selection().isRectSelection());
}

TEST_F(SelectCommandsTest, fringe_and_feather_need_a_selection_to_open) {
  commands->openFringe();
  commands->openFeather();
  EXPECT_FALSE(value_dialog);
}

TEST_F(SelectCommandsTest, load_selection_picks_only_among_several_channels) {
  commands->loadSelection();  // no channel: nothing
  EXPECT_FALSE(picker);
  EXPECT_TRUE(lines().empty());
  ASSERT_TRUE(model->selection().selectRect({0, 0, 10, 10}, 0, 0, false, nullptr));
  commands->saveSelection();
  // Dropped so that the selection found after loading can only have come from the saved channel.
  ASSERT_TRUE(model->selection().deselect(nullptr));
  commands->loadSelection();  // one channel: no dialog
  EXPECT_FALSE(picker);
  EXPECT_TRUE(model->selection().hasSelection());
  // Two more saves bring the number of channels to three, enough for the picker to appear.
  commands->saveSelection();
  commands->saveSelection();
  commands->loadSelection();
  ASSERT_TRUE(picker);
  EXPECT_EQ(picker->title, "Alpha \u2192 Selection");
  EXPECT_EQ(picker->names, (std::vector<std::string>{"Alpha 1", "Alpha 2", "Alpha 3"}));
  EXPECT_EQ(picker->index, 0);
  // The index counts from zero, so 2 picks "Alpha 3".
  picker->onOK(2);
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(model->undoLabel(), "Load Selection");
}

// Both calls go through the same switch, which looks at the current mask state to choose between
// entering and leaving. Recording is on, so the empty list shows that neither offers a step.
TEST_F(SelectCommandsTest, quick_mask_logs_enter_and_exit_and_records_nothing) {
  commands->toggleQuickMask();
  commands->toggleQuickMask();
  EXPECT_TRUE(recorded.empty());
  const std::vector<std::string> all = lines();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_NE(all[0].find("Enter Quick Mask"), std::string::npos) << all[0];
  EXPECT_NE(all[1].find("Exit Quick Mask"), std::string::npos) << all[1];
}

}  // namespace

}  // namespace brenlow
