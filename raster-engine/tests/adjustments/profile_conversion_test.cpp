// Converting a layer's colours between ICC profiles at 8 and 16 bits, and
// the row preview of Convert to Profile.

#include "raster-engine/modes/profile_conversion.h"

#include <gtest/gtest.h>

#include <lcms2.h>

#include <cstdlib>
#include <cstring>

#include "raster-engine/document/plane_allocator.h"
#include "raster-engine/tests/colour_test_profiles.h"
#include "raster-engine/tests/layer_fixtures.h"

namespace photodoc::mode_ops {
namespace {

namespace profiles = photodoc::color::testing;

// Builds the layer the tests start from: patterned colour planes and, going by the tests, an alpha
// of 200 throughout. Promotion to 16 bits comes before the pattern is written, so fill_pattern
// already finds the deep planes in place.
std::unique_ptr<PixelLayer> pattern_layer(std::int32_t rows, std::int32_t cols, bool deep, std::int32_t planes = 3) {
  auto layer = std::make_unique<PixelLayer>();
  layer->allocate_planes({0, 0, rows, cols}, planes, true, 0, 200);
  if (deep) layer->promote_to_deep();
  testing::fill_pattern(*layer);
  return layer;
}

// Copies row by row through row() because a plane's stride can be wider than its columns; padding
// bytes would make equal layers compare as different. Alpha is appended so that a before and after
// comparison covers it too.
std::vector<std::uint8_t> samples_of(const PixelLayer& layer) {
  std::vector<std::uint8_t> out;
  for (const Plane8& p : layer.planes)
    for (std::int32_t r = 0; r < p.rows; ++r) out.insert(out.end(), p.row(r), p.row(r) + p.cols);
  if (layer.alpha)
    for (std::int32_t r = 0; r < layer.alpha->rows; ++r)
      out.insert(out.end(), layer.alpha->row(r), layer.alpha->row(r) + layer.alpha->cols);
  return out;
}

// The planes follow one another, so with n = rows x cols, sample i of plane k sits at k * n + i.
// The tests index the result that way.
std::vector<std::uint16_t> deep_samples_of(const PixelLayer& layer) {
  std::vector<std::uint16_t> out;
  for (const Plane16& p : layer.deep_planes) out.insert(out.end(), p.data, p.data + p.sample_count());
  return out;
}

// What Little CMS makes of one pixel, for comparison.
std::array<std::uint8_t, 3> reference(const std::vector<std::uint8_t>& from, const std::vector<std::uint8_t>& to,
                                      std::array<std::uint8_t, 3> rgb) {
  cmsHPROFILE a = cmsOpenProfileFromMem(from.data(), static_cast<cmsUInt32Number>(from.size()));
  cmsHPROFILE b = cmsOpenProfileFromMem(to.data(), static_cast<cmsUInt32Number>(to.size()));
  // The comparison holds only while convert_profile maps with the same intent. The intent here is
  // perceptual, and no flag asks for black point compensation.
  cmsHTRANSFORM t = cmsCreateTransform(a, TYPE_RGB_8, b, TYPE_RGB_8, INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE);
  std::array<std::uint8_t, 3> out{};
  cmsDoTransform(t, rgb.data(), out.data(), 1);
  // Little CMS handles are plain pointers without destructors, so the transform and both profiles
  // are released by hand.
  cmsDeleteTransform(t);
  cmsCloseProfile(a);
  cmsCloseProfile(b);
  return out;
}

TEST(ProfileConversion, empty_source_is_srgb_and_srgb_to_itself_changes_nothing) {
  const std::vector<std::uint8_t> wide = profiles::wide_gamut_profile_bytes();
  auto layer = pattern_layer(9, 11, false);
  // The conversion overwrites the planes, so the input pixel is saved first. Row 4, column 5 is
  // the centre of the 9 x 11 layer.
  const std::array<std::uint8_t, 3> first = {layer->planes[0].row(4)[5], layer->planes[1].row(4)[5],
                                             layer->planes[2].row(4)[5]};
  // The source is passed empty, while the expected pixel is computed from the real sRGB bytes.
  // Agreement shows that empty means sRGB.
  ASSERT_TRUE(convert_profile(*layer, {}, wide));
  const std::array<std::uint8_t, 3> expected = reference(srgb_profile_bytes(), wide, first);
  EXPECT_EQ(layer->planes[0].row(4)[5], expected[0]);
  EXPECT_EQ(layer->planes[1].row(4)[5], expected[1]);
  EXPECT_EQ(layer->planes[2].row(4)[5], expected[2]);
  EXPECT_EQ(layer->alpha->row(4)[5], 200) << "alpha is never converted";

  auto same = pattern_layer(9, 11, false);
  const std::vector<std::uint8_t> before = samples_of(*same);
  // Equal samples alone could also come from planes that were rebuilt with the same content; the
  // kept address rules that out.
  const std::uint8_t* data = same->planes[0].data;
  // Two kinds of no-op: an empty source that stands for the destination's own sRGB profile, then
  // two identical non-empty profiles.
  ASSERT_TRUE(convert_profile(*same, {}, srgb_profile_bytes()));
  ASSERT_TRUE(convert_profile(*same, wide, wide));
  EXPECT_EQ(samples_of(*same), before);
  EXPECT_EQ(same->planes[0].data, data) << "equal profiles leave the planes in place";
}

TEST(ProfileConversion, layers_without_three_planes_or_pixels_are_left_alone) {
  // One plane cannot be an RGB triple. The call still reports success, so a caller need not sort
  // out such layers beforehand.
  auto grey = pattern_layer(5, 5, false, 1);
  const std::vector<std::uint8_t> before = samples_of(*grey);
  EXPECT_TRUE(convert_profile(*grey, {}, profiles::wide_gamut_profile_bytes()));
  EXPECT_EQ(samples_of(*grey), before);
  // A default-constructed layer has no planes at all, so this also checks that nothing is
  // dereferenced before the planes are counted.
  PixelLayer empty;
  EXPECT_TRUE(convert_profile(empty, {}, profiles::wide_gamut_profile_bytes()));
}

TEST(ProfileConversion, bad_profiles_and_planes_are_refused_with_their_sentence) {
  // Longer than the 128-byte ICC header but without its signature, so it is refused for its
  // content and not for being short.
  const std::vector<std::uint8_t> junk(200, 7);
  const std::vector<std::uint8_t> wide = profiles::wide_gamut_profile_bytes();
  // This one opens as a valid profile, but its colour space is gray, so it gets past the reading
  // stage and fails as a target for RGB samples.
  const std::vector<std::uint8_t> gray = profiles::saved_profile(cmsCreateGrayProfile(cmsD50_xyY(), nullptr));
  struct Case {
    std::vector<std::uint8_t> source, dest;
    const char* sentence;
  };
  // An empty source is legal and an empty destination is not, which is why the first case names
  // the destination. The others fail in turn at reading the source, reading the destination and
  // building the conversion.
  const Case cases[] = {
      {{}, {}, "No destination profile."},
      {junk, wide, "The source profile could not be read."},
      {{}, junk, "The destination profile could not be read."},
      {{}, gray, "The destination profile cannot be used as a conversion target."},
  };
  // A new layer for each case keeps one refusal from hiding damage done by another. The snapshot
  // shows that a refusal comes without any sample having changed.
  for (const Case& c : cases) {
    auto layer = pattern_layer(4, 6, false);
    const std::vector<std::uint8_t> before = samples_of(*layer);
    std::string error;
    EXPECT_FALSE(convert_profile(*layer, c.source, c.dest, &error));
    EXPECT_EQ(error, c.sentence);
    EXPECT_EQ(samples_of(*layer), before);
  }
  auto uneven = pattern_layer(4, 6, false);
  // Gives the third plane 3 rows where the others have 4. A loop that trusted the first plane's
  // size would run past the end of this one.
  uneven->planes[2] = Plane8::allocate(3, 6);
  std::string error;
  EXPECT_FALSE(convert_profile(*uneven, {}, wide, &error));
  EXPECT_EQ(error, "The layer's colour planes have inconsistent sizes.");
}

TEST(ProfileConversion, sampled_curve_destination_is_accepted) {
  auto layer = pattern_layer(4, 6, false);
  // Checks acceptance only, not pixel values. Both profiles are given, so the sRGB default plays
  // no part.
  EXPECT_TRUE(convert_profile(*layer, profiles::wide_gamut_profile_bytes(), profiles::tabulated_srgb_profile_bytes()));
}

TEST(ProfileConversion, sixteen_bit_layers_convert_through_their_twins) {
  const std::vector<std::uint8_t> wide = profiles::wide_gamut_profile_bytes();
  auto layer = pattern_layer(12, 40, true);
  // Taken before the conversion, which replaces the 16-bit values that the reference transform
  // needs as input.
  const std::vector<std::uint16_t> twins = deep_samples_of(*layer);
  ASSERT_TRUE(convert_profile(*layer, {}, wide));
  // Asserted before the loop, because row(r)[c] below is in range only if the deep planes still
  // match the layer's size.
  ASSERT_TRUE(layer->deep_planes_consistent());

  const std::vector<std::uint8_t>& srgb = srgb_profile_bytes();
  cmsHPROFILE a = cmsOpenProfileFromMem(srgb.data(), static_cast<cmsUInt32Number>(srgb.size()));
  cmsHPROFILE b = cmsOpenProfileFromMem(wide.data(), static_cast<cmsUInt32Number>(wide.size()));
  cmsHTRANSFORM t = cmsCreateTransform(a, TYPE_RGB_16, b, TYPE_RGB_16, INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE);
  const std::size_t n = 12 * 40;
  // A stride of 37 on rows of 40 moves the tested column each time: i = 0, 37, 74, 111 gives (0,
  // 0), (0, 37), (1, 34), (2, 31). That makes 13 pixels out of 480.
  for (std::size_t i = 0; i < n; i += 37) {
    const std::uint16_t in[3] = {twins[i], twins[n + i], twins[2 * n + i]};
    std::uint16_t out[3];
    cmsDoTransform(t, in, out, 1);
    const std::int32_t r = static_cast<std::int32_t>(i / 40), c = static_cast<std::int32_t>(i % 40);
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(layer->deep_planes[k].row(r)[c], out[k]);
      // Truncated, not rounded: a twin of 0x12FF shows as 0x12. Converting the 8-bit planes
      // separately could give a different byte.
      EXPECT_EQ(layer->planes[k].row(r)[c], out[k] >> 8) << "the 8-bit planes are the twins' high bytes";
    }
  }
  cmsDeleteTransform(t);
  cmsCloseProfile(a);
  cmsCloseProfile(b);
}

TEST(ProfileConversion, tall_narrow_layer_converts_in_bands) {
  const std::vector<std::uint8_t> wide = profiles::wide_gamut_profile_bytes();
  // With one pixel per row, the work can only be split between rows. The last row is checked
  // because a wrong count or offset in the final band would show there.
  auto tall = pattern_layer(3000, 1, false);
  const std::array<std::uint8_t, 3> last = {tall->planes[0].row(2999)[0], tall->planes[1].row(2999)[0],
                                            tall->planes[2].row(2999)[0]};
  ASSERT_TRUE(convert_profile(*tall, {}, wide));
  const std::array<std::uint8_t, 3> expected = reference(srgb_profile_bytes(), wide, last);
  EXPECT_EQ(tall->planes[0].row(2999)[0], expected[0]);
  EXPECT_EQ(tall->planes[2].row(2999)[0], expected[2]);
}

// Fails every plane allocation after the first `allowed`.
int g_allowed = 0;
bool failing_allocate(std::int32_t rows, std::int32_t cols, std::int32_t, PlaneBlock* block) {
  // The count is tested before it is lowered, so 2 lets two calls through and refuses the third.
  // It then goes negative and keeps refusing.
  if (g_allowed-- <= 0) return false;
  // Rounds up to a multiple of 64, so 30 columns take 64 bytes and 65 take 128. This also makes
  // the total size a multiple of the alignment, as aligned_alloc requires.
  const std::int32_t stride = (cols + 63) / 64 * 64;
  block->data = static_cast<std::uint8_t*>(std::aligned_alloc(64, static_cast<std::size_t>(rows) * stride));
  block->stride = stride;
  return block->data != nullptr;
}
// Memory from aligned_alloc is returned with free, so this function must stay paired with
// failing_allocate.
void failing_release(PlaneBlock* block) { std::free(block->data); }

TEST(ProfileConversion, a_failed_conversion_leaves_layer_and_twins_unchanged) {
  auto layer = pattern_layer(20, 30, false);
  auto deep = pattern_layer(20, 30, true);
  const std::vector<std::uint8_t> before = samples_of(*layer);
  const std::vector<std::uint8_t> deep_before = samples_of(*deep);
  const std::vector<std::uint16_t> twins_before = deep_samples_of(*deep);
  // Zero makes the very first allocation fail. Both layers and all snapshots already exist, so the
  // failure can only hit the conversions.
  g_allowed = 0;
  set_plane_allocator(failing_allocate, failing_release);
  std::string error;
  const bool converted = convert_profile(*layer, {}, profiles::wide_gamut_profile_bytes(), &error);
  const bool deep_converted = convert_profile(*deep, {}, profiles::wide_gamut_profile_bytes());
  // Null pointers bring back the default allocator. This comes before the checks, which is why the
  // results are kept in variables: later parts of the test allocate planes and convert
  // successfully.
  set_plane_allocator(nullptr, nullptr);
  EXPECT_FALSE(converted);
  EXPECT_FALSE(deep_converted);
  EXPECT_EQ(error, "Not enough memory to convert the layer's colours.");
  EXPECT_EQ(samples_of(*layer), before);
  EXPECT_EQ(samples_of(*deep), deep_before);
  EXPECT_EQ(deep_samples_of(*deep), twins_before);

  // Twins that do not mirror the planes send the layer down the 8-bit road,
  // which leaves the twins as they were.
  deep->deep_planes[1] = Plane16::allocate(19, 30);
  ASSERT_TRUE(convert_profile(*deep, {}, profiles::wide_gamut_profile_bytes()));
  EXPECT_NE(samples_of(*deep), deep_before);
  // The saved twins are packed, so row 3, column 4 of the first 30-column plane is sample 94.
  EXPECT_EQ(deep->deep_planes[0].row(3)[4], twins_before[3 * 30 + 4]);
}

TEST(ProfilePreviewRow, converts_like_the_layer_in_chunks) {
  const std::vector<std::uint8_t> wide = profiles::wide_gamut_profile_bytes();
  EXPECT_EQ(icc_preview_ctx({}, {}), nullptr);
  // 30 bytes cannot even hold an ICC header. The context comes back null, with no message to read.
  EXPECT_EQ(icc_preview_ctx(std::vector<std::uint8_t>(30, 1), wide), nullptr);
  // A null context fails even for zero pixels, while a valid one accepts null rows as long as the
  // count is zero.
  EXPECT_FALSE(icc_preview_row(nullptr, nullptr, nullptr, nullptr, 0));
  IccRowCtxPtr ctx = icc_preview_ctx({}, wide);
  ASSERT_NE(ctx, nullptr);
  EXPECT_TRUE(icc_preview_row(ctx.get(), nullptr, nullptr, nullptr, 0));

  auto layer = pattern_layer(1, 10000, false);
  // The row preview and the layer conversion both overwrite their input, so the preview gets its
  // own copies of the same starting pixels.
  std::vector<std::uint8_t> r(layer->planes[0].row(0), layer->planes[0].row(0) + 10000);
  std::vector<std::uint8_t> g(layer->planes[1].row(0), layer->planes[1].row(0) + 10000);
  std::vector<std::uint8_t> b(layer->planes[2].row(0), layer->planes[2].row(0) + 10000);
  ASSERT_TRUE(icc_preview_row(ctx.get(), r.data(), g.data(), b.data(), 10000));
  ASSERT_TRUE(convert_profile(*layer, {}, wide));
  // The full 10000 pixels are compared, so a pixel skipped or converted twice at a chunk boundary
  // would show.
  EXPECT_TRUE(std::equal(r.begin(), r.end(), layer->planes[0].row(0)));
  EXPECT_TRUE(std::equal(g.begin(), g.end(), layer->planes[1].row(0)));
  EXPECT_TRUE(std::equal(b.begin(), b.end(), layer->planes[2].row(0)));
}

}  // namespace
}  // namespace photodoc::mode_ops
