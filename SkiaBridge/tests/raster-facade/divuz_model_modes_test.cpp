// Sizes, units and mode questions of the raster facade.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/modes_and_profiles.h"
#include "platform/main_queue.h"
#include "raster-engine/document/bit_depth.h"
#include "SkiaBridge/raster-facade/image_geometry.h"

namespace skiabridge {

namespace {

// Checks the arithmetic and the queries behind the size and mode dialogs: unit conversion,
// proportional fitting, automatic resolution, rotated canvas sizes, byte counts and allowed mode
// changes. The first two tests call static functions only and need no document. The last walks one
// model through several states, from no document to a 16-bit one with a layer, so its checks
// depend on their order.
TEST(DivuzModelModes, units_convert_by_their_table) {
  struct Case {
    std::int64_t unit;
    const char* name;
    double at300;  // 300 px at 300 dpi
  };
  // 300 px at 300 dpi is one inch, so each expected value is that unit's count per inch. Numbers
  // outside the table, here 6 and -1, fall back to pixels.
  const Case cases[] = {{0, "pixels", 300}, {1, "inches", 1},  {2, "cm", 2.54},     {3, "mm", 25.4},
                        {4, "points", 72},  {5, "picas", 6},   {6, "pixels", 300},  {-1, "pixels", 300}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unit);
    EXPECT_EQ(WexoDivuzModel::unitName(c.unit), c.name);
    EXPECT_DOUBLE_EQ(WexoDivuzModel::pxToUnit(300, c.unit, 300), c.at300);
    EXPECT_DOUBLE_EQ(WexoDivuzModel::unitToPx(c.at300, c.unit, 300), 300);
  }
  // A resolution of zero gives 0 in both directions instead of a division by zero.
  EXPECT_EQ(WexoDivuzModel::pxToUnit(300, 1, 0), 0);
  EXPECT_EQ(WexoDivuzModel::unitToPx(1, 1, 0), 0);
}

TEST(DivuzModelModes, fitted_sizes_and_auto_resolution) {
  struct Fit {
    std::int64_t rows, cols, newRows, newCols;
    bool heightDrives;
    std::vector<std::int32_t> result;
  };
  // The driving side is kept and the other scaled: 600 columns give 600 * 1000 / 3000 = 200 rows.
  // A driving side of 0 counts as 1, and a source without rows returns the requested size
  // unchanged.
  const Fit fits[] = {
      {1000, 3000, 1, 0, true, {1, 3}},   {1000, 3000, 0, 0, true, {1, 3}},
      {1000, 3000, 0, 600, false, {200, 600}}, {0, 3000, 7, 9, true, {7, 9}},
      {3, 2, 0, 1, false, {2, 1}},  // 1.5 rounds away from zero
  };
  for (const Fit& f : fits)
    EXPECT_EQ(WexoDivuzModel::fitDimensions(f.rows, f.cols, f.newRows, f.newCols, f.heightDrives), f.result)
        << f.rows << "x" << f.cols;
  // Quality 1 gives 1.5 times the screen ruling and quality 2 gives twice: 199.5 and 266 for 133.
  // Quality 0 gives 72 but does not go above the ruling, so 50 stays 50. A negative ruling gives
  // 0.
  EXPECT_EQ(WexoDivuzModel::autoResolutionForScreenLPI(133, 0, 2400), 72);
  EXPECT_EQ(WexoDivuzModel::autoResolutionForScreenLPI(133, 1, 2400), 199.5);
  EXPECT_EQ(WexoDivuzModel::autoResolutionForScreenLPI(133, 2, 2400), 266);
  EXPECT_EQ(WexoDivuzModel::autoResolutionForScreenLPI(50, 0, 2400), 50);
  EXPECT_EQ(WexoDivuzModel::autoResolutionForScreenLPI(-1, 1, 2400), 0);

  EXPECT_EQ(ImageGeometry::rotatedCanvas(100, 200, 90), (std::vector<std::int32_t>{200, 100}));
  EXPECT_EQ(ImageGeometry::rotatedCanvas(100, 200, 180), (std::vector<std::int32_t>{100, 200}));
  // At 45 degrees the sides would grow to about 42426 pixels. An empty result stands for a canvas
  // that is refused, as it does for a zero side.
  EXPECT_TRUE(ImageGeometry::rotatedCanvas(30000, 30000, 45).empty());
  EXPECT_TRUE(ImageGeometry::rotatedCanvas(0, 200, 10).empty());
}

TEST(DivuzModelModes, size_records_and_mode_answers) {
  platform::mark_main_thread();
  auto model = WexoDivuzModel::create();
  EXPECT_EQ(model->sizeInfo().dpi, 72);
  EXPECT_EQ(model->sizeInfo().flatBytes, 0u);
  // Without a document the questions still get defined answers: a sentence, false, or -2.
  EXPECT_EQ(model->modes().transitionBlockerForMode(1), "There is no raster document.");
  EXPECT_FALSE(model->modes().modeNeedsFlatten(2));
  EXPECT_EQ(model->modes().indexedExactColors(), -2);

  std::string error;
  ASSERT_TRUE(model->files().newDocumentWithWidth(20, 10, 150, 3, 1, 0xFFFFFF, &error)) << error;
  WexoDivuzSizeInfo info = model->sizeInfo();
  EXPECT_EQ(info.rows, 10);
  EXPECT_EQ(info.cols, 20);
  EXPECT_EQ(info.dpi, 150);
  // 20 * 10 pixels with 3 channels of one byte give 600. At 16 bits the same picture takes 1200.
  EXPECT_EQ(info.flatBytes, 600u);
  // Doubling the rows doubles both byte counts, and the changed resolution has no part in them.
  const WexoDivuzSizeInfo doubled = model->sizeInfoForRows(20, 20, 300);
  EXPECT_EQ(doubled.flatBytes, 1200u);
  EXPECT_EQ(doubled.layeredBytes, info.layeredBytes * 2);
  EXPECT_EQ(model->sizeInfoForRows(0, 20, 300).flatBytes, 0u);
  ASSERT_TRUE(photodoc::convert_depth(*model->divuzDocument(), 16));
  EXPECT_EQ(model->sizeInfo().flatBytes, 1200u);

  EXPECT_FALSE(ModesAndProfiles::modeTransitionAllowed(9, 0, 3));
  // With the first two arguments fixed, the third decides: 3 is allowed and 4 is not.
  EXPECT_TRUE(ModesAndProfiles::modeTransitionAllowed(6, 3, 3));
  EXPECT_FALSE(ModesAndProfiles::modeTransitionAllowed(6, 3, 4));
  EXPECT_EQ(model->modes().transitionBlockerForMode(0), "RGB → Bitmap is not a supported conversion");
  EXPECT_FALSE(model->modes().modeNeedsFlatten(2));
  // Until now mode 2 did not need flattening. A second layer is what changes the answer, and only
  // for mode 2, not for mode 4.
  model->layers().newLayer("", "normal", 255, &error);
  EXPECT_EQ(model->modes().transitionBlockerForMode(2), "flatten required");
  EXPECT_TRUE(model->modes().modeNeedsFlatten(2));
  EXPECT_FALSE(model->modes().modeNeedsFlatten(4));
  EXPECT_EQ(model->modes().indexedExactColors(), -2);
  EXPECT_EQ(model->modes().indexedDefaultExactDepth(), -1);

  const WexoDivuzConvertOptions defaults = WexoDivuzModel::defaultConvertOptions();
  EXPECT_EQ(defaults.indexedBits, 8);
  EXPECT_EQ(defaults.indexedPalette, 3);
  EXPECT_EQ(defaults.sepInkPercent[6], 50);
  EXPECT_EQ(defaults.sepInkMaximum, 300);
}

}  // namespace

}  // namespace skiabridge
