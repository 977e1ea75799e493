// The adjustment layers Korvi writes to PSD as psd-tools and GIMP read
// them: adjustments of their kind without pixels, not pixel layers.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "raster-engine/document/adjustment_layer.h"
#include "raster-formats/psd/psd_writer.h"
#include "raster-formats/tests/real_files.h"
#include "testing/temp_dir.h"

namespace {

using fixtures::PsdPeer;
using nlohmann::json;
using photodoc::DivuzDocument;

struct PeerCase {
  const char* kind;
  const char* params;
  const char* psd_tools_kind;  // empty: no standard block, so no kind to read
};

const PeerCase kCases[] = {
    {"hue-saturation",
     R"({"colorize":false,"hue":25,"kind":"hue-saturation","lightness":5,"mode":3,"rangeHue":[0,0,40,0,-30,0],"rangeLightness":[0,0,0,-15,0,0],"rangeSaturation":[20,0,0,0,0,0],"saturation":-30})",
     "huesaturation"},
    {"color-balance", R"({"kind":"color-balance","levels":[10,0,-5,0,20,0,-30,0,15],"mode":3,"preserve":true})",
     "colorbalance"},
    {"invert", R"({"kind":"invert","mode":3})", "invert"},
    {"levels", R"({"bands":[[10,110,240,5,250,120],[0,128,255,0,255,100],[0,128,255,0,255,100],[0,128,255,0,255,100]],"kind":"levels","mode":3})",
     "levels"},
    {"curves", R"({"bands":[[0,0,64,90,255,255],[0,0,255,255],[0,0,255,255],[0,0,255,255]],"kind":"curves","mode":3})",
     "curves"},
    {"selective-color", R"({"adjust":[10,0,0,0],"kind":"selective-color","mode":3,"relative":true})", "selectivecolor"},
    {"brightness-contrast", R"({"brightness":30,"channel":-1,"contrast":-20,"kind":"brightness-contrast","mean":128,"mode":3})",
     "brightnesscontrast"},
    {"hsl-curves", "\x01hsl", ""},
};

// A gradient under one adjustment layer of each case, bottom first.
std::unique_ptr<DivuzDocument> adjusted_document() {
  auto doc = DivuzDocument::create(photodoc::Mode::RGB, 20, 30, false);
  auto* background = doc->background_layer();
  for (std::size_t p = 0; p < 3; ++p)
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 30; ++x) background->planes[p].row(y)[x] = static_cast<std::uint8_t>(x * 8 + p * 30);
  for (const PeerCase& c : kCases) {
    auto layer = std::make_unique<photodoc::AdjustmentLayer>();
    layer->name = c.kind;
    layer->adjustment_kind = c.kind;
    layer->params.assign(c.params, c.params + std::char_traits<char>::length(c.params));
    doc->layers.insert(std::move(layer), 0, -1);
  }
  return doc;
}

TEST(AdjustmentLayerPeers, psd_tools_reads_adjustments_of_their_kind_and_gimp_no_pixel_layers) {
  korvi::testing::TempDir dir;
  auto doc = adjusted_document();
  // The picture stands in for the composite: the app's adjustments are not
  // at hand here, and the peers' reading of the layers is what counts.
  std::vector<const photodoc::Plane8*> composite;
  for (const auto& p : doc->background_layer()->planes) composite.push_back(&p);
  const std::filesystem::path path = dir / "adjustments.psd";
  std::string error, why;
  ASSERT_TRUE(phototiff::write_psd_file(*doc, path.string(), composite, nullptr, {}, &error)) << error;
  int readers = 0;
  if (fixtures::psd_peer_installed(PsdPeer::PsdTools)) {
    ++readers;
    std::string text;
    ASSERT_TRUE(fixtures::psd_peer_tree(path, PsdPeer::PsdTools, &text, &why)) << why;
    const json layers = json::parse(text)["layers"];
    ASSERT_EQ(layers.size(), std::size(kCases) + 1);
    for (std::size_t i = 0; i < std::size(kCases); ++i) {
      const PeerCase& c = kCases[i];
      const json& layer = layers[i + 1];
      SCOPED_TRACE(c.kind);
      EXPECT_EQ(layer["name"], c.kind);
      EXPECT_EQ(layer["bbox"], json::array({0, 0, 0, 0}));
      EXPECT_FALSE(layer.contains("pixels"));
      if (std::string_view(c.psd_tools_kind).empty()) continue;
      ASSERT_TRUE(layer.contains("adjustment")) << layer.dump();
      EXPECT_EQ(layer["adjustment"]["kind"], c.psd_tools_kind);
      EXPECT_FALSE(layer["has_pixels"].get<bool>());
    }
    const json& hue = layers[1]["adjustment"];
    EXPECT_EQ(hue["colorize"], 0);
    EXPECT_EQ(hue["master"], json::array({25, -30, 5}));
    ASSERT_EQ(hue["ranges"].size(), 6u);
    EXPECT_EQ(hue["ranges"][0], json::array({315, 345, 15, 45, 0, 20, 0}));
    EXPECT_EQ(hue["ranges"][2], json::array({75, 105, 135, 165, 40, 0, 0}));
    EXPECT_EQ(hue["ranges"][3], json::array({135, 165, 195, 225, 0, 0, -15}));
    EXPECT_EQ(hue["ranges"][4], json::array({195, 225, 255, 285, -30, 0, 0}));
    const json& balance = layers[2]["adjustment"];
    EXPECT_EQ(balance["levels"], json::array({10, 0, -5, 0, 20, 0, -30, 0, 15}));
    EXPECT_EQ(balance["preserve"], 1);
    const json& levels = layers[4]["adjustment"];
    ASSERT_EQ(levels["records"].size(), 29u);
    EXPECT_EQ(levels["records"][0], json::array({10, 240, 5, 250, 120}));
    EXPECT_EQ(levels["records"][1], json::array({0, 255, 0, 255, 100}));
    const json& curves = layers[5]["adjustment"];
    ASSERT_EQ(curves["curves"].size(), 4u);
    EXPECT_EQ(curves["curves"][0], json::array({json::array({0, 0}), json::array({90, 64}), json::array({255, 255})}));
    const json& selective = layers[6]["adjustment"];
    EXPECT_EQ(selective["method"], 0);
    EXPECT_EQ(selective["records"][1], json::array({10, 0, 0, 0}));
    const json& brightness = layers[7]["adjustment"];
    EXPECT_EQ(brightness["values"], json::array({30, -20, 128, true}));
  }
  if (fixtures::psd_peer_installed(PsdPeer::Gimp)) {
    ++readers;
    std::string text;
    ASSERT_TRUE(fixtures::psd_peer_tree(path, PsdPeer::Gimp, &text, &why)) << why;
    const json layers = json::parse(text)["layers"];
    // GIMP leaves adjustment layers out; a kind without a standard block
    // is an empty record to it, so a layer.
    std::vector<std::string> expected = {"Background"}, names;
    for (const PeerCase& c : kCases)
      if (std::string_view(c.psd_tools_kind).empty()) expected.push_back(c.kind);
    for (const json& layer : layers) names.push_back(layer["name"]);
    EXPECT_EQ(names, expected) << layers.dump();
  }
  if (readers == 0) GTEST_SKIP() << "neither psd-tools nor GIMP is installed";
}

}  // namespace
