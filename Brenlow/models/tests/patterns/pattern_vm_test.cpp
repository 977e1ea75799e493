#include <gtest/gtest.h>

#include "Brenlow/models/patterns/WexoPatternVM.h"

namespace brenlow {
namespace {

using Json = nlohmann::json;

TEST(PatternVM, RequestsForPresetsAndClassicTiles) {
  WexoPatternVM vm;
  vm.tile.set("pf:dots-3");
  vm.color.set("#FF0000");
  vm.size.set(10);
  Json r = vm.vectorRequest("stroke");
  EXPECT_EQ(r["target"], "stroke");
  EXPECT_EQ(r["cellW"], 10.0);
  EXPECT_FALSE(r.contains("patternTransform")) << "a preset cell equal to the size needs no scale";
  EXPECT_EQ(r["children"], Json::array({Json::array({"rect", "x", "0", "y", "0", "width", "3", "height", "3", "fill", "#FF0000"})}));
  vm.size.set(20);
  vm.useBackground.set(true);
  vm.background.set("#00FF00");
  r = vm.vectorRequest("fill");
  EXPECT_EQ(r["patternTransform"], "scale(2)");
  EXPECT_EQ(r["children"][0][0], "rect");
  EXPECT_EQ(r["children"][0][10], "#00FF00") << "the background row comes first";

  vm.tile.set("pf:nope");
  vm.size.set(0);
  r = vm.vectorRequest("fill");
  EXPECT_EQ(r["tile"], "pf:nope") << "an unknown preset goes in the classic form";
  EXPECT_EQ(r["size"], 1.0);
  EXPECT_EQ(r["background"], "#00FF00");
  vm.useBackground.set(false);
  EXPECT_FALSE(vm.vectorRequest("fill").contains("background"));
}

TEST(PatternVM, RasterNamesAndSeeding) {
  WexoPatternVM vm;
  const std::vector<std::pair<std::string, std::string>> names = {
      {"stripes", "Stripes (vertical)"}, {"pf:smalldot", "Small Dot"}, {"mine", "mine"}, {"dots", "Dots"}};
  for (const auto& [tile, name] : names) {
    vm.tile.set(tile);
    EXPECT_EQ(vm.tileName(), name);
  }
  EXPECT_FALSE(vm.seedFromFill("none"));
  EXPECT_FALSE(vm.seedFromFill("url(#g)"));
  EXPECT_EQ(vm.color(), "#000000");
  EXPECT_TRUE(vm.seedFromFill("#abc"));
  EXPECT_EQ(vm.color(), "#AABBCC");
  EXPECT_TRUE(vm.seedFromFill("#123456"));
  EXPECT_EQ(vm.color(), "#AABBCC") << "seeded once per model";
}

}  // namespace
}  // namespace brenlow
