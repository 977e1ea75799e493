/*
 * Checks the path from colour profiles and lookup tables to the filter that applies a look.
 * Profiles are built in memory with lcms2 and turned into a Lut3D, tables are converted between
 * spaces, chained, sampled and packed into a byte block, and lut_color_filter finally runs one on
 * pixels. Identity and inverting tables serve as inputs because their results are known in
 * advance: an identity changes nothing, and two inversions cancel out.
 */
#include <gtest/gtest.h>

#include <lcms2.h>

#include <cmath>
#include <vector>

#include "raster-engine/compositor/look_tables.h"

namespace photodoc {
namespace {

// Takes over p and closes it, so callers can pass a freshly created profile. The first save, with
// a null buffer, only reports the size; the second one writes the bytes.
std::vector<std::uint8_t> profile_bytes(cmsHPROFILE p) {
  cmsUInt32Number size = 0;
  cmsSaveProfileToMem(p, nullptr, &size);
  std::vector<std::uint8_t> bytes(size);
  cmsSaveProfileToMem(p, bytes.data(), &size);
  cmsCloseProfile(p);
  return bytes;
}

std::vector<std::uint8_t> srgb_bytes() { return profile_bytes(cmsCreate_sRGBProfile()); }

// A matrix profile with sRGB curves whose colorants are scaled: white lands at
// Y = scale.
std::vector<std::uint8_t> dim_profile_bytes(double scale) {
  // Source of the colorants and curves. cmsReadTag returns memory that belongs to this profile, so
  // it must stay open until the loop has written the last tag.
  cmsHPROFILE srgb = cmsCreate_sRGBProfile();
  cmsHPROFILE p = cmsCreateProfilePlaceholder(nullptr);
  cmsSetProfileVersion(p, 4.3);
  cmsSetDeviceClass(p, cmsSigDisplayClass);
  cmsSetColorSpace(p, cmsSigRgbData);
  cmsSetPCS(p, cmsSigXYZData);
  cmsWriteTag(p, cmsSigMediaWhitePointTag, cmsD50_XYZ());
  const cmsTagSignature colorants[3] = {cmsSigRedColorantTag, cmsSigGreenColorantTag,
                                        cmsSigBlueColorantTag};
  const cmsTagSignature trcs[3] = {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag};
  for (int i = 0; i < 3; ++i) {
    // Copied before scaling, because the tag itself is owned by srgb. The three colorants of a
    // matrix profile add up to its white, so scaling each by 0.5 halves the Y of white.
    cmsCIEXYZ xyz = *static_cast<const cmsCIEXYZ*>(cmsReadTag(srgb, colorants[i]));
    xyz.X *= scale;
    xyz.Y *= scale;
    xyz.Z *= scale;
    cmsWriteTag(p, colorants[i], &xyz);
    cmsWriteTag(p, trcs[i], cmsReadTag(srgb, trcs[i]));
  }
  cmsCloseProfile(srgb);
  return profile_bytes(p);
}

// Red runs fastest, then green, then blue, with three floats per lattice point. n must be at least
// 2, as the values are divided by n - 1.
Lut3D identity(std::uint32_t n) {
  Lut3D lut;
  lut.size = n;
  for (std::uint32_t b = 0; b < n; ++b)
    for (std::uint32_t g = 0; g < n; ++g)
      for (std::uint32_t r = 0; r < n; ++r)
        for (std::uint32_t v : {r, g, b}) lut.data.push_back(static_cast<float>(v) / (n - 1));
  return lut;
}

Lut3D inverting(std::uint32_t n) {
  Lut3D lut = identity(n);
  for (float& v : lut.data) v = 1.0f - v;
  return lut;
}

// An ICC header of 132 + 12·count bytes with the given tag entries.
std::vector<std::uint8_t> tag_table(std::vector<std::pair<std::uint32_t, std::uint32_t>> tags) {
  std::vector<std::uint8_t> b(132 + 12 * tags.size(), 0);
  // ICC numbers are big-endian: the shifts 24, 16, 8 and 0 put the highest byte first.
  auto put = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
  };
  // The tag count sits at byte 128, right after the header. Each 12-byte entry then holds
  // signature, offset and size; the size is left at 0 here.
  put(128, static_cast<std::uint32_t>(tags.size()));
  for (std::size_t i = 0; i < tags.size(); ++i) {
    put(132 + 12 * i, tags[i].first);
    put(136 + 12 * i, tags[i].second);
  }
  return b;
}

TEST(LookTables, distinct_a2b1_reads_the_tag_table) {
  constexpr std::uint32_t a2b0 = 0x41324230, a2b1 = 0x41324231, desc = 0x64657363;
  // Two entries end at 132 + 24 = 156. Tags that share offset 300 share their data, so A2B1 is
  // distinct only if A2B0 points elsewhere or is absent.
  EXPECT_TRUE(has_distinct_a2b1(tag_table({{a2b0, 300}, {a2b1, 400}}).data(), 156));
  EXPECT_FALSE(has_distinct_a2b1(tag_table({{a2b0, 300}, {a2b1, 300}}).data(), 156));
  EXPECT_TRUE(has_distinct_a2b1(tag_table({{desc, 300}, {a2b1, 300}}).data(), 156));
  EXPECT_FALSE(has_distinct_a2b1(tag_table({{a2b0, 300}}).data(), 144));
  EXPECT_FALSE(has_distinct_a2b1(tag_table({}).data(), 132));
  // A table that runs past the given length is not read.
  EXPECT_FALSE(has_distinct_a2b1(tag_table({{a2b0, 300}, {a2b1, 400}}).data(), 155));
}

TEST(LookTables, display_transform_of_srgb_to_srgb_is_identity_and_clamps_points) {
  const auto bytes = srgb_bytes();
  Lut3D lut;
  ASSERT_TRUE(display_profile_transform(bytes.data(), bytes.size(), nullptr, 9, "Proof", &lut));
  EXPECT_EQ(lut.size, 9u);
  EXPECT_EQ(lut.title, "Proof");
  for (std::uint32_t b = 0; b < 9; ++b)
    for (std::uint32_t g = 0; g < 9; ++g)
      for (std::uint32_t r = 0; r < 9; ++r) {
        const std::size_t i = lut.index(r, g, b);
        // index gives the position of a point's red value, with green and blue right behind it.
        // Nine points make eight steps, hence r / 8.
        EXPECT_NEAR(lut.data[i], r / 8.0f, 2e-3f);
        EXPECT_NEAR(lut.data[i + 1], g / 8.0f, 2e-3f);
        EXPECT_NEAR(lut.data[i + 2], b / 8.0f, 2e-3f);
      }
  // Point counts are clamped to 2 to 128 rather than refused.
  ASSERT_TRUE(display_profile_transform(bytes.data(), bytes.size(), nullptr, 1, "", &lut));
  EXPECT_EQ(lut.size, 2u);
  ASSERT_TRUE(display_profile_transform(bytes.data(), bytes.size(), nullptr, 300, "", &lut));
  EXPECT_EQ(lut.size, 128u);
}

TEST(LookTables, display_transform_failures_leave_an_empty_table) {
  const auto bytes = srgb_bytes();
  std::vector<std::uint8_t> garbage(400, 7);
  // Starts filled, so that size 0 after the failure proves the table was cleared.
  Lut3D lut = identity(2);
  std::string err;
  // 131 bytes can't hold the 128-byte header and the tag count, and such input is reported as
  // empty. The 400 bytes of garbage get past that length check and fail in parsing instead.
  EXPECT_FALSE(display_profile_transform(bytes.data(), 131, nullptr, 9, "", &lut, &err));
  EXPECT_EQ(err, "The colour profile file is empty.");
  EXPECT_EQ(lut.size, 0u);
  EXPECT_FALSE(display_profile_transform(garbage.data(), garbage.size(), nullptr, 9, "", &lut, &err));
  EXPECT_EQ(err, "The colour profile could not be read.");
  cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
  // A valid profile, but a grey one, so it opens and then offers no transform from RGB.
  const auto gray = profile_bytes(cmsCreateGrayProfile(cmsD50_xyY(), gamma));
  cmsFreeToneCurve(gamma);
  EXPECT_FALSE(display_profile_transform(gray.data(), gray.size(), nullptr, 9, "", &lut, &err));
  EXPECT_EQ(err, "The colour profile has no usable colour transform.");
  // A display space whose curves are a table cannot be encoded.
  cmsToneCurve* table = cmsBuildTabulatedToneCurveFloat(nullptr, 3, std::vector<float>{0, 0.3f, 1}.data());
  cmsToneCurve* curves[3] = {table, table, table};
  cmsCIExyYTRIPLE primaries{{0.64, 0.33, 1}, {0.3, 0.6, 1}, {0.15, 0.06, 1}};
  const auto tabled = profile_bytes(cmsCreateRGBProfile(cmsD50_xyY(), &primaries, curves));
  // Freed once, because all three entries of curves are the same pointer. The profile has already
  // been saved to bytes by now.
  cmsFreeToneCurve(table);
  auto display = ColorSpace::from_icc(tabled.data(), tabled.size());
  ASSERT_TRUE(display);
  EXPECT_FALSE(display_profile_transform(bytes.data(), bytes.size(), display, 9, "", &lut, &err));
  EXPECT_EQ(err, "The display colour space cannot be encoded.");
}

TEST(LookTables, dim_white_gets_the_headroom_factor) {
  Lut3D lut;
  const auto dim = dim_profile_bytes(0.5);
  ASSERT_TRUE(display_profile_transform(dim.data(), dim.size(), nullptr, 5, "", &lut));
  const std::size_t white = lut.index(4, 4, 4);
  // White at half luminance is lifted back to 1. At 0.8 it is left alone and only encoded: 1.055 *
  // 0.8^(1 / 2.4) - 0.055 = 0.906.
  EXPECT_NEAR(lut.data[white + 1], 1.0f, 1e-3f);
  const auto bright = dim_profile_bytes(0.8);
  // white can be reused because both tables have 5 points per axis.
  ASSERT_TRUE(display_profile_transform(bright.data(), bright.size(), nullptr, 5, "", &lut));
  // 0.8 linear in sRGB encoding, no headroom.
  EXPECT_NEAR(lut.data[white + 1], 0.906f, 5e-3f);
}

TEST(LookTables, look_table_converts_only_between_different_spaces) {
  Lut3D lut = inverting(5);
  // An unusual domain shows which path was taken: a plain copy keeps the 2, a conversion resamples
  // the table over a domain that ends at 1.
  lut.domain_max[0] = 2.0f;
  Lut3D out;
  // A null source space means no conversion, just like equal spaces.
  ASSERT_TRUE(look_table_from_lut(lut, nullptr, ColorSpace::srgb(), &out));
  EXPECT_EQ(out.data, lut.data);
  EXPECT_EQ(out.domain_max[0], 2.0f);
  ASSERT_TRUE(look_table_from_lut(lut, ColorSpace::srgb(), ColorSpace::srgb(), &out));
  EXPECT_EQ(out.data, lut.data);

  const auto linear = ColorSpace::srgb()->make_linear();
  ASSERT_TRUE(look_table_from_lut(identity(9), linear, ColorSpace::srgb(), &out));
  EXPECT_EQ(out.domain_max[0], 1.0f);
  // An identity look stays an identity whatever space it is expressed in.
  for (std::size_t i = 0; i < out.data.size(); ++i) {
    EXPECT_NEAR(out.data[i], identity(9).data[i], 0.02f);
  }
  ASSERT_TRUE(look_table_from_lut(lut, linear, ColorSpace::srgb(), &out));
  for (float v : out.data) EXPECT_TRUE(v >= 0.0f && v <= 1.0f);
  EXPECT_EQ(out.domain_max[0], 1.0f);

  std::string err;
  EXPECT_FALSE(look_table_from_lut(Lut3D(), linear, ColorSpace::srgb(), &out, &err));
  EXPECT_EQ(err, "The look table is unusable.");
}

TEST(LookTables, chaining_takes_the_larger_size_and_applies_both) {
  Lut3D first = inverting(33), second = inverting(17), out;
  first.title = "first";
  ASSERT_TRUE(chain_luts(first, second, &out));
  EXPECT_EQ(out.size, 33u);
  // second has no title yet, so the first one's is used; once it has one, the second's wins.
  EXPECT_EQ(out.title, "first");
  second.title = "second";
  ASSERT_TRUE(chain_luts(first, second, &out));
  EXPECT_EQ(out.title, "second");
  const Lut3D id = identity(33);
  // 1 - (1 - x) = x, so the chained table must match the identity at each lattice point.
  for (std::size_t i = 0; i < out.data.size(); ++i) EXPECT_NEAR(out.data[i], id.data[i], 1e-5f);
  std::string err;
  EXPECT_FALSE(chain_luts(Lut3D(), second, &out, &err));
  EXPECT_EQ(err, "The lookup tables cannot be chained.");
}

TEST(LookTables, sampling_an_empty_domain_channel_reads_index_zero) {
  Lut3D lut = identity(3);
  // Minimum equals maximum, so scaling green into the domain would divide by zero. It reads index
  // 0 instead, whatever the input; red and blue are interpolated as usual.
  lut.domain_min[1] = lut.domain_max[1] = 0.5f;
  const float c[3] = {0.25f, 0.9f, 1.0f};
  const auto v = sample_lut(lut, c);
  EXPECT_FLOAT_EQ(v[0], 0.25f);
  EXPECT_FLOAT_EQ(v[1], 0.0f);
  EXPECT_FLOAT_EQ(v[2], 1.0f);
}

TEST(LookTables, clut_block_round_trips_and_refuses_damage) {
  Lut3D lut = inverting(3);
  lut.title = std::string(300, 't');
  lut.domain_min[2] = -0.5f;
  auto block = color_lookup_params_from_lut(lut);
  // 36 fixed bytes, the title cut from 300 to 255 characters, and 12 bytes, three floats, for each
  // of 3 * 3 * 3 = 27 points.
  ASSERT_EQ(block.size(), 36u + 255u + 12u * 27u);
  EXPECT_EQ(block[32], 255);
  block.push_back(9);  // bytes after the lattice are ignored
  Lut3D back;
  ASSERT_TRUE(lut_from_color_lookup_params(block.data(), block.size(), &back));
  EXPECT_EQ(back.title, std::string(255, 't'));
  EXPECT_EQ(back.data, lut.data);
  EXPECT_EQ(back.domain_min[2], -0.5f);

  EXPECT_FALSE(lut_from_color_lookup_params(block.data(), 35, &back));
  // Minus 2 because one extra byte was appended above: minus 1 would still leave the lattice
  // complete, minus 2 cuts into its last float.
  EXPECT_FALSE(lut_from_color_lookup_params(block.data(), block.size() - 2, &back));
  auto version2 = block;
  // The damage tests change one byte in a copy, so each refusal has a single cause.
  version2[4] = 2;
  EXPECT_FALSE(lut_from_color_lookup_params(version2.data(), version2.size(), &back));
  auto big = block;
  big[6] = 129;
  EXPECT_FALSE(lut_from_color_lookup_params(big.data(), big.size(), &back));
  EXPECT_TRUE(color_lookup_params_from_lut(Lut3D()).empty());
}

TEST(LookTables, look_filter_cache_keeps_the_last_four_tables) {
  std::vector<Lut3D> tables;
  for (int i = 0; i < 5; ++i) {
    tables.push_back(identity(2));
    // A different first value makes each table distinct, though size and all other entries agree.
    tables.back().data[0] = 0.01f * static_cast<float>(i + 1);
  }
  // first and held keep their filters alive, so a new filter can't reuse an old address and make
  // the pointer comparisons below meaningless.
  const ColorFilterRef first = lut_color_filter(tables[0]);
  ASSERT_TRUE(first);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(lut_color_filter(tables[0]), first);
  std::vector<ColorFilterRef> held;
  for (int i = 1; i < 5; ++i) held.push_back(lut_color_filter(tables[i]));
  EXPECT_EQ(lut_color_filter(tables[4]), held.back());
  // Four newer tables have pushed tables[0] out, so asking for it again builds another filter. The
  // repeated lookups before didn't add entries or protect it.
  EXPECT_NE(lut_color_filter(tables[0]), first);
  EXPECT_EQ(lut_color_filter(Lut3D()), nullptr);
}

TEST(LookTables, look_filter_reads_straight_colour_and_keeps_alpha) {
  const ColorFilterRef invert = lut_color_filter(inverting(17));
  // Colours are premultiplied. The second pixel is 0.2, 0.4, 0.8 once divided by its alpha of 0.5,
  // inverts to 0.8, 0.6, 0.2 and is multiplied by 0.5 again. The first has alpha 0 and must stay
  // zero, although inverting its black would give white.
  float px[8] = {0, 0, 0, 0, 0.1f, 0.2f, 0.4f, 0.5f};
  invert->filter_rgba(px, 2);
  for (int c = 0; c < 4; ++c) EXPECT_EQ(px[c], 0.0f);
  EXPECT_NEAR(px[4], 0.8f * 0.5f, 1e-5f);
  EXPECT_NEAR(px[5], 0.6f * 0.5f, 1e-5f);
  EXPECT_NEAR(px[6], 0.2f * 0.5f, 1e-5f);
  EXPECT_EQ(px[7], 0.5f);
  // The packed 8-bit path has to agree: 255 - 51 = 204, with alpha untouched.
  Argb32 word = make_argb(255, 255, 0, 51);
  invert->filter_argb32(&word, 1);
  EXPECT_EQ(word, make_argb(255, 0, 255, 204));
}

}  // namespace
}  // namespace photodoc
