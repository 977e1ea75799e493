/*
 * Checks the parsing of CSS font-stretch and font-variation-settings values, and the packing of
 * four-letter axis tags into the integers that the variation settings are keyed by.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vector-engine/text/font_values.h"

namespace svgscene {
namespace {

constexpr AxisTag kWght = make_axis_tag('w', 'g', 'h', 't');
constexpr AxisTag kWdth = make_axis_tag('w', 'd', 't', 'h');

TEST(FontStretch, keywords_and_percentages_set_class_and_percent) {
  struct Case {
    std::string value;
    bool ok;
    std::int32_t width_class;
    double percent;
  };
  // A percentage takes the class whose width is nearest: 110 is closer to 112.5 (class 6) than to
  // 100. Above the scale the class stops at 9 but the percent stays 300. The 7s in the failing
  // rows are the values set before the call, which a refused value must leave alone.
  const std::vector<Case> cases = {
      {"Condensed", true, 3, 75},
      {" ultra - condensed ", true, 1, 50},
      {"NORMAL", true, 5, 100},
      {"ultra-expanded", true, 9, 200},
      {"56.25%", true, 1, 56.25},  // halfway between 50 and 62.5 keeps the lower class
      {"110%", true, 6, 110},
      {"300%", true, 9, 300},
      {"0%", false, 7, 7},
      {"abc%", false, 7, 7},
      {"-20%", false, 7, 7},
      {"120", false, 7, 7},
      {"", false, 7, 7},
      {"wider", false, 7, 7},
  };
  for (const Case& c : cases) {
    std::int32_t width_class = 7;
    double percent = 7;
    EXPECT_EQ(parse_font_stretch(c.value, width_class, percent), c.ok) << c.value;
    EXPECT_EQ(width_class, c.width_class) << c.value;
    EXPECT_DOUBLE_EQ(percent, c.percent) << c.value;
  }
}

TEST(FontVariationSettings, reads_tags_and_numbers_in_order) {
  struct Case {
    std::string value;
    std::vector<FontVariation> settings;
  };
  // A repeated tag keeps its first place but takes the last value. A bad entry, such as a
  // three-letter tag or a word for a number, is skipped without losing its neighbours.
  const std::vector<Case> cases = {
      {"'wght' 500, \"wdth\" 80", {{kWght, 500}, {kWdth, 80}}},
      {"wght 700", {{kWght, 700}}},
      {"'wght' 400, 'wght' 500", {{kWght, 500}}},
      {"'wdth' 80, 'wght' 400, 'wdth' 90", {{kWdth, 90}, {kWght, 400}}},
      {"'wght'500", {{kWght, 500}}},
      {"'wgh' 500, 'wght' 1.5e2", {{kWght, 150}}},
      {"'wght' bold, 'wdth' 75", {{kWdth, 75}}},
      {"'wght", {}},
      {"'wght' ", {}},
      {"  Normal ", {}},
      {" none", {}},
      {"inherit", {}},
      {"revert", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_font_variation_settings(c.value), c.settings) << c.value;
}

TEST(AxisTags, pack_and_unpack_big_endian) {
  // The first letter is the highest byte: w, g, h, t are 0x77, 0x67, 0x68, 0x74.
  EXPECT_EQ(kWght, 0x77676874u);
  EXPECT_EQ(axis_tag_string(kWght), "wght");
  EXPECT_EQ(axis_tag_string(0), "");
}

}  // namespace
}  // namespace svgscene
