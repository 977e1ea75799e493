// What other programs see in the Quick Action's files: Little CMS's own
// tools and libvips agree on the colours, ImageMagick on the inversion,
// identify and exiftool on depth, quality and metadata, and each format's
// checker accepts the output.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>

#include "quick-action/colour/color_space.h"
#include "quick-action/engine/quick_action_engine.h"
#include "quick-action/tests/fixture_files.h"
#include "quick-action/tests/test_images.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace quickaction {
namespace {

using korvi::testing::program_on_path;
using korvi::testing::run_program;
using testing::FixtureKind;
using testing::read_back;
using testing::tool_output;

// Expands to a bare if whose GTEST_SKIP returns from the enclosing function, so it belongs
// directly in a test body, ahead of any step that runs the tool.
#define NEEDS(tool) \
  if (!program_on_path(tool)) GTEST_SKIP() << tool << " is not installed"

// Declares `var` in the caller's scope, so it cannot be the unbraced body of an if or a loop. With
// no name given, ##__VA_ARGS__ also drops the comma before it and fixture_copy uses its default
// name. A missing fixture returns from the test with the recorded reason.
#define FIXTURE(var, kind, folder, ...)                                                \
  const testing::Fixture var = testing::fixture_copy(kind, folder, ##__VA_ARGS__); \
  if (!var) GTEST_SKIP() << var.missing

// The target stays null for kinds that need no profile. ASSERT_TRUE returns from this helper
// alone, so after a failure the calling test still goes on to its comparisons. The 0.9 is the
// quality that identify reads back as 90 further down.
void convert_in_place(KorviQuickActionKind kind, const std::filesystem::path& file, ColorSpaceRef target = nullptr) {
  const BatchResult result = KorviQuickActionEngine(kind, std::move(target), 0.9).convertAll({file.string()});
  ASSERT_TRUE(result.errors.empty()) << result.errors[0].description();
}

// Largest difference between two decoded images, as a share of full scale.
double largest_difference(const Bitmap& a, const Bitmap& b) {
  // These checks record a mismatch without stopping, which is why the loops below run only over
  // the area both images share.
  EXPECT_EQ(a.width, b.width);
  EXPECT_EQ(a.height, b.height);
  EXPECT_EQ(a.color_components(), b.color_components());
  double worst = 0;
  for (int y = 0; y < std::min(a.height, b.height); ++y) {
    for (int x = 0; x < std::min(a.width, b.width); ++x) {
      const auto pa = testing::pixel(a, x, y), pb = testing::pixel(b, x, y);
      for (int c = 0; c < a.color_components(); ++c) {
        // Each value is divided by its own image's full scale, so 255 in 8 bits and 65535 in 16
        // bits both become 1.0. One 8-bit step counts as 1/255, about 0.004.
        const double va = pa[c] / (a.bits == 16 ? 65535.0 : 255.0), vb = pb[c] / (b.bits == 16 ? 65535.0 : 255.0);
        worst = std::max(worst, std::abs(va - vb));
      }
    }
  }
  return worst;
}

class OutsideTools : public ::testing::Test {
 protected:
  // The outside tools get the ICC bytes of the same colour space object that the tests hand to the
  // engine. A difference in pixels then comes from the conversion, not from two variants of the
  // profile.
  void SetUp() override {
    adobe_ = dir / "adobe.icc";
    testing::write_bytes(adobe_, ColorSpace::adobe_rgb()->icc());
  }
  korvi::testing::TempDir dir;
  std::filesystem::path adobe_;
};

TEST_F(OutsideTools, jpgicc_gives_the_same_pixels_with_our_profile) {
  NEEDS("jpgicc");
  FIXTURE(ours, FixtureKind::photo_jpeg, dir.path(), "ours.jpg");
  // The reference has to be made first, because the conversion below overwrites ours.jpg. Quality
  // 90 matches the engine's 0.9; with another value the JPEG losses would differ and the exact
  // comparison would fail.
  ASSERT_TRUE(run_program({"jpgicc", "-q", "90", "-o", adobe_.string(), ours.file.string(), (dir / "ref.jpg").string()}));
  convert_in_place(KorviQuickActionKind::convertColorProfile, ours.file, ColorSpace::adobe_rgb());
  EXPECT_EQ(largest_difference(read_back(ours.file).image, read_back(dir / "ref.jpg").image), 0.0);
}

TEST_F(OutsideTools, tificc_gives_the_same_pixels_and_vips_comes_within_two_percent) {
  NEEDS("tificc");
  FIXTURE(photo, FixtureKind::photo_jpeg, dir.path());
  const std::filesystem::path tiff = dir / "ours.tiff", ref = dir / "ref.tiff";
  // PIL's TIFF: ImageMagick's carries chromaticity tags that tificc takes as
  // the input's colours instead of sRGB.
  if (::access("/usr/bin/python3", X_OK) != 0) GTEST_SKIP() << "Debian's python3 with PIL is not installed";
  // PIL picks the format from the extension of the output path, so the .tiff name is what makes
  // this a TIFF.
  ASSERT_TRUE(run_program({"/usr/bin/python3", "-c",
                           "import sys; from PIL import Image; Image.open(sys.argv[1]).save(sys.argv[2])",
                           photo.file.string(), tiff.string()}));
  ASSERT_TRUE(run_program({"tificc", "-o", adobe_.string(), tiff.string(), ref.string()}));
  // Runs on the TIFF while it still holds the original colours; after convert_in_place the same
  // path holds converted pixels. Without vips on PATH the && stops before trying to start it.
  const bool vips = program_on_path("vips") &&
                    run_program({"vips", "icc_transform", tiff.string(), (dir / "vips.tiff").string(), adobe_.string(),
                                 "--input-profile", "srgb"});
  convert_in_place(KorviQuickActionKind::convertColorProfile, tiff, ColorSpace::adobe_rgb());
  const Bitmap ours = read_back(tiff).image;
  EXPECT_EQ(largest_difference(ours, read_back(ref).image), 0.0);
  if (vips) {
    // The tolerance is 2 percent of full scale, about 5 steps of 255, whereas the tificc
    // comparison above allows no difference at all.
    EXPECT_LE(largest_difference(ours, read_back(dir / "vips.tiff").image), 0.02);
  } else {
    std::printf("vips is not installed; its comparison is skipped\n");
  }
}

TEST_F(OutsideTools, invert_matches_imagemagick_negate) {
  FIXTURE(photo, FixtureKind::photo_jpeg, dir.path());
  const std::filesystem::path png = dir / "ours.png", ref = dir / "ref.png";
  // Both sides start from this one 8-bit PNG, with profile and metadata stripped, so neither JPEG
  // decoding nor colour management can make them differ.
  ASSERT_TRUE(run_program({testing::kConvert, photo.file.string(), "-strip", "-depth", "8", png.string()}));
  // Limiting the channels to RGB keeps alpha out of the negation. This too must run before the
  // engine replaces ours.png.
  ASSERT_TRUE(run_program({testing::kConvert, png.string(), "-channel", "RGB", "-negate", ref.string()}));
  convert_in_place(KorviQuickActionKind::invert, png);
  EXPECT_EQ(largest_difference(read_back(png).image, read_back(ref).image), 0.0);
}

TEST_F(OutsideTools, identify_and_exiftool_see_depth_quality_orientation_gps_and_profile) {
  NEEDS("exiftool");
  FIXTURE(photo, FixtureKind::photo_jpeg, dir.path());
  FIXTURE(png, FixtureKind::rgba16_png, dir.path());
  convert_in_place(KorviQuickActionKind::sRGBJPEG, photo.file);
  convert_in_place(KorviQuickActionKind::sRGB, png.file);
  // RightTop is ImageMagick's name for Exif orientation 6, the value in the fixture. The
  // conversion therefore keeps the tag.
  EXPECT_EQ(tool_output({"identify", "-format", "%z %Q %[orientation]", photo.file.string()}), "8 90 RightTop");
  EXPECT_EQ(tool_output({"identify", "-format", "%z %A", png.file.string()}), "16 True");
  // The doubled -s prints plain "Tag: value" lines, and -n prints numbers, so orientation appears
  // as 6 rather than as a phrase. The searches below depend on both.
  const std::string tags = tool_output({"exiftool", "-s", "-s", "-n", "-Orientation", "-GPSLatitude",
                                        "-ProfileDescription", "-ThumbnailImage", "-ColorSpace", "-Make",
                                        photo.file.string()});
  EXPECT_NE(tags.find("Orientation: 6"), std::string::npos) << tags;
  EXPECT_NE(tags.find("GPSLatitude: 48.8584"), std::string::npos) << tags;
  EXPECT_NE(tags.find("ProfileDescription: sRGB IEC61966-2.1"), std::string::npos) << tags;
  EXPECT_NE(tags.find("Make: Korvi Test Camera"), std::string::npos) << tags;
  // The fixture starts out with a thumbnail and a colour space tag, so finding neither shows that
  // the conversion removed them.
  EXPECT_EQ(tags.find("ThumbnailImage"), std::string::npos) << tags;
  EXPECT_EQ(tags.find("ColorSpace"), std::string::npos) << tags;
}

TEST_F(OutsideTools, each_formats_checker_accepts_the_output) {
  // `output` is the file name the engine must choose, and it also names the case's folder. The
  // first entry of `checker` is the program, the rest its options.
  struct Case {
    FixtureKind fixture;
    KorviQuickActionKind kind;
    const char* output;
    std::vector<std::string> checker;
  };
  const Case cases[] = {
      {FixtureKind::rgba16_png, KorviQuickActionKind::sRGB, "rgba16.png", {"pngcheck", "-q"}},
      {FixtureKind::rgba16_png, KorviQuickActionKind::sRGBJPEG, "rgba16.jpg", {"jpeginfo", "-c"}},
      {FixtureKind::tiff16, KorviQuickActionKind::grayscale, "deep.tiff", {"tiffinfo"}},
      {FixtureKind::webp_lossless, KorviQuickActionKind::invert, "photo.webp", {"webpinfo", "-quiet"}},
      {FixtureKind::heic, KorviQuickActionKind::sRGB, "photo.heic", {"heif-info"}},
      {FixtureKind::jxl, KorviQuickActionKind::invert, "photo.jxl", {"jxlinfo"}},
  };
  for (const Case& c : cases) {
    // Each case gets its own folder because the first two use the same fixture. In a shared one,
    // the first case would already have rewritten rgba16.png before the second began.
    const std::filesystem::path folder = dir / c.output;
    std::filesystem::create_directory(folder);
    const testing::Fixture f = testing::fixture_copy(c.fixture, folder);
    // A missing tool or fixture drops only this case. GTEST_SKIP would leave the function and lose
    // the remaining formats.
    if (!f || !program_on_path(c.checker[0])) {
      std::printf("skipped %s: %s\n", c.output, f ? (c.checker[0] + " is not installed").c_str() : f.missing.c_str());
      continue;
    }
    const BatchResult result = KorviQuickActionEngine(c.kind, nullptr, 0.9).convertAll({f.file.string()});
    ASSERT_TRUE(result.errors.empty()) << result.errors[0].description();
    std::vector<std::string> argv = c.checker;
    // The path goes last, after the checker's options. It is built from the expected name, so
    // output written under another name fails here as well.
    argv.push_back((folder / c.output).string());
    EXPECT_TRUE(run_program(argv)) << c.checker[0] << " refuses " << c.output;
  }
}

}  // namespace
}  // namespace quickaction
