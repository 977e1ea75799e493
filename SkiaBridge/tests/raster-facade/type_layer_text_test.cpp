// A type layer read back as its text: what the one-call commands wrote,
// where a move put it, and what a PSD keeps of it when it is saved and
// opened again.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include "SkiaBridge/master/text_measure.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/layer_transforms_job.h"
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

class TypeLayerText : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    // The canvas's measure: the union of the glyph outlines.
    svgscene::set_text_measure_hook(skiabridge::wexo_glyph_ink_measure());
    SmartObjects::installRasterizer();
    model_ = WexoDivuzModel::create();
  }
  void TearDown() override { platform::drain_main_queue(); }
  TypeLayersJob& job() { return model_->typeLayers(); }
  // The text read, or an empty one with the attributes "none".
  WexoTypeLayerText read(std::uint64_t id) {
    const std::optional<WexoTypeLayerText> text = job().typeLayerText(id);
    return text ? *text : WexoTypeLayerText{"none", 0, 0, {}, false};
  }

  std::shared_ptr<WexoDivuzModel> model_;
};

TEST_F(TypeLayerText, reads_back_what_create_edit_and_a_move_made) {
  std::string error;
  ASSERT_TRUE(model_->files().newDocumentWithWidth(400, 300, 144, 3, 1, 0xFFFFFF, &error)) << error;
  const std::uint64_t id = job().createTypeLayerWithText("Fish & <Chips>", 30, 80,
                                                         {{"font-size", "36"}, {"fill", "#ff0000"}}, &error);
  ASSERT_NE(id, 0u) << error;
  WexoTypeLayerText text = read(id);
  EXPECT_EQ(text.text, "Fish & <Chips>");
  EXPECT_DOUBLE_EQ(text.x, 30);
  EXPECT_DOUBLE_EQ(text.y, 80);
  EXPECT_FALSE(text.area);
  EXPECT_EQ(text.attributes, (WexoTypeAttributes{{"fill", "#ff0000"},
                                                 {"opacity", "1"},
                                                 {"font-family", "Helvetica"},
                                                 {"font-size", "36"},
                                                 {"text-anchor", "start"}}));

  const std::uint64_t edited = job().editTypeLayer(id, "Caption", {{"text-anchor", "middle"}, {"letter-spacing", "2"}},
                                                   &error);
  ASSERT_NE(edited, 0u) << error;
  ASSERT_TRUE(model_->transforms().moveLayer(edited, 12, -5, &error)) << error;
  text = read(edited);
  EXPECT_EQ(text.text, "Caption");
  EXPECT_NEAR(text.x, 42, 1e-6);
  EXPECT_NEAR(text.y, 75, 1e-6);
  const WexoTypeAttributes& a = text.attributes;
  EXPECT_NE(std::find(a.begin(), a.end(), std::pair<std::string, std::string>{"text-anchor", "middle"}), a.end());
  EXPECT_NE(std::find(a.begin(), a.end(), std::pair<std::string, std::string>{"letter-spacing", "2"}), a.end());

  // The Background is no type layer, nor is a layer that is not there.
  EXPECT_FALSE(job().typeLayerText(model_->divuzDocument()->layers.roots.front()->id));
  EXPECT_FALSE(job().typeLayerText(999));
}

// Saved as PSD (and as TIFF, whose layer block holds the same records) and
// opened again, a type layer is a type layer with the same text, place and
// style, not the pixels it was drawn as.
TEST_F(TypeLayerText, a_saved_file_opened_again_keeps_the_type_layer) {
  std::string error;
  ASSERT_TRUE(model_->files().newDocumentWithWidth(300, 200, 300, 3, 1, 0xFFFFFF, &error)) << error;
  const std::uint64_t id = job().createTypeLayerWithText(
      "Proof \u00e9t\u00e9", 20, 120, {{"font-size", "48"}, {"fill", "#204080"}, {"font-weight", "bold"}}, &error);
  ASSERT_NE(id, 0u) << error;
  const WexoTypeLayerText before = read(id);
  const auto* layer = static_cast<const photodoc::SmartObjectLayer*>(model_->divuzDocument()->layers.find(id));
  const std::vector<std::uint8_t> source = layer->source_bytes;
  const photodoc::IRect bounds = layer->placement_bounds;

  korvi::testing::TempDir dir;
  for (const char* extension : {"psd", "tif"}) {
    SCOPED_TRACE(extension);
    const std::filesystem::path file = dir.path() / (std::string("caption.") + extension);
    const bool psd = std::string(extension) == "psd";
    ASSERT_TRUE(psd ? model_->files().writePSDToURL(file, false, &error) : model_->files().writeTIFFToURL(file, &error))
        << error;
    std::ifstream in(file, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::shared_ptr<WexoDivuzModel> reopened = WexoDivuzModel::create();
    ASSERT_TRUE(psd ? reopened->files().openPSDData(bytes, &error) : reopened->files().openTIFFData(bytes, &error))
        << error;

    const photodoc::Layer* found = nullptr;
    for (const auto& root : reopened->divuzDocument()->layers.roots)
      if (root->name == layer->name) found = root.get();
    ASSERT_NE(found, nullptr);
    ASSERT_EQ(found->kind(), photodoc::kSmartObjectLayer);
    const auto& smart = static_cast<const photodoc::SmartObjectLayer&>(*found);
    EXPECT_EQ(smart.source_bytes, source);
    EXPECT_EQ(smart.placement_bounds, bounds);
    const std::optional<WexoTypeLayerText> after = reopened->typeLayers().typeLayerText(found->id);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->text, before.text);
    EXPECT_NEAR(after->x, before.x, 1e-6);
    EXPECT_NEAR(after->y, before.y, 1e-6);
    EXPECT_EQ(after->attributes, before.attributes);
    // It is edited as any type layer is.
    EXPECT_NE(reopened->typeLayers().editTypeLayer(found->id, "Again", {}, &error), 0u) << error;
  }
}

}  // namespace

}  // namespace skiabridge
