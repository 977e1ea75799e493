// Motion Blur, Box Blur, Average, Local Contrast, Surface Blur, Solarize and
// Emboss against outside references: OpenCV (box and line blurs with
// replicated borders, CLAHE, the bilateral filter), numpy oracles written
// from the filters' rules (the digital line, the mean, the direct bilateral
// sums, the clipped tile tables), ImageMagick (-fx, -morphology) and libvips
// (hist_local, a sanity peer).

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <string>

#include "raster-engine/kernels/box_blur.h"
#include "raster-engine/kernels/clahe.h"
#include "raster-engine/kernels/motion_blur.h"
#include "raster-engine/kernels/stylize.h"
#include "raster-engine/filters/surface_blur.h"
#include "raster-engine/tests/kernel_test_planes.h"
#include "raster-engine/tests/pnm_files.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace photodoc::fast {
namespace {

using photodoc::testing::Plane8T;
using photodoc::testing::PnmImage;

// A fixed path, not a search of PATH, so that the system's interpreter is used, the one the skip
// message in SetUp asks for.
constexpr const char* kPython = "/usr/bin/python3";
constexpr const char* kConvert = "/usr/bin/convert";
constexpr int kSide = 256;
// Local Contrast is checked on a larger picture, so that its tiles hold as
// many samples as a photograph's do.
constexpr int kPhotoRows = 768, kPhotoCols = 1024;

// Smooth shading, hard edges, a ramp and grain, like a small photograph;
// `scale` stretches the shapes over a larger picture.
Plane8T picture(int rows = kSide, int cols = kSide, double scale = 1) {
  // The shapes are computed in coordinates divided by scale, but the grain takes the unscaled
  // ones, so it stays one pixel fine on the larger picture. Later shapes overwrite earlier ones:
  // the bright rectangle holds 230 - 0.3 * y, which is 200 at y = 100, and the dark disc of radius
  // 30 around x = 60, y = 190 is flat at 25. The grain then adds -6 to +6 to all of it.
  Plane8T p(rows, cols);
  p.fill([scale](int yy, int xx) {
    const double y = yy / scale, x = xx / scale;
    double v = 110 + 60 * std::sin(x * 0.045) * std::cos(y * 0.03) + 0.2 * x;
    if (y > 60 && y < 140 && x > 90 && x < 180) v = 230 - 0.3 * y;
    if ((x - 60) * (x - 60) + (y - 190) * (y - 190) < 900) v = 25;
    v += (photodoc::testing::busy_sample(yy, xx, 21) % 13) - 6;
    return static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0));
  });
  return p;
}

// Writes the shortest text that reads back as the same double, such as 3.5, 8 or -65. The result
// goes into script arguments and also into file names that the script builds with %g, so the two
// forms must agree. They do for the short values used here; %g keeps six significant digits, so a
// case with more would look for a file under another name.
std::string number(double v) {
  char text[32];
  return {text, std::to_chars(text, text + sizeof text, v).ptr};
}

constexpr int kBoxRadii[] = {1, 4, 60};
struct MotionCase {
  double angle;
  int distance;
};
// The reference turns a distance into a half length along the line's main axis, floor(max(|cos|,
// |sin|) * distance / 2 + 0.5), and averages 2 * half + 1 samples. At 0 degrees a distance of 9
// gives half 5 and 11 samples; at 30 degrees a distance of 40 gives floor(17.32 + 0.5) = 17 and 35
// samples. The steep angles -65 and 300 step along y instead of x.
constexpr MotionCase kMotion[] = {{0, 9}, {90, 30}, {180, 4}, {30, 40}, {-65, 17}, {45, 120}, {300, 7}};
struct SurfaceCase {
  int radius, threshold;
};
// The direct sums read from a copy of the picture padded by 20 pixels, so a radius in this list
// must not pass 20 unless pad in the script grows with it.
constexpr SurfaceCase kDirectSurface[] = {{2, 15}, {6, 40}, {15, 25}};
// These larger radii are compared with OpenCV's bilateral filter by PSNR, not with the direct
// sums.
constexpr SurfaceCase kGridSurface[] = {{16, 25}, {40, 60}};
// Bins are clipped and the excess spread over the bins with room, never
// past the limit (as in Zuiderveld's CLAHE), where OpenCV adds an equal share
// to every bin: with low limits that moves the tables further apart.
struct ClaheCase {
  // The count applies to both axes: 8 tiles cut the 1024 x 768 picture into 64 tiles of 128 x 96
  // samples.
  int tiles;
  // The limit of a histogram bin as a multiple of the mean bin count. A tile of 128 x 96 = 12288
  // samples has a mean of 48 per bin, so clip 4 cuts bins at 192.
  double clip;
  double mean;  // the largest mean difference allowed, in levels
};
constexpr ClaheCase kClahe[] = {{4, 3.5, 3}, {8, 4, 3}, {16, 3, 3}, {8, 2, 5}, {8, 1.2, 7}};

// argv: input PGM, output folder, box radii, motion cases (angle:distance),
// direct surface cases (radius:threshold), grid surface cases, CLAHE cases
// (tiles:clip) for the second picture. Writes one PGM per reference.
constexpr const char* kReference = R"PY(
import sys, math, numpy as np, cv2
def read(p):
    d = open(p, 'rb').read().split(maxsplit=4)
    w, h = int(d[1]), int(d[2])
    return np.frombuffer(d[4], dtype=np.uint8)[:w*h].reshape(h, w)
def write(name, a):
    a = np.clip(a, 0, 255).astype(np.uint8)
    open(sys.argv[2] + '/' + name + '.pgm', 'wb').write(b'P5\n%d %d\n255\n' % (a.shape[1], a.shape[0]) + a.tobytes())
def pairs(arg):
    return [tuple(float(v) for v in p.split(':')) for p in arg.split(';')]
src = read(sys.argv[1]); f = src.astype(np.float64); c = src.astype(np.int64)
H, W = src.shape
n = H * W
write('average', np.full_like(src, (int(c.sum()) + n // 2) // n))
for r in [int(v) for v in sys.argv[3].split(',')]:
    k = 2 * r + 1
    write('box_%d' % r, np.floor(cv2.blur(f, (k, k), borderType=cv2.BORDER_REPLICATE) + 0.5))
ys, xs = np.mgrid[0:H, 0:W]
for angle, distance in pairs(sys.argv[4]):
    t = angle * math.pi / 180; s, co = math.sin(t), math.cos(t)
    major_x = abs(co) >= abs(s)
    slope = s / co if major_x else co / s
    if not math.isfinite(slope): slope = 0.0
    slope = min(max(slope, -1.0), 1.0)
    half = max(0, int(math.floor(max(abs(co), abs(s)) * distance * 0.5 + 0.5)))
    off = lambda m: np.where(slope * m >= 0, np.floor(np.abs(slope * m) + 0.5), -np.floor(np.abs(slope * m) + 0.5)).astype(np.int64)
    major, minor = (xs, ys) if major_x else (ys, xs)
    k = minor - off(major)
    total = np.zeros((H, W), np.int64)
    for d in range(-half, half + 1):
        m = major + d; u = k + off(m)
        row, col = (u, m) if major_x else (m, u)
        total += c[np.clip(row, 0, H - 1), np.clip(col, 0, W - 1)]
    write('motion_line_%g_%d' % (angle, distance), (total + half) // (2 * half + 1))
    if angle in (0.0, 90.0, 180.0):
        size = (2 * half + 1, 1) if major_x else (1, 2 * half + 1)
        write('motion_cv_%g_%d' % (angle, distance), np.floor(cv2.blur(f, size, borderType=cv2.BORDER_REPLICATE) + 0.5))
pad = 20
P = np.pad(f, pad, mode='edge')
for r, t in pairs(sys.argv[5]):
    r = int(r); ss = r * 0.5; sr2 = (t / math.sqrt(6)) ** 2
    num = np.zeros((H, W)); den = np.zeros((H, W))
    for dy in range(-r, r + 1):
        for dx in range(-r, r + 1):
            v = P[pad + dy:pad + dy + H, pad + dx:pad + dx + W]
            w = math.exp(-(dy * dy + dx * dx) * 0.5 / (ss * ss)) * np.exp(-0.5 * (v - f) ** 2 / sr2)
            num += w * v; den += w
    write('surface_%d_%d' % (r, t), np.floor(num / den + 0.5))
for r, t in pairs(sys.argv[6]):
    r = int(r)
    write('bilateral_%d_%d' % (r, t), cv2.bilateralFilter(src, 2 * r + 1, t / math.sqrt(6), r * 0.5, borderType=cv2.BORDER_REPLICATE))
# Tile tables from clipped histograms in 1/256 units, the excess spread over
# the bins with room and never past the limit; then the fixed-point
# bilinear blend between the four nearest tile centres.
def clahe(src, tiles, clip):
    H, W = src.shape
    tx, ty = max(1, min(W // 4, tiles)), max(1, min(H // 4, tiles))
    bx = [k * W // tx for k in range(tx + 1)]; by = [k * H // ty for k in range(ty + 1)]
    T = np.zeros((ty, tx, 256), np.int64)
    for r in range(ty):
        for c in range(tx):
            t = src[by[r]:by[r + 1], bx[c]:bx[c + 1]]
            n = 256 * t.size
            h = [int(v) * 256 for v in np.bincount(t.ravel(), minlength=256)]
            lim = int(min(n, math.floor(max(clip * n / 256, 1))))
            excess = sum(max(0, v - lim) for v in h)
            if lim < n and excess > 0:
                h = [min(v, lim) for v in h]
                rest = 0
                for v in range(256):
                    offer = (v + 1) * excess // 256 - v * excess // 256
                    take = min(offer, max(0, lim - h[v])); h[v] += take; rest += offer - take
                for _ in range(8):
                    if rest <= 0: break
                    room_all = sum(max(0, lim - v) for v in h)
                    if room_all == 0: break
                    share = min(room_all, rest); seen = given = 0
                    for v in range(256):
                        if given >= share: break
                        room = max(0, lim - h[v])
                        if room == 0: continue
                        g = min((seen + room) * share // room_all - given, room); h[v] += g; given += g; seen += room
                    if given == 0: break
                    rest -= given
            C = np.cumsum(np.array(h, np.int64)); F = int(C[-1])
            T[r, c] = np.minimum(255, (C * 510 + F) // (2 * F))
    def axis(bounds, n):
        centres = [(bounds[k] + bounds[k + 1] - 1) // 2 for k in range(len(bounds) - 1)]
        p = np.arange(n); cs = np.array(centres)
        k = np.clip(np.searchsorted(cs, p, side='right') - 1, 0, len(cs) - 1)
        k1 = np.minimum(k + 1, len(cs) - 1)
        inside = (p > cs[0]) & (p < cs[-1])
        d = np.where(inside, cs[k1] - cs[k], 1)
        wgt = np.where(inside, ((p - cs[k]) * 256 + d // 2) // d, 0)
        k = np.where(p >= cs[-1], len(cs) - 1, k); k1 = np.where(inside, k1, k)
        return k, k1, wgt
    r0, r1, dy = axis(by, H); c0, c1, dx = axis(bx, W)
    s = src.astype(np.int64)
    R0, R1, DY = r0[:, None], r1[:, None], dy[:, None]
    C0, C1, DX = c0[None, :], c1[None, :], dx[None, :]
    e = (((256 - DX) * T[R1, C0, s] + DX * T[R1, C1, s]) * DY + ((256 - DX) * T[R0, C0, s] + DX * T[R0, C1, s]) * (256 - DY) + 32768) >> 16
    return np.clip(e, 0, 255)
photo = read(sys.argv[8])
for tiles, clip in pairs(sys.argv[7]):
    write('clahe_%d_%g' % (tiles, clip), cv2.createCLAHE(clipLimit=clip, tileGridSize=(int(tiles), int(tiles))).apply(photo))
    write('clahe_oracle_%d_%g' % (tiles, clip), clahe(photo, int(tiles), clip))
)PY";

// Writes the two pictures, has the Python script compute the references into the temporary folder,
// and lets the tests fetch them by name. googletest builds a new fixture for each test, so the
// script runs again, with all the cases, for each test of this class.
class ClassicFiltersOutsideCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    // The import is tried as well as the path, since an interpreter without cv2 or numpy is as
    // little use as none. A skip in SetUp also keeps the test body from running.
    if (!std::filesystem::exists(kPython) || !korvi::testing::run_program({kPython, "-c", "import cv2, numpy"}))
      GTEST_SKIP() << "Debian's python3 with OpenCV (python3-opencv) is not installed";
    ASSERT_TRUE(photodoc::testing::write_pnm(dir / "in.pgm", {kSide, kSide, 1, source.pixels()}));
    // The image takes its width first, while Plane8T takes its rows first; on this picture, unlike
    // the square one, swapping them would matter.
    ASSERT_TRUE(photodoc::testing::write_pnm(dir / "photo.pgm", {kPhotoCols, kPhotoRows, 1, photo.pixels()}));
    std::string radii, motion, direct, grid, clahe;
    // Puts the separator only between items. A trailing one would make the script's split return
    // an empty item, which does not convert to a number.
    auto add = [](std::string& to, const std::string& item, char sep) { to += (to.empty() ? "" : std::string(1, sep)) + item; };
    for (int r : kBoxRadii) add(radii, std::to_string(r), ',');
    for (const MotionCase& m : kMotion) add(motion, number(m.angle) + ":" + std::to_string(m.distance), ';');
    for (const SurfaceCase& s : kDirectSurface) add(direct, std::to_string(s.radius) + ":" + std::to_string(s.threshold), ';');
    for (const SurfaceCase& s : kGridSurface) add(grid, std::to_string(s.radius) + ":" + std::to_string(s.threshold), ';');
    for (const ClaheCase& c : kClahe) add(clahe, std::to_string(c.tiles) + ":" + number(c.clip), ';');
    std::string why;
    // With -c, Python puts "-c" in sys.argv[0], so the input picture is argv[1] and the photo
    // argv[8]. The order here has to match the indexes used in the script.
    ASSERT_TRUE(korvi::testing::run_program(
        {kPython, "-c", kReference, (dir / "in.pgm").string(), dir.path().string(), radii, motion, direct, grid, clahe,
         (dir / "photo.pgm").string()},
        {}, &why))
        << why;
  }

  std::vector<std::uint8_t> reference(const std::string& name) const {
    return photodoc::testing::read_pnm(dir / (name + ".pgm")).pixels;
  }

  // Runs a kernel over the whole of the small picture and returns its output. A kernel that
  // reports failure fails the test but does not stop it, so the comparison after it still runs.
  std::vector<std::uint8_t> ours(const std::function<bool(const View8&, const View8&, const IRect&)>& kernel) {
    Plane8T out(kSide, kSide);
    EXPECT_TRUE(kernel(source.view(), out.view(), {0, 0, kSide, kSide}));
    return out.pixels();
  }

  korvi::testing::TempDir dir;
  Plane8T source = picture();
  // Scale 3.5 maps 1024 columns to about 292 shape units, so the disc of radius 30 becomes one of
  // 105 pixels and the picture keeps its layout.
  Plane8T photo = picture(kPhotoRows, kPhotoCols, 3.5);
};

struct Difference {
  int worst = 0;
  double mean = 0;
  double psnr = 0;
};

// Differences are in sample levels. Inputs that are empty or of unequal size return 999 for both
// errors and a PSNR of 0, which fails the limits set by the callers instead of passing as a match.
Difference compare(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  Difference d;
  if (a.size() != b.size() || a.empty()) return {999, 999, 0};
  double sum = 0, squares = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const int e = std::abs(a[i] - b[i]);
    d.worst = std::max(d.worst, e);
    sum += e;
    squares += e * e;
  }
  d.mean = sum / static_cast<double>(a.size());
  // Equal pictures would divide by zero, so they get a fixed 99 dB. Otherwise this is the usual
  // ratio against the peak of 255: a mean squared error of 65.025 gives 10 * log10(1000) = 30 dB.
  d.psnr = squares == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / (squares / static_cast<double>(a.size())));
  return d;
}

TEST_F(ClassicFiltersOutsideCheck, box_blur_equals_opencv_blur_and_average_the_rounded_mean) {
  // Exact equality is fair because no rounding tie can occur. The window has (2 * r + 1) squared
  // samples, an odd number, so a mean of whole samples cannot end in exactly one half: radius 1
  // divides by 9, radius 60 by 14641.
  for (int r : kBoxRadii)
    EXPECT_EQ(ours([r](auto& s, auto& d, auto& rect) { return box_blur_u8(s, d, rect, r, nullptr); }),
              reference("box_" + std::to_string(r)))
        << "radius " << r;
  // The reference adds half the sample count before its whole-number division, so it rounds to
  // nearest where a plain division would round down.
  EXPECT_EQ(ours([](auto& s, auto& d, auto& rect) { return average_u8(s, d, rect, nullptr); }), reference("average"));
}

TEST_F(ClassicFiltersOutsideCheck, motion_blur_equals_the_line_box_and_the_digital_line_oracle) {
  for (const MotionCase& m : kMotion) {
    const std::vector<std::uint8_t> mine =
        ours([m](auto& s, auto& d, auto& rect) { return motion_blur_u8(s, d, rect, m.angle, m.distance, nullptr); });
    // Must come out the same as the name the script gives the file, angle first and then distance.
    const std::string name = number(m.angle) + "_" + std::to_string(m.distance);
    EXPECT_EQ(mine, reference("motion_line_" + name)) << name;
    // A box filter can follow a line only along a row or a column, so the script writes an OpenCV
    // reference for these three angles and no others.
    if (m.angle == 0 || m.angle == 90 || m.angle == 180) {
      EXPECT_EQ(mine, reference("motion_cv_" + name)) << name;
    }
  }
}

TEST_F(ClassicFiltersOutsideCheck, surface_blur_is_within_a_level_of_the_direct_sums_and_close_to_opencv_above) {
  // Here the reference sums the weights over the full square window in double precision. One level
  // of difference is allowed, so the kernel need not reproduce the sums bit for bit.
  for (const SurfaceCase& s : kDirectSurface) {
    const Difference d = compare(
        ours([s](auto& src, auto& dst, auto& rect) { return surface_blur_u8(src, dst, rect, s.radius, s.threshold, nullptr); }),
        reference("surface_" + std::to_string(s.radius) + "_" + std::to_string(s.threshold)));
    EXPECT_LE(d.worst, 1) << "radius " << s.radius;
  }
  // The script gives OpenCV the same weights in its own terms: radius 16 with threshold 25 becomes
  // a diameter of 33, a spatial sigma of 8 and a value sigma of 25 / sqrt(6), about 10.2.
  // Agreement is judged over the whole picture, so a few samples may be further off.
  for (const SurfaceCase& s : kGridSurface) {
    const Difference d = compare(
        ours([s](auto& src, auto& dst, auto& rect) { return surface_blur_u8(src, dst, rect, s.radius, s.threshold, nullptr); }),
        reference("bilateral_" + std::to_string(s.radius) + "_" + std::to_string(s.threshold)));
    std::printf("Surface Blur radius %d, threshold %d against cv2.bilateralFilter: PSNR %.1f dB, mean %.2f levels\n",
                s.radius, s.threshold, d.psnr, d.mean);
    // 30 dB corresponds to a root mean square error of about 8 levels.
    EXPECT_GE(d.psnr, 30) << "radius " << s.radius;
  }
}

TEST_F(ClassicFiltersOutsideCheck, local_contrast_equals_its_oracle_and_stays_near_opencv_clahe) {
  for (const ClaheCase& c : kClahe) {
    // ours() works on the small square picture, so the photo needs an output plane of its own
    // size.
    Plane8T out(kPhotoRows, kPhotoCols);
    ASSERT_TRUE(clahe_u8(photo.view(), out.view(), {0, 0, kPhotoRows, kPhotoCols}, c.tiles, c.clip, 100, nullptr));
    const Difference d = compare(
        out.pixels(),
        reference("clahe_" + std::to_string(c.tiles) + "_" + number(c.clip)));
    std::printf("Local Contrast %d tiles, clip %g against cv2 CLAHE: mean %.2f, worst %d levels\n", c.tiles, c.clip,
                d.mean, d.worst);
    // The oracle follows the same whole-number steps, from clipping to the blend between tiles, so
    // equality is required here. OpenCV spreads the excess differently and is held only to the
    // mean allowed for the case.
    EXPECT_EQ(out.pixels(), reference("clahe_oracle_" + std::to_string(c.tiles) + "_" + number(c.clip)));
    EXPECT_LE(d.mean, c.mean) << c.tiles << " tiles, clip " << c.clip;
  }
}

// libvips equalises a sliding window instead of interpolating tile tables:
// only a sanity peer. Both must raise local contrast by similar amounts.
TEST(ClassicFiltersOutsideCheckVips, local_contrast_and_vips_hist_local_raise_local_contrast_alike) {
  if (!korvi::testing::program_on_path("vips")) GTEST_SKIP() << "libvips' vips is not installed";
  korvi::testing::TempDir dir;
  Plane8T source = picture(), out(kSide, kSide);
  ASSERT_TRUE(photodoc::testing::write_pnm(dir / "in.pgm", {kSide, kSide, 1, source.pixels()}));
  ASSERT_TRUE(korvi::testing::run_program({"vips", "hist_local", (dir / "in.pgm").string(), (dir / "vips.pgm").string(),
                                           "32", "32", "--max-slope", "2"}));
  // The settings are matched to the vips call above: 8 tiles across 256 samples are 32 wide, the
  // size of its window, and the clip of 2 equals its maximum slope.
  ASSERT_TRUE(clahe_u8(source.view(), out.view(), {0, 0, kSide, kSide}, 8, 2, 100, nullptr));
  const std::vector<std::uint8_t> theirs = photodoc::testing::read_pnm(dir / "vips.pgm").pixels;
  // Must hold before local() runs on the vips picture, because local() indexes a full kSide by
  // kSide array without checking the size.
  ASSERT_EQ(theirs.size(), out.pixels().size());
  // Local contrast: the mean absolute difference between horizontal neighbours.
  auto local = [](const std::vector<std::uint8_t>& p) {
    double sum = 0;
    for (int y = 0; y < kSide; ++y)
      for (int x = 1; x < kSide; ++x) sum += std::abs(p[static_cast<std::size_t>(y * kSide + x)] - p[static_cast<std::size_t>(y * kSide + x - 1)]);
    // Each row has one neighbour pair fewer than samples, so the sum covers 256 * 255 = 65280
    // pairs.
    return sum / (kSide * (kSide - 1));
  };
  const double before = local(source.pixels()), mine = local(out.pixels()), vips = local(theirs);
  const Difference d = compare(out.pixels(), theirs);
  std::printf("local contrast: source %.2f, Korvi %.2f, vips hist_local %.2f; mean difference %.1f levels\n", before,
              mine, vips, d.mean);
  // Direction is the real test: both results must have more contrast than the source. The limit on
  // the mean difference is loose because the two methods are not meant to agree sample by sample.
  EXPECT_GT(mine, before);
  EXPECT_GT(vips, before);
  EXPECT_LT(d.mean, 30);
}

TEST(ClassicFiltersOutsideCheckMagick, solarize_and_emboss_match_imagemagick) {
  if (!std::filesystem::exists(kConvert)) GTEST_SKIP() << "ImageMagick's convert is not installed";
  korvi::testing::TempDir dir;
  Plane8T source = picture();
  const std::string in = (dir / "in.pgm").string();
  ASSERT_TRUE(photodoc::testing::write_pnm(in, {kSide, kSide, 1, source.pixels()}));
  // In -fx, u runs from 0 to 1, so for a sample s the formula gives |255 - 2 * s|: 0 and 255 both
  // become 255, 127 and 128 both become 1. These are whole levels, so the comparison below can ask
  // for equality.
  ASSERT_TRUE(korvi::testing::run_program({kConvert, in, "-fx", "abs(1-2*u)", (dir / "solarize.pgm").string()}));
  // Correlate applies the kernel without flipping it, so the result is the left neighbour minus
  // the right one. The bias lifts it by half the range, which makes flat areas mid grey and leaves
  // room for negative differences.
  ASSERT_TRUE(korvi::testing::run_program({kConvert, in, "-define", "convolve:bias=50%", "-morphology", "Correlate",
                                           "3x1: 1,0,-1", (dir / "emboss.pgm").string()}));
  Plane8T solarized(kSide, kSide), embossed(kSide, kSide);
  ASSERT_TRUE(solarize_u8(source.view(), solarized.view(), {0, 0, kSide, kSide}, nullptr));
  ASSERT_TRUE(emboss_u8(source.view(), embossed.view(), {0, 0, kSide, kSide}, 0, 1, 100, nullptr));
  EXPECT_EQ(solarized.pixels(), photodoc::testing::read_pnm(dir / "solarize.pgm").pixels);
  const Difference d = compare(embossed.pixels(), photodoc::testing::read_pnm(dir / "emboss.pgm").pixels);
  // Half of 255 is 127.5, not a whole level, so two correct results may round to different sides
  // and differ by one.
  EXPECT_LE(d.worst, 1);
}

}  // namespace
}  // namespace photodoc::fast
