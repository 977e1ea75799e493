// The layer thumbnails job driven directly: which requests share a cache
// entry, and what adopting another document forgets.
#include "SkiaBridge/raster-facade/layer_thumbnails.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "platform/main_queue.h"

namespace skiabridge {

namespace {

class LayerThumbnailsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    model_ = WexoDivuzModel::create();
    layer_ = openDocument(0xFFFFFF);
    ASSERT_NE(layer_, 0u);
  }

  // A fresh 40 x 30 RGB document on a Background of `backgroundRGB` with
  // one empty layer above it; that layer's id.
  std::uint64_t openDocument(std::uint32_t backgroundRGB) {
    std::string error;
    EXPECT_TRUE(model_->files().newDocumentWithWidth(40, 30, 72, 3, 1, backgroundRGB, &error)) << error;
    const std::uint64_t id = model_->layers().newLayer("", "normal", 255, &error);
    EXPECT_NE(id, 0u) << error;
    return id;
  }

  LayerThumbnails& thumbnails() { return model_->thumbnails(); }
  std::uint64_t background() const { return model_->divuzDocument()->layers.roots[0]->id; }

  std::shared_ptr<WexoDivuzModel> model_;
  std::uint64_t layer_ = 0;
};

TEST_F(LayerThumbnailsTest, requests_that_cut_to_the_same_size_share_one_entry) {
  struct Request {
    const char* what;
    bool mask;
    double width;
    double height;
    std::size_t entriesAfter;
  };
  const Request requests[] = {
      {"first picture", false, 16, 12, 1},
      {"fractions are cut", false, 16.9, 12.2, 1},
      {"another size", false, 12, 16, 2},
      {"the mask of the same size", true, 16, 12, 3},
      {"a failed mask is kept under its cut size", true, 16.5, 12, 3},
      {"sizes below 1 count as 1", false, 0, -4, 4},
      {"1 by 1", false, 1, 1, 4},
  };
  for (const Request& r : requests) {
    SCOPED_TRACE(r.what);
    std::int32_t w = -1, h = -1;
    const std::vector<std::uint8_t> rgba =
        r.mask ? thumbnails().layerMaskThumbnailRGBA(background(), r.width, r.height, &w, &h)
               : thumbnails().layerThumbnailRGBA(background(), r.width, r.height, &w, &h);
    EXPECT_EQ(rgba.empty(), r.mask) << "the Background has no mask";
    EXPECT_EQ(rgba.size(), static_cast<std::size_t>(w) * h * 4);
    EXPECT_EQ(thumbnails().cacheSize(), r.entriesAfter);
  }
}

TEST_F(LayerThumbnailsTest, adopting_another_document_forgets_the_pictures_and_shape_signatures_of_the_old_one) {
  const std::uint64_t bg = background();
  const photodoc::RgbaBitmap white = thumbnails().layerThumbnail(bg, 8, 8);
  ASSERT_FALSE(white.empty());
  ASSERT_EQ(white.pixels[0], 255);
  model_->divuzDocument()->layers.find(layer_)->shapeFill = 0x3366CCu;
  thumbnails().contentEpochForLayer(layer_);
  ASSERT_EQ(thumbnails().cacheSize(), 1u);

  const std::uint64_t again = openDocument(0x000000);
  ASSERT_EQ(again, layer_) << "the new document's layer has the old one's id";
  ASSERT_EQ(background(), bg);
  EXPECT_EQ(thumbnails().cacheSize(), 0u);
  const photodoc::RgbaBitmap black = thumbnails().layerThumbnail(bg, 8, 8);
  ASSERT_FALSE(black.empty());
  EXPECT_EQ(black.pixels[0], 0);
  EXPECT_EQ(black.pixels[3], 255);

  // A shape layer of the new document is seen for the first time: its
  // epoch stands, though the old document's layer of that id had another fill.
  model_->divuzDocument()->layers.find(again)->shapeFill = 0xCC6633u;
  const std::uint64_t own = model_->layerContentEpoch(again);
  thumbnails().contentEpochForLayer(again);
  EXPECT_EQ(model_->layerContentEpoch(again), own);
}

}  // namespace

}  // namespace skiabridge
