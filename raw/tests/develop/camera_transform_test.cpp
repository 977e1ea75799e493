// The bridge's camera colour: choosing and adapting the camera matrix, and
// the highlight blend and gamut pull of the conversion.

#include "raw/decode/camera_transform.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cmath>

#include "raster-colour/chromatic_adaptation.h"

namespace {

using korvi::raw::CameraColourMatrix;
using korvi::raw::KorviCameraTransform;

// XYZ (D65) to camera RGB of a typical body.
const std::vector<float> kD65Matrix = {0.4716f, 0.0603f, -0.0830f, -0.7798f, 1.5474f, 0.2480f, -0.1496f, 0.1937f, 0.6651f};

std::vector<float> adapted_to(double x, double y) {
  // The same camera measured under another light: the matrix that gives the
  // same camera RGB for XYZ under that light.
  namespace c = photodoc::color;
  c::Matrix3 m{};
  for (int i = 0; i < 9; ++i) m[std::size_t(i)] = kD65Matrix[std::size_t(i)];
  const c::Matrix3 to_d65 = c::bradford_adaptation(c::white_from_xy(x, y), c::white_from_xy(0.31271, 0.32902));
  const c::Matrix3 a = c::multiply(m, to_d65);
  return std::vector<float>(a.begin(), a.end());
}

TEST(CameraTransform, the_d65_matrix_is_preferred_and_others_are_adapted_to_d65) {
  const float wb[3] = {2.0f, 1.0f, 1.5f};
  KorviCameraTransform d65{}, a_only{}, both{};
  ASSERT_TRUE(korvi::raw::derive_camera_transform(wb, {{21, kD65Matrix}}, &d65));
  ASSERT_TRUE(korvi::raw::derive_camera_transform(wb, {{17, adapted_to(0.44757, 0.40745)}}, &a_only));
  ASSERT_TRUE(korvi::raw::derive_camera_transform(wb, {{17, adapted_to(0.5, 0.4)}, {21, kD65Matrix}}, &both));
  for (int i = 0; i < 9; ++i) {
    EXPECT_NEAR(a_only.m[i], d65.m[i], 1e-4) << i;
    EXPECT_EQ(both.m[i], d65.m[i]) << i;
  }
  EXPECT_EQ(d65.wbR, 2.0f);
  // White-balanced camera white is sRGB white.
  for (int r = 0; r < 3; ++r) EXPECT_NEAR(d65.m[r * 3] + d65.m[r * 3 + 1] + d65.m[r * 3 + 2], 1.0, 1e-5);
}

TEST(CameraTransform, unusable_data_turn_the_transform_off_or_fall_back_to_identity) {
  KorviCameraTransform t{};
  const float wb[3] = {2, 1, 1.5f};
  EXPECT_FALSE(korvi::raw::derive_camera_transform(wb, {{21, std::vector<float>(12, 0.5f)}}, &t));
  for (float bad : {0.0f, 1e-7f, NAN, INFINITY}) {
    const float m[3] = {bad, 1, 1};
    EXPECT_FALSE(korvi::raw::derive_camera_transform(m, {{21, kD65Matrix}}, &t)) << bad;
  }
  EXPECT_FALSE(korvi::raw::derive_camera_transform(wb, {{21, std::vector<float>(9, 0.0f)}}, &t));
  // Without any matrix camera RGB is taken as sRGB, never as XYZ (which
  // turns a picture magenta), or the decoder's own mapping when it has one.
  const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  ASSERT_TRUE(korvi::raw::derive_camera_transform(wb, {}, &t));
  for (int i = 0; i < 9; ++i) EXPECT_EQ(t.m[i], identity[i]) << i;
  EXPECT_EQ(t.wbB, 1.5f);
  const float own[9] = {1.6f, -0.4f, -0.2f, -0.2f, 1.5f, -0.3f, 0.0f, -0.5f, 1.5f};
  ASSERT_TRUE(korvi::raw::derive_camera_transform(wb, {}, &t, own));
  for (int i = 0; i < 9; ++i) EXPECT_EQ(t.m[i], own[i]) << i;
  // A measured matrix wins over the decoder's mapping.
  KorviCameraTransform measured{};
  ASSERT_TRUE(korvi::raw::derive_camera_transform(wb, {{21, kD65Matrix}}, &measured, own));
  EXPECT_NE(measured.m[0], own[0]);
  const float zero_row[9] = {1, 0, 0, 0, 0, 0, 0, 0, 1};
  const float not_finite[9] = {NAN, 0, 0, 0, 1, 0, 0, 0, 1};
  EXPECT_FALSE(korvi::raw::derive_camera_transform(wb, {}, &t, zero_row));
  EXPECT_FALSE(korvi::raw::derive_camera_transform(wb, {}, &t, not_finite));
  // A light the derivation does not know is no matrix at all.
  ASSERT_TRUE(korvi::raw::derive_camera_transform(wb, {{99, std::vector<float>(12, 0.5f)}}, &t));
  for (int i = 0; i < 9; ++i) EXPECT_EQ(t.m[i], identity[i]) << i;
}

TEST(CameraTransform, near_clipped_even_highlights_blend_and_strong_colours_do_not) {
  KorviCameraTransform t{{1, 0, 0, 0, 1, 0, 0, 0, 1}, 2.0f, 1.0f, 1.5f};
  struct Case {
    float in[3];
    float out[3];
  };
  const Case cases[] = {
      {{1, 1, 1}, {2.0f, 1.99f, 1.99f}},
      {{0.7f, 0.7f, 0.7f}, {1.4f, 0.7f, 1.05f}},  // below the threshold
      {{1, 0, 0}, {2.0f, 0.0f, 0.0f}},             // strongly coloured: left alone
      {{100, 100, 100}, {128.0f, 64.0f, 96.0f}},  // limited to 64 before the balance, above every clip
  };
  for (const Case& c : cases) {
    float out[3];
    korvi::raw::korvi_raw_convert_chunk(out, 3, c.in, 1, t, 1.0f);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(out[k], c.out[k], 1e-4) << c.in[0] << " " << k;
  }
}

TEST(CameraTransform, negative_results_are_pulled_toward_grey_until_they_reach_zero) {
  KorviCameraTransform t{{1.5f, -0.5f, 0, -0.2f, 1.2f, 0, 0, 0, 1}, 1, 1, 1};
  float out[3];
  const float red[3] = {0.5f, 0.0f, 0.1f};
  korvi::raw::korvi_raw_convert_chunk(out, 3, red, 1, t, 1.0f);
  EXPECT_FLOAT_EQ(std::min(out[0], std::min(out[1], out[2])), 0.0f);
  EXPECT_GT(out[0], out[2]);
  KorviCameraTransform negative{{-1, 0, 0, 0, -1, 0, 0, 0, -1}, 1, 1, 1};
  korvi::raw::korvi_raw_convert_chunk(out, 3, red, 1, negative, 1.0f);
  EXPECT_EQ(out[0], 0.0f);
  EXPECT_EQ(out[1], 0.0f);
  EXPECT_EQ(out[2], 0.0f);
  // Non-finite samples count as 0.
  const float odd[3] = {NAN, INFINITY, 0.2f};
  korvi::raw::korvi_raw_convert_chunk(out, 3, odd, 1, KorviCameraTransform{{1, 0, 0, 0, 1, 0, 0, 0, 1}, 1, 1, 1}, 1.0f);
  EXPECT_EQ(out[0], 0.0f);
  EXPECT_EQ(out[1], 0.0f);
  EXPECT_FLOAT_EQ(out[2], 0.2f);
}

TEST(CameraTransform, bradford_adaptation_matches_little_cms) {
  const cmsCIEXYZ d50 = {0.96422, 1.0, 0.82521};
  const photodoc::color::Vector3 a = photodoc::color::white_from_xy(0.44757, 0.40745);
  const cmsCIEXYZ light_a = {a[0], a[1], a[2]};
  const photodoc::color::Matrix3 m = photodoc::color::bradford_adaptation({a[0], a[1], a[2]}, {d50.X, d50.Y, d50.Z});
  for (const cmsCIEXYZ& v : {cmsCIEXYZ{0.2, 0.3, 0.4}, cmsCIEXYZ{0.9, 0.8, 0.1}, light_a}) {
    cmsCIEXYZ theirs;
    ASSERT_TRUE(cmsAdaptToIlluminant(&theirs, &light_a, &d50, &v));
    const photodoc::color::Vector3 ours = photodoc::color::multiply(m, photodoc::color::Vector3{v.X, v.Y, v.Z});
    EXPECT_NEAR(ours[0], theirs.X, 1e-6);
    EXPECT_NEAR(ours[1], theirs.Y, 1e-6);
    EXPECT_NEAR(ours[2], theirs.Z, 1e-6);
  }
}

}  // namespace
