// The channel arithmetic against outside references: every blending
// operation, Calculations and Apply Image under a selection mask, against a
// short numpy oracle written from the rules at 8 and 16 bits; the kinds that
// ImageMagick composes against `convert -compose <kind> -composite`, and
// Blend against its blend with the percent.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "raster-engine/kernels/channel_calculations.h"
#include "raster-engine/tests/pnm_files.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace photodoc {
namespace {

using photodoc::testing::Pgm16Image;
using photodoc::testing::PnmImage;

constexpr const char* kConvert = "/usr/bin/convert";
constexpr const char* kPython = "/usr/bin/python3";
constexpr int kRows = 64, kCols = 256;

// Parameters every run uses: Add and Subtract scale and offset, Blend's
// percent, Apply Image's opacity; odd operations invert the source.
constexpr int kScale = 1250, kOffset = -20, kPercent = 37, kOpacity = 70;

// A fixed integer hash, so the planes are the same on every run. Unsigned arithmetic wraps by
// definition, which the multiplications rely on.
std::uint32_t mix(std::uint32_t v) {
  v ^= v >> 16;
  v *= 0x7feb352dU;
  v ^= v >> 15;
  v *= 0x846ca68bU;
  return v ^ (v >> 16);
}

// s1 walks every value along a row; s2 varies by row and column so that the
// pairs cover the plane; the mask is a soft-edged selection with holes.
struct Planes {
  // Samples are kept in 16 bits at both depths, with values up to 255 in the 8-bit case, so one
  // set of readers and comparisons serves both. The mask stays 8-bit because the kernels take it
  // that way at either depth.
  std::vector<std::uint16_t> s1, s2;
  std::vector<std::uint8_t> mask;
};

Planes make_planes(bool deep) {
  Planes p;
  for (int y = 0; y < kRows; ++y)
    for (int x = 0; x < kCols; ++x) {
      const std::uint32_t h = mix(static_cast<std::uint32_t>(y * kCols + x));
      if (deep) {
        // Multiplying by 257 spreads the column over the 16-bit range, and the added byte makes
        // the low bits matter: column 2 gives values from 514 to 769.
        p.s1.push_back(static_cast<std::uint16_t>(x * 257 + (h & 0xff)));
        // Uses the upper half of the hash, so this sample does not share the bits added to s1.
        p.s2.push_back(static_cast<std::uint16_t>(h >> 16));
      } else {
        p.s1.push_back(static_cast<std::uint16_t>(x));
        // Over the 64 rows y * 4 runs from 0 to 252 and the hash adds 0 to 3, so each s1 value
        // meets partners from the whole range; x * 7 shifts that series from column to column.
        p.s2.push_back(static_cast<std::uint16_t>((y * 4 + x * 7 + (h & 3)) % 256));
      }
      // Three zones: the first 32 columns are unselected and must keep the target unchanged,
      // columns above 200 are fully selected, and those between take varying partial values.
      p.mask.push_back(static_cast<std::uint8_t>(x < 32 ? 0 : x > 200 ? 255 : (x * 5 + y) % 256));
    }
  if (!deep) {
    // The ends of the range meet each other and themselves.
    p.s2[0] = 0;
    // Index 256 starts the second row, where s1 is 0 again. The four settings give the pairs (0,
    // 0), (255, 255), (0, 255) and (1, 0), which reach the zero divisor and full-white branches of
    // the dodge, burn and divide rules.
    p.s2[255] = 255;
    p.s2[256] = 255;
    p.s2[257] = 0;
  }
  return p;
}

// Returns void because the fatal gtest assertions need it. A failed assertion leaves only this
// function; the calling test goes on.
void write_plane(const std::filesystem::path& path, const std::vector<std::uint16_t>& v, bool deep) {
  if (deep) {
    ASSERT_TRUE(photodoc::testing::write_pgm16(path, Pgm16Image{kCols, kRows, v}));
  } else {
    // The narrowing loses nothing, since make_planes keeps 8-bit samples within 0 to 255.
    std::vector<std::uint8_t> bytes(v.begin(), v.end());
    ASSERT_TRUE(photodoc::testing::write_pnm(path, PnmImage{kCols, kRows, 1, bytes}));
  }
}

// Brings either depth back to 16-bit samples, so callers compare both through the same code.
std::vector<std::uint16_t> read_plane(const std::filesystem::path& path, bool deep) {
  if (deep) return photodoc::testing::read_pgm16(path).pixels;
  const PnmImage image = photodoc::testing::read_pnm(path);
  return {image.pixels.begin(), image.pixels.end()};
}

// argv: folder, depth (8 or 16). Reads a.pgm, b.pgm, m.pgm; writes
// calc_<op>.pgm and apply_<op>.pgm for every op.
constexpr const char* kOracle = R"PY(
import re, sys, numpy as np
folder, deep = sys.argv[1], sys.argv[2] == '16'
S, P, PCT, OPA = 1250, -20, 37, 70
def read(name):
    data = open(folder + '/' + name, 'rb').read()
    head = re.match(rb'P5\s+(\d+)\s+(\d+)\s+(\d+)\s', data)
    w, h, mx = int(head[1]), int(head[2]), int(head[3])
    body = data[head.end():]
    if mx == 65535: return np.frombuffer(body, dtype='>u2')[:w*h].astype(np.int64), w, h
    return np.frombuffer(body, dtype=np.uint8)[:w*h].astype(np.int64), w, h
def write(name, v, w, h):
    if deep: body = b'P5\n%d %d\n65535\n' % (w, h) + v.astype('>u2').tobytes()
    else: body = b'P5\n%d %d\n255\n' % (w, h) + v.astype(np.uint8).tobytes()
    open(folder + '/' + name, 'wb').write(body)
a, w, h = read('a.pgm'); b, _, _ = read('b.pgm'); m, _, _ = read('m.pgm')
if deep: m = m >> 8
MX = 65535 if deep else 255
f32 = np.float32
unit = f32(65537 / 2**32) if deep else f32(0.003921569)
def tdiv(x, d): return np.sign(x) * (np.abs(x) // d)
def dodge(x, y):
    with np.errstate(divide='ignore', invalid='ignore'):
        return np.where(x <= 0, f32(0), np.where(y >= 1, f32(1), np.minimum(x / (f32(1) - y), f32(1))))
def burn(x, y):
    with np.errstate(divide='ignore', invalid='ignore'):
        return np.where(x >= 1, f32(1), np.where(y <= 0, f32(0), f32(1) - np.minimum((f32(1) - x) / y, f32(1))))
def op(k, s1, s2):
    if k == 0:
        if deep:
            E = (PCT * 65535 + 50) // 100
            return np.minimum(65535, (E * s1 + 32767) // 65535 + ((65535 - E) * s2 + 32767) // 65535)
        p = (PCT * 255 + 50) // 100
        return np.minimum(255, (s1 * p + 127) // 255 + (s2 * (255 - p) + 127) // 255)
    if k in (1, 2):
        x = s1 + s2 if k == 1 else s1 - s2
        x = tdiv(x * 1000, S)
        return np.clip(x + P * (257 if deep else 1), 0, MX)
    mul = (lambda x, y: (x * y + 32767) // 65535) if deep else (lambda x, y: (x * y * 257 + 32639) >> 16)
    if k == 3: return mul(s1, s2)
    if k == 4: return np.maximum(s1, s2)
    if k == 5: return np.minimum(s1, s2)
    if k == 6: return np.abs(s1 - s2)
    if k == 7: return MX - mul(MX - s1, MX - s2)
    x = s1.astype(f32) * unit; y = s2.astype(f32) * unit; one = f32(1); two = f32(2)
    if k in (8, 10):
        base = x if k == 8 else y
        d = np.where(base <= f32(0.5), two * x * y, one - two * (one - x) * (one - y))
    elif k == 9:
        D = np.where(x <= f32(0.25), ((f32(16) * x - f32(12)) * x + f32(4)) * x, np.sqrt(x))
        d = np.where(y <= f32(0.5), x - x * (one - two * y) * (one - x), x + (two * y - one) * (D - x))
    elif k == 11: d = dodge(x, y)
    elif k == 12: d = burn(x, y)
    elif k == 13: d = x + y - one
    elif k == 14: d = x + two * y - one
    elif k == 15: d = np.where(y <= f32(0.5), burn(x, two * y), dodge(x, two * y - one))
    elif k == 16: d = np.where(y > f32(0.5), np.maximum(x, two * y - one), np.minimum(x, two * y))
    elif k == 17: d = np.where(x + y >= one, one, f32(0))
    elif k == 18: d = x + y - two * x * y
    else:
        with np.errstate(divide='ignore', invalid='ignore'):
            d = np.where(y <= 0, np.where(x <= 0, f32(0), one), np.minimum(x / y, one))
    return np.floor(np.clip(d, f32(0), one) * f32(MX) + f32(0.5)).astype(np.int64)
for k in range(20):
    write('calc_%d.pgm' % k, op(k, a, b), w, h)
    src = MX - b if k % 2 else b
    r = op(k, a, src)
    f = (OPA * m + 50) // 100
    write('apply_%d.pgm' % k, ((255 - f) * a + f * r + 127) // 255, w, h)
)PY";

// Integer rules must match exactly; the float rules may differ by one level
// where float evaluation order tips a rounding.
void expect_close(const std::vector<std::uint16_t>& ours, const std::vector<std::uint16_t>& theirs, int op,
                  int tolerance, const char* what) {
  // Must come before the loop, which indexes both vectors by the first one's size.
  ASSERT_EQ(ours.size(), theirs.size()) << what << " op " << op;
  int worst = 0;
  std::size_t differing = 0;
  for (std::size_t i = 0; i < ours.size(); ++i) {
    const int d = std::abs(int{ours[i]} - int{theirs[i]});
    worst = std::max(worst, d);
    // Counts the samples that differ at all, apart from how far, so that a small but widespread
    // deviation is seen too.
    differing += d != 0 ? 1 : 0;
  }
  EXPECT_LE(worst, tolerance) << what << " op " << op;
  // For the 16384 samples used here at most 32 may differ. This rejects a rule that is off by one
  // level across the plane, which the tolerance alone would let pass.
  EXPECT_LE(differing, ours.size() / 500) << what << " op " << op;
}

TEST(ChannelCalculationsOutsideCheck, every_operation_equals_the_numpy_oracle_at_both_depths_under_a_mask) {
  if (!std::filesystem::exists(kPython)) GTEST_SKIP() << "Debian's python3 with numpy is not installed";
  for (bool deep : {false, true}) {
    korvi::testing::TempDir dir;
    const Planes p = make_planes(deep);
    std::vector<std::uint16_t> mask16(p.mask.begin(), p.mask.end());
    // Widens the mask so all three files have the same depth. The oracle shifts it back by 8 bits
    // without loss: 200 becomes 51400, and 51400 >> 8 is 200.
    if (deep)
      for (std::uint16_t& v : mask16) v = static_cast<std::uint16_t>(v * 257);
    write_plane(dir / "a.pgm", p.s1, deep);
    write_plane(dir / "b.pgm", p.s2, deep);
    write_plane(dir / "m.pgm", mask16, deep);
    // One run writes the results of every operation into the folder, so the loop below only reads
    // files.
    ASSERT_TRUE(korvi::testing::run_program({kPython, "-c", kOracle, dir.path().string(), deep ? "16" : "8"}))
        << "the oracle failed (numpy missing?)";
    const std::size_t n = p.s1.size();
    std::vector<std::uint8_t> a8(p.s1.begin(), p.s1.end()), b8(p.s2.begin(), p.s2.end());
    // The oracle writes operations 0 to 19. A higher last operation needs a rule and a longer
    // range there as well, or its files will be absent.
    for (int op = 0; op <= kCalculationsLastOp; ++op) {
      // Operations below 8 use integer arithmetic in the oracle and must match exactly; from 8 on
      // it computes in 32-bit floats.
      const int tolerance = op >= 8 ? 1 : 0;
      // `applied` starts as a copy of Source 1 because Apply Image changes its target in place,
      // while Calculations fills a separate output.
      std::vector<std::uint16_t> calc, applied = p.s1;
      std::string error;
      // Must follow the oracle's own `k % 2` choice. It affects Apply Image only; Calculations
      // takes both sources as they are.
      const bool invert = op % 2 == 1;
      if (deep) {
        // The oracle repeats the scale, offset, percent and opacity as literals, so both places
        // must change together. For Add at 8 bits, 100 + 150 = 250 is scaled to 200 and offset to
        // 180. At 16 bits the offset is multiplied by 257, so -20 becomes -5140.
        ASSERT_TRUE(calculations_binary16(op, p.s1.data(), p.s2.data(), n, kScale, kOffset, kPercent, calc, &error));
        ASSERT_TRUE(apply_image_planes16(op, p.s2.data(), invert, applied.data(), n, kScale, kOffset, kPercent,
                                         kOpacity, p.mask.data(), &error));
      } else {
        std::vector<std::uint8_t> c8, t8 = a8;
        ASSERT_TRUE(calculations_binary(op, a8.data(), b8.data(), n, kScale, kOffset, kPercent, c8, &error));
        // The mask and opacity combine first: a full mask at 70 percent gives the weight (70 * 255
        // + 50) / 100 = 179. A target of 100 and a result of 200 then blend to (76 * 100 + 179 *
        // 200 + 127) / 255 = 170. Under a zero mask the weight is 0 and the target comes back
        // exactly.
        ASSERT_TRUE(apply_image_planes(op, b8.data(), invert, t8.data(), n, kScale, kOffset, kPercent, kOpacity,
                                       p.mask.data(), &error));
        calc.assign(c8.begin(), c8.end());
        applied.assign(t8.begin(), t8.end());
      }
      const std::string suffix = std::to_string(op) + ".pgm";
      expect_close(calc, read_plane(dir / ("calc_" + suffix), deep), op, tolerance, deep ? "calc16" : "calc8");
      expect_close(applied, read_plane(dir / ("apply_" + suffix), deep), op, tolerance, deep ? "apply16" : "apply8");
    }
  }
}

// ImageMagick's name of each operation it composes the same way; the
// destination (first image) is Source 1.
struct ComposeCase {
  // The kernel's operation number, which also selects the exception for the dodges in the test
  // below.
  int op;
  const char* compose;
};
// Covers operations 3 to 18. Blend has its own test because it needs a percent, and 1, 2 and 19
// are checked by the numpy oracle alone.
constexpr ComposeCase kComposeCases[] = {
    {3, "Multiply"},     {7, "Screen"},      {8, "Overlay"},     {9, "SoftLight"},    {10, "HardLight"},
    {11, "ColorDodge"},  {12, "ColorBurn"},  {13, "LinearBurn"}, {14, "LinearLight"}, {15, "VividLight"},
    {16, "PinLight"},    {17, "HardMix"},    {18, "Exclusion"},  {6, "Difference"},   {4, "Lighten"},
    {5, "Darken"},
};

TEST(ChannelCalculationsOutsideCheck, composed_kinds_equal_imagemagick_within_one_level) {
  if (!std::filesystem::exists(kConvert)) GTEST_SKIP() << "ImageMagick's convert is not installed";
  for (bool deep : {false, true}) {
    korvi::testing::TempDir dir;
    const Planes p = make_planes(deep);
    write_plane(dir / "a.pgm", p.s1, deep);
    write_plane(dir / "b.pgm", p.s2, deep);
    const std::size_t n = p.s1.size();
    std::vector<std::uint8_t> a8(p.s1.begin(), p.s1.end()), b8(p.s2.begin(), p.s2.end());
    for (const ComposeCase& c : kComposeCases) {
      const auto out = dir / "out.pgm";
      // Every case writes to the same name, so an old result must not survive to be compared with
      // the next operation.
      std::filesystem::remove(out);
      ASSERT_TRUE(korvi::testing::run_program({kConvert, (dir / "a.pgm").string(), (dir / "b.pgm").string(),
                                               "-compose", c.compose, "-composite", "-depth", deep ? "16" : "8",
                                               out.string()}))
          << c.compose;
      std::vector<std::uint16_t> ours;
      if (deep) {
        // Scale 1000 with offset 0 changes nothing, and the listed operations do not use the
        // percent, so this compares the bare composition rule.
        ASSERT_TRUE(calculations_binary16(c.op, p.s1.data(), p.s2.data(), n, 1000, 0, 50, ours, nullptr));
      } else {
        std::vector<std::uint8_t> o8;
        ASSERT_TRUE(calculations_binary(c.op, a8.data(), b8.data(), n, 1000, 0, 50, o8, nullptr));
        ours.assign(o8.begin(), o8.end());
      }
      const std::vector<std::uint16_t> theirs = read_plane(out, deep);
      // Protects the loop below, which reads both results up to `n`.
      ASSERT_EQ(theirs.size(), ours.size()) << c.compose;
      const int top = deep ? 65535 : 255;
      // Only the largest difference is judged here, with no limit on how many samples differ,
      // because the two programs may round differently over whole areas.
      int worst = 0;
      for (std::size_t i = 0; i < n; ++i) {
        // Black under a white source: our dodges keep black, ImageMagick's
        // give white; the one pair where the rules part.
        if ((c.op == 11 || c.op == 15) && p.s1[i] == 0 && p.s2[i] == top) continue;
        worst = std::max(worst, std::abs(int{ours[i]} - int{theirs[i]}));
      }
      EXPECT_LE(worst, 1) << c.compose << (deep ? " at 16 bits" : " at 8 bits");
    }
  }
}

TEST(ChannelCalculationsOutsideCheck, blend_equals_imagemagick_blend_with_the_percent) {
  if (!std::filesystem::exists(kConvert)) GTEST_SKIP() << "ImageMagick's convert is not installed";
  korvi::testing::TempDir dir;
  const Planes p = make_planes(false);
  write_plane(dir / "a.pgm", p.s1, false);
  write_plane(dir / "b.pgm", p.s2, false);
  std::vector<std::uint8_t> a8(p.s1.begin(), p.s1.end()), b8(p.s2.begin(), p.s2.end());
  // The percents become weights out of 255 by rounding: 1 gives 3, 37 gives 94, 50 gives 128 and
  // 99 gives 252. Values near both ends show whether the two sources are weighted the right way
  // round.
  for (int percent : {1, 37, 50, 99}) {
    const auto out = dir / "out.pgm";
    std::filesystem::remove(out);
    // ImageMagick weighs the source image (the second) by the percent and
    // rounds once; our weight is quantised to 1/255 and each half rounds.
    ASSERT_TRUE(korvi::testing::run_program({kConvert, (dir / "b.pgm").string(), (dir / "a.pgm").string(), "-compose",
                                             "blend", "-define", "compose:args=" + std::to_string(percent),
                                             "-composite", "-depth", "8", out.string()}));
    std::vector<std::uint8_t> ours;
    // At 37 percent, samples 200 and 100 give (94 * 200 + 127) / 255 = 74 and (161 * 100 + 127) /
    // 255 = 63, together 137, the same as the exact blend.
    ASSERT_TRUE(calculations_binary(0, a8.data(), b8.data(), a8.size(), 1000, 0, percent, ours, nullptr));
    const PnmImage theirs = photodoc::testing::read_pnm(out);
    ASSERT_EQ(theirs.pixels.size(), ours.size());
    int worst = 0;
    for (std::size_t i = 0; i < ours.size(); ++i) worst = std::max(worst, std::abs(int{ours[i]} - int{theirs.pixels[i]}));
    // The allowance is the sum of the roundings: up to half a level from the quantised weight,
    // half from each of our two terms and half from the reference's own result.
    EXPECT_LE(worst, 2) << "percent " << percent;
  }
}

}  // namespace
}  // namespace photodoc
