// The Image Effects dialog's values read from a selection's effect
// dictionary and handed back under the same keys.

#include <gtest/gtest.h>

#include "Brenlow/models/dialogs/WexoImageEffectsModel.h"

namespace brenlow {
namespace {

TEST(ImageEffectsModel, seeds_from_the_effect_dictionary_and_keeps_defaults_for_missing_or_odd_values) {
  const WexoImageEffectsModel none = WexoImageEffectsModel::from_settings(nlohmann::json::object());
  EXPECT_FALSE(none.grayscale || none.sepia || none.invert);
  EXPECT_EQ(none.blur + none.brightness + none.contrast + none.saturation, 0);

  const WexoImageEffectsModel seeded = WexoImageEffectsModel::from_settings(
      {{"sepia", true}, {"blur", 3}, {"contrast", "high"}, {"invert", 1}, {"saturation", nullptr}});
  EXPECT_TRUE(seeded.sepia);
  EXPECT_TRUE(seeded.invert);
  EXPECT_FALSE(seeded.grayscale);
  EXPECT_EQ(seeded.blur, 3);
  EXPECT_EQ(seeded.contrast, 0);
  EXPECT_EQ(seeded.saturation, 0);
  EXPECT_FALSE(WexoImageEffectsModel::from_settings(nlohmann::json::array()).sepia);

  WexoImageEffectsModel typed;
  typed.brightness = 250;  // beyond the slider, kept as typed
  const nlohmann::json out = typed.settings();
  EXPECT_EQ(out["brightness"], 250);
  EXPECT_EQ(out["remove"], false);
  EXPECT_EQ(typed.settings(true)["remove"], true);
  EXPECT_EQ(WexoImageEffectsModel::from_settings(out).brightness, 250);
}

}  // namespace
}  // namespace brenlow
