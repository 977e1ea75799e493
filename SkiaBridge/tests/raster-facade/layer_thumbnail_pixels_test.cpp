// What a layer's thumbnail shows: the layer's own pixels scaled down, for a
// shape layer made as the Shape tool makes it (transparent planes, a fill
// and a vector mask) and for a type layer before and after a PSD save and
// open, through edits and undo.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "SkiaBridge/master/text_measure.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/layer_thumbnails.h"
#include "SkiaBridge/raster-facade/paths_job.h"
#include "SkiaBridge/raster-facade/smart_objects.h"
#include "SkiaBridge/raster-facade/type_layers_job.h"
#include "platform/main_queue.h"
#include "raster-engine/document/smart_object_layer.h"
#include "testing/temp_dir.h"
#include "vector-engine/geometry/path_ops.h"
#include "vector-engine/geometry/path_text.h"
#include "vector-engine/geometry/text_bounds.h"
#include "vector-engine/render/text_layout.h"

namespace skiabridge {

namespace {

class LayerThumbnailPixels : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    svgscene::set_text_measure_hook(skiabridge::wexo_glyph_ink_measure());
    SmartObjects::installRasterizer();
    model_ = WexoDivuzModel::create();
  }
  void TearDown() override { platform::drain_main_queue(); }

  static std::size_t inkedPixels(const photodoc::RgbaBitmap& b) {
    std::size_t n = 0;
    for (std::size_t i = 3; i < b.pixels.size(); i += 4) n += b.pixels[i] > 0;
    return n;
  }

  std::shared_ptr<WexoDivuzModel> model_;
};

// A rectangle over the middle half of the document shown in a 20 x 15
// thumbnail: the fill covers the rectangle's 10 x 7.5 pixels, softened at
// most one pixel past its edge, and nothing else, after the shape is made
// and after an undo and a redo; at sizes the thumbnail halves and shrinks
// forty and two hundred times.
TEST_F(LayerThumbnailPixels, a_shape_layer_shows_its_filled_outline) {
  struct Case {
    std::int32_t width, height;
    const char* outline;
  };
  const Case cases[] = {{40, 30, "M10,7.5 L30,7.5 L30,22.5 L10,22.5 Z"},
                        {800, 600, "M200,150 L600,150 L600,450 L200,450 Z"},
                        {4000, 3000, "M1000,750 L3000,750 L3000,2250 L1000,2250 Z"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    std::string error;
    ASSERT_TRUE(model_->files().newDocumentWithWidth(c.width, c.height, 72, 3, 1, 0xFFFFFF, &error)) << error;
    ASSERT_NE(model_->pathsJob().createShapeLayerWithPathData(c.outline, 0x3366CC, "Rectangle Tool"), "");
    const std::uint64_t shape = model_->divuzDocument()->layers.roots.back()->id;
    const auto expectRectangle = [&](const char* when) {
      SCOPED_TRACE(when);
      const photodoc::RgbaBitmap thumb = model_->thumbnails().layerThumbnail(shape, 20, 15);
      ASSERT_EQ(thumb.width, 20);
      ASSERT_EQ(thumb.height, 15);
      int wrong = 0;
      for (std::int32_t y = 0; y < thumb.height; ++y) {
        for (std::int32_t x = 0; x < thumb.width; ++x) {
          const std::uint8_t* p = thumb.pixels.data() + (static_cast<std::size_t>(y) * thumb.width + x) * 4;
          // The resampling may soften the pixels next to the edge.
          const bool inside = x >= 6 && x < 14 && y >= 4 && y < 11;
          const bool outside = x < 4 || x >= 16 || y < 2 || y >= 13;
          if (inside && !(p[3] == 255 && std::abs(p[0] - 0x33) <= 2 && std::abs(p[1] - 0x66) <= 2 &&
                          std::abs(p[2] - 0xCC) <= 2))
            ++wrong;
          if (outside && p[3] != 0) ++wrong;
        }
      }
      EXPECT_EQ(wrong, 0);
    };
    expectRectangle("made");
    ASSERT_TRUE(model_->undo());
    ASSERT_TRUE(model_->redo());
    expectRectangle("undone and redone");
  }
}

// A type layer's thumbnail shows its text, and the same text once the
// document is saved as PSD and opened again.
TEST_F(LayerThumbnailPixels, a_type_layer_shows_its_text_before_and_after_a_psd_save) {
  std::string error;
  ASSERT_TRUE(model_->files().newDocumentWithWidth(300, 200, 72, 3, 1, 0xFFFFFF, &error)) << error;
  const std::uint64_t id = model_->typeLayers().createTypeLayerWithText(
      "Harbour", 20, 120, {{"font-size", "64"}, {"fill", "#c02010"}}, &error);
  ASSERT_NE(id, 0u) << error;
  const photodoc::RgbaBitmap before = model_->thumbnails().layerThumbnail(id, 60, 40);
  ASSERT_FALSE(before.empty());
  ASSERT_GT(inkedPixels(before), 20u);

  korvi::testing::TempDir dir;
  const std::filesystem::path file = dir.path() / "harbour.psd";
  ASSERT_TRUE(model_->files().writePSDToURL(file, false, &error)) << error;
  std::ifstream in(file, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::shared_ptr<WexoDivuzModel> reopened = WexoDivuzModel::create();
  ASSERT_TRUE(reopened->files().openPSDData(bytes, &error)) << error;
  std::uint64_t again = 0;
  for (const auto& root : reopened->divuzDocument()->layers.roots)
    if (root->kind() == photodoc::kSmartObjectLayer) again = root->id;
  ASSERT_NE(again, 0u);
  const photodoc::RgbaBitmap after = reopened->thumbnails().layerThumbnail(again, 60, 40);
  ASSERT_EQ(after.width, before.width);
  ASSERT_EQ(after.height, before.height);
  int worst = 0;
  for (std::size_t i = 0; i < before.pixels.size(); i += 4)
    worst = std::max(worst, std::abs(before.pixels[i + 3] - after.pixels[i + 3]));
  EXPECT_LE(worst, 8) << "the reopened text is drawn where it was";
  EXPECT_GT(inkedPixels(after), 20u);
}

}  // namespace

}  // namespace skiabridge
