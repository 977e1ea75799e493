// Halftone Screen and Transfer: what the fields read as, what OK stores and
// which message a bad field gives.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Brenlow/models/dialogs/WexoHalftoneScreenDialog.h"
#include "Brenlow/models/dialogs/WexoTransferDialog.h"
#include "platform/user_defaults.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

// Checks two dialogs that edit one ink channel at a time and save to the settings on commit.
// Choosing a channel loads that channel's fields from the settings, so each test picks the channel
// before it types. Commit checks the text, and either leaves a message and saves nothing or saves
// the shown channel and calls the completion. The static readers then show what a later reader of
// the settings gets, including the built-in values for missing or malformed entries.
class PrepressDialogsTest : public ::testing::Test {
 protected:
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults{dir / "defaults.json"};
  int done = 0;
};

TEST_F(PrepressDialogsTest, halftone_opens_on_black_with_the_built_in_screens) {
  WexoHalftoneScreenDialog d(defaults, [this] { ++done; });
  EXPECT_TRUE(d.usePrinter());
  EXPECT_EQ(d.channel(), 3);
  EXPECT_EQ(d.freqText(), "53");
  EXPECT_EQ(d.angleText(), "45");
  EXPECT_EQ(d.shape(), 0);
  d.setChannel(0);
  EXPECT_EQ(d.angleText(), "108.40");
  d.setFreqText("not a number");
  d.commit();
  // Frequency text that would otherwise be refused does not stop the commit here, and only the
  // printer flag is saved.
  EXPECT_EQ(done, 1) << "with the printer's screens the fields are not read";
  EXPECT_EQ(defaults.get_json("wexo_ht_default"), nlohmann::json(true));
  EXPECT_FALSE(defaults.contains("wexo_ht_freq_0"));
}

TEST_F(PrepressDialogsTest, halftone_fields_table) {
  // A comma works as a decimal sign, outer spaces are dropped and both angle limits are allowed.
  // When both fields are bad the frequency message wins. The stored numbers matter only in rows
  // without a message.
  struct Case {
    const char* freq;
    const char* angle;
    std::optional<std::string> message;
    double storedFreq, storedAngle;
  } cases[] = {
      {"12,5", "30", std::nullopt, 12.5, 30},
      {"  60 ", "-180", std::nullopt, 60, -180},
      {"85.333", "180", std::nullopt, 85.333, 180},
      {"0", "45", "Frequency must be a positive number.", 0, 0},
      {"-5", "45", "Frequency must be a positive number.", 0, 0},
      {"abc", "abc", "Frequency must be a positive number.", 0, 0},
      {"53", "180.5", "Angle must be between -180 and 180.", 0, 0},
      {"53", "ten", "Angle must be between -180 and 180.", 0, 0},
  };
  for (const Case& c : cases) {
    // Clears what an earlier good row saved, or the check that a refused commit stores nothing
    // would fail.
    defaults.remove("wexo_ht_freq_1");
    WexoHalftoneScreenDialog d(defaults, [this] { ++done; });
    d.setUsePrinter(false);
    d.setChannel(1);
    d.setFreqText(c.freq);
    d.setAngleText(c.angle);
    d.setShape(3);
    // The counter runs on through the whole table, so a refused commit is checked against its
    // value just before.
    const int before = done;
    d.commit();
    EXPECT_EQ(d.validation(), c.message) << c.freq << " / " << c.angle;
    if (c.message) {
      EXPECT_EQ(done, before);
      EXPECT_FALSE(defaults.contains("wexo_ht_freq_1"));
    } else {
      EXPECT_EQ(WexoHalftoneScreenDialog::storedFrequency(defaults, 1), c.storedFreq);
      EXPECT_EQ(WexoHalftoneScreenDialog::storedAngle(defaults, 1), c.storedAngle);
      EXPECT_EQ(WexoHalftoneScreenDialog::storedShape(defaults, 1), 3);
      EXPECT_FALSE(defaults.contains("wexo_ht_freq_0")) << "only the shown ink is stored";
    }
  }
  // The field shows at most two decimals while the setting keeps 85.333. The value is set again
  // here because the last rows removed it.
  defaults.set("wexo_ht_freq_1", 85.333);
  WexoHalftoneScreenDialog d(defaults, nullptr);
  d.setChannel(1);
  EXPECT_EQ(d.freqText(), "85.33");
  d.setFreqText("99");
  d.setChannel(2);
  d.setChannel(1);
  EXPECT_EQ(d.freqText(), "85.33") << "typing not confirmed is dropped";
}

TEST_F(PrepressDialogsTest, transfer_fields_table) {
  using Curve = WexoTransferDialog::Curve;
  // The five texts are the points at 0, 25, 50, 75 and 100%. A blank inner point is stored as -1
  // and fractions are rounded, so 12.5 becomes 13 and "12,4" becomes 12. Blank ends are refused,
  // even when they hold a space, and with two bad points the message names the first.
  struct Case {
    std::array<const char*, 5> fields;
    std::optional<std::string> message;
    Curve stored;
  } cases[] = {
      {{"0", "25", "", "75", "100"}, std::nullopt, {0, 25, -1, 75, 100}},
      {{"0", "12.5", "12,4", " 7 ", "99.5"}, std::nullopt, {0, 13, 12, 7, 100}},
      {{"", "25", "50", "75", "100"}, "The 0% and 100% points are required.", {}},
      {{"0", "25", "50", "75", " "}, "The 0% and 100% points are required.", {}},
      {{"0", "-1", "50", "75", "100"}, "25% must be 0\u2013100 or blank.", {}},
      {{"0", "25", "50", "75", "101"}, "100% must be 0\u2013100 or blank.", {}},
      {{"0", "x", "50", "y", "100"}, "25% must be 0\u2013100 or blank.", {}},
  };
  for (const Case& c : cases) {
    defaults.remove("wexo_tf_pts_4");
    WexoTransferDialog d(defaults, [this] { ++done; });
    d.setChannel(4);
    for (std::size_t i = 0; i < 5; ++i) d.setPointText(i, c.fields[i]);
    d.commit();
    EXPECT_EQ(d.validation(), c.message) << c.fields[1];
    if (!c.message) {
      EXPECT_EQ(WexoTransferDialog::storedPoints(defaults, 4), c.stored);
      // A channel with nothing stored reads as the straight line, so saving channel 4 has not
      // touched channel 0.
      EXPECT_EQ(WexoTransferDialog::storedPoints(defaults, 0), (Curve{0, 25, 50, 75, 100}));
    } else {
      EXPECT_FALSE(defaults.contains("wexo_tf_pts_4"));
    }
  }
  defaults.set("wexo_tf_pts_2", nlohmann::json::array({0, 25, -1, 75, 100}));
  WexoTransferDialog blank(defaults, nullptr);
  blank.setChannel(2);
  EXPECT_EQ(blank.pointText()[2], "");
  // Too few points, a string and a fraction each discard the whole curve. Fractions are rounded
  // only when typed; a stored 12.5 counts as malformed.
  for (const nlohmann::json& bad : {nlohmann::json::array({0, 25, 50, 75}), nlohmann::json("0,25"),
                                    nlohmann::json::array({0, 12.5, 50, 75, 100})}) {
    defaults.set("wexo_tf_pts_3", bad);
    EXPECT_EQ(WexoTransferDialog::storedPoints(defaults, 3), (Curve{0, 25, 50, 75, 100})) << bad.dump();
  }
}

}  // namespace
}  // namespace brenlow
