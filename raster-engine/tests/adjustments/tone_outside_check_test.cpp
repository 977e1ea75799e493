// Tone adjustments and histograms against other programs on the same
// samples: ImageMagick's -negate, -threshold, -level and -fx, libvips'
// hist_find, and numpy's mean and sample standard deviation. Samples travel
// as raw files in a private folder; a missing tool skips its check.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/numbers.h"
#include "raster-engine/adjustments/curves.h"
#include "raster-engine/adjustments/histogram.h"
#include "raster-engine/adjustments/levels.h"
#include "raster-engine/adjustments/threshold.h"
#include "raster-engine/tests/adjustment_fixtures.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace photodoc::pixel_ops {
namespace {

// Sends the same samples through this engine and through an outside program and compares the
// answers. A picture fills a scene with repeatable noise and can return it as headerless
// interleaved samples, which go to ImageMagick or libvips as a raw file; the numpy check writes
// one plane at a time. For the adjustments the outside answer has to be taken first, because the
// engine edits the scene in place. The histogram checks leave the picture as it was and compare
// counts, mean and deviation.
constexpr int kRows = 37;
constexpr int kCols = 301;
const char* const kConvert = "/usr/bin/convert";
const char* const kPython = "/usr/bin/python3";

bool executable(const char* path) { return ::access(path, X_OK) == 0; }

void write_file(const std::filesystem::path& path, const void* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// A file that cannot be opened reads as an empty vector, so a missing output looks the same as a
// failed run to whoever asked for it.
std::vector<std::uint8_t> read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A document whose samples are noise over every level; `bands` 1 (grey) or 3.
struct Picture {
  testing::AdjustScene scene;
  int depth;
  Picture(Mode mode, int depth) : scene(mode, depth, kRows, kCols), depth(depth) {
    // The seed depends on depth and mode alone, so each run makes the same noise and a failure can
    // be repeated.
    std::mt19937 rng(depth * 7 + static_cast<int>(mode));
    PixelLayer& layer = scene.layer();
    for (std::size_t p = 0; p < layer.planes.size(); ++p)
      for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < kCols; ++x) {
          if (depth == 16)
            layer.deep_planes[p].row(y)[x] = static_cast<std::uint16_t>(rng());
          else
            layer.planes[p].row(y)[x] = static_cast<std::uint8_t>(rng());
        }
    // The noise went into the twins only, so the 8-bit planes are brought into line with them
    // here.
    if (depth == 16) layer.proxy_from_deep({0, 0, kRows, kCols});
  }

  // Interleaved samples as raw files hold them: bytes, or little-endian 16-bit.
  std::vector<std::uint8_t> raw() {
    PixelLayer& layer = scene.layer();
    const std::size_t bands = layer.planes.size();
    std::vector<std::uint8_t> out;
    // Bands change fastest, then columns, then rows. A 16-bit RGB picture thus takes 37 * 301 * 3
    // * 2 = 66822 bytes.
    for (int y = 0; y < kRows; ++y)
      for (int x = 0; x < kCols; ++x)
        for (std::size_t p = 0; p < bands; ++p) {
          if (depth == 16) {
            const std::uint16_t v = layer.deep_planes[p].row(y)[x];
            // The low byte goes first, as the LSB setting tells ImageMagick and as sample reads it
            // back: 0x1234 is stored as 0x34, 0x12.
            out.push_back(static_cast<std::uint8_t>(v & 255));
            out.push_back(static_cast<std::uint8_t>(v >> 8));
          } else {
            out.push_back(layer.planes[p].row(y)[x]);
          }
        }
    return out;
  }

  std::vector<std::string> convert_input(const std::filesystem::path& path) const {
    // Raw samples carry no header, so size, depth and byte order must come before the file name
    // they describe. A mode other than RGB is passed as a single grey band.
    const std::string format = scene.doc->mode == Mode::RGB ? "rgb:" : "gray:";
    return {kConvert, "-size", std::to_string(kCols) + "x" + std::to_string(kRows), "-depth", std::to_string(depth),
            "-endian", "LSB", format + path.string()};
  }
  std::vector<std::string> convert_output(const std::filesystem::path& path) const {
    const std::string format = scene.doc->mode == Mode::RGB ? "rgb:" : "gray:";
    return {"-depth", std::to_string(depth), "-endian", "LSB", format + path.string()};
  }
};

// Runs ImageMagick over the picture's samples with `operation` between
// input and output; the output samples, or empty when convert failed.
std::vector<std::uint8_t> convert(Picture& picture, const std::vector<std::string>& operation) {
  korvi::testing::TempDir dir;
  const std::vector<std::uint8_t> in = picture.raw();
  write_file(dir / "in.raw", in.data(), in.size());
  // ImageMagick works through its arguments in order, so the input comes first, then the
  // operation, then the output settings and name.
  std::vector<std::string> argv = picture.convert_input(dir / "in.raw");
  argv.insert(argv.end(), operation.begin(), operation.end());
  const std::vector<std::string> out = picture.convert_output(dir / "out.raw");
  argv.insert(argv.end(), out.begin(), out.end());
  if (!korvi::testing::run_program(argv)) return {};
  return read_file(dir / "out.raw");
}

// The index counts samples, not bytes. The shift binds tighter than the or, so the second byte of
// a pair becomes the high one.
int sample(const std::vector<std::uint8_t>& raw, std::size_t i, int depth) {
  return depth == 16 ? raw[2 * i] | raw[2 * i + 1] << 8 : raw[i];
}

// Largest difference between two raw pictures, in levels of their depth.
int largest_difference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, int depth) {
  // Pictures of different sizes get 1048576, far above the largest 16-bit difference of 65535, so
  // no tolerance lets them through.
  if (a.size() != b.size()) return 1 << 20;
  int worst = 0;
  const std::size_t n = a.size() / (depth == 16 ? 2 : 1);
  for (std::size_t i = 0; i < n; ++i) worst = std::max(worst, std::abs(sample(a, i, depth) - sample(b, i, depth)));
  return worst;
}

// Pairs ImageMagick arguments with the engine call that should give the same picture. A tolerance
// of 0 asks for equal samples, while 1 leaves room for the two sides to round differently.
struct ConvertCase {
  const char* name;
  Mode mode;
  int depth;
  std::vector<std::string> operation;
  std::function<bool(testing::AdjustScene&)> ours;
  int tolerance;  // levels of the picture's depth
};

TEST(ToneOutsideCheck, adjustments_match_imagemagick) {
  if (!executable(kConvert)) GTEST_SKIP() << "ImageMagick's convert is not installed";
  const auto invert_ = [](testing::AdjustScene& s) { return invert(*s.doc, s.history, s.id); };
  const auto levels_ = [](testing::AdjustScene& s) {
    // At 257 to a byte level the limits 10 and 200 are 2570 and 51400, the numbers that -level
    // gets below.
    return levels_apply(*s.doc, s.history, s.id, {10, 200, 1.0, 0, 255, -1});
  };
  // The line from (10, 0) to (200, 255) is (level - 10) / 190 of full scale, so level 105 gives
  // one half. In -fx the sample u runs from 0 to 1, hence the u*255.
  const auto curves_ = [](testing::AdjustScene& s) { return curves(*s.doc, s.history, s.id, {{{10, 0}, {200, 255}}}); };
  // The engine turns level 127 itself white, so ImageMagick gets 127 * 257 - 1 = 32638. Byte 127
  // is 32639 and passes; byte 126 is 32382 and does not.
  const auto threshold_ = [](testing::AdjustScene& s) { return threshold(*s.doc, s.history, s.id, 127); };
  // ImageMagick works in 16-bit quanta: a byte b is b x 257, and -threshold
  // whitens what lies above its value.
  const std::vector<ConvertCase> cases = {
      {"Invert RGB", Mode::RGB, 8, {"-negate"}, invert_, 0},
      {"Invert RGB", Mode::RGB, 16, {"-negate"}, invert_, 0},
      {"Invert grey", Mode::Grayscale, 16, {"-negate"}, invert_, 0},
      {"Threshold grey", Mode::Grayscale, 8, {"-threshold", std::to_string(127 * 257 - 1)}, threshold_, 0},
      {"Levels grey", Mode::Grayscale, 8, {"-level", "2570,51400"}, levels_, 1},
      {"Levels grey", Mode::Grayscale, 16, {"-level", "2570,51400"}, levels_, 1},
      {"Levels RGB", Mode::RGB, 8, {"-level", "2570,51400"}, levels_, 1},
      {"Curves grey", Mode::Grayscale, 8, {"-fx", "(u*255-10)/190"}, curves_, 1},
      {"Curves RGB", Mode::RGB, 16, {"-fx", "(u*255-10)/190"}, curves_, 1},
  };
  for (const ConvertCase& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.depth) + " bits");
    Picture picture(c.mode, c.depth);
    // Must come before the engine's call, which overwrites the samples that convert reads.
    const std::vector<std::uint8_t> theirs = convert(picture, c.operation);
    ASSERT_FALSE(theirs.empty()) << "convert failed";
    ASSERT_TRUE(c.ours(picture.scene));
    EXPECT_LE(largest_difference(picture.raw(), theirs, c.depth), c.tolerance);
  }
}

TEST(ToneOutsideCheck, histogram_counts_match_vips_hist_find) {
  if (!korvi::testing::program_on_path("vips")) GTEST_SKIP() << "libvips-tools is not installed";
  Picture picture(Mode::Grayscale, 8);
  korvi::testing::TempDir dir;
  const std::vector<std::uint8_t> in = picture.raw();
  write_file(dir / "in.raw", in.data(), in.size());
  const std::string v = (dir / "in.v").string(), hist = (dir / "hist.v").string(), out = (dir / "hist.raw").string();
  ASSERT_TRUE(korvi::testing::run_program(
      {"vips", "rawload", (dir / "in.raw").string(), v, std::to_string(kCols), std::to_string(kRows), "1"}));
  ASSERT_TRUE(korvi::testing::run_program({"vips", "hist_find", v, hist}));
  ASSERT_TRUE(korvi::testing::run_program({"vips", "rawsave", hist, out}));
  const std::vector<std::uint8_t> counts = read_file(out);
  // One 4-byte count for each of the 256 levels. The size is checked before the loop below indexes
  // the bytes.
  ASSERT_EQ(counts.size(), 256u * 4);

  Histogram h;
  ASSERT_TRUE(histogram(*picture.scene.doc, picture.scene.id, -1, false, &h));
  for (std::size_t i = 0; i < 256; ++i) {
    // The count is put together low byte first. The top byte is made unsigned before its shift,
    // since 128 or more shifted by 24 does not fit a signed 32-bit int.
    const std::uint32_t theirs = counts[4 * i] | counts[4 * i + 1] << 8 | counts[4 * i + 2] << 16 |
                                 static_cast<std::uint32_t>(counts[4 * i + 3]) << 24;
    EXPECT_EQ(h.bins[i], theirs) << "level " << i;
  }
}

TEST(ToneOutsideCheck, mean_and_sample_deviation_match_numpy) {
  // The import is tried only when the interpreter exists, and a Python without numpy also skips
  // the test.
  if (!executable(kPython) ||
      !korvi::testing::run_program({kPython, "-c", "import numpy"}))
    GTEST_SKIP() << "Debian's python3 with numpy is not installed";
  Picture picture(Mode::RGB, 8);
  korvi::testing::TempDir dir;
  for (int plane = 0; plane < 3; ++plane) {
    const Plane8& p = picture.scene.layer().planes[static_cast<std::size_t>(plane)];
    std::vector<std::uint8_t> bytes;
    // Copies exactly 301 samples from each row, so the file is the plane's 11137 samples without
    // gaps.
    for (int y = 0; y < kRows; ++y) bytes.insert(bytes.end(), p.row(y), p.row(y) + kCols);
    write_file(dir / "plane.raw", bytes.data(), bytes.size());
    // repr writes enough digits to read back the same double. With ddof=1 the squared differences
    // are divided by n - 1, here 11136.
    const std::string script = "import numpy as np, sys\n"
                               "a = np.fromfile(sys.argv[1], dtype=np.uint8).astype(np.float64)\n"
                               "open(sys.argv[2], 'w').write(repr(float(a.mean())) + ' ' + repr(float(a.std(ddof=1))))\n";
    ASSERT_TRUE(korvi::testing::run_program({kPython, "-c", script, (dir / "plane.raw").string(), (dir / "stats.txt").string()}));
    const std::vector<std::uint8_t> text = read_file(dir / "stats.txt");
    const std::string s(text.begin(), text.end());
    const std::size_t space = s.find(' ');
    double mean = 0, deviation = 0;
    ASSERT_TRUE(platform::parse_double(s.substr(0, space), &mean)) << s;
    ASSERT_TRUE(platform::parse_double(s.substr(space + 1), &deviation)) << s;

    Histogram h;
    ASSERT_TRUE(histogram(*picture.scene.doc, picture.scene.id, plane, false, &h));
    // The tolerance is relative and allows only for floating-point summing. Dividing by n instead
    // of n - 1 would shift the deviation by about 4.5e-5 of its value and fail.
    EXPECT_NEAR(h.mean, mean, 1e-9 * mean) << "plane " << plane;
    EXPECT_NEAR(h.deviation, deviation, 1e-9 * deviation) << "plane " << plane;
  }
}

}  // namespace
}  // namespace photodoc::pixel_ops
