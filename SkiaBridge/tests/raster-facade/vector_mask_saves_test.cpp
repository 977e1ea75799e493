// Layered TIFF, PSD and PSB saves of vector-masked and shape layers: the
// vector mask goes into the written mask and the shape's fill into its
// pixels, so the reopened file flattens as the document did; the save
// warning of those formats names vector masks and layer styles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/WexoDivuzSaveFormat.h"
#include "SkiaBridge/WexoDivuzSaveWarning.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/paths_job.h"
#include "platform/atomic_file.h"
#include "platform/main_queue.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/layer_mask.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-engine/document/plane8.h"
#include "testing/temp_dir.h"

namespace skiabridge {
namespace {

// A white 40 × 30 RGB document with a red layer masked to a rectangle by a
// vector mask, a green shape layer and a drop shadow on the red layer.
std::shared_ptr<WexoDivuzModel> masked_document() {
  auto model = WexoDivuzModel::create();
  std::string error;
  EXPECT_TRUE(model->files().newDocumentWithWidth(40, 30, 72, 3, 1, 0xFFFFFF, &error)) << error;
  photodoc::DivuzDocument& doc = *model->divuzDocument();
  const std::string name = "Red";
  const std::uint64_t red = model->layers().duplicateLayer(doc.layers.roots.front()->id, &name, &error);
  EXPECT_NE(red, 0u) << error;
  auto* pixels = static_cast<photodoc::PixelLayer*>(doc.layers.find(red));
  for (std::int32_t y = 0; y < pixels->bounds.height(); ++y) {
    std::fill_n(pixels->planes[1].row(y), pixels->bounds.width(), 0);
    std::fill_n(pixels->planes[2].row(y), pixels->bounds.width(), 0);
  }
  EXPECT_NE(model->pathsJob().createVectorMaskPath(red, "M6,4L26,4L26,20L6,20z", "Vector Mask", "Add Vector Mask",
                                                   &error),
            "")
      << error;
  EXPECT_NE(model->pathsJob().createShapeLayerWithPathData("M20,12L34,12L34,26L20,26z", 0x00C040, "Shape"), "");
  return model;
}

// The flattened image's samples.
std::string flattened(WexoDivuzModel& model) {
  std::string error;
  EXPECT_TRUE(model.layers().flatten(&error)) << error;
  const photodoc::DivuzDocument& doc = *model.divuzDocument();
  const auto& flat = static_cast<const photodoc::PixelLayer&>(*doc.layers.roots.front());
  std::string out;
  for (const photodoc::Plane8& p : flat.planes)
    for (std::int32_t y = 0; y < p.rows; ++y) out.append(reinterpret_cast<const char*>(p.row(y)), p.cols);
  return out;
}

int worst_difference(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return 256;
  int worst = 0;
  for (std::size_t i = 0; i < a.size(); ++i)
    worst = std::max(worst, std::abs(static_cast<unsigned char>(a[i]) - static_cast<unsigned char>(b[i])));
  return worst;
}

TEST(VectorMaskSaves, layered_files_reopen_looking_as_the_document_did) {
  platform::mark_main_thread();
  korvi::testing::TempDir dir;
  auto reference = masked_document();
  const std::string expected = flattened(*reference);
  // The shape and the masked rectangle both show.
  ASSERT_EQ(expected.size(), 40u * 30 * 3);
  EXPECT_EQ(static_cast<unsigned char>(expected[10 * 40 + 10]), 255);                 // red inside the mask
  EXPECT_EQ(static_cast<unsigned char>(expected[40 * 30 + 10 * 40 + 10]), 0);
  EXPECT_EQ(static_cast<unsigned char>(expected[40 * 30 + 24 * 40 + 30]), 0xC0);      // green shape
  EXPECT_EQ(static_cast<unsigned char>(expected[40 * 30 + 2 * 40 + 2]), 255);         // white outside both

  struct Format {
    const char* file;
    std::function<bool(WexoDivuzModel&, const std::filesystem::path&, std::string*)> write;
    std::function<bool(WexoDivuzModel&, const std::string&, std::string*)> read;
    // What the reopened layers hold: TIFF files keep the vector masks in
    // their private block, PSD files hold them as layer masks.
    std::int64_t layer_masks, vector_masks;
  };
  const Format formats[] = {
      {"masked.tif", [](auto& m, const auto& p, auto* e) { return m.files().writeTIFFToURL(p, e); },
       [](auto& m, const auto& d, auto* e) { return m.files().openTIFFData(d, e); }, 0, 2},
      {"masked.psd", [](auto& m, const auto& p, auto* e) { return m.files().writePSDToURL(p, false, e); },
       [](auto& m, const auto& d, auto* e) { return m.files().openPSDData(d, e); }, 2, 0},
      {"masked.psb", [](auto& m, const auto& p, auto* e) { return m.files().writePSDToURL(p, true, e); },
       [](auto& m, const auto& d, auto* e) { return m.files().openPSDData(d, e); }, 2, 0},
  };
  for (const Format& f : formats) {
    auto model = masked_document();
    const std::string before = model->divuzDocument()->paths_svg;
    std::string error;
    ASSERT_TRUE(f.write(*model, dir / f.file, &error)) << f.file << ": " << error;
    // Saving changes nothing of the document.
    EXPECT_EQ(model->divuzDocument()->paths_svg, before) << f.file;
    EXPECT_EQ(model->files().documentFeatures().vectorMaskCount, 2) << f.file;
    std::string bytes;
    ASSERT_TRUE(platform::read_file(dir / f.file, &bytes)) << f.file;
    auto reader = WexoDivuzModel::create();
    ASSERT_TRUE(f.read(*reader, bytes, &error)) << f.file << ": " << error;
    ASSERT_EQ(reader->layerCount(), 3) << f.file;
    std::int64_t masked = 0, vector_masked = 0;
    reader->divuzDocument()->layers.for_each([&](const photodoc::Layer& l) {
      masked += l.mask ? 1 : 0;
      vector_masked += l.vectorMaskPathId ? 1 : 0;
    });
    EXPECT_EQ(masked, f.layer_masks) << f.file;
    EXPECT_EQ(vector_masked, f.vector_masks) << f.file;
    EXPECT_LE(worst_difference(flattened(*reader), expected), 1) << f.file;
  }
}

// The mask's bounds, default and samples.
std::string mask_bytes(const photodoc::LayerMask& mask) {
  std::string out = std::to_string(mask.bounds.top) + "," + std::to_string(mask.bounds.left) + "," +
                    std::to_string(mask.bounds.bottom) + "," + std::to_string(mask.bounds.right) + "/" +
                    std::to_string(mask.default_value) + (mask.enabled ? "+" : "-") + ":";
  for (std::int32_t y = 0; y < mask.plane.rows; ++y)
    out.append(reinterpret_cast<const char*>(mask.plane.row(y)), mask.plane.cols);
  return out;
}

TEST(VectorMaskSaves, a_tiff_gives_back_a_layer_mask_beside_a_soft_vector_mask_as_it_was) {
  platform::mark_main_thread();
  korvi::testing::TempDir dir;
  // The red layer gets a soft mask of its own (a ramp, darker outside it)
  // and the vector mask's edges fall between pixels, so a mask multiplied
  // twice by the vector mask shows at the edges and in the mask bytes.
  const auto make = [] {
    auto model = masked_document();
    photodoc::DivuzDocument& doc = *model->divuzDocument();
    photodoc::Layer& red = *doc.layers.roots[1];
    std::string error;
    EXPECT_NE(model->pathsJob().createVectorMaskPath(red.id, "M6.5,4.5L26.5,4.5L26.5,20.5L6.5,20.5z", "Vector Mask",
                                                     "Add Vector Mask", &error),
              "")
        << error;
    photodoc::LayerMask mask;
    mask.bounds = {2, 3, 24, 36};
    mask.default_value = 96;
    mask.plane = photodoc::Plane8::allocate(mask.bounds.height(), mask.bounds.width());
    for (std::int32_t y = 0; y < mask.plane.rows; ++y)
      for (std::int32_t x = 0; x < mask.plane.cols; ++x) mask.plane.row(y)[x] = static_cast<std::uint8_t>(120 + 4 * x);
    red.mask = std::move(mask);
    return model;
  };
  auto model = make();
  const std::string saved_mask = mask_bytes(*model->divuzDocument()->layers.roots[1]->mask);
  const std::string saved_vector = *model->divuzDocument()->layers.roots[1]->vectorMaskPathId;
  std::string error;
  ASSERT_TRUE(model->files().writeTIFFToURL(dir / "both.tif", &error)) << error;
  std::string bytes;
  ASSERT_TRUE(platform::read_file(dir / "both.tif", &bytes));
  auto reader = WexoDivuzModel::create();
  ASSERT_TRUE(reader->files().openTIFFData(bytes, &error)) << error;
  const photodoc::Layer& red = *reader->divuzDocument()->layers.roots[1];
  ASSERT_TRUE(red.mask);
  EXPECT_TRUE(mask_bytes(*red.mask) == saved_mask) << "the reopened mask differs";
  ASSERT_TRUE(red.vectorMaskPathId);
  EXPECT_EQ(*red.vectorMaskPathId, saved_vector);
  EXPECT_TRUE(red.vectorMaskEnabled);
  // Flattened, the reopened file looks as the document did.
  EXPECT_EQ(worst_difference(flattened(*reader), flattened(*make())), 0);
}

TEST(VectorMaskSaves, the_warning_of_psd_names_vector_masks_and_layer_styles_and_tiff_keeps_them) {
  platform::mark_main_thread();
  auto model = masked_document();
  const std::uint64_t red = model->divuzDocument()->layers.roots[1]->id;
  ASSERT_TRUE(model->layers().setLayerEffects(red, {{"ds.on", true}}, nullptr, nullptr));
  const std::vector<std::string> psd_losses = {
      "The 2 vector masks will be written as layer masks, and shape layers as pixels.",
      "The layer styles of 1 layers will be discarded; the flattened image keeps their look."};
  struct Case {
    const char* uti;
    std::vector<std::string> losses;
  };
  for (const Case& c : {Case{"public.tiff", {}}, Case{"com.adobe.photoshop-image", psd_losses}}) {
    const WexoDivuzSaveFormat* row = WexoDivuzSaveFormat::lookup(c.uti);
    ASSERT_TRUE(row) << c.uti;
    EXPECT_EQ(divuz_save_losses(*model, *row).losses, c.losses) << c.uti;
  }
}

}  // namespace
}  // namespace skiabridge
