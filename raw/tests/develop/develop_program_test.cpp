// The develop program: its numeric examples, every optional stage at rest
// giving the bytes of the chain without it, and the same bytes on one
// worker as on all of them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <array>
#include <cstring>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/numbers.h"
#include "raster-colour/chromatic_adaptation.h"
#include "platform/worker_pool.h"
#include "raw/tests/support/dng_fixtures.h"
#include "testing/programs.h"
#include "raw/raw_engine.h"
#include "raw/tests/support/develop_helpers.h"

using namespace korvi::raw;

namespace {

using rawtest::develop_pixel;
using rawtest::srgb_encode;

constexpr double kHalfStep = 1.0 / 1024.0;  // relative size of one half-float step

// Draws the develop of a flat picture with its own output and headroom.
std::vector<float> draw_pixel(float r, float g, float b, const HeskAdjustValues& v, bool linear, float edr) {
  const HeskImageRef image = rawtest::flat_image(1, 1, r, g, b);
  HeskShaderBuilder builder(HeskDevelopEffect());
  HeskChildShader src;
  src.image = image;
  src.tiling = HeskTileMode::Decal;
  src.filter = HeskFilter::Nearest;
  builder.child("src", src);
  HeskSetDevelopMaskChild(builder, nullptr, HeskMatrix(), 1, 1);
  HeskBindDevelopUniforms(builder, v, linear, false, false, edr);
  std::uint16_t out[4];
  EXPECT_TRUE(HeskDrawShader(*builder.makeShader(), 1, 1, out, 4));
  return {HeskHalfToFloat(out[0]), HeskHalfToFloat(out[1]), HeskHalfToFloat(out[2])};
}

// Linear sRGB of a CIELAB colour (D65), as the program converts.
void lab_to_linear(double L, double a, double b, float rgb[3]) {
  auto inv = [](double f) { return f * f * f >= 0.008856 ? f * f * f : (f - 16.0 / 116.0) / 7.787; };
  const double fy = (L + 16) / 116, fx = fy + a / 500, fz = fy - b / 200;
  const double X = inv(fx) * 0.95047, Y = inv(fy), Z = inv(fz) * 1.08883;
  rgb[0] = float(3.2404542 * X - 1.5371385 * Y - 0.4985314 * Z);
  rgb[1] = float(-0.9692660 * X + 1.8760108 * Y + 0.0415560 * Z);
  rgb[2] = float(0.0556434 * X - 0.2040259 * Y + 1.0572252 * Z);
}

// L*, a*, b* of an encoded sRGB pixel (D65).
void encoded_to_lab(const std::vector<float>& e, double lab[3]) {
  const double r = rawtest::srgb_decode(e[0]), g = rawtest::srgb_decode(e[1]), b = rawtest::srgb_decode(e[2]);
  auto f = [](double t) { return t >= 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0; };
  const double X = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
  const double Y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
  const double Z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883;
  lab[0] = 116 * f(Y) - 16;
  lab[1] = 500 * (f(X) - f(Y));
  lab[2] = 200 * (f(Y) - f(Z));
}

TEST(DevelopProgram, at_rest_the_output_is_the_srgb_encode_with_the_sdr_shoulder) {
  const HeskAdjustValues rest;
  struct Case {
    float linear;
    double encoded;
  };
  // Above the knee at 0.85 the shoulder bends toward white, reached at 1.15.
  for (const Case& c : {Case{0.18f, srgb_encode(0.18)}, Case{0.5f, srgb_encode(0.5)}, Case{0.85f, srgb_encode(0.85)},
                        Case{1.0f, srgb_encode(1.0 - 0.15 * 0.15 / 0.15 * 0.25)}, Case{1.15f, 1.0},
                        Case{4.0f, 1.0}, Case{0.001f, srgb_encode(0.001)}}) {
    const std::vector<float> e = develop_pixel(c.linear, c.linear, c.linear, rest);
    ASSERT_EQ(e.size(), 4u);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(e[k], c.encoded, 2 * kHalfStep * c.encoded + 1e-6) << c.linear;
    EXPECT_EQ(e[3], 1.0f);
  }
}

TEST(DevelopProgram, extended_headroom_moves_the_shoulder_and_the_cap) {
  const HeskAdjustValues rest;
  const double cap = srgb_encode(16.0);
  struct Case {
    float linear;
    double encoded;
  };
  for (const Case& c : {Case{13.6f, srgb_encode(13.6)}, Case{18.4f, cap}, Case{100.0f, cap}, Case{4.0f, srgb_encode(4.0)}}) {
    const std::vector<float> e = draw_pixel(c.linear, c.linear, c.linear, rest, false, 16.0f);
    EXPECT_NEAR(e[1], c.encoded, 2 * kHalfStep * c.encoded) << c.linear;
  }
}

// The display transfer in double precision: the shoulder from 0.85 x the
// headroom, flat from 1.15 x, the sRGB curve, the cap.
double display_reference(double c, double headroom) {
  const double h = std::max(headroom, 1.0), knee = 0.85 * h, top = knee + 2 * (h - knee), bend = 0.25 / (h - knee);
  c = std::max(c, 0.0);
  if (c >= knee) {
    const double d = top - std::clamp(c, knee, top);
    c = h - d * d * bend;
  }
  const double cap = headroom <= 1.0 ? 1.0 : 1.055 * std::pow(headroom, 1 / 2.4) - 0.055;
  return std::min(c < 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055, cap);
}

// A half that rounds `reference` may lie half a step from it; beyond that
// one 16-bit level is allowed.
double half_tolerance(double reference) {
  const double step = reference > 6.2e-5 ? std::exp2(std::floor(std::log2(reference)) - 10) : std::exp2(-24.0);
  return 0.5 * step + 1.0 / 65535;
}

// The at-rest chain in double precision, stage by stage: white balance and
// exposure, the unit contrast's floor and its blend toward luminance, the
// display transfer.
void rest_reference(const float in[3], const std::array<float, 3>& wb, float exposure, double out[3],
                    double headroom = 1.0) {
  auto lum = [](const double c[3]) { return 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2]; };
  double c[3];
  for (int k = 0; k < 3; ++k) c[k] = std::max(double(in[k]), 0.0) * wb[std::size_t(k)] * std::exp2(double(exposure));
  const double lc = lum(c);
  const double ratio = 0.18 * std::max(lc / 0.18, 1e-5) / std::max(lc, 1e-6);
  const double t = std::clamp((lc - 0.45) / 0.55, 0.0, 1.0), w = t * t * (3 - 2 * t);
  for (int k = 0; k < 3; ++k) {
    const double floor = 0.18 * std::max(c[k] / 0.18, 1e-5);
    out[k] = display_reference(floor + (c[k] * ratio - floor) * w, headroom);
  }
}

TEST(DevelopProgram, the_display_transfer_stays_within_a_16_bit_level_of_its_formula) {
  // Across the sRGB foot, the knee, the shoulder, the flat top and beyond,
  // for the screen's white and two wider headrooms.
  for (const float headroom : {1.0f, 2.0f, 16.0f}) {
    std::vector<float> values = {0.0f, 1e-6f, 0.0019f, 0.0031f, 0.0031308f, 0.0032f, 0.05f, 0.18f};
    for (const float f : {0.80f, 0.85f, 0.86f, 0.95f, 1.0f, 1.1f, 1.15f, 1.2f, 3.0f})
      values.push_back(f * headroom);
    for (int i = 0; i <= 200; ++i) values.push_back(1.2f * headroom * float(i) / 200.0f);
    const std::array<float, 3> wb = HeskWhiteBalanceGains(0, 0);
    for (const float c : values) {
      const float held = HeskHalfToFloat(HeskFloatToHalf(c));  // the picture holds halves
      const float in[3] = {held, held, held};
      double want[3];
      rest_reference(in, wb, 0, want, headroom);
      const std::vector<float> e = draw_pixel(c, c, c, HeskAdjustValues(), false, headroom);
      for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(e[std::size_t(k)], want[k], half_tolerance(want[k])) << "headroom " << headroom << ", value " << c;
    }
  }
}

TEST(DevelopProgram, a_real_camera_file_at_rest_keeps_its_values_within_a_16_bit_level) {
  std::vector<std::filesystem::path> files;
  for (const std::filesystem::path& f : rawtest::real_camera_files())
    if (korvi_raw_can_decode(f.c_str())) files.push_back(f);
  if (files.empty()) GTEST_SKIP() << "no KORVI_RAW_SAMPLES folder of camera files";
  KorviRawImage* raw = korvi_raw_decode(files.front().c_str(), 0);
  ASSERT_NE(raw, nullptr);
  HeskImageRef picture = HeskRawImageToSkImage(raw);
  korvi_raw_free_image(raw);
  picture = HeskScaleToLongEdge(picture, 768);
  ASSERT_TRUE(picture);
  struct Case {
    const char* name;
    float exposure, temperature, tint;
  };
  const HeskAdjustValues rest;
  for (const Case& c : {Case{"at rest", 0, rest.adjust[1], rest.adjust[2]}, Case{"brighter", 2.5f, rest.adjust[1], rest.adjust[2]},
                        Case{"darker", -2, rest.adjust[1], rest.adjust[2]}, Case{"warmer", 0.3f, 40, 10}}) {
    HeskAdjustValues v;
    v.adjust[0] = c.exposure;
    v.adjust[1] = c.temperature;
    v.adjust[2] = c.tint;
    const std::array<float, 3> wb = HeskWhiteBalanceGains(c.temperature, c.tint);
    const rawtest::Developed d = rawtest::develop(picture, v);
    ASSERT_EQ(d.width, picture->width()) << c.name;
    double worst = 0;
    int shoulder = 0;
    for (int y = 0; y < d.height; ++y)
      for (int x = 0; x < d.width; ++x) {
        const std::uint16_t* p = picture->row(y) + std::size_t(x) * 4;
        const float in[3] = {HeskHalfToFloat(p[0]), HeskHalfToFloat(p[1]), HeskHalfToFloat(p[2])};
        double want[3];
        rest_reference(in, wb, c.exposure, want);
        for (int k = 0; k < 3; ++k) {
          worst = std::max(worst, std::fabs(d.at(x, y, k) - want[k]) - half_tolerance(want[k]));
          shoulder += want[k] > 0.93;  // past the knee
        }
      }
    EXPECT_LE(worst, 0.0) << c.name;
    // The picture reaches the shoulder, not only the straight part.
    if (c.exposure > 1) {
      EXPECT_GT(shoulder, 100) << c.name;
    }
  }
}

TEST(DevelopProgram, numeric_examples_of_the_stages) {
  // Exposure -2 EV with shadows +1: the shadow band ends at 0.075, so a
  // pixel at 0.1 after the exposure is not lifted, one at 0.05 is.
  HeskAdjustValues v;
  v.adjust[0] = -2;
  v.adjust[4] = 100;
  EXPECT_NEAR(develop_pixel(0.4f, 0.4f, 0.4f, v)[1], srgb_encode(0.1), 2 * kHalfStep);
  EXPECT_GT(develop_pixel(0.2f, 0.2f, 0.2f, v)[1], srgb_encode(0.05) + 0.01);

  // Desat gray 1: C* 10 becomes neutral at its L*, C* 35 stays.
  HeskAdjustValues gray;
  gray.adjust[24] = 100;
  float near_neutral[3], colourful[3];
  lab_to_linear(50, 10 * std::cos(1.0), 10 * std::sin(1.0), near_neutral);
  lab_to_linear(50, 35 * std::cos(2.0), 35 * std::sin(2.0), colourful);
  double before[3], after[3];
  encoded_to_lab(develop_pixel(near_neutral[0], near_neutral[1], near_neutral[2], HeskAdjustValues()), before);
  encoded_to_lab(develop_pixel(near_neutral[0], near_neutral[1], near_neutral[2], gray), after);
  EXPECT_NEAR(after[0], before[0], 0.2);
  EXPECT_NEAR(std::hypot(after[1], after[2]), 0.0, 0.3);
  EXPECT_EQ(develop_pixel(colourful[0], colourful[1], colourful[2], gray),
            develop_pixel(colourful[0], colourful[1], colourful[2], HeskAdjustValues()));

  // Linear output without looks gives the input back within a half step.
  for (float c : {0.02f, 0.5f, 3.0f, 40.0f})
    EXPECT_NEAR(draw_pixel(c, c, c, HeskAdjustValues(), true, 1.0f)[0], c, 2 * kHalfStep * c) << c;

  // "Desat white" anchored at 0.31 is at full strength from 0.248.
  HeskAdjustValues white;
  white.adjust[8] = -100;
  white.desatWhiteMax = 0.31f;
  const float warm[3] = {0.5f, 0.2f, 0.1f};  // luminance 0.257
  std::vector<float> e = develop_pixel(warm[0], warm[1], warm[2], white);
  EXPECT_NEAR(e[0], e[2], 1e-3);
  white.desatWhiteMax = 0.999f;  // measured near 1: the fixed ramp, too low to act
  e = develop_pixel(warm[0], warm[1], warm[2], white);
  EXPECT_EQ(e, develop_pixel(warm[0], warm[1], warm[2], HeskAdjustValues()));

  // The black plate alone is a 50% grey where black prints fully.
  HeskAdjustValues plate;
  plate.cmykSimulation = true;
  plate.cmykDebug = 4;
  e = develop_pixel(0, 0, 0, plate);
  EXPECT_FLOAT_EQ(e[0], HeskHalfToFloat(HeskFloatToHalf(0.5f)));
  EXPECT_FLOAT_EQ(e[2], HeskHalfToFloat(HeskFloatToHalf(0.505f)));
}

TEST(DevelopProgram, clipped_white_goes_through_the_tone_curve_and_headroom_passes) {
  const float xs[2] = {0, 1}, ys[2] = {1, 0};
  HeskAdjustValues v;
  v.curveImage = HeskCurveLUTImage(xs, ys, 2);
  v.curveOn = true;
  // Clipped SDR white (exactly 1.0 after the shoulder) is inverted to black.
  EXPECT_EQ(draw_pixel(2.0f, 2.0f, 2.0f, v, false, 1.0f)[0], 0.0f);
  // Real headroom above 1.0001 passes the curve untouched.
  const std::vector<float> hdr = draw_pixel(3.0f, 3.0f, 3.0f, v, false, 4.0f);
  EXPECT_NEAR(hdr[0], srgb_encode(3.0), 2 * kHalfStep * 1.5);
}

TEST(DevelopProgram, a_lookup_table_of_domain_zero_returns_values_above_one) {
  const int n = 2;
  std::vector<std::uint16_t> atlas(std::size_t(n) * n * n * 4, HeskFloatToHalf(1.5f));
  HeskAdjustValues v;
  v.lutImage = HeskImage::make(n * n, n, atlas);
  v.lutSize = n;
  EXPECT_FLOAT_EQ(develop_pixel(0.3f, 0.2f, 0.1f, v)[0], 1.5f);
}

// A table whose image holds fewer nodes than its size claims is not read
// (it was read past its end); a true one of the same size is, and each new
// table is read afresh.
TEST(DevelopProgram, a_lookup_table_smaller_than_its_size_is_left_out) {
  const std::vector<float> plain = develop_pixel(0.3f, 0.2f, 0.1f, HeskAdjustValues());
  struct Case {
    const char* what;
    int width, height;
    float node;
    bool applied;
  };
  const Case cases[] = {
      {"a whole 3-point table", 9, 3, 0.75f, true},
      {"another one after it", 9, 3, 0.25f, true},
      {"one row short", 9, 2, 0.75f, false},
      {"one column short", 8, 3, 0.75f, false},
      {"a single node", 1, 1, 0.75f, false},
      {"a whole one again", 9, 3, 0.5f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeskAdjustValues v;
    v.lutImage = HeskImage::make(c.width, c.height,
                                 std::vector<std::uint16_t>(std::size_t(c.width) * c.height * 4, HeskFloatToHalf(c.node)));
    v.lutSize = 3;
    const std::vector<float> got = develop_pixel(0.3f, 0.2f, 0.1f, v);
    if (c.applied) {
      EXPECT_FLOAT_EQ(got[0], c.node);
      EXPECT_FLOAT_EQ(got[2], c.node);
    } else {
      EXPECT_EQ(got, plain);
    }
  }
}

TEST(DevelopProgram, a_vignette_darkens_toward_the_frame_corners) {
  HeskAdjustValues v;
  v.adjust[19] = -100;
  const rawtest::Developed d = rawtest::develop(rawtest::flat_image(300, 200, 0.5f, 0.5f, 0.5f), v);
  ASSERT_EQ(d.width, 300);
  // The centre keeps its value; the corner keeps about 2.6% of its light.
  EXPECT_NEAR(d.at(150, 100, 1), srgb_encode(0.5), 2 * kHalfStep);
  EXPECT_NEAR(rawtest::srgb_decode(d.at(0, 0, 1)), 0.5 * 0.026, 0.004);
}

// Every optional stage at its off value, with its other settings anywhere.
TEST(DevelopProgram, every_stage_at_rest_gives_the_bytes_of_the_chain_without_it) {
  const HeskImageRef picture = rawtest::test_pattern(96, 64);
  const rawtest::Developed base = rawtest::develop(picture, HeskAdjustValues());
  ASSERT_EQ(base.width, 96);
  const float curve_x[3] = {0, 0.5f, 1}, curve_y[3] = {0, 0.7f, 1};
  float hsl[6144];
  const float packed[] = {1, 0.5f, 0.7f};
  HeskBakeHSLCurves(packed, 3, hsl);
  struct Case {
    const char* stage;
    void (*set)(HeskAdjustValues&);
  };
  static const float* cx = curve_x;
  static const float* cy = curve_y;
  static const float* hs = hsl;
  const Case cases[] = {
      {"sharpening", [](HeskAdjustValues& v) { v.adjust[13] = 3, v.adjust[14] = 100, v.adjust[15] = 100; }},
      {"vignette", [](HeskAdjustValues& v) { v.adjust[20] = 10, v.adjust[21] = -50, v.adjust[22] = 5, v.adjust[23] = 90; }},
      {"grain", [](HeskAdjustValues& v) { v.adjust[11] = 0.05f; }},
      {"tone curve", [](HeskAdjustValues& v) { v.curveImage = HeskCurveLUTImage(cx, cy, 3); }},
      {"HSL curves", [](HeskAdjustValues& v) { v.hslImage = HeskHSLCurvesLUTImage(hs); }},
      {"lookup table", [](HeskAdjustValues& v) { v.lutImage = HeskPlaceholderImage(), v.lutSize = 1, v.lutDomain = 2; }},
      {"colour wheels", [](HeskAdjustValues& v) { v.wheels.range[0] = 0.4f, v.wheels.range[2] = 0.1f; }},
      {"print simulation", [](HeskAdjustValues& v) { v.printL0 = 0.3f, v.printL1 = 0.6f; }},
      {"CMYK simulation", [](HeskAdjustValues& v) { v.cmykDebug = 3; }},
      {"profile look", [](HeskAdjustValues& v) { v.look = 9; }},
      {"desat white", [](HeskAdjustValues& v) { v.desatWhiteMax = 0.5f; }},
      {"Lab saturation", [](HeskAdjustValues& v) { v.adjust[7] = 0.05f; }},
      {"desat gray", [](HeskAdjustValues& v) { v.adjust[24] = 0.05f; }},
      {"lens amounts", [](HeskAdjustValues& v) { v.adjust[16] = 0, v.adjust[17] = 200; }},
  };
  for (const Case& c : cases) {
    HeskAdjustValues v;
    c.set(v);
    const rawtest::Developed d = rawtest::develop(picture, v);
    EXPECT_EQ(d.halves, base.halves) << c.stage;
  }
  // Preserve highlights where no pixel gains: the bytes of the toggle off.
  HeskAdjustValues dark;
  dark.adjust[0] = -1;
  EXPECT_EQ(rawtest::develop(picture, dark, true).halves, rawtest::develop(picture, dark, false).halves);
}

// CIELAB (D65) of encoded sRGB pixels as transicc reads them: its XYZ (D50,
// through CGATS files) brought back to D65 with the Bradford adaptation.
bool transicc_lab(const std::vector<std::vector<float>>& encoded, std::vector<std::array<double, 3>>* lab) {
  const std::filesystem::path in = rawtest::scratch_dir() / "transicc_in.cgats",
                              out = rawtest::scratch_dir() / "transicc_out.cgats";
  std::ofstream f(in);
  f << "CGATS.17\nNUMBER_OF_FIELDS 3\nBEGIN_DATA_FORMAT\nRGB_R RGB_G RGB_B\nEND_DATA_FORMAT\nNUMBER_OF_SETS "
    << encoded.size() << "\nBEGIN_DATA\n";
  for (const auto& e : encoded)
    f << platform::format_fixed(e[0] * 255.0, 4) << " " << platform::format_fixed(e[1] * 255.0, 4) << " "
      << platform::format_fixed(e[2] * 255.0, 4) << "\n";
  f << "END_DATA\n";
  f.close();
  std::filesystem::remove(out);
  if (!korvi::testing::run_program({"transicc", "-i*sRGB", "-o*XYZ", in.string(), out.string()})) return false;
  namespace colour = photodoc::color;
  const colour::Matrix3 to_d65 =
      colour::bradford_adaptation({0.96422, 1.0, 0.82521}, colour::white_from_xy(0.31271, 0.32902));
  std::ifstream r(out);
  std::string line;
  bool data = false;
  while (std::getline(r, line)) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (line == "BEGIN_DATA") {
      data = true;
      continue;
    }
    if (line == "END_DATA") break;
    if (!data) continue;
    std::istringstream fields(line);
    std::string id, l, a, b;
    fields >> id >> l >> a >> b;
    colour::Vector3 xyz{};
    if (!platform::parse_double(l, &xyz[0]) || !platform::parse_double(a, &xyz[1]) ||
        !platform::parse_double(b, &xyz[2]))
      return false;
    const colour::Vector3 d65 = colour::multiply(to_d65, colour::Vector3{xyz[0] / 100, xyz[1] / 100, xyz[2] / 100});
    auto f = [](double t) { return t >= 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0; };
    const double fx = f(d65[0] / 0.95047), fy = f(d65[1]), fz = f(d65[2] / 1.08883);
    lab->push_back({116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)});
  }
  return lab->size() == encoded.size();
}

TEST(DevelopProgram, colour_steps_match_transicc) {
  if (!korvi::testing::program_on_path("transicc")) GTEST_SKIP() << "transicc (liblcms2-utils) is not installed";
  const float colours[][3] = {{0.5f, 0.2f, 0.1f}, {0.05f, 0.3f, 0.6f}, {0.7f, 0.7f, 0.7f}, {0.02f, 0.02f, 0.01f},
                              {0.3f, 0.6f, 0.05f}, {0.6f, 0.05f, 0.4f}, {0.18f, 0.18f, 0.2f}};
  HeskAdjustValues lab_sat;
  lab_sat.adjust[7] = 60;
  HeskAdjustValues gray;
  gray.adjust[24] = 100;
  // Muted colours, which Lab saturation keeps inside the gamut.
  const float muted[][3] = {{0.4f, 0.25f, 0.15f}, {0.15f, 0.25f, 0.4f}, {0.2f, 0.35f, 0.2f}, {0.5f, 0.4f, 0.45f}};
  std::vector<std::vector<float>> rest, muted_rest, saturated, greyed;
  for (const auto& c : colours) rest.push_back(develop_pixel(c[0], c[1], c[2], HeskAdjustValues()));
  for (const auto& c : muted) {
    muted_rest.push_back(develop_pixel(c[0], c[1], c[2], HeskAdjustValues()));
    saturated.push_back(develop_pixel(c[0], c[1], c[2], lab_sat));
  }
  float near_neutral[3];
  lab_to_linear(60, 8 * std::cos(0.5), 8 * std::sin(0.5), near_neutral);
  greyed.push_back(develop_pixel(near_neutral[0], near_neutral[1], near_neutral[2], HeskAdjustValues()));
  greyed.push_back(develop_pixel(near_neutral[0], near_neutral[1], near_neutral[2], gray));
  std::vector<std::array<double, 3>> lab_rest, lab_muted, lab_sat_out, lab_grey;
  ASSERT_TRUE(transicc_lab(rest, &lab_rest));
  ASSERT_TRUE(transicc_lab(muted_rest, &lab_muted));
  ASSERT_TRUE(transicc_lab(saturated, &lab_sat_out));
  ASSERT_TRUE(transicc_lab(greyed, &lab_grey));
  for (std::size_t i = 0; i < rest.size(); ++i) {
    SCOPED_TRACE(i);
    // At rest the encode is the sRGB curve lcms decodes, and our CIELAB is
    // what lcms's colorimetry gives.
    double ours[3];
    encoded_to_lab({float(rawtest::srgb_encode(colours[i][0])), float(rawtest::srgb_encode(colours[i][1])),
                    float(rawtest::srgb_encode(colours[i][2]))},
                   ours);
    const double de = std::hypot(ours[0] - lab_rest[i][0], std::hypot(ours[1] - lab_rest[i][1], ours[2] - lab_rest[i][2]));
    EXPECT_LT(de, 0.3);
  }
  for (std::size_t i = 0; i < saturated.size(); ++i) {
    SCOPED_TRACE(i);
    // Lab saturation moves a* and b* only.
    EXPECT_NEAR(lab_sat_out[i][0], lab_muted[i][0], 0.3);
    EXPECT_GT(std::hypot(lab_sat_out[i][1], lab_sat_out[i][2]), std::hypot(lab_muted[i][1], lab_muted[i][2]) * 1.2);
  }
  // Desat gray: the near neutral loses its chroma at its L*.
  EXPECT_NEAR(lab_grey[1][0], lab_grey[0][0], 0.3);
  EXPECT_LT(std::hypot(lab_grey[1][1], lab_grey[1][2]), 0.5);
  EXPECT_GT(std::hypot(lab_grey[0][1], lab_grey[0][2]), 7.0);
}

TEST(DevelopProgram, one_worker_and_all_workers_develop_the_same_bytes) {
  const HeskImageRef picture = rawtest::test_pattern(160, 120, 2.5f);
  HeskAdjustValues v;
  v.adjust = {0.7f, 20, -10, 30, 40, -20, 30, 40, -60, 20, 30, 40, 120, 1.5f, 60, 30, 100, 100, 100, -60, 40, -30, 60, 50, 40};
  const float xs[3] = {0, 0.4f, 1}, ys[3] = {0, 0.5f, 0.95f};
  v.curveImage = HeskCurveLUTImage(xs, ys, 3);
  v.curveOn = true;
  float hsl[6144];
  const float packed[] = {2, 0.2f, 0.6f, 0.7f, 0.4f, 1, 0.5f, 0.8f};
  ASSERT_TRUE(HeskBakeHSLCurves(packed, 8, hsl));
  v.hslImage = HeskHSLCurvesLUTImage(hsl);
  v.hslOn = true;
  HeskColorWheelsFromArray(std::vector<float>{0.2f, -0.3f, 0.1f, 0.05f, 0.1f, 0.2f, -0.4f, 0, 0.3f, -0.2f, 0.1f, 0,
                                              1.2f, 0.8f, 1.5f, 1.1f, 0.15f, 0.2f, 0.25f}
                               .data(),
                           19, &v.wheels);
  v.preserveColors = true;
  v.printSimulation = true;
  v.look = 2;
  v.cmykSimulation = true;
  const int n = 5;
  std::vector<std::uint16_t> atlas(std::size_t(n) * n * n * 4, 0x3C00);
  for (int g = 0; g < n; ++g)
    for (int i = 0; i < n * n; ++i)
      for (int c = 0; c < 3; ++c)
        atlas[(std::size_t(g) * n * n + i) * 4 + c] = HeskFloatToHalf(float((i % n) + g + c) / float(3 * n));
  v.lutImage = HeskImage::make(n * n, n, atlas);
  v.lutSize = n;
  v.lutDomain = 1;
  const rawtest::Developed many = rawtest::develop(picture, v, true);
  rawtest::Developed one;
  {
    platform::SerialBandsScope serial;
    one = rawtest::develop(picture, v, true);
  }
  ASSERT_EQ(many.width, 160);
  EXPECT_EQ(many.halves, one.halves);
  // Every costly stage did act.
  EXPECT_NE(many.halves, rawtest::develop(picture, HeskAdjustValues()).halves);
}

}  // namespace
