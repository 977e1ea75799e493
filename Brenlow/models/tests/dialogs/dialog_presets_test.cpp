// Dialog presets in user defaults and the preset bar that saves, picks,
// deletes, sets and resets them.
#include "Brenlow/models/dialogs/WexoControlPresetBar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/numbers.h"
#include "platform/user_defaults.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace brenlow {

namespace {

// Each test gets its own directory and defaults file, so presets stored by one test cannot show up
// in another.
class DialogPresets : public ::testing::Test {
 protected:
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults{dir / "defaults.json"};
};

// A kind is one flat key, "bq.presets." plus the kind, holding an object keyed by preset name.
// Dots and slashes are therefore plain characters and not path steps, and "filter.blur" does not
// contain "filter.blur.box".
TEST_F(DialogPresets, names_with_dots_and_slashes_and_kinds_that_prefix_each_other_stay_apart) {
  const std::vector<std::string> names = {"a.b", "x/y", "back\\slash", "quote\"d", " ", "Ünïcode"};
  // storePresetValues takes the name as given, so even a single space is a usable name here.
  // Trimming and refusing names is the work of savePreset.
  for (const auto& name : names) ASSERT_TRUE(storePresetValues({{"radius", 2.5}}, "filter.blur", name, defaults));
  ASSERT_TRUE(storePresetValues({{"radius", 9}}, "filter.blur.box", "wide", defaults));
  // The default values lie beside the named presets under a reserved name, which presetNames
  // leaves out of its list.
  ASSERT_TRUE(storePresetValues({{"radius", 1}}, "filter.blur", "__default__", defaults));

  EXPECT_EQ(presetNames("filter.blur", defaults),
            (std::vector<std::string>{" ", "a.b", "back\\slash", "quote\"d", "x/y", "Ünïcode"}));
  EXPECT_EQ(presetNames("filter.blur.box", defaults), std::vector<std::string>{"wide"});
  // A kind that is merely the beginning of stored kinds has no presets of its own.
  EXPECT_TRUE(presetNames("filter", defaults).empty());
  // The 2.5 stored above reads back as 3, since whole-number reading rounds halves away from zero.
  EXPECT_EQ(loadPresetValues("filter.blur", "x/y", defaults)->intValue("radius", 0), 3);
  EXPECT_FALSE(loadPresetValues("filter.blur", "wide", defaults));
  EXPECT_FALSE(loadPresetValues("filter.blur.box", "a.b", defaults));

  deletePreset("filter.blur", "a.b", defaults);
  EXPECT_EQ(presetNames("filter.blur", defaults).size(), names.size() - 1);
  EXPECT_EQ(presetNames("filter.blur.box", defaults), std::vector<std::string>{"wide"});
}

TEST_F(DialogPresets, names_sort_case_insensitively_and_save_trims_and_refuses_the_default_name) {
  // Case is ignored when sorting. In plain byte order the capital W would put "Warm" ahead of
  // "beta".
  for (const char* name : {"beta", "Alpha", "gamma"}) savePreset({{"hue", 1}}, name, "hue-saturation", defaults);
  EXPECT_TRUE(savePreset({{"hue", 12}}, "  Warm  \n", "hue-saturation", defaults));
  // The name is trimmed before it is checked, so blanks around the reserved name do not get it
  // through, and a name of blanks alone counts as empty.
  EXPECT_FALSE(savePreset({{"hue", 1}}, " __default__ ", "hue-saturation", defaults));
  EXPECT_FALSE(savePreset({{"hue", 1}}, " \t ", "hue-saturation", defaults));
  EXPECT_EQ(presetNames("hue-saturation", defaults), (std::vector<std::string>{"Alpha", "beta", "gamma", "Warm"}));
  EXPECT_TRUE(savePreset({{"hue", 30}}, "Warm", "hue-saturation", defaults));  // replaced without a question
  EXPECT_EQ(loadPresetValues("hue-saturation", "Warm", defaults)->intValue("hue", 0), 30);
  // The refused save above left nothing under the reserved name.
  EXPECT_FALSE(loadPresetValues("hue-saturation", "__default__", defaults));
}

// Writing and reading are strict in different ways: a write with a number that JSON cannot express
// is refused as a whole, while a read accepts an object whose values are numbers or strings and
// treats the other shapes here as absent.
TEST_F(DialogPresets, a_value_json_cannot_hold_stores_nothing_and_unreadable_presets_count_as_absent) {
  EXPECT_FALSE(storePresetValues({{"a", std::numeric_limits<double>::infinity()}}, "levels", "x", defaults));
  EXPECT_FALSE(storePresetValues({{"a", std::nan("")}}, "levels", "x", defaults));
  // A refused write must not even leave an empty object for the kind.
  EXPECT_FALSE(defaults.contains("bq.presets.levels"));

  // Written straight into defaults, because storePresetValues could not produce these shapes. Just
  // "ok" holds values of the two types a preset may have.
  defaults.set("bq.presets.levels", {{"ok", {{"a", 1}, {"b", "text"}}},
                                     {"boolean", {{"a", true}}},
                                     {"nested", {{"a", {1, 2}}}},
                                     {"string", "not an object"},
                                     {"__default__", {{"a", nullptr}}}});
  EXPECT_TRUE(loadPresetValues("levels", "ok", defaults));
  for (const char* name : {"boolean", "nested", "string", "__default__", "missing"})
    EXPECT_FALSE(loadPresetValues("levels", name, defaults)) << name;
  // Listed all the same: choosing one applies nothing.
  EXPECT_EQ(presetNames("levels", defaults), (std::vector<std::string>{"boolean", "nested", "ok", "string"}));
  // The stored default holds a null and so cannot be read, which makes the caller's fallback
  // values come back instead of an error.
  EXPECT_EQ(defaultPresetValues("levels", {{"f", 1}}, defaults), (WexoPresetValues{{"f", 1}}));
  defaults.set("bq.presets.curves", "a kind that is not an object");
  EXPECT_TRUE(presetNames("curves", defaults).empty());
  // Storing into a kind whose entry is not an object replaces that entry with a fresh one, so
  // damaged data does not block later saves.
  EXPECT_TRUE(storePresetValues({{"k", 1}}, "curves", "fresh", defaults));
  EXPECT_EQ(presetNames("curves", defaults), std::vector<std::string>{"fresh"});

  std::string err;
  EXPECT_FALSE(WexoPresetValue::from_json(true, &err));
  EXPECT_EQ(err, "not a number or string");
}

// The fallback 7 matches none of the numbers these entries could give, and each present boolean is
// asked for with the opposite fallback, so a check cannot pass by falling back unnoticed.
TEST_F(DialogPresets, readers_round_half_away_and_read_texts_whole) {
  WexoPresetValues v{{"s128", "128"}, {"n127.5", 127.5},   {"n-2.5", -2.5}, {"s12x", "12abc"},  {"s_12", " 12"},
                     {"half", 0.5},   {"sminus1", "-1"},   {"zero", 0},     {"szero", "0"},    {"huge", "1e300"},
                     {"empty", ""}};
  EXPECT_EQ(v.intValue("s128", 7), 128);
  EXPECT_EQ(v.intValue("n127.5", 7), 128);
  // Away from zero means -2.5 becomes -3, where rounding halves up would give -2.
  EXPECT_EQ(v.intValue("n-2.5", 7), -3);
  // A text counts if all of it is a number: trailing letters, a leading blank and an empty text
  // each give the fallback.
  EXPECT_EQ(v.intValue("s12x", 7), 7);
  EXPECT_EQ(v.intValue("s_12", 7), 7);
  EXPECT_EQ(v.intValue("empty", 7), 7);
  // 1e300 is a valid number but does not fit an int, so the fallback is returned rather than an
  // overflowing conversion.
  EXPECT_EQ(v.intValue("huge", 7), 7);
  EXPECT_EQ(v.intValue("missing", 7), 7);
  EXPECT_TRUE(v.boolValue("half", false));
  // Anything other than zero is true, negative numbers included, and texts follow the same rule as
  // numbers.
  EXPECT_TRUE(v.boolValue("sminus1", false));
  EXPECT_FALSE(v.boolValue("zero", true));
  EXPECT_FALSE(v.boolValue("szero", true));
  EXPECT_TRUE(v.boolValue("missing", true));
  // Equality looks at the type as well, so 12 and "12" differ. NaN differs from itself, as usual
  // for doubles, so values holding one never compare equal.
  EXPECT_NE(WexoPresetValue(12), WexoPresetValue("12"));
  EXPECT_NE(WexoPresetValue(std::nan("")), WexoPresetValue(std::nan("")));
}

// A dialog's values the bar captures and applies.
struct Dialog {
  WexoPresetValues values{{"brightness", 0}, {"contrast", 0}};
  std::vector<WexoPresetValues> applied;
  // The callbacks hold a pointer to this Dialog, so it has to stay in place and outlive the bar.
  // The zeros given here are what a reset falls back to when no default is stored.
  WexoControlPresetBar::Config config(std::vector<WexoPresetEntry> builtIns = {}) {
    return {"brightness-contrast",
            {{"brightness", 0}, {"contrast", 0}},
            [this] { return values; },
            [this](const WexoPresetValues& v) {
              // Each application is recorded, so tests can tell a repeated apply from none. The
              // map then replaces values entirely, and a key it lacks is gone afterwards.
              applied.push_back(v);
              values = v;
            },
            WexoPresetBarVariant::system,
            WexoControlSize::regular,
            104,
            std::move(builtIns)};
  }
};

TEST_F(DialogPresets, the_pop_up_lists_custom_then_built_ins_then_user_presets) {
  Dialog dialog;
  {
    WexoControlPresetBar bar(dialog.config(), defaults);
    // Dividers come with the groups they introduce: without built-ins or user presets, Custom
    // stands alone with no divider after it.
    ASSERT_EQ(bar.items().size(), 1u);
    EXPECT_EQ(bar.items()[0].title, "Custom");
  }
  for (const char* name : {"beta", "Alpha", "gamma"}) savePreset({{"brightness", 1}}, name, "brightness-contrast", defaults);
  // Stored to show that the default values do not appear among the user presets in the list.
  storePresetValues({{"brightness", 5}}, "brightness-contrast", "__default__", defaults);
  WexoControlPresetBar bar(dialog.config({{"Soft", {{"brightness", 10}}}, {"Strong", {{"brightness", 60}}}}), defaults);
  std::vector<std::string> titles;
  for (const auto& item : bar.items()) titles.push_back(item.divider ? "—" : item.title);
  EXPECT_EQ(titles, (std::vector<std::string>{"Custom", "—", "Soft", "Strong", "—", "Alpha", "beta", "gamma"}));
  EXPECT_EQ(bar.selection(), WexoControlPresetBar::customTag());
  // The tag begins with a NUL byte, so the length 7 must be spelled out: built from the bare
  // literal, the string would end at once and be empty. User presets are tagged by their plain
  // name, and one called "custom" stays distinct from this tag.
  EXPECT_EQ(WexoControlPresetBar::customTag(), std::string("\0custom", 7));
  EXPECT_FALSE(bar.deleteEnabled());
}

// The steps build on one another: the bar keeps its selection, and the dialog's values and the
// defaults carry over from step to step.
TEST_F(DialogPresets, the_bar_saves_picks_deletes_sets_and_resets_defaults) {
  Dialog dialog;
  WexoControlPresetBar bar(dialog.config({{"Soft", {{"brightness", 10}}}}), defaults);

  bar.choose(WexoControlPresetBar::builtInTag("Soft"));
  EXPECT_EQ(dialog.values.at("brightness"), WexoPresetValue(10));
  // Built-in presets can be chosen but not deleted.
  EXPECT_FALSE(bar.deleteEnabled());
  bar.choose(WexoControlPresetBar::builtInTag("Soft"));  // the selected item again: no change
  EXPECT_EQ(dialog.applied.size(), 1u);
  bar.choose(WexoControlPresetBar::builtInTag("Gone"));  // no such entry any more
  EXPECT_EQ(dialog.applied.size(), 1u);

  // Stands for the user moving the sliders after choosing a preset. Saving captures these values
  // and not those of "Soft".
  dialog.values = {{"brightness", 42}, {"contrast", -7}};
  bar.savePresetRequested();
  EXPECT_TRUE(bar.showingSaveSheet());
  bar.setDraftName("   ");
  EXPECT_FALSE(bar.canSave());
  bar.setDraftName("  Warm  ");
  EXPECT_TRUE(bar.canSave());
  // Saving trims the draft name, stores the captured values, selects the new preset and applies it
  // from the store, all in one call.
  bar.save();
  EXPECT_FALSE(bar.showingSaveSheet());
  EXPECT_EQ(bar.names(), std::vector<std::string>{"Warm"});
  EXPECT_EQ(bar.selection(), "Warm");
  EXPECT_EQ(dialog.applied.back(), (WexoPresetValues{{"brightness", 42}, {"contrast", -7}}));  // read back
  EXPECT_TRUE(bar.deleteEnabled());

  // Set as Default lists nothing new and keeps the selection.
  bar.setAsDefault();
  EXPECT_EQ(bar.names(), std::vector<std::string>{"Warm"});
  EXPECT_EQ(bar.selection(), "Warm");

  // Changed first so that the reset has something to undo. With contrast missing as well, the -7
  // below can come from the stored default alone.
  dialog.values = {{"brightness", 1}};
  bar.resetToDefault();
  EXPECT_EQ(dialog.values, (WexoPresetValues{{"brightness", 42}, {"contrast", -7}}));
  EXPECT_EQ(bar.selection(), WexoControlPresetBar::customTag());
  // Removes the default together with "Warm", so the second reset has to use the zeros from the
  // config.
  defaults.remove("bq.presets.brightness-contrast");
  bar.resetToDefault();
  EXPECT_EQ(dialog.values, (WexoPresetValues{{"brightness", 0}, {"contrast", 0}}));

  // Written to defaults behind the bar's back: choose reads the stored values when called, so it
  // finds the preset all the same.
  savePreset({{"brightness", 3}}, "Warm", "brightness-contrast", defaults);
  bar.choose("Warm");
  auto before = dialog.values;
  bar.deletePreset();
  EXPECT_TRUE(bar.names().empty());
  EXPECT_EQ(bar.selection(), WexoControlPresetBar::customTag());
  EXPECT_EQ(dialog.values, before);  // deleting changes no value

  // A preset replaced by something unreadable applies nothing and stays chosen.
  savePreset({{"brightness", 3}}, "Odd", "brightness-contrast", defaults);
  defaults.set("bq.presets.brightness-contrast", {{"Odd", "a string"}});
  // Counting applications shows that nothing was applied, where comparing values could miss an
  // apply that changed nothing.
  std::size_t applied = dialog.applied.size();
  bar.choose("Odd");
  EXPECT_EQ(dialog.applied.size(), applied);
  EXPECT_EQ(bar.selection(), "Odd");

  bar.savePresetRequested();
  bar.setDraftName("Never");
  // Cancelling drops the draft without storing it.
  bar.cancelSave();
  EXPECT_FALSE(loadPresetValues("brightness-contrast", "Never", defaults));
}

// Some sizes are checked by width and others by height, so the dimensions not named here can
// change without failing this test.
TEST(PresetBarLook, gear_size_and_symbol_follow_the_control_size) {
  EXPECT_EQ(WexoControlPresetBar::gearSize(WexoControlSize::mini).width, 26);
  EXPECT_EQ(WexoControlPresetBar::gearSize(WexoControlSize::small).height, 19);
  EXPECT_EQ(WexoControlPresetBar::gearSize(WexoControlSize::large).width, 34);
  EXPECT_EQ(WexoControlPresetBar::gearSymbolPointSize(WexoControlSize::regular), 11);
  EXPECT_EQ(WexoControlPresetBar::gearSymbolPointSize(WexoControlSize::small), 9);
}

// Numbers whose shortest text is long, tiny, huge or negative zero.
const std::vector<double>& awkward_numbers() {
  // Among them are the largest finite double (1.7976931348623157e308), the smallest above zero
  // (5e-324) and a sum that needs 17 digits. The position in the list is the index in "n<index>",
  // and the static keeps the returned reference valid.
  static const std::vector<double> numbers = {0.1, 1.0 / 3, -2.5e-308, 1.7976931348623157e308, 123456789.125,
                                              -0.0, 5e-324, 42, 0.30000000000000004, -1e21};
  return numbers;
}

// Lines "n<index>=<number>" as another program printed them: every number
// reads back as the very double stored.
void expect_same_numbers(const std::string& out) {
  std::size_t lines = 0;
  for (std::size_t at = 0; at < out.size();) {
    // The last line may lack its newline. find then gives npos, substr takes the rest of the text,
    // and the step below moves to the end so that the loop stops.
    std::size_t end = out.find('\n', at);
    std::string line = out.substr(at, end - at);
    at = end == std::string::npos ? out.size() : end + 1;
    auto eq = line.find('=');
    ASSERT_NE(eq, std::string::npos) << line;
    // The key's letter is skipped: for "n3=1" the sign is at 2, so one character from position 1
    // gives "3".
    std::size_t index = std::stoul(line.substr(1, eq - 1));
    ASSERT_LT(index, awkward_numbers().size());
    double read = 0;
    ASSERT_TRUE(platform::parse_double(line.substr(eq + 1), &read)) << line;
    EXPECT_EQ(read, awkward_numbers()[index]) << line;
    // -0.0 equals 0.0, so a lost minus sign would pass the comparison above.
    EXPECT_EQ(std::signbit(read), std::signbit(awkward_numbers()[index])) << line;
    ++lines;
  }
  // Without the count, empty or cut-off output would pass, since the loop checks just the lines it
  // finds.
  EXPECT_EQ(lines, awkward_numbers().size());
}

TEST_F(DialogPresets, stored_presets_decode_outside_with_every_number_unchanged) {
  WexoPresetValues values;
  for (std::size_t i = 0; i < awkward_numbers().size(); ++i) values.emplace("n" + std::to_string(i), awkward_numbers()[i]);
  // This key has no index, so both programs below must drop it before printing. It also carries a
  // quote, a backslash and a two-byte UTF-8 letter through the file.
  values.emplace("text", "quote \" and \\ and \xC3\xA9");
  ASSERT_TRUE(storePresetValues(values, "filter.gaussian.blur", "a.b/c\\d", defaults));
  std::string err;
  // The other programs read the file from disk, so the values must be written out before they
  // start.
  ASSERT_TRUE(defaults.flush(&err)) << err;
  std::string file = defaults.file().string();

  if (!korvi::testing::program_on_path("python3")) GTEST_SKIP() << "python3 not installed";
  // repr is the shortest text that reads back to the same double.
  const std::string script =
      "import json,sys\n"
      "d=json.load(open(sys.argv[1]))['bq.presets.filter.gaussian.blur']['a.b/c\\\\d']\n"
      "assert d.pop('text')=='quote \" and \\\\ and \\u00e9'\n"
      "for k,v in d.items(): print(k+'='+repr(float(v)))\n";
  std::string out;
  // The script checks and removes the text entry, then turns each value into a float, so a whole
  // number such as 42 is printed as one too.
  ASSERT_TRUE(korvi::testing::run_program_output({"/usr/bin/python3", "-c", script, file}, &out, {}, &err)) << err;
  expect_same_numbers(out);

  if (!korvi::testing::program_on_path("jq")) GTEST_SKIP() << "jq not installed";
  // The kind is given as one quoted key in brackets, because bare dots would be read as steps into
  // nested objects.
  ASSERT_TRUE(korvi::testing::run_program_output(
      {"jq", "-r",
       ".[\"bq.presets.filter.gaussian.blur\"][\"a.b/c\\\\d\"] | to_entries[] | select(.key != \"text\") | \"\\(.key)=\\(.value)\"",
       file},
      &out, {}, &err))
      << err;
  expect_same_numbers(out);
}

}  // namespace

}  // namespace brenlow
