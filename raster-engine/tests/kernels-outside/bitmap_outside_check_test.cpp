// Two-level kernels against outside references: the 50 % threshold against
// `convert -threshold 50%`, both Floyd–Steinberg rules (the Bitmap
// conversion's and the Dither filter's, 16.16 fixed point) against a short
// Python oracle written from the rules, and the Bayer patterns against
// `convert -ordered-dither` level by level.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "raster-engine/kernels/dither.h"
#include "raster-engine/modes/bitmap_conversion.h"
#include "raster-engine/tests/kernel_test_planes.h"
#include "raster-engine/tests/pnm_files.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace photodoc::fast {
namespace {

using photodoc::testing::Plane8T;
using photodoc::testing::PnmImage;

constexpr const char* kConvert = "/usr/bin/convert";
constexpr const char* kPython = "/usr/bin/python3";

// pixels() drops the spare samples at the row ends, giving the tightly packed rows that PnmImage
// holds.
PnmImage to_pnm(const Plane8T& plane) { return {plane.cols, plane.rows, 1, plane.pixels()}; }

// Expects one sample per pixel in packed rows; at() then places them by the plane's own wider
// stride.
Plane8T from_pnm(const PnmImage& image) {
  Plane8T plane(image.height, image.width);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) plane.at(y, x) = image.pixels[static_cast<std::size_t>(y * image.width + x)];
  return plane;
}

// A picture with smooth ramps and edges, as a grey plane.
Plane8T test_picture(int rows, int cols) {
  Plane8T p(rows, cols);
  p.fill([&](int y, int x) {
    // Needs at least two columns, or the division is by zero. With 128 columns, x = 64 gives 64 *
    // 255 / 127 = 128.
    const int ramp = x * 255 / (cols - 1);
    // Bands of 16 rows alternate: rows 0 to 15 hold a sawtooth that drops sharply where it wraps
    // past 255, rows 16 to 31 the smooth ramp, so error is carried through both slow changes and
    // hard edges.
    return static_cast<std::uint8_t>((y / 16) % 2 ? ramp : (x * 3 + y * 5) % 256);
  });
  return p;
}

TEST(BitmapOutsideCheck, fifty_percent_threshold_equals_imagemagick) {
  if (!std::filesystem::exists(kConvert)) GTEST_SKIP() << "ImageMagick's convert is not installed";
  korvi::testing::TempDir dir;
  Plane8T ramp(4, 256);
  // Each row holds every grey exactly once, shifted by 37 from the row above, so the cut is tested
  // at several column positions.
  ramp.fill([](int y, int x) { return static_cast<std::uint8_t>((x + 37 * y) % 256); });
  ASSERT_TRUE(photodoc::testing::write_pnm(dir / "in.pgm", to_pnm(ramp)));
  ASSERT_TRUE(korvi::testing::run_program(
      {kConvert, (dir / "in.pgm").string(), "-threshold", "50%", "-depth", "8", (dir / "out.pgm").string()}));
  const PnmImage theirs = photodoc::testing::read_pnm(dir / "out.pgm");
  Plane8T ours(4, 256);
  // The comparison is exact, which fixes the cut between 127 and 128: half of 255 is 127.5, so 127
  // turns black and 128 white.
  ASSERT_TRUE(bitmap_threshold50(ramp.ref(), ours.ref(), nullptr));
  EXPECT_EQ(ours.pixels(), theirs.pixels);
}

// The oracle: argv = input, output, rule ("bitmap" or "dither"), amount,
// serpentine (0/1), levels.
constexpr const char* kOracle = R"PY(
import sys, numpy as np
def read(p):
    d = open(p, 'rb').read().split(maxsplit=4)
    w, h = int(d[1]), int(d[2])
    return np.frombuffer(d[4], dtype=np.uint8)[:w*h].reshape(h, w).astype(np.int64)
def tdiv(a, b):
    return abs(a) // b * (1 if a >= 0 else -1)
src = read(sys.argv[1]); rule = sys.argv[3]; amount = int(sys.argv[4])
serp = sys.argv[5] == '1'; L = int(sys.argv[6])
h, w = src.shape; out = np.zeros((h, w), np.uint8)
if rule == 'bitmap':
    here = [0] * w
    for y in range(h):
        nxt = [0] * w; back = serp and y % 2 == 1; d = -1 if back else 1; prev = 0
        for i, x in enumerate(range(w - 1, -1, -1) if back else range(w)):
            v = int(src[y, x]) * 65536 + here[x] + (tdiv(7 * prev, 16) if i else 0)
            white = v > 8355839
            out[y, x] = 255 if white else 0
            e = min(max(v, 0), 0xFF0000) - (0xFF0000 if white else 0)
            if amount <= 99: e = tdiv(amount * e, 100)
            prev = e
            if y < h - 1:
                if 0 <= x - d < w: nxt[x - d] += tdiv(3 * e, 16)
                nxt[x] += tdiv(5 * e, 16)
                if 0 <= x + d < w: nxt[x + d] += tdiv(e, 16)
        here = nxt
else:
    taps = [(1, 0, 7), (-1, 1, 3), (0, 1, 5), (1, 1, 1)]
    err = [[0] * w for _ in range(3)]
    for y in range(h):
        back = serp and y % 2 == 1
        for x in (range(w - 1, -1, -1) if back else range(w)):
            e = min(max(err[0][x] + int(src[y, x]) * 65536, 0), 255 * 65536)
            g = (e + 32768) >> 16
            q = ((L - 1) * g + 127) // 255
            o = (q * 255 + (L - 1) // 2) // (L - 1)
            out[y, x] = o
            dd = (e - o * 65536) * amount
            if abs(dd) >= 100:
                dd = tdiv(dd, 100)
                for dx, dy, wt in taps:
                    tx = x - dx if back else x + dx
                    if 0 <= tx < w: err[dy][tx] += tdiv(wt * dd, 16)
        err = [err[1], err[2], [0] * w]
open(sys.argv[2], 'wb').write(b'P5\n%d %d\n255\n' % (w, h) + out.tobytes())
)PY";

TEST(BitmapOutsideCheck, floyd_steinberg_equals_the_python_oracle_of_the_fixed_point_rules) {
  if (!std::filesystem::exists(kPython)) GTEST_SKIP() << "Debian's python3 with numpy is not installed";
  korvi::testing::TempDir dir;
  const Plane8T picture = test_picture(96, 128);
  ASSERT_TRUE(photodoc::testing::write_pnm(dir / "in.pgm", to_pnm(picture)));
  // The cases reach the separate branches of the oracle: amount 100 passes the error on whole, 60
  // and 70 go through truncating division, and both scan orders appear. Five levels test the
  // quantiser beyond black and white: grey 100 gives q = (4 * 100 + 127) / 255 = 2 and the output
  // (2 * 255 + 2) / 4 = 128. The bitmap rule does not read `levels`.
  struct Case {
    const char* rule;
    int amount;
    bool serpentine;
    int levels;
  } cases[] = {{"bitmap", 100, true, 2}, {"bitmap", 60, false, 2}, {"dither", 100, true, 2},
               {"dither", 70, false, 2}, {"dither", 100, true, 5}};
  for (const Case& c : cases) {
    const auto out = dir / "oracle.pgm";
    // Without this, an oracle run that wrote nothing could be judged by the previous case's
    // picture.
    std::filesystem::remove(out);
    ASSERT_TRUE(korvi::testing::run_program({kPython, "-c", kOracle, (dir / "in.pgm").string(), out.string(), c.rule,
                                             std::to_string(c.amount), c.serpentine ? "1" : "0", std::to_string(c.levels)}))
        << "the oracle failed (numpy missing?)";
    const PnmImage oracle = photodoc::testing::read_pnm(out);
    // ref() and view() are not const, so each case works on its own copy of the const picture.
    Plane8T src = picture, ours(96, 128);
    if (std::string(c.rule) == "bitmap") {
      // Here a lone grey 200 turns white and leaves an error of -55 levels, of which 7/16, about
      // -24, goes to the next pixel. At amount 60 the error is first cut to -33, so about -14 is
      // passed on.
      ASSERT_TRUE(gray_to_bitmap(src.ref(), ours.ref(), DitherMethod::floyd_steinberg, c.amount, c.serpentine, nullptr));
    } else {
      // This rule rounds the clamped sum to a whole grey before choosing a level, whereas the
      // bitmap rule compares the unrounded fixed-point sum. The two branches therefore need
      // separate oracle code even at two levels.
      ASSERT_TRUE(dither_u8(src.view(), ours.view(), {0, 0, 96, 128}, DitherMethod::floyd_steinberg, c.levels, c.amount,
                            c.serpentine, nullptr));
    }
    // No tolerance is given: a single different rounding is carried into later pixels and can flip
    // samples far from its origin.
    EXPECT_EQ(ours.pixels(), oracle.pixels) << c.rule << " amount " << c.amount << " levels " << c.levels;
  }
}

TEST(BitmapOutsideCheck, floyd_steinberg_keeps_a_grey_ramp_mean_within_one_percent) {
  Plane8T ramp(64, 256), bits(64, 256), dithered(64, 256);
  // Every row runs from 0 to 255, so the mean is 127.5 and the one percent allowed below is about
  // 1.3 grey levels.
  ramp.fill([](int, int x) { return static_cast<std::uint8_t>(x); });
  ASSERT_TRUE(gray_to_bitmap(ramp.ref(), bits.ref(), DitherMethod::floyd_steinberg, 100, true, nullptr));
  // With two levels the output is only 0 or 255, so its mean measures the share of white, which
  // should be about half here.
  ASSERT_TRUE(dither_u8(ramp.view(), dithered.view(), {0, 0, 64, 256}, DitherMethod::floyd_steinberg, 2, 100, true, nullptr));
  const auto mean = [](const Plane8T& p) {
    double s = 0;
    for (std::uint8_t v : p.pixels()) s += v;
    return s / static_cast<double>(p.rows * p.cols);
  };
  // An exact match cannot be expected, because error aimed outside the plane is dropped at the
  // sides and the bottom.
  EXPECT_NEAR(mean(bits), mean(ramp), mean(ramp) * 0.01);
  EXPECT_NEAR(mean(dithered), mean(ramp), mean(ramp) * 0.01);
}

TEST(BitmapOutsideCheck, bayer_patterns_match_imagemagick_ordered_dither_level_counts) {
  if (!std::filesystem::exists(kConvert)) GTEST_SKIP() << "ImageMagick's convert is not installed";
  korvi::testing::TempDir dir;
  // Every grey as a 16 x 16 patch aligned to whole matrix tiles.
  Plane8T patches(256, 256);
  // The grey equals the patch number: patch 37 lies in patch row 2, column 5, and covers rows 32
  // to 47 and columns 80 to 95. Since 16 is a multiple of 2, 4 and 8, no patch cuts through a
  // matrix tile.
  patches.fill([](int y, int x) { return static_cast<std::uint8_t>((y / 16) * 16 + x / 16); });
  ASSERT_TRUE(photodoc::testing::write_pnm(dir / "in.pgm", to_pnm(patches)));
  struct Case {
    const char* map;
    DitherMethod method;
    int side, levels;
  } cases[] = {{"o2x2", DitherMethod::bayer2, 2, 2}, {"o4x4", DitherMethod::bayer4, 4, 2},
               {"o8x8", DitherMethod::bayer8, 8, 2}, {"o8x8,4", DitherMethod::bayer8, 8, 4}};
  for (const Case& c : cases) {
    const auto out = dir / "od.pgm";
    std::filesystem::remove(out);
    ASSERT_TRUE(korvi::testing::run_program(
        {kConvert, (dir / "in.pgm").string(), "-ordered-dither", c.map, "-depth", "8", out.string()}));
    const Plane8T theirs = from_pnm(photodoc::testing::read_pnm(out));
    // Stops before the loops below index a picture of another height.
    ASSERT_EQ(theirs.rows, 256);
    Plane8T ours(256, 256);
    ASSERT_TRUE(dither_u8(patches.view(), ours.view(), {0, 0, 256, 256}, c.method, c.levels, 100, false, nullptr));
    // The two threshold scales differ by less than one matrix step, so each
    // level's count in a patch may differ by at most one cell per tile.
    const int tiles = 256 / (c.side * c.side);
    // In a patch of 256 pixels the 2 x 2 matrix repeats 64 times, the 4 x 4 one 16 times and the 8
    // x 8 one 4 times; `tiles` is thus the pixel count that one shifted threshold can change.
    // These totals gather the same counts over all patches.
    long whole_ours[256] = {}, whole_theirs[256] = {};
    for (int patch = 0; patch < 256; ++patch) {
      int count_ours[256] = {}, count_theirs[256] = {};
      for (int y = patch / 16 * 16; y < patch / 16 * 16 + 16; ++y)
        for (int x = patch % 16 * 16; x < patch % 16 * 16 + 16; ++x) {
          ++count_ours[ours.at(y, x)];
          ++count_theirs[theirs.at(y, x)];
          ++whole_ours[ours.at(y, x)];
          ++whole_theirs[theirs.at(y, x)];
        }
      // Only counts are compared, not positions, so a matrix with the same thresholds in other
      // cells would also pass.
      for (int level = 0; level < 256; ++level)
        ASSERT_LE(std::abs(count_ours[level] - count_theirs[level]), tiles) << c.map << " grey " << patch << " level " << level;
    }
    // A stricter limit on the sum: four pixels in each of 256 patches could add up to 1024, but
    // only about 655 are allowed. A small deviation that always leans the same way is caught here
    // though every patch passes.
    if (c.side == 8) {
      for (int level = 0; level < 256; ++level)
        EXPECT_NEAR(whole_ours[level], whole_theirs[level], 65536 * 0.01) << c.map << " level " << level;
    }
  }
}

}  // namespace
}  // namespace photodoc::fast
