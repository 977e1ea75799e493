// GIMP's own XCFs at each precision against GIMP's PNG exports of the same
// layers, masks and channels; then damaged and hostile files.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>

#include "raster-engine/compositor/layer_blend.h"
#include "raster-engine/document/group_layer.h"
#include "raster-formats/import/import_dispatcher.h"
#include "raster-formats/tests/allocation_meter.h"
#include "raster-formats/tests/layered_fixtures.h"
#include "raster-formats/tiff/flatten_planes.h"
#include "raster-formats/xcf/xcf_layer_modes.h"
#include "raster-formats/xcf/xcf_reader.h"
#include "testing/shared_fixtures.h"

namespace {

using fixtures::Bytes;
using photodoc::DivuzDocument;
using photodoc::PixelLayer;

std::unique_ptr<DivuzDocument> open_png(const std::filesystem::path& path) {
  const Bytes bytes = fixtures::read(path);
  std::string error;
  auto document = photodoc::open_bytes(bytes.data(), bytes.size(), path.filename().string(), &error, true);
  EXPECT_TRUE(document) << path << ": " << error;
  return document;
}

const PixelLayer& only_layer(const DivuzDocument& document) {
  return static_cast<const PixelLayer&>(*document.layers.roots.front());
}

// The largest difference between two planes of one size, over the pixels
// that `alpha` (when given) does not leave fully transparent: GIMP exports
// those as black.
template <typename Plane>
int max_difference(const Plane& a, const Plane& b, const photodoc::Plane8* alpha = nullptr) {
  if (a.rows != b.rows || a.cols != b.cols) return 1 << 20;
  int worst = 0;
  for (std::int32_t y = 0; y < a.rows; ++y) {
    for (std::int32_t x = 0; x < a.cols; ++x) {
      if (alpha && alpha->row(y)[x] == 0) continue;
      worst = std::max(worst, std::abs(int(a.row(y)[x]) - int(b.row(y)[x])));
    }
  }
  return worst;
}

struct PrecisionCase {
  const char* folder;
  int depth;
  int tolerance16;  // against GIMP's 16-bit exports
};

class GimpXcf : public ::testing::TestWithParam<PrecisionCase> {};

TEST_P(GimpXcf, layers_masks_and_channels_match_gimps_exports) {
  if (!korvi::testing::program_on_path("gimp")) GTEST_SKIP() << "GIMP is not installed";
  std::string why;
  const std::filesystem::path root = fixtures::gimp_xcf_fixtures(&why);
  ASSERT_FALSE(root.empty()) << why;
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
  EXPECT_EQ(document->layers.roots[1]->opacity, 204);
  EXPECT_EQ(fixtures::parent_name(*document, "Inner"), "Group");
  const PixelLayer* top = fixtures::find_pixel_layer(*document, "Top");
  const PixelLayer* inner = fixtures::find_pixel_layer(*document, "Inner");
  const PixelLayer* background = fixtures::find_pixel_layer(*document, "Background");
  ASSERT_TRUE(top && inner && background);
  EXPECT_EQ(top->blend, static_cast<photodoc::LayerBlend>(photodoc::kBlendMultiply));
  EXPECT_EQ(top->opacity, 153);
  EXPECT_EQ(top->bounds, (photodoc::IRect{30, -5, 50, 25}));
  EXPECT_EQ(inner->blend, static_cast<photodoc::LayerBlend>(photodoc::kBlendScreen));
  EXPECT_EQ(inner->bounds, (photodoc::IRect{8, 10, 38, 50}));
  EXPECT_FALSE(document->layers.roots[3]->visible);
  // GIMP 2.10 composites its Normal group at 80 % and its Multiply layer in
  // linear light; the Screen layer covers what it blends with wholly.
  // Nothing failed: the open tells what it drew otherwise, and warns of nothing.
  EXPECT_TRUE(document->open_note.empty()) << document->open_note;
  EXPECT_EQ(document->open_remark,
            "GIMP mixes layers \"Top\" and \"Group\" with what lies beneath in linear light, Korvi in sRGB, so they "
            "look different.");

  // Pixels against GIMP's own exports of each layer.
  for (const auto& [name, file] : {std::pair{"Background", "bg.png"}, {"Inner", "inner.png"}, {"Top", "top.png"}}) {
    SCOPED_TRACE(name);
    const PixelLayer& ours = *fixtures::find_pixel_layer(*document, name);
    std::unique_ptr<DivuzDocument> png = open_png(dir / file);
    ASSERT_TRUE(png);
    const PixelLayer& theirs = only_layer(*png);
    ASSERT_EQ(ours.planes.size(), 3u);
    const photodoc::Plane8* coverage = ours.alpha && ours.alpha->has_data() ? &*ours.alpha : nullptr;
    for (int c = 0; c < 3; ++c) {
      if (GetParam().depth == 8) {
        EXPECT_EQ(max_difference(ours.planes[c], theirs.planes[c], coverage), 0) << "channel " << c;
      } else {
        ASSERT_EQ(ours.deep_planes.size(), 3u);
        ASSERT_EQ(theirs.deep_planes.size(), 3u);
        EXPECT_LE(max_difference(ours.deep_planes[c], theirs.deep_planes[c], coverage), GetParam().tolerance16) << "channel " << c;
      }
    }
    const bool their_alpha = theirs.alpha && theirs.alpha->has_data();
    const bool our_alpha = ours.alpha && ours.alpha->has_data();
    if (their_alpha) {
      ASSERT_TRUE(our_alpha);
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
  ASSERT_TRUE(dispatched) << error;
  EXPECT_EQ(dispatched->layers.roots.size(), 4u);
}

INSTANTIATE_TEST_SUITE_P(Precisions, GimpXcf,
                         ::testing::Values(PrecisionCase{"u8", 8, 0}, PrecisionCase{"u16", 16, 1},
                                           PrecisionCase{"f32", 16, 1}),
                         [](const auto& info) { return std::string(info.param.folder); });

TEST(XcfReader, damaged_files_are_refused_with_a_sentence) {
  if (!korvi::testing::program_on_path("gimp")) GTEST_SKIP() << "GIMP is not installed";
  std::string why;
  const std::filesystem::path root = fixtures::gimp_xcf_fixtures(&why);
  ASSERT_FALSE(root.empty()) << why;
  for (const char* folder : {"u8", "u16", "f32"}) {
    SCOPED_TRACE(folder);
    const Bytes whole = fixtures::read(root / folder / "x.xcf");
    // Cut short at many places: never a crash, a sentence when refused.
    for (std::size_t cut : {std::size_t(14), std::size_t(30), whole.size() / 4, whole.size() / 2, whole.size() - 1}) {
      Bytes part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
      std::string error;
      auto document = photodoc::decode_xcf(part.data(), part.size(), &error);
      if (!document) {
        EXPECT_FALSE(error.empty()) << cut;
      }
    }
    // Every pointer-sized word past the header set to a huge value in turn.
    for (std::size_t at = 30; at + 4 <= whole.size() && at < 400; at += 4) {
      Bytes damaged = whole;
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
  const struct {
    std::uint32_t value;
    std::uint8_t blend;
    bool pass_through;
  } cases[] = {
      {3, photodoc::kBlendMultiply, false},  {30, photodoc::kBlendMultiply, false},
      {23, photodoc::kBlendOverlay, false},  {32, photodoc::kBlendDifference, false},
      {48, photodoc::kBlendVividLight, false}, {61, photodoc::kBlendNormal, true},
      {62, photodoc::kBlendNormal, false},   {999, photodoc::kBlendNormal, false},
  };
  for (const auto& c : cases) {
    bool pass = !c.pass_through;
    EXPECT_EQ(photodoc::xcf_blend_mode(c.value, &pass), c.blend) << c.value;
    EXPECT_EQ(pass, c.pass_through) << c.value;
  }
}

// Hand-made XCF files of version 11 (8-byte pointers), 8-bit RGB with alpha
// and raw tiles, for shapes no program writes. Pointers are patched in
// once their targets are placed.
class CraftedXcf {
 public:
  // A resolution above 0 is written as the image's resolution property.
  CraftedXcf(std::uint32_t width, std::uint32_t height, float resolution = 0) {
    const char magic[] = "gimp xcf v011";
    bytes_.assign(magic, magic + sizeof magic);
    put32(width);
    put32(height);
    put32(0);    // RGB
    put32(150);  // 8-bit, perceptual
    put32(17);   // compression: none
    put32(1);
    bytes_.push_back(0);
    if (resolution > 0) {
      std::uint32_t bits = 0;
      std::memcpy(&bits, &resolution, 4);
      put32(19);
      put32(8);
      put32(bits);
      put32(bits);
    }
    put32(0);  // end of the image's properties
    put32(0);
  }
  std::uint64_t here() const { return bytes_.size(); }
  // A pointer to fill in later; returns its place.
  std::uint64_t pointer(std::uint64_t value = 0) {
    const std::uint64_t at = here();
    put64(value);
    return at;
  }
  void point(std::uint64_t at, std::uint64_t target) {
    for (std::uint64_t k = 0; k < 8; ++k) bytes_[at + k] = static_cast<std::uint8_t>(target >> (56 - 8 * k));
  }
  // A layer record; returns the place of its hierarchy pointer.
  std::uint64_t layer(std::uint32_t width, std::uint32_t height, const std::string& name) {
    put32(width);
    put32(height);
    put32(1);
    put32(static_cast<std::uint32_t>(name.size() + 1));
    bytes_.insert(bytes_.end(), name.begin(), name.end());
    bytes_.push_back(0);
    put32(0);
    put32(0);
    const std::uint64_t hierarchy = pointer();
    pointer();  // no mask
    return hierarchy;
  }
  // A hierarchy and its level listing `tiles` pointers to one raw tile of
  // the first tile's size placed after them (none when `tiles` is 0).
  std::uint64_t hierarchy(std::uint32_t width, std::uint32_t height, std::uint64_t tiles) {
    const std::uint64_t at = here();
    put32(width);
    put32(height);
    put32(4);
    const std::uint64_t level = pointer();
    pointer();
    point(level, here());
    put32(width);
    put32(height);
    const std::uint64_t list = here();
    for (std::uint64_t m = 0; m <= tiles; ++m) pointer();
    if (tiles > 0) {
      const std::uint64_t tile = here();
      for (std::uint64_t m = 0; m < tiles; ++m) point(list + 8 * m, tile);
      bytes_.resize(bytes_.size() + std::min<std::size_t>(width, 64) * std::min<std::size_t>(height, 64) * 4, 0x80);
    }
    return at;
  }
  const Bytes& bytes() const { return bytes_; }

 private:
  void put32(std::uint32_t v) {
    for (int k = 0; k < 4; ++k) bytes_.push_back(static_cast<std::uint8_t>(v >> (24 - 8 * k)));
  }
  void put64(std::uint64_t v) {
    for (int k = 0; k < 8; ++k) bytes_.push_back(static_cast<std::uint8_t>(v >> (56 - 8 * k)));
  }
  Bytes bytes_;
};

// `count` layers of one size, listed `listed` times each, over one
// hierarchy (shared) or each over its own.
Bytes crafted_layers(std::uint32_t size, std::uint64_t tiles, int count, int listed, bool shared,
                     std::uint32_t height = 0, float resolution = 0) {
  if (height == 0) height = size;
  CraftedXcf xcf(size, height, resolution);
  std::vector<std::uint64_t> list;
  for (int i = 0; i < count * listed; ++i) list.push_back(xcf.pointer());
  xcf.pointer();  // end of the layers
  xcf.pointer();  // no channels
  std::uint64_t hierarchy = 0;
  for (int i = 0; i < count; ++i) {
    for (int k = 0; k < listed; ++k) xcf.point(list[static_cast<std::size_t>(i * listed + k)], xcf.here());
    const std::uint64_t at = xcf.layer(size, height, "L" + std::to_string(i));
    if (!shared || hierarchy == 0) hierarchy = xcf.hierarchy(size, height, tiles);
    xcf.point(at, hierarchy);
  }
  return xcf.bytes();
}

// Crafted files are refused with a sentence, or opened, in memory in
// proportion to their size: a level's tiles give its pixels, which no other
// drawable shares.
TEST(XcfReader, crafted_files_cost_memory_in_proportion_to_their_size) {
  if (!fixtures::AllocationMeter::available()) GTEST_SKIP() << "allocations are counted only under AddressSanitizer";
  constexpr std::size_t kMiB = std::size_t(1) << 20;
  const struct {
    const char* label;
    Bytes bytes;
    const char* sentence;  // null: the file opens
    std::size_t most;      // bytes the read may hold at once
  } cases[] = {
      {"a level of 8192 x 8192 listing no tiles", crafted_layers(8192, 0, 1, 1, false),
       "XCF: the level lists fewer tiles than its size needs", kMiB},
      {"sixteen levels of 8192 x 8192 listing no tiles", crafted_layers(8192, 0, 16, 1, false),
       "XCF: the level lists fewer tiles than its size needs", kMiB},
      // The first layer's 256 tiles are read (16 MiB with the samples), the
      // second is refused.
      {"sixteen layers of 1024 x 1024 over one level", crafted_layers(1024, 256, 16, 1, true),
       "XCF: two drawables share one level of tiles", 20 * kMiB},
      {"one layer listed 100,000 times", crafted_layers(1, 1, 1, 100000, false),
       "XCF: the file lists more layers than it can hold", kMiB},
      {"one layer listed twice", crafted_layers(1, 1, 1, 2, false), "XCF: two items share one record", kMiB},
      // Its 245,760 tiles are listed; its four channels' samples and planes
      // would take 11.5 GB.
      {"a layer of the largest size", crafted_layers(30720, 480 * 512, 1, 1, false, 32767),
       "XCF: The image needs 11520 MB to open, more than can be opened.", 8 * kMiB},
      // Each layer's own record and pixels cost some 1 KiB here.
      {"20,000 layers of one pixel", crafted_layers(1, 1, 20000, 1, false), nullptr, 32 * kMiB},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::string error;
    fixtures::AllocationMeter meter;
    std::unique_ptr<DivuzDocument> document = photodoc::decode_xcf(c.bytes.data(), c.bytes.size(), &error);
    const std::size_t peak = meter.peak_bytes();
    if (c.sentence) {
      EXPECT_FALSE(document);
      EXPECT_EQ(error, c.sentence);
    } else {
      ASSERT_TRUE(document) << error;
      EXPECT_EQ(document->layers.count(), 20000);
    }
    EXPECT_LT(peak, c.most) << c.bytes.size() << " bytes cost " << peak;
  }
}

// The image's resolution counts above 1 and below 10,000 pixels per inch;
// about zero, and anything outside, leaves 72.
TEST(XcfReader, a_resolution_about_zero_or_out_of_range_leaves_72) {
  const std::pair<float, double> cases[] = {{300, 300}, {9999, 9999}, {1.0f / 65536, 72}, {0.5f, 72}, {1, 72},
                                            {10000, 72}};
  for (const auto& [stored, dpi] : cases) {
    SCOPED_TRACE(stored);
    const Bytes bytes = crafted_layers(1, 1, 1, 1, false, 0, stored);
    std::string error;
    std::unique_ptr<DivuzDocument> document = photodoc::decode_xcf(bytes.data(), bytes.size(), &error);
    ASSERT_TRUE(document) << error;
    EXPECT_DOUBLE_EQ(document->dpi, dpi);
  }
}

// GIMP's layer modes by the names its scripts give them, with the blend mode
// Korvi draws for each. Behind, Color erase (legacy) and Pass through are
// not taken by pixel layers; pass-through has a case of its own.
struct GimpModeCase {
  const char* name;
  std::uint8_t blend;
};
constexpr GimpModeCase kGimpModes[] = {
    {"NORMAL-LEGACY", photodoc::kBlendNormal},
    {"DISSOLVE", photodoc::kBlendDissolve},
    {"MULTIPLY-LEGACY", photodoc::kBlendMultiply},
    {"SCREEN-LEGACY", photodoc::kBlendScreen},
    {"OVERLAY-LEGACY", photodoc::kBlendSoftLight},
    {"DIFFERENCE-LEGACY", photodoc::kBlendDifference},
    {"ADDITION-LEGACY", photodoc::kBlendLinearDodge},
    {"SUBTRACT-LEGACY", photodoc::kBlendSubtract},
    {"DARKEN-ONLY-LEGACY", photodoc::kBlendDarken},
    {"LIGHTEN-ONLY-LEGACY", photodoc::kBlendLighten},
    {"HSV-HUE-LEGACY", photodoc::kBlendHue},
    {"HSV-SATURATION-LEGACY", photodoc::kBlendSaturation},
    {"HSL-COLOR-LEGACY", photodoc::kBlendColor},
    {"HSV-VALUE-LEGACY", photodoc::kBlendLuminosity},
    {"DIVIDE-LEGACY", photodoc::kBlendDivide},
    {"DODGE-LEGACY", photodoc::kBlendColorDodge},
    {"BURN-LEGACY", photodoc::kBlendColorBurn},
    {"HARDLIGHT-LEGACY", photodoc::kBlendHardLight},
    {"SOFTLIGHT-LEGACY", photodoc::kBlendSoftLight},
    {"GRAIN-EXTRACT-LEGACY", photodoc::kBlendNormal},
    {"GRAIN-MERGE-LEGACY", photodoc::kBlendNormal},
    {"OVERLAY", photodoc::kBlendOverlay},
    {"LCH-HUE", photodoc::kBlendHue},
    {"LCH-CHROMA", photodoc::kBlendSaturation},
    {"LCH-COLOR", photodoc::kBlendColor},
    {"LCH-LIGHTNESS", photodoc::kBlendLuminosity},
    {"NORMAL", photodoc::kBlendNormal},
    {"MULTIPLY", photodoc::kBlendMultiply},
    {"SCREEN", photodoc::kBlendScreen},
    {"DIFFERENCE", photodoc::kBlendDifference},
    {"ADDITION", photodoc::kBlendLinearDodge},
    {"SUBTRACT", photodoc::kBlendSubtract},
    {"DARKEN-ONLY", photodoc::kBlendDarken},
    {"LIGHTEN-ONLY", photodoc::kBlendLighten},
    {"HSV-HUE", photodoc::kBlendHue},
    {"HSV-SATURATION", photodoc::kBlendSaturation},
    {"HSL-COLOR", photodoc::kBlendColor},
    {"HSV-VALUE", photodoc::kBlendLuminosity},
    {"DIVIDE", photodoc::kBlendDivide},
    {"DODGE", photodoc::kBlendColorDodge},
    {"BURN", photodoc::kBlendColorBurn},
    {"HARDLIGHT", photodoc::kBlendHardLight},
    {"SOFTLIGHT", photodoc::kBlendSoftLight},
    {"GRAIN-EXTRACT", photodoc::kBlendNormal},
    {"GRAIN-MERGE", photodoc::kBlendNormal},
    {"VIVID-LIGHT", photodoc::kBlendVividLight},
    {"PIN-LIGHT", photodoc::kBlendPinLight},
    {"LINEAR-LIGHT", photodoc::kBlendLinearLight},
    {"HARD-MIX", photodoc::kBlendHardMix},
    {"EXCLUSION", photodoc::kBlendExclusion},
    {"LINEAR-BURN", photodoc::kBlendLinearBurn},
    {"LUMA-DARKEN-ONLY", photodoc::kBlendDarkerColor},
    {"LUMA-LIGHTEN-ONLY", photodoc::kBlendLighterColor},
    {"LUMINANCE", photodoc::kBlendLuminosity},
    {"COLOR-ERASE", photodoc::kBlendNormal},
    {"ERASE", photodoc::kBlendNormal},
    {"MERGE", photodoc::kBlendNormal},
    {"SPLIT", photodoc::kBlendNormal},
};
// Every other name GIMP's scripts know a mode by.
constexpr const char* kGimpPaintModes[] = {"BEHIND-LEGACY", "COLOR-ERASE-LEGACY", "BEHIND", "PASS-THROUGH"};

constexpr int kCaseWidth = 32, kCaseHeight = 24;

// Cases beyond one layer per mode: a pass-through group holding a layer
// ("PASS-THROUGH"), and layers whose spaces are set to perceptual.
struct GimpExtraCase {
  const char* name;
  const char* mode;
  int opacity;
  bool group, perceptual;
};
constexpr GimpExtraCase kGimpExtraCases[] = {
    {"PASS-THROUGH", "MULTIPLY-LEGACY", 100, true, false},
    {"MULTIPLY-PERCEPTUAL", "MULTIPLY", 100, false, true},
    {"SCREEN-60-PERCEPTUAL", "SCREEN", 60, false, true},
};

// Two plasma layers copied into one image per mode: the upper layer in the
// mode at 100 % and again at 60 % opacity ("NAME" and "NAME-60"), then the
// extra cases. GIMP's own composite of each is a band of "flat.png", in
// that order; "values.txt" holds each script name with GIMP's number for it.
constexpr const char* kGimpModeScript = R"((define (korvi-mode-case source atlas band name mode opacity group perceptual dir)
  (let* ((image (car (gimp-image-new 32 24 RGB)))
         (layers (gimp-image-get-layers source))
         (bottom (car (gimp-layer-new-from-drawable (aref (cadr layers) 1) image)))
         (top (car (gimp-layer-new-from-drawable (aref (cadr layers) 0) image)))
         (holder (if group (car (gimp-layer-group-new image)) 0)))
    (gimp-image-insert-layer image bottom 0 0)
    (gimp-item-set-name bottom "Bottom")
    (if group
        (begin (gimp-image-insert-layer image holder 0 0)
               (gimp-item-set-name holder name)
               (gimp-layer-set-mode holder LAYER-MODE-PASS-THROUGH)
               (gimp-image-insert-layer image top holder 0)
               (gimp-item-set-name top "Inside"))
        (begin (gimp-image-insert-layer image top 0 0)
               (gimp-item-set-name top name)))
    (gimp-layer-set-mode top mode)
    (gimp-layer-set-opacity top opacity)
    (if perceptual
        (begin (gimp-layer-set-blend-space top LAYER-COLOR-SPACE-RGB-PERCEPTUAL)
               (gimp-layer-set-composite-space top LAYER-COLOR-SPACE-RGB-PERCEPTUAL)))
    (gimp-xcf-save RUN-NONINTERACTIVE image bottom (string-append dir "/" name ".xcf") "x.xcf")
    (gimp-edit-copy-visible image)
    (let ((float (car (gimp-edit-paste (car (gimp-image-get-active-drawable atlas)) FALSE))))
      (gimp-layer-set-offsets float 0 (* band 24))
      (gimp-floating-sel-anchor float))
    (gimp-image-delete image)))
(define (korvi-mode-source)
  (let* ((image (car (gimp-image-new 32 24 RGB)))
         (bottom (car (gimp-layer-new image 32 24 RGB-IMAGE "Bottom" 100 LAYER-MODE-NORMAL)))
         (top (car (gimp-layer-new image 32 24 RGBA-IMAGE "Top" 100 LAYER-MODE-NORMAL))))
    (gimp-image-insert-layer image bottom 0 0)
    (plug-in-plasma RUN-NONINTERACTIVE image bottom 7 2.0)
    (gimp-image-insert-layer image top 0 0)
    (plug-in-plasma RUN-NONINTERACTIVE image top 11 2.5)
    image)))";

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// The folder of the mode fixtures, made by GIMP once for the test run;
// empty with `why` when GIMP failed.
std::filesystem::path gimp_mode_fixtures(std::string* why) {
  // The script names its folder; it is written with a stand-in first, so
  // that the script's text decides which fixtures it finds.
  const std::string out = "@FOLDER@";
  const int bands = static_cast<int>(2 * std::size(kGimpModes) + std::size(kGimpExtraCases));
  std::string body = std::string("(begin ") + kGimpModeScript +
                     " (let* ((source (korvi-mode-source))"
                     " (atlas (car (gimp-image-new 32 " + std::to_string(bands * kCaseHeight) + " RGB)))"
                     " (sheet (car (gimp-layer-new atlas 32 " + std::to_string(bands * kCaseHeight) +
                     " RGB-IMAGE \"Sheet\" 100 LAYER-MODE-NORMAL)))"
                     " (port (open-output-file " + quoted(out + "/values.txt") + ")))"
                     " (gimp-image-insert-layer atlas sheet 0 0)";
  int band = 0;
  for (const GimpModeCase& mode : kGimpModes) {
    for (const int opacity : {100, 60}) {
      const std::string name = std::string(mode.name) + (opacity == 100 ? "" : "-60");
      body += " (korvi-mode-case source atlas " + std::to_string(band++) + " " + quoted(name) + " LAYER-MODE-" +
              mode.name + " " + std::to_string(opacity) + " #f #f " + quoted(out) + ")";
    }
  }
  for (const GimpExtraCase& extra : kGimpExtraCases) {
    body += " (korvi-mode-case source atlas " + std::to_string(band++) + " " + quoted(extra.name) +
            " LAYER-MODE-" + extra.mode + " " + std::to_string(extra.opacity) + (extra.group ? " #t" : " #f") +
            (extra.perceptual ? " #t " : " #f ") + quoted(out) + ")";
  }
  std::vector<std::string> names;
  for (const GimpModeCase& mode : kGimpModes) names.push_back(mode.name);
  names.insert(names.end(), std::begin(kGimpPaintModes), std::end(kGimpPaintModes));
  for (const std::string& name : names) {
    body += " (display \"" + name + " \" port) (display (number->string LAYER-MODE-" + name +
            ") port) (newline port)";
  }
  body += " (close-output-port port)"
          " (file-png-save-defaults RUN-NONINTERACTIVE atlas sheet " + quoted(out + "/flat.png") +
          " \"flat.png\")))";
  const std::filesystem::path dir = korvi::testing::shared_fixture_folder("gimp-modes", body);
  for (std::size_t at = body.find(out); at != std::string::npos; at = body.find(out, at + dir.string().size())) {
    body.replace(at, out.size(), dir.string());
  }
  const bool made = korvi::testing::make_fixture_once(dir, "modes", [&](std::string* failure) {
    std::string error;
    if (!korvi::testing::run_program({"gimp", "-i", "-b", body, "-b", "(gimp-quit 0)"}, {}, &error) ||
        !std::filesystem::exists(dir / "flat.png")) {
      *failure = "GIMP did not make the mode fixtures: " + error;
      return false;
    }
    return true;
  }, why);
  return made ? dir : std::filesystem::path();
}

std::map<std::string, std::uint32_t> gimp_mode_values(const std::filesystem::path& dir) {
  const Bytes bytes = fixtures::read(dir / "values.txt");
  std::istringstream lines(std::string(bytes.begin(), bytes.end()));
  std::map<std::string, std::uint32_t> values;
  std::string name;
  std::uint32_t value = 0;
  while (lines >> name >> value) values[name] = value;
  return values;
}

std::unique_ptr<DivuzDocument> open_case(const std::filesystem::path& dir, const std::string& name) {
  const Bytes bytes = fixtures::read(dir / (name + ".xcf"));
  std::string error;
  auto document = photodoc::decode_xcf(bytes.data(), bytes.size(), &error);
  EXPECT_TRUE(document) << name << ": " << error;
  return document;
}

// The mode table holds exactly the values GIMP numbers its modes with, and
// each mode of a GIMP file reads as the blend mode its name calls for.
TEST(XcfReader, layer_modes_are_read_by_gimps_own_numbering) {
  if (!korvi::testing::program_on_path("gimp")) GTEST_SKIP() << "GIMP is not installed";
  std::string why;
  const std::filesystem::path dir = gimp_mode_fixtures(&why);
  ASSERT_FALSE(dir.empty()) << why;
  const std::map<std::string, std::uint32_t> values = gimp_mode_values(dir);
  ASSERT_EQ(values.size(), std::size(kGimpModes) + std::size(kGimpPaintModes));

  std::set<std::uint32_t> gimps, ours;
  for (const auto& [name, value] : values) gimps.insert(value);
  for (const photodoc::XcfLayerMode& row : photodoc::xcf_layer_modes()) {
    EXPECT_TRUE(ours.insert(row.value).second) << "value " << row.value << " twice";
    EXPECT_EQ(photodoc::xcf_layer_mode(row.value), &row);
  }
  EXPECT_EQ(ours, gimps);

  for (const GimpModeCase& mode : kGimpModes) {
    SCOPED_TRACE(mode.name);
    const photodoc::XcfLayerMode* row = photodoc::xcf_layer_mode(values.at(mode.name));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->blend, mode.blend) << row->title;
    std::unique_ptr<DivuzDocument> document = open_case(dir, mode.name);
    ASSERT_TRUE(document);
    const photodoc::Layer* layer = fixtures::find_layer(*document, mode.name);
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->blend, static_cast<photodoc::LayerBlend>(mode.blend));
  }
  std::unique_ptr<DivuzDocument> document = open_case(dir, "PASS-THROUGH");
  ASSERT_TRUE(document);
  const photodoc::Layer* group = fixtures::find_layer(*document, "PASS-THROUGH");
  ASSERT_TRUE(group && group->is_group());
  EXPECT_TRUE(static_cast<const photodoc::GroupLayer*>(group)->passThrough);
  EXPECT_EQ(fixtures::parent_name(*document, "Inside"), "PASS-THROUGH");
}

// The largest difference between Korvi's composite of a case and GIMP's.
int composite_difference(const DivuzDocument& document, const DivuzDocument& sheet, int band) {
  std::vector<photodoc::Plane8> planes;
  std::optional<photodoc::Plane8> alpha;
  std::string error;
  EXPECT_TRUE(phototiff::flatten_with_compositor(document, planes, alpha, &error)) << error;
  const PixelLayer& theirs = only_layer(sheet);
  if (planes.size() != 3 || theirs.planes.size() != 3) return 1 << 20;
  int worst = 0;
  for (int c = 0; c < 3; ++c) {
    for (int y = 0; y < kCaseHeight; ++y) {
      for (int x = 0; x < kCaseWidth; ++x) {
        const int gimps = theirs.planes[c].row(band * kCaseHeight + y)[x];
        worst = std::max(worst, std::abs(int(planes[c].row(y)[x]) - gimps));
      }
    }
  }
  return worst;
}

// Each case draws as GIMP composites it, or the open note names its layer
// and then the drawing does differ.
TEST(XcfReader, every_mode_draws_as_gimp_composites_it_or_the_open_remark_says_otherwise) {
  if (!korvi::testing::program_on_path("gimp")) GTEST_SKIP() << "GIMP is not installed";
  std::string why;
  const std::filesystem::path dir = gimp_mode_fixtures(&why);
  ASSERT_FALSE(dir.empty()) << why;
  std::unique_ptr<DivuzDocument> sheet = open_png(dir / "flat.png");
  ASSERT_TRUE(sheet);
  std::vector<std::string> names;
  for (const GimpModeCase& mode : kGimpModes) {
    names.push_back(mode.name);
    names.push_back(std::string(mode.name) + "-60");
  }
  for (const GimpExtraCase& extra : kGimpExtraCases) names.push_back(extra.name);
  for (std::size_t band = 0; band < names.size(); ++band) {
    const std::string& name = names[band];
    // Dissolve scatters by noise of the program's own.
    if (name == "DISSOLVE-60") continue;
    SCOPED_TRACE(name);
    std::unique_ptr<DivuzDocument> document = open_case(dir, name);
    ASSERT_TRUE(document);
    const int difference = composite_difference(*document, *sheet, static_cast<int>(band));
    if (document->open_remark.find(quoted(name)) != std::string::npos) {
      EXPECT_GT(difference, 2) << document->open_remark;
    } else {
      EXPECT_LE(difference, 2) << "remark: " << document->open_remark;
    }
  }
}

}  // namespace
