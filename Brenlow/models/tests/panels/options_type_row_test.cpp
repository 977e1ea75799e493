// The options bar's type row: the families it offers, the style it shows,
// the size it sends and the colour swatch's reading of the fill.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Brenlow/models/controls/WexoOptionsTypeRow.h"

namespace brenlow {
namespace {

namespace R = WexoOptionsTypeRow;
using List = std::vector<std::string>;

TEST(OptionsTypeRow, FamilyListAndStyles) {
  EXPECT_EQ(R::familyList({"Inter", "", "Inter", "DejaVu Sans"}, "Inter", false), (List{"Inter", "DejaVu Sans"}));
  EXPECT_EQ(R::familyList({}, "", false), (List{"Helvetica", "Arial", "Times New Roman", "Courier"}));
  EXPECT_EQ(R::familyList({"Inter"}, "Gone", true), (List{std::string(R::kMixedFamily), "Gone", "Inter"}));

  using M = WexoFontStyleCatalog::Member;
  const std::vector<M> members = {{"Light", "F-Light", false, false},
                                  {"Regular", "F-Regular", false, false},
                                  {"Bold Condensed", "F-BoldCond", true, false},
                                  {"Bold", "F-Bold", true, false}};
  EXPECT_EQ(R::chooseStyle(members, false, false, false)->psName, "F-Regular") << "a basic name wins";
  EXPECT_EQ(R::chooseStyle(members, true, false, false)->psName, "F-Bold");
  EXPECT_EQ(R::chooseStyle({members[0]}, true, true, false)->psName, "F-Light") << "no candidate: the first";
  EXPECT_FALSE(R::chooseStyle(members, false, false, true)) << "mixed";
  EXPECT_FALSE(R::chooseStyle({}, false, false, false));
}

TEST(OptionsTypeRow, SizesAndSwatches) {
  struct SizeCase {
    double in;
    std::optional<std::int64_t> out;
  };
  for (const SizeCase& c : {SizeCase{12.5, 13}, {-12.5, 6}, {1, 6}, {500, 288}, {23.4, 23},
                            {std::numeric_limits<double>::quiet_NaN(), std::nullopt},
                            {std::numeric_limits<double>::infinity(), std::nullopt}}) {
    EXPECT_EQ(R::sizeToSend(c.in), c.out) << c.in;
  }

  struct SwatchCase {
    const char* fill;
    bool mixed, valid, none, showMixed;
    const char* initial;
  };
  for (const SwatchCase& c : {SwatchCase{" #FF0000 ", false, true, false, false, "#FF0000"},
                              {"", false, true, false, false, "#000000"},
                              {"#abc", false, true, false, false, "#abc"},
                              {"#zzzzzz", false, false, false, true, "#000000"},  // the length alone is not enough
                              {"none", false, false, true, false, "#000000"},
                              {"#112233", true, true, false, true, "#000000"},
                              {"red", false, false, false, true, "#000000"}}) {
    const R::Swatch s = R::swatch(c.fill, c.mixed);
    EXPECT_EQ(s.valid, c.valid) << c.fill;
    EXPECT_EQ(s.none, c.none) << c.fill;
    EXPECT_EQ(s.showMixed, c.showMixed) << c.fill;
    EXPECT_EQ(s.initial, c.initial) << c.fill;
  }
  EXPECT_TRUE(R::alignmentSelected("c", "c", false));
  EXPECT_FALSE(R::alignmentSelected("c", "c", true));
  EXPECT_FALSE(R::alignmentSelected("l", "c", false));
}

}  // namespace
}  // namespace brenlow
