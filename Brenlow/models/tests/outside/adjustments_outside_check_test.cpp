// Curves and Levels against outside programs: our .acv files through
// ffmpeg's curves filter give our tables at the knots (two-knot curves
// everywhere, within one input level), and our Levels tables match ImageMagick's -level and +level
// and, from the Levels dialog's typed fields, GIMP's gimp-drawable-levels.
// A missing program skips its check; one that is there and fails fails it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Brenlow/models/adjustments/WexoCurvesFile.h"
#include "Brenlow/models/adjustments/curve_tables.h"
#include "Brenlow/models/dialogs/WexoLevelsDialog.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "raster-engine/adjustments/tone_tables.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

// A 256 x 1 grey ramp as binary PPM.
void write_ramp(const std::filesystem::path& path) {
  std::string bytes = "P6\n256 1\n255\n";
  // Each value is written three times, as equal red, green and blue. Values above 127 keep their
  // bits through the cast to char.
  for (int v = 0; v < 256; ++v) bytes.append(3, static_cast<char>(v));
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The red samples of a binary 256 x 1 PPM or PGM; empty when it is not one.
std::vector<int> read_ramp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // P6 has three bytes a pixel, P5 has one; any other start gives the empty result that callers
  // catch by asserting 256 samples.
  const bool colour = bytes.rfind("P6", 0) == 0;
  if (!colour && bytes.rfind("P5", 0) != 0) return {};
  // Magic, width, height and maximum, each ended by one white space.
  std::size_t at = 2;
  // Reads three blank-separated words after the two magic bytes. In "P6 256 1 255" they end at
  // offset 12. A header comment would be counted as words, so this suits writers that put none
  // there.
  for (int field = 0; field < 3; ++field) {
    while (at < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[at]))) ++at;
    while (at < bytes.size() && !std::isspace(static_cast<unsigned char>(bytes[at]))) ++at;
  }
  // Steps over exactly one blank. Skipping more would eat samples, as the values 10 and 32 are
  // themselves white space.
  ++at;
  const std::size_t step = colour ? 3 : 1;
  // Guards the reads below: with samples from offset 13, a colour ramp needs 781 bytes and a grey
  // one 269.
  if (bytes.size() < at + 256 * step) return {};
  std::vector<int> out;
  for (std::size_t i = 0; i < 256; ++i) out.push_back(static_cast<unsigned char>(bytes[at + i * step]));
  return out;
}

TEST(AdjustmentsOutsideCheck, our_curves_files_read_the_same_in_ffmpeg) {
  if (!korvi::testing::program_on_path("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
  korvi::testing::TempDir dir;
  write_ramp(dir.path() / "ramp.ppm");
  struct Case {
    const char* name;
    WexoCurve curve;
    bool everywhere;
  };
  // Two knots give a straight line, which can be compared at every input. Between the knots of the
  // S curve the programs may interpolate differently, so just its five knots are compared.
  const Case cases[] = {
      {"rising two knots", {{30, 10}, {220, 240}}, true},
      {"falling two knots", {{0, 255}, {255, 0}}, true},
      {"clipped two knots", {{64, 0}, {192, 255}}, true},
      {"an S curve", {{0, 0}, {64, 40}, {128, 128}, {192, 215}, {255, 255}}, false},
  };
  for (const Case& c : cases) {
    std::string error;
    const std::filesystem::path acv = dir.path() / "curve.acv";
    ASSERT_TRUE(WexoCurvesFile::write(acv, {c.curve}, &error)) << error;
    const std::filesystem::path out = dir.path() / "out.ppm";
    // The name is reused for every case; without this a run that wrote nothing could be judged by
    // the previous case's picture.
    std::filesystem::remove(out);
    ASSERT_TRUE(korvi::testing::run_program({"ffmpeg", "-v", "error", "-y", "-i", (dir.path() / "ramp.ppm").string(),
                                             "-vf", "curves=psfile=" + acv.string(), "-f", "image2", "-c:v", "ppm",
                                             out.string()},
                                            {}, &error))
        << c.name << ": " << error;
    const std::vector<int> theirs = read_ramp(out);
    ASSERT_EQ(theirs.size(), 256u) << c.name;
    const WexoToneTable ours = curveTable(c.curve);
    // ffmpeg places its levels up to one input level apart from ours, so
    // a steep segment differs by up to its slope.
    const WexoCurvePoint& a = c.curve.front();
    const WexoCurvePoint& b = c.curve.back();
    // The first and last inputs must differ, as they do in every case, or this divides by zero.
    const double slope = std::abs(double(b.output - a.output) / double(b.input - a.input));
    // For 30→10 to 220→240 the slope is 230/190, about 1.21, which allows a difference of 2. The
    // falling line has slope 1 and allows 1.
    const double tolerance = c.everywhere ? std::max(1.0, std::ceil(slope)) : 1.0;
    for (int v = 0; v < 256; ++v) {
      const bool knot = std::any_of(c.curve.begin(), c.curve.end(), [v](const WexoCurvePoint& k) { return k.input == v; });
      if (!c.everywhere && !knot) continue;
      EXPECT_NEAR(theirs[static_cast<std::size_t>(v)], ours[static_cast<std::size_t>(v)], tolerance)
          << c.name << " at " << v;
    }
  }
}

TEST(AdjustmentsOutsideCheck, levels_tables_match_imagemagick_level_and_plus_level) {
  if (!korvi::testing::program_on_path("convert")) GTEST_SKIP() << "ImageMagick is not installed";
  korvi::testing::TempDir dir;
  write_ramp(dir.path() / "ramp.ppm");
  struct Case {
    int black, white, gamma_x100, low, high;
  };
  for (const Case& c : {Case{0, 255, 100, 0, 255}, {20, 230, 100, 0, 255}, {20, 230, 150, 10, 240},
                        {0, 200, 60, 0, 255}, {50, 255, 250, 30, 200}}) {
    const std::string name = std::to_string(c.black) + "," + std::to_string(c.white) + " gamma " +
                             std::to_string(c.gamma_x100) + " out " + std::to_string(c.low) + "," +
                             std::to_string(c.high);
    // The gray point the band keeps for its gamma.
    const double fraction = std::exp2(-c.gamma_x100 / 100.0);
    const std::int64_t gray = c.black + static_cast<std::int64_t>(std::round(fraction * (c.white - c.black)));
    const std::vector<std::uint8_t> ours = skiabridge::WexoDivuzModel::toneLevelsBandTable(
        {c.black, gray, c.white, c.low, c.high, c.gamma_x100});
    ASSERT_EQ(ours.size(), 256u) << name;
    // Percentages keep the arguments independent of ImageMagick's internal sample depth; level 20
    // becomes about 7.843%.
    auto percent = [](int level) { return std::to_string(level * 100.0 / 255.0) + "%"; };
    const std::filesystem::path out = dir.path() / "out.pgm";
    std::string error;
    // The operators run in the order given: -level stretches black…white to the full range with
    // the gamma, then +level squeezes the result into low…high. Swapping them would give another
    // table.
    ASSERT_TRUE(korvi::testing::run_program(
        {"convert", (dir.path() / "ramp.ppm").string(), "-colorspace", "gray", "-level",
         percent(c.black) + "," + percent(c.white) + "," + std::to_string(c.gamma_x100 / 100.0), "+level",
         percent(c.low) + "," + percent(c.high), "-depth", "8", out.string()},
        {}, &error))
        << name << ": " << error;
    // The output is a grey PGM, so read_ramp takes one byte a sample. The tolerance of 1 below
    // leaves room for rounding.
    const std::vector<int> theirs = read_ramp(out);
    ASSERT_EQ(theirs.size(), 256u) << name;
    for (int v = 0; v < 256; ++v)
      EXPECT_NEAR(theirs[static_cast<std::size_t>(v)], ours[static_cast<std::size_t>(v)], 1) << name << " at " << v;
  }
}


TEST(AdjustmentsOutsideCheck, levels_typed_in_the_dialog_match_gimp_drawable_levels) {
  if (!korvi::testing::program_on_path("gimp-console")) GTEST_SKIP() << "GIMP is not installed";
  korvi::testing::TempDir dir;
  {
    std::string bytes = "P5\n256 1\n255\n";
    for (int v = 0; v < 256; ++v) bytes.push_back(static_cast<char>(v));
    std::ofstream(dir.path() / "ramp.pgm", std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  // Kept as text, because the values go through the dialog's own field parsing.
  struct Case {
    const char *black, *gamma, *white, *low, *high;
  };
  const Case cases[] = {{"20", "1.5", "230", "10", "240"}, {"0", "0.6", "200", "0", "255"},
                        {"50", "2.5", "255", "30", "200"}, {"5", "1", "250", "0", "255"}};
  // One GIMP run for every case: each loads the ramp, applies, saves.
  std::vector<std::string> args = {"gimp-console", "-i", "-d", "-f"};
  // Filled in the same order as the cases, so index i pairs our table with the file out<i>.pgm.
  std::vector<std::vector<std::uint8_t>> ours;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    WexoLevelsDialog dialog(channelBandsGray(), {}, {});
    // Fields are addressed by number: 0 black, 1 gamma, 2 white, 3 low, 4 high. The gamma is
    // entered after both ends of the input range are in place.
    dialog.commitField(0, c.black);
    dialog.commitField(2, c.white);
    dialog.commitField(1, c.gamma);
    dialog.commitField(4, c.high);
    dialog.commitField(3, c.low);
    ASSERT_TRUE(dialog.validateBands()) << i;
    // The band is taken from the dialog after validation, and both our table and GIMP's arguments
    // are built from it, so the two sides start from the same numbers.
    const WexoAdjLevelsBandValue b = dialog.bands()[0];
    std::vector<std::uint8_t> table(256);
    ASSERT_TRUE(photodoc::levels_table_u8({b.blackLevel, b.grayLevel, b.whiteLevel, b.lowLevel, b.highLevel, b.gamma},
                                          table.data()));
    ours.push_back(table);
    // GIMP takes levels as fractions of 1, so 20 becomes 0.078431. The band's gamma is in
    // hundredths: 150 is passed as 1.5.
    const auto unit = [](int level) { return std::to_string(level / 255.0); };
    const std::string in = (dir.path() / "ramp.pgm").string();
    // One output for each case, since all of them are written in the same run.
    const std::string out = (dir.path() / ("out" + std::to_string(i) + ".pgm")).string();
    args.push_back("-b");
    args.push_back("(let* ((img (car (gimp-file-load RUN-NONINTERACTIVE \"" + in + "\" \"" + in +
                   "\"))) (d (car (gimp-image-get-active-drawable img)))) (gimp-drawable-levels d HISTOGRAM-VALUE " +
                   unit(b.blackLevel) + " " + unit(b.whiteLevel) + " TRUE " + std::to_string(b.gamma / 100.0) + " " +
                   unit(b.lowLevel) + " " + unit(b.highLevel) + " TRUE) (file-pnm-save RUN-NONINTERACTIVE img d \"" +
                   out + "\" \"" + out + "\" 1))");
  }
  args.push_back("-b");
  // The batch commands run in order, so the quit must come last; without it GIMP would stay
  // running after the work.
  args.push_back("(gimp-quit 0)");
  std::string error;
  // A fresh profile in the temporary folder.
  const char* path = std::getenv("PATH");
  // PATH may be unset, and a std::string must not be built from a null pointer, hence the
  // fallback.
  ASSERT_TRUE(korvi::testing::run_program(
      args, {"HOME=" + dir.path().string(), std::string("PATH=") + (path ? path : "/usr/bin:/bin")}, &error))
      << error;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // read_ramp would take the words of GIMP's comment for header fields, so the samples are
    // counted back from the end: value v lies at size − 256 + v.
    std::ifstream in(dir.path() / ("out" + std::to_string(i) + ".pgm"), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // GIMP writes a comment into the header; the 256 samples end the file.
    ASSERT_TRUE(bytes.rfind("P5", 0) == 0 && bytes.size() > 256) << "GIMP wrote no 8-bit ramp for case " << i;
    for (int v = 0; v < 256; ++v)
      EXPECT_NEAR(static_cast<unsigned char>(bytes[bytes.size() - 256 + static_cast<std::size_t>(v)]),
                  ours[i][static_cast<std::size_t>(v)], 1)
          << "case " << i << " at " << v;
  }
}

}  // namespace
}  // namespace brenlow
