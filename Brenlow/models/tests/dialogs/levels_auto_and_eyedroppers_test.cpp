// The Levels dialog's Auto, its stored clip options, and the eyedroppers
// headless: picks on sampled pixels set black, white and gray band by band
// (RGB with its composite row, Grayscale, Lab), refusals beep and change
// nothing; and Image ▸ Adjust ▸ Levels arming a real facade's canvas, whose
// radius-0 samples read the visible layers.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Brenlow/models/adjustments/WexoLevelsAutoOptions.h"
#include "Brenlow/models/dialogs/WexoLevelsDialog.h"
#include "Brenlow/models/window-controller/WexoAdjustCommands.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/tonal_previews.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/colour_sampling.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/pixel_layer.h"
#include "testing/preview_canvas.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

// Both directions keep the percentages within 0 to 9.99. A stored value that isn't a number, be it
// text, a boolean or null, gives the default of 0.1; a number out of range is pulled to the nearer
// end.
TEST(LevelsAutoOptions, stored_values_are_read_and_written_within_their_range) {
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults(dir / "defaults.json");
  EXPECT_EQ(WexoLevelsAutoOptions::load(defaults), (WexoLevelsAutoOptions{0.1, 0.1})) << "nothing stored";
  struct Case {
    nlohmann::json stored;
    double read;
  };
  const Case cases[] = {{-1, 0}, {20, 9.99}, {0.5, 0.5}, {"3", 0.1}, {true, 0.1}, {nullptr, 0.1}};
  for (const Case& c : cases) {
    defaults.set(WexoLevelsAutoOptions::kBlackKey, c.stored);
    EXPECT_DOUBLE_EQ(WexoLevelsAutoOptions::load(defaults).blackClipPercent, c.read) << c.stored.dump();
  }
  // Saving clamps before writing, so the stored -5 is 0 and the stored 50 is 9.99. Reading back
  // would hide a missing clamp here, hence the look at the raw JSON.
  WexoLevelsAutoOptions{-5, 50}.save(defaults);
  EXPECT_EQ(defaults.get_json(WexoLevelsAutoOptions::kBlackKey), nlohmann::json(0.0));
  EXPECT_EQ(defaults.get_json(WexoLevelsAutoOptions::kWhiteKey), nlohmann::json(9.99));
}

// Records the previews a dialog sends and ignores its other three callbacks. The closure captures
// this, so a Heard must outlive the dialog it serves; the tests declare it first for that reason.
struct Heard {
  std::vector<WexoLevelsValues> previews;
  WexoLevelsDialog::Closures closures() {
    return {[this](const WexoLevelsValues& v) { previews.push_back(v); }, [] {}, [](const WexoLevelsValues&) {}, [] {}};
  }
};

// Gives each band the same counts shifted up by five levels for each band number, capped at 255.
// As no two bands match, a result written to the wrong band shows up.
WexoAdjHistogramSet histograms_of(std::size_t bands, std::vector<std::pair<int, std::uint32_t>> counts) {
  WexoAdjHistogramSet set;
  for (std::size_t b = 0; b < bands; ++b) {
    std::vector<std::uint32_t> bins(256, 0);
    for (auto [level, n] : counts) bins[static_cast<std::size_t>(std::min(255, level + static_cast<int>(b) * 5))] = n;
    set.bands.push_back(bins);
  }
  return set;
}

// In an RGB document band 0 is the composite and the colours are bands 1 to 3, each with its own
// range. For band 1 the counts lie at 25 and 225, so gray is their midpoint 125 and gamma stays
// neutral.
TEST(LevelsAuto, sets_every_colour_band_from_its_histogram_and_keeps_the_composite) {
  Heard heard;
  WexoLevelsDialog rgb(channelBandsRGB(), histograms_of(4, {{20, 100}, {220, 100}}), heard.closures());
  ASSERT_TRUE(rgb.runAuto({0, 0}));
  EXPECT_EQ(rgb.bands()[0], WexoAdjLevelsBandValue{}) << "the composite band keeps its values";
  for (std::size_t b = 1; b < 4; ++b) {
    const int shift = static_cast<int>(b) * 5;
    EXPECT_EQ(rgb.bands()[b].blackLevel, 20 + shift) << b;
    EXPECT_EQ(rgb.bands()[b].whiteLevel, 220 + shift) << b;
    EXPECT_EQ(rgb.bands()[b].grayLevel, 120 + shift) << b;
    EXPECT_EQ(rgb.bands()[b].gamma, 100) << b;
  }
  // Three bands changed, but Auto counts as one edit and sends one preview.
  EXPECT_EQ(heard.previews.size(), 1u);

  Heard grayHeard;
  // Grayscale has no composite row, so band 0 is the one to set. Skipping it as in RGB would leave
  // Auto without effect.
  WexoLevelsDialog gray(channelBandsGray(), histograms_of(1, {{10, 5}, {200, 5}}), grayHeard.closures());
  ASSERT_TRUE(gray.runAuto({0, 0}));
  EXPECT_EQ(gray.bands()[0].blackLevel, 10) << "a one-band document sets band 0";
  EXPECT_EQ(gray.bands()[0].whiteLevel, 200);

  Heard none;
  WexoLevelsDialog empty(channelBandsRGB(), WexoAdjHistogramSet{}, none.closures());
  EXPECT_FALSE(empty.runAuto({0.1, 0.1}));
  EXPECT_TRUE(none.previews.empty()) << "no band got a range: nothing previews";
  EXPECT_EQ(empty.externalEdit(), 0);
}

// A picker over one fixed sample, counting arms and beeps.
struct FakePicker {
  // No value stands for a canvas that has nothing to sample.
  std::optional<skiabridge::WexoDivuzSample> sample;
  // Holds what the dialog armed last. Disarming passes an empty function, so testing the handler
  // as a boolean tells whether the canvas is armed.
  std::function<void(std::int64_t, std::int64_t)> handler;
  int beeps = 0;
  int arms = 0;
  // The closures point back at this object, which must therefore outlive the picker. The sample
  // ignores the coordinates, so any point gives the same pixel.
  WexoLevelsCanvasPicker picker(bool master, bool lab) {
    WexoLevelsCanvasPicker p;
    p.arm = [this](std::function<void(std::int64_t, std::int64_t)> h) {
      ++arms;
      handler = std::move(h);
    };
    p.sample = [this](std::int64_t, std::int64_t) { return sample; };
    p.hasMasterRow = master;
    p.isLab = lab;
    p.beep = [this] { ++beeps; };
    return p;
  }
};

// Fills only the validity, the channel count and the channels, which is what a pick is judged on
// here. An empty list gives a valid sample without components.
skiabridge::WexoDivuzSample pixel(std::vector<std::uint8_t> channels) {
  skiabridge::WexoDivuzSample s;
  s.valid = 1;
  s.channelCount = static_cast<std::int32_t>(channels.size());
  for (std::size_t i = 0; i < channels.size(); ++i) s.channels[i] = channels[i];
  return s;
}

struct Band {
  std::int32_t black, gray, white, gamma;
};

// Black and white picks move one end of a band and put gray back at the midpoint: black 30 gives
// (30 + 255) / 2 = 142.5, so 143. White stays at least two above black, so a channel of 1 gives
// white 2 and gray 1. Lab changes only its first band.
TEST(LevelsEyedroppers, picks_set_points_band_by_band) {
  struct Case {
    const char* name;
    WexoLevelsConfiguration configuration;
    bool master, lab;
    LevelsEyedropper eyedropper;
    std::vector<std::uint8_t> channels;
    std::vector<Band> bands;  // every band after the pick
  };
  const Band plain{0, 128, 255, 100};
  // The gray pick gives each channel the gamma that carries it to the mean of the three, 116.67
  // for 200, 100 and 50. For 200 that is ln(200/255) / ln(116.67/255) = 0.31, so gamma 31 and a
  // gray level of 255 × 0.5^0.31, about 206. Equal channels already sit at their mean and change
  // nothing.
  const Case cases[] = {
      {"RGB gray point", channelBandsRGB(), true, false, LevelsEyedropper::gray, {200, 100, 50},
       {plain, {0, 206, 255, 31}, {0, 111, 255, 120}, {0, 60, 255, 208}}},
      {"RGB black point", channelBandsRGB(), true, false, LevelsEyedropper::black, {30, 40, 50},
       {plain, {30, 143, 255, 100}, {40, 148, 255, 100}, {50, 153, 255, 100}}},
      {"RGB white point", channelBandsRGB(), true, false, LevelsEyedropper::white, {1, 128, 255},
       {plain, {0, 1, 2, 100}, {0, 64, 128, 100}, plain}},
      {"a neutral gray point", channelBandsRGB(), true, false, LevelsEyedropper::gray, {90, 90, 90},
       {plain, plain, plain, plain}},
      {"Grayscale takes component 0", channelBandsGray(), false, false, LevelsEyedropper::black, {60},
       {{60, 158, 255, 100}}},
      {"Lab black changes lightness only", channelBandsLab(), false, true, LevelsEyedropper::black, {40, 100, 160},
       {{40, 148, 255, 100}, plain, plain}},
  };
  for (const Case& c : cases) {
    FakePicker fake;
    fake.sample = pixel(c.channels);
    Heard heard;
    WexoLevelsDialog dialog(c.configuration, {}, heard.closures(), fake.picker(c.master, c.lab));
    int told = 0;
    // The observer is told once for each successful pick, separately from the preview.
    dialog.setPickObserver([&] { ++told; });
    ASSERT_TRUE(dialog.pick(c.eyedropper, 3, 4)) << c.name;
    ASSERT_EQ(dialog.bands().size(), c.bands.size()) << c.name;
    for (std::size_t b = 0; b < c.bands.size(); ++b) {
      const WexoAdjLevelsBandValue& got = dialog.bands()[b];
      EXPECT_EQ((std::vector<int>{got.blackLevel, got.grayLevel, got.whiteLevel, got.gamma}),
                (std::vector<int>{c.bands[b].black, c.bands[b].gray, c.bands[b].white, c.bands[b].gamma}))
          << c.name << ", band " << b;
    }
    EXPECT_EQ(fake.beeps, 0) << c.name;
    EXPECT_EQ(heard.previews.size(), 1u) << c.name << ": a pick previews";
    EXPECT_EQ(told, 1) << c.name;
  }
}

// Gray can't be set on pure black or white, because no gamma moves 0 or 255. A refused pick
// returns false, beeps once, keeps the bands and sends no preview.
TEST(LevelsEyedroppers, refusals_beep_and_change_nothing) {
  struct Case {
    const char* name;
    WexoLevelsConfiguration configuration;
    bool lab;
    LevelsEyedropper eyedropper;
    std::optional<skiabridge::WexoDivuzSample> sample;
  };
  // The channels are usable, so only the valid flag can cause the refusal.
  skiabridge::WexoDivuzSample invalid = pixel({10, 10, 10});
  invalid.valid = 0;
  const Case cases[] = {
      {"gray on black", channelBandsRGB(), false, LevelsEyedropper::gray, pixel({0, 0, 0})},
      {"gray on white", channelBandsRGB(), false, LevelsEyedropper::gray, pixel({255, 255, 255})},
      {"no sample", channelBandsRGB(), false, LevelsEyedropper::black, std::nullopt},
      {"an invalid sample", channelBandsRGB(), false, LevelsEyedropper::white, invalid},
      {"no components", channelBandsRGB(), false, LevelsEyedropper::black, pixel({})},
      {"Lab gray with a lightness only", channelBandsLab(), true, LevelsEyedropper::gray, pixel({50})},
  };
  for (const Case& c : cases) {
    FakePicker fake;
    fake.sample = c.sample;
    Heard heard;
    WexoLevelsDialog dialog(c.configuration, {}, heard.closures(), fake.picker(!c.lab, c.lab));
    const auto before = dialog.bands();
    EXPECT_FALSE(dialog.pick(c.eyedropper, 0, 0)) << c.name;
    EXPECT_EQ(fake.beeps, 1) << c.name;
    EXPECT_EQ(dialog.bands(), before) << c.name;
    EXPECT_TRUE(heard.previews.empty()) << c.name;
  }
  // Without a picker there is no canvas to arm, so selecting an eyedropper must leave none armed.
  // Otherwise the dialog would show one that can't pick.
  Heard heard;
  WexoLevelsDialog lone(channelBandsRGB(), {}, heard.closures());
  EXPECT_FALSE(lone.hasCanvasPicker());
  lone.selectEyedropper(LevelsEyedropper::black);
  EXPECT_FALSE(lone.armedEyedropper()) << "without a picker the eyedroppers do nothing";
}

// One eyedropper at most is armed. Choosing another replaces it, picking keeps it, and pressing it
// again or leaving the dialog releases both the dialog's state and the canvas handler.
TEST(LevelsEyedroppers, an_armed_eyedropper_stays_until_pressed_again_or_the_dialog_goes) {
  FakePicker fake;
  fake.sample = pixel({30, 40, 50});
  Heard heard;
  auto dialog = std::make_shared<WexoLevelsDialog>(channelBandsRGB(), WexoAdjHistogramSet{}, heard.closures(),
                                                   fake.picker(true, false));
  dialog->selectEyedropper(LevelsEyedropper::white);
  dialog->selectEyedropper(LevelsEyedropper::black);
  EXPECT_EQ(dialog->armedEyedropper(), LevelsEyedropper::black) << "another eyedropper takes over";
  ASSERT_TRUE(fake.handler);
  fake.handler(1, 1);
  fake.handler(2, 2);
  EXPECT_EQ(dialog->bands()[1].blackLevel, 30);
  EXPECT_EQ(dialog->armedEyedropper(), LevelsEyedropper::black) << "still armed after picks";
  dialog->selectEyedropper(LevelsEyedropper::black);
  EXPECT_FALSE(dialog->armedEyedropper());
  EXPECT_FALSE(fake.handler) << "pressing it again disarms the canvas";
  dialog->selectEyedropper(LevelsEyedropper::gray);
  dialog->disappear();
  EXPECT_FALSE(dialog->armedEyedropper());
  EXPECT_FALSE(fake.handler);
  dialog->selectEyedropper(LevelsEyedropper::gray);
  // The copy stands for a canvas that still holds the handler once the dialog has been destroyed.
  // A late click must then do nothing and must not reach into the freed dialog.
  auto kept = fake.handler;
  dialog.reset();
  kept(1, 1);  // the dialog is gone: nothing happens
}

// A canvas that takes point picks, as the window's canvas does.
struct PickingCanvas : skiabridge::PreviewCanvas {
  std::function<void(std::int64_t, std::int64_t, std::uint64_t)> handler;
  // Returning true tells the caller that this canvas accepts point picks. An empty function clears
  // the handler, which the test reads as disarmed.
  bool divuzSetPointPickHandler(std::function<void(std::int64_t, std::int64_t, std::uint64_t)> h) override {
    handler = std::move(h);
    return true;
  }
};

// Follows the whole path: the command builds the dialog over the model, the hook hands it out in
// place of a window, the eyedropper arms the bound canvas, and a click there samples the document
// and sets the bands.
TEST(LevelsEyedroppers, the_levels_command_arms_the_canvas_and_samples_the_visible_layers) {
  platform::mark_main_thread();
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults(dir / "defaults.json");
  auto model = skiabridge::WexoDivuzModel::create();
  auto canvas = std::make_shared<PickingCanvas>();
  std::string error;
  ASSERT_TRUE(model->files().newDocumentWithWidth(8, 8, 72, 3, 1, 0x1E2832, &error)) << error;
  model->bindToSkiaView(canvas);
  std::shared_ptr<WexoLevelsDialog> shown;
  std::function<void()> closed;
  WexoAdjustCommands::Hooks hooks;
  hooks.frame.model = [&] { return model; };
  // Keeps the dialog alive as a window would, along with the callback that the command expects
  // when that window closes.
  hooks.presentLevels = [&](std::shared_ptr<WexoLevelsDialog> d, std::function<void()> c) {
    shown = std::move(d);
    closed = std::move(c);
    return true;
  };
  // The return type has to be spelled out; a deduced one would drop the reference and try to
  // return a copy.
  hooks.defaults = [&]() -> platform::UserDefaults& { return defaults; };
  auto commands = std::make_shared<WexoAdjustCommands>(std::move(hooks));
  commands->dispatch("levels");
  ASSERT_TRUE(shown);
  ASSERT_TRUE(shown->hasCanvasPicker());
  shown->selectEyedropper(LevelsEyedropper::black);
  ASSERT_TRUE(canvas->handler);
  canvas->handler(2, 5, 0);
  // The document's fill 0x1E2832 splits into 0x1E, 0x28 and 0x32, which land in bands 1 to 3
  // because band 0 is the composite.
  EXPECT_EQ(shown->bands()[1].blackLevel, 0x1E);
  EXPECT_EQ(shown->bands()[2].blackLevel, 0x28);
  EXPECT_EQ(shown->bands()[3].blackLevel, 0x32);
  EXPECT_TRUE(model->tonal().previewArmed());
  closed();
  EXPECT_FALSE(canvas->handler) << "closing the window disarms the canvas";

  // The same sampler straight: points outside, a hidden layer, a square cut to the document.
  const photodoc::DivuzDocument* doc = model->divuzDocument();
  EXPECT_EQ(model->sampling().sampleSourceAt(8, 0, 0).valid, 0) << "x = width is outside";
  EXPECT_EQ(model->sampling().sampleSourceAt(-1, 0, 0).valid, 0);
  // Radius 100 reaches far beyond the 8 by 8 document. Only pixels inside it count, so the mean
  // coverage stays 255 and isn't thinned out by the area outside.
  const skiabridge::WexoDivuzSample s = model->sampling().sampleSourceAt(0, 0, 100);
  EXPECT_EQ(s.valid, 1);
  EXPECT_EQ(s.channelCount, 3);
  EXPECT_EQ(s.alpha, 255);
  EXPECT_EQ((std::vector<int>{s.r, s.g, s.b}), (std::vector<int>{0x1E, 0x28, 0x32}));
  // The only layer is hidden, so a point inside the document is still refused: a sample needs
  // visible pixels, not just valid coordinates.
  model->divuzDocument()->layers.roots.front()->visible = false;
  EXPECT_EQ(model->sampling().sampleSourceAt(1, 1, 0).valid, 0) << "nothing visible covers the point";
  platform::drain_main_queue();
}

TEST(LevelsSampling, a_square_averages_the_covered_pixels_and_reports_the_mean_coverage) {
  platform::mark_main_thread();
  auto model = skiabridge::WexoDivuzModel::create();
  std::string error;
  // Contents 2: transparent; the first three pixels of row 0 stay empty.
  ASSERT_TRUE(model->files().newDocumentWithWidth(6, 6, 72, 3, 2, 0, &error)) << error;
  photodoc::DivuzDocument* doc = model->divuzDocument();
  auto& layer = static_cast<photodoc::PixelLayer&>(*doc->layers.roots.front());
  ASSERT_TRUE(layer.alpha.has_value());
  ASSERT_EQ(layer.bounds.width(), 6);
  ASSERT_EQ(layer.bounds.height(), 6);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) {
      // Column x holds 10 × (x + 1) in the first plane, so a wrong column shows in the mean. The
      // three empty pixels hold 0, which would pull the colour down if they were counted.
      const bool empty = y == 0 && x < 3;
      layer.alpha->row(y)[x] = empty ? 0 : 255;
      layer.planes[0].row(y)[x] = static_cast<std::uint8_t>(empty ? 0 : 10 * (x + 1));
    }
  // Radius 1 around (1, 1) covers columns and rows 0 to 2, nine pixels of which the three in row 0
  // are empty. Coverage is averaged over all nine, 6 × 255 / 9 = 170, but colour over the six
  // covered ones, 120 / 6 = 20. Dividing by nine would give 13.
  const skiabridge::WexoDivuzSample s = model->sampling().sampleSourceAt(1, 1, 1);
  ASSERT_EQ(s.valid, 1);
  EXPECT_EQ(s.alpha, 170) << "6 covered of 9";
  EXPECT_EQ(s.channels[0], (10 + 20 + 30) * 2 / 6) << "the colour averages the covered pixels only";
}

}  // namespace
}  // namespace brenlow
