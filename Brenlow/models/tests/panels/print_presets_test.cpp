// Print presets: the stored JSON form, the two comparisons, the order by
// the user's collation, names that are one preset, and a damaged list that
// loses only its damaged entries.

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>
#include <unicode/locid.h>

#include "Brenlow/models/settings/WexoPrintPreset.h"
#include "Brenlow/models/settings/print_settings.h"
#include "platform/user_defaults.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

class PrintPresetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UErrorCode status = U_ZERO_ERROR;
    // Preset order depends on ICU's default locale, which is shared by the whole process; fixing
    // it keeps the expected lists the same on each machine.
    icu::Locale::setDefault(icu::Locale("en_US"), status);
  }
  korvi::testing::TempDir dir;
  // Built from dir, so it must be declared after it; it is also destroyed first, while the
  // directory still exists.
  platform::UserDefaults defaults{dir / "defaults.json"};

  static WexoPrintPreset named(const std::string& name) {
    WexoPrintPreset p;
    p.name = name;
    return p;
  }
  // Reads the list back through the store, so the order seen is the stored one and not one kept in
  // memory.
  std::vector<std::string> names() {
    std::vector<std::string> out;
    for (const WexoPrintPreset& p : WexoPrintPresetStore::loadAll(defaults)) out.push_back(p.name);
    return out;
  }
  // Goes around the store to plant text that upsert would not write itself.
  void store_raw(const std::string& text) { defaults.set(kPrintPresetsKey, text); }
};

TEST_F(PrintPresetsTest, json_round_trip_and_optional_keys) {
  WexoPrintPreset full = named("Proof");
  full.printerName = "KorviPDF";
  full.copies = 3;
  full.landscape = true;
  full.scalePercent = 42.5;
  full.posTopInches = -1.25;
  full.unitIndex = 2;
  full.convertToCMYK = true;
  EXPECT_EQ(WexoPrintPreset::fromJSON(full.toJSON()), full);
  EXPECT_FALSE(named("x").toJSON().contains("printerName"));

  nlohmann::json sparse = full.toJSON();
  sparse.erase("printerName");
  sparse.erase("convertToCMYK");
  sparse.erase("convert16BitTo8Bit");
  // Unknown keys are ignored, so an entry with extra fields still loads.
  sparse["somethingElse"] = 7;
  const std::optional<WexoPrintPreset> read = WexoPrintPreset::fromJSON(sparse);
  ASSERT_TRUE(read);
  EXPECT_FALSE(read->printerName);
  EXPECT_FALSE(read->convertToCMYK);
  EXPECT_FALSE(read->convert16BitTo8Bit);

  // Without any one of these keys the entry is refused as a whole, unlike the optional ones above,
  // which read as unset or false.
  for (const char* required : {"name", "copies", "landscape", "scalePercent", "unitIndex", "labels"}) {
    nlohmann::json missing = full.toJSON();
    missing.erase(required);
    EXPECT_FALSE(WexoPrintPreset::fromJSON(missing)) << required;
  }
  nlohmann::json wrong = full.toJSON();
  // A fraction is not cut down to 1; the wrong kind of number makes the entry unreadable.
  wrong["copies"] = 1.5;
  EXPECT_FALSE(WexoPrintPreset::fromJSON(wrong));
}

TEST_F(PrintPresetsTest, same_settings_ignores_name_and_printer_within_tolerances) {
  struct Case {
    double scale, top, left;
    bool same;
  } cases[] = {
      {100.0009, 1, 0, true}, {100.002, 1, 0, false}, {100, 1.00009, 0, true},
      {100, 1.0002, 0, false}, {100, 1, 0.00009, true}, {100, 1, 0.0002, false},
  };
  WexoPrintPreset a = named("A");
  a.scalePercent = 100;
  a.posTopInches = 1;
  a.posLeftInches = 0;
  // The scale may differ by a little under 0.001 and the offsets by a little under 0.0001 and
  // still count as the same. Exact equality fails in each row because the name and printer differ.
  for (const Case& c : cases) {
    WexoPrintPreset b = a;
    b.name = "B";
    b.printerName = "Elsewhere";
    b.scalePercent = c.scale;
    b.posTopInches = c.top;
    b.posLeftInches = c.left;
    EXPECT_EQ(a.hasSameSettings(b), c.same) << c.scale << " " << c.top << " " << c.left;
    EXPECT_FALSE(a == b);
  }
  WexoPrintPreset copies = a;
  copies.copies = 2;
  EXPECT_FALSE(a.hasSameSettings(copies));
}

TEST_F(PrintPresetsTest, saving_sorts_by_collation_stably_and_replaces_in_place) {
  struct Step {
    const char* save;
    std::vector<std::string> after;
  } steps[] = {
      {"b", {"b"}},
      {"A", {"A", "b"}},
      {"c", {"A", "b", "c"}},
      {"\u00c9clair", {"A", "b", "c", "\u00c9clair"}},
      {"alpha", {"A", "alpha", "b", "c", "\u00c9clair"}},
      {"Alpha", {"A", "alpha", "Alpha", "b", "c", "\u00c9clair"}},
      {"b", {"A", "alpha", "Alpha", "b", "c", "\u00c9clair"}},
  };
  // The steps share one list, so each expected order builds on the one before. The last step saves
  // b again and must not lengthen the list.
  for (const Step& step : steps) {
    ASSERT_TRUE(WexoPrintPresetStore::upsert(defaults, named(step.save)));
    EXPECT_EQ(names(), step.after) << "after saving " << step.save;
  }
  // Collation places É with the E's, before f; a byte order would not.
  ASSERT_TRUE(WexoPrintPresetStore::upsert(defaults, named("f")));
  EXPECT_EQ(names().back(), "f");

  WexoPrintPreset replaced = named("b");
  // A changed field shows that the later save wins over the stored entry, which a count of names
  // alone could not tell.
  replaced.copies = 9;
  ASSERT_TRUE(WexoPrintPresetStore::upsert(defaults, replaced));
  EXPECT_EQ(WexoPrintPresetStore::preset(defaults, "b")->copies, 9);
  const std::vector<std::string> listed = names();
  EXPECT_EQ(std::count(listed.begin(), listed.end(), "b"), 1);
}

TEST_F(PrintPresetsTest, canonically_equal_names_are_one_preset) {
  const std::string composed = "Caf\u00e9";
  // The same visible name with other bytes: a plain e followed by a combining accent, where the
  // first spelling uses a single character.
  const std::string decomposed = "Cafe\u0301";
  ASSERT_TRUE(WexoPrintPresetStore::upsert(defaults, named(composed)));
  WexoPrintPreset again = named(decomposed);
  again.copies = 4;
  ASSERT_TRUE(WexoPrintPresetStore::upsert(defaults, again));
  ASSERT_EQ(names().size(), 1u);
  EXPECT_EQ(WexoPrintPresetStore::preset(defaults, composed)->copies, 4);
  EXPECT_FALSE(WexoPrintPresetStore::preset(defaults, "caf\u00e9")) << "case still counts";

  // The selection is stored in one spelling and the preset removed by the other, so clearing it
  // also needs the canonical comparison.
  defaults.set(kPrintPresetSelectedKey, composed);
  ASSERT_TRUE(WexoPrintPresetStore::remove(defaults, decomposed));
  EXPECT_TRUE(names().empty());
  EXPECT_TRUE(defaults.contains(kPrintPresetSelectedKey));
  // The key stays and holds an empty string. The "?" fallback would show up if the key had been
  // removed instead.
  EXPECT_EQ(defaults.get_string(kPrintPresetSelectedKey, "?"), "");
  // The list is kept as a JSON string holding the text of an array, not as an array value, so the
  // empty list is the two characters [].
  EXPECT_EQ(defaults.get_json(kPrintPresetsKey), nlohmann::json("[]"));
}

TEST_F(PrintPresetsTest, a_damaged_entry_costs_only_itself_and_its_bytes_are_kept) {
  nlohmann::json good = named("Good").toJSON();
  nlohmann::json bad = named("Bad").toJSON();
  bad.erase("copies");
  // Two kinds of damage beside one good entry: an object that lacks a required key, and an element
  // that is no object at all.
  const std::string stored = nlohmann::json::array({good, bad, 17}).dump();
  store_raw(stored);
  const WexoPrintPresetStore::Reading reading = WexoPrintPresetStore::read(defaults);
  EXPECT_TRUE(reading.damaged);
  EXPECT_EQ(names(), std::vector<std::string>{"Good"});
  EXPECT_FALSE(defaults.contains(kPrintPresetsBackupKey)) << "reading writes nothing";

  ASSERT_TRUE(WexoPrintPresetStore::upsert(defaults, named("New")));
  EXPECT_EQ(names(), (std::vector<std::string>{"Good", "New"}));
  // The first write over a damaged list copies the old text to the backup key, byte for byte.
  // Otherwise the entries that could not be read would be lost when only Good and New are written
  // back.
  EXPECT_EQ(defaults.get_json(kPrintPresetsBackupKey), nlohmann::json(stored));

  // One text doesn't parse, the other parses but is an object where an array is needed; both read
  // as an empty list.
  for (const char* unreadable : {"not json", "{\"name\":\"x\"}"}) {
    store_raw(unreadable);
    EXPECT_TRUE(names().empty()) << unreadable;
  }
}

TEST_F(PrintPresetsTest, a_preset_that_cannot_be_written_is_reported_and_changes_nothing) {
  ASSERT_TRUE(WexoPrintPresetStore::upsert(defaults, named("Kept")));
  const nlohmann::json before = defaults.get_json(kPrintPresetsKey);
  WexoPrintPreset broken = named("Broken");
  // JSON has no way to write infinity, so this preset could not be read back as it was saved.
  broken.scalePercent = std::numeric_limits<double>::infinity();
  std::string error;
  EXPECT_FALSE(WexoPrintPresetStore::upsert(defaults, broken, &error));
  EXPECT_NE(error.find("Broken"), std::string::npos) << error;
  // The check has to come before the write, so that a refused preset can't take Kept with it.
  EXPECT_EQ(defaults.get_json(kPrintPresetsKey), before);
}

}  // namespace
}  // namespace brenlow
