// The optics dialogs' field and slider bindings and the window's optics
// commands over a real raster model with the window's parts faked.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Brenlow/models/dialogs/WexoOpticsDialogs.h"
#include "Brenlow/models/window-controller/WexoOpticsCommands.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "platform/main_queue.h"

namespace brenlow {
namespace {

// Checks the optics dialogs in three layers: the parser that reads whole numbers, the two dialogs
// that use text fields beside sliders, and the commands that open and apply them. The dialog tests
// record what OK hands on. The command tests use a fixture with a real model, where hooks stand
// for the window and store selections, error texts, presented dialogs and call counts, so a test
// sets the state, runs a command and reads the members.
TEST(OpticsDialogs, whole_numbers_as_typed) {
  // Whitespace around the number and a single leading sign are accepted. Decimals, exponents, a
  // blank after the sign and a doubled sign give no value, and so does a number too large for 64
  // bits, such as the one with twenty digits.
  struct Case {
    const char* text;
    std::optional<std::int64_t> value;
  } cases[] = {{"25", 25},  {" 70 ", 70}, {"+7", 7},     {"-3", -3},     {"0", 0},
               {"abc", {}}, {"", {}},     {"4.5", {}},   {"1e3", {}},    {"- 3", {}},
               {"+", {}},   {"--1", {}},  {"99999999999999999999", {}}, {"\t12\n", 12}};
  for (const Case& c : cases) EXPECT_EQ(optics_whole_number(c.text), c.value) << '"' << c.text << '"';
}

// The field writes only the value and leaves its own text as typed, while the slider writes both.
TEST(OpticsDialogs, auto_align_field_and_slider_stay_in_step) {
  std::vector<WexoAutoAlignValues> applied;
  int cancelled = 0;
  WexoAutoAlignDialog dialog(3, [&](const WexoAutoAlignValues& v) { applied.push_back(v); }, [&] { ++cancelled; });
  EXPECT_EQ(dialog.message(), "3 layers will be aligned onto the bottom one.");
  EXPECT_FALSE(dialog.okDisabled());
  EXPECT_EQ(dialog.maxShiftPercent(), 25);
  EXPECT_EQ(dialog.shiftText(), "25");
  // The order of the rows matters, because text that cannot be read keeps the last value: "abc"
  // expects 50 because " 70 " was just cut to 50, and the empty text expects 1 because "-8" was
  // just raised to 1.
  struct Typed {
    const char* text;
    std::int64_t value;
  } typed[] = {{" 70 ", 50}, {"abc", 50}, {"12", 12}, {"0", 1}, {"-8", 1}, {"", 1}, {"+40", 40}};
  for (const Typed& t : typed) {
    dialog.setShiftText(t.text);
    EXPECT_EQ(dialog.maxShiftPercent(), t.value) << t.text;
    EXPECT_EQ(dialog.shiftText(), t.text);
  }
  // Coming from the slider, 60 is cut to 50 and the text is rewritten, which replaces the "+40"
  // left by the last row.
  dialog.setMaxShiftPercent(60);
  EXPECT_EQ(dialog.maxShiftPercent(), 50);
  EXPECT_EQ(dialog.shiftText(), "50");
  dialog.setMaxShiftPercent(7);
  dialog.ok();
  dialog.cancel();
  ASSERT_EQ(applied.size(), 1u);
  EXPECT_EQ(applied[0].maxShiftPercent, 7);
  EXPECT_EQ(cancelled, 1);

  // One layer is too few to align, so OK is disabled and the message says what to select.
  WexoAutoAlignDialog lonely(1, [&](const WexoAutoAlignValues& v) { applied.push_back(v); }, nullptr);
  EXPECT_EQ(lonely.message(), "Select at least two pixel layers.");
  EXPECT_TRUE(lonely.okDisabled());
}

TEST(OpticsDialogs, focus_stack_values_handed_on) {
  std::vector<WexoFocusStackValues> applied;
  WexoFocusStackDialog dialog(4, [&](const WexoFocusStackValues& v) { applied.push_back(v); }, nullptr);
  EXPECT_EQ(dialog.message(), "4 frames will be fused into one new layer.");
  EXPECT_TRUE(dialog.align());
  EXPECT_EQ(dialog.radiusText(), "3");
  EXPECT_EQ(dialog.contrastText(), "100 %");
  // Hands on the untouched defaults, which become applied[0] below.
  dialog.ok();
  // The radius is held to 1 to 32. Typed text stays at "50" while the value is 32, but
  // setRadius(0) rewrites the text to "1".
  dialog.setRadiusText("50");
  EXPECT_EQ(dialog.radius(), 32);
  EXPECT_EQ(dialog.radiusText(), "50");
  dialog.setRadius(0);
  EXPECT_EQ(dialog.radiusText(), "1");
  dialog.setRadius(9);
  dialog.setAlign(false);
  dialog.setContrastPercent(25);
  dialog.ok();
  // The percentage stops at 400 and is handed on as a factor, so 1000 ends as 4.0 and the 25 above
  // as 0.25.
  dialog.setContrastPercent(1000);
  EXPECT_EQ(dialog.contrastText(), "400 %");
  dialog.ok();
  ASSERT_EQ(applied.size(), 3u);
  EXPECT_EQ(applied[0], (WexoFocusStackValues{true, 3, 1.0}));
  EXPECT_EQ(applied[1], (WexoFocusStackValues{false, 9, 0.25}));
  EXPECT_EQ(applied[2].contrast, 4.0);
  EXPECT_TRUE(WexoFocusStackDialog(1, nullptr, nullptr).okDisabled());
}

// Google Test builds a new fixture for each test, so the counters and records start empty every
// time.
class OpticsCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    model_ = skiabridge::WexoDivuzModel::create();
    WexoOpticsCommands::Hooks hooks;
    // The hooks read the members when they are called, so a test may change selected_ after SetUp
    // and the next command sees it.
    hooks.model = [this] { return model_; };
    hooks.selectedLayerIds = [this](std::uint64_t) { return selected_; };
    hooks.reportError = [this](const std::string& text) { errors_.push_back(text); };
    hooks.syncCanvasSize = [this] { ++synced_; };
    // Keeps the dialog instead of showing it and reports success. A null autoAlign_ or focusStack_
    // therefore means that no dialog was presented.
    hooks.presentAutoAlign = [this](std::shared_ptr<WexoAutoAlignDialog> d) {
      autoAlign_ = std::move(d);
      return true;
    };
    hooks.presentFocusStack = [this](std::shared_ptr<WexoFocusStackDialog> d) {
      focusStack_ = std::move(d);
      return true;
    };
    hooks.closeDialog = [this] { ++closed_; };
    commands_ = std::make_shared<WexoOpticsCommands>(std::move(hooks));
  }

  std::shared_ptr<skiabridge::WexoDivuzModel> model_;
  std::shared_ptr<WexoOpticsCommands> commands_;
  std::vector<std::uint64_t> selected_;
  std::vector<std::string> errors_;
  std::shared_ptr<WexoAutoAlignDialog> autoAlign_;
  std::shared_ptr<WexoFocusStackDialog> focusStack_;
  int synced_ = 0, closed_ = 0;
};

// The model exists but no document has been opened in it. The commands then return quietly, with
// neither a dialog nor an error text.
TEST_F(OpticsCommandsTest, without_a_document_nothing_happens) {
  commands_->straighten();
  commands_->showAutoAlign();
  commands_->showFocusStack();
  EXPECT_TRUE(errors_.empty());
  EXPECT_FALSE(autoAlign_);
  EXPECT_FALSE(focusStack_);
  EXPECT_FALSE(commands_->canRun());
}

TEST_F(OpticsCommandsTest, failures_reach_the_errors_window_unchanged) {
  std::string error;
  // Stops the test if the document cannot be made, since the expectations below would then fail
  // for the wrong reason.
  ASSERT_TRUE(model_->files().newDocumentWithWidth(64, 48, 72, 3, 0, 0xFFFFFF, &error)) << error;
  commands_->straighten();
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0],
            "Straighten: no dominant straight edge was found — use the Straighten tool and draw the line yourself.");
  // A failed straighten must not ask the window to take over a new canvas size.
  EXPECT_EQ(synced_, 0);

  // One visible pixel layer: the dialog opens but cannot run.
  commands_->showAutoAlign();
  ASSERT_TRUE(autoAlign_);
  EXPECT_EQ(autoAlign_->frameCount(), 1);
  EXPECT_TRUE(autoAlign_->okDisabled());
  // Calls the command directly, past the disabled OK button. The dialog is closed even though the
  // operation fails, and the failure arrives as an error text.
  commands_->applyAutoAlign({25}, 1);
  EXPECT_EQ(closed_, 1);
  ASSERT_EQ(errors_.size(), 2u);
  EXPECT_EQ(errors_[1], "Auto-Align Layers needs at least two visible pixel layers.");
  commands_->applyFocusStack({}, 1);
  EXPECT_EQ(errors_.back(), "Focus Stacking needs at least two visible pixel layers.");

  // With no message from the operation, a general text is used, with the command's name in front.
  commands_->reportOpticsFailure("Straighten", std::nullopt);
  EXPECT_EQ(errors_.back(), "Straighten: the operation could not be completed");
}

TEST_F(OpticsCommandsTest, a_multiple_selection_is_taken_bottom_most_first) {
  std::string error;
  ASSERT_TRUE(model_->files().newDocumentWithWidth(64, 48, 72, 3, 0, 0xFFFFFF, &error)) << error;
  // The ids need not exist in the document for this check. They come back in the opposite order,
  // 10, 20, 30.
  selected_ = {30, 20, 10};
  EXPECT_EQ(commands_->opticsLayerIds(), (std::vector<std::uint64_t>{10, 20, 30}));
  commands_->showFocusStack();
  ASSERT_TRUE(focusStack_);
  EXPECT_EQ(focusStack_->frameCount(), 3);
  selected_ = {30};
  // A single selected layer does not count as a multiple selection, so the list is empty.
  EXPECT_TRUE(commands_->opticsLayerIds().empty());
}

}  // namespace
}  // namespace brenlow
