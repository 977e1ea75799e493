// The Threshold dialog headless: the level as typed and from the histogram
// marker, the histogram geometry, presets, the preview on appearance and
// the closure orders; Image ▸ Threshold over a real facade as one step
// over the composite histogram, and its level checked against
// ImageMagick's -threshold.
#include "Brenlow/models/dialogs/WexoThresholdDialog.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Brenlow/models/tests/adjust_commands_bench.h"
#include "platform/numbers.h"
#include "platform/user_defaults.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/pixel_layer.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"
#include "SkiaBridge/raster-facade/tonal_previews.h"

namespace brenlow {
namespace {

// Puts the closures into one list with the level they carried, so both order and level can be
// compared. The closures hold this, so it must outlive its dialog.
struct Heard {
  std::vector<std::string> calls;
  WexoThresholdDialog::Closures closures() {
    return {[this](const WexoThresholdValues& v) { calls.push_back("preview " + std::to_string(v.level)); },
            [this] { calls.push_back("reset"); },
            [this](const WexoThresholdValues& v) { calls.push_back("apply " + std::to_string(v.level)); },
            [this] { calls.push_back("cancel"); }};
  }
};

// A flat histogram with the 256 bins the dialog needs before OK will apply.
WexoThresholdConfiguration opening(std::int64_t level = 128) {
  return {std::vector<std::uint32_t>(256, 1), level, "Threshold"};
}

TEST(ThresholdDialog, typed_levels_move_the_marker_only_when_valid) {
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults(dir / "defaults.json");
  Heard heard;
  WexoThresholdDialog dialog(opening(), heard.closures());
  dialog.appear(defaults);
  // Typing 256 key by key: 2 and 25 are valid and move the level, 256 is not and leaves it at 25.
  // The text stays 256, so OK checks the text and refuses rather than applying 25.
  for (const char* text : {"2", "25", "256"}) dialog.setLevelText(text);
  EXPECT_EQ(dialog.thresholdLevel(), 25);
  dialog.ok();
  EXPECT_EQ(dialog.validationMessage(), "Threshold Level must be a whole number from 1 to 255.");
  // The first entry is the preview on appearance; the refused 256 and the refused OK add nothing.
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"preview 128", "preview 2", "preview 25"}));
  struct Pasted {
    const char* text;
    std::int64_t level;
    const char* shown;
  };
  // Digits with leading zeros are accepted and rewritten, so 0128 shows as 128. A sign or a letter
  // is refused, and the text then stays as pasted.
  const Pasted pasted[] = {{"0128", 128, "128"}, {"+5", 128, "+5"}, {"5a", 128, "5a"}, {"01", 1, "1"}};
  for (const Pasted& p : pasted) {
    // Puts a known level back before each paste, so a refused text is seen to leave 128 in place.
    dialog.setLevelText("128");
    dialog.setLevelText(p.text);
    EXPECT_EQ(dialog.thresholdLevel(), p.level) << p.text;
    EXPECT_EQ(dialog.levelText(), p.shown) << p.text;
  }
}

TEST(ThresholdDialog, the_marker_histogram_and_presets) {
  EXPECT_EQ(thresholdLevelAt(-20, 356), 1);
  EXPECT_EQ(thresholdLevelAt(0, 356), 1);
  EXPECT_EQ(thresholdLevelAt(400, 356), 255);
  // Half the width is 178 / 356 × 255 = 127.5. Positions beyond either edge clamp to 1 and 255;
  // level 0 does not exist, so the left edge gives 1.
  EXPECT_EQ(thresholdLevelAt(178, 356), 128) << "127.5 rounds away from zero";
  std::vector<std::uint32_t> bins(256, 0);
  bins[10] = 50;
  bins[20] = 100;
  const ThresholdHistogramGeometry g = thresholdHistogramGeometry(bins, 255, 356, 132);
  // The plot is 18 lower than the given height of 132. Bars scale to the largest bin, so 50
  // against 100 is half of 110, or 55. A bar stands 1 above the plot's bottom, which puts the top
  // of the tallest at 3.
  EXPECT_DOUBLE_EQ(g.plotHeight, 114);
  ASSERT_EQ(g.bars.size(), 256u);
  EXPECT_DOUBLE_EQ(g.bars[20].height, 110) << "the largest bar fills the plot less 4 points";
  EXPECT_DOUBLE_EQ(g.bars[10].height, 55);
  EXPECT_DOUBLE_EQ(g.bars[20].top, 114 - 110 - 1);
  EXPECT_DOUBLE_EQ(g.markerX, 356);
  // The largest bin is 0 here, so scaling by it would divide zero by zero; the heights must come
  // out as 0.
  const ThresholdHistogramGeometry empty = thresholdHistogramGeometry(std::vector<std::uint32_t>(256, 0), 1, 356, 132);
  EXPECT_DOUBLE_EQ(empty.bars[0].height, 0) << "a histogram of zeros draws no bars";

  korvi::testing::TempDir dir;
  platform::UserDefaults defaults(dir / "defaults.json");
  ASSERT_TRUE(storePresetValues({{"level", 300.0}}, WexoThresholdDialog::kPresetControl, kDefaultPresetName, defaults));
  Heard heard;
  WexoThresholdDialog dialog(opening(), heard.closures());
  dialog.appear(defaults);
  // The stored default replaces the opening level before the first preview, so 128 is not
  // previewed at all.
  EXPECT_EQ(heard.calls, std::vector<std::string>{"preview 255"}) << "clamped and previewed once";
  // A preset value that is not a number leaves the level as it was.
  dialog.applyPreset({{"level", "nope"}});
  EXPECT_EQ(dialog.thresholdLevel(), 255);
  EXPECT_EQ(dialog.presetValues().at("level"), WexoPresetValue(255.0));
}

TEST(ThresholdDialog, closure_orders_and_a_short_histogram) {
  Heard heard;
  WexoThresholdDialog dialog(opening(), heard.closures());
  dialog.setMarkerLevel(40);
  dialog.setOptionHeld(true);
  dialog.cancelOrReset();
  EXPECT_EQ(dialog.levelText(), "128");
  dialog.setPreviewEnabled(false);
  dialog.cancelOrReset();
  dialog.setOptionHeld(false);
  // Cancel reports reset and then cancel even though Preview is already off, unlike the Reset
  // before it.
  dialog.cancelOrReset();
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"preview 40", "preview 128", "reset", "reset", "cancel"}))
      << "Reset previews without the reset closure; with Preview off it calls nothing";
  Heard short_heard;
  // With 100 bins instead of 256 the dialog neither previews nor applies, although both 128 and 90
  // are valid levels. OK leaves a message instead.
  WexoThresholdDialog short_dialog({std::vector<std::uint32_t>(100, 1), 128, "Threshold"}, short_heard.closures());
  short_dialog.setMarkerLevel(90);
  short_dialog.ok();
  EXPECT_TRUE(short_heard.calls.empty());
  EXPECT_TRUE(short_dialog.validationMessage().has_value());
}

// A grey ramp 0…255 run through Image ▸ Threshold.
struct ThresholdDocument : AdjustCommandsBench {
  std::shared_ptr<WexoThresholdDialog> shown;
  std::shared_ptr<WexoAdjustCommands> commands;

  // Two equal rows of 256 pixels, with the same ramp in each plane, so the pixel at x is a grey of
  // value x whatever the number of planes.
  explicit ThresholdDocument(int mode) : AdjustCommandsBench(256, 2, mode, 0x000000) {
    photodoc::PixelLayer& layer = *model->divuzDocument()->background_layer();
    for (auto& plane : layer.planes)
      for (int x = 0; x < 256; ++x) plane.row(0)[x] = plane.row(1)[x] = static_cast<std::uint8_t>(x);
    hooks.presentThreshold = keep(shown);
    // The hook is set first, so the commands are built with it in place. The base class has to be
    // named because the commands member hides its method of the same name.
    commands = AdjustCommandsBench::commands();
  }
  // Copies the first row of the first plane, where index and opening grey are the same, so
  // out[100] is what became of grey 100.
  std::vector<int> row() const {
    const auto& plane = model->divuzDocument()->background_layer()->planes[0];
    return std::vector<int>(plane.row(0), plane.row(0) + 256);
  }
};

TEST(ThresholdCommand, opens_on_the_composite_histogram_and_applies_one_step) {
  ThresholdDocument doc(3);
  doc.commands->showThreshold(300);
  ASSERT_TRUE(doc.shown);
  EXPECT_EQ(doc.shown->thresholdLevel(), 255) << "a recorded level is clamped";
  EXPECT_EQ(doc.shown->configuration().histogram.size(), 256u);
  EXPECT_EQ(doc.shown->configuration().histogram[7], 2u) << "two pixels of each grey";
  EXPECT_TRUE(doc.model->tonal().previewArmed()) << "the opening level previews";
  doc.shown->cancelOrReset();
  EXPECT_FALSE(doc.open);
  // Lets the next check prove that dispatch presented a new dialog.
  doc.shown.reset();
  doc.commands->dispatch("threshold");
  ASSERT_TRUE(doc.shown);
  EXPECT_EQ(doc.shown->thresholdLevel(), 128);
  // The dialog is already open and previewing here, so the single step counted below comes from
  // OK.
  const std::int64_t cursor = doc.model->undoCursor();
  doc.shown->setLevelText("100");
  doc.shown->ok();
  EXPECT_EQ(doc.model->undoCursor(), cursor + 1);
  EXPECT_EQ(doc.model->undoLabel(), "Threshold");
  const std::vector<int> out = doc.row();
  // The level itself turns white: 99 is below 100 and goes to 0, while 100 goes to 255.
  EXPECT_EQ(out[99], 0);
  EXPECT_EQ(out[100], 255);
}

TEST(ThresholdCommand, a_grey_ramp_thresholds_as_imagemagick_does) {
  if (!korvi::testing::program_on_path("convert")) GTEST_SKIP() << "ImageMagick is not installed";
  // 1 and 255 are the ends of the allowed range. Each level needs a new document because OK
  // overwrites the ramp.
  for (int level : {1, 64, 128, 200, 255}) {
    ThresholdDocument doc(1);
    doc.commands->showThreshold(level);
    ASSERT_TRUE(doc.shown);
    doc.shown->ok();
    const std::vector<int> ours = doc.row();
    // A binary greymap: the header gives 256 × 1 pixels and a maximum of 255, and one byte per
    // pixel follows.
    std::string ramp = "P5\n256 1\n255\n";
    for (int v = 0; v < 256; ++v) ramp += static_cast<char>(v);
    const auto in = doc.dir.path() / "ramp.pgm";
    const auto out = doc.dir.path() / "out.pgm";
    // The stream is a temporary, destroyed at the end of this statement, so the file is written
    // out and closed before convert reads it.
    std::ofstream(in, std::ios::binary) << ramp;
    // Halfway between level − 1 and level, so the quantum depth cannot matter.
    const std::string percent = platform::format_fixed((level - 0.5) / 255.0 * 100.0, 4) + "%";
    ASSERT_TRUE(korvi::testing::run_program({"convert", in.string(), "-threshold", percent, "-depth", "8",
                                             "pgm:" + out.string()}));
    std::ifstream file(out, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    // Guards the subtraction in the next line: with fewer than 256 bytes the unsigned result would
    // wrap and substr would throw.
    ASSERT_GE(bytes.size(), 256u);
    // The pixels are the last 256 bytes, so the length and layout of the header that convert
    // writes do not matter.
    const std::string pixels = bytes.substr(bytes.size() - 256);
    // The cast to unsigned char matters where char is signed: a white pixel would otherwise
    // compare as −1 instead of 255.
    for (int x = 0; x < 256; ++x)
      ASSERT_EQ(ours[static_cast<std::size_t>(x)], static_cast<unsigned char>(pixels[static_cast<std::size_t>(x)]))
          << "level " << level << " at " << x;
  }
}

}  // namespace
}  // namespace brenlow
