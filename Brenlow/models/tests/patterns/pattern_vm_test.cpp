/*
 * Checks that the settings held by WexoPatternVM come out as JSON requests for a fill or stroke. A
 * test sets tile, color, size or background and then asks vectorRequest, which reads the values of
 * that moment: a known pf: key gives rows and a cell, an unknown one the classic form. Image tiles
 * go another way, through setImage and then imageRequest or imageTileRGBA.
 */
#include <gtest/gtest.h>

#include "Brenlow/models/patterns/WexoPatternVM.h"

namespace brenlow {
namespace {

using Json = nlohmann::json;

// The dots-3 cell is 10 units wide, so the scale is size / 10: none at 10, 2 at 20.
TEST(PatternVM, requests_for_presets_and_classic_tiles) {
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
  vm.size.set(70.0 / 3);
  EXPECT_EQ(vm.vectorRequest("fill")["patternTransform"], "scale(2.333333333333333)")
      << "the factor as it reads back, not rounded to six digits";
  // r still holds the request made at size 20; this only puts the model back.
  vm.size.set(20);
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

TEST(PatternVM, raster_names_and_seeding) {
  WexoPatternVM vm;
  const std::vector<std::pair<std::string, std::string>> names = {
      {"stripes", "Stripes (vertical)"}, {"pf:smalldot", "Small Dot"}, {"mine", "mine"}, {"dots", "Dots"}};
  for (const auto& [tile, name] : names) {
    vm.tile.set(tile);
    EXPECT_EQ(vm.tileName(), name);
  }
  // A refused fill does not use up the single seeding, so #abc still sets the colour; the later
  // call returns true but changes nothing.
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

namespace brenlow {
namespace {

TEST(PatternVM, image_tiles) {
  WexoPatternVM vm;
  EXPECT_FALSE(vm.imageRequest("fill"));
  // The width is capped at 128 and the aspect is height over width: 1500 / 3000 = 0.5, so the tile
  // is 64 high.
  vm.setImage(3000, 1500, "data:image/png;base64,AA");
  EXPECT_EQ(vm.imageTileW(), 128);
  EXPECT_EQ(vm.imageAspect(), 0.5);
  EXPECT_EQ(vm.imageTileHeight(), 64);
  const nlohmann::json r = *vm.imageRequest("stroke");
  EXPECT_EQ(r["tile"], "image");
  EXPECT_EQ(r["target"], "stroke");
  EXPECT_EQ(r["width"], 128.0);
  EXPECT_EQ(r["height"], 64.0);
  vm.setImage(100, 1, "data:image/png;base64,AA");
  EXPECT_EQ(vm.imageAspect(), 0.01);
  EXPECT_EQ(vm.imageTileHeight(), 1);
  // A width set directly is not capped at 128, and 2000 × 2 gives 4000.
  vm.imageTileW.set(2000);
  vm.imageAspect.set(2);
  EXPECT_EQ(vm.imageTileHeight(), 4000);
  // A 1 × 1 red PNG stretched over a 3 × 2 tile.
  vm.setImage(1, 1,
              "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR4nGP4z8DwHwAFAAH/"
              "iZk9HQAAAABJRU5ErkJggg==");
  // 3 × 2 pixels at 4 bytes each give 24; bytes 0 and 3 are red and alpha of the first pixel.
  const std::optional<std::string> rgba = vm.imageTileRGBA(3, 2);
  ASSERT_TRUE(rgba);
  ASSERT_EQ(rgba->size(), 24u);
  EXPECT_EQ(static_cast<unsigned char>((*rgba)[0]), 255);
  EXPECT_EQ(static_cast<unsigned char>((*rgba)[3]), 255);
  EXPECT_FALSE(vm.imageTileRGBA(0, 2));
}

}  // namespace
}  // namespace brenlow
