/*
 * Follows a settings record between an owner object and a defaults file that lives in a temporary
 * directory of its own. A test seeds the "settings" key, builds the owner on the same store,
 * attaches any observer and then loads, so the notifications and rewrites it checks come from that
 * load. It then compares the record in memory with what the store holds. Damaged input is traced
 * further, through the log and the copies kept under "settings.damaged", and the last test covers
 * a record that cannot be stored.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "packages/utilities/settings/CRPrefUIObj.h"
#include "packages/utilities/tests/log_capture.h"
#include "platform/user_defaults.h"
#include "testing/temp_dir.h"

namespace {

using json = nlohmann::json;
using korvi::testing::LogCapture;

// The five keys that a default record encodes to, with their default values. It returns a new
// object, so a test can change or extend its copy freely.
json required() {
  return json{{"view_rulers", true}, {"view_wireframes", false}, {"pixel_perfect", true}, {"pixel_preview", false},
              {"units", "pt"}};
}

TEST(CRPrefUIObj, first_launch_keeps_the_fresh_record_and_writes_nothing) {
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults(dir / "defaults.json");
  CRPrefUIObj owner(defaults);
  owner.load_pref();
  EXPECT_EQ(owner.settings(), CRSettings{});
  EXPECT_FALSE(defaults.contains("settings"));
  // The launch step marks the sample document and saves.
  CRSettings next = owner.settings();
  // One optional field is set, so the stored object must be the five required keys plus this one.
  // An optional written out as null or with a default would break the comparison below.
  next.sample_document_opened = true;
  owner.set_settings(next);
  json expected = required();
  expected["sample_document_opened"] = true;
  EXPECT_EQ(defaults.get_json("settings"), expected);
}

TEST(CRPrefUIObj, a_damaged_record_keeps_every_good_value_and_its_copy) {
  struct Case {
    const char* why;
    std::function<void(json&)> damage;
    std::function<bool(const CRSettings&)> repaired;  // the damaged field took its fresh value
  };
  const Case cases[] = {
      {"a required key missing", [](json& j) { j.erase("units"); }, [](const CRSettings& s) { return s.units == "pt"; }},
      {"a required value of the wrong type", [](json& j) { j["view_rulers"] = "yes"; },
       [](const CRSettings& s) { return s.view_rulers; }},
      {"an optional value of the wrong type", [](json& j) { j["font_size_text"] = "12pt"; },
       [](const CRSettings& s) { return !s.font_size_text; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    LogCapture capture;
    korvi::testing::TempDir dir;
    platform::UserDefaults defaults(dir / "defaults.json");
    // The user's own values around the damage.
    json stored = required();
    // "cm" and false differ from the fresh values "pt" and true, so a repair that reset the whole
    // record would fail the checks further down.
    stored["units"] = "cm";
    stored["view_rulers"] = false;
    stored["ruler_units"] = "mm";
    stored["font_size_text"] = 18.0;
    stored["recent_font_families"] = json::array({"Inter", "Lora"});
    // The damage goes in after the good values. In the first case "units" holds "cm" when it is
    // erased, so the repaired record must read "pt" while view_rulers stays false.
    c.damage(stored);
    defaults.set("settings", stored);
    // An earlier damaged record is never written over.
    defaults.set("settings.damaged", "earlier");
    CRPrefUIObj owner(defaults);
    int told = 0;
    owner.add_observer([&](const CRSettings&) { ++told; });
    owner.load_pref();
    const CRSettings& s = owner.settings();
    EXPECT_TRUE(c.repaired(s));
    EXPECT_EQ(s.ruler_units, "mm");
    EXPECT_EQ(s.recent_font_families, (std::vector<std::string>{"Inter", "Lora"}));
    // Asking contains() first matters: operator[] on a missing key would insert a null into
    // stored, which is compared whole with the saved copy below. The other two keys are present in
    // all three cases, so indexing them adds nothing.
    if (stored.contains("units")) EXPECT_EQ(s.units, stored["units"]);
    if (stored["view_rulers"].is_boolean()) EXPECT_FALSE(s.view_rulers);
    if (stored["font_size_text"].is_number()) EXPECT_EQ(s.font_size_text, 18.0);
    // Repairing and writing back still amount to a single notification.
    EXPECT_EQ(told, 1);
    EXPECT_EQ(defaults.get_json("settings.damaged"), "earlier");
    // The name "settings.damaged" is taken, so the copy moves on to the "-2" suffix. It holds the
    // record as found, bad value included.
    EXPECT_EQ(defaults.get_json("settings.damaged-2"), stored);
    // The repaired record is what is stored now and what the next launch reads.
    json written;
    ASSERT_TRUE(s.to_json(&written));
    EXPECT_EQ(defaults.get_json("settings"), written);
    EXPECT_TRUE(capture.any_starts_with("ERR load_pref ")) << ::testing::PrintToString(capture.lines());
  }
}

TEST(CRPrefUIObj, a_loaded_record_is_written_back_in_the_encoders_form) {
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults(dir / "defaults.json");
  json stored = required();
  stored["units"] = "cm";
  // A null optional and an unknown key both load without complaint, and both are gone from the
  // rewritten record, which is the required five with "cm".
  stored["paint_fill_text"] = nullptr;
  stored["legacy_key"] = "x";
  defaults.set("settings", stored);
  CRPrefUIObj owner(defaults);
  std::vector<std::string> seen_units;
  // Pairs the owner's current units with the incoming ones. The expected "pt>cm" fixes the order:
  // observers run while the owner still holds the old record.
  owner.add_observer([&](const CRSettings& next) { seen_units.push_back(owner.settings().units + ">" + next.units); });
  owner.load_pref();
  EXPECT_EQ(owner.settings().units, "cm");
  EXPECT_EQ(seen_units, std::vector<std::string>{"pt>cm"});
  json expected = required();
  expected["units"] = "cm";
  EXPECT_EQ(defaults.get_json("settings"), expected);
  // Another process reads the same numbers back.
  CRSettings next = owner.settings();
  // This double differs from 0.3 in its last digits, so a writer that shortened numbers would give
  // back 0.3. The second UserDefaults opens the same file, which makes this a check of what
  // reached the disk.
  next.stroke_width_shape = 0.30000000000000004;
  owner.set_settings(next);
  platform::UserDefaults reread(dir / "defaults.json");
  EXPECT_EQ(reread.get_json("settings")["stroke_width_shape"].get<double>(), 0.30000000000000004);
}

TEST(CRPrefUIObj, a_record_that_cannot_be_encoded_keeps_the_stored_one) {
  LogCapture capture;
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults(dir / "defaults.json");
  CRPrefUIObj owner(defaults);
  // A good save first, so that the store has something to keep when the next one fails.
  owner.set_settings(CRSettings{});
  CRSettings bad;
  bad.stroke_width_shape = std::nan("");
  owner.set_settings(bad);
  // The owner takes on the new record even though saving it failed, so memory and store differ
  // here. NaN is unequal to itself, hence a check that the field is present and not a comparison
  // of values.
  EXPECT_FALSE(owner.settings().stroke_width_shape == std::nullopt);
  EXPECT_EQ(defaults.get_json("settings"), required());
  EXPECT_TRUE(capture.any_starts_with("ERR save_pref "));
}

}  // namespace
