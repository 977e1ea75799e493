// Thumbnails through the raster facade: the cache against content epochs,
// size keys, failures that stand until the epoch moves, and shape layers.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/layer_thumbnails.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"
#include "platform/main_queue.h"
#include "raster-engine/layers/layer_properties.h"

namespace skiabridge {

namespace {

// Each test starts with a 40x30 document that holds one layer, reached as roots[0], and layer_,
// added by a step that undo can take back.
class DivuzModelThumbnailsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    model_ = WexoDivuzModel::create();
    std::string error;
    ASSERT_TRUE(model_->files().newDocumentWithWidth(40, 30, 72, 3, 1, 0xFFFFFF, &error)) << error;
    layer_ = model_->layers().newLayer("", "normal", 255, &error);
    // newLayer answers 0 on failure, so 0 is not a layer id a test may go on with.
    ASSERT_NE(layer_, 0u) << error;
  }
  photodoc::DivuzDocument& doc() { return *model_->divuzDocument(); }

  std::shared_ptr<WexoDivuzModel> model_;
  std::uint64_t layer_ = 0;
};

TEST_F(DivuzModelThumbnailsTest, unchanged_epoch_answers_from_the_cache_and_an_edit_rebuilds) {
  const std::uint64_t bg = doc().layers.roots[0]->id;
  std::int32_t w = 0, h = 0;
  // The box is cut to whole pixels: 40.9 counts as 40, which is why the later call with 40 finds
  // this same cache entry. A 40x30 canvas fits a 40x40 box unscaled.
  const std::vector<std::uint8_t> first = model_->thumbnails().layerThumbnailRGBA(bg, 40.9, 40.9, &w, &h);
  ASSERT_EQ(w, 40);
  ASSERT_EQ(h, 30);
  const std::size_t entries = model_->thumbnails().cacheSize();
  // Changing pixels behind the model's back is invisible while the epoch stands.
  static_cast<photodoc::PixelLayer&>(*doc().layers.find(bg)).planes[0].fill(0);
  // Equal bytes prove the cache answered, because plane 0 is already zeroed. The size pointers may
  // be null.
  EXPECT_EQ(model_->thumbnails().layerThumbnailRGBA(bg, 40, 40, nullptr, nullptr), first);
  EXPECT_EQ(model_->thumbnails().cacheSize(), entries);
  // A step touching the layer moves its epoch.
  std::string error;
  const std::uint64_t epoch = model_->thumbnails().contentEpochForLayer(bg);
  ASSERT_TRUE(model_->channelsAndMasks().addMask(layer_, 1, &error)) << error;
  ASSERT_TRUE(model_->undo());
  // These steps edit the other layer. The epoch of bg is compared only after the paint step below
  // has touched it.
  ASSERT_TRUE(photodoc::layer_ops::set_opacity(doc(), model_->history(), layer_, 10, &error));
  // The transaction paints nothing itself; touching, marking and committing one small rectangle
  // moves the epoch. The new picture then differs because of the plane zeroed earlier.
  photodoc::PixelTx tx(model_->history(), doc(), "Paint");
  tx.touch_layer(bg, {0, 0, 1, 1});
  tx.mark_dirty(bg, {0, 0, 1, 1});
  tx.commit();
  EXPECT_GT(model_->thumbnails().contentEpochForLayer(bg), epoch);
  EXPECT_NE(model_->thumbnails().layerThumbnailRGBA(bg, 40, 40, nullptr, nullptr), first);

  // A size of 0 counts as 1.
  EXPECT_EQ(model_->thumbnails().layerThumbnail(bg, 0, 0).width, 1);
}

TEST_F(DivuzModelThumbnailsTest, failures_read_zero_and_stand_until_the_epoch_moves) {
  // Both start at 5 so that the zeros below must have been written by the failed call.
  std::int32_t w = 5, h = 5;
  EXPECT_TRUE(model_->thumbnails().layerMaskThumbnailRGBA(layer_, 32, 32, &w, &h).empty());
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
  EXPECT_TRUE(model_->thumbnails().layerMaskThumbnail(layer_, 32, 32).empty());
  std::string error;
  // The same 32x32 request failed before. Adding the mask moves the layer's epoch, so the
  // remembered failure no longer answers.
  ASSERT_TRUE(model_->channelsAndMasks().addMask(layer_, 1, &error)) << error;
  const photodoc::RgbaBitmap mask = model_->thumbnails().layerMaskThumbnail(layer_, 32, 32);
  ASSERT_FALSE(mask.empty());
  // The mask value is shown as colour with full alpha: this corner is opaque black, not
  // transparent.
  EXPECT_EQ(mask.pixels[0], 0);
  EXPECT_EQ(mask.pixels[3], 255);
}

TEST_F(DivuzModelThumbnailsTest, shape_layer_epoch_rises_when_its_paths_change_and_not_on_first_sight) {
  photodoc::Layer& layer = *doc().layers.find(layer_);
  layer.shapeFill = 0x3366CCu;
  const std::uint64_t first = model_->thumbnails().contentEpochForLayer(layer_);
  EXPECT_EQ(model_->thumbnails().contentEpochForLayer(layer_), first);
  // The paths are assigned directly, with no history step, so asking for the epoch has to notice
  // the change itself. Each change counts once.
  doc().paths_svg = "<svg><path id=\"p\" d=\"M0 0L5 5\"/></svg>";
  EXPECT_EQ(model_->thumbnails().contentEpochForLayer(layer_), first + 1);
  layer.bevel.on = true;
  EXPECT_EQ(model_->thumbnails().contentEpochForLayer(layer_), first + 2);
  const photodoc::RgbaBitmap picture = model_->thumbnails().layerThumbnail(layer_, 16, 16);
  EXPECT_FALSE(picture.empty());
}

TEST_F(DivuzModelThumbnailsTest, thumbnails_of_deleted_layers_are_dropped) {
  ASSERT_FALSE(model_->thumbnails().layerThumbnail(layer_, 16, 16).empty());
  const std::uint64_t bg = doc().layers.roots[0]->id;
  ASSERT_FALSE(model_->thumbnails().layerThumbnail(bg, 16, 16).empty());
  ASSERT_EQ(model_->thumbnails().cacheSize(), 2u);
  ASSERT_TRUE(model_->undo());  // New Layer undone: the layer is gone
  // The count is read after another request, so the test does not demand that undo itself drops
  // the entry.
  ASSERT_FALSE(model_->thumbnails().layerThumbnail(bg, 16, 16).empty());
  EXPECT_EQ(model_->thumbnails().cacheSize(), 1u);
}

}  // namespace

}  // namespace skiabridge
