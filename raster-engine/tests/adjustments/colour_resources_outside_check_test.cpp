// The shipped colour resources and the Color Proof's look against outside
// programs: our sRGB profile against icc-profiles-free's by transicc, each
// shipped profile read by transicc, and a look baked by ociobakelut applied
// as the canvas applies it against ociochecklut.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/numbers.h"
#include "raster-colour/standard_rgb_profiles.h"
#include "raster-engine/compositor/argb32.h"
#include "raster-engine/compositor/look_tables.h"
#include "raster-engine/compositor/lut3d.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace photodoc {
namespace {

// Both tests build their samples in code, put them in a temporary folder and run command-line
// programs whose printed text comes back as rows of numbers through triples. The first writes each
// standard RGB space as a profile, converts one list of colours through it and judges only the
// sRGB result by value. The second bakes a small grade into a cube file, then sends the same few
// colours through our filter and through the outside reader of that file. Either test skips itself
// when a program or file it needs is absent.
constexpr const char* kFreeSrgb = "/usr/share/color/icc/sRGB.icc";

// Every number of every line that holds exactly three, read locale-free.
std::vector<std::vector<double>> triples(const std::string& text) {
  std::vector<std::vector<double>> out;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::vector<double> values;
    std::string word;
    bool numeric = true;
    while (words >> word) {
      double v = 0;
      // A word that is not a number still adds a zero to the list, but the flag then rejects the
      // whole line, so labels and messages never pass as colours. A line of four numbers is
      // dropped too.
      if (!platform::parse_double(word, &v)) numeric = false;
      values.push_back(v);
    }
    if (numeric && values.size() == 3) out.push_back(values);
  }
  return out;
}

bool write_profile(const std::filesystem::path& path, const color::StandardRgbSpace& space) {
  const std::vector<std::uint8_t> bytes = color::standard_rgb_profile(space);
  // An empty profile stops here, before anything is written, so a false result covers both a
  // failed build and a failed write.
  return !bytes.empty() &&
         platform::write_file_atomically(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

TEST(ColourResourcesOutsideCheck, our_srgb_matches_icc_profiles_free_by_transicc_and_every_profile_reads) {
  if (!korvi::testing::program_on_path("transicc")) GTEST_SKIP() << "transicc (liblcms2-utils) is not installed";
  if (!std::filesystem::exists(kFreeSrgb)) GTEST_SKIP() << "icc-profiles-free is not installed";
  korvi::testing::TempDir dir;
  std::string input;
  std::vector<std::vector<int>> colours;
  for (int r : {0, 16, 64, 128, 200, 255})
    for (int g : {0, 40, 128, 255})
      for (int b : {0, 90, 180, 255}) {
        // Colours and input lines grow together, 6 x 4 x 4 = 96 of each, so the later comparison
        // can pair them by index.
        colours.push_back({r, g, b});
        input += std::to_string(r) + " " + std::to_string(g) + " " + std::to_string(b) + "\n";
      }
  ASSERT_TRUE(platform::write_file_atomically(dir / "colours.txt", input));
  for (const color::StandardRgbSpace& space : color::standard_rgb_spaces()) {
    SCOPED_TRACE(std::string(space.file_name));
    const std::filesystem::path ours = dir / (std::string(space.file_name) + ".icc");
    ASSERT_TRUE(write_profile(ours, space));
    std::string output;
    // The shell is here for the input redirection. Paths go in as $1 to $3, with "sh" filling $0,
    // and stay quoted because a file name such as "sRGB Profile.icc" contains a space.
    ASSERT_TRUE(korvi::testing::run_program_output(
        {"/bin/sh", "-c", "transicc -n -t 1 -i \"$1\" -o \"$2\" < \"$3\"", "sh", ours.string(), kFreeSrgb,
         (dir / "colours.txt").string()},
        &output))
        << "transicc cannot read the profile";
    const auto values = triples(output);
    // Equal counts are needed before values[i] is indexed, and one stray or lost line would pair
    // every later colour with the wrong result.
    ASSERT_EQ(values.size(), colours.size()) << output;
    // The other spaces stop after the read check, since their numbers mean different colours and
    // should not come back unchanged from a conversion to sRGB.
    if (space.file_name != "sRGB Profile") continue;
    double worst = 0;
    for (std::size_t i = 0; i < colours.size(); ++i)
      for (int k = 0; k < 3; ++k)
        worst = std::max(worst, std::abs(double(std::lround(values[i][k])) - colours[i][k]));
    EXPECT_LE(worst, 1.0) << "our sRGB against icc-profiles-free's, in 8-bit steps";
  }
}

TEST(ColourResourcesOutsideCheck, a_look_baked_by_ociobakelut_draws_as_ociochecklut_reads_it) {
  if (!korvi::testing::program_on_path("ociobakelut") || !korvi::testing::program_on_path("ociochecklut"))
    GTEST_SKIP() << "ociobakelut and ociochecklut (opencolorio-tools) are not installed";
  korvi::testing::TempDir dir;
  // A smooth, uneven grade: warmer, a darker green, blue lifted.
  constexpr int n = 9;
  std::string source = "LUT_3D_SIZE " + std::to_string(n) + "\n";
  // Red must be the innermost loop, because a cube file lists its entries with red changing
  // fastest.
  for (int b = 0; b < n; ++b)
    for (int g = 0; g < n; ++g)
      for (int r = 0; r < n; ++r) {
        const double R = r / double(n - 1), G = g / double(n - 1), B = b / double(n - 1);
        // Only red needs the clamp: at R = 1 it would reach 1.10. Green stays within 0 to 1 (0.5
        // gives 0.4) and blue runs from 0.1 to 0.9.
        source += platform::format_fixed(std::min(1.0, R * 1.08 + 0.02), 6) + " " +
                  platform::format_fixed(G * (0.6 + 0.4 * G), 6) + " " +
                  platform::format_fixed(0.1 + 0.8 * std::sqrt(B), 6) + "\n";
      }
  ASSERT_TRUE(platform::write_file_atomically(dir / "grade.cube", source));
  const std::string baked = (dir / "baked.cube").string();
  ASSERT_TRUE(korvi::testing::run_program({"ociobakelut", "--lut", (dir / "grade.cube").string(), "--format",
                                           "resolve_cube", "--cubesize", "33", baked}));
  std::string text;
  ASSERT_TRUE(platform::read_file(baked, &text));
  Lut3D look;
  std::string error;
  // Our parser and ociochecklut read the same baked file, so losses in the baking affect both
  // sides alike.
  ASSERT_TRUE(parse_lut_file(text.data(), text.size(), "cube", &look, &error)) << error;
  ColorFilterRef filter = lut_color_filter(look);
  ASSERT_TRUE(filter);
  int worst = 0;
  // Each sample is one run of ociochecklut: a few between the lattice points.
  for (int r : {3, 140, 251})
    for (int g : {10, 222})
      for (int b : {61, 180}) {
        Argb32 pixel = make_argb(255, r, g, b);
        filter->filter_argb32(&pixel, 1);
        std::string output;
        ASSERT_TRUE(korvi::testing::run_program_output(
            {"ociochecklut", baked, platform::format_fixed(r / 255.0, 6), platform::format_fixed(g / 255.0, 6),
             platform::format_fixed(b / 255.0, 6)},
            &output));
        const auto values = triples(output);
        ASSERT_FALSE(values.empty()) << output;
        // The last triple is taken as the result, in case earlier output also holds a line of
        // three numbers.
        const std::vector<double>& v = values.back();
        const int expected[3] = {int(std::lround(v[0] * 255)), int(std::lround(v[1] * 255)), int(std::lround(v[2] * 255))};
        const int shown[3] = {int(argb_red(pixel)), int(argb_green(pixel)), int(argb_blue(pixel))};
        for (int k = 0; k < 3; ++k) worst = std::max(worst, std::abs(shown[k] - expected[k]));
      }
  EXPECT_LE(worst, 1);
}

}  // namespace
}  // namespace photodoc
