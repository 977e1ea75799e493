// The Color Balance dialog headless: levels through the sliders and the
// typed fields, the band shown, Preserve Luminosity, presets, the preview
// rule, Reset and Cancel; and Image ▸ Adjust ▸ Color Balance over a real
// facade, OK as one step whose undo and redo give the same bytes.
#include "Brenlow/models/dialogs/WexoColorBalanceDialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Brenlow/models/tests/adjust_commands_bench.h"
#include "platform/user_defaults.h"
#include "raster-engine/adjustments/color_balance.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/pixel_layer.h"
#include "testing/temp_dir.h"
#include "SkiaBridge/raster-facade/tonal_previews.h"

namespace brenlow {
namespace {

using Levels = std::vector<std::vector<std::int64_t>>;

// Writes the bands in stored order, shadows, midtones, highlights, each in brackets, with " p" at
// the end when Preserve Luminosity is on. The expected call strings in the tests rely on this
// form.
std::string text_of(const WexoColorBalanceValues& v) {
  std::string out;
  for (const auto& band : v.levels) {
    out += "[";
    for (std::size_t i = 0; i < band.size(); ++i) out += (i ? "," : "") + std::to_string(band[i]);
    out += "]";
  }
  return out + (v.preserveLuminosity ? " p" : "");
}

// One list takes the calls of all four closures, so a test can check their order as well as their
// number. The closures point at this object, which is why the tests declare it before the dialog
// and so destroy it after.
struct Heard {
  std::vector<std::string> calls;
  WexoColorBalanceDialog::Closures closures() {
    return {[this](const WexoColorBalanceValues& v) { calls.push_back("preview " + text_of(v)); },
            [this] { calls.push_back("reset"); },
            [this](const WexoColorBalanceValues& v) { calls.push_back("apply " + text_of(v)); },
            [this] { calls.push_back("cancel"); }};
  }
};

// Every colour byte of the layer, plane after plane.
std::vector<std::uint8_t> bytes_of(const photodoc::PixelLayer& layer) {
  // Only the visible width of each row is copied, so the result is packed: plane p starts at p *
  // width * height whatever the spacing of rows in memory.
  std::vector<std::uint8_t> out;
  for (const auto& plane : layer.planes)
    for (int y = 0; y < layer.bounds.height(); ++y)
      out.insert(out.end(), plane.row(y), plane.row(y) + layer.bounds.width());
  return out;
}

// Preserve Luminosity is set off here, so a " p" in a recorded call comes from something the test
// did. Passing other levels gives a different opening state, even one with bands missing.
WexoColorBalanceConfiguration zeros(Levels levels = Levels(3, {0, 0, 0})) {
  WexoColorBalanceConfiguration c;
  c.levels = std::move(levels);
  c.preserveLuminosity = false;
  c.title = "Color Balance";
  return c;
}

TEST(ColorBalanceDialog, sliders_and_fields_store_levels_of_the_shown_band) {
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults(dir / "defaults.json");
  Heard heard;
  WexoColorBalanceDialog dialog(zeros(), heard.closures());
  // The defaults live in a fresh temporary folder and hold no preset, so appearing has nothing to
  // apply.
  dialog.appear(defaults);
  EXPECT_TRUE(heard.calls.empty()) << "no default preset: no preview until a change";
  // The dialog opens on the midtones, so the new level lands in the second bracket.
  dialog.setSliderLevel(0, 10);
  EXPECT_EQ(heard.calls, std::vector<std::string>{"preview [0,0,0][10,0,0][0,0,0]"});
  dialog.setSliderLevel(0, 10);
  EXPECT_EQ(heard.calls.size(), 1u) << "the same level calls nothing";
  struct Typed {
    const char* text;
    std::int64_t stored;
  };
  // The rows build on each other: a refused text must leave the 30 stored by the rows before it.
  // Out-of-range, fractional and non-numeric texts are refused, while -100 sits on the limit and
  // is taken.
  const Typed typed[] = {{"+30", 30}, {"30", 30}, {" 30 ", 30}, {"150", 30}, {"12.5", 30}, {"abc", 30}, {"-100", -100}};
  for (const Typed& t : typed) {
    dialog.setLevelText(1, t.text);
    EXPECT_EQ(dialog.level(1), t.stored) << t.text;
  }
  // Puts back the 30 that the last row replaced with -100, since the final expected calls count on
  // it. A positive level is shown with its sign, and zero without one.
  dialog.setLevelText(1, "30");
  EXPECT_EQ(dialog.levelText(1), "+30");
  EXPECT_EQ(dialog.levelText(2), "0");
  // Unlike the typed 150, which is refused, a slider value past the end is pulled to the limit.
  dialog.setSliderLevel(2, -400);
  EXPECT_EQ(dialog.level(2), -100) << "a slider value beyond the range is clamped";
  EXPECT_EQ(dialog.levelText(2), "-100");
  heard.calls.clear();
  dialog.selectBand(ColorBalanceAdjustmentBand::shadows);
  EXPECT_EQ(dialog.level(0), 0) << "Shadows shows its own levels";
  EXPECT_TRUE(heard.calls.empty()) << "choosing a band previews nothing";
  // Switching Preserve Luminosity previews once, and OK then applies without another preview. Both
  // calls carry the levels of every band, although Shadows is the one shown.
  dialog.setPreserveLuminosity(true);
  dialog.ok();
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"preview [0,0,0][10,30,-100][0,0,0] p",
                                                   "apply [0,0,0][10,30,-100][0,0,0] p"}));
}

TEST(ColorBalanceDialog, presets_round_clamp_and_keep_the_shape) {
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults(dir / "defaults.json");
  // In a key such as "l1.0" the first number is the band and the second the slider, both from
  // zero. So 37.5 goes to the midtones' first level and rounds to 38, -250 goes to the highlights'
  // last level and is clamped to -100, and "l3.0" names a band that does not exist.
  ASSERT_TRUE(storePresetValues({{"l1.0", 37.5}, {"l2.2", -250.0}, {"preserve", 1.0}, {"l3.0", 9.0}},
                                WexoColorBalanceDialog::kPresetControl, kDefaultPresetName, defaults));
  Heard heard;
  WexoColorBalanceDialog dialog(zeros(), heard.closures());
  dialog.appear(defaults);
  EXPECT_EQ(heard.calls, std::vector<std::string>{"preview [0,0,0][38,0,0][0,0,-100] p"}) << "one preview";
  EXPECT_EQ(dialog.levels().size(), 3u) << "a fourth band's key is ignored";
  dialog.applyPreset({{"preserve", "0"}});
  EXPECT_FALSE(dialog.preserveLuminosity());
  dialog.applyPreset({{"preserve", "yes"}});
  EXPECT_FALSE(dialog.preserveLuminosity()) << "unreadable text keeps the setting";
  // Three bands of three levels plus the luminosity setting make ten values. The level is captured
  // as the rounded 38 and not as the 37.5 that was stored.
  const WexoPresetValues captured = dialog.presetValues();
  EXPECT_EQ(captured.size(), 10u);
  EXPECT_EQ(captured.at("l1.0"), WexoPresetValue(38.0));
}

TEST(ColorBalanceDialog, closure_orders_of_preview_off_reset_and_cancel) {
  struct Case {
    const char* name;
    Levels opening;
    bool preview;
    bool option;
    std::vector<std::string> heard;
  };
  // Reset drops the running preview and previews again only if the opening levels are not all
  // zero. With Preview off it calls nothing. Cancel sends "reset" before "cancel" whether Preview
  // is on or off.
  const Case cases[] = {
      {"Reset at zeros", Levels(3, {0, 0, 0}), true, true, {"reset"}},
      {"Reset with a level", {{0, 0, 0}, {0, 20, 0}, {0, 0, 0}}, true, true, {"reset", "preview [0,0,0][0,20,0][0,0,0]"}},
      {"Reset, Preview off", {{0, 0, 0}, {0, 20, 0}, {0, 0, 0}}, false, true, {}},
      {"Cancel", Levels(3, {0, 0, 0}), true, false, {"reset", "cancel"}},
      {"Cancel, Preview off", Levels(3, {0, 0, 0}), false, false, {"reset", "cancel"}},
  };
  for (const Case& c : cases) {
    Heard heard;
    WexoColorBalanceDialog dialog(zeros(c.opening), heard.closures());
    dialog.selectBand(ColorBalanceAdjustmentBand::highlights);
    // Moves a level away from the opening state, so Reset has something to undo.
    dialog.setSliderLevel(1, 55);
    if (!c.preview) dialog.setPreviewEnabled(false);
    // The slider edit and switching Preview off make calls of their own, which must not count
    // towards the button's.
    heard.calls.clear();
    dialog.setOptionHeld(c.option);
    dialog.cancelOrReset();
    EXPECT_EQ(heard.calls, c.heard) << c.name;
    if (c.option) {
      EXPECT_EQ(dialog.levels(), c.opening) << c.name;
      EXPECT_EQ(dialog.selectedBand(), ColorBalanceAdjustmentBand::highlights) << c.name << ": the band stays";
    }
  }
  Heard heard;
  WexoColorBalanceDialog dialog(zeros(), heard.closures());
  // Turning Preview off calls "reset" once, and that is the first entry in the list checked below.
  dialog.setPreviewEnabled(false);
  dialog.setSliderLevel(0, 5);
  dialog.setPreviewEnabled(true);
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"reset", "preview [0,0,0][5,0,0][0,0,0]"}))
      << "edits while Preview is off call nothing; turning it on previews";
}

TEST(ColorBalanceDialog, a_misshapen_configuration_shows_zero_and_never_previews_or_applies) {
  Heard heard;
  // Two bands instead of three: the highlights are missing, while the midtones exist.
  WexoColorBalanceDialog dialog(zeros({{0, 0, 0}, {0, 0, 0}}), heard.closures());
  dialog.selectBand(ColorBalanceAdjustmentBand::highlights);
  EXPECT_EQ(dialog.level(0), 0);
  dialog.setSliderLevel(0, 40);
  EXPECT_EQ(dialog.level(0), 0) << "a missing band ignores edits";
  // The midtones can be selected, yet an edit there still previews nothing, and OK answers with
  // the sentence because the shape as a whole is wrong.
  dialog.selectBand(ColorBalanceAdjustmentBand::midtones);
  dialog.setSliderLevel(0, 40);
  dialog.ok();
  EXPECT_EQ(dialog.validationMessage(), "Color Balance levels must be whole numbers from -100 to +100.");
  EXPECT_TRUE(heard.calls.empty());
}

TEST(ColorBalanceCommand, ok_balances_the_layer_in_one_step_and_undo_redo_give_the_same_bytes) {
  AdjustCommandsBench bench(16, 4, 3, 0x808080);
  auto& model = bench.model;
  // A reference and not a copy, so the check after OK reads the bench's current value.
  const bool& open = bench.open;
  photodoc::PixelLayer& layer = *model->divuzDocument()->background_layer();
  // The pixels form a ramp that differs by plane and row, so a mix-up of planes or rows would
  // show. The largest sum, 240 + 40 + 3 = 283, wraps to 27 in the cast.
  for (int p = 0; p < 3; ++p)
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 16; ++x) layer.planes[p].row(y)[x] = static_cast<std::uint8_t>(x * 16 + p * 20 + y);
  const std::vector<std::uint8_t> before = bytes_of(layer);
  // The hook leaves the presented dialog here, so the test can work its sliders and press OK
  // itself.
  std::shared_ptr<WexoColorBalanceDialog> shown;
  bench.hooks.presentColorBalance = bench.keep(shown);
  auto commands = bench.commands();
  ASSERT_TRUE(WexoAdjustCommands::opensDialog("color-balance"));
  commands->dispatch("color-balance");
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->configuration().levels, Levels(3, {0, 0, 0}));
  EXPECT_FALSE(shown->preserveLuminosity()) << "the menu opens with Preserve Luminosity off";
  shown->setSliderLevel(0, 60);
  shown->setSliderLevel(2, -40);
  EXPECT_TRUE(model->tonal().previewArmed());
  EXPECT_EQ(bytes_of(*model->divuzDocument()->background_layer()), before) << "a preview never writes";
  // Read after two slider moves, so the single step expected below belongs to OK alone.
  const std::int64_t cursor = model->undoCursor();
  shown->ok();
  EXPECT_FALSE(open);
  EXPECT_FALSE(model->tonal().previewArmed());
  EXPECT_EQ(model->undoCursor(), cursor + 1);
  EXPECT_EQ(model->undoLabel(), "Color Balance");
  const std::vector<std::uint8_t> after = bytes_of(*model->divuzDocument()->background_layer());
  // The same arithmetic straight from the engine on a copy of the pixels.
  photodoc::pixel_ops::ColorBalanceParams shifts;
  // Shift indexes 0 and 2 match the sliders moved above, both in the midtones, the band shown at
  // the start.
  shifts.midtones[0] = 60;
  shifts.midtones[2] = -40;
  std::vector<std::uint8_t> expected = before;
  const std::size_t n = 16 * 4;
  // The copy is packed plane after plane, 64 bytes each, so the three planes begin at offsets 0,
  // 64 and 128.
  photodoc::pixel_ops::color_balance_row(shifts, expected.data(), expected.data() + n, expected.data() + 2 * n, n);
  // Without this check the comparison with the engine would also pass if neither side had changed
  // a byte.
  EXPECT_NE(after, before);
  EXPECT_EQ(after, expected);
  ASSERT_TRUE(model->undo());
  EXPECT_EQ(bytes_of(*model->divuzDocument()->background_layer()), before);
  ASSERT_TRUE(model->redo());
  EXPECT_EQ(bytes_of(*model->divuzDocument()->background_layer()), after);
}

}  // namespace
}  // namespace brenlow
