// The picker's colour conversions against outside programs: Lab and sRGB
// both ways and the built-in CMYK profile to sRGB by lcms2's transicc,
// and HSB by ImageMagick's hsb() colours. Within one 8-bit step. A missing
// program skips its check; one that is there and fails fails it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "Brenlow/models/controls/colour_values.h"
#include "platform/atomic_file.h"
#include "platform/numbers.h"
#include "raster-colour/builtin_cmyk_profile.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

// The numbers of every output line that holds exactly `count` of them.
std::vector<std::vector<double>> number_rows(const std::string& text, std::size_t count) {
  std::vector<std::vector<double>> rows;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::vector<double> row;
    std::string word;
    // One word that is not a number spoils the whole line, so labels and messages in the output
    // drop out and do not shift the rows that callers match by index.
    bool all = true;
    while (words >> word) {
      double v = 0;
      if (!platform::parse_double(word, &v)) all = false;
      row.push_back(v);
    }
    // The exact count also drops blank lines, which hold no bad word but no numbers either.
    if (all && row.size() == count) rows.push_back(row);
  }
  return rows;
}

// Converts one colour per input line and returns the rows in the same order. If the program fails,
// the result may be short, so callers check its length before they index it.
std::vector<std::vector<double>> transicc(const korvi::testing::TempDir& dir, const std::string& from,
                                          const std::string& to, const std::string& input, std::size_t count) {
  const std::filesystem::path file = dir / "input.txt";
  EXPECT_TRUE(platform::write_file_atomically(file, input));
  std::string output;
  // The profiles and the file arrive as positional parameters, so spaces in a path need no extra
  // quoting; the lone "sh" fills $0. Intent 1 is relative colorimetric, and -n asks for terse
  // output.
  EXPECT_TRUE(korvi::testing::run_program_output(
      {"/bin/sh", "-c", "transicc -n -t 1 -i \"$1\" -o \"$2\" < \"$3\"", "sh", from, to, file.string()}, &output))
      << "transicc failed";
  return number_rows(output, count);
}

TEST(ColourValuesOutsideCheck, lab_and_srgb_agree_with_transicc_both_ways) {
  if (!korvi::testing::program_on_path("transicc")) GTEST_SKIP() << "transicc (liblcms2-utils) is not installed";
  korvi::testing::TempDir dir;
  std::vector<WexoColorValue> colours;
  std::string input;
  // The steps give 5 × 3 × 4 = 60 colours, with black, white and the pure primaries among them.
  for (int r : {0, 30, 128, 200, 255})
    for (int g : {0, 90, 255})
      for (int b : {0, 64, 180, 255}) {
        // Our functions take channels from 0 to 1 and transicc takes 0 to 255, so each colour is
        // stored in both forms at the same index.
        colours.push_back({r / 255.0, g / 255.0, b / 255.0});
        input += std::to_string(r) + " " + std::to_string(g) + " " + std::to_string(b) + "\n";
      }
  const auto labs = transicc(dir, "*sRGB", "*Lab", input, 3);
  ASSERT_EQ(labs.size(), colours.size());
  std::string lab_input;
  for (std::size_t i = 0; i < colours.size(); ++i) {
    const WexoLab ours = rgbToLab(colours[i].r, colours[i].g, colours[i].b);
    EXPECT_NEAR(ours.l, labs[i][0], 0.5) << i;
    EXPECT_NEAR(ours.a, labs[i][1], 1.0) << i;
    EXPECT_NEAR(ours.b, labs[i][2], 1.0) << i;
    // The way back starts from our own Lab values, so both converters get the same input, up to
    // four decimals, and a difference in the first half does not count again in the second.
    lab_input += platform::format_fixed(ours.l, 4) + " " + platform::format_fixed(ours.a, 4) + " " +
                 platform::format_fixed(ours.b, 4) + "\n";
  }
  const auto rgbs = transicc(dir, "*Lab", "*sRGB", lab_input, 3);
  ASSERT_EQ(rgbs.size(), colours.size());
  for (std::size_t i = 0; i < colours.size(); ++i) {
    const WexoLab lab = rgbToLab(colours[i].r, colours[i].g, colours[i].b);
    const WexoColorValue back = labToRgb(lab.l, lab.a, lab.b);
    EXPECT_LE(std::abs(back.r * 255 - rgbs[i][0]), 1.0) << i;
    EXPECT_LE(std::abs(back.g * 255 - rgbs[i][1]), 1.0) << i;
    EXPECT_LE(std::abs(back.b * 255 - rgbs[i][2]), 1.0) << i;
  }
}

TEST(ColourValuesOutsideCheck, cmyk_cache_matches_the_built_in_profile_read_by_transicc) {
  if (!korvi::testing::program_on_path("transicc")) GTEST_SKIP() << "transicc (liblcms2-utils) is not installed";
  korvi::testing::TempDir dir;
  // The profile's bytes go to a file so that transicc reads the very profile the program has built
  // in.
  const std::vector<std::uint8_t>& bytes = photodoc::color::builtin_profile_bytes();
  const std::filesystem::path profile = dir / "korvi-cmyk.icc";
  ASSERT_TRUE(platform::write_file_atomically(
      profile, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
  std::vector<std::vector<int>> inks;
  std::string input;
  for (int c : {0, 40, 100})
    for (int m : {0, 70, 100})
      for (int y : {0, 50})
        for (int k : {0, 30, 100}) {
          // Inks are whole percentages, as transicc expects them; they are divided by 100 for
          // WexoColorCache. The loops give 3 × 3 × 2 × 3 = 54 mixes.
          inks.push_back({c, m, y, k});
          input += std::to_string(c) + " " + std::to_string(m) + " " + std::to_string(y) + " " + std::to_string(k) + "\n";
        }
  const auto rgbs = transicc(dir, profile.string(), "*sRGB", input, 3);
  ASSERT_EQ(rgbs.size(), inks.size());
  // Keeps the largest difference over all mixes and channels, so a failure reports how far off the
  // cache is in one number.
  double worst = 0;
  for (std::size_t i = 0; i < inks.size(); ++i) {
    const WexoColorValue ours =
        WexoColorCache::color(inks[i][0] / 100.0, inks[i][1] / 100.0, inks[i][2] / 100.0, inks[i][3] / 100.0);
    worst = std::max({worst, std::abs(ours.r * 255 - rgbs[i][0]), std::abs(ours.g * 255 - rgbs[i][1]),
                      std::abs(ours.b * 255 - rgbs[i][2])});
  }
  EXPECT_LE(worst, 1.0) << "in 8-bit steps";
}

TEST(ColourValuesOutsideCheck, hsb_matches_imagemagick_hsb_colours) {
  if (!korvi::testing::program_on_path("convert")) GTEST_SKIP() << "ImageMagick is not installed";
  korvi::testing::TempDir dir;
  for (const WexoHSB c : {WexoHSB{330, 1, 1}, WexoHSB{200, 0.4, 0.7}, WexoHSB{0, 0, 0.5}, WexoHSB{45, 0.8, 0.9},
                          WexoHSB{120, 1, 0.3}, WexoHSB{275, 0.55, 1}}) {
    // Hue stays in degrees while saturation and brightness become percentages: {200, 0.4, 0.7}
    // reads "hsb(200,40%,70%)".
    const std::string spec = "hsb(" + platform::format_trimmed(c.h, 3) + "," + platform::format_trimmed(c.s * 100, 3) +
                             "%," + platform::format_trimmed(c.b * 100, 3) + "%)";
    std::string output;
    // An xc: canvas with no size given is a single pixel, so raw 8-bit RGB output is exactly three
    // bytes, one for each channel.
    ASSERT_TRUE(korvi::testing::run_program_output({"convert", "xc:" + spec, "-depth", "8", "rgb:-"}, &output))
        << spec;
    ASSERT_EQ(output.size(), 3u) << spec;
    const WexoColorValue ours = hsbToRgb(c.h, c.s, c.b);
    // Without the cast, bytes above 127 would read as negative where char is signed. The tolerance
    // of one step covers halves: hue 330 at full strength has blue at 127.5, which may be written
    // as 127 or 128.
    EXPECT_LE(std::abs(ours.r * 255 - static_cast<unsigned char>(output[0])), 1.0) << spec;
    EXPECT_LE(std::abs(ours.g * 255 - static_cast<unsigned char>(output[1])), 1.0) << spec;
    EXPECT_LE(std::abs(ours.b * 255 - static_cast<unsigned char>(output[2])), 1.0) << spec;
  }
}

}  // namespace
}  // namespace brenlow
