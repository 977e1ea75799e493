// An RGB output profile shown on sRGB: which bytes count as a usable RGB
// profile, and the in-place RGBA conversion (sRGB through itself, a wider
// space desaturating towards sRGB, alpha left alone).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "raster-colour/lcms_objects.h"
#include "raster-colour/rgb_profile_view.h"
#include "raster-colour/standard_rgb_profiles.h"

namespace photodoc::color {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes display_p3() {
  const StandardRgbSpace* space = standard_rgb_space("Display P3");
  return space ? standard_rgb_profile(*space) : Bytes();
}

TEST(RgbProfileView, TellsRgbProfilesFromOtherBytes) {
  const Bytes p3 = display_p3();
  ASSERT_FALSE(p3.empty());
  const Bytes& srgb = lcms::srgb_profile_bytes();
  struct Case {
    std::string name;
    Bytes icc;
    bool rgb;
  };
  const std::vector<Case> cases = {
      {"no bytes", {}, false}, {"not a profile", {1, 2, 3, 4}, false}, {"sRGB", srgb, true}, {"Display P3", p3, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(is_rgb_profile(c.icc), c.rgb) << c.name;
    EXPECT_EQ(rgb_profile_links_to_srgb(c.icc), c.rgb) << c.name;
    EXPECT_EQ(rgb_profile_or_srgb(c.icc), c.rgb ? c.icc : srgb) << c.name;
    EXPECT_EQ(bool(RgbaToSrgb(c.icc)), c.rgb) << c.name;
  }
}

TEST(RgbProfileView, ConvertsRowsInPlaceKeepingAlpha) {
  Bytes row = {255, 0, 0, 17, 128, 128, 128, 200};
  const Bytes before = row;
  RgbaToSrgb(lcms::srgb_profile_bytes()).convert(row.data(), 2);
  for (std::size_t i = 0; i < row.size(); ++i) EXPECT_NEAR(row[i], before[i], 1) << i;

  // P3's red lies outside sRGB: clipped, the alpha untouched.
  row = before;
  RgbaToSrgb(display_p3()).convert(row.data(), 2);
  EXPECT_EQ(row[0], 255);
  EXPECT_EQ(row[1], 0);
  EXPECT_EQ(row[3], 17);
  EXPECT_EQ(row[7], 200);
  EXPECT_NEAR(row[4], 128, 1) << "grey stays grey";

  // An empty conversion leaves the rows as they are.
  row = before;
  RgbaToSrgb().convert(row.data(), 2);
  EXPECT_EQ(row, before);
}

}  // namespace
}  // namespace photodoc::color
