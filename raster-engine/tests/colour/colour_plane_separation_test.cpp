/*
 * Checks that separating whole planes gives the same ink bytes as converting row by row, which
 * serves as the reference. A padded image is filled with gradients, grain, a scattered palette or
 * flat colour, separated in one call, then compared with that reference; some tests also inspect
 * the padding. A memo that keeps colours between rows is judged the same way. The linearizer is
 * first tested on its own, with profiles that leave it inactive and one that activates it, and is
 * then passed into the plane separation.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "raster-colour/builtin_cmyk_profile.h"
#include "raster-colour/cmyk_profile.h"
#include "raster-colour/colour_arithmetic.h"
#include "raster-colour/rgb_linearizer.h"
#include "raster-colour/separation.h"
#include "raster-colour/separation_memo.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/plane8.h"
#include "raster-engine/tests/colour_test_profiles.h"

namespace photodoc::color {
namespace {

// Three source planes and four destination planes with padded strides.
struct Image {
  int rows, cols;
  // Declared ahead of the planes because members are initialised in declaration order and each
  // plane's size is computed from rows and a stride.
  std::ptrdiff_t src_stride, dst_stride;
  std::vector<std::uint8_t> r, g, b, c, m, y, k;

  // The two strides differ, with 5 and 9 bytes of padding, so code that mixed them up would land
  // on wrong pixels. Ink planes start at 77, which lets a test see whether padding was written.
  Image(int rows_in, int cols_in)
      : rows(rows_in), cols(cols_in), src_stride(cols_in + 5), dst_stride(cols_in + 9),
        r(rows * src_stride, 1), g(rows * src_stride, 2), b(rows * src_stride, 3), c(rows * dst_stride, 77),
        m(rows * dst_stride, 77), y(rows * dst_stride, 77), k(rows * dst_stride, 77) {}

  void set(int row, int col, int rv, int gv, int bv) {
    r[row * src_stride + col] = static_cast<std::uint8_t>(rv);
    g[row * src_stride + col] = static_cast<std::uint8_t>(gv);
    b[row * src_stride + col] = static_cast<std::uint8_t>(bv);
  }
  void separate(const Separation& sep, const RgbLinearizer* linearizer = nullptr) {
    sep.separate_planes_u8(r.data(), g.data(), b.data(), src_stride, c.data(), m.data(), y.data(), k.data(),
                           dst_stride, rows, cols, linearizer);
  }
  std::vector<int> cmyk_at(int row, int col) const {
    std::ptrdiff_t at = row * dst_stride + col;
    return {c[at], m[at], y[at], k[at]};
  }
};

// A photograph-like mix: gradients, runs and repeats.
Image gradient_image(int rows, int cols) {
  // Both dimensions must be at least 2, since the ramps divide by cols - 1 and rows - 1. Blue
  // holds for four columns at a time: in row 2, columns 4 to 7 all get 40 + 6 = 46.
  Image img(rows, cols);
  for (int row = 0; row < rows; ++row)
    for (int col = 0; col < cols; ++col)
      img.set(row, col, col * 255 / (cols - 1), row * 255 / (rows - 1), (col / 4 * 40 + row * 3) % 256);
  return img;
}

using testing::srgb_profile_bytes;

TEST(PlaneSeparation, planes_match_row_conversion_and_keep_padding) {
  auto sep = make_separation({});
  Image img = gradient_image(23, 37);
  img.separate(*sep);
  for (int row = 0; row < img.rows; ++row) {
    std::vector<std::uint8_t> c(img.cols), m(img.cols), y(img.cols), k(img.cols);
    std::ptrdiff_t at = row * img.src_stride;
    sep->convert_row_u8(&img.r[at], &img.g[at], &img.b[at], c.data(), m.data(), y.data(), k.data(), img.cols);
    for (int col = 0; col < img.cols; ++col)
      ASSERT_EQ(img.cmyk_at(row, col), (std::vector<int>{c[col], m[col], y[col], k[col]})) << row << " " << col;
    for (std::ptrdiff_t pad = img.cols; pad < img.dst_stride; ++pad)
      ASSERT_EQ(img.c[row * img.dst_stride + pad], 77);
  }
}

// Grain over gradients and flat runs, rows wider than the passes' spans with
// ragged ends: nearly every pixel a new colour, as in a camera photo.
TEST(PlaneSeparation, grainy_wide_planes_match_row_conversion) {
  auto sep = make_separation({});
  // Width 1 is the narrowest row, 15 and 17 lie either side of 16, and 1029 is two runs of 512
  // plus 5.
  for (int cols : {1, 15, 17, 512, 1029}) {
    Image img(40, cols);
    std::uint32_t noise = 12345;
    for (int row = 0; row < img.rows; ++row)
      for (int col = 0; col < cols; ++col) {
        // A fixed seed and wrapping 32-bit arithmetic give the same grain on every run. The top
        // five bits range over 0 to 31, so grain lies between -16 and 15.
        noise = noise * 1664525u + 1013904223u;
        const int grain = static_cast<int>(noise >> 27) - 16;
        // Every seventh row, starting at row 3, is 90 in all three channels, giving a full-width
        // run of one colour between grainy rows.
        const bool flat = row % 7 == 3;
        auto level = [&](int v) { return std::clamp(flat ? 90 : v + grain, 0, 255); };
        img.set(row, col, level(col * 255 / std::max(cols - 1, 1)), level(row * 6), level((col + row) % 256));
      }
    img.separate(*sep);
    for (int row = 0; row < img.rows; ++row) {
      std::vector<std::uint8_t> c(cols), m(cols), y(cols), k(cols);
      const std::ptrdiff_t at = row * img.src_stride;
      sep->convert_row_u8(&img.r[at], &img.g[at], &img.b[at], c.data(), m.data(), y.data(), k.data(), cols);
      for (int col = 0; col < cols; ++col)
        ASSERT_EQ(img.cmyk_at(row, col), (std::vector<int>{c[col], m[col], y[col], k[col]}))
            << cols << " cols, at " << row << " " << col;
      for (std::ptrdiff_t pad = cols; pad < img.dst_stride; ++pad) ASSERT_EQ(img.k[row * img.dst_stride + pad], 77);
    }
  }
}

// Large enough for several bands marking colours apart; each quarter of the
// rows has colours of its own, scattered over the whole key range.
TEST(PlaneSeparation, colours_found_by_separate_bands_all_reach_the_planes) {
  auto sep = make_separation({});
  Image img(2100, 2000);
  std::vector<std::uint8_t> palette(3 * 4000);
  std::uint32_t noise = 99;
  for (auto& v : palette) {
    noise = noise * 1664525u + 1013904223u;
    v = static_cast<std::uint8_t>(noise >> 24);
  }
  // Maps blocks of 3 rows by 5 columns to palette entries, 1000 for each quarter of 525 rows. Row
  // 530, column 12 gives 1 * 1000 + (176 * 7919 + 2 * 104729) % 1000 = 1000 + 202, so entry 1202.
  auto entry = [](int row, int col) { return row / 525 * 1000 + (row / 3 * 7919 + col / 5 * 104729) % 1000; };
  for (int row = 0; row < img.rows; ++row)
    for (int col = 0; col < img.cols; ++col) {
      const std::uint8_t* p = &palette[3 * entry(row, col)];
      img.set(row, col, p[0], p[1], p[2]);
    }
  img.separate(*sep);
  // Reference inks are stored ink after ink, 4000 bytes apiece, so the black of entry e sits at
  // 12000 + e. Converting each palette entry once is enough to judge 4.2 million pixels.
  std::vector<std::uint8_t> cmyk(4 * 4000);
  for (int e = 0; e < 4000; ++e)
    sep->convert_row_u8(&palette[3 * e], &palette[3 * e + 1], &palette[3 * e + 2], &cmyk[e], &cmyk[4000 + e],
                        &cmyk[8000 + e], &cmyk[12000 + e], 1);
  for (int row = 0; row < img.rows; ++row)
    for (int col = 0; col < img.cols; ++col) {
      const int e = entry(row, col);
      const std::ptrdiff_t at = row * img.dst_stride + col;
      if (img.c[at] != cmyk[e] || img.m[at] != cmyk[4000 + e] || img.y[at] != cmyk[8000 + e] ||
          img.k[at] != cmyk[12000 + e])
        FAIL() << "wrong inks at " << row << " " << col;
    }
}

TEST(PlaneSeparation, white_black_and_flat_images) {
  auto sep = make_separation({});
  Image img(4, 6);
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 6; ++col) img.set(row, col, 40, 90, 160);
  img.set(1, 1, 255, 255, 255);
  img.set(2, 2, 0, 0, 0);
  img.separate(*sep);
  // Ink bytes are inverted, 255 for none and 0 for full. Two thirds of an ink is therefore 255 *
  // (1 - 2/3) = 85.
  EXPECT_EQ(img.cmyk_at(1, 1), (std::vector<int>{255, 255, 255, 255}));  // paper: no ink
  EXPECT_EQ(img.cmyk_at(2, 2), (std::vector<int>{85, 85, 85, 0}));       // 2/3 of each colour, full black
  EXPECT_EQ(img.cmyk_at(0, 0), img.cmyk_at(3, 5));

  Image empty(2, 2);
  sep->separate_planes_u8(empty.r.data(), empty.g.data(), empty.b.data(), empty.src_stride, empty.c.data(),
                          empty.m.data(), empty.y.data(), empty.k.data(), empty.dst_stride, 0, 2, nullptr);
  EXPECT_EQ(empty.cmyk_at(0, 0), (std::vector<int>{77, 77, 77, 77}));
}

TEST(PlaneSeparation, document_planes_separate_and_find_their_profile) {
  auto doc = DivuzDocument::create(Mode::CMYK, 6, 70, false);
  ASSERT_NE(doc, nullptr);
  // Both checks compare addresses, so the lookup must return the shared built-in object itself and
  // not an equal copy.
  EXPECT_EQ(CmykProfile::for_document(doc->icc_profile).get(), builtin_cmyk_profile());
  doc->icc_profile = builtin_profile_bytes();
  EXPECT_EQ(CmykProfile::for_document(doc->icc_profile).get(), builtin_cmyk_profile());

  Plane8 src[3] = {Plane8::allocate(6, 70, 200), Plane8::allocate(6, 70, 120), Plane8::allocate(6, 70, 40)};
  Plane8 dst[4] = {Plane8::allocate(6, 70), Plane8::allocate(6, 70), Plane8::allocate(6, 70), Plane8::allocate(6, 70)};
  src[2].row(3)[69] = 250;
  auto sep = make_separation({});
  // A single stride serves all three sources and another all four inks, so planes passed together
  // must be laid out alike; here they are allocated with the same size.
  sep->separate_planes_u8(src[0].data, src[1].data, src[2].data, src[0].stride, dst[0].data, dst[1].data,
                          dst[2].data, dst[3].data, dst[0].stride, 6, 70, nullptr);
  std::uint8_t c[2], m[2], y[2], k[2];
  const std::uint8_t r[2] = {200, 200}, g[2] = {120, 120}, b[2] = {40, 250};
  sep->convert_row_u8(r, g, b, c, m, y, k, 2);
  EXPECT_EQ(dst[0].row(5)[0], c[0]);
  EXPECT_EQ(dst[3].row(0)[69], k[0]);
  EXPECT_EQ(dst[2].row(3)[69], y[1]);
  EXPECT_EQ(dst[1].row(3)[69], m[1]);
}

TEST(SeparationMemo, remembers_colours_across_rows) {
  auto sep = make_separation({});
  SeparationMemo memo(sep);
  // 300 distinct colours: enough to fill in parallel.
  const int n = 300;
  std::vector<std::uint8_t> r(n), g(n), b(n);
  // Red and green repeat after 256 steps, and blue keeps the colours distinct. Entries 3 and 259
  // both have red 3 and green 21, but blue 1 and 129.
  for (int i = 0; i < n; ++i) {
    r[i] = static_cast<std::uint8_t>(i % 256);
    g[i] = static_cast<std::uint8_t>(i * 7 % 256);
    b[i] = static_cast<std::uint8_t>(i / 2);
  }
  std::vector<std::uint8_t> out(4 * n), again(4 * n), direct(4 * n);
  memo.row_u8(r.data(), g.data(), b.data(), &out[0], &out[n], &out[2 * n], &out[3 * n], n);
  memo.row_u8(r.data(), g.data(), b.data(), &again[0], &again[n], &again[2 * n], &again[3 * n], n);
  sep->convert_row_u8(r.data(), g.data(), b.data(), &direct[0], &direct[n], &direct[2 * n], &direct[3 * n], n);
  EXPECT_EQ(out, direct);
  EXPECT_EQ(again, direct);
  // A short row mixing known and new colours, filled on the calling thread.
  std::uint8_t r2[3] = {r[5], 17, r[5]}, g2[3] = {g[5], 33, g[5]}, b2[3] = {b[5], 250, b[5]};
  std::uint8_t o[12], d[12];
  // The outer pixels repeat entry 5 of the long row, while 17, 33, 250 did not occur in it, so one
  // call has to put remembered and newly converted inks in the right positions.
  memo.row_u8(r2, g2, b2, &o[0], &o[3], &o[6], &o[9], 3);
  sep->convert_row_u8(r2, g2, b2, &d[0], &d[3], &d[6], &d[9], 3);
  EXPECT_EQ(std::vector<std::uint8_t>(o, o + 12), std::vector<std::uint8_t>(d, d + 12));
}

TEST(RgbLinearizer, stays_inactive_for_srgb_empty_and_other_spaces) {
  const std::vector<std::uint8_t> cases[] = {{}, srgb_profile_bytes(), testing::tabulated_srgb_profile_bytes(),
                                             builtin_profile_bytes(), {9, 9, 9}};
  const std::uint8_t r[3] = {0, 128, 255}, g[3] = {10, 20, 30}, b[3] = {200, 100, 0};
  const std::uint16_t r16[2] = {0, 40000}, g16[2] = {65535, 1}, b16[2] = {300, 30000};
  for (const auto& icc : cases) {
    RgbLinearizer lin(icc);
    EXPECT_FALSE(lin.active()) << icc.size();
    float out[9], out16[6];
    // Even when inactive, the linearizer fills its output, using the plain sRGB decoding. Pixels
    // are interleaved, three floats each, so out16[3] below is the red of the second pixel.
    lin.linearize_u8(r, g, b, out, 3);
    lin.linearize_u16(r16, g16, b16, out16, 2);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(out[3 * i], static_cast<float>(srgb_decode(r[i] / 255.0)));
      EXPECT_EQ(out[3 * i + 2], static_cast<float>(srgb_decode(b[i] / 255.0)));
    }
    EXPECT_EQ(out16[3], static_cast<float>(srgb_decode(40000 / 65535.0)));
  }
}

TEST(RgbLinearizer, wide_gamut_profile_feeds_the_separation_its_own_colours) {
  RgbLinearizer lin(testing::wide_gamut_profile_bytes());
  ASSERT_TRUE(lin.active());
  const std::uint8_t r[3] = {255, 0, 128}, g[3] = {255, 255, 128}, b[3] = {255, 0, 128};
  float out[9];
  lin.linearize_u8(r, g, b, out, 3);
  for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(out[ch], 1.0, 2e-3);  // white stays white
  EXPECT_LT(out[3], -0.05);  // its green lies outside sRGB: red goes negative
  EXPECT_NEAR(out[7], std::pow(128 / 255.0, 2.2), 2e-3);  // a gamma-2.2 grey
  // 16-bit samples mean the same colours.
  const std::uint16_t r16[3] = {65535, 0, 128 * 257}, g16[3] = {65535, 65535, 128 * 257}, b16[3] = {65535, 0, 128 * 257};
  float out16[9];
  // 65535 is 255 * 257, so 128 * 257 / 65535 equals 128 / 255 and both depths describe the same
  // grey.
  lin.linearize_u16(r16, g16, b16, out16, 3);
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(out16[i], out[i], 2e-3) << i;

  auto sep = make_separation({});
  Image img = gradient_image(9, 11);
  img.separate(*sep, &lin);
  for (int row = 0; row < img.rows; ++row) {
    std::ptrdiff_t at = row * img.src_stride;
    std::vector<float> linear(3 * img.cols);
    // The reference takes the two steps by hand, linearizing a row to interleaved floats and then
    // converting those, and the combined call must match it byte for byte.
    lin.linearize_u8(&img.r[at], &img.g[at], &img.b[at], linear.data(), img.cols);
    std::vector<std::uint8_t> c(img.cols), m(img.cols), y(img.cols), k(img.cols);
    sep->convert_linear_row_u8(linear.data(), c.data(), m.data(), y.data(), k.data(), img.cols);
    for (int col = 0; col < img.cols; ++col)
      ASSERT_EQ(img.cmyk_at(row, col), (std::vector<int>{c[col], m[col], y[col], k[col]})) << row << " " << col;
  }
}

}  // namespace
}  // namespace photodoc::color
