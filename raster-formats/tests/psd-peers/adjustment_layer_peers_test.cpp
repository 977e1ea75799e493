// The adjustment layers Korvi writes to PSD as psd-tools and GIMP read
// them: adjustments of their kind without pixels, not pixel layers.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "raster-engine/compositor/look_tables.h"
#include "raster-engine/document/adjustment_layer.h"
#include "raster-formats/psd/psd_reader.h"
#include "raster-formats/psd/psd_writer.h"
#include "raster-formats/tests/real_files.h"
#include "platform/atomic_file.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace {

using fixtures::PsdPeer;
using nlohmann::json;
using photodoc::DivuzDocument;

// Builds documents whose adjustment layers carry known parameters, writes them as PSD and checks
// what other readers make of them. One table drives the first test: it supplies the layers of the
// document and also the kinds and names expected back, so the order of its rows fixes the layer
// indices used in the checks. The other two tests send a single layer through a psd-tools rewrite
// and back through the reader here, with the private block put out of reach, so that the standard
// block alone has to yield the same parameters.
struct PeerCase {
  const char* kind;
  std::string params;
  const char* psd_tools_kind;  // empty: no standard block, so no kind to read
  bool gimp_has_no_such_adjustment = false;  // so it shows the record as an empty layer
};

// A 2-point table that swaps red and blue, as the Color Lookup command makes it.
std::string swap_lookup_params() {
  photodoc::Lut3D lut;
  lut.size = 2;
  lut.title = "Swap";
  for (int b = 0; b < 2; ++b)
    for (int g = 0; g < 2; ++g)
      for (int r = 0; r < 2; ++r) lut.data.insert(lut.data.end(), {float(b), float(g), float(r)});
  const std::vector<std::uint8_t> block = photodoc::color_lookup_params_from_lut(lut);
  // Built from a pair of iterators, so zero bytes in the block stay in the string instead of
  // ending it.
  return std::string(block.begin(), block.end());
}

// Row i becomes layer i + 1 of the written file, since the background comes first. The checks
// below address layers by fixed numbers, such as 4 for levels and 9 for color-lookup, so a new row
// belongs at the end unless those numbers change too. Most params are JSON text; those of
// hsl-curves and color-lookup are raw bytes.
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
    {"color-lookup", swap_lookup_params(), "colorlookup", true},
};

// A gradient under one adjustment layer of each case, bottom first.
std::unique_ptr<DivuzDocument> adjusted_document() {
  // Rows come before columns here: 20 high and 30 wide, as the loops below run.
  auto doc = DivuzDocument::create(photodoc::Mode::RGB, 20, 30, false);
  auto* background = doc->background_layer();
  // The cast wraps values past 255. In plane 2 at x = 29 the sum is 232 + 60 = 292, which is
  // stored as 36.
  for (std::size_t p = 0; p < 3; ++p)
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 30; ++x) background->planes[p].row(y)[x] = static_cast<std::uint8_t>(x * 8 + p * 30);
  for (const PeerCase& c : kCases) {
    auto layer = std::make_unique<photodoc::AdjustmentLayer>();
    layer->name = c.kind;
    layer->adjustment_kind = c.kind;
    layer->params.assign(c.params.begin(), c.params.end());
    // Inserted in table order, each layer lands above the one before, which gives the bottom-first
    // order the test counts on.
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
  // Bound by reference because the address is kept: a copy would be gone after each turn of the
  // loop. The pointers borrow the background's planes, so the document has to outlive the write.
  for (const auto& p : doc->background_layer()->planes) composite.push_back(&p);
  const std::filesystem::path path = dir / "adjustments.psd";
  std::string error, why;
  ASSERT_TRUE(phototiff::write_psd_file(*doc, path.string(), composite, nullptr, {}, &error)) << error;
  // Counts the peers that were found. One is enough for the test to count as run; it is skipped
  // only when both are missing.
  int readers = 0;
  if (fixtures::psd_peer_installed(PsdPeer::PsdTools)) {
    ++readers;
    std::string text;
    ASSERT_TRUE(fixtures::psd_peer_tree(path, PsdPeer::PsdTools, &text, &why)) << why;
    const json layers = json::parse(text)["layers"];
    // One more than the table, for the background. This has to hold before the loop and the fixed
    // indices below reach into the array.
    ASSERT_EQ(layers.size(), std::size(kCases) + 1);
    for (std::size_t i = 0; i < std::size(kCases); ++i) {
      const PeerCase& c = kCases[i];
      const json& layer = layers[i + 1];
      SCOPED_TRACE(c.kind);
      EXPECT_EQ(layer["name"], c.kind);
      // An empty box and no pixels are what set an adjustment apart from a pixel layer, so this is
      // checked for each row, also the one without a standard block.
      EXPECT_EQ(layer["bbox"], json::array({0, 0, 0, 0}));
      EXPECT_FALSE(layer.contains("pixels"));
      // For hsl-curves there is no kind to compare, so its checks end with the name, the box and
      // the missing pixels.
      if (std::string_view(c.psd_tools_kind).empty()) continue;
      ASSERT_TRUE(layer.contains("adjustment")) << layer.dump();
      EXPECT_EQ(layer["adjustment"]["kind"], c.psd_tools_kind);
      EXPECT_FALSE(layer["has_pixels"].get<bool>());
    }
    const json& hue = layers[1]["adjustment"];
    EXPECT_EQ(hue["colorize"], 0);
    // Hue, saturation and lightness, in that order, from the three separate fields of the params.
    EXPECT_EQ(hue["master"], json::array({25, -30, 5}));
    ASSERT_EQ(hue["ranges"].size(), 6u);
    // Four bounds in degrees, then the hue, saturation and lightness of that range. Range 0 spans
    // the turn of the circle, from 315 through 345 and 15 to 45, and its 20 is the first entry of
    // rangeSaturation. The params hold one array per property, while the file holds one record per
    // range.
    EXPECT_EQ(hue["ranges"][0], json::array({315, 345, 15, 45, 0, 20, 0}));
    EXPECT_EQ(hue["ranges"][2], json::array({75, 105, 135, 165, 40, 0, 0}));
    EXPECT_EQ(hue["ranges"][3], json::array({135, 165, 195, 225, 0, 0, -15}));
    EXPECT_EQ(hue["ranges"][4], json::array({195, 225, 255, 285, -30, 0, 0}));
    const json& balance = layers[2]["adjustment"];
    EXPECT_EQ(balance["levels"], json::array({10, 0, -5, 0, 20, 0, -30, 0, 15}));
    // A number here, where the last of the brightness values below is a boolean. The JSON library
    // does not treat 1 and true as equal, so the two cannot be exchanged.
    EXPECT_EQ(balance["preserve"], 1);
    const json& levels = layers[4]["adjustment"];
    ASSERT_EQ(levels["records"].size(), 29u);
    // The params have six numbers per band and the record five: 10, 110, 240, 5, 250, 120 arrives
    // without its second number, 110.
    EXPECT_EQ(levels["records"][0], json::array({10, 240, 5, 250, 120}));
    EXPECT_EQ(levels["records"][1], json::array({0, 255, 0, 255, 100}));
    const json& curves = layers[5]["adjustment"];
    ASSERT_EQ(curves["curves"].size(), 4u);
    // The params list a point as input, then output; the block has the output first. The point 64,
    // 90 is thus read as 90, 64.
    EXPECT_EQ(curves["curves"][0], json::array({json::array({0, 0}), json::array({90, 64}), json::array({255, 255})}));
    const json& selective = layers[6]["adjustment"];
    // Method 0 answers to "relative": true in the params.
    EXPECT_EQ(selective["method"], 0);
    // The four numbers of adjust turn up in the record at index 1, not 0.
    EXPECT_EQ(selective["records"][1], json::array({10, 0, 0, 0}));
    const json& brightness = layers[7]["adjustment"];
    EXPECT_EQ(brightness["values"], json::array({30, -20, 128, true}));
    const json& lookup = layers[9]["adjustment"];
    EXPECT_EQ(lookup["lookupType"], "3DLUT");
    EXPECT_EQ(lookup["LUTFormat"], "LUTFormatCUBE");
    // The key is four characters long, with two trailing spaces that have to stay. The value is
    // the table's title with .cube added.
    EXPECT_EQ(lookup["Nm  "], "Swap.cube");
    // The comparison is of the whole text, so the six decimals and the line ends count as well.
    // Eight rows follow the header, one for each of the 2 x 2 x 2 entries.
    EXPECT_EQ(lookup["cube"], "TITLE \"Swap\"\nLUT_3D_SIZE 2\nDOMAIN_MIN 0.000000 0.000000 0.000000\n"
                              "DOMAIN_MAX 1.000000 1.000000 1.000000\n"
                              "0.000000 0.000000 0.000000\n0.000000 0.000000 1.000000\n"
                              "0.000000 1.000000 0.000000\n0.000000 1.000000 1.000000\n"
                              "1.000000 0.000000 0.000000\n1.000000 0.000000 1.000000\n"
                              "1.000000 1.000000 0.000000\n1.000000 1.000000 1.000000\n");
  }
  if (fixtures::psd_peer_installed(PsdPeer::Gimp)) {
    ++readers;
    std::string text;
    ASSERT_TRUE(fixtures::psd_peer_tree(path, PsdPeer::Gimp, &text, &why)) << why;
    const json layers = json::parse(text)["layers"];
    // GIMP leaves adjustment layers out; a kind without a standard block
    // is an empty record to it, so a layer.
    std::vector<std::string> expected = {"Background"}, names;
    // Walks the table in order, so the expected names come out bottom first, as GIMP's are
    // compared: Background, hsl-curves, color-lookup.
    for (const PeerCase& c : kCases)
      if (std::string_view(c.psd_tools_kind).empty() || c.gimp_has_no_such_adjustment) expected.push_back(c.kind);
    for (const json& layer : layers) names.push_back(layer["name"]);
    EXPECT_EQ(names, expected) << layers.dump();
  }
  if (readers == 0) GTEST_SKIP() << "neither psd-tools nor GIMP is installed";
}

// psd-tools writes a Curves block as version 4: a count of curves where
// version 1 has a bitmap of channels. Read without the private block, it
// gives the same curves.
TEST(AdjustmentLayerPeers, curves_that_psd_tools_writes_as_version_4_read_back_from_the_standard_block) {
  if (!fixtures::psd_peer_installed(PsdPeer::PsdTools)) GTEST_SKIP() << "psd-tools is not installed";
  korvi::testing::TempDir dir;
  // The result is compared with this text byte for byte, so key order and spacing have to be those
  // the reader produces. Three of the bands differ from one another, which would show curves that
  // were swapped between channels.
  const std::string params =
      R"({"bands":[[0,0,64,90,255,255],[0,20,255,235],[0,0,255,255],[0,0,128,100,255,255]],"kind":"curves","mode":3})";
  auto doc = DivuzDocument::create(photodoc::Mode::RGB, 8, 8, false);
  auto layer = std::make_unique<photodoc::AdjustmentLayer>();
  layer->name = "Curves";
  layer->adjustment_kind = "curves";
  layer->params.assign(params.begin(), params.end());
  doc->layers.insert(std::move(layer), 0, -1);
  std::vector<const photodoc::Plane8*> composite;
  for (const auto& p : doc->background_layer()->planes) composite.push_back(&p);
  const std::filesystem::path ours = dir / "ours.psd", theirs = dir / "theirs.psd";
  std::string error;
  ASSERT_TRUE(phototiff::write_psd_file(*doc, ours.string(), composite, nullptr, {}, &error)) << error;
  // The count becomes 4 for the four curves, where a bitmap of channels 0 to 3 would be 15. The
  // extra part is dropped, so only the main curve data is left to read.
  const char* rewrite = R"(
import sys, warnings
warnings.simplefilter("ignore")
from psd_tools import PSDImage
from psd_tools.constants import Tag
psd = PSDImage.open(sys.argv[1])
for layer in psd:
    blocks = layer._record.tagged_blocks
    if Tag.CURVES in blocks:
        curves = blocks.get_data(Tag.CURVES)
        curves.version, curves.count_map, curves.extra = 4, len(curves.data), None
psd.save(sys.argv[2])
)";
  ASSERT_TRUE(korvi::testing::run_program({"/usr/bin/python3", "-c", rewrite, ours.string(), theirs.string()}, {}, &error))
      << error;
  std::string file;
  ASSERT_TRUE(platform::read_file(theirs, &file));
  // The private block renamed, so the reader has the standard one alone.
  const std::size_t at = file.find("8BIMKrvi");
  ASSERT_NE(at, std::string::npos);
  // Overwrites the first letter of the key, just after the four of 8BIM. The length stays the
  // same, so sizes and offsets in the file remain valid.
  file[at + 4] = 'X';
  const auto version = file.find("8BIMcurv");
  ASSERT_NE(version, std::string::npos);
  // Signature, key and length take four bytes each, so the data starts at offset 12. The literal
  // needs its explicit length of 3, as it begins with zero bytes that would otherwise end it.
  ASSERT_EQ(file.substr(version + 12, 3), std::string("\0\0\x04", 3)) << "psd-tools wrote version 4";
  std::string message;
  auto back = phototiff::read_psd(reinterpret_cast<const std::uint8_t*>(file.data()), file.size(), &message);
  ASSERT_TRUE(back) << message;
  ASSERT_EQ(back->layers.roots.size(), 2u);
  // Has to come before the static_cast below, which does no check of its own.
  ASSERT_EQ(back->layers.roots[1]->kind(), photodoc::kAdjustmentLayer);
  const auto& curves = static_cast<const photodoc::AdjustmentLayer&>(*back->layers.roots[1]);
  EXPECT_EQ(curves.adjustment_kind, "curves");
  EXPECT_EQ(std::string(curves.params.begin(), curves.params.end()), params);
}

// A Color Lookup layer as psd-tools writes it back: its "clrL" block, the
// private block left out, reads as the same Color Lookup.
TEST(AdjustmentLayerPeers, a_color_lookup_that_psd_tools_writes_reads_back_from_its_own_block) {
  if (!fixtures::psd_peer_installed(PsdPeer::PsdTools)) GTEST_SKIP() << "psd-tools is not installed";
  korvi::testing::TempDir dir;
  const std::string params = swap_lookup_params();
  auto doc = DivuzDocument::create(photodoc::Mode::RGB, 8, 8, false);
  auto layer = std::make_unique<photodoc::AdjustmentLayer>();
  layer->name = "Lookup";
  layer->adjustment_kind = "color-lookup";
  layer->params.assign(params.begin(), params.end());
  doc->layers.insert(std::move(layer), 0, -1);
  std::vector<const photodoc::Plane8*> composite;
  for (const auto& p : doc->background_layer()->planes) composite.push_back(&p);
  const std::filesystem::path ours = dir / "ours.psd", theirs = dir / "theirs.psd";
  std::string error;
  ASSERT_TRUE(phototiff::write_psd_file(*doc, ours.string(), composite, nullptr, {}, &error)) << error;
  // The keys are copied into a list first because the dictionary shrinks during the loop. A key
  // may be an enum member or plain bytes, and getattr gives the bytes in either case.
  const char* rewrite = R"(
import sys, warnings
warnings.simplefilter("ignore")
from psd_tools import PSDImage
from psd_tools.constants import Tag
psd = PSDImage.open(sys.argv[1])
for layer in psd:
    blocks = layer._record.tagged_blocks
    for key in list(blocks.keys()):
        if getattr(key, "value", key) == b"Krvi":
            del blocks[key]
psd.save(sys.argv[2])
)";
  ASSERT_TRUE(korvi::testing::run_program({"/usr/bin/python3", "-c", rewrite, ours.string(), theirs.string()}, {}, &error))
      << error;
  std::string file;
  ASSERT_TRUE(platform::read_file(theirs, &file));
  // Renamed as well, should psd-tools have kept the block it does not know.
  if (const std::size_t at = file.find("8BIMKrvi"); at != std::string::npos) file[at + 4] = 'X';
  // Makes sure that psd-tools kept the standard block, so a failure to write it is told apart from
  // a failure to read it.
  ASSERT_NE(file.find("8BIMclrL"), std::string::npos);
  std::string message;
  auto back = phototiff::read_psd(reinterpret_cast<const std::uint8_t*>(file.data()), file.size(), &message);
  ASSERT_TRUE(back) << message;
  ASSERT_EQ(back->layers.roots.size(), 2u);
  ASSERT_EQ(back->layers.roots[1]->kind(), photodoc::kAdjustmentLayer);
  const auto& lookup = static_cast<const photodoc::AdjustmentLayer&>(*back->layers.roots[1]);
  EXPECT_EQ(lookup.adjustment_kind, "color-lookup");
  // Compared as bytes, so the title and the table entries both have to survive the trip unchanged.
  EXPECT_EQ(std::string(lookup.params.begin(), lookup.params.end()), params);
}

}  // namespace
