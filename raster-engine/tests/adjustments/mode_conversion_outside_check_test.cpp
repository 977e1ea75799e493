// Convert Mode of a PIL-made photo against outside references: RGB -> Lab
// against lcms2's sRGB -> Lab (D50) transform through PIL's ImageCms, RGB ->
// Grayscale against PIL's ITU-R 601 luma (lcms2 has no luma-of-encoded-values
// transform; the two formulas agree within rounding), and RGB -> CMYK against
// the separation run on the same pixels, then read back to RGB through the
// profile the conversion embeds.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "platform/numbers.h"
#include "raster-colour/cmyk_profile.h"
#include "raster-colour/separation.h"
#include "raster-engine/modes/mode_conversion.h"
#include "raster-engine/tests/layer_fixtures.h"
#include "raster-engine/tests/pnm_files.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace photodoc {
namespace {

// Both paths are those of a Debian system. Where either is absent the tests skip instead of
// failing.
constexpr const char* kPython = "/usr/bin/python3";
constexpr const char* kPhoto = "/usr/share/matplotlib/mpl-data/sample_data/grace_hopper.jpg";

// Writes photo.ppm (the JPEG decoded and scaled by PIL), lab.raw (lcms2's
// 8-bit Lab of it) and gray.pgm (PIL's luma of it).
constexpr const char* kScript = R"(
import sys
from PIL import Image, ImageCms
src, out = sys.argv[1], sys.argv[2]
im = Image.open(src).convert('RGB').resize((160, 200), Image.LANCZOS)
im.save(out + '/photo.ppm')
t = ImageCms.buildTransform(ImageCms.createProfile('sRGB'), ImageCms.createProfile('LAB', 5000), 'RGB', 'LAB')
# getdata gives a and b with their 128 offset; tobytes keeps PIL's signed storage
lab = ImageCms.applyTransform(im, t)
open(out + '/lab.raw', 'wb').write(bytes(v for px in lab.getdata() for v in px))
im.convert('L').save(out + '/gray.pgm')
)";

// Holds one run of the script: the directory it wrote to and the three files read into memory. The
// lab string has no header, just three bytes per pixel in the order L, a, b.
struct Fixture {
  korvi::testing::TempDir dir;
  testing::PnmImage photo, gray;
  std::string lab;
};

// Empty photo with `why` set when the tools are missing.
void make_fixture(Fixture& f, std::string& why) {
  if (!std::filesystem::exists(kPython) || !std::filesystem::exists(kPhoto)) {
    why = "Debian's python3 with PIL or matplotlib's sample photo is not installed";
    return;
  }
  std::string error;
  // Under python -c the first argument after the script is sys.argv[1], so the photo comes before
  // the output directory.
  if (!korvi::testing::run_program({kPython, "-c", kScript, kPhoto, f.dir.path().string()}, {}, &error)) {
    why = "PIL could not make the fixture: " + error;
    return;
  }
  f.photo = testing::read_pnm(f.dir / "photo.ppm");
  f.gray = testing::read_pnm(f.dir / "gray.pgm");
  f.lab = testing::pnm_detail::read_all(f.dir / "lab.raw");
}

// Builds an RGB document of the photo's size. The file stores pixels interleaved and the layer
// stores planes, so sample k of pixel (y, x) moves from (y * width + x) * 3 + k to plane k.
std::unique_ptr<DivuzDocument> document_of(const testing::PnmImage& photo) {
  auto doc = testing::layered_doc(Mode::RGB, photo.height, photo.width);
  PixelLayer& layer = *doc->background_layer();
  for (int y = 0; y < photo.height; ++y)
    for (int x = 0; x < photo.width; ++x)
      for (int k = 0; k < 3; ++k)
        layer.planes[k].row(y)[x] = photo.pixels[static_cast<std::size_t>((y * photo.width + x) * 3 + k)];
  return doc;
}

TEST(ModeConversionOutsideCheck, lab_and_grey_of_a_pil_photo_agree_with_lcms2_and_pil) {
  Fixture f;
  std::string why;
  make_fixture(f, why);
  if (!why.empty()) GTEST_SKIP() << why;
  // Stops on a photo that was not read, since the loops below would run zero times and pass.
  ASSERT_GT(f.photo.width, 0);
  const std::size_t pixels = static_cast<std::size_t>(f.photo.width) * static_cast<std::size_t>(f.photo.height);
  // The script scales to 160 x 200, so 32,000 pixels and 96,000 Lab bytes are expected. The sizes
  // must match before the loops index into them.
  ASSERT_EQ(f.lab.size(), pixels * 3);
  ASSERT_EQ(f.gray.pixels.size(), pixels);

  auto lab = document_of(f.photo);
  History history;
  std::string error;
  ASSERT_TRUE(mode_ops::convert_mode(*lab, history, Mode::Lab, {}, &error)) << error;
  int worst_lab = 0;
  for (int y = 0; y < f.photo.height; ++y)
    for (int x = 0; x < f.photo.width; ++x)
      for (int k = 0; k < 3; ++k) {
        // char may be signed, and without the cast a stored 200 could be read as -56.
        const int theirs = static_cast<std::uint8_t>(f.lab[static_cast<std::size_t>((y * f.photo.width + x) * 3 + k)]);
        const int ours = lab->background_layer()->planes[k].row(y)[x];
        // Reports the first sample that is off by more than one and then stays quiet, because
        // worst_lab is raised just after this test. Swapping the two steps would lose the message.
        if (std::abs(ours - theirs) > 1 && worst_lab <= 1)
          ADD_FAILURE() << "Lab " << k << " at " << y << "," << x << ": " << ours << " vs " << theirs;
        worst_lab = std::max(worst_lab, std::abs(ours - theirs));
      }
  EXPECT_LE(worst_lab, 1);

  // Starts again from the photo, because the first document is Lab by now.
  auto gray = document_of(f.photo);
  ASSERT_TRUE(mode_ops::convert_mode(*gray, history, Mode::Grayscale, {}, &error)) << error;
  int worst_gray = 0;
  for (int y = 0; y < f.photo.height; ++y)
    for (int x = 0; x < f.photo.width; ++x)
      worst_gray = std::max(worst_gray, std::abs(gray->background_layer()->planes[0].row(y)[x] -
                                                 f.gray.pixels[static_cast<std::size_t>(y * f.photo.width + x)]));
  EXPECT_LE(worst_gray, 1);
}

TEST(ModeConversionOutsideCheck, cmyk_of_a_pil_photo_is_the_separation_and_reads_back_close) {
  Fixture f;
  std::string why;
  make_fixture(f, why);
  if (!why.empty()) GTEST_SKIP() << why;
  auto doc = document_of(f.photo);
  History history;
  std::string error;
  ASSERT_TRUE(mode_ops::convert_mode(*doc, history, Mode::CMYK, {}, &error)) << error;
  const PixelLayer& layer = *doc->background_layer();
  ASSERT_EQ(layer.planes.size(), 4u);

  // The conversion above ran with default options, so a default setup must give the same inks,
  // byte for byte.
  const auto separation = color::make_separation(mode_ops::SeparationSetup{});
  // Reads the profile the conversion left in the document, so the way back also tests what was
  // embedded.
  const auto profile = color::CmykProfile::for_document(doc->icc_profile);
  const int w = f.photo.width;
  // These buffers hold one row as planes laid end to end: sample x of channel k is at k * w + x.
  // With w = 160, green starts at 160 and blue at 320.
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w) * 3), ink(static_cast<std::size_t>(w) * 4),
      back(static_cast<std::size_t>(w) * 3);
  double total_error = 0;
  int mismatched = 0;
  for (int y = 0; y < f.photo.height; ++y) {
    for (int x = 0; x < w; ++x)
      for (int k = 0; k < 3; ++k) rgb[k * w + x] = f.photo.pixels[static_cast<std::size_t>((y * w + x) * 3 + k)];
    separation->convert_row_u8(&rgb[0], &rgb[w], &rgb[2 * w], &ink[0], &ink[w], &ink[2 * w], &ink[3 * w], w);
    for (int k = 0; k < 4; ++k)
      for (int x = 0; x < w; ++x) mismatched += layer.planes[k].row(y)[x] != ink[k * w + x];
    // Feeds the layer's own ink planes to the profile, not the freshly separated row.
    profile->to_rgb_row_u8(layer.planes[0].row(y), layer.planes[1].row(y), layer.planes[2].row(y),
                           layer.planes[3].row(y), &back[0], &back[w], &back[2 * w], w);
    // Both buffers share one layout, so equal positions are the same channel of the same pixel.
    // The bytes widen to int before the subtraction, so a negative difference survives until abs.
    for (std::size_t i = 0; i < back.size(); ++i) total_error += std::abs(back[i] - rgb[i]);
  }
  EXPECT_EQ(mismatched, 0);
  // Averages over channels as well as pixels, 96,000 samples for this photo. The limit of 2.0
  // therefore allows single samples to be much further off.
  const double mean_error = total_error / (static_cast<double>(w) * f.photo.height * 3);
  std::cout << "CMYK read back: mean RGB error " << platform::format_fixed(mean_error, 3) << "\n";
  EXPECT_LT(mean_error, 2.0);
}

}  // namespace
}  // namespace photodoc
