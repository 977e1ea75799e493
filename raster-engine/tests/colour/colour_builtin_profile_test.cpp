/*
 * Checks the generated CMYK profile from three sides: its raw bytes, its reading by Little CMS,
 * and a conversion by ImageMagick where that is installed. The byte test fixes the offsets and
 * sizes, so a change to the writer that moves any block shows up at once. The other tests then
 * confirm that independent readers accept the same bytes and get sensible colours from them. All
 * of them start from builtin_profile_bytes, the one source of the profile, which is also what
 * exact copies are recognised against.
 */
#include "raster-colour/builtin_cmyk_profile.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/byte_order.h"
#include "raster-engine/tests/colour_test_profiles.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace photodoc::color {
namespace {

// No bounds check here or in the helpers below, so the size must be asserted before reading at
// fixed offsets.
std::uint32_t be32(const std::vector<std::uint8_t>& b, std::size_t at) { return platform::load_be32(b.data() + at); }

std::uint16_t be16(const std::vector<std::uint8_t>& b, std::size_t at) { return platform::load_be16(b.data() + at); }

std::string signature(const std::vector<std::uint8_t>& b, std::size_t at) {
  return std::string(reinterpret_cast<const char*>(&b[at]), 4);
}

TEST(BuiltinProfile, icc_layout) {
  const std::vector<std::uint8_t>& icc = builtin_profile_bytes();
  ASSERT_EQ(icc.size(), 789400u);
  EXPECT_EQ(be32(icc, 0), 789400u);
  EXPECT_EQ(signature(icc, 4), "Korv");
  // Version 4.3, with the minor number in the high half of the second byte; Little CMS reports the
  // same value as 4.3 further down.
  EXPECT_EQ((std::vector<std::uint8_t>(icc.begin() + 8, icc.begin() + 12)),
            (std::vector<std::uint8_t>{0x04, 0x30, 0x00, 0x00}));
  EXPECT_EQ(signature(icc, 12), "prtr");
  EXPECT_EQ(signature(icc, 16), "CMYK");
  EXPECT_EQ(signature(icc, 20), "Lab ");
  EXPECT_EQ(signature(icc, 36), "acsp");
  EXPECT_EQ(signature(icc, 40), "APPL");
  // The illuminant as 16.16 fixed point: 0xF6D6 / 65536 = 0.9642, then 1.0 and 0xD32D / 65536 =
  // 0.8249.
  EXPECT_EQ(be32(icc, 68), 0xF6D6u);
  EXPECT_EQ(be32(icc, 72), 0x10000u);
  EXPECT_EQ(be32(icc, 76), 0xD32Du);
  EXPECT_EQ(signature(icc, 80), "Korv");
  // These twelve bytes are the creation date. Left at zero, they keep the profile the same from
  // run to run.
  for (std::size_t i = 24; i < 36; ++i) EXPECT_EQ(icc[i], 0) << i;
  for (std::size_t i = 84; i < 128; ++i) EXPECT_EQ(icc[i], 0) << i;

  ASSERT_EQ(be32(icc, 128), 7u);
  struct Entry {
    const char* sig;
    std::uint32_t offset, size;
  } expected[] = {{"desc", 216, 60},      {"cprt", 276, 206},     {"wtpt", 484, 20},
                  {"A2B0", 504, 501264},  {"A2B1", 504, 501264},  {"B2A0", 501768, 287632},
                  {"B2A1", 501768, 287632}};
  for (int t = 0; t < 7; ++t) {
    std::size_t at = 132 + 12 * t;
    EXPECT_EQ(signature(icc, at), expected[t].sig);
    EXPECT_EQ(be32(icc, at + 4), expected[t].offset) << expected[t].sig;
    EXPECT_EQ(be32(icc, at + 8), expected[t].size) << expected[t].sig;
    // ICC requires tag data to start on a multiple of four.
    EXPECT_EQ(be32(icc, at + 4) % 4, 0u);
  }

  // The two tables: identity curves around a 16-bit grid.
  EXPECT_EQ(signature(icc, 504), "mAB ");
  EXPECT_EQ(icc[504 + 8], 4);
  EXPECT_EQ(icc[504 + 9], 3);
  // Offsets inside a table count from its own start. Three 12-byte curves from 32 end at 68, and
  // four more end at 116, where the grid begins.
  EXPECT_EQ(be32(icc, 504 + 12), 32u);
  EXPECT_EQ(be32(icc, 504 + 24), 116u);
  EXPECT_EQ(be32(icc, 504 + 28), 68u);
  EXPECT_EQ(signature(icc, 504 + 32), "curv");
  // 17 nodes on each of four ink axes. The grid header takes 20 bytes, so the nodes start at 136;
  // 17^4 * 3 values of 2 bytes make 501126 more, padded to the 501264 of the directory.
  EXPECT_EQ(icc[504 + 116], 17);
  EXPECT_EQ(icc[504 + 119], 17);
  EXPECT_EQ(icc[504 + 120], 0);
  // Two bytes per grid value.
  EXPECT_EQ(icc[504 + 132], 2);
  // First node, no ink: the paper, which the press model makes Lab (100, 0, 0).
  EXPECT_EQ(be16(icc, 504 + 136), 65535);
  // Zero on the a and b axes is stored as 128 * 257 = 32896, and L = 100 as 65535.
  EXPECT_EQ(be16(icc, 504 + 138), 32896);
  EXPECT_EQ(be16(icc, 504 + 140), 32896);
  EXPECT_EQ(signature(icc, 501768), "mBA ");
  EXPECT_EQ(icc[501768 + 8], 3);
  EXPECT_EQ(icc[501768 + 9], 4);
  // 33 nodes on three Lab axes: 136 + 33^3 * 4 * 2 = 287632 bytes, the size in the directory.
  EXPECT_EQ(icc[501768 + 116], 33);
  EXPECT_EQ(icc[501768 + 119], 0);
}

TEST(BuiltinProfile, recognises_only_exact_copies) {
  std::vector<std::uint8_t> copy = builtin_profile_bytes();
  EXPECT_TRUE(is_builtin_profile(copy));
  // One flipped bit deep in the table data keeps the length and header intact, so recognition has
  // to compare the contents.
  copy[1000] ^= 1;
  EXPECT_FALSE(is_builtin_profile(copy));
  // Undoes the flip, so that the missing last byte is the one difference left.
  copy[1000] ^= 1;
  copy.pop_back();
  EXPECT_FALSE(is_builtin_profile(copy));
  EXPECT_FALSE(is_builtin_profile({}));
  EXPECT_STREQ(builtin_profile_name(), "Korvi CMYK (GCR)");
  EXPECT_EQ(builtin_cmyk_profile()->name(), "Korvi CMYK (GCR)");
  EXPECT_EQ(builtin_cmyk_profile()->kind(), CmykProfile::kBuiltin);
  // Compares addresses: the profile object refers to the shared bytes and holds no copy of its
  // own.
  EXPECT_EQ(&builtin_cmyk_profile()->icc(), &builtin_profile_bytes());
}

TEST(BuiltinProfile, little_cms_reads_and_uses_the_profile) {
  const std::vector<std::uint8_t>& icc = builtin_profile_bytes();
  cmsHPROFILE profile = cmsOpenProfileFromMem(icc.data(), static_cast<cmsUInt32Number>(icc.size()));
  ASSERT_NE(profile, nullptr);
  EXPECT_EQ(cmsGetColorSpace(profile), cmsSigCmykData);
  EXPECT_EQ(cmsGetPCS(profile), cmsSigLabData);
  EXPECT_EQ(cmsGetDeviceClass(profile), cmsSigOutputClass);
  EXPECT_NEAR(cmsGetProfileVersion(profile), 4.3, 1e-9);
  char text[128] = {};
  cmsGetProfileInfoASCII(profile, cmsInfoDescription, "en", "US", text, sizeof text);
  EXPECT_STREQ(text, "Korvi CMYK (GCR)");
  cmsGetProfileInfoASCII(profile, cmsInfoCopyright, "en", "US", text, sizeof text);
  // rfind with position 0 tests for a prefix, so the rest of the notice may change.
  EXPECT_EQ(std::string(text).rfind("Copyright (c) the Korvi authors.", 0), 0u);
  for (cmsTagSignature tag : {cmsSigAToB0Tag, cmsSigAToB1Tag, cmsSigBToA0Tag, cmsSigBToA1Tag}) {
    auto* pipeline = static_cast<cmsPipeline*>(cmsReadTag(profile, tag));
    ASSERT_NE(pipeline, nullptr);
    bool to_pcs = tag == cmsSigAToB0Tag || tag == cmsSigAToB1Tag;
    EXPECT_EQ(cmsPipelineInputChannels(pipeline), to_pcs ? 4u : 3u);
    EXPECT_EQ(cmsPipelineOutputChannels(pipeline), to_pcs ? 3u : 4u);
  }
  auto* white = static_cast<cmsCIEXYZ*>(cmsReadTag(profile, cmsSigMediaWhitePointTag));
  ASSERT_NE(white, nullptr);
  EXPECT_NEAR(white->X, 0.9642, 1e-4);

  // sRGB through the profile and back: in-gamut colours return.
  cmsHPROFILE srgb = cmsCreate_sRGBProfile();
  // The perceptual intent reads the B2A0 table on the way to ink and the relative colorimetric one
  // A2B1 on the way back, so the round trip covers both stored blocks.
  cmsHTRANSFORM to_cmyk = cmsCreateTransform(srgb, TYPE_RGB_8, profile, TYPE_CMYK_8, INTENT_PERCEPTUAL, 0);
  cmsHTRANSFORM to_rgb = cmsCreateTransform(profile, TYPE_CMYK_8, srgb, TYPE_RGB_8, INTENT_RELATIVE_COLORIMETRIC, 0);
  ASSERT_NE(to_cmyk, nullptr);
  ASSERT_NE(to_rgb, nullptr);
  const std::uint8_t rgb[] = {255, 255, 255, 128, 128, 128, 180, 120, 100, 90, 140, 170};
  std::uint8_t cmyk[16], back[12];
  cmsDoTransform(to_cmyk, rgb, cmyk, 4);
  cmsDoTransform(to_rgb, cmyk, back, 4);
  for (int c = 0; c < 4; ++c) EXPECT_LE(cmyk[c], 1) << c;  // paper white takes no ink
  // The tolerance takes in two grid interpolations and the rounding to 8 bits in between.
  for (int i = 0; i < 12; ++i) EXPECT_NEAR(back[i], rgb[i], 6) << i;
  cmsDeleteTransform(to_cmyk);
  cmsDeleteTransform(to_rgb);
  cmsCloseProfile(srgb);
  cmsCloseProfile(profile);
}

using korvi::testing::run_program;

TEST(BuiltinProfile, imagemagick_converts_srgb_through_the_profile) {
  std::string why;
  // Without a working convert program the test is skipped rather than failed.
  if (!run_program({"convert", "-version"}, {}, &why)) GTEST_SKIP() << why;
  korvi::testing::TempDir dir;
  const std::vector<std::uint8_t>& icc = builtin_profile_bytes();
  ASSERT_TRUE(platform::write_file_atomically(dir / "korvi.icc",
                                              std::string_view(reinterpret_cast<const char*>(icc.data()), icc.size())));
  const std::vector<std::uint8_t> srgb = testing::srgb_profile_bytes();
  ASSERT_TRUE(platform::write_file_atomically(
      dir / "srgb.icc", std::string_view(reinterpret_cast<const char*>(srgb.data()), srgb.size())));

  // A small gradient picture in plain PPM.
  std::string ppm = "P6\n16 8\n255\n";
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) ppm += {static_cast<char>(x * 16), static_cast<char>(y * 32), static_cast<char>(128)};
  ASSERT_TRUE(platform::write_file_atomically(dir / "in.ppm", ppm));

  const std::string out = (dir / "out.tif").string();
  // The PPM carries no profile, so the first -profile assigns sRGB to it and the second converts
  // from there to CMYK.
  ASSERT_TRUE(run_program({"convert", (dir / "in.ppm").string(), "-profile", (dir / "srgb.icc").string(), "-profile",
                           (dir / "korvi.icc").string(), out}));
  std::string tif;
  ASSERT_TRUE(platform::read_file(out, &tif));
  // Four channels of 16 x 8 pixels alone make 512 bytes; the embedded profile comes on top.
  EXPECT_GT(tif.size(), 16u * 8 * 4);
  // The output is a separated (CMYK) TIFF carrying the profile.
  const std::string info = (dir / "info.txt").string();
  ASSERT_TRUE(run_program({"convert", out, "-format", "%[colorspace]", "info:" + info}));
  std::string colourspace;
  ASSERT_TRUE(platform::read_file(info, &colourspace));
  EXPECT_EQ(colourspace, "CMYK");
}

}  // namespace
}  // namespace photodoc::color
