// The shared frame of raster commands, headless: silent without a document,
// one debug line and one recorded step on success, one composed error line
// on a refusal, and nothing recorded during playback.
#include "Brenlow/models/window-controller/WexoRasterCommand.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "packages/utilities/logging/WexoDebugLog.h"
#include "packages/utilities/tests/log_capture.h"
#include "platform/main_queue.h"

namespace brenlow {

namespace {

// Runs a command frame against a real document, with the hooks writing what they are told into
// plain vectors that the tests read.
class RasterCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    model = skiabridge::WexoDivuzModel::create();
    std::string error;
    ASSERT_TRUE(model->files().newDocumentWithWidth(640, 480, 72, 3, 1, 0xFFFFFF, &error)) << error;
    WexoRasterCommand::Hooks hooks;
    // The hooks capture the fixture and read its members when called, so a test can replace the
    // model or flip the recording and playing flags after the frame has been built.
    hooks.model = [this] { return model; };
    hooks.previewEnded = [this] { events.push_back("preview ended"); };
    hooks.isRecording = [this] { return recording; };
    hooks.isPlaying = [this] { return playing; };
    hooks.recordStep = [this](const std::string& tool, const nlohmann::json& args, const std::string& label,
                              bool dialogCapable) {
      recorded.push_back({{"tool", tool}, {"args", args}, {"label", label}, {"dialog", dialogCapable}});
    };
    hooks.reportError = [this](const std::string& text) { errors.push_back(text); };
    frame = std::make_unique<WexoRasterCommand>(std::move(hooks));
    // Drained before clearing: lines still queued from the set-up land first and are then dropped.
    // In the other order they would turn up among the test's own lines.
    platform::drain_main_queue();
    utilities::WexoDebugLog::shared().clear();
  }
  // Queued tasks run here, while the fixture's members still exist.
  void TearDown() override { platform::drain_main_queue(); }

  // A command whose operation answers `succeeds` with `reason`.
  WexoRasterCommand::Command command(bool succeeds, std::string reason = {}) {
    WexoRasterCommand::Command c;
    c.name = "Invert";
    c.area = "image";
    // The event is noted before the outcome is decided, so a refused operation leaves its trace
    // too. The reason is written only on failure and only when the caller passed somewhere to put
    // it.
    c.operation = [this, succeeds, reason](skiabridge::RasterSession&, std::string* error) {
      events.push_back("operation");
      if (!succeeds && error) *error = reason;
      return succeeds;
    };
    // Gives the part of the log line after the dash, "Background (RGB)" for the document made in
    // SetUp.
    c.describe = [](skiabridge::RasterSession& m) { return m.activeLayerName() + " (" + m.modeName() + ")"; };
    c.tool = "bq_adjust";
    c.args = [] { return nlohmann::json{{"kind", "invert"}}; };
    return c;
  }
  // The queue is drained first so that lines on their way to the log are counted, and the result
  // is a copy that later logging does not change.
  std::vector<std::string> debugLines() {
    platform::drain_main_queue();
    const auto& lines = utilities::WexoDebugLog::shared().lines();
    return {lines.begin(), lines.end()};
  }

  std::shared_ptr<skiabridge::WexoDivuzModel> model;
  std::unique_ptr<WexoRasterCommand> frame;
  std::vector<std::string> events, errors;
  std::vector<nlohmann::json> recorded;
  // Read by the hooks at the moment of the call, like playing below.
  bool recording = false;
  bool playing = false;
};

// Covers both ways of having no document: a model with none open, and no model at all.
TEST_F(RasterCommandTest, without_a_document_nothing_is_done_shown_or_recorded) {
  // Switched on so that an empty list of steps cannot be explained by recording being off.
  recording = true;
  model = skiabridge::WexoDivuzModel::create();
  EXPECT_EQ(frame->run(command(true)), WexoRasterCommand::Outcome::skipped);
  model = nullptr;
  // This command would refuse if it ran, so the empty error list below also shows that its
  // operation was not reached.
  EXPECT_EQ(frame->run(command(false)), WexoRasterCommand::Outcome::skipped);
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(errors.empty());
  EXPECT_TRUE(recorded.empty());
  EXPECT_TRUE(debugLines().empty());
}

TEST_F(RasterCommandTest, a_success_logs_one_line_and_records_only_while_recording_and_not_playing) {
  struct Case {
    bool recording, playing, succeeds;
    std::size_t steps;
  };
  // Of the four combinations only recording, not playing and succeeding together yield a step.
  const Case cases[] = {
      {false, false, true, 0}, {true, false, true, 1}, {true, true, true, 0}, {true, false, false, 0},
  };
  for (const Case& c : cases) {
    recording = c.recording;
    playing = c.playing;
    // Emptied for each row so that the count is that row's alone.
    recorded.clear();
    frame->run(command(c.succeeds, "nothing to invert"));
    EXPECT_EQ(recorded.size(), c.steps) << c.recording << c.playing << c.succeeds;
  }
  recording = true;
  playing = false;
  recorded.clear();
  ASSERT_EQ(frame->run(command(true)), WexoRasterCommand::Outcome::applied);
  ASSERT_EQ(recorded.size(), 1u);
  // A braced list made up of pairs that begin with a string becomes a JSON object, so the inner
  // double braces spell an object with the key kind.
  EXPECT_EQ(recorded[0], nlohmann::json({{"tool", "bq_adjust"}, {"args", {{"kind", "invert"}}}, {"label", "Invert"},
                                         {"dialog", false}}));
  const std::vector<std::string> lines = debugLines();
  ASSERT_FALSE(lines.empty());
  // The runs in the loop wrote to the same log, so only the last line is looked at.
  EXPECT_NE(lines.back().find("Invert \u2014 Background (RGB)"), std::string::npos) << lines.back();
}

TEST_F(RasterCommandTest, refusals_are_composed_once_in_both_forms) {
  struct Case {
    WexoRasterCommand::FailureForm form;
    std::string reason;
    std::string shown;
    std::string logged;
  };
  // With an empty reason the shared form shows and logs one stock sentence, while the inline form
  // shows missingReason and logs a question mark. A reason that already names the command is shown
  // as it stands, with no second "Invert: " in front.
  const Case cases[] = {
      {WexoRasterCommand::FailureForm::shared, "", "Invert: the operation was refused",
       "Invert failed: the operation was refused"},
      {WexoRasterCommand::FailureForm::inline_, "", "Invert: the pixels could not be inverted", "Invert failed: ?"},
      {WexoRasterCommand::FailureForm::inline_, "Invert: the layer is locked", "Invert: the layer is locked",
       "Invert failed: Invert: the layer is locked"},
      {WexoRasterCommand::FailureForm::shared, "cannot Invert a group", "cannot Invert a group",
       "Invert failed: cannot Invert a group"},
  };
  for (const Case& c : cases) {
    // Made anew for each row, so a line from an earlier refusal cannot satisfy this one.
    korvi::testing::LogCapture capture;
    errors.clear();
    WexoRasterCommand::Command refused = command(false, c.reason);
    refused.form = c.form;
    refused.missingReason = "the pixels could not be inverted";
    std::string error;
    EXPECT_EQ(frame->run(refused, &error), WexoRasterCommand::Outcome::refused);
    // The caller gets the raw reason, which stays empty even where the user is shown a fallback
    // sentence.
    EXPECT_EQ(error, c.reason);
    // Comparing the whole list also proves that the refusal was reported once.
    EXPECT_EQ(errors, std::vector<std::string>{c.shown});
    bool logged = false;
    for (const std::string& line : capture.lines()) logged = logged || line.find(c.logged) != std::string::npos;
    EXPECT_TRUE(logged) << c.logged;
  }
}

TEST_F(RasterCommandTest, preconditions_stop_silently_and_previews_end_before_the_operation) {
  WexoRasterCommand::Command c = command(true);
  // The new document has no selection, so this answers false and the frame stops before the
  // operation.
  c.precondition = [](skiabridge::RasterSession& m) { return m.selection().hasSelection(); };
  EXPECT_EQ(frame->run(c), WexoRasterCommand::Outcome::skipped);
  EXPECT_TRUE(events.empty());
  // A null precondition counts as met.
  c.precondition = nullptr;
  c.endsPreview = true;
  EXPECT_EQ(frame->run(c), WexoRasterCommand::Outcome::applied);
  EXPECT_EQ(events, (std::vector<std::string>{"preview ended", "operation"}));
}

}  // namespace

}  // namespace brenlow
