// The Colors palette without its widgets: what a swatch click sends, the
// raster face's colour models (each channel written back gives the colour
// it was read from), the values pulled into range or ignored, and where the
// edited colour is stored.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Brenlow/models/palettes/WexoColorsFace.h"
#include "Brenlow/models/window-controller/WexoDivuzColorsFace.h"
#include "Brenlow/models/window-controller/new_divuz_document.h"
#include "Brenlow/models/window-state/SVGInfoPanelVM.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"

namespace brenlow {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Stands in for the engine and overrides only set_paint, the one call a swatch click is expected
// to make.
class RecordingEngine : public SVGInfoPanelVMProtocol {
 public:
  void set_paint(std::string family, std::string value) override { calls.push_back(family + " " + value); }
  std::vector<std::string> calls;
};

// Largest difference of one 8-bit channel.
int channel_distance(std::uint32_t a, std::uint32_t b) {
  // The worst channel is used and not the sum, so a tolerance of 1 lets each channel be off by one
  // step.
  int worst = 0;
  for (int shift : {16, 8, 0})
    worst = std::max(worst, std::abs(static_cast<int>(a >> shift & 0xff) - static_cast<int>(b >> shift & 0xff)));
  return worst;
}

std::string hex(std::uint32_t rgb) {
  // Eight bytes hold "#", six digits and the closing zero; a value above 0xffffff would be cut
  // short.
  char text[8];
  std::snprintf(text, sizeof text, "#%06x", rgb);
  return text;
}

TEST(ColorsSwatches, the_grid_holds_the_25_swatches_and_a_click_paints_the_active_target) {
  const std::vector<std::string>& swatches = WexoColorsFace::swatches();
  ASSERT_EQ(swatches.size(), 25u);
  EXPECT_EQ(swatches.front(), "none");
  EXPECT_EQ(swatches[5], "#ff0000");
  EXPECT_EQ(swatches[18], "#7f007f");
  EXPECT_EQ(swatches.back(), "#7f7fff");

  auto vm = std::make_shared<SVGInfoPanelVM>();
  WexoColorsFace face(vm);
  face.applySwatch("#ff0000");  // no engine: nothing to send to, nothing fails
  auto engine = std::make_shared<RecordingEngine>();
  vm->svg_info_delegatex = engine;
  face.applySwatch("#ff0000");
  vm->set_active_paint(SVGPanelEnumColorType::stroke);
  face.applySwatch("none");
  // Two entries for three clicks: the click made before the engine was attached is lost, not held
  // back and sent later. The paint family follows the active target, which is fill until stroke is
  // chosen.
  EXPECT_EQ(engine->calls, (std::vector<std::string>{"fill #ff0000", "stroke none"}));
  EXPECT_EQ(vm->fillHex.get(), "") << "the palette changes nothing itself";
  // Runs whatever the view model has queued, so that none of it is left for a later test.
  platform::drain_main_queue();
}

TEST(ColorsModels, raw_values_titles_and_the_model_of_each_document_mode) {
  // The raw text must turn back into the same value for each model. The match is exact, so "RGB"
  // in capitals is not recognised.
  for (WexoDivuzColorSliders sliders : all_divuz_color_sliders())
    EXPECT_EQ(divuz_color_sliders_from_raw(raw_value(sliders)), sliders);
  EXPECT_EQ(divuz_color_sliders_from_raw("RGB"), std::nullopt);
  EXPECT_EQ(divuz_color_sliders_title(WexoDivuzColorSliders::document, "Lab"), "Document (Lab)");
  EXPECT_EQ(divuz_color_sliders_title(WexoDivuzColorSliders::gray, "Lab"), "Grayscale");
  const WexoDivuzColorSliders expected[] = {WexoDivuzColorSliders::gray, WexoDivuzColorSliders::gray,
                                            WexoDivuzColorSliders::rgb,  WexoDivuzColorSliders::rgb,
                                            WexoDivuzColorSliders::cmyk, WexoDivuzColorSliders::lab,
                                            WexoDivuzColorSliders::rgb,  WexoDivuzColorSliders::rgb};
  // The mode number indexes the table: 0 and 1 give gray, 4 cmyk, 5 lab, and the others rgb.
  for (int mode = 0; mode < 8; ++mode) EXPECT_EQ(sliders_for_mode(mode), expected[mode]) << "mode " << mode;
}

struct ModelCase {
  WexoDivuzColorSliders model;
  std::vector<std::string> labels;
};

TEST(ColorsBands, every_channel_written_back_gives_the_colour_within_one_step) {
  const ModelCase cases[] = {
      {WexoDivuzColorSliders::rgb, {"R", "G", "B"}},
      {WexoDivuzColorSliders::cmyk, {"C", "M", "Y", "K"}},
      {WexoDivuzColorSliders::lab, {"L", "a", "b"}},
      {WexoDivuzColorSliders::hsb, {"H", "S", "B"}},
      {WexoDivuzColorSliders::gray, {"K"}},
  };
  const std::uint32_t colours[] = {0x000000, 0xffffff, 0xff0000, 0x00ff00, 0x0000ff, 0x00aaff,
                                   0x123456, 0xfedcba, 0x808080, 0x7f3f1f, 0x01fe80, 0xc3c3c3};
  for (const ModelCase& c : cases) {
    for (std::uint32_t colour : colours) {
      const bool grey = (colour >> 16 & 0xff) == (colour & 0xff) && (colour >> 8 & 0xff) == (colour & 0xff);
      // The gray model has a single channel and can give back only greys, so other colours cannot
      // make the round trip.
      if (c.model == WexoDivuzColorSliders::gray && !grey) continue;
      const std::vector<WexoDivuzColorBand> bands = divuz_color_bands(c.model, hex(colour));
      ASSERT_EQ(bands.size(), c.labels.size());
      for (std::size_t i = 0; i < bands.size(); ++i) {
        SCOPED_TRACE(std::string(raw_value(c.model)) + " " + hex(colour) + " " + bands[i].label);
        EXPECT_EQ(bands[i].id, static_cast<int>(i));
        EXPECT_EQ(bands[i].label, c.labels[i]);
        // The margin of 1e-9 allows for floating-point error in converted values, such as a
        // percentage a hair above 100.
        EXPECT_GE(bands[i].value, bands[i].lower - 1e-9);
        EXPECT_LE(bands[i].value, bands[i].upper + 1e-9);
        // A band's apply takes a value for its own channel and returns the whole colour, with the
        // other channels as they were when the bands were made. Going through floating point and
        // back to 8 bits may move a channel by one step.
        EXPECT_LE(channel_distance(bands[i].apply(bands[i].value), colour), 1);
      }
    }
  }
}

TEST(ColorsBands, values_re_derive_from_the_stored_colour) {
  // For #00aaff blue is the largest channel and red is 0, so the hue is 60 * (4 - 170/255) = 200.
  std::vector<WexoDivuzColorBand> hsb = divuz_color_bands(WexoDivuzColorSliders::hsb, "#00aaff");
  ASSERT_EQ(hsb.size(), 3u);
  EXPECT_EQ(hsb[0].valueText(), "200\u00b0");
  EXPECT_EQ(hsb[1].valueText(), "100%");
  EXPECT_EQ(hsb[2].valueText(), "100%");
  // At full brightness, saturation 0 is white. The bands keep no state beyond the stored colour,
  // so the earlier hue of 200 is gone when white is read back.
  const std::uint32_t grey = hsb[1].apply(0);
  EXPECT_EQ(grey, 0xffffffu);
  EXPECT_EQ(divuz_color_bands(WexoDivuzColorSliders::hsb, hex(grey))[0].value, 0) << "no chroma, no hue";

  // K here is an amount of ink, so the scale runs from white at 0 to black at 100, opposite to
  // brightness.
  const WexoDivuzColorBand gray = divuz_color_bands(WexoDivuzColorSliders::gray, "#123456")[0];
  EXPECT_EQ(gray.apply(50), 0x808080u) << "127.5 rounds up";
  EXPECT_EQ(gray.apply(100), 0x000000u);
  EXPECT_EQ(gray.suffix, "%");

  const std::vector<WexoDivuzColorBand> cmyk = divuz_color_bands(WexoDivuzColorSliders::cmyk, "#3366cc");
  EXPECT_EQ(cmyk[3].apply(100), 0x000000u) << "full K is black whatever C, M and Y";
  // Raised C, M and Y together come back as K.
  const std::vector<WexoDivuzColorBand> darker =
      divuz_color_bands(WexoDivuzColorSliders::cmyk, hex(cmykToRGB(40, 40, 40, 0)));
  // 40 % of all three inks is the grey 153, 153, 153. Reading it back takes the part common to C,
  // M and Y as K, so K is 40 and C is 0. A slider can therefore move after an edit to another one.
  EXPECT_EQ(darker[0].value, 0);
  EXPECT_NEAR(darker[3].value, 40, 0.5);

  const std::vector<WexoDivuzColorBand> lab = divuz_color_bands(WexoDivuzColorSliders::lab, "#808080");
  EXPECT_EQ(lab[1].lower, -128);
  EXPECT_EQ(lab[1].upper, 127);
  WexoDivuzColorBand negative = lab[2];
  negative.value = -12.4;
  EXPECT_EQ(negative.valueText(), "-12");
  negative.value = -12.5;
  EXPECT_EQ(negative.valueText(), "-13") << "halves away from zero";
}

TEST(ColorsBands, values_out_of_range_are_clamped_and_non_numbers_keep_the_colour) {
  struct Case {
    WexoDivuzColorSliders model;
    std::size_t band;
    double x;
    std::uint32_t expected;
  };
  // A large finite value goes to the nearest end, while NaN and either infinity leave the colour
  // as it was. In the hsb case, 400 becomes 100, so #123456 is scaled until blue is 255: 18 *
  // 255/86 is about 53 (0x35) and 52 * 255/86 about 154 (0x9a).
  const Case cases[] = {
      {WexoDivuzColorSliders::rgb, 0, 300, 0xff3456},      {WexoDivuzColorSliders::rgb, 1, -5, 0x120056},
      {WexoDivuzColorSliders::rgb, 2, kNaN, 0x123456},     {WexoDivuzColorSliders::rgb, 0, kInf, 0x123456},
      {WexoDivuzColorSliders::cmyk, 3, 1e9, 0x000000},     {WexoDivuzColorSliders::cmyk, 0, -kInf, 0x123456},
      {WexoDivuzColorSliders::gray, 0, -50, 0xffffff},     {WexoDivuzColorSliders::gray, 0, kNaN, 0x123456},
      {WexoDivuzColorSliders::lab, 1, kNaN, 0x123456},     {WexoDivuzColorSliders::hsb, 2, 400, 0x359aff},
      {WexoDivuzColorSliders::hsb, 0, kNaN, 0x123456},
  };
  for (const Case& c : cases) {
    const std::vector<WexoDivuzColorBand> bands = divuz_color_bands(c.model, "#123456");
    SCOPED_TRACE(std::string(raw_value(c.model)) + " " + std::to_string(c.band) + " " + std::to_string(c.x));
    EXPECT_LE(channel_distance(bands[c.band].apply(c.x), c.expected), 1) << hex(bands[c.band].apply(c.x));
  }
  // Beyond either end is the end itself, in every model.
  for (WexoDivuzColorSliders model : all_divuz_color_sliders()) {
    for (const WexoDivuzColorBand& band : divuz_color_bands(model, "#123456")) {
      // The clamp has to come before the conversion to an integer channel, as casting a double as
      // large as 1e300 to an integer is undefined.
      EXPECT_EQ(band.apply(1e300), band.apply(band.upper)) << raw_value(model) << " " << band.label;
      EXPECT_EQ(band.apply(-1e300), band.apply(band.lower)) << raw_value(model) << " " << band.label;
    }
  }
  // The direct converters have no earlier colour to keep, so here NaN counts as 0, unlike in a
  // band's apply.
  EXPECT_EQ(hsbToRGB(kNaN, kNaN, kNaN), 0x000000u);
  EXPECT_EQ(hsbToRGB(-180, 100, 100), 0x00ffffu) << "negative hues wrap";
  // Hue wraps while the percentages clamp: 720 is two full turns and ends at red, and saturation
  // 150 counts as 100.
  EXPECT_EQ(hsbToRGB(720, 150, 100), 0xff0000u);
  // C falls to 0, M to 100 and Y to 0, which leaves pure magenta.
  EXPECT_EQ(cmykToRGB(kNaN, 200, -10, 0), 0xff00ffu);
  // Text that is no six-digit colour reads as white.
  EXPECT_EQ(divuz_color_bands(WexoDivuzColorSliders::rgb, "#zzzzzz")[0].value, 255);
}

TEST(ColorsRamp, the_ends_are_black_and_white_and_the_middle_runs_through_the_hues) {
  const struct {
    double x, w;
    std::uint32_t expected;
  } cases[] = {{0, 200, 0x000000}, {15.9, 200, 0x000000}, {100, 200, 0x00ffff}, {184.1, 200, 0xffffff},
               {500, 200, 0xffffff}, {-3, 200, 0x000000}, {kNaN, 200, 0x000000}, {2, 0, 0xffffff}};
  // At width 200 the black end still covers 15.9 and the white end already covers 184.1. The
  // middle, 100, is halfway round the wheel at hue 180, cyan. NaN counts as the left end, and a
  // width of 0 still gives a colour.
  for (const auto& c : cases) EXPECT_EQ(hue_ramp_colour(c.x, c.w), c.expected) << c.x << " of " << c.w;
}

// The foreground and background are kept for the session outside any face, both under UserDefaults
// keys and in process state. The fixture clears them before and after each test so that no test
// sees the colours of another.
class DivuzColorsFace : public ::testing::Test {
 protected:
  void SetUp() override {
    forget();
    vm_ = std::make_shared<SVGInfoPanelVM>();
  }
  void TearDown() override {
    forget();
    platform::drain_main_queue();
  }
  static void forget() {
    for (const char* key : {"WexoDivuzSessionForeground", "WexoDivuzSessionBackground"})
      platform::UserDefaults::shared().remove(key);
    reset_divuz_session_colours();
  }
  std::shared_ptr<SVGInfoPanelVM> vm_;
  // The faces get a function that reads this field when asked, so a test changes the document mode
  // just by assigning it. Mode 3 is an rgb document.
  int mode_ = 3;
};

TEST_F(DivuzColorsFace, edits_the_foreground_or_background_and_keeps_it_for_the_session) {
  WexoDivuzColorsFace face(vm_, [this] { return mode_; }, [] { return std::string("RGB"); });
  vm_->fillHex.set("#FFF");
  EXPECT_TRUE(face.editsForeground());
  EXPECT_EQ(face.currentHex(), "#000000") << "not seven characters: the foreground default";
  // The text is written in lower case, both in the view model and in the session copy.
  face.setColor(0xABCDEF);
  EXPECT_EQ(vm_->fillHex.get(), "#abcdef");
  EXPECT_EQ(divuz_session_foreground(), "#abcdef");

  face.selectTarget(SVGPanelEnumColorType::stroke);
  EXPECT_EQ(vm_->active_paint(), SVGPanelEnumColorType::stroke);
  EXPECT_EQ(face.currentHex(), "#ffffff") << "empty: the background default";
  // Reading falls back to white without storing it; the first edit then writes a full colour, here
  // white with its red taken out.
  face.setBand(0, 0);  // R of white to 0
  EXPECT_EQ(vm_->strokeHex.get(), "#00ffff");
  EXPECT_EQ(divuz_session_background(), "#00ffff");
  EXPECT_EQ(vm_->fillHex.get(), "#abcdef");
  face.setBand(7, 10);  // no such band
  // Position 1 of 100 lies in the black end of the ramp, and stroke is still the target, so black
  // goes to strokeHex.
  face.pickRamp(1, 100);
  EXPECT_EQ(vm_->strokeHex.get(), "#000000");
}

TEST_F(DivuzColorsFace, the_document_model_follows_the_mode_whenever_it_is_asked) {
  WexoDivuzColorsFace face(vm_, [this] { return mode_; }, [] { return std::string(); });
  EXPECT_EQ(face.sliders(), WexoDivuzColorSliders::document);
  EXPECT_EQ(face.bands().size(), 3u);
  // Nothing tells the face that the mode has changed. It must ask again on each call, so a cached
  // model would fail here.
  mode_ = 5;
  EXPECT_EQ(face.effectiveSliders(), WexoDivuzColorSliders::lab);
  mode_ = 0;
  ASSERT_EQ(face.bands().size(), 1u);
  EXPECT_EQ(face.bands()[0].label, "K");
  // A model chosen by hand no longer follows the document, which is still in mode 0 and would give
  // the single gray band.
  face.setSliders(WexoDivuzColorSliders::hsb);
  EXPECT_EQ(face.effectiveSliders(), WexoDivuzColorSliders::hsb);
}

}  // namespace
}  // namespace brenlow
