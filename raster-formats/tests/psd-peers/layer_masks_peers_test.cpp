// A layer with a raster mask and a vector mask written to PSD: each mask as
// itself, as psd-tools reads the file and as the file reopens here.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>

#include "raster-engine/document/pixel_layer.h"
#include "raster-engine/paths/path_geometry.h"
#include "raster-engine/paths/path_records.h"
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

// Writes one layer that carries a raster mask and a vector mask, then checks that neither has been
// merged into the other or lost. Both tests use the same writer helper and run it twice, with the
// vector mask enabled and disabled. One reopens the file with the reader here, the other has
// psd-tools describe it as JSON. The two shapes overlap only in part, so single pixels and anchor
// points can tell which mask is which.
constexpr std::int32_t kRows = 40, kCols = 60;
// Spans x 10 to 50 and y 5 to 35. It is compared as text after reopening, so it has to be spelled
// the way the reader writes paths, and the coordinates have to come back as whole numbers.
constexpr const char* kFrame = "M10,5L50,5L50,35L10,35z";

// A grey layer whose raster mask shows its left half and whose vector mask
// (enabled or not) is a rectangle that crosses that half; written to `path`.
void write_masked(const std::filesystem::path& path, bool vector_enabled) {
  auto doc = DivuzDocument::create(photodoc::Mode::RGB, kRows, kCols, false);
  auto layer = std::make_unique<photodoc::PixelLayer>();
  layer->name = "Masked";
  ASSERT_TRUE(layer->allocate_planes({0, 0, kRows, kCols}, 3, true, 200, 255));
  photodoc::LayerMask mask;
  mask.bounds = {0, 0, kRows, kCols};
  mask.plane = photodoc::Plane8::allocate(kRows, kCols, 0);
  // Columns 0 to 29 become 255 and the rest keep the 0 they were allocated with.
  for (std::int32_t y = 0; y < kRows; ++y)
    for (std::int32_t x = 0; x < kCols / 2; ++x) mask.plane.row(y)[x] = 255;
  layer->mask = std::move(mask);
  doc->paths_svg = photodoc::paths_scene_markup({{"path-1", "Frame", "", kFrame}});
  // The layer refers to the path by its id, so this has to match the id in the record above.
  layer->vectorMaskPathId = "path-1";
  layer->vectorMaskEnabled = vector_enabled;
  doc->layers.insert(std::move(layer), 0, -1);
  std::vector<const photodoc::Plane8*> composite;
  // The background alone serves as the composite; the tests look at the layer and its masks, not
  // at the merged picture.
  for (const auto& p : doc->background_layer()->planes) composite.push_back(&p);
  std::string error;
  ASSERT_TRUE(phototiff::write_psd_file(*doc, path.string(), composite, nullptr, {}, &error)) << error;
}

TEST(LayerMaskPeers, both_masks_reopen_each_as_itself) {
  korvi::testing::TempDir dir;
  // A disabled vector mask has to be kept in the file with its state, not dropped, so both states
  // go through the same checks.
  for (const bool enabled : {true, false}) {
    SCOPED_TRACE(enabled ? "enabled" : "disabled");
    const std::filesystem::path path = dir / "masked.psd";
    write_masked(path, enabled);
    std::string bytes, message;
    ASSERT_TRUE(platform::read_file(path, &bytes));
    auto back = phototiff::read_psd(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), &message);
    ASSERT_TRUE(back) << message;
    ASSERT_EQ(back->layers.roots.size(), 2u);
    const photodoc::Layer& layer = *back->layers.roots[1];
    ASSERT_TRUE(layer.mask);
    // Outside the vector mask, the raster mask still shows its left half.
    EXPECT_EQ(layer.mask->plane.row(2)[5], 255);
    // Row 20, column 40 lies inside the frame but in the right half, so a union of the masks would
    // give 255 here. Row 2, column 5 above lies in the left half but outside the frame, so an
    // intersection would give 0 there.
    EXPECT_EQ(layer.mask->plane.row(20)[40], 0);
    ASSERT_TRUE(layer.vectorMaskPathId);
    EXPECT_EQ(layer.vectorMaskEnabled, enabled);
    const std::vector<photodoc::PathRecord> records = photodoc::parse_paths_scene(back->paths_svg);
    // Searched by the id the reopened layer carries, so the reader is free to name the path
    // differently from the writer.
    const photodoc::PathRecord* path_record = photodoc::find_path_record(records, *layer.vectorMaskPathId);
    ASSERT_NE(path_record, nullptr) << back->paths_svg;
    EXPECT_EQ(path_record->data, kFrame);
  }
}

TEST(LayerMaskPeers, psd_tools_sees_a_layer_mask_and_a_vector_mask) {
  if (!fixtures::psd_peer_installed(PsdPeer::PsdTools)) GTEST_SKIP() << "psd-tools is not installed";
  korvi::testing::TempDir dir;
  // Anchors come as fractions, vertical before horizontal, so the script swaps and scales them: 10
  // / 60 of the width times 60 gives 10 again. Rounding to two decimals absorbs what the stored
  // fraction loses.
  const char* describe = R"(
import sys, json, warnings
warnings.simplefilter("ignore")
from psd_tools import PSDImage
psd = PSDImage.open(sys.argv[1])
layer = [l for l in psd if l.name == "Masked"][0]
out = {"mask": layer.has_mask(), "vector": layer.has_vector_mask()}
if layer.has_mask():
    out["mask_bbox"] = list(layer.mask.bbox)
if layer.has_vector_mask():
    out["disabled"] = layer.vector_mask.disabled
    out["anchors"] = [[round(k.anchor[1] * psd.width, 2), round(k.anchor[0] * psd.height, 2)]
                      for p in layer.vector_mask.paths for k in p]
print(json.dumps(out))
)";
  for (const bool enabled : {true, false}) {
    SCOPED_TRACE(enabled ? "enabled" : "disabled");
    const std::filesystem::path path = dir / "masked.psd";
    write_masked(path, enabled);
    std::string text, error;
    ASSERT_TRUE(
        korvi::testing::run_program_output({"/usr/bin/python3", "-c", describe, path.string()}, &text, {}, &error))
        << error;
    const json seen = json::parse(text);
    EXPECT_TRUE(seen["mask"].get<bool>());
    // Left, top, right, bottom, so columns come before rows here: 0, 0, 60, 40. The mask's own
    // bounds above are given with rows first.
    EXPECT_EQ(seen["mask_bbox"], json::array({0, 0, kCols, kRows}));
    ASSERT_TRUE(seen["vector"].get<bool>()) << text;
    EXPECT_EQ(seen["disabled"].get<bool>(), !enabled);
    // The script prints decimals such as 10.0; the JSON library compares numbers by value, so the
    // integers here match them.
    EXPECT_EQ(seen["anchors"], json::parse("[[10,5],[50,5],[50,35],[10,35]]"));
  }
}

}  // namespace
