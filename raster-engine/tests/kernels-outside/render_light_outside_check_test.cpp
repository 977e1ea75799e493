// Render and light kernels against their nearest peers, by SSIM (scikit-image
// through Debian's python3) with matched settings: Vignette, Bloom and Long
// Shadow against the gegl tool's gegl:vignette, gegl:bloom and
// gegl:long-shadow, Radial Blur's Spin against GIMP's plug-in-mblur (made
// once per run). The peers blend in other spaces and fall off by other
// curves, so only the structure is compared; each check also scores a
// plainly wrong run of ours against the same peer output, which must fall
// below the bar. A missing tool skips the check with the reason.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "raster-engine/kernels/optical_blurs.h"
#include "raster-engine/kernels/render_fills.h"
#include "raster-engine/kernels/screen_and_shadow.h"
#include "raster-engine/tests/kernel_test_planes.h"
#include "raster-engine/tests/pnm_files.h"
#include "testing/programs.h"
#include "testing/shared_fixtures.h"
#include "testing/temp_dir.h"

namespace photodoc::fast {
namespace {

using testing::Plane8T;

constexpr const char* kPython = "/usr/bin/python3";
constexpr int kRows = 96, kCols = 120;
// The least SSIM of a matched run. Where matched settings score far above
// it, a check sets a tighter bar that its wrong run cannot reach.
constexpr double kBar = 0.9;

bool have_python() {
  return std::filesystem::exists(kPython) &&
         korvi::testing::run_program({kPython, "-c", "import numpy, cv2, skimage.metrics"});
}

// A lit, textured scene: a smooth ramp, a bright window and fine grain.
Plane8T scene() {
  Plane8T p(kRows, kCols);
  p.fill([](int y, int x) {
    double v = 70 + 60 * std::sin(x * 0.09) * std::cos(y * 0.07) + x * 0.4;
    if (y >= 30 && y < 55 && x >= 45 && x < 80) v = 245;
    return static_cast<std::uint8_t>(std::clamp(v + testing::busy_sample(y, x) % 16, 0.0, 255.0));
  });
  return p;
}

testing::PnmImage grey(const Plane8T& p) { return {p.cols, p.rows, 1, p.pixels()}; }

// SSIM of our plane against `plane` (0..2 colour, 4 the alpha channel, 5 red
// times alpha) of the peer's file (any depth cv2 reads), on the top-left kRows x kCols corner.
// With `source`, the peer's darkening in linear light (its output over its
// input there) is applied to the encoded source samples, as ours darkens.
double ssim_against(const korvi::testing::TempDir& dir, const Plane8T& ours, const std::filesystem::path& theirs,
                    int plane, const std::filesystem::path& source = {}) {
  EXPECT_TRUE(photodoc::testing::write_pnm(dir / "ours.pgm", grey(ours)));
  const std::string program =
      "import sys, numpy as np, cv2\n"
      "from skimage.metrics import structural_similarity as ssim\n"
      "o = cv2.imread(sys.argv[1], cv2.IMREAD_UNCHANGED).astype(np.float64)\n"
      "t = cv2.imread(sys.argv[2], cv2.IMREAD_UNCHANGED)\n"
      "scale = 257.0 if t.dtype == np.uint16 else 1.0\n"
      "t = t.astype(np.float64) / scale\n"
      "p = int(sys.argv[3])\n"
      "if p == 5: t = t[:, :, 2] * t[:, :, 3] / 255\n"
      "elif t.ndim == 3: t = t[:, :, 3] if p == 4 else t[:, :, 2 - p]\n"
      "t = t[:o.shape[0], :o.shape[1]]\n"
      "lin = lambda v: np.where(v <= 10.31475, v / 3294.6, ((v / 255 + 0.055) / 1.055) ** 2.4)\n"
      "if sys.argv[4]:\n"
      "    s = cv2.imread(sys.argv[4], cv2.IMREAD_UNCHANGED).astype(np.float64)\n"
      "    t = s * lin(t) / np.maximum(lin(s), 1e-6)\n"
      "print(ssim(o, t, data_range=255))\n";
  std::string output, error;
  EXPECT_TRUE(korvi::testing::run_program_output(
      {kPython, "-c", program, (dir / "ours.pgm").string(), theirs.string(), std::to_string(plane), source.string()},
      &output, {}, &error))
      << error;
  return korvi::testing::leading_number(output);
}

// The gegl tool on `input` with one operation and its settings.
void run_gegl(const std::filesystem::path& input, const std::filesystem::path& output,
              const std::vector<std::string>& operation) {
  std::vector<std::string> argv = {"gegl", "-i", input.string(), "-o", output.string(), "--"};
  argv.insert(argv.end(), operation.begin(), operation.end());
  std::string error;
  EXPECT_TRUE(korvi::testing::run_program(argv, {}, &error)) << error;
  EXPECT_TRUE(std::filesystem::exists(output)) << "gegl wrote no picture";
}

// The scene written as in.pgm and run through one gegl operation into
// theirs.png, both in `dir`.
void gegl_on_scene(const korvi::testing::TempDir& dir, const Plane8T& scene_plane,
                   const std::vector<std::string>& operation) {
  ASSERT_TRUE(photodoc::testing::write_pnm(dir / "in.pgm", grey(scene_plane)));
  run_gegl(dir / "in.pgm", dir / "theirs.png", operation);
}

#define SKIP_WITHOUT(tool)                                                                         \
  if (!korvi::testing::program_on_path(tool)) GTEST_SKIP() << tool " is not installed";            \
  if (!have_python()) GTEST_SKIP() << "Debian's python3 with OpenCV and scikit-image is not installed"

TEST(RenderLightOutsideCheck, vignette_follows_gegl_vignette) {
  SKIP_WITHOUT("gegl");
  korvi::testing::TempDir dir;
  Plane8T src = scene();
  // A circle: dark from 0.3 of half the diagonal outwards over 0.6 of it
  // (gegl's circle measures in half widths); a straight ramp is the power
  // nearest our smoothstep.
  gegl_on_scene(dir, src,
                {"gegl:vignette", "shape=circle", "color=black", "radius=1.1526", "softness=0.6667", "gamma=1",
                 "proportion=0", "x=0.5", "y=0.5"});
  const auto ours = [&](double midpoint) {
    VignetteOptions o;
    o.amount = 100;
    o.midpoint = midpoint;
    o.feather = 60;
    o.roundness = 100;
    Plane8T out(kRows, kCols);
    std::string error;
    EXPECT_TRUE(vignette_u8(src.view(), out.view(), {0, 0, kRows, kCols}, o, &error)) << error;
    return out;
  };
  const double matched = ssim_against(dir, ours(30), dir / "theirs.png", 0, dir / "in.pgm");
  std::cout << "Vignette SSIM against gegl:vignette " << matched << "\n";
  EXPECT_GE(matched, kBar);
  // A falloff starting at the centre darkens the bright window too.
  EXPECT_LT(ssim_against(dir, ours(0), dir / "theirs.png", 0, dir / "in.pgm"), kBar);
}

TEST(RenderLightOutsideCheck, bloom_follows_gegl_bloom) {
  SKIP_WITHOUT("gegl");
  korvi::testing::TempDir dir;
  Plane8T src = scene();
  // gegl's threshold is a lightness (0..100) with a soft knee; its glow adds.
  gegl_on_scene(dir, src, {"gegl:bloom", "threshold=80", "softness=0", "radius=8", "strength=100", "limit-exposure=false"});
  const auto ours = [&](double radius) {
    BloomOptions o;
    o.threshold = 200;
    o.radius = radius;
    o.intensity = 100;
    o.add = 1;
    Plane8T out(kRows, kCols);
    std::string error;
    EXPECT_TRUE(bloom_u8(src.view(), out.view(), {0, 0, kRows, kCols}, o, &error)) << error;
    return out;
  };
  const double matched = ssim_against(dir, ours(8), dir / "theirs.png", 0);
  std::cout << "Bloom SSIM against gegl:bloom " << matched << "\n";
  constexpr double bar = 0.96;
  EXPECT_GE(matched, bar);
  // A glow spread five times as far floods the dark surround.
  EXPECT_LT(ssim_against(dir, ours(40), dir / "theirs.png", 0), bar);
}

TEST(RenderLightOutsideCheck, long_shadow_follows_gegl_long_shadow) {
  SKIP_WITHOUT("gegl");
  korvi::testing::TempDir dir;
  // Two opaque shapes on a transparent plane.
  Plane8T coverage(kRows, kCols), tone(kRows, kCols);
  coverage.fill([](int y, int x) {
    const bool box = y >= 15 && y < 35 && x >= 15 && x < 35;
    const bool disc = (y - 60) * (y - 60) + (x - 70) * (x - 70) < 144;
    return static_cast<std::uint8_t>(box || disc ? 255 : 0);
  });
  tone.fill([](int y, int x) { return static_cast<std::uint8_t>(150 + (x + y) % 60); });
  const std::string make_png =
      "import sys, numpy as np, cv2\n"
      "a = cv2.imread(sys.argv[1], cv2.IMREAD_UNCHANGED)\n"
      "t = cv2.imread(sys.argv[2], cv2.IMREAD_UNCHANGED)\n"
      "cv2.imwrite(sys.argv[3], np.dstack([t, t, t, a]))\n";
  ASSERT_TRUE(photodoc::testing::write_pnm(dir / "a.pgm", grey(coverage)));
  ASSERT_TRUE(photodoc::testing::write_pnm(dir / "t.pgm", grey(tone)));
  std::string error;
  ASSERT_TRUE(korvi::testing::run_program({kPython, "-c", make_png, (dir / "a.pgm").string(),
                                           (dir / "t.pgm").string(), (dir / "in.png").string()},
                                          {}, &error))
      << error;
  // gegl's 45 degrees fall to the lower right, as our 315 do; its canvas
  // grows to the right and down, so the corners line up.
  run_gegl(dir / "in.png", dir / "theirs.png",
           {"gegl:long-shadow", "style=finite", "angle=45", "length=20", "color=black",
            "composition=shadow-plus-image"});
  const auto ours = [&](double angle, bool coverage_out) {
    Plane8T out(kRows, kCols);
    std::string e;
    EXPECT_TRUE(long_shadow_u8(coverage.view(), coverage_out ? coverage.view() : tone.view(), out.view(),
                               {0, 0, kRows, kCols}, angle, 20, 0, 100, coverage_out, &e))
        << e;
    return out;
  };
  const double shape = ssim_against(dir, ours(315, true), dir / "theirs.png", 4);
  // Colours count as far as they cover: over black, as the shadow is.
  Plane8T over_black = ours(315, false);
  const Plane8T cover = ours(315, true);
  over_black.fill([&](int y, int x) { return static_cast<std::uint8_t>((over_black.at(y, x) * cover.at(y, x) + 127) / 255); });
  const double colour = ssim_against(dir, over_black, dir / "theirs.png", 5);
  std::cout << "Long Shadow SSIM against gegl:long-shadow: coverage " << shape << ", tone " << colour << "\n";
  EXPECT_GE(shape, kBar);
  EXPECT_GE(colour, kBar);
  // Cast up and to the right instead.
  EXPECT_LT(ssim_against(dir, ours(45, true), dir / "theirs.png", 4), kBar);
}

TEST(RenderLightOutsideCheck, radial_blur_spin_follows_gimp_mblur) {
  if (!korvi::testing::program_on_path("gimp-console")) GTEST_SKIP() << "GIMP (gimp-console) is not installed";
  if (!have_python()) GTEST_SKIP() << "Debian's python3 with OpenCV and scikit-image is not installed";
  Plane8T src = scene();
  // Spin at 50 % turns through 15 degrees about (40, 50).
  const std::string script = R"(
(let* ((image (car (gimp-file-load RUN-NONINTERACTIVE IN IN)))
       (layer (car (gimp-image-get-active-drawable image))))
  (plug-in-mblur RUN-NONINTERACTIVE image layer 1 10 15 50 40)
  (file-pnm-save RUN-NONINTERACTIVE image layer OUT OUT 1))
)";
  const std::vector<std::uint8_t> samples = src.pixels();
  const std::filesystem::path folder = korvi::testing::shared_fixture_folder(
      "gimp_mblur", korvi::testing::fixture_digest(script + std::string(samples.begin(), samples.end())));
  const std::filesystem::path in = folder / "scene.pgm", theirs = folder / "spin.pgm";
  std::string why;
  ASSERT_TRUE(korvi::testing::make_fixture_once(folder, "spin", [&](std::string* err) {
    if (!photodoc::testing::write_pnm(in, grey(src))) return false;
    std::string s = script;
    s.replace(s.find("IN IN"), 5, "\"" + in.string() + "\" \"" + in.string() + "\"");
    s.replace(s.find("OUT OUT"), 7, "\"" + theirs.string() + "\" \"" + theirs.string() + "\"");
    return korvi::testing::run_program({"gimp-console", "-i", "-f", "-b", s, "-b", "(gimp-quit 0)"}, {}, err) &&
           std::filesystem::exists(theirs);
  }, &why)) << why;
  korvi::testing::TempDir dir;
  const auto ours = [&](double amount) {
    RadialBlurOptions o;
    o.zoom = 0;
    o.quality = 2;
    o.amount = amount;
    o.center_x = 50;
    o.center_y = 40;
    Plane8T out(kRows, kCols);
    std::string error;
    EXPECT_TRUE(radial_blur_u8(src.view(), out.view(), {0, 0, kRows, kCols}, o, &error)) << error;
    return out;
  };
  const double matched = ssim_against(dir, ours(50), theirs, 0);
  std::cout << "Radial Blur SSIM against plug-in-mblur " << matched << "\n";
  constexpr double bar = 0.98;
  EXPECT_GE(matched, bar);
  // Twice the turn smears what GIMP keeps.
  EXPECT_LT(ssim_against(dir, ours(100), theirs, 0), bar);
}

}  // namespace
}  // namespace photodoc::fast
