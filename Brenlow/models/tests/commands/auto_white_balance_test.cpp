// Auto White Balance: the estimate from a picture's mid-tones (too few
// samples, neutral pictures, a cast's direction, transparency) and the
// wheel numbers it applies; and Image ▸ Auto White Balance over a real
// facade: one unrecorded step that takes a cast away, nothing in other
// modes or on a neutral picture.
#include "Brenlow/models/adjustments/auto_white_balance.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Brenlow/models/window-controller/WexoAdjustCommands.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "platform/main_queue.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/pixel_layer.h"

namespace brenlow {
namespace {

// `n` pixels of one colour followed by black ones, as straight RGBA.
std::vector<std::uint8_t> picture(std::size_t n, std::size_t total, std::array<std::uint8_t, 4> colour) {
  // The black padding keeps the pixel count fixed while the number of coloured ones varies. It
  // adds no usable samples, as black is too dark to be a mid-tone.
  std::vector<std::uint8_t> rgba;
  for (std::size_t i = 0; i < total; ++i) {
    const std::array<std::uint8_t, 4> px = i < n ? colour : std::array<std::uint8_t, 4>{0, 0, 0, 255};
    rgba.insert(rgba.end(), px.begin(), px.end());
  }
  return rgba;
}

TEST(AutoWhiteBalance, estimates_a_correction_only_from_enough_coloured_mid_tones) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> rgba;
    bool answers;
  };
  // Each picture is 10 by 10. The rows with 63 and 64 coloured pixels pin the threshold at 64
  // samples. Alpha is a yes-or-no test: 1 counts fully, 0 drops the pixel. A uniform grey has
  // enough samples but no cast to correct.
  const Case cases[] = {
      {"uniform mid grey", picture(100, 100, {128, 128, 128, 255}), false},
      {"63 coloured pixels", picture(63, 100, {170, 120, 110, 255}), false},
      {"64 coloured pixels", picture(64, 100, {170, 120, 110, 255}), true},
      {"alpha 1 counts", picture(64, 100, {170, 120, 110, 1}), true},
      {"alpha 0 is skipped", picture(64, 100, {170, 120, 110, 0}), false},
      {"too bright", picture(100, 100, {255, 252, 250, 255}), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(autoWhiteBalanceEstimate(c.rgba, 10, 10).has_value(), c.answers) << c.name;
  const auto red = autoWhiteBalanceEstimate(picture(100, 100, {170, 120, 110, 255}), 10, 10);
  ASSERT_TRUE(red);
  EXPECT_LT(red->y, 0) << "a reddish cast moves the wheel away from red";
  // A 10 by 10 picture needs 400 bytes; a shorter buffer gives no answer and is not read past its
  // end.
  EXPECT_FALSE(autoWhiteBalanceEstimate({}, 10, 10)) << "too few bytes";

  // The result is a plain array of 29 numbers addressed by position, so single slots are pinned: a
  // shift by one would hand a right value to the wrong control.
  const std::array<double, 29> wheels = autoWhiteBalanceWheels({1.4, -3, 5});
  EXPECT_EQ(wheels[3], 1);
  EXPECT_EQ(wheels[7], -1);
  EXPECT_EQ(wheels[11], 2);
  EXPECT_EQ(wheels[19], 1);
  EXPECT_EQ(wheels[20], 0.12);
  EXPECT_EQ(wheels[26], 1);
  EXPECT_EQ(wheels[23], 0);
}

// The hooks capture `this`, so a Document must stay where it was built; a copy or move would leave
// them pointing at the old object.
struct Document {
  std::shared_ptr<skiabridge::WexoDivuzModel> model = skiabridge::WexoDivuzModel::create();
  std::vector<nlohmann::json> recorded;
  std::shared_ptr<WexoAdjustCommands> commands;
  Document(int mode, std::uint32_t fill) {
    std::string error;
    EXPECT_TRUE(model->files().newDocumentWithWidth(40, 30, 72, mode, 1, fill, &error)) << error;
    WexoAdjustCommands::Hooks hooks;
    hooks.frame.model = [this] { return model; };
    // Recording is reported as on, so a command that records its step would leave an entry in
    // `recorded`. With it off, the empty list would prove nothing.
    hooks.frame.isRecording = [] { return true; };
    hooks.frame.isPlaying = [] { return false; };
    hooks.frame.recordStep = [this](const std::string& tool, const nlohmann::json& args, const std::string&, bool) {
      recorded.push_back({{"tool", tool}, {"args", args}});
    };
    commands = std::make_shared<WexoAdjustCommands>(std::move(hooks));
  }
  // Samples one pixel, column 5 of row 5, as plane 0 minus plane 2. It needs a document with at
  // least three planes; a positive result means more red than blue.
  int redMinusBlue() const {
    const auto& layer = *model->divuzDocument()->background_layer();
    return layer.planes[0].row(5)[5] - layer.planes[2].row(5)[5];
  }
};

TEST(AutoWhiteBalanceCommand, takes_a_cast_away_in_one_unrecorded_step_and_leaves_other_documents) {
  platform::mark_main_thread();
  skiabridge::WexoDivuzModel::initializeClass();
  ASSERT_TRUE(WexoAdjustCommands::opensDialog("auto-white-balance"));
  // The fill is the reddish colour of the estimate test, 170, 120, 110. Red minus blue starts at
  // 60, so the correction must bring it below 30 either way.
  Document cast(3, 0xAA786E);
  const int before = cast.redMinusBlue();
  const std::int64_t cursor = cast.model->undoCursor();
  cast.commands->dispatch("auto-white-balance");
  EXPECT_EQ(cast.model->undoCursor(), cursor + 1);
  EXPECT_EQ(cast.model->undoLabel(), "Auto White Balance");
  EXPECT_LT(std::abs(cast.redMinusBlue()), before / 2) << "the cast is mostly gone";
  EXPECT_TRUE(cast.recorded.empty()) << "never recorded";

  // The mode 3 document is neutral grey, so it is refused for having no cast. The mode 4 one has a
  // coloured fill, so its refusal comes from the mode and not from a neutral picture.
  for (auto [mode, fill] : {std::pair{3, 0x808080u}, std::pair{1, 0x707070u}, std::pair{4, 0x406080u}}) {
    Document other(mode, fill);
    const std::int64_t at = other.model->undoCursor();
    EXPECT_FALSE(other.commands->autoWhiteBalance()) << mode;
    EXPECT_EQ(other.model->undoCursor(), at) << mode << ": no step";
  }
  // Runs what is still queued, so that no block is left over for a later test.
  platform::drain_main_queue();
}

}  // namespace
}  // namespace brenlow
