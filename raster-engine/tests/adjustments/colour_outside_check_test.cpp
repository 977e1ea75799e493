// The colour adjustments against other programs on the same samples:
// Python's colorsys for RGB to and from HSL and HSV and for the hue that
// Colorize paints, and GIMP's hue-saturation (run in batch mode) for the
// master settings of Hue/Saturation. The hue ranges of the two programs
// blend differently; their differences are printed, not asserted. Samples
// travel as files in a private folder; a missing program skips its check.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "raster-engine/adjustments/hue_saturation.h"
#include "raster-colour/hsl_hsv.h"
#include "raster-engine/tests/adjustment_fixtures.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace photodoc::pixel_ops {
namespace {

const char* const kPython = "/usr/bin/python3";
const char* const kConvert = "/usr/bin/convert";

bool python_ready() {
  return ::access(kPython, X_OK) == 0 && korvi::testing::run_program({kPython, "-c", "import colorsys, numpy"});
}

template <class T>
std::string bytes_of(const std::vector<T>& values) {
  return {reinterpret_cast<const char*>(values.data()), values.size() * sizeof(T)};
}

template <class T>
std::vector<T> values_of(const std::string& bytes) {
  std::vector<T> out(bytes.size() / sizeof(T));
  std::memcpy(out.data(), bytes.data(), out.size() * sizeof(T));
  return out;
}

// Runs `script` with the triples of `in` (float32, interleaved) in a file;
// the script writes float64 triples. Empty when Python failed.
std::vector<double> python_triples(const std::string& script, const std::vector<float>& in) {
  korvi::testing::TempDir dir;
  if (!platform::write_file_atomically(dir / "in.f32", bytes_of(in))) return {};
  const std::string prelude =
      "import colorsys, sys, numpy as np\n"
      "a = np.fromfile(sys.argv[1], dtype=np.float32).astype(np.float64).reshape(-1, 3)\n";
  const std::string coda = "np.array(out, dtype=np.float64).tofile(sys.argv[2])\n";
  if (!korvi::testing::run_program(
          {kPython, "-c", prelude + script + coda, (dir / "in.f32").string(), (dir / "out.f64").string()}))
    return {};
  std::string out;
  if (!platform::read_file(dir / "out.f64", &out)) return {};
  return values_of<double>(out);
}

// Distance of two hues on the circle of one turn.
double hue_distance(double a, double b) {
  const double d = std::fabs(a - b);
  return std::min(d, 1.0 - d);
}

std::vector<float> random_triples(std::size_t n, std::uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  std::vector<float> out;
  for (std::size_t i = 0; i < n; ++i) {
    const float v[3] = {unit(rng), unit(rng), unit(rng)};
    // Every fourth a grey or a colour with a repeated channel: the ties.
    if (i % 4 == 1)
      out.insert(out.end(), {v[0], v[0], v[0]});
    else if (i % 4 == 2)
      out.insert(out.end(), {v[0], v[0], v[1]});
    else
      out.insert(out.end(), {v[0], v[1], v[2]});
  }
  return out;
}

TEST(ColourOutsideCheck, hsl_and_hsv_match_colorsys) {
  if (!python_ready()) GTEST_SKIP() << "Debian's python3 with numpy is not installed";
  const std::vector<float> rgb = random_triples(4000, 3);
  // colorsys gives (h, l, s) and (h, s, v); both ways round.
  const std::vector<double> hls = python_triples("out = [colorsys.rgb_to_hls(*p) for p in a]\n", rgb);
  const std::vector<double> hsv = python_triples("out = [colorsys.rgb_to_hsv(*p) for p in a]\n", rgb);
  const std::vector<double> from_hls =
      python_triples("out = [colorsys.hls_to_rgb(p[0], p[2], p[1]) for p in a]\n", rgb);
  const std::vector<double> from_hsv = python_triples("out = [colorsys.hsv_to_rgb(*p) for p in a]\n", rgb);
  ASSERT_EQ(hls.size(), rgb.size());
  ASSERT_EQ(hsv.size(), rgb.size());
  ASSERT_EQ(from_hls.size(), rgb.size());
  ASSERT_EQ(from_hsv.size(), rgb.size());
  constexpr double kTolerance = 2e-6;
  for (std::size_t i = 0; i < rgb.size(); i += 3) {
    const float r = rgb[i], g = rgb[i + 1], b = rgb[i + 2];
    SCOPED_TRACE(::testing::Message() << r << ", " << g << ", " << b);
    float h, s, l, v;
    fast::rgb_to_hsl_pixel(&h, &s, &l, r, g, b);
    ASSERT_NEAR(hue_distance(h, hls[i]), 0.0, kTolerance);
    ASSERT_NEAR(l, hls[i + 1], kTolerance);
    ASSERT_NEAR(s, hls[i + 2], kTolerance);
    fast::rgb_to_hsv_pixel(&h, &s, &v, r, g, b);
    ASSERT_NEAR(hue_distance(h, hsv[i]), 0.0, kTolerance);
    ASSERT_NEAR(s, hsv[i + 1], kTolerance);
    ASSERT_NEAR(v, hsv[i + 2], kTolerance);
    // The same triple read as (H, S, L) and as (H, S, V) on the way back.
    float out[3];
    fast::hsl_to_rgb_pixel(&out[0], &out[1], &out[2], r, g, b);
    for (int c = 0; c < 3; ++c) ASSERT_NEAR(out[c], from_hls[i + static_cast<std::size_t>(c)], kTolerance);
    fast::hsv_to_rgb_pixel(&out[0], &out[1], &out[2], r, g, b);
    for (int c = 0; c < 3; ++c) ASSERT_NEAR(out[c], from_hsv[i + static_cast<std::size_t>(c)], kTolerance);
  }
}

// A 64 x 128 RGB picture of noise over every colour.
struct NoisePicture : testing::AdjustScene {
  explicit NoisePicture(std::uint32_t seed) : AdjustScene(Mode::RGB, 8, 64, 128) {
    std::mt19937 rng(seed);
    for (Plane8& p : layer().planes)
      for (int y = 0; y < p.rows; ++y)
        for (int x = 0; x < p.cols; ++x) p.row(y)[x] = static_cast<std::uint8_t>(rng());
  }
};

std::vector<std::uint8_t> interleaved(const PixelLayer& layer) {
  std::vector<std::uint8_t> out;
  for (int y = 0; y < layer.planes[0].rows; ++y)
    for (int x = 0; x < layer.planes[0].cols; ++x)
      for (int c = 0; c < 3; ++c) out.push_back(layer.planes[static_cast<std::size_t>(c)].row(y)[x]);
  return out;
}

TEST(ColourOutsideCheck, colorize_paints_the_hue_colorsys_reads) {
  if (!python_ready()) GTEST_SKIP() << "Debian's python3 with numpy is not installed";
  for (int hue : {0, 35, 120, 180, -160, -60}) {
    NoisePicture s(static_cast<std::uint32_t>(hue) + 1);
    HueSaturationParams p;
    p.colorize = true;
    p.hue = hue;
    p.saturation = 80;
    p.lightness = 10;
    ASSERT_TRUE(hue_saturation(*s.doc, s.history, s.id, p));
    const std::vector<std::uint8_t> bytes = interleaved(s.layer());
    std::vector<float> rgb;
    for (std::uint8_t b : bytes) rgb.push_back(static_cast<float>(b) / 255.0f);
    const std::vector<double> hls = python_triples("out = [colorsys.rgb_to_hls(*p) for p in a]\n", rgb);
    ASSERT_EQ(hls.size(), rgb.size());
    int checked = 0;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
      const int hi = std::max({bytes[i], bytes[i + 1], bytes[i + 2]});
      const int lo = std::min({bytes[i], bytes[i + 1], bytes[i + 2]});
      if (hi - lo < 48) continue;  // near black or white the bytes hold too little hue
      ASSERT_NEAR(hue_distance(hls[i], (hue + 360) % 360 / 360.0), 0.0, 1.5 / 360.0)
          << "hue " << hue << ": " << int{bytes[i]} << ", " << int{bytes[i + 1]} << ", " << int{bytes[i + 2]};
      ++checked;
    }
    EXPECT_GT(checked, 4000) << hue;
  }
}

// GIMP's hue-saturation of a picture: one gimp-console run over several
// settings, each "range hue lightness saturation overlap" in GIMP's units.
std::vector<std::vector<std::uint8_t>> gimp_hue_saturation(const std::vector<std::uint8_t>& rgb, int cols, int rows,
                                                           const std::vector<std::string>& settings) {
  korvi::testing::TempDir dir;
  if (!platform::write_file_atomically(dir / "in.rgb", bytes_of(rgb))) return {};
  const std::string in = (dir / "in.png").string();
  if (!korvi::testing::run_program({kConvert, "-size", std::to_string(cols) + "x" + std::to_string(rows), "-depth", "8",
                                    "rgb:" + (dir / "in.rgb").string(), in}))
    return {};
  std::vector<std::string> argv = {"gimp-console", "-i", "-d", "-f"};
  for (std::size_t i = 0; i < settings.size(); ++i) {
    const std::string out = (dir / ("out" + std::to_string(i) + ".png")).string();
    argv.push_back("-b");
    argv.push_back("(let* ((img (car (gimp-file-load RUN-NONINTERACTIVE \"" + in +
                   "\" \"in.png\")))"
                   " (d (car (gimp-image-get-active-drawable img))))"
                   " (gimp-drawable-hue-saturation d " +
                   settings[i] +
                   ")"
                   " (gimp-file-save RUN-NONINTERACTIVE img d \"" +
                   out +
                   "\" \"out.png\")"
                   " (gimp-image-delete img))");
  }
  argv.insert(argv.end(), {"-b", "(gimp-quit 0)"});
  if (!korvi::testing::run_program(argv)) return {};
  std::vector<std::vector<std::uint8_t>> results;
  for (std::size_t i = 0; i < settings.size(); ++i) {
    const std::string raw = (dir / ("out" + std::to_string(i) + ".rgb")).string();
    std::string bytes;
    if (!korvi::testing::run_program(
            {kConvert, (dir / ("out" + std::to_string(i) + ".png")).string(), "-depth", "8", "rgb:" + raw}) ||
        !platform::read_file(raw, &bytes) || bytes.size() != rgb.size())
      return {};
    results.push_back(values_of<std::uint8_t>(bytes));
  }
  return results;
}

// Which source pixels a comparison counts, by HSL lightness.
enum class Pixels { all, dark, light };

struct Difference {
  double mean = 0;
  int largest = 0;
};

// Differences of the samples of the pixels of `source` that `which` counts.
Difference difference(const std::vector<std::uint8_t>& source, const std::vector<std::uint8_t>& a,
                      const std::vector<std::uint8_t>& b, Pixels which) {
  Difference d;
  std::size_t counted = 0;
  for (std::size_t i = 0; i < a.size(); i += 3) {
    const int twice_l =
        std::max({source[i], source[i + 1], source[i + 2]}) + std::min({source[i], source[i + 1], source[i + 2]});
    if ((which == Pixels::dark && twice_l > 255) || (which == Pixels::light && twice_l < 255)) continue;
    for (std::size_t c = i; c < i + 3; ++c) {
      const int e = std::abs(int{a[c]} - int{b[c]});
      d.mean += e;
      d.largest = std::max(d.largest, e);
      ++counted;
    }
  }
  d.mean /= static_cast<double>(std::max<std::size_t>(counted, 1));
  return d;
}

// Our settings beside GIMP's. GIMP halves its lightness and scales
// saturation by (1 + s), where ours stretches it by 1 / (1 - s): our 50 is
// GIMP's 100. GIMP ranges: 0 all, 1 red ... 6 magenta; overlap 50 blends
// ranges over the 30 degrees where ours fade.
//
// Lightness differs by design: ours moves each channel towards white or
// black, GIMP moves the HSL lightness and keeps the HSL saturation. The two
// agree where that saturation does not change: darkening pixels of
// lightness up to one half, lightening pixels from one half up; the check
// counts those pixels and prints the whole picture's difference too.
struct GimpCase {
  const char* name;
  HueSaturationParams ours;
  std::string gimp;
  Pixels agreeing = Pixels::all;
};

HueSaturationParams settings(int hue, int saturation, int lightness) {
  HueSaturationParams p;
  p.hue = hue;
  p.saturation = saturation;
  p.lightness = lightness;
  return p;
}

HueSaturationParams range(int index, int hue, int saturation, int lightness) {
  HueSaturationParams p;
  p.range_hue[index] = hue;
  p.range_saturation[index] = saturation;
  p.range_lightness[index] = lightness;
  return p;
}

TEST(ColourOutsideCheck, hue_saturation_master_settings_match_gimp) {
  if (!korvi::testing::program_on_path("gimp-console")) GTEST_SKIP() << "GIMP (gimp-console) is not installed";
  if (::access(kConvert, X_OK) != 0) GTEST_SKIP() << "ImageMagick's convert is not installed";
  const std::vector<GimpCase> master = {
      {"hue +30", settings(30, 0, 0), "0 30 0 0 0"},
      {"hue -120", settings(-120, 0, 0), "0 -120 0 0 0"},
      {"hue 180", settings(180, 0, 0), "0 180 0 0 0"},
      {"saturation -60", settings(0, -60, 0), "0 0 0 -60 0"},
      {"saturation +50", settings(0, 50, 0), "0 0 0 100 0"},
      {"lightness -40", settings(0, 0, -40), "0 0 -80 0 0", Pixels::dark},
      {"lightness +25", settings(0, 0, 25), "0 0 50 0 0", Pixels::light},
      {"hue +60, saturation -30, lightness -20", settings(60, -30, -20), "0 60 -40 -30 0", Pixels::dark},
  };
  const std::vector<GimpCase> ranges = {
      {"reds hue +40, overlap 0", range(0, 40, 0, 0), "1 40 0 0 0"},
      {"reds hue +40, overlap 50", range(0, 40, 0, 0), "1 40 0 0 50"},
      {"greens saturation -80, overlap 0", range(2, 0, -80, 0), "3 0 0 -80 0"},
      {"greens saturation -80, overlap 50", range(2, 0, -80, 0), "3 0 0 -80 50"},
      {"blues lightness -30, overlap 50", range(4, 0, 0, -30), "5 0 -60 0 50"},
      {"magentas hue -60, saturation +20, overlap 50", range(5, -60, 20, 0), "6 -60 0 25 50"},
  };
  std::vector<std::string> gimp_settings;
  for (const auto* list : {&master, &ranges})
    for (const GimpCase& c : *list) gimp_settings.push_back(c.gimp);
  NoisePicture picture(11);
  const std::vector<std::uint8_t> source = interleaved(picture.layer());
  const std::vector<std::vector<std::uint8_t>> theirs = gimp_hue_saturation(source, 128, 64, gimp_settings);
  ASSERT_EQ(theirs.size(), gimp_settings.size()) << "gimp-console failed";

  std::size_t at = 0;
  for (const auto* list : {&master, &ranges}) {
    for (const GimpCase& c : *list) {
      NoisePicture s(11);
      ASSERT_TRUE(hue_saturation(*s.doc, s.history, s.id, c.ours));
      const std::vector<std::uint8_t> ours = interleaved(s.layer());
      const Difference whole = difference(source, ours, theirs[at], Pixels::all);
      const Difference agreeing = difference(source, ours, theirs[at], c.agreeing);
      ++at;
      std::printf("  %-46s mean %5.2f, largest %3d levels", c.name, whole.mean, whole.largest);
      if (c.agreeing != Pixels::all)
        std::printf("; %s pixels: mean %.2f, largest %d", c.agreeing == Pixels::dark ? "dark" : "light", agreeing.mean,
                    agreeing.largest);
      std::printf("\n");
      if (list == &master) {
        EXPECT_LE(agreeing.mean, 2.0) << c.name;
      }
    }
  }
}

}  // namespace
}  // namespace photodoc::pixel_ops
