// GIMP's own XCFs at each precision against GIMP's PNG exports of the same
// layers, masks and channels; then damaged and hostile files.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "raster-engine/compositor/layer_blend.h"
#include "raster-engine/document/group_layer.h"
#include "raster-formats/import/import_dispatcher.h"
#include "raster-formats/tests/layered_fixtures.h"
#include "raster-formats/xcf/xcf_reader.h"

namespace {

using fixtures::Bytes;
using photodoc::DivuzDocument;
using photodoc::PixelLayer;

// A failed decode is recorded with EXPECT, which does not stop the test, and null is returned.
// Callers therefore ASSERT the pointer before they look inside it.
std::unique_ptr<DivuzDocument> open_png(const std::filesystem::path& path) {
  const Bytes bytes = fixtures::read(path);
  std::string error;
  auto document = photodoc::open_bytes(bytes.data(), bytes.size(), path.filename().string(), &error, true);
  EXPECT_TRUE(document) << path << ": " << error;
  return document;
}

// The cast is unchecked: the document must have at least one root, and the first must be a pixel
// layer. The reference points into the document, so the document has to outlive it.
const PixelLayer& only_layer(const DivuzDocument& document) {
  return static_cast<const PixelLayer&>(*document.layers.roots.front());
}

// The largest difference between two planes of one size, over the pixels
// that `alpha` (when given) does not leave fully transparent: GIMP exports
// those as black.
template <typename Plane>
int max_difference(const Plane& a, const Plane& b, const photodoc::Plane8* alpha = nullptr) {
  // Planes of different sizes give 1048576, far above the largest possible 8-bit (255) or 16-bit
  // (65535) difference, so a size mismatch fails whatever tolerance the caller uses.
  if (a.rows != b.rows || a.cols != b.cols) return 1 << 20;
  int worst = 0;
  for (std::int32_t y = 0; y < a.rows; ++y) {
    for (std::int32_t x = 0; x < a.cols; ++x) {
      // The alpha plane is read at the same coordinates as `a`, so it must cover at least the same
      // rows and columns.
      if (alpha && alpha->row(y)[x] == 0) continue;
      worst = std::max(worst, std::abs(int(a.row(y)[x]) - int(b.row(y)[x])));
    }
  }
  return worst;
}

// The folder is both the fixture subdirectory and the test name suffix, so it must be unique and
// made of characters gtest accepts in names.
struct PrecisionCase {
  const char* folder;
  int depth;
  // Read only when depth is not 8; 8-bit planes must match exactly.
  int tolerance16;  // against GIMP's 16-bit exports
};

class GimpXcf : public ::testing::TestWithParam<PrecisionCase> {};

// Skips with the fixture helper's reason when the files are absent. Structure is asserted before
// pixels, because the later steps index and dereference what the earlier ones established.
TEST_P(GimpXcf, layers_masks_and_channels_match_gimps_exports) {
  std::string why;
  const std::filesystem::path root = fixtures::gimp_xcf_fixtures(&why);
  if (root.empty()) GTEST_SKIP() << why;
  const std::filesystem::path dir = root / GetParam().folder;
  const Bytes bytes = fixtures::read(dir / "x.xcf");
  fixtures::keep_for_fuzzing(std::string("gimp_") + GetParam().folder + ".xcf", bytes);
  ASSERT_TRUE(photodoc::is_xcf(bytes.data(), bytes.size()));
  std::string error;
  std::unique_ptr<DivuzDocument> document = photodoc::decode_xcf(bytes.data(), bytes.size(), &error);
  ASSERT_TRUE(document) << error;
  EXPECT_EQ(document->depth, GetParam().depth);
  EXPECT_EQ(document->width, 64);
  EXPECT_EQ(document->height, 48);

  // The tree: bottom first, the group holding its layer.
  ASSERT_EQ(document->layers.roots.size(), 4u);
  EXPECT_EQ(document->layers.roots[0]->name, "Background");
  EXPECT_EQ(document->layers.roots[1]->name, "Group");
  EXPECT_EQ(document->layers.roots[2]->name, "Top");
  EXPECT_EQ(document->layers.roots[3]->name, "Hidden");
  ASSERT_TRUE(document->layers.roots[1]->is_group());
  // 204 is 80% of 255; the 153 expected of Top below is 60%.
  EXPECT_EQ(document->layers.roots[1]->opacity, 204);
  EXPECT_EQ(fixtures::parent_name(*document, "Inner"), "Group");
  const PixelLayer* top = fixtures::find_pixel_layer(*document, "Top");
  const PixelLayer* inner = fixtures::find_pixel_layer(*document, "Inner");
  const PixelLayer* background = fixtures::find_pixel_layer(*document, "Background");
  ASSERT_TRUE(top && inner && background);
  EXPECT_EQ(top->blend, static_cast<photodoc::LayerBlend>(photodoc::kBlendMultiply));
  EXPECT_EQ(top->opacity, 153);
  // The negative edge shows that bounds are kept as stored, not clipped to the 64 by 48 canvas.
  EXPECT_EQ(top->bounds, (photodoc::IRect{30, -5, 50, 25}));
  EXPECT_EQ(inner->blend, static_cast<photodoc::LayerBlend>(photodoc::kBlendScreen));
  EXPECT_EQ(inner->bounds, (photodoc::IRect{8, 10, 38, 50}));
  EXPECT_FALSE(document->layers.roots[3]->visible);

  // Pixels against GIMP's own exports of each layer.
  for (const auto& [name, file] : {std::pair{"Background", "bg.png"}, {"Inner", "inner.png"}, {"Top", "top.png"}}) {
    SCOPED_TRACE(name);
    // Dereferenced without a check: the three names in this loop were all found and asserted
    // above.
    const PixelLayer& ours = *fixtures::find_pixel_layer(*document, name);
    std::unique_ptr<DivuzDocument> png = open_png(dir / file);
    ASSERT_TRUE(png);
    const PixelLayer& theirs = only_layer(*png);
    ASSERT_EQ(ours.planes.size(), 3u);
    // Null when the layer has no alpha data, and then every pixel is compared.
    const photodoc::Plane8* coverage = ours.alpha && ours.alpha->has_data() ? &*ours.alpha : nullptr;
    for (int c = 0; c < 3; ++c) {
      if (GetParam().depth == 8) {
        EXPECT_EQ(max_difference(ours.planes[c], theirs.planes[c], coverage), 0) << "channel " << c;
      } else {
        // At greater depth the 16-bit planes are compared instead, and both counts are asserted
        // before indexing.
        ASSERT_EQ(ours.deep_planes.size(), 3u);
        ASSERT_EQ(theirs.deep_planes.size(), 3u);
        EXPECT_LE(max_difference(ours.deep_planes[c], theirs.deep_planes[c], coverage), GetParam().tolerance16) << "channel " << c;
      }
    }
    // The check runs one way: alpha in the export requires alpha in ours, while alpha only in ours
    // is accepted.
    const bool their_alpha = theirs.alpha && theirs.alpha->has_data();
    const bool our_alpha = ours.alpha && ours.alpha->has_data();
    if (their_alpha) {
      ASSERT_TRUE(our_alpha);
      // No coverage plane is passed here, since fully transparent pixels must agree too. Deeper
      // files may differ by one step.
      EXPECT_LE(max_difference(*ours.alpha, *theirs.alpha), GetParam().depth == 8 ? 0 : 1);
    }
  }

  // The mask and the channel.
  ASSERT_TRUE(inner->mask.has_value());
  EXPECT_EQ(inner->mask->bounds, inner->bounds);
  std::unique_ptr<DivuzDocument> mask_png = open_png(dir / "mask.png");
  ASSERT_TRUE(mask_png);
  EXPECT_LE(max_difference(inner->mask->plane, only_layer(*mask_png).planes[0]), 1);
  ASSERT_EQ(document->alpha_channels.size(), 1u);
  EXPECT_EQ(document->alpha_channels[0].name, "Spot");
  std::unique_ptr<DivuzDocument> spot_png = open_png(dir / "spot.png");
  ASSERT_TRUE(spot_png);
  EXPECT_LE(max_difference(document->alpha_channels[0].plane, only_layer(*spot_png).planes[0]), 1);

  // The dispatcher finds the reader by content.
  std::unique_ptr<DivuzDocument> dispatched = photodoc::open_bytes(bytes.data(), bytes.size(), "x.bin", &error, true);
  // The name "x.bin" gives no hint of the format, so only the bytes can lead to the XCF reader.
  ASSERT_TRUE(dispatched) << error;
  EXPECT_EQ(dispatched->layers.roots.size(), 4u);
}

INSTANTIATE_TEST_SUITE_P(Precisions, GimpXcf,
                         ::testing::Values(PrecisionCase{"u8", 8, 0}, PrecisionCase{"u16", 16, 1},
                                           PrecisionCase{"f32", 16, 1}),
                         [](const auto& info) { return std::string(info.param.folder); });

// Either outcome passes: a document, or null with a non-empty error. What a surviving document
// contains is not checked.
TEST(XcfReader, damaged_files_are_refused_with_a_sentence) {
  std::string why;
  const std::filesystem::path root = fixtures::gimp_xcf_fixtures(&why);
  if (root.empty()) GTEST_SKIP() << why;
  for (const char* folder : {"u8", "u16", "f32"}) {
    SCOPED_TRACE(folder);
    const Bytes whole = fixtures::read(root / folder / "x.xcf");
    // Cut short at many places: never a crash, a sentence when refused.
    for (std::size_t cut : {std::size_t(14), std::size_t(30), whole.size() / 4, whole.size() / 2, whole.size() - 1}) {
      // The copy holds exactly `cut` bytes. A 1000-byte file would be tried at 14, 30, 250, 500
      // and 999.
      Bytes part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
      std::string error;
      auto document = photodoc::decode_xcf(part.data(), part.size(), &error);
      if (!document) {
        EXPECT_FALSE(error.empty()) << cut;
      }
    }
    // Every pointer-sized word past the header set to a huge value in turn.
    for (std::size_t at = 30; at + 4 <= whole.size() && at < 400; at += 4) {
      // A fresh copy each time, so each decode sees a single damaged word.
      Bytes damaged = whole;
      // XCF integers are big-endian, so these are the word's high bytes: 00 00 01 2C (300) becomes
      // 7F FF 01 2C (2147418412).
      damaged[at] = 0x7F;
      damaged[at + 1] = 0xFF;
      std::string error;
      auto document = photodoc::decode_xcf(damaged.data(), damaged.size(), &error);
      if (!document) {
        EXPECT_FALSE(error.empty()) << at;
      }
    }
  }
}

TEST(XcfReader, blend_modes_of_both_generations_map_to_one_table) {
  bool pass = false;
  // Codes 3 and 30 are two numbers for the same mode and must give the same result.
  EXPECT_EQ(photodoc::xcf_blend_mode(3, &pass), photodoc::kBlendMultiply);
  EXPECT_EQ(photodoc::xcf_blend_mode(30, &pass), photodoc::kBlendMultiply);
  EXPECT_EQ(photodoc::xcf_blend_mode(62, &pass), photodoc::kBlendNormal);
  EXPECT_TRUE(pass);
  // The flag is still true from the call with 62, so the check after this one proves that the
  // function clears it and does not merely leave it alone. An unlisted code falls back to normal.
  EXPECT_EQ(photodoc::xcf_blend_mode(999, &pass), photodoc::kBlendNormal);
  EXPECT_FALSE(pass);
}

}  // namespace
