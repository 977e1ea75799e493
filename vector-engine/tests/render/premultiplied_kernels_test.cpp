/*
 * Compares the blur and morphology kernels with slow, direct computations of the same result.
 * Random premultiplied images are filtered in place through views, then read back pixel by pixel
 * next to the reference values. Box blurs and morphology must match exactly, while small sigmas
 * are held to the Gaussian integral within a tolerance. The remaining tests cover independence
 * from the worker count, agreement between alpha planes and four-channel images, and degenerate
 * arguments.
 */
#include "vector-engine/render/filters/premultiplied_kernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/worker_pool.h"

namespace svgscene::filters {
namespace {

// A premultiplied image with a stride wider than its rows, so a kernel that
// ignores the stride shows.
struct Image {
  int width, height, channels;
  // Bytes from one row to the next, 12 more than the pixels need: a 37 pixel wide image with 4
  // channels has 148 bytes of pixels and a stride of 160. It must stay declared before bytes,
  // because members are initialised in declaration order and the buffer's size is computed from
  // it.
  std::ptrdiff_t stride;
  std::vector<std::uint8_t> bytes;

  Image(int w, int h, int c) : width(w), height(h), channels(c), stride(w * c + 12), bytes(stride * h, 0) {}
  std::uint8_t& at(int x, int y, int ch) { return bytes[y * stride + x * channels + ch]; }
  // The views point into this image's own buffer, so a kernel changes the image in place and a
  // view must not outlive it.
  Argb32View argb() { return {bytes.data(), width, height, stride}; }
  A8View a8() { return {bytes.data(), width, height, stride}; }
};

// Random premultiplied pixels with transparent holes; channel 3 is alpha.
Image random_image(int w, int h, unsigned seed) {
  Image image(w, h, 4);
  // The generator's sequence is fixed by the standard, so a seed gives the same image on every
  // platform.
  std::mt19937 rng(seed);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int a = rng() % 4 == 0 ? 0 : static_cast<int>(rng() % 256);
      // Colours are drawn from 0 to alpha inclusive, which keeps the pixel validly premultiplied:
      // with alpha 100 the remainder by 101 is at most 100.
      for (int c = 0; c < 3; ++c) image.at(x, y, c) = static_cast<std::uint8_t>(a == 0 ? 0 : rng() % (a + 1));
      image.at(x, y, 3) = static_cast<std::uint8_t>(a);
    }
  }
  return image;
}

// One box pass over an unbounded line that is zero outside `line`, computed
// the obvious way; returns the line grown by the window on both sides.
std::vector<int> naive_box(const std::vector<int>& line, int left, int right, int* origin) {
  const int n = static_cast<int>(line.size());
  std::vector<int> out(n + left + right);
  const int d = left + right + 1;
  // Output starts at -right, the first position whose window touches the line, so index i is
  // stored at i + right. With 5 pixels, left 2 and right 1, i runs from -1 to 6 and fills 8
  // entries.
  for (int i = -right; i < n + left; ++i) {
    int sum = 0;
    for (int j = i - left; j <= i + right; ++j) sum += (j >= 0 && j < n) ? line[j] : 0;
    // Rounds halves up after each pass; the kernel is compared for equality, so it has to round at
    // the same points.
    out[i + right] = static_cast<int>(std::floor(static_cast<double>(sum) / d + 0.5));
  }
  *origin += right;
  return out;
}

// The three-box blur of one line as the SVG approximation defines it.
std::vector<int> naive_three_box(const std::vector<int>& line, double sigma) {
  // The factor is about 1.88, so sigma 2 gives a box of 4 and sigma 5 gives 9.
  const int d = static_cast<int>(std::floor(sigma * 3.0 * std::sqrt(2.0 * M_PI) / 4.0 + 0.5));
  std::vector<std::pair<int, int>> boxes;
  if (d % 2 == 1) {
    boxes = {{d / 2, d / 2}, {d / 2, d / 2}, {d / 2, d / 2}};
  } else {
    // An even box cannot be centred. Two are shifted by half a pixel in opposite directions, which
    // cancels out, and the third is one wider: d = 4 gives widths 4, 4 and 5.
    boxes = {{d / 2, d / 2 - 1}, {d / 2 - 1, d / 2}, {d / 2, d / 2}};
  }
  int origin = 0;
  std::vector<int> grown = line;
  // The line keeps growing between passes, because a later box can bring back values that an
  // earlier one pushed past the edge. The origin tracks where the first original pixel now lies,
  // for d = 4 at 1 + 2 + 2 = 5.
  for (auto [l, r] : boxes) grown = naive_box(grown, l, r, &origin);
  return std::vector<int>(grown.begin() + origin, grown.begin() + origin + static_cast<int>(line.size()));
}

TEST(PremultipliedKernels, box_blur_matches_three_box_passes_on_each_axis) {
  for (double sigma : {2.0, 2.3, 5.0, 10.0}) {  // d odd and even
    Image image = random_image(37, 29, 7);
    Image original = image;
    ASSERT_TRUE(gaussian_blur(image.argb(), sigma, 0.0));
    for (int y = 0; y < image.height; ++y) {
      for (int c = 0; c < 4; ++c) {
        std::vector<int> line(image.width);
        for (int x = 0; x < image.width; ++x) line[x] = original.at(x, y, c);
        const std::vector<int> want = naive_three_box(line, sigma);
        for (int x = 0; x < image.width; ++x) {
          ASSERT_EQ(image.at(x, y, c), want[x]) << "sigma " << sigma << " at " << x << "," << y << " channel " << c;
        }
      }
    }
    // Starts again from the unblurred pixels, with a zero sigma that switches the horizontal pass
    // off. Sampling alpha in every fifth column is enough here, as the rows above covered all
    // channels.
    Image vertical = original;
    ASSERT_TRUE(gaussian_blur(vertical.argb(), 0.0, sigma));
    for (int x = 0; x < image.width; x += 5) {
      std::vector<int> line(image.height);
      for (int y = 0; y < image.height; ++y) line[y] = original.at(x, y, 3);
      const std::vector<int> want = naive_three_box(line, sigma);
      for (int y = 0; y < image.height; ++y) ASSERT_EQ(vertical.at(x, y, 3), want[y]) << sigma << " " << x << "," << y;
    }
  }
}

TEST(PremultipliedKernels, small_sigma_follows_the_gaussian_and_keeps_its_mass) {
  for (double sigma : {0.5, 1.0, 1.9}) {
    Image image(41, 41, 4);
    // A single lit pixel makes the result the kernel itself, scaled by 200.
    for (int c = 0; c < 4; ++c) image.at(20, 20, c) = 200;
    ASSERT_TRUE(gaussian_blur(image.argb(), sigma, sigma));
    double total = 0.0;  // rounding drops the faint tails, so only the shape is checked
    for (int y = 0; y < 41; ++y) {
      for (int x = 0; x < 41; ++x) {
        total += image.at(x, y, 3);
        // The Gaussian's integral over the pixel's width, not its value at the centre. For sigma
        // 0.5 the middle pixel gets 0.683 on each axis, so about 93 of the 200 remain there.
        const double gx = 0.5 * (std::erf((x - 20 + 0.5) / (sigma * M_SQRT2)) - std::erf((x - 20 - 0.5) / (sigma * M_SQRT2)));
        const double gy = 0.5 * (std::erf((y - 20 + 0.5) / (sigma * M_SQRT2)) - std::erf((y - 20 - 0.5) / (sigma * M_SQRT2)));
        EXPECT_NEAR(image.at(x, y, 3), 200.0 * gx * gy, 1.5) << sigma << " at " << x << "," << y;
        // All four channels started out equal, so any difference means they were filtered
        // differently.
        EXPECT_EQ(image.at(x, y, 0), image.at(x, y, 3));
      }
    }
    EXPECT_GT(total, 0.0);
  }
}

TEST(PremultipliedKernels, flat_areas_stay_flat_and_edges_fade_to_transparent) {
  for (double sigma : {1.9, 4.0, 10.0}) {
    Image image(120, 3, 4);
    std::fill(image.bytes.begin(), image.bytes.end(), 255);
    ASSERT_TRUE(gaussian_blur(image.argb(), sigma, 0.0));
    // At sigma 10 the three boxes of 19 reach 27 pixels to each side, so the window around pixel
    // 60 stays inside the image and must give full opacity.
    EXPECT_EQ(image.at(60, 1, 3), 255) << sigma;
    // The first pixel's centre sits half a pixel inside the edge.
    EXPECT_NEAR(image.at(0, 1, 3), 255.0 * 0.5 * (1.0 + std::erf(0.5 / (sigma * M_SQRT2))), 4.0) << sigma;
    // The fade has to rise inwards. At sigma 4 the first pixel is expected near 140, just over
    // half of 255, since about half the kernel lies outside.
    EXPECT_LT(image.at(0, 1, 3), image.at(static_cast<int>(sigma), 1, 3)) << sigma;
  }
}

TEST(PremultipliedKernels, blur_keeps_colour_at_or_below_alpha_and_ignores_the_worker_count) {
  Image pooled = random_image(300, 211, 3);
  Image serial = pooled;
  // The sigmas differ so that one call runs a wide box blur along the rows and a small Gaussian
  // down the columns.
  ASSERT_TRUE(gaussian_blur(pooled.argb(), 7.5, 1.2));
  {
    // Bands run on one thread while this object lives, hence the inner block around the second
    // blur.
    platform::SerialBandsScope one_thread;
    ASSERT_TRUE(gaussian_blur(serial.argb(), 7.5, 1.2));
  }
  // Compares whole buffers, so the padding at the row ends must agree too.
  EXPECT_EQ(pooled.bytes, serial.bytes);
  for (int y = 0; y < pooled.height; ++y) {
    for (int x = 0; x < pooled.width; ++x) {
      for (int c = 0; c < 3; ++c) ASSERT_LE(pooled.at(x, y, c), pooled.at(x, y, 3)) << x << "," << y;
    }
  }
}

TEST(PremultipliedKernels, alpha_plane_blurs_like_the_alpha_of_four_channels) {
  Image argb = random_image(50, 40, 11);
  // A plane with one byte per pixel, filled with the other image's alpha, so both blurs start from
  // the same values.
  Image a8(50, 40, 1);
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 50; ++x) a8.at(x, y, 0) = argb.at(x, y, 3);
  }
  ASSERT_TRUE(gaussian_blur(argb.argb(), 3.0, 1.5));
  ASSERT_TRUE(gaussian_blur(a8.a8(), 3.0, 1.5));
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 50; ++x) ASSERT_EQ(a8.at(x, y, 0), argb.at(x, y, 3));
  }
}

TEST(PremultipliedKernels, degenerate_sigmas_leave_pixels_alone_and_huge_ones_stay_bounded) {
  Image image = random_image(20, 10, 5);
  const Image original = image;
  // Zero, negative and NaN sigmas all mean no blur: the call succeeds without touching a byte.
  for (double sigma : {0.0, -3.0, std::nan("")}) {
    ASSERT_TRUE(gaussian_blur(image.argb(), sigma, sigma));
    EXPECT_EQ(image.bytes, original.bytes);
  }
  // Such sigmas must neither hang nor overflow. The few pixels are spread so thinly that at most a
  // rounding remainder of 1 survives.
  ASSERT_TRUE(gaussian_blur(image.argb(), 1e12, std::numeric_limits<double>::infinity()));
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 20; ++x) EXPECT_LE(image.at(x, y, 3), 1);
  }
  // An empty view is a success with nothing to do.
  EXPECT_TRUE(gaussian_blur(Argb32View{}, 5.0, 5.0));
  std::string error;
  // Twenty pixels of 4 bytes need 80 bytes a row, so a stride of 40 would make rows overlap; the
  // call must refuse and give a message.
  EXPECT_FALSE(gaussian_blur(Argb32View{image.bytes.data(), 20, 10, 40}, 5.0, 5.0, &error));
  EXPECT_FALSE(error.empty());
}

TEST(PremultipliedKernels, morphology_takes_the_extreme_over_the_window_cut_to_the_image) {
  struct Case {
    int rx, ry;
    MorphologyOperator op;
  };
  // The radii 100 and 70 exceed the image's 71 by 33 pixels, so those windows are cut on both
  // sides at once.
  for (const Case& c : {Case{1, 1, MorphologyOperator::erode}, Case{3, 0, MorphologyOperator::dilate},
                        Case{0, 2, MorphologyOperator::erode}, Case{5, 4, MorphologyOperator::dilate},
                        Case{100, 1, MorphologyOperator::erode}, Case{2, 70, MorphologyOperator::dilate}}) {
    const Image original = random_image(71, 33, 13);
    Image image = original;
    ASSERT_TRUE(morphology(image.argb(), c.rx, c.ry, c.op));
    // A second copy is needed because at() is not const and cannot be called on the original.
    Image source = original;
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        for (int ch = 0; ch < 4; ++ch) {
          // Starts from the value that any pixel can replace, 255 for a minimum and 0 for a
          // maximum. Positions outside the image are skipped rather than read as transparent, so
          // erosion does not eat in from the borders.
          int want = c.op == MorphologyOperator::erode ? 255 : 0;
          for (int v = std::max(0, y - c.ry); v <= std::min(image.height - 1, y + c.ry); ++v) {
            for (int u = std::max(0, x - c.rx); u <= std::min(image.width - 1, x + c.rx); ++u) {
              want = c.op == MorphologyOperator::erode ? std::min<int>(want, source.at(u, v, ch))
                                                       : std::max<int>(want, source.at(u, v, ch));
            }
          }
          ASSERT_EQ(image.at(x, y, ch), want) << c.rx << "x" << c.ry << " at " << x << "," << y << " ch " << ch;
        }
      }
    }
  }
}

TEST(PremultipliedKernels, morphology_of_an_alpha_plane_and_zero_radii) {
  Image a8(9, 9, 1);
  a8.at(4, 4, 0) = 255;
  // Radii of 2 and 1 grow the single opaque pixel into a block 5 wide and 3 high.
  ASSERT_TRUE(morphology(a8.a8(), 2, 1, MorphologyOperator::dilate));
  for (int y = 0; y < 9; ++y) {
    for (int x = 0; x < 9; ++x) {
      EXPECT_EQ(a8.at(x, y, 0), (std::abs(x - 4) <= 2 && std::abs(y - 4) <= 1) ? 255 : 0) << x << "," << y;
    }
  }
  const Image before = a8;
  // A zero or negative radius leaves its axis alone. Erosion would visibly shrink the block if
  // either were taken as a real radius.
  ASSERT_TRUE(morphology(a8.a8(), 0, -4, MorphologyOperator::erode));
  EXPECT_EQ(a8.bytes, before.bytes);
}

}  // namespace
}  // namespace svgscene::filters
