// The filter parameter dialog's rules: stored values, number and kernel
// entry, presets, Cancel and Reset, the mask picker and kernel files.
#include "Brenlow/models/dialogs/WexoFilterParamDialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/user_defaults.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace brenlow {

namespace {

using photodoc::filters::FilterParam;
using photodoc::filters::FilterSpec;

// An unknown id is recorded as a failure with the id in the message. ASSERT_NE cannot be used
// here, because gtest's fatal assertions need a function that returns void.
const FilterSpec& spec_of(const char* id) {
  const FilterSpec* spec = photodoc::filters::find_filter(id);
  EXPECT_NE(spec, nullptr) << id;
  return *spec;
}

// The returned reference points into the spec passed in, so that spec must outlive it. Tests pass
// the dialog's own spec and keep the dialog alive. A key that is not found records a failure and
// yields the first parameter, so the test can go on and report more.
const FilterParam& param_of(const FilterSpec& spec, const std::string& key) {
  for (const FilterParam& param : spec.params)
    if (param.key == key) return param;
  ADD_FAILURE() << key;
  return spec.params.front();
}

// gtest builds a new fixture for each test, so each one starts with its own directory, defaults
// store and empty log.
class FilterParamDialogTest : public ::testing::Test {
 protected:
  // The callbacks capture the fixture and write into its members, so a dialog made here must not
  // outlive the test. The channel list feeds the mask picker; left empty, there is no channel to
  // choose.
  WexoFilterParamDialog make(const char* id, std::vector<std::string> channels = {}) {
    WexoFilterParamDialog::Config config;
    config.spec = spec_of(id);
    // Logs the call and keeps a copy of the latest values, so a test can check the order of calls
    // apart from their content.
    config.onPreview = [this](const WexoFilterParamValues& values) {
      log.push_back("preview");
      previewed = values;
    };
    config.onResetPreview = [this] { log.push_back("reset"); };
    config.onApply = [this](const WexoFilterParamValues& values) {
      log.push_back("apply");
      applied = values;
    };
    config.onCancel = [this] { log.push_back("cancel"); };
    config.depthChannels = std::move(channels);
    config.showsDepthMap = true;
    return WexoFilterParamDialog(std::move(config), defaults);
  }

  // Must stay declared before the defaults, whose path is built from it: members are initialised
  // in order of declaration.
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults{dir / "defaults.json"};
  // One list shared by all callbacks, so a single comparison proves which ones ran, how often and
  // in what order. Tests clear it after their setup steps when those may add entries of their own.
  std::vector<std::string> log;
  WexoFilterParamValues previewed, applied;
};

// Each part of a stored entry is judged by itself: a bad kernel does not cost the numbers, and a
// bad inverse flag does not cost the channel.
TEST_F(FilterParamDialogTest, stored_values_fall_back_and_clamp_part_by_part) {
  const FilterSpec& custom = spec_of("custom");
  // Nothing has been stored yet, so this reading is the baseline that the cases below compare
  // their kernels with.
  WexoFilterParamValues defaults_only = WexoFilterParamDialog::storedValues(custom, defaults);
  EXPECT_EQ(defaults_only.kernel, std::vector<std::int32_t>(photodoc::filters::default_kernel(),
                                                            photodoc::filters::default_kernel() + 25));
  EXPECT_EQ(defaults_only.numbers.at("scale"), 1);
  // A filter without a kernel gets an empty list, not 25 zeros.
  EXPECT_TRUE(WexoFilterParamDialog::defaultValues(spec_of("gaussian_blur")).kernel.empty());

  struct Case {
    const char* name;
    nlohmann::json stored;
    double scale;
    double offset;
    // True when the kernel read back must equal the default one, meaning the stored kernel was
    // absent or refused.
    bool defaultKernel;
    std::string channel;
    bool inverse;
  };
  // Both lists hold valid whole numbers, so length alone decides: 25 entries are accepted, and 24
  // make the whole kernel fall back instead of being padded.
  std::vector<int> kernel25(25, 3), kernel24(24, 3);
  // Numbers outside the range are clamped, so 20000 becomes 9999, while values of the wrong JSON
  // type fall back to the defaults of 1 and 0. One fraction spoils the whole kernel, and an entry
  // that is not an object gives defaults throughout.
  const std::vector<Case> cases = {
      {"above range", {{"scale", 20000}, {"offset", -20000}}, 9999, -9999, true, "", false},
      {"inside range", {{"scale", 7}, {"offset", 5}}, 7, 5, true, "", false},
      {"boolean number", {{"scale", true}}, 1, 0, true, "", false},
      {"string number", {{"scale", "7"}}, 1, 0, true, "", false},
      {"kernel of 25", {{"kernel", kernel25}}, 1, 0, false, "", false},
      {"kernel of 24", {{"kernel", kernel24}}, 1, 0, true, "", false},
      {"kernel with a fraction", {{"kernel", std::vector<double>(25, 1.5)}}, 1, 0, true, "", false},
      {"mask", {{"__depth_channel", "Depth"}, {"__depth_inverse", true}}, 1, 0, true, "Depth", true},
      {"mask inverse not a number", {{"__depth_channel", "Depth"}, {"__depth_inverse", "yes"}}, 1, 0, true,
       "Depth", false},
      {"not an object", nlohmann::json::array({1, 2}), 1, 0, true, "", false},
  };
  for (const Case& c : cases) {
    // Each case overwrites the entry under the same key, so the offset of 5 from one case must be
    // gone in the next, which expects 0.
    defaults.set(WexoFilterParamDialog::storeKey(custom), c.stored);
    WexoFilterParamValues read = WexoFilterParamDialog::storedValues(custom, defaults);
    EXPECT_EQ(read.numbers.at("scale"), c.scale) << c.name;
    EXPECT_EQ(read.numbers.at("offset"), c.offset) << c.name;
    // Compares two booleans: a case with an accepted kernel only proves that it differs from the
    // default, not which numbers it holds.
    EXPECT_EQ(read.kernel == defaults_only.kernel, c.defaultKernel) << c.name;
    EXPECT_EQ(read.depthChannel, c.channel) << c.name;
    EXPECT_EQ(read.depthInverse, c.inverse) << c.name;
  }
}

TEST_F(FilterParamDialogTest, storing_replaces_the_whole_entry_and_reads_back) {
  const FilterSpec& custom = spec_of("custom");
  // Seeds the entry with a key the filter does not use and an old mask. Merging new values into it
  // would leave both behind.
  defaults.set(WexoFilterParamDialog::storeKey(custom), {{"retired", 4}, {"__depth_channel", "Old"}});
  WexoFilterParamValues values = WexoFilterParamDialog::defaultValues(custom);
  values.numbers["scale"] = 3;
  values.kernel[0] = -7;
  WexoFilterParamDialog::storeValues(values, custom, defaults);
  // The key is spelled out here instead of taken from storeKey, so a change of the stored name
  // makes the test fail.
  nlohmann::json stored = defaults.get_json("WexoFilterParams.custom");
  EXPECT_FALSE(stored.contains("retired"));
  // With no mask chosen, both mask keys are left out of storage rather than written as empty
  // values.
  EXPECT_FALSE(stored.contains("__depth_channel"));
  EXPECT_FALSE(stored.contains("__depth_inverse"));
  EXPECT_EQ(stored["kernel"].size(), 25u);
  EXPECT_EQ(WexoFilterParamDialog::storedValues(custom, defaults), values);

  // The file other tools read holds the same numbers.
  if (!korvi::testing::program_on_path("jq")) GTEST_SKIP() << "jq is not installed";
  // jq runs as a separate process and sees only the file, so the values must be written out first.
  defaults.flush();
  std::string out, error;
  ASSERT_TRUE(korvi::testing::run_program_output(
      {"jq", "-c", ".[\"WexoFilterParams.custom\"] | [.scale, .offset, .kernel[0], .kernel[12]]",
       (dir / "defaults.json").string()},
      &out, {}, &error))
      << error;
  // Scale 3 and kernel entry 0 of -7 were set above; offset 0 and entry 12, the centre of the 5 by
  // 5 grid, are still the defaults. jq ends its line with a newline.
  EXPECT_EQ(out, "[3,0,-7,5]\n");
}

TEST_F(FilterParamDialogTest, value_texts_preset_form_and_widths) {
  FilterParam real{"r", "R", photodoc::filters::ParamKind::Real};
  FilterParam whole{"i", "I", photodoc::filters::ParamKind::Integer};
  FilterParam angle{"a", "A", photodoc::filters::ParamKind::Angle};
  // Real parameters show one decimal even for a whole number, while integers and angles show none.
  EXPECT_EQ(WexoFilterParamDialog::valueText(2.26, real), "2.3");
  EXPECT_EQ(WexoFilterParamDialog::valueText(7, real), "7.0");
  EXPECT_EQ(WexoFilterParamDialog::valueText(2.26, whole), "2");
  // Halves round away from zero on both sides. Rounding to even would give 12 and -12 here.
  EXPECT_EQ(WexoFilterParamDialog::valueText(12.5, angle), "13");
  EXPECT_EQ(WexoFilterParamDialog::valueText(-12.5, angle), "-13");
  // The filter with a kernel gets 420, the one without gets 400.
  EXPECT_EQ(WexoFilterParamDialog::contentWidth(spec_of("custom")), 420);
  EXPECT_EQ(WexoFilterParamDialog::contentWidth(spec_of("gaussian_blur")), 400);

  WexoPresetValues plain = WexoFilterParamDialog::presetPayload(WexoFilterParamDialog::defaultValues(spec_of("gaussian_blur")));
  // Unlike storage, a preset always carries the mask keys, so applying one made without a mask can
  // remove the current mask. The inverse flag travels as the number 0.
  EXPECT_EQ(plain.at("__depth_channel"), WexoPresetValue(""));
  EXPECT_EQ(plain.at("__depth_inverse"), WexoPresetValue(0.0));
  EXPECT_FALSE(plain.count("kernel.0"));
  WexoPresetValues kernel = WexoFilterParamDialog::presetPayload(WexoFilterParamDialog::defaultValues(spec_of("custom")));
  // Kernel entries are flattened to one key per cell, counted from 0 to 24, so 12 is the centre.
  EXPECT_EQ(kernel.at("kernel.12"), WexoPresetValue(5.0));
  EXPECT_TRUE(kernel.count("kernel.24"));
}

TEST_F(FilterParamDialogTest, argument_dictionary_carries_mask_keys_only_with_a_channel) {
  // The inverse flag is set while the channel is empty, to show that the flag alone produces no
  // mask key.
  WexoFilterParamValues values{{{"radius", 2}}, {}, "", true};
  auto plain = values.filterArgsDictionary(std::nullopt, 0x112233u);
  // Just the radius and the one colour given: a colour passed as nullopt adds no key.
  EXPECT_EQ(plain.size(), 2u);
  // The second argument is the foreground. Colours travel as doubles, which hold a 24-bit value
  // exactly.
  EXPECT_EQ(std::get<double>(plain.at("foregroundRGB")), double(0x112233));
  values.depthChannel = "Alpha 1";
  auto masked = values.filterArgsDictionary(0xFFFFFFu, std::nullopt);
  EXPECT_EQ(std::get<std::string>(masked.at("__depth_channel")), "Alpha 1");
  EXPECT_EQ(std::get<double>(masked.at("__depth_inverse")), 1);
  values.depthInverse = false;
  // The channel is still set here, so a false flag is expressed by leaving its key out, not by a
  // 0.
  EXPECT_FALSE(values.filterArgsDictionary(std::nullopt, std::nullopt).count("__depth_inverse"));
}

TEST_F(FilterParamDialogTest, numbers_outside_the_range_show_the_range_sentence) {
  WexoFilterParamDialog dialog = make("gaussian_blur");
  const FilterParam& radius = param_of(dialog.config().spec, "radius");
  dialog.commitNumber(radius.max + 1, radius);
  ASSERT_TRUE(dialog.validationMessage());
  // The sentence is built with valueText, so the limits must read just as the parameter's own
  // values do.
  EXPECT_EQ(*dialog.validationMessage(), radius.label + " must be between " +
                                             WexoFilterParamDialog::valueText(radius.min, radius) + " and " +
                                             WexoFilterParamDialog::valueText(radius.max, radius) + ".");
  // A refused number is not clamped: the dialog keeps the default it opened with.
  EXPECT_EQ(dialog.number(radius), WexoFilterParamDialog::defaultValues(dialog.config().spec).numbers.at("radius"));
  // The limits are inclusive, and an accepted number clears the earlier message.
  dialog.commitNumber(radius.min, radius);
  EXPECT_FALSE(dialog.validationMessage());
  EXPECT_EQ(dialog.number(radius), radius.min);
  EXPECT_TRUE(log.empty()) << "number rows preview through their own commit";
}

TEST_F(FilterParamDialogTest, setting_an_unchanged_choice_requests_no_preview) {
  WexoFilterParamDialog dialog = make("maximum");
  const FilterParam& preserve = param_of(dialog.config().spec, "preserve");
  // The dialog already holds 0, so this changes nothing and must stay silent.
  dialog.setNumber(0, preserve);
  EXPECT_TRUE(log.empty());
  // setNumber clamps, where commitNumber would refuse and show a message: 5 becomes the
  // parameter's maximum and asks for one preview.
  dialog.setNumber(5, preserve);
  EXPECT_EQ(dialog.number(preserve), preserve.max);
  EXPECT_EQ(log, std::vector<std::string>{"preview"});
}

TEST_F(FilterParamDialogTest, kernel_cells_validate_each_entry) {
  WexoFilterParamDialog dialog = make("custom");
  struct Case {
    const char* text;
    bool valid;
    std::int32_t value;
  };
  // Surrounding blanks, a plus sign and leading zeros are accepted. Beyond three digits,
  // fractions, empty text and doubled signs are refused. The cases share one dialog, so the
  // refused entries after "-999" must all leave -999 in place.
  for (const Case& c : std::vector<Case>{{" 12\t", true, 12}, {"+3", true, 3}, {"-999", true, -999},
                                         {"1000", false, 0}, {"1.5", false, 0}, {"", false, 0}, {"x", false, 0},
                                         {"--2", false, 0}, {"0007", true, 7}}) {
    std::int32_t before = dialog.values().kernel[3];
    dialog.setKernelCellText(c.text, 3);
    // The cell keeps the text exactly as typed, blanks and refused entries included; only the
    // value behind it is guarded.
    EXPECT_EQ(dialog.kernelCellText(3), c.text);
    EXPECT_EQ(dialog.validationMessage().has_value(), !c.valid) << c.text;
    EXPECT_EQ(dialog.values().kernel[3], c.valid ? c.value : before) << c.text;
  }
  // The comma operator runs the edit before the message is read. The sentence uses the typographic
  // minus sign U+2212, not the ASCII hyphen.
  EXPECT_EQ(*(dialog.setKernelCellText("q", 3), dialog.validationMessage()),
            "Kernel values must be whole numbers from \u2212999 to 999.");
  // An index past the 25 cells has no text to hold and reads back as "0".
  dialog.setKernelCellText("5", 99);
  EXPECT_EQ(dialog.kernelCellText(99), "0");
}

TEST_F(FilterParamDialogTest, ok_stores_then_applies_and_cancel_resets_then_cancels) {
  WexoFilterParamDialog dialog = make("gaussian_blur");
  dialog.appeared();
  dialog.setPreviewEnabled(false);
  dialog.setPreviewEnabled(true);
  dialog.cancelOrReset();
  // Appearing previews, switching the preview off resets it and switching it on previews again.
  // Cancel then first takes the preview back and only afterwards reports the cancel.
  EXPECT_EQ(log, (std::vector<std::string>{"preview", "reset", "preview", "reset", "cancel"}));
  log.clear();
  const FilterParam& radius = param_of(dialog.config().spec, "radius");
  dialog.commitNumber(radius.min, radius);
  dialog.confirm();
  // Neither the committed number nor OK asks for a preview, so only the apply call is logged.
  EXPECT_EQ(log, std::vector<std::string>{"apply"});
  // What OK stored must equal what it handed to the callback, or the next dialog would open with
  // other values than those applied.
  EXPECT_EQ(WexoFilterParamDialog::storedValues(dialog.config().spec, defaults), applied);
}

TEST_F(FilterParamDialogTest, reset_with_alt_restores_defaults_and_stays_open) {
  WexoFilterParamDialog dialog = make("custom");
  dialog.setKernelCellText("9", 0);
  // Refused text leaves the value alone but changes the cell and raises a message, so Reset has
  // three things to restore: values, texts and message.
  dialog.setKernelCellText("x", 1);
  dialog.setOptionHeld(true);
  EXPECT_EQ(dialog.cancelTitle(), "Reset");
  log.clear();
  dialog.cancelOrReset();
  EXPECT_EQ(dialog.values(), WexoFilterParamDialog::defaultValues(dialog.config().spec));
  EXPECT_EQ(dialog.kernelCellText(1), "0");
  EXPECT_EQ(dialog.kernelCellText(12), "5");
  EXPECT_FALSE(dialog.validationMessage());
  // One preview of the defaults, with no reset and no cancel: the dialog is still open.
  EXPECT_EQ(log, std::vector<std::string>{"preview"});

  WexoFilterParamDialog plain = make("gaussian_blur");
  plain.setOptionHeld(true);
  plain.cancelOrReset();
  EXPECT_TRUE(plain.values().kernel.empty());
  // The cell texts number 25 even for a filter whose kernel is empty.
  EXPECT_EQ(plain.kernelTexts(), std::vector<std::string>(25, "0"));
}

TEST_F(FilterParamDialogTest, presets_restore_values_and_mask) {
  WexoFilterParamDialog dialog = make("custom", {"Depth"});
  // Index 0 is no mask, then each channel takes two places: 1 is Depth, 2 is Depth inverted.
  dialog.setMaskSelection(2);
  EXPECT_EQ(dialog.values().depthChannel, "Depth");
  EXPECT_TRUE(dialog.values().depthInverse);
  dialog.setKernelCellText("-4", 7);
  // Captured before the default preset is applied, so it still carries the mask and the edited
  // cell 7.
  WexoPresetValues saved = dialog.capturePreset();

  std::vector<WexoPresetEntry> builtIn = dialog.builtInPresets();
  ASSERT_FALSE(builtIn.empty());
  EXPECT_EQ(builtIn.front().name, "Default");
  dialog.applyPreset(builtIn.front().params);
  EXPECT_EQ(dialog.maskSelection(), 0) << "the default payload removes the mask";
  // The default kernel holds -1 in cell 7, directly above the centre, so the edited -4 has been
  // overwritten.
  EXPECT_EQ(dialog.kernelCellText(7), "-1");

  WexoPresetValues texts = saved;
  // Preset numbers may arrive as text. "12" is read as a number, "many" cannot be and leaves the
  // offset at 0, and the kernel entry "2.5" is rounded up to 3 rather than refused as it would be
  // in a cell.
  texts.insert_or_assign("scale", WexoPresetValue("12"));
  texts.insert_or_assign("offset", WexoPresetValue("many"));
  texts.insert_or_assign("kernel.0", WexoPresetValue("2.5"));
  dialog.applyPreset(texts);
  EXPECT_EQ(dialog.maskSelection(), 2);
  EXPECT_EQ(dialog.values().numbers.at("scale"), 12);
  EXPECT_EQ(dialog.values().numbers.at("offset"), 0);
  EXPECT_EQ(dialog.values().kernel[0], 3);
  EXPECT_EQ(dialog.values().kernel[7], -4);
}

TEST_F(FilterParamDialogTest, mask_options_list_each_channel_plain_and_inverse) {
  WexoFilterParamDialog dialog = make("gaussian_blur", {"A", "", "B"});
  std::vector<WexoFilterParamDialog::MaskOption> options = dialog.maskOptions();
  // One entry for no mask plus two for each named channel, 1 + 2 x 2 = 5. The empty name gets no
  // entry, which moves B up to index 3.
  ASSERT_EQ(options.size(), 5u);
  EXPECT_EQ(options[2].title, "A (Inverse)");
  EXPECT_EQ(options[3].channel, "B");
  log.clear();
  // An index past the end is ignored and asks for no preview.
  dialog.setMaskSelection(9);
  EXPECT_TRUE(log.empty());
  dialog.setMaskSelection(3);
  EXPECT_EQ(dialog.maskSelection(), 3);
  EXPECT_EQ(log, std::vector<std::string>{"preview"});
}

TEST_F(FilterParamDialogTest, kernel_files_load_back_what_save_wrote) {
  WexoFilterParamDialog dialog = make("custom");
  // Fills the cells with -12 to 12, so no two are alike and a swapped or shifted order would show.
  // The cast to int comes before the subtraction, because an unsigned index would wrap below zero.
  for (std::size_t i = 0; i < 25; ++i) dialog.setKernelCellText(std::to_string(static_cast<int>(i) - 12), i);
  const FilterParam& scale = param_of(dialog.config().spec, "scale");
  dialog.commitNumber(4, scale);
  dialog.saveKernelFile(dir / "Custom.txt");
  WexoFilterParamValues saved = dialog.values();

  WexoFilterParamDialog other = make("custom");
  other.loadKernelFile(dir / "Custom.txt");
  EXPECT_EQ(other.values(), saved);
  // Loading must refresh the cell texts as well as the values.
  EXPECT_EQ(other.kernelCellText(24), "12");

  ASSERT_TRUE(platform::write_file_atomically(dir / "short.txt", "scale 3\n1 2 3"));
  other.loadKernelFile(dir / "short.txt");
  EXPECT_EQ(*other.validationMessage(), "That file does not hold a 5 \u00D7 5 kernel.");
  // The file is read part by part: its scale of 3 is taken although its three kernel numbers are
  // too few, and the kernel stays as it was.
  EXPECT_EQ(other.values().numbers.at("scale"), 3);
  EXPECT_EQ(other.values().kernel, saved.kernel);
  log.clear();
  other.loadKernelFile(dir.path());  // a folder is not a kernel file
  other.loadKernelFile(dir / "missing.txt");
  // A source that cannot be read causes no callback at all.
  EXPECT_TRUE(log.empty());
}

}  // namespace

}  // namespace brenlow
