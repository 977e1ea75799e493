// A window's answers to its canvas's raster tools: Switch and Default
// Colors, the eyedropper's pick, and the bracket keys' brush steps, each in
// the paint model, the tools' session colours and the tool options, with
// their log lines.

#include <gtest/gtest.h>

#include <QKeyEvent>

#include <cstdint>
#include <optional>
#include <string>

#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/doc-manager/WexoRasterToolRoads.h"
#include "Brenlow/models/tool-options/WexoToolOptionsModel.h"
#include "Brenlow/models/window-controller/new_divuz_document.h"
#include "Brenlow/models/window-state/SVGInfoPanelVM.h"
#include "Brenlow/tests/palette_fixture.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "packages/utilities/logging/WexoDebugLog.h"
#include "platform/main_queue.h"

namespace brenlow {
namespace {

// Draining the main queue first lets lines that were posted through it reach the log before it is
// read. The result is a copy, and an empty log gives an empty string.
std::string last_log_line() {
  platform::drain_main_queue();
  const auto& lines = utilities::WexoDebugLog::shared().lines();
  return lines.empty() ? std::string() : lines.back();
}

// Looks for the text as a substring of each line logged since the last clear(), so a line from an
// earlier step of the same test also counts as a match.
bool logged(const std::string& text) {
  platform::drain_main_queue();
  for (const std::string& line : utilities::WexoDebugLog::shared().lines()) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

class RasterToolRoads : public PaletteFixture {
 protected:
  // The log is cleared after the document has opened, so lines written while opening cannot
  // satisfy a test's expectation.
  void SetUp() override {
    PaletteFixture::SetUp();
    controller_ = open_document()->doc_gui;
    utilities::WexoDebugLog::shared().clear();
  }
  void TearDown() override {
    controller_.reset();
    PaletteFixture::TearDown();
  }
  // In these tests the model's fill is the foreground colour and its stroke is the background.
  SVGInfoPanelVM& paint() { return *controller_->palettes().svg_info_panel_sui_vm(); }
  skiabridge::WexoSkiaView& canvas() { return controller_->document().main_skia_view()->canvas(); }
  std::shared_ptr<WexoDocManager> controller_;
};

TEST_F(RasterToolRoads, switch_and_default_colors_set_the_model_and_the_session) {
  struct Case {
    const char* foreground;
    const char* background;
    const char* swapped_foreground;
    // A colour that is not "#" with six digits is replaced before the swap, black for a foreground
    // and white for a background. So "red" with "#ffffff" ends as white over black, and the
    // eight-digit "#abcdefff" gives way to white, which becomes the foreground while "#abcdef"
    // moves to the background.
    const char* swapped_background;
  } cases[] = {
      {"#112233", "#445566", "#445566", "#112233"},
      {"red", "#ffffff", "#ffffff", "#000000"},
      {"#12345", "", "#ffffff", "#000000"},
      {"#abcdef", "#abcdefff", "#ffffff", "#abcdef"},
  };
  for (const Case& c : cases) {
    paint().fillHex.set(c.foreground);
    paint().strokeHex.set(c.background);
    controller_->tools().swapColors();
    EXPECT_EQ(paint().fillHex(), c.swapped_foreground) << c.foreground;
    EXPECT_EQ(paint().strokeHex(), c.swapped_background) << c.foreground;
    EXPECT_EQ(divuz_session_foreground().value_or(""), c.swapped_foreground);
    EXPECT_EQ(divuz_session_background().value_or(""), c.swapped_background);
    // The swap's line has to be the newest in the log, which a search through all lines would not
    // show.
    EXPECT_EQ(last_log_line().find(std::string("Switch Colors \u2014 foreground ") + c.swapped_foreground +
                                   ", background " + c.swapped_background) != std::string::npos,
              true)
        << last_log_line();
  }
  // The last row leaves #ffffff over #abcdef, so the defaults have to change both colours.
  controller_->tools().defaultColors();
  EXPECT_EQ(paint().fillHex(), "#000000");
  EXPECT_EQ(paint().strokeHex(), "#ffffff");
  EXPECT_EQ(divuz_session_background().value_or(""), "#ffffff");
  EXPECT_TRUE(logged("Default Colors \u2014 foreground #000000, background #ffffff"));
}

TEST_F(RasterToolRoads, the_eyedropper_sets_one_colour_and_keeps_the_low_24_bits) {
  paint().fillHex.set("#000000");
  paint().strokeHex.set("#ffffff");
  ASSERT_TRUE(canvas().onRasterColourPicked);
  // The flag true picks the background. Masking with 0xFFFFFF drops the top byte, so 0xFF12AB34
  // becomes #12ab34, and the foreground stays as it was.
  canvas().onRasterColourPicked(0xFF12AB34u, true);
  EXPECT_EQ(paint().strokeHex(), "#12ab34");
  EXPECT_EQ(paint().fillHex(), "#000000");
  EXPECT_EQ(divuz_session_background().value_or(""), "#12ab34");
  EXPECT_TRUE(logged("Eyedropper background #12ab34"));
  // A top byte of zero does not stop the pick: the low 24 bits still become the foreground.
  canvas().onRasterColourPicked(0x00C0FFEEu, false);
  EXPECT_EQ(paint().fillHex(), "#c0ffee");
  EXPECT_EQ(divuz_session_foreground().value_or(""), "#c0ffee");
  EXPECT_TRUE(logged("Eyedropper foreground #c0ffee"));
  // The colours request answers what was picked.
  std::uint32_t foreground = 0, background = 0;
  canvas().rtToolboxColours(&foreground, &background);
  EXPECT_EQ(foreground, 0xC0FFEEu);
  EXPECT_EQ(background, 0x12AB34u);
}

TEST_F(RasterToolRoads, brush_steps_clamp_round_and_log_the_requested_value) {
  struct Case {
    std::optional<double> diameter, hardness;
    bool handled;
    double stored_diameter, stored_hardness;
    const char* diameter_line;
    const char* hardness_line;
  } cases[] = {
      {1500, std::nullopt, true, 999, 50, "Brush diameter 1500 px ([ / ])", nullptr},
      {std::nullopt, -5, true, 999, 0, nullptr, "Brush hardness -5 % (\u21e7[ / \u21e7])"},
      {12.6, 40.4, true, 13, 40, "Brush diameter 12 px ([ / ])", "Brush hardness 40 % (\u21e7[ / \u21e7])"},
      {0.2, std::nullopt, true, 1, 40, "Brush diameter 0 px ([ / ])", nullptr},
      {std::nullopt, std::nullopt, false, 1, 40, nullptr, nullptr},
  };
  WexoToolOptionsModel& options = WexoToolOptionsModel::shared();
  // The first row passes no hardness and expects 50, so it has to be set beforehand.
  options.set_brushHardness(50);
  for (const Case& c : cases) {
    // Clearing for each row stops an earlier row's line from matching, and lets the unhandled row
    // expect an empty log.
    utilities::WexoDebugLog::shared().clear();
    EXPECT_EQ(applyBrushStep(c.diameter, c.hardness), c.handled);
    EXPECT_EQ(options.brushDiameter(), c.stored_diameter);
    EXPECT_EQ(options.brushHardness(), c.stored_hardness);
    if (c.diameter_line) EXPECT_TRUE(logged(c.diameter_line)) << c.diameter_line;
    if (c.hardness_line) EXPECT_TRUE(logged(c.hardness_line)) << c.hardness_line;
    if (!c.handled) EXPECT_TRUE(utilities::WexoDebugLog::shared().lines().empty());
  }
  // The canvas asks the window for its steps.
  ASSERT_TRUE(canvas().onRasterBrushStep);
  EXPECT_TRUE(canvas().onRasterBrushStep(20, std::nullopt));
  EXPECT_EQ(options.brushDiameter(), 20);
}

}  // namespace
}  // namespace brenlow
