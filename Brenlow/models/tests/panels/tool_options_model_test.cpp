/*
 * Checks how tool options travel between typed accessors and a key-value store, guided by one
 * table that gives each option its key, kind, range and default. Most tests share a fixture and
 * either write through the model and inspect the raw keys, or plant raw values and read them
 * through the model. Observers are told before a value is stored, so they still find the old one.
 * Brush options have a further effect: setting the diameter or hardness by hand clears a stored
 * shape and tip and can drop the selected preset, while applying a preset keeps all three.
 */
#include "Brenlow/models/tool-options/WexoToolOptionsModel.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <set>
#include <string>

#include "Brenlow/models/brushes/WexoDivuzBrushesStore.h"
#include "platform/base64.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"
#include "testing/temp_dir.h"

namespace brenlow {

namespace {

// The declaration order is needed: each member is built from the ones above it, and reverse
// destruction removes the model before the stores it points to.
class ToolOptions : public ::testing::Test {
 protected:
  // The members are already built when this runs, but no test body has started, so the calls in
  // the tests are made on a marked main thread.
  void SetUp() override { platform::mark_main_thread(); }
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults{dir / "defaults.json"};
  WexoDivuzBrushesStore brushes{defaults};
  WexoToolOptionsModel opts{defaults, &brushes};
};

TEST_F(ToolOptions, the_table_names_every_option_once_after_its_key) {
  std::set<std::string_view> keys;
  for (const WexoToolOptionSpec& spec : wexo_tool_option_specs()) {
    // Addresses are compared, not contents, so the lookup by option has to return this very row
    // and not an equal one elsewhere.
    EXPECT_EQ(&wexo_tool_option_spec(spec.option), &spec);
    EXPECT_EQ(wexo_tool_option_spec(spec.key), &spec);
    // Inserting reports false for a key already seen, which is how two rows sharing a key are
    // caught.
    EXPECT_TRUE(keys.insert(spec.key).second) << spec.key;
    // "bq.tool.wand.tolerance" belongs to `wandTolerance`.
    std::string joined;
    // Eight is the length of "bq.tool.", so "bq.tool.wand.tolerance" leaves "wand.tolerance" and,
    // without dots, "wandtolerance".
    for (char c : spec.key.substr(8))
      if (c != '.') joined += c;
    std::string lowered;
    // The cast is needed because tolower is undefined for a negative char.
    for (char c : spec.property) lowered += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(lowered, joined) << spec.key;
    if (spec.value == WexoToolOptionValue::number) {
      EXPECT_LE(spec.low, spec.high);
    }
    if (spec.value == WexoToolOptionValue::choice) {
      EXPECT_FALSE(spec.choices.empty());
    }
  }
  // The 83 options the options bar binds, and the gradient palette's stops.
  EXPECT_EQ(keys.size(), 84u);
  // The lookup by key returns a null pointer for a key without a row, so callers with arbitrary
  // keys must test it.
  EXPECT_EQ(wexo_tool_option_spec("bq.tool.brush.shapeid"), nullptr);
}

TEST_F(ToolOptions, a_fresh_store_reads_every_default) {
  for (const WexoToolOptionSpec& spec : wexo_tool_option_specs()) {
    switch (spec.value) {
      case WexoToolOptionValue::number: EXPECT_EQ(opts.number(spec.option), spec.number_default) << spec.key; break;
      case WexoToolOptionValue::flag: EXPECT_EQ(opts.flag(spec.option), spec.flag_default) << spec.key; break;
      // The remaining kinds, fixed choices among them, are read as text.
      default: EXPECT_EQ(opts.text(spec.option), spec.text_default) << spec.key; break;
    }
  }
  // The loop above only compares the model with the table and would accept a wrong default present
  // in both, so some values are also spelled out here.
  EXPECT_EQ(opts.wandTolerance(), 32);
  EXPECT_TRUE(opts.wandAntialias());
  EXPECT_TRUE(opts.wandContiguous());
  EXPECT_FALSE(opts.wandSampleAll());
  EXPECT_EQ(opts.dodgeRange(), WexoToneRange::midtones);
  EXPECT_EQ(opts.cropRatio(), WexoCropRatio::free);
  EXPECT_EQ(opts.brushMode(), "normal");
  // The shape id and the tip sizes are read by raw key, and an absent key returns the fallback
  // passed in.
  EXPECT_EQ(opts.read_int(kBrushShapeIdKey, 0), 0);
  EXPECT_EQ(opts.read_int(kBrushTipRowsKey, 0), 0);
  EXPECT_EQ(opts.read_int(kBrushTipColsKey, 0), 0);
  EXPECT_EQ(opts.read_string("bq.tool.gradient.stops", ""), "");
  EXPECT_FALSE(opts.brushTip());
}

// Whole-number options round halves away from zero and stay in range: 42.5 stores 43, -2.5 stores
// -3, and 100.5 stores 100. The marquee's feather and width keep fractions, so 12.75 is stored as
// written. Not-a-number stores the spacing's default of 25, while infinity is stored as 10000 for
// the crop resolution.
TEST_F(ToolOptions, number_writes_round_and_limit_by_the_table) {
  struct Case {
    WexoToolOption option;
    double written;
    double stored;
  } cases[] = {
      {WexoToolOption::brushOpacity, 100.5, 100},      {WexoToolOption::brushOpacity, -0.4, 0},
      {WexoToolOption::brushOpacity, 42.5, 43},        {WexoToolOption::marqueeFeather, 12.75, 12.75},
      {WexoToolOption::marqueeFeather, -3, 0},         {WexoToolOption::marqueeFeather, 300, 250},
      {WexoToolOption::marqueeWidth, 40000, 30000},    {WexoToolOption::marqueeWidth, 0.5, 0.5},
      {WexoToolOption::gradientMidpoint, 0, 1},        {WexoToolOption::gradientMidpoint, 100, 99},
      {WexoToolOption::shapeSides, 2, 3},              {WexoToolOption::lineArrowConcavity, -60, -50},
      {WexoToolOption::lineArrowConcavity, -2.5, -3},  {WexoToolOption::lineArrowWidth, 5, 10},
      {WexoToolOption::lineArrowWidth, 3, 10},         {WexoToolOption::wandTolerance, 254.5, 255},
      {WexoToolOption::wandTolerance, 12.5, 13},       {WexoToolOption::wandTolerance, 300, 255},
      {WexoToolOption::wandTolerance, -5, 0},          {WexoToolOption::brushSpacing, NAN, 25},
      {WexoToolOption::cropResolution, INFINITY, 10000},
  };
  for (const Case& c : cases) {
    opts.set_number(c.option, c.written);
    const std::string_view key = wexo_tool_option_spec(c.option).key;
    // No row expects -1, so a write that never reached the store cannot pass unnoticed.
    EXPECT_EQ(defaults.get_double(key, -1), c.stored) << key << " = " << c.written;
    EXPECT_EQ(opts.number(c.option), c.stored) << key;
  }
}

// Choices match exactly, letter case included, so "Saturate" reads as the default "desaturate".
// The brush mode is looser: any text passes, even "no-such-mode", and only a value that is not
// text gives "normal".
TEST_F(ToolOptions, choices_and_modes_read_only_texts_they_know) {
  struct Case {
    const char* key;
    nlohmann::json stored;
    const char* reads;
  } cases[] = {
      {"bq.tool.burn.range", "foo", "midtones"},      {"bq.tool.dodge.range", "bright", "midtones"},
      {"bq.tool.crop.ratio", "7:5", "free"},          {"bq.tool.sponge.mode", "Saturate", "desaturate"},
      {"bq.tool.marquee.style", 2, "normal"},         {"bq.tool.brush.mode", 3, "normal"},
      {"bq.tool.crop.ratio", "16:9", "16:9"},         {"bq.tool.brush.mode", "dissolve", "dissolve"},
      {"bq.tool.brush.mode", "no-such-mode", "no-such-mode"},
  };
  for (const Case& c : cases) {
    defaults.set(c.key, c.stored);
    EXPECT_EQ(opts.text(wexo_tool_option_spec(c.key)->option), c.reads) << c.key << " " << c.stored.dump();
  }
  // Relies on the table's last crop row, which left "16:9" in the store.
  EXPECT_EQ(opts.cropRatio(), WexoCropRatio::r16x9);
  for (const auto& c : option_cases<WexoCropRatio>()) {
    opts.set_cropRatio(c.value);
    EXPECT_EQ(defaults.get_string("bq.tool.crop.ratio", ""), c.stored);
    EXPECT_EQ(opts.cropRatio(), c.value);
  }
  // Writing an unknown choice is not refused; the default text is stored in its place.
  opts.set_text(WexoToolOption::eraserMode, "sideways");
  EXPECT_EQ(defaults.get_string("bq.tool.eraser.mode", ""), "brush");
}

// Stored values that did not come through the model: reads keep them in the
// option's range, and one that is not finite reads as the default.
TEST_F(ToolOptions, reads_keep_stored_numbers_in_range_and_take_texts_leniently) {
  // Text that is no number counts as 0 and is then pulled into range: "abc" reads as 0 for the
  // wand tolerance but as 1 for the brush diameter. "1e999" overflows to infinity and so gives the
  // default, and true counts as 1.
  struct Case {
    const char* key;
    nlohmann::json stored;
    double reads;
  } cases[] = {
      {"bq.tool.brush.opacity", 150, 100}, {"bq.tool.brush.spacing", 0, 1},     {"bq.tool.brush.diameter", "40", 40},
      {"bq.tool.wand.tolerance", "12", 12}, {"bq.tool.wand.tolerance", "abc", 0}, {"bq.tool.brush.diameter", "abc", 1},
      {"bq.tool.marquee.feather", "1e999", 0}, {"bq.tool.brush.spacing", "-1e999", 25},
      {"bq.tool.marquee.width", true, 1},  {"bq.tool.line.arrowconcavity", -80, -50},
  };
  for (const Case& c : cases) {
    defaults.set(c.key, c.stored);
    EXPECT_EQ(opts.number(wexo_tool_option_spec(c.key)->option), c.reads) << c.key << " " << c.stored.dump();
  }
  defaults.set("bq.tool.wand.tolerance", 40.7);
  // Reading by raw key bypasses the table and cuts the fraction off, so 40.7 gives 40, whereas a
  // write through the option would have rounded it.
  EXPECT_EQ(opts.read_int("bq.tool.wand.tolerance", 32), 40);
  defaults.set("bq.tool.wand.antialias", "NO");
  EXPECT_FALSE(opts.read_bool("bq.tool.wand.antialias", true));
  EXPECT_TRUE(opts.read_bool("bq.tool.absent", true));
}

TEST_F(ToolOptions, every_write_tells_the_observers_once_before_storing) {
  int notices = 0;
  double stored_at_notice = -1;
  opts.add_observer([&] {
    ++notices;
    // Looks at the store from inside the notice; -1 after the first write means the key did not
    // exist yet.
    stored_at_notice = defaults.get_double("bq.tool.brush.opacity", -1);
  });
  opts.set_brushOpacity(50);
  EXPECT_EQ(notices, 1);
  EXPECT_EQ(stored_at_notice, -1);
  // Writing the same value again still sends a notice, so observers cannot take a notice as proof
  // of a change.
  opts.set_brushOpacity(50);
  EXPECT_EQ(notices, 2);
  opts.set_wandAntialias(false);
  opts.set_brushMode("multiply");
  opts.set_spongeMode(WexoSpongeMode::saturate);
  opts.set_gradientStops("[]");
  EXPECT_EQ(notices, 6);
  defaults.set(kBrushShapeIdKey, 5);
  // With a shape stored, this one call also clears the shape and tip keys, yet observers hear of
  // it once.
  opts.set_brushDiameter(40);
  EXPECT_EQ(notices, 7);
  // The setters for the shape and the tip are silent, so the count stays at 7.
  opts.set_brushShapeId(30);
  opts.setBrushTip(1, 1, std::vector<std::uint8_t>{9});
  EXPECT_EQ(notices, 7);
}

TEST_F(ToolOptions, shape_id_is_limited_without_a_notice) {
  opts.set_brushShapeId(30);
  // Shape ids run from 0 to 24, and values outside are pulled to the nearer end.
  EXPECT_EQ(defaults.get_int(kBrushShapeIdKey, -1), 24);
  opts.set_brushShapeId(-1);
  EXPECT_EQ(defaults.get_int(kBrushShapeIdKey, -1), 0);
}

TEST_F(ToolOptions, a_hand_set_diameter_or_hardness_drops_a_shaped_or_sampled_tip) {
  const std::vector<std::uint8_t> sixteen(16, 200);
  struct Case {
    WexoToolOption option;
    std::size_t tip_bytes;
    bool tip_dropped;
  } cases[] = {
      {WexoToolOption::brushDiameter, 16, true},
      {WexoToolOption::brushHardness, 16, true},
      // A tip of the wrong byte count is never stored in the first place.
      {WexoToolOption::brushDiameter, 15, true},
      {WexoToolOption::brushSpacing, 16, false},
  };
  for (const Case& c : cases) {
    // The shape and the tip are set again for every row, because the row before may have cleared
    // them.
    defaults.set(kBrushShapeIdKey, 5);
    opts.setBrushTip(4, 4, std::vector<std::uint8_t>(c.tip_bytes, 200));
    opts.set_number(c.option, 40);
    // Spacing is the one option in the table that leaves shape 5 and the tip in place.
    const bool by_hand = c.option != WexoToolOption::brushSpacing;
    EXPECT_EQ(defaults.get_int(kBrushShapeIdKey, -1), by_hand ? 0 : 5);
    EXPECT_EQ(!defaults.contains(kBrushTipDataKey), c.tip_dropped);
    EXPECT_EQ(!defaults.contains(kBrushTipRowsKey), c.tip_dropped);
    EXPECT_EQ(!defaults.contains(kBrushTipColsKey), c.tip_dropped);
  }
  opts.setBrushTip(4, 4, sixteen);
  ASSERT_TRUE(opts.brushTip());
  EXPECT_EQ(opts.brushTip()->bytes, sixteen);
  opts.setBrushTip(4, 4, std::nullopt);
  EXPECT_FALSE(defaults.contains(kBrushTipRowsKey));
  // Clearing removes the keys and does not store zeros, so the fallback 7 comes back.
  EXPECT_EQ(opts.read_int(kBrushTipRowsKey, 7), 7);
}

// Sizes that do not describe a tip of at most 999 × 999 never count, whatever
// their product is.
TEST_F(ToolOptions, tips_count_only_with_sides_up_to_999_and_matching_bytes) {
  // The sides have to be checked before they are multiplied. 4294967296 squared is 2 to the power
  // 64, which wraps to 0 in 64 bits and would match an empty tip, and -4 times -4 gives a
  // believable 16. Sides stored as text still count.
  struct Case {
    nlohmann::json rows, cols;
    std::size_t bytes;
    bool counts;
  } cases[] = {
      {4, 4, 16, true},         {999, 1, 999, true},      {1000, 1, 1000, false},
      {0, 4, 0, false},         {-4, -4, 16, false},      {4294967296LL, 4294967296LL, 0, false},
      {"4", "4", 16, true},     {4, 4, 17, false},        {INT64_MAX, 2, 4, false},
  };
  for (const Case& c : cases) {
    defaults.set(kBrushTipRowsKey, c.rows);
    defaults.set(kBrushTipColsKey, c.cols);
    std::string bytes(c.bytes, 'x');
    defaults.set(kBrushTipDataKey, platform::base64_encode(bytes));
    EXPECT_EQ(opts.brushTip().has_value(), c.counts) << c.rows.dump() << " x " << c.cols.dump();
    defaults.set(kBrushShapeIdKey, 3);
    opts.set_brushHardness(50);
    // A hand edit removes the tip data only if the tip counted; data that describes no tip stays
    // where it is.
    EXPECT_EQ(defaults.contains(kBrushTipDataKey), !c.counts);
  }
  defaults.set(kBrushTipRowsKey, 2);
  defaults.set(kBrushTipColsKey, 2);
  defaults.set(kBrushTipDataKey, "not base64!");
  EXPECT_FALSE(opts.brushTip());
}

TEST_F(ToolOptions, a_hand_edit_drops_the_selection_of_a_shaped_preset_only) {
  // After the two names come the shape id, diameter, hardness, spacing, tip rows, tip columns and
  // the tip as base64. This one has neither shape nor tip, so changing its diameter leaves it
  // selected.
  WexoDivuzBrush round{"round", "Hard Round", 0, 13, 100, 25, 0, 0, ""};
  WexoDivuzBrush shaped{"leaf", "Leaf", 7, 40, 80, 30, 0, 0, ""};
  // Shape 0 but with a tip: "abcd" is four bytes for 2 by 2, and that alone is enough for an edit
  // to drop the selection.
  WexoDivuzBrush sampled{"grain", "Grain", 0, 9, 100, 10, 2, 2, platform::base64_encode("abcd")};
  brushes.builtIns = {round, shaped};
  brushes.customs = {sampled};
  struct Case {
    const char* selected;
    bool dropped;
  } cases[] = {{"round", false}, {"leaf", true}, {"grain", true}, {"missing", false}};
  for (const Case& c : cases) {
    brushes.selectedId = c.selected;
    const std::uint64_t tick = brushes.tick;
    opts.set_brushDiameter(20);
    EXPECT_EQ(brushes.selectedId.empty(), c.dropped) << c.selected;
    // The tick rises by one when the selection is dropped and otherwise stays put.
    EXPECT_EQ(brushes.tick, tick + (c.dropped ? 1 : 0));
    if (c.dropped) {
      // The dropped selection is stored as empty text and the key is kept, or the fallback "x"
      // would appear.
      EXPECT_EQ(defaults.get_string("bq.brushes.selected", "x"), "");
    }
  }
}

TEST_F(ToolOptions, applying_a_preset_keeps_its_shape_and_tip_and_its_selection) {
  WexoDivuzBrush sampled{"grain", "Grain", 7, 9, 60, 10, 2, 2, platform::base64_encode("abcd")};
  brushes.customs = {sampled};
  brushes.selectedId = "grain";
  // Applying sets the diameter and hardness as well, which by hand would clear shape 7, the tip
  // and the selection. All three must survive here.
  brushes.applyRasterBrushPreset(sampled, opts);
  EXPECT_EQ(opts.brushDiameter(), 9);
  EXPECT_EQ(opts.brushHardness(), 60);
  EXPECT_EQ(opts.brushSpacing(), 10);
  EXPECT_EQ(opts.read_int(kBrushShapeIdKey, 0), 7);
  ASSERT_TRUE(opts.brushTip());
  EXPECT_EQ(opts.brushTip()->rows, 2);
  EXPECT_EQ(brushes.selectedId, "grain");
  // The mark of a running apply must be down again afterwards, so that later edits are not taken
  // for part of the preset.
  EXPECT_FALSE(brushes.applying_preset);
}

TEST(ToolOptionKinds, titles_and_crop_proportions_follow_the_case_tables) {
  EXPECT_EQ(eraserModeTitle(WexoEraserMode::block), "Block");
  EXPECT_EQ(cropRatioTitle(WexoCropRatio::r3x4), "3:4 (Portrait)");
  EXPECT_EQ(cropRatioTitle(WexoCropRatio::orig), "Original Ratio");
  EXPECT_EQ(option_title(WexoEyedropperSample::avg5), "5 by 5 Average");
  EXPECT_EQ(option_title(WexoGradientSource::fgbg), "Foreground to Background");
  EXPECT_EQ(parse_option<WexoSpongeMode>("Saturate"), std::nullopt);
  EXPECT_EQ(parse_option<WexoSpongeMode>("saturate"), WexoSpongeMode::saturate);
  // A free crop has no proportion, which is reported as no value and not as 0.
  EXPECT_EQ(crop_ratio_proportion("free", 400, 300), std::nullopt);
  EXPECT_EQ(crop_ratio_proportion("orig", 400, 300), 400.0 / 300.0);
  // Passing 1 by 1 shows that a written ratio ignores the picture's size, unlike "orig" above.
  EXPECT_EQ(crop_ratio_proportion("16:9", 1, 1), 16.0 / 9.0);
  // Two numbers with a colon are worked out even when they are not among the listed choices: 7
  // divided by 5 is 1.4.
  EXPECT_EQ(crop_ratio_proportion("7:5", 1, 1), 1.4);
  // A zero side gives no value, so callers never receive a proportion of 0.
  EXPECT_EQ(crop_ratio_proportion("0:5", 1, 1), std::nullopt);
  EXPECT_EQ(crop_ratio_proportion("wide", 1, 1), std::nullopt);
}

}  // namespace

}  // namespace brenlow
