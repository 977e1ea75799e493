// The lens-correction pass: when it runs, the fill that keeps corners
// covered, and its map against liblensfun's.

#include <gtest/gtest.h>

#include <cmath>

#include "raw/geometry/lens_program.h"
#include "raw/raw_engine.h"
#include "raw/tests/support/develop_helpers.h"

#ifdef KORVI_HAVE_LENSFUN
#include <lensfun.h>

using namespace korvi::raw;
#endif

namespace {

// Pixels are interleaved, four half floats each, so component c of pixel x lies at x * 4 + c.
// Nothing here checks the ranges.
float channel(const HeskImageRef& image, int x, int y, int c) {
  return HeskHalfToFloat(image->row(y)[std::size_t(x) * 4 + std::size_t(c)]);
}

TEST(LensCorrectionPass, the_pass_runs_only_when_a_correction_acts) {
  const HeskImageRef flat = rawtest::flat_image(60, 40, 0.5f, 0.5f, 0.5f);
  HeskLensCorrection c;
  EXPECT_EQ(HeskApplyLensCorrection(flat, c), flat);
  c.hasDistortion = true;
  c.k1 = 0.02f;
  // Switched on but without effect, first through a tiny amount (0.02 * 0.0005 = 0.00001), then
  // through a k1 of 0. Both must give back a reference equal to the input's.
  c.distScale = 0.0005f;
  EXPECT_EQ(HeskApplyLensCorrection(flat, c), flat);
  c.distScale = 1;
  c.k1 = 0;
  EXPECT_EQ(HeskApplyLensCorrection(flat, c), flat);
  // Below 2 x 2 pixels nothing is corrected.
  HeskLensCorrection tca;
  tca.hasTCA = true;
  const HeskImageRef thin = rawtest::flat_image(1, 5, 1, 1, 1);
  EXPECT_EQ(HeskApplyLensCorrection(thin, tca), thin);
  // Zero ptlens terms give no distortion, but vignetting still runs.
  c.distModel = kHeskPTLens;
  c.hasVignetting = true;
  // The gain is 1 / (1 + v1 * r²) with r = 1 at the corner. Pixel (30, 20) lies next to the middle
  // and gains about 1.0002; pixel (0, 0) has r² = 1250.5 / 1300 = 0.96 and gains about 1.93, so
  // 0.5 becomes about 0.96.
  c.v1 = -0.5f;
  const HeskImageRef corrected = HeskApplyLensCorrection(flat, c);
  ASSERT_NE(corrected, flat);
  EXPECT_NEAR(channel(corrected, 30, 20, 1), 0.5f, 1e-3);
  EXPECT_GT(channel(corrected, 0, 0, 1), 0.9f);  // the corner gains 1/(1 - 0.5)
}

TEST(LensCorrectionPass, barrel_correction_zooms_until_no_corner_is_empty) {
  HeskLensCorrection c;
  c.hasDistortion = true;
  c.distModel = kHeskPoly3;
  // By the poly3 formula r * (1 - k1 + k1 * r²), with r = 1 at half the short side, a 3:2 corner
  // has r² = 1 + 1.5² = 3.25 and reads 0.92 + 0.26 = 1.18 times as far out as it lies.
  c.k1 = 0.08f;  // the corrected frame reads beyond the picture's corners
  korvi::raw::LensProgramUniforms u;
  ASSERT_TRUE(korvi::raw::lens_program_uniforms(c, 300, 200, &u));
  EXPECT_GT(u.uFill, 1.0f);
  const HeskImageRef out = HeskApplyLensCorrection(rawtest::flat_image(300, 200, 0.5f, 0.5f, 0.5f), c);
  // The four corners and the middles of two edges; component 3 stays at 1 where the pass found
  // picture to read.
  for (auto [x, y] : {std::pair{0, 0}, {299, 0}, {0, 199}, {299, 199}, {150, 0}, {0, 100}})
    EXPECT_NEAR(channel(out, x, y, 3), 1.0f, 1e-3) << x << "," << y;
  // A radius scale of 0 means 1.
  korvi::raw::LensProgramUniforms zero;
  c.radiusScale = 0;
  ASSERT_TRUE(korvi::raw::lens_program_uniforms(c, 300, 200, &zero));
  EXPECT_EQ(zero.uRScale, 1.0f);
  // The fill must be worked out from the replaced scale too: with a raw 0 the radius would drop
  // out of the formula.
  EXPECT_EQ(zero.uFill, u.uFill);
}

// The probe's one pixel is the pass's pixel, bit for bit, wherever it lies;
// with nothing to correct it is the source's own.
TEST(LensCorrectionPass, one_corrected_pixel_equals_the_whole_pass_there) {
  const HeskImageRef pattern = rawtest::test_pattern(97, 64);
  HeskLensCorrection c;
  c.hasDistortion = true;
  c.k1 = -0.04f;
  c.hasTCA = true;
  c.tcaRv = 1.002f;
  c.tcaBv = 0.997f;
  c.hasVignetting = true;
  c.v1 = -0.4f;
  // With all three corrections on, the probe must measure radii from the centre of the 97 x 64
  // picture, not of its own 1 x 1 result.
  const HeskImageRef whole = HeskApplyLensCorrection(pattern, c);
  ASSERT_NE(whole, pattern);
  for (auto [x, y] : {std::pair{0, 0}, {96, 0}, {0, 63}, {96, 63}, {48, 32}, {13, 51}, {70, 5}}) {
    const HeskImageRef one = HeskLensCorrectedPixel(pattern, c, x, y);
    ASSERT_TRUE(one) << x << "," << y;
    ASSERT_EQ(one->width(), 1);
    ASSERT_EQ(one->height(), 1);
    for (int k = 0; k < 4; ++k)
      EXPECT_EQ(one->row(0)[k], whole->row(y)[std::size_t(x) * 4 + std::size_t(k)]) << x << "," << y << " channel " << k;
  }
  const HeskImageRef plain = HeskLensCorrectedPixel(pattern, HeskLensCorrection{}, 13, 51);
  ASSERT_TRUE(plain);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(plain->row(0)[k], pattern->row(51)[13 * 4 + k]);
  // One step outside on each side: the probe gives an empty reference and does not clamp to the
  // edge.
  for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {97, 0}, {0, 64}}) EXPECT_FALSE(HeskLensCorrectedPixel(pattern, c, x, y));
  EXPECT_FALSE(HeskLensCorrectedPixel(nullptr, c, 0, 0));
}

#ifdef KORVI_HAVE_LENSFUN
// Lenses as a lens file describes them: crop factor, calibration aspect
// ratio, one distortion and one TCA entry at 50 mm.
struct LensCase {
  const char* what;
  // lens_crop belongs to the camera the lens was calibrated on, camera_crop to the one taking the
  // picture.
  float lens_crop, aspect, camera_crop;
  int width, height;
  lfDistortionModel model;
  float terms[3];
  float tca[4];  // vr, vb, br, bb
};

TEST(LensCorrectionPass, the_map_agrees_with_liblensfun_within_five_hundredths_of_a_pixel) {
  const LensCase cases[] = {
      {"poly3 full frame", 1.0f, 1.5f, 1.0f, 3000, 2000, LF_DIST_MODEL_POLY3, {0.02f, 0, 0}, {1.0005f, 0.9996f, 0, 0}},
      {"ptlens on a crop body", 1.0f, 1.5f, 1.534f, 2400, 1600, LF_DIST_MODEL_PTLENS, {0.017263f, -0.049244f, 0.0f},
       {1.0011673f, 1.000182f, -0.0000336f, -0.0000857f}},
      {"poly5 four thirds, upright", 2.0f, 4.0f / 3.0f, 2.0f, 1500, 2000, LF_DIST_MODEL_POLY5, {-0.03f, 0.01f, 0},
       {1.0002f, 0.9998f, 0.0001f, -0.0001f}},
      {"compact with 4:3 calibration", 5.6f, 4.0f / 3.0f, 5.6f, 1600, 1200, LF_DIST_MODEL_PTLENS,
       {0.0151051f, -0.0590418f, 0.0522405f}, {1.0007f, 0.9998f, 0, 0}},
  };
  for (const LensCase& lc : cases) {
    SCOPED_TRACE(lc.what);
    lfLens lens;
    lens.CropFactor = lc.lens_crop;
    lens.AspectRatio = lc.aspect;
    lens.AddMount("M");
    lfLensCalibDistortion d{};
    d.Model = lc.model;
    // The same 50 mm goes to Initialize below, so no interpolation enters the comparison.
    d.Focal = 50;
    for (int k = 0; k < 3; ++k) d.Terms[k] = lc.terms[k];
    lens.AddCalibDistortion(&d);
    lfLensCalibTCA t{};
    t.Model = LF_TCA_MODEL_POLY3;
    t.Focal = 50;
    t.Terms[0] = lc.tca[0];
    t.Terms[1] = lc.tca[1];
    // liblensfun orders these terms vr, vb, cr, cb, br, bb; the c terms at 2 and 3 stay 0.
    t.Terms[4] = lc.tca[2];
    t.Terms[5] = lc.tca[3];
    lens.AddCalibTCA(&t);
    lens.Check();
    lfModifier modifier(&lens, lc.camera_crop, lc.width, lc.height);
    // Scale 1 means no zoom, where 0 would let liblensfun choose one. Initialize returns the
    // corrections it set up, so the mask fails the test if distortion is not among them.
    ASSERT_TRUE(modifier.Initialize(&lens, LF_PF_F32, 50, 4, 1000, 1.0f, LF_RECTILINEAR,
                                    LF_MODIFY_DISTORTION | LF_MODIFY_TCA, false) &
                LF_MODIFY_DISTORTION);

    HeskLensCorrection c;
    c.hasDistortion = true;
    c.distModel = int(lc.model) - int(LF_DIST_MODEL_POLY3);
    c.k1 = lc.terms[0];
    c.k2 = lc.terms[1];
    c.k3 = lc.terms[2];
    c.hasTCA = true;
    c.tcaRv = lc.tca[0];
    c.tcaBv = lc.tca[1];
    c.tcaRb = lc.tca[2];
    c.tcaBb = lc.tca[3];
    // The terms expect radii of the calibration frame. On the 1.534 crop body, 1 / 1.534 = 0.652:
    // its smaller frame reaches only that share of the calibrated radius.
    c.radiusScale = lc.lens_crop / lc.camera_crop;
    c.aspectRatio = lc.aspect;
    korvi::raw::LensProgramUniforms u;
    ASSERT_TRUE(korvi::raw::lens_program_uniforms(c, lc.width, lc.height, &u));
    u.uFill = 1.0f;  // liblensfun is asked for no zoom either

    double worst = 0;
    // A coarse grid from the corner (0, 0): 3000 / 16 = 187 gives columns 0 to 2992, 2000 / 16 =
    // 125 gives rows 0 to 1875.
    for (int y = 0; y < lc.height; y += lc.height / 16)
      for (int x = 0; x < lc.width; x += lc.width / 16) {
        float theirs[6];
        ASSERT_TRUE(modifier.ApplySubpixelGeometryDistortion(float(x), float(y), 1, 1, theirs));
        // Their pixel coordinates are indices; ours are pixel centres.
        const korvi::raw::LensSourcePoints ours = korvi::raw::lens_source_points(u, x + 0.5f, y + 0.5f);
        // theirs holds x and y for red, green and blue in turn. Taking 0.5 off ours turns a centre
        // such as 10.5 back into index 10 before the distance is measured.
        const float* mine[3] = {ours.red, ours.green, ours.blue};
        for (int k = 0; k < 3; ++k)
          worst = std::max(worst, std::hypot(double(mine[k][0] - 0.5f) - theirs[2 * k],
                                             double(mine[k][1] - 0.5f) - theirs[2 * k + 1]));
      }
    EXPECT_LT(worst, 0.05);
    std::printf("%s: largest difference from liblensfun %.4f px\n", lc.what, worst);
  }
}
#endif

}  // namespace
