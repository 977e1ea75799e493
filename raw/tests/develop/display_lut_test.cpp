// The host display table over the preview: an identity lattice changes
// nothing, a lattice of two points is a plain blend of its corners, a
// channel swap swaps, and alpha never moves.
#include "raw/tables/display_lut.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {

std::vector<float> lattice(int n, const std::function<void(float, float, float, float*)>& f) {
  std::vector<float> out(std::size_t(n) * n * n * 3);
  for (int b = 0; b < n; ++b)
    for (int g = 0; g < n; ++g)
      for (int r = 0; r < n; ++r)
        f(float(r) / float(n - 1), float(g) / float(n - 1), float(b) / float(n - 1),
          out.data() + ((std::size_t(b) * n + g) * n + r) * 3);
  return out;
}

TEST(HostDisplayLUT, identity_swap_and_two_point_lattices_filter_as_trilinear_lookups) {
  std::vector<std::uint8_t> pixels;
  for (int v = 0; v < 256; v += 5) pixels.insert(pixels.end(), {std::uint8_t(v), std::uint8_t(255 - v), std::uint8_t(v / 2), std::uint8_t(v)});
  const int w = int(pixels.size() / 4);
  struct Case {
    const char* name;
    int n;
    std::function<void(float, float, float, float*)> f;
    std::function<double(double, double, double, int)> expected;
  };
  const Case cases[] = {
      {"identity of 65", 65, [](float r, float g, float b, float* o) { o[0] = r, o[1] = g, o[2] = b; },
       [](double r, double g, double b, int k) { return k == 0 ? r : k == 1 ? g : b; }},
      {"red and blue swapped", 17, [](float r, float g, float b, float* o) { o[0] = b, o[1] = g, o[2] = r; },
       [](double r, double g, double b, int k) { return k == 0 ? b : k == 1 ? g : r; }},
      // Two points: every value is the blend of the eight corners, here a
      // darkening by half with a lift of the blue corner.
      {"two points", 2, [](float r, float g, float b, float* o) { o[0] = r / 2, o[1] = g / 2, o[2] = b / 2 + 0.25f * b; },
       [](double r, double g, double b, int k) { return k == 0 ? r / 2 : k == 1 ? g / 2 : 0.75 * b; }},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> out = pixels;
    const std::vector<float> table = lattice(c.n, c.f);
    korvi::raw::HeskApplyDisplayLUT(out.data(), w, 1, out.size(), table.data(), c.n);
    for (int x = 0; x < w; ++x) {
      const double r = pixels[x * 4] / 255.0, g = pixels[x * 4 + 1] / 255.0, b = pixels[x * 4 + 2] / 255.0;
      for (int k = 0; k < 3; ++k)
        ASSERT_NEAR(out[x * 4 + k], c.expected(r, g, b, k) * 255.0, 0.51) << c.name << " pixel " << x << " channel " << k;
      ASSERT_EQ(out[x * 4 + 3], pixels[x * 4 + 3]) << c.name;
    }
  }
  // A size outside 2..128 leaves the pixels alone.
  std::vector<std::uint8_t> out = pixels;
  const std::vector<float> one(3, 0.0f);
  korvi::raw::HeskApplyDisplayLUT(out.data(), w, 1, out.size(), one.data(), 1);
  EXPECT_EQ(out, pixels);
}

}  // namespace
