// Separation Setup: the stored press values every reader shares, and the
// dialog's checks, rounding and Reset to Defaults.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Brenlow/models/dialogs/WexoSeparationSetupDialog.h"
#include "Brenlow/models/settings/separation_settings.h"
#include "platform/user_defaults.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

// Each test gets its own directory and an empty store. dir is declared before defaults because the
// store's path is built from it, and it is destroyed after the store for the same reason. Dialogs
// from open() share that store, so what one commits the next one shows.
class SeparationSetupTest : public ::testing::Test {
 protected:
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults{dir / "defaults.json"};
  int done = 0;
  WexoSeparationSetupDialog open() { return WexoSeparationSetupDialog(defaults, [this] { ++done; }); }
};

TEST_F(SeparationSetupTest, readers_clamp_to_the_dialog_ranges_and_ignore_bad_ink_arrays) {
  EXPECT_EQ(storedSeparationValues(defaults), SeparationValues{});
  // The first six densities are held to 70–100 and the last to 30–70, so 60 rises to 70 and the
  // final 90 falls to 70.
  defaults.set(kSeparationInkKey, nlohmann::json::array({95, 60, 100, 100, 80, 100, 90}));
  // Too large for 32 bits, yet it must come back as the upper limit, 220.
  defaults.set(kSeparationGammaKey, 5000000000LL);
  defaults.set(kSeparationInkMaxKey, 150);
  defaults.set(kSeparationUCAKey, -4);
  const SeparationValues read = storedSeparationValues(defaults);
  EXPECT_EQ(read.inkPercent, (std::array<std::int32_t, 7>{95, 70, 100, 100, 80, 100, 70}));
  EXPECT_EQ(read.gammaX100, 220);
  EXPECT_EQ(read.inkMaximum, 200);
  EXPECT_EQ(read.ucaPercent, 0);

  // An ink array counts as a whole or not at all. Six entries, one fractional entry or a plain
  // string each bring back the full default set; the good entries are not kept.
  for (const nlohmann::json& bad : {nlohmann::json::array({80, 80, 100, 100, 80, 100}),
                                    nlohmann::json::array({80, 80, 100, 100, 80.5, 100, 50}),
                                    nlohmann::json("80")}) {
    defaults.set(kSeparationInkKey, bad);
    EXPECT_EQ(storedInkDensities(defaults), SeparationValues{}.inkPercent) << bad.dump();
  }
  // Zero is outside 200–400 but has its own meaning, so it passes where 150 was raised to 200.
  defaults.set(kSeparationInkMaxKey, 0);
  skiabridge::WexoDivuzConvertOptions options;
  applySeparationValues(options, storedSeparationValues(defaults));
  EXPECT_EQ(options.sepInkMaximum, 0) << "0 means no limit";
  EXPECT_EQ(options.sepGammaX100, 220);
}

TEST_F(SeparationSetupTest, opening_shows_the_stored_values) {
  WexoSeparationSetupDialog fresh = open();
  EXPECT_EQ(fresh.gammaText(), "1.40");
  EXPECT_EQ(fresh.inkMaxText(), "300");
  EXPECT_EQ(fresh.ucaText(), "0");
  EXPECT_EQ(fresh.inkTexts(), (std::array<std::string, 7>{"80", "80", "100", "100", "80", "100", "50"}));
  // Gamma is stored as hundredths, 142 for 1.42. The new value appears because the texts are
  // filled from the store when a dialog opens.
  defaults.set(kSeparationGammaKey, 142);
  EXPECT_EQ(open().gammaText(), "1.42");
}

TEST_F(SeparationSetupTest, ok_checks_in_order_and_stores_rounded_integers) {
  struct Case {
    const char* gamma;
    const char* limit;
    const char* uca;
    int ink;  // -1: none changed
    const char* density;
    const char* message;  // null: stored
  };
  // The first failing check gives the message: gamma, then ink limit, UCA and densities. So 2.5
  // with a limit of 100 reports gamma, and 2.2 passes as the inclusive end. A comma counts as the
  // decimal sign in 1,4. Ranges are checked before rounding: 69.6 is refused although it would
  // round to 70. Keep the accepted row last, since the cases share one store and later dialogs
  // would open with its cyan of 75.
  const Case cases[] = {
      {"2.5", "100", "0", -1, "", "Gamma must be between 1.00 and 2.20."},
      {"2.2", "100", "0", -1, "", "Total Ink Limit must be 0 or between 200 and 400."},
      {"1,4", "150", "0", -1, "", "Total Ink Limit must be 0 or between 200 and 400."},
      {"1.4", "300", "101", -1, "", "UCA Amount must be between 0 and 100."},
      {"1.4", "300", "0", 6, "75", "Gray (C+M+Y) density must be 30\u201370."},
      {"1.4", "300", "0", 5, "65", "Blue (C+M) density must be 70\u2013100."},
      {"1.4", "300", "0", 0, "69.6", "Cyan density must be 70\u2013100."},
      {"1.4", "300", "0", 1, "lots", "Magenta density must be a number."},
      {"1.4", "300", "0", 0, "75", nullptr},
  };
  for (const Case& c : cases) {
    WexoSeparationSetupDialog dialog = open();
    dialog.setGammaText(c.gamma);
    dialog.setInkMaxText(c.limit);
    dialog.setUcaText(c.uca);
    if (c.ink >= 0) dialog.setInkText(static_cast<std::size_t>(c.ink), c.density);
    dialog.commit();
    if (c.message) {
      EXPECT_EQ(dialog.validation(), std::optional<std::string>(c.message)) << c.gamma << " " << c.density;
      // A refused commit must leave the store untouched, including the fields that were valid.
      EXPECT_FALSE(defaults.contains(kSeparationGammaKey));
      continue;
    }
    EXPECT_FALSE(dialog.validation());
    EXPECT_EQ(storedInkDensities(defaults)[0], 75);
  }

  WexoSeparationSetupDialog dialog = open();
  dialog.setGammaText("1,8");
  dialog.setInkMaxText("0");
  dialog.setInkText(2, "99.5");
  dialog.commit();
  EXPECT_EQ(defaults.get_json(kSeparationGammaKey), 180);
  EXPECT_EQ(defaults.get_json(kSeparationInkMaxKey), 0);
  EXPECT_EQ(storedInkDensities(defaults)[2], 100) << "halves round away from zero";
  // One call from the accepted row and one from this dialog; the eight refused commits did not
  // call back.
  EXPECT_EQ(done, 2);
}

TEST_F(SeparationSetupTest, reset_to_defaults_takes_effect_at_ok_not_on_cancel) {
  defaults.set(kSeparationGammaKey, 180);
  {
    WexoSeparationSetupDialog dialog = open();
    dialog.setGammaText("9");
    dialog.commit();
    ASSERT_TRUE(dialog.validation());
    // Reset clears the message along with the texts, but writes nothing yet: the 180 is still
    // stored after Cancel.
    dialog.resetToDefaults();
    EXPECT_FALSE(dialog.validation());
    EXPECT_EQ(dialog.gammaText(), "1.40");
    dialog.cancel();
  }
  EXPECT_EQ(defaults.get_json(kSeparationGammaKey), 180) << "Cancel keeps what was stored";
  WexoSeparationSetupDialog dialog = open();
  dialog.resetToDefaults();
  dialog.commit();
  // Committing after a reset removes the keys instead of writing the default numbers, and the
  // readers then fall back to their defaults.
  EXPECT_FALSE(defaults.contains(kSeparationGammaKey));
  EXPECT_FALSE(defaults.contains(kSeparationInkKey));
  EXPECT_EQ(storedSeparationValues(defaults), SeparationValues{});
}

}  // namespace
}  // namespace brenlow
