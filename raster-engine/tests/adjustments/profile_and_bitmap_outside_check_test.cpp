// Profile conversion, Bitmap and Exact Indexed against outside programs:
// a test card from icc-profiles-free's sRGB.icc to its Adobe-compatible
// profile against tificc and vips icc_transform at 8 and 16 bits; Bitmap by
// 50% threshold against ImageMagick's -threshold; Bitmap back to grey against
// ImageMagick's box -scale; an Exact palette's size against identify's
// colour count.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "raster-engine/modes/mode_conversion.h"
#include "raster-engine/modes/mode_rules.h"
#include "raster-engine/modes/profile_conversion.h"
#include "raster-engine/tests/layer_fixtures.h"
#include "raster-engine/tests/pnm_files.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace photodoc {
namespace {

constexpr const char* kSrgb = "/usr/share/color/icc/sRGB.icc";
constexpr const char* kAdobe = "/usr/share/color/icc/compatibleWithAdobeRGB1998.icc";

// A file that cannot be opened yields an empty vector, not an error, so callers notice it by size
// or by a later step failing.
std::vector<std::uint8_t> file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Opening truncates an existing file, which lets a test write the same name again for the next bit
// depth.
void write_bytes(const std::filesystem::path& path, const void* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// Ramps of each primary, their mixes and greys, then a scatter of colours.
constexpr int kCardWidth = 256, kCardHeight = 48;
// Gives one 16-bit sample from its position alone, so the layer and the file handed to the outside
// programs can be built from identical values. The 48 rows form eight bands of six: six ramps,
// then two bands from the hash. For 8-bit cards a level n is stored as n * 257, whose high byte is
// n again.
std::uint16_t card_sample(int row, int col, int k, bool deep) {
  const int band = row / 6;
  // The deep ramp adds an offset of 0 to 250 that depends on row and channel, so the low bytes
  // carry detail of their own rather than repeating the high byte.
  const int v = deep ? col * 257 + ((row * 37 + k * 11) % 251) : col * 257;
  // At column 255 the ramp is already 65535, and an offset of 37 would make 65572, which would
  // wrap to a dark value when narrowed to 16 bits.
  const int ramp = std::min(v, 65535);
  switch (band) {
    case 0: return k == 0 ? ramp : 0;
    case 1: return k == 1 ? ramp : 0;
    case 2: return k == 2 ? ramp : 0;
    case 3: return k == 2 ? 0 : ramp;
    case 4: return k == 0 ? 0 : ramp;
    case 5: return ramp;
    default: {
      // The multiplication is unsigned, so it wraps modulo 2^32 by definition; the upper bits are
      // then taken as the sample.
      const std::uint32_t h = static_cast<std::uint32_t>((row * 131 + col) * 2654435761u + k * 40503u);
      return static_cast<std::uint16_t>(deep ? h >> 16 : ((h >> 24) * 257));
    }
  }
}

// Holds the same picture twice: the layer is converted in place, while the interleaved copy keeps
// the source samples in row, column, channel order for writing to disk.
struct Card {
  std::unique_ptr<PixelLayer> layer;
  std::vector<std::uint16_t> interleaved;  // 8-bit cards hold bytes in 16-bit slots
};

Card make_card(bool deep) {
  Card card;
  card.layer = std::make_unique<PixelLayer>();
  card.layer->allocate_planes({0, 0, kCardHeight, kCardWidth}, 3, false, 0, 255);
  // The deep planes must exist before the loop below writes into them.
  if (deep) card.layer->promote_to_deep();
  for (int r = 0; r < kCardHeight; ++r)
    for (int c = 0; c < kCardWidth; ++c)
      for (int k = 0; k < 3; ++k) {
        const std::uint16_t v = card_sample(r, c, k, deep);
        card.layer->planes[k].row(r)[c] = static_cast<std::uint8_t>(v >> 8);
        if (deep) card.layer->deep_planes[k].row(r)[c] = v;
        card.interleaved.push_back(deep ? v : static_cast<std::uint16_t>(v >> 8));
      }
  // The deep samples were written straight into their planes, so this runs only after the last of
  // them is in place.
  if (deep) card.layer->refresh_plane_cache();
  return card;
}

// The largest difference between the layer and a raw interleaved file.
int worst_difference(const PixelLayer& layer, const std::filesystem::path& raw, bool deep, std::string* why) {
  const std::vector<std::uint8_t> bytes = file_bytes(raw);
  const std::size_t samples = static_cast<std::size_t>(kCardWidth) * kCardHeight * 3;
  // A card has 256 * 48 * 3 = 36864 samples, so 36864 bytes at 8 bits and 73728 at 16. The check
  // also keeps the indexing below inside the buffer, and a missing file, read as empty, ends here
  // too.
  if (bytes.size() != samples * (deep ? 2 : 1)) {
    *why = raw.filename().string() + " holds " + std::to_string(bytes.size()) + " bytes";
    // Larger than any possible sample difference (65535 at most), so the caller's tolerance check
    // fails and prints the reason.
    return 1 << 20;
  }
  int worst = 0;
  for (int r = 0; r < kCardHeight; ++r)
    for (int c = 0; c < kCardWidth; ++c)
      for (int k = 0; k < 3; ++k) {
        const std::size_t i = (static_cast<std::size_t>(r) * kCardWidth + c) * 3 + k;
        int theirs = bytes[i];
        int ours = layer.planes[k].row(r)[c];
        if (deep) {
          std::uint16_t v;
          // Copying the two bytes avoids reading a 16-bit value through a byte pointer; they are
          // taken in the machine's own byte order.
          std::memcpy(&v, bytes.data() + 2 * i, 2);
          theirs = v;
          ours = layer.deep_planes[k].row(r)[c];
        }
        worst = std::max(worst, std::abs(ours - theirs));
      }
  return worst;
}

// Runs one card per bit depth through our conversion and through each outside program found, then
// compares raw samples. The card travels as raw bytes, then a TIFF for the programs to read, and
// their output is unpacked to raw bytes again so that no image reader of ours takes part in the
// comparison.
TEST(ProfileConversionOutsideCheck, a_test_card_matches_tificc_and_vips_at_8_and_16_bits) {
  if (!std::filesystem::exists(kSrgb) || !std::filesystem::exists(kAdobe))
    GTEST_SKIP() << "icc-profiles-free is not installed";
  const bool have_tificc = korvi::testing::program_on_path("tificc");
  const bool have_vips = korvi::testing::program_on_path("vips");
  if (!have_tificc && !have_vips) GTEST_SKIP() << "neither tificc nor vips is installed";
  const std::vector<std::uint8_t> srgb = file_bytes(kSrgb), adobe = file_bytes(kAdobe);
  korvi::testing::TempDir dir;
  for (const bool deep : {false, true}) {
    SCOPED_TRACE(deep ? "16 bits" : "8 bits");
    Card card = make_card(deep);
    const std::string bits = deep ? "16" : "8";
    std::vector<std::uint8_t> raw;
    if (deep) {
      raw.resize(card.interleaved.size() * 2);
      std::memcpy(raw.data(), card.interleaved.data(), raw.size());
    } else {
      // The 16-bit slots hold plain byte values here, so narrowing loses nothing.
      for (std::uint16_t v : card.interleaved) raw.push_back(static_cast<std::uint8_t>(v));
    }
    write_bytes(dir / ("card" + bits + ".raw"), raw.data(), raw.size());
    std::string error;
    const std::string tif = (dir / ("card" + bits + ".tif")).string();
    // A raw file has no header, so width, height, band count, sample format and colour
    // interpretation all have to be given.
    ASSERT_TRUE(korvi::testing::run_program({"vips", "rawload", (dir / ("card" + bits + ".raw")).string(), tif,
                                             std::to_string(kCardWidth), std::to_string(kCardHeight), "3", "--format",
                                             deep ? "ushort" : "uchar", "--interpretation", deep ? "rgb16" : "srgb"},
                                            {}, &error))
        << error;
    std::string sentence;
    // This overwrites the card's layer with the converted pixels; both comparisons below read that
    // one result, and the TIFF still holds the source.
    ASSERT_TRUE(mode_ops::convert_profile(*card.layer, srgb, adobe, &sentence)) << sentence;
    // One level of difference is allowed at 8 bits. At 16 bits 256 is about the same share of the
    // range, since one 8-bit level equals 257.
    const int tolerance = deep ? 256 : 1;
    if (have_tificc) {
      const std::string out = (dir / ("tificc" + bits + ".tif")).string();
      std::vector<std::string> argv = {"tificc", "-i", kSrgb, "-o", kAdobe};
      // Asks for 16-bit output; an 8-bit result would hold half the expected bytes and fail the
      // size check.
      if (deep) argv.push_back("-w16");
      argv.insert(argv.end(), {tif, out});
      ASSERT_TRUE(korvi::testing::run_program(argv, {}, &error)) << error;
      const std::filesystem::path raw_out = dir / ("tificc" + bits + ".out");
      // Strips the TIFF down to bare interleaved samples, the only layout the comparison can read.
      ASSERT_TRUE(korvi::testing::run_program({"vips", "rawsave", out, raw_out.string()}, {}, &error)) << error;
      std::string why;
      EXPECT_LE(worst_difference(*card.layer, raw_out, deep, &why), tolerance) << "tificc " << why;
    }
    if (have_vips) {
      const std::string out = (dir / ("vips" + bits + ".v")).string();
      // Input profile, intent and depth are all spelled out, so the result does not hang on the
      // defaults of vips.
      ASSERT_TRUE(korvi::testing::run_program({"vips", "icc_transform", tif, out, kAdobe, "--input-profile", kSrgb,
                                               "--intent", "perceptual", "--depth", bits},
                                              {}, &error))
          << error;
      const std::filesystem::path raw_out = dir / ("vips" + bits + ".out");
      ASSERT_TRUE(korvi::testing::run_program({"vips", "rawsave", out, raw_out.string()}, {}, &error)) << error;
      std::string why;
      EXPECT_LE(worst_difference(*card.layer, raw_out, deep, &why), tolerance) << "vips " << why;
    }
  }
}

// Each of Convert to Profile's intents against tificc given the ICC number
// the intent table names.
TEST(ProfileConversionOutsideCheck, each_intent_matches_tificc_given_its_icc_number) {
  if (!std::filesystem::exists(kSrgb) || !std::filesystem::exists(kAdobe))
    GTEST_SKIP() << "icc-profiles-free is not installed";
  if (!korvi::testing::program_on_path("tificc") || !korvi::testing::program_on_path("vips"))
    GTEST_SKIP() << "tificc or vips is not installed";
  const std::vector<std::uint8_t> srgb = file_bytes(kSrgb), adobe = file_bytes(kAdobe);
  korvi::testing::TempDir dir;
  for (const bool deep : {false, true}) {
    const std::string bits = deep ? "16" : "8";
    const Card source = make_card(deep);
    std::vector<std::uint8_t> raw;
    for (std::uint16_t v : source.interleaved) {
      // Writes the low byte first, then the high one for deep cards: 0x1234 becomes 34 12.
      raw.push_back(static_cast<std::uint8_t>(v));
      if (deep) raw.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    write_bytes(dir / "card.raw", raw.data(), raw.size());
    std::string error;
    const std::string tif = (dir / ("card" + bits + ".tif")).string();
    // The TIFF is made once per depth and serves all four intents, since nothing below modifies
    // it.
    ASSERT_TRUE(korvi::testing::run_program({"vips", "rawload", (dir / "card.raw").string(), tif,
                                             std::to_string(kCardWidth), std::to_string(kCardHeight), "3", "--format",
                                             deep ? "ushort" : "uchar", "--interpretation", deep ? "rgb16" : "srgb"},
                                            {}, &error))
        << error;
    for (std::int64_t argument = 0; argument < 4; ++argument) {
      SCOPED_TRACE((deep ? "16 bits, intent " : "8 bits, intent ") + std::to_string(argument));
      // The conversion replaces the layer's pixels, so each intent needs a fresh card; reusing one
      // would convert already converted colours.
      Card card = make_card(deep);
      // The argument is mapped to an ICC number first, and that same number goes to both our
      // conversion and tificc, so the two are compared under one intent.
      const std::uint32_t icc_intent = mode_ops::icc_intent_for_argument(argument);
      std::string sentence;
      ASSERT_TRUE(mode_ops::convert_profile(*card.layer, srgb, adobe, &sentence, icc_intent)) << sentence;
      const std::string out = (dir / "tificc.tif").string();
      std::vector<std::string> argv = {"tificc", "-t", std::to_string(icc_intent), "-i", kSrgb, "-o", kAdobe};
      if (deep) argv.push_back("-w16");
      argv.insert(argv.end(), {tif, out});
      ASSERT_TRUE(korvi::testing::run_program(argv, {}, &error)) << error;
      const std::filesystem::path raw_out = dir / "tificc.out";
      ASSERT_TRUE(korvi::testing::run_program({"vips", "rawsave", out, raw_out.string()}, {}, &error)) << error;
      std::string why;
      EXPECT_LE(worst_difference(*card.layer, raw_out, deep, &why), deep ? 256 : 1) << why;
    }
  }
}

// A grey photograph-like card: ramps, a disc and noise.
testing::PnmImage grey_card(int width, int height) {
  testing::PnmImage image{width, height, 1, {}};
  for (int r = 0; r < height; ++r)
    for (int c = 0; c < width; ++c) {
      const int dx = c - width / 2, dy = r - height / 2;
      // Runs from 0 at the left edge to 255 at the right; the division needs a width above 1, and
      // the disc's ramp likewise a height above 1.
      int v = (c * 255) / (width - 1);
      // For 96 by 64 the limit is 682, a disc of radius about 26, inside which the ramp runs from
      // light at the top to dark at the bottom instead.
      if (dx * dx + dy * dy < width * height / 9) v = 255 - (r * 255) / (height - 1);
      // The remainder is 0 to 22, so the noise is -11 to 11 and can push a value outside 0 to 255
      // until the clamp below.
      v += static_cast<int>(((r * 7919 + c * 104729) % 23)) - 11;
      image.pixels.push_back(static_cast<std::uint8_t>(std::clamp(v, 0, 255)));
    }
  return image;
}

// Copies row by row through the plane's row pointers, so the image's tight packing need not match
// the row spacing of the plane. Height comes before width in the document helper.
std::unique_ptr<DivuzDocument> grey_document(const testing::PnmImage& image) {
  auto doc = testing::layered_doc(Mode::Grayscale, image.height, image.width);
  for (int r = 0; r < image.height; ++r)
    std::memcpy(doc->background_layer()->planes[0].row(r), image.pixels.data() + static_cast<std::size_t>(r) * image.width,
                static_cast<std::size_t>(image.width));
  return doc;
}

// Takes one grey card through threshold to Bitmap and back to grey, checking each stage against
// ImageMagick, then dithers a second copy. The scale-back starts from the Bitmap document left by
// the first stage, so the stages cannot be reordered.
TEST(BitmapOutsideCheck, threshold_and_scale_back_match_imagemagick_and_diffusion_keeps_the_mean) {
  if (!korvi::testing::program_on_path("convert")) GTEST_SKIP() << "ImageMagick is not installed";
  korvi::testing::TempDir dir;
  const testing::PnmImage card = grey_card(96, 64);
  ASSERT_TRUE(testing::write_pnm(dir / "grey.pgm", card));
  std::string error;
  ASSERT_TRUE(korvi::testing::run_program(
      {"convert", (dir / "grey.pgm").string(), "-threshold", "50%", (dir / "threshold.pgm").string()}, {}, &error))
      << error;
  const testing::PnmImage theirs = testing::read_pnm(dir / "threshold.pgm");
  auto doc = grey_document(card);
  History history;
  // Empty options select the conversion's defaults, which have to agree with a 50% threshold.
  ASSERT_TRUE(mode_ops::convert_mode(*doc, history, Mode::Bitmap, {}, &error)) << error;
  // Sizes are checked before the loop because it indexes the other program's pixels by our
  // dimensions.
  ASSERT_EQ(theirs.pixels.size(), card.pixels.size());
  int differing = 0;
  testing::PnmImage bitmap{card.width, card.height, 1, {}};
  for (int r = 0; r < card.height; ++r)
    for (int c = 0; c < card.width; ++c) {
      const std::uint8_t ours = doc->background_layer()->planes[0].row(r)[c];
      // Kept as an 8-bit grey copy, because the document itself is converted away from Bitmap
      // below and ImageMagick needs the same input.
      bitmap.pixels.push_back(ours);
      differing += ours != theirs.pixels[static_cast<std::size_t>(r) * card.width + c];
    }
  EXPECT_EQ(differing, 0);

  // Back to grey in 4 × 4 blocks against ImageMagick's box average.
  ASSERT_TRUE(testing::write_pnm(dir / "bitmap.pgm", bitmap));
  ASSERT_TRUE(korvi::testing::run_program(
      {"convert", (dir / "bitmap.pgm").string(), "-scale", "25%", (dir / "scaled.pgm").string()}, {}, &error))
      << error;
  const testing::PnmImage scaled = testing::read_pnm(dir / "scaled.pgm");
  mode_ops::ConvertOptions back;
  // One grey pixel for each 4 by 4 block turns 96 by 64 into 24 by 16, the same as 25% scaling.
  back.size_ratio = 4;
  ASSERT_TRUE(mode_ops::convert_mode(*doc, history, Mode::Grayscale, back, &error)) << error;
  ASSERT_EQ(doc->width, scaled.width);
  ASSERT_EQ(doc->height, scaled.height);
  int worst = 0;
  for (int r = 0; r < scaled.height; ++r)
    for (int c = 0; c < scaled.width; ++c)
      worst = std::max(worst, std::abs(doc->background_layer()->planes[0].row(r)[c] -
                                       scaled.pixels[static_cast<std::size_t>(r) * scaled.width + c]));
  // A block with 8 of 16 pixels white averages 127.5, which may round either way, hence one level
  // of slack.
  EXPECT_LE(worst, 1);

  // Starts again from the grey card, since the first document has already lost its tones to the
  // threshold.
  auto diffused = grey_document(card);
  mode_ops::ConvertOptions diffusion;
  diffusion.bitmap_method = mode_ops::BitmapMethod::DiffusionDither;
  ASSERT_TRUE(mode_ops::convert_mode(*diffused, history, Mode::Bitmap, diffusion, &error)) << error;
  double before = 0, after = 0;
  for (int r = 0; r < card.height; ++r)
    for (int c = 0; c < card.width; ++c) {
      before += card.pixels[static_cast<std::size_t>(r) * card.width + c];
      after += diffused->background_layer()->planes[0].row(r)[c];
    }
  const double n = static_cast<double>(card.width) * card.height;
  // 2.55 is 1% of 255. The means are compared instead of pixels because dithering moves error
  // between neighbours, so single pixels say little.
  EXPECT_NEAR(after / n, before / n, 2.55) << "Diffusion keeps the mean grey within 1 %";
}

TEST(IndexedOutsideCheck, an_exact_palette_holds_as_many_colours_as_identify_counts_and_round_trips) {
  if (!korvi::testing::program_on_path("identify")) GTEST_SKIP() << "ImageMagick is not installed";
  korvi::testing::TempDir dir;
  // Twenty colours, black and white among them.
  testing::PnmImage image{40, 30, 3, {}};
  for (int r = 0; r < image.height; ++r)
    for (int c = 0; c < image.width; ++c) {
      // Makes a 5 by 5 grid of blocks, 8 wide and 6 high. Indices 20 to 24 wrap to 0 to 4, so the
      // bottom row of blocks repeats the top one and twenty colours remain.
      const int i = (r / 6 * 5 + c / 8) % 20;
      // Index 0 is black and 19 is white. The others differ in red alone, as i * 13 reaches only
      // 234 at 18. Having both black and white in the picture matters: the exact count includes
      // them regardless, whereas identify counts only colours that are present.
      const std::uint8_t rgb[3] = {static_cast<std::uint8_t>(i == 19 ? 255 : i * 13),
                                   static_cast<std::uint8_t>(i == 19 ? 255 : (i * 71) % 256),
                                   static_cast<std::uint8_t>(i == 19 ? 255 : (i * 29) % 200)};
      image.pixels.insert(image.pixels.end(), rgb, rgb + 3);
    }
  ASSERT_TRUE(testing::write_pnm(dir / "colours.ppm", image));
  std::string count, error;
  ASSERT_TRUE(korvi::testing::run_program_output({"identify", "-format", "%k", (dir / "colours.ppm").string()}, &count,
                                                 {}, &error))
      << error;
  auto doc = testing::layered_doc(Mode::RGB, image.height, image.width);
  for (int r = 0; r < image.height; ++r)
    for (int c = 0; c < image.width; ++c)
      for (int k = 0; k < 3; ++k)
        doc->background_layer()->planes[k].row(r)[c] =
            image.pixels[(static_cast<std::size_t>(r) * image.width + c) * 3 + k];
  // Compared as text, so what identify prints must be the bare number.
  EXPECT_EQ(std::to_string(indexed_exact_colors(*doc)), count);
  // Twenty colours are too many for 4 bits (16) and fit in 5 (32).
  EXPECT_EQ(indexed_default_exact_depth(*doc), 5);

  mode_ops::ConvertOptions exact;
  exact.indexed_bits = 5;
  exact.indexed_palette = mode_ops::IndexedPalette::Exact;
  History history;
  ASSERT_TRUE(mode_ops::convert_mode(*doc, history, Mode::Indexed, exact, &error)) << error;
  ASSERT_TRUE(mode_ops::convert_mode(*doc, history, Mode::RGB, {}, &error)) << error;
  testing::PnmImage back{image.width, image.height, 3, {}};
  for (int r = 0; r < image.height; ++r)
    for (int c = 0; c < image.width; ++c)
      for (int k = 0; k < 3; ++k) back.pixels.push_back(doc->background_layer()->planes[k].row(r)[c]);
  // Both conversions ran on the same document, so equality here shows that every pixel's index led
  // back to its exact colour, not merely a near one.
  EXPECT_EQ(back.pixels, image.pixels);
  ASSERT_TRUE(testing::write_pnm(dir / "back.ppm", back));
  std::string back_count;
  ASSERT_TRUE(korvi::testing::run_program_output({"identify", "-format", "%k", (dir / "back.ppm").string()},
                                                 &back_count, {}, &error))
      << error;
  EXPECT_EQ(back_count, count);
}

}  // namespace
}  // namespace photodoc
