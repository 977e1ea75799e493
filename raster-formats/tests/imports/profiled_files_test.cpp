// Files that embed a colour profile, as PIL, ImageMagick and GIMP write them
// (profiled_files.py): each opens with its own profile and its pixels as
// stored, and shows on an sRGB screen as lcms2 converts the same file.

#include <gtest/gtest.h>

#include <cairo.h>
#include <lcms2.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string_view>

#include "raster-engine/compositor/raster_compositor.h"
#include "raster-formats/import/import_dispatcher.h"
#include "raster-formats/tests/fixtures.h"
#include "raster-formats/tests/real_files.h"
#include "testing/programs.h"
#include "testing/shared_fixtures.h"
#include "vector-engine/render/cairo_objects.h"
#include "korvi_build_paths.h"

namespace {

using photodoc::DivuzDocument;
using photodoc::Mode;

const char* const kPython = "/usr/bin/python3";  // Debian's, with PIL

std::string script() { return std::string(KORVI_SOURCE_DIR) + "/raster-formats/tests/profiled_files.py"; }

// The files, made once for the test run; empty with `why` when a program
// that writes them is not installed. An installed program that fails is a
// failure. GIMP's take seconds to start: only a test of a file of GIMP's
// (`with_gimp`) waits for them.
std::filesystem::path profiled_files(bool with_gimp, std::string* why) {
  // Holds one reason at a time: when several programs are missing, the last one checked is the one
  // reported. The corpus check comes last and so wins over the others.
  std::string failure;
  for (const char* program : {kPython, "/usr/bin/convert"}) {
    if (!std::filesystem::exists(program)) failure = std::string(program) + " is not installed";
  }
  if (!korvi::testing::program_on_path("gimp-console")) failure = "GIMP is not installed";
  std::string corpus_why;
  const std::filesystem::path corpus = fixtures::corpus_folder(&corpus_why);
  if (corpus.empty()) failure = corpus_why;
  if (!failure.empty()) {
    if (why) *why = failure;
    return {};
  }
  const fixtures::Bytes text = fixtures::read(script());
  const std::filesystem::path dir =
      korvi::testing::shared_fixture_folder("profiled-files", std::string(text.begin(), text.end()));
  std::string error;
  // Steps inside report failure by returning false with a sentence in `reason`; the outcome is
  // read from `made` and `error` further down.
  const bool made = korvi::testing::make_fixture_once(dir, "files", [&](std::string* reason) {
    // lcms2's gray of gamma 2.2, saved as a file the writers embed.
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
    // A gray profile needs only a white point, here D50, and a tone curve. lcms2 copies the curve
    // into the profile, so it can be freed before the profile is saved.
    cmsHPROFILE gray = cmsCreateGrayProfile(cmsD50_xyY(), gamma);
    cmsFreeToneCurve(gamma);
    const std::string gray_path = (dir / "gray22.icc").string();
    // If the profile could not be created, the test for null stops before the save. It is closed
    // ahead of the check on `saved`, so both ways out release it.
    const bool saved = gray && cmsSaveProfileToFile(gray, gray_path.c_str());
    if (gray) cmsCloseProfile(gray);
    if (!saved) {
      *reason = "lcms2 could not save the gray profile";
      return false;
    }
    // Runs after the gray profile is on disk, as the script embeds it. HOME points into the
    // fixture folder, so settings found or left there by the programs are not the user's.
    return korvi::testing::run_program({kPython, script(), "make", (corpus / "src.png").string(), dir.string()},
                                       {"HOME=" + dir.string(), "PATH=/usr/bin:/bin"}, reason);
  }, &error);
  // Stays true when the first step failed or GIMP's files are not wanted, so a false value means
  // only that GIMP's own step failed. Its separate name, "gimp", lets the other files be made
  // without it.
  const bool made_gimp = !made || !with_gimp ||
                         korvi::testing::make_fixture_once(dir, "gimp", [&](std::string* reason) {
                           return korvi::testing::run_program({kPython, script(), "gimp", dir.string()},
                                                              {"HOME=" + dir.string(), "PATH=/usr/bin:/bin"}, reason);
                         }, &error);
  if (!made || !made_gimp) {
    // Marks the running test as failed without leaving it. The caller then skips on the empty
    // path, but googletest still counts the test as failed.
    ADD_FAILURE() << "the profiled files could not be made: " << error;
    if (why) *why = "the files could not be made";
    return {};
  }
  return dir;
}

struct ProfiledFile {
  const char* name;
  Mode mode;
  int depth;
  // Whether the file embeds a profile. The test holds this against what the script extracts before
  // it looks at the document.
  bool tagged;
  int tolerance;  // levels between the screen and lcms2's conversion
};

// Googletest finds this by the argument's type and prints the file name in messages; otherwise it
// would dump the struct's bytes.
void PrintTo(const ProfiledFile& file, std::ostream* out) { *out << file.name; }

// A name is also the file's name in the folder, and the prefix "gimp_" decides whether the test
// waits for GIMP. The CMYK files are allowed 3 levels of difference, the untagged one only 1.
const ProfiledFile kFiles[] = {
    {"pil_srgb.jpg", Mode::RGB, 8, true, 2},
    {"pil_adobe.jpg", Mode::RGB, 8, true, 2},
    {"pil_gray22.png", Mode::Grayscale, 8, true, 2},
    {"pil_cmyk.jpg", Mode::CMYK, 8, true, 3},
    {"im_adobe16.png", Mode::RGB, 16, true, 2},
    {"im_untagged16.png", Mode::RGB, 16, false, 1},
    {"im_cmyk.jpg", Mode::CMYK, 8, true, 3},
    {"im_gray_linear.png", Mode::Grayscale, 8, true, 2},
    {"gimp_adobe16.png", Mode::RGB, 16, true, 2},
    {"gimp_gray.png", Mode::Grayscale, 8, true, 2},
};

// The document drawn by the compositor for an sRGB screen, as straight RGB.
std::vector<std::uint8_t> screen_pixels(const DivuzDocument& document) {
  photodoc::RasterCompositor compositor;
  // The reference pixels are sRGB, so the compositor has to convert to the same space for the two
  // to be comparable.
  compositor.set_display_space(photodoc::ColorSpace::srgb());
  const svgscene::cairo::Surface owned(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, document.width, document.height));
  cairo_surface_t* surface = owned.get();
  compositor.draw(svgscene::cairo::Context(cairo_create(surface)).get(), document, {});
  // Cairo may hold back drawing; the pixels can be read directly only after a flush.
  cairo_surface_flush(surface);
  std::vector<std::uint8_t> rgb;
  const auto* data = cairo_image_surface_get_data(surface);
  // Bytes from one row to the next, which cairo may make larger than width × 4. Rows are therefore
  // found by byte offset before the cast to 32-bit pixels.
  const int stride = cairo_image_surface_get_stride(surface);
  for (std::int32_t y = 0; y < document.height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
    for (std::int32_t x = 0; x < document.width; ++x) {
      // Shifts of 16, 8 and 0 pick red, green and blue out of a 32-bit value, whatever the
      // machine's byte order. Alpha is dropped; cairo's colours are premultiplied, so they count
      // as straight only where the picture is opaque.
      for (int shift : {16, 8, 0}) rgb.push_back(static_cast<std::uint8_t>(row[x] >> shift));
    }
  }
  return rgb;
}

class ProfiledFileTest : public testing::TestWithParam<ProfiledFile> {};

TEST_P(ProfiledFileTest, keeps_its_own_profile_and_shows_as_lcms_converts_it) {
  const ProfiledFile& file = GetParam();
  std::string why;
  const std::filesystem::path dir = profiled_files(std::string_view(file.name).starts_with("gimp_"), &why);
  if (dir.empty()) GTEST_SKIP() << why;
  const std::filesystem::path path = dir / file.name;
  const std::filesystem::path reference = dir / (std::string(file.name) + ".pam");
  std::string error;
  // The script writes lcms2's conversion to the .pam file and the file's own profile beside it,
  // with .icc added to the name. Both are read below.
  ASSERT_TRUE(korvi::testing::run_program({kPython, script(), "lcms", path.string(), reference.string()}, {}, &error))
      << error;
  const fixtures::Bytes embedded = fixtures::read(reference.string() + ".icc");
  // No bytes stand for an untagged file. Checking this against the table first keeps an extraction
  // that found nothing from passing as a match with a document without a profile.
  ASSERT_EQ(!embedded.empty(), file.tagged);

  std::unique_ptr<DivuzDocument> document = photodoc::open_file(path.string(), &error);
  ASSERT_TRUE(document) << error;
  EXPECT_EQ(document->mode, file.mode);
  EXPECT_EQ(document->depth, file.depth);
  EXPECT_TRUE(document->icc_profile == embedded) << document->icc_profile.size() << " bytes, the file's "
                                                 << embedded.size();

  fixtures::ReferenceImage lcms;
  ASSERT_TRUE(fixtures::read_pam(reference, &lcms));
  // Equal sizes are required before the loop below, which walks both pictures with one index over
  // three samples a pixel.
  ASSERT_EQ(lcms.width, document->width);
  ASSERT_EQ(lcms.height, document->height);
  const std::vector<std::uint8_t> shown = screen_pixels(*document);
  int worst = 0;
  // Keeps the largest difference over all samples and channels. A screen value of 120 against 123
  // makes 3, which passes for a CMYK file and fails for an RGB one.
  for (std::size_t k = 0; k < shown.size(); ++k) worst = std::max(worst, std::abs(shown[k] - lcms.samples[k]));
  EXPECT_LE(worst, file.tolerance);
}

INSTANTIATE_TEST_SUITE_P(Peers, ProfiledFileTest, testing::ValuesIn(kFiles),
                         [](const testing::TestParamInfo<ProfiledFile>& info) {
                           std::string label = info.param.name;
                           // Googletest allows only letters, digits and underscores in these
                           // labels, so pil_srgb.jpg runs as pil_srgb_jpg.
                           std::replace(label.begin(), label.end(), '.', '_');
                           return label;
                         });

}  // namespace
