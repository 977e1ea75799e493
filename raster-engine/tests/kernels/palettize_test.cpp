/*
 * Runs the whole reduction on separate colour planes: a palette is chosen for the rect, the pixels
 * are mapped to it, and colours, indices and palette come out. The number after the colour count
 * picks the palette kind: 0 adaptive, 1 uniform, 2 web and 3 grey. Kinds that cannot serve the
 * given planes fall back to another one. Rects are given as top, left, bottom, right, and outputs
 * start at their own origin.
 */
#include "raster-engine/kernels/palettize.h"

#include <gtest/gtest.h>

#include <set>

#include "raster-engine/tests/kernel_test_planes.h"

namespace photodoc::fast {
namespace {

using testing::Plane8T;

TEST(Palettize, three_planes_reduce_to_the_asked_colours_with_index_and_palette_out) {
  Plane8T r(30, 40), g(30, 40), b(30, 40);
  r.fill([](int y, int x) { return testing::busy_sample(y, x, 1); });
  g.fill([](int y, int x) { return testing::busy_sample(y, x, 2); });
  b.fill([](int, int x) { return static_cast<std::uint8_t>(x * 6); });
  // The outputs have the size of the rect, 25 - 5 = 20 rows by 37 - 7 = 30 columns.
  Plane8T dr(20, 30), dg(20, 30), db(20, 30);
  const View8 src[3] = {r.view(), g.view(), b.view()};
  const View8 dst[3] = {dr.view(), dg.view(), db.view()};
  // Rows are 32 bytes apart though only 30 are used, so the filler 0xEE shows whether a row runs
  // past its width.
  std::vector<std::uint8_t> index(20 * 32, 0xEE);
  Palette palette;
  ASSERT_TRUE(palettize(src, dst, 3, {5, 7, 25, 37}, 12, 0, 1, DitherMethod::floyd_steinberg, 100, true, &palette,
                        index.data(), 32, nullptr));
  EXPECT_LE(palette.count, 12);
  std::set<std::vector<int>> used;
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 30; ++x) {
      const int i = index[static_cast<std::size_t>(y * 32 + x)];
      // This has to stop the test on failure, since the index is used to read the palette next.
      ASSERT_LT(i, palette.count);
      EXPECT_EQ(dr.at(y, x), palette.entries[i][0]);
      EXPECT_EQ(dg.at(y, x), palette.entries[i][1]);
      EXPECT_EQ(db.at(y, x), palette.entries[i][2]);
    }
    EXPECT_EQ(index[static_cast<std::size_t>(y * 32 + 31)], 0xEE);  // past the rect width
  }
}

TEST(Palettize, palette_kinds_pick_their_palettes_and_fall_back) {
  Plane8T grey(8, 32), out(8, 32);
  grey.fill([](int, int x) { return static_cast<std::uint8_t>(x * 8); });
  const View8 src[1] = {grey.view()};
  const View8 dst[1] = {out.view()};
  // The count is what the chosen palette must really hold. The grey ramp asked for 900 colours
  // stops at 256, the most a byte index can address.
  struct Case {
    int kind, colours;
    int count;
  } cases[] = {
      {1, 7, 7},    // uniform on one channel: 7 levels
      {2, 5, 5},    // web on one plane is the uniform palette
      {3, 3, 3},    // grey ramp
      {3, 900, 256},
      {0, 4, 4},    // adaptive
  };
  for (const Case& c : cases) {
    Palette p;
    ASSERT_TRUE(palettize(src, dst, 1, {0, 0, 8, 32}, c.colours, c.kind, 0, DitherMethod::none, 0, false, &p, nullptr, 0,
                          nullptr))
        << c.kind;
    EXPECT_EQ(p.count, c.count) << c.kind;
  }
  // Four planes cannot hold a uniform grid of 8 colours: the adaptive palette takes over.
  const View8 four[4] = {grey.view(), grey.view(), grey.view(), grey.view()};
  Plane8T o1(8, 32), o2(8, 32), o3(8, 32), o4(8, 32);
  const View8 four_out[4] = {o1.view(), o2.view(), o3.view(), o4.view()};
  Palette p;
  // A uniform grid on four channels needs at least 2^4 = 16 entries, more than the 8 allowed.
  ASSERT_TRUE(palettize(four, four_out, 4, {0, 0, 8, 32}, 8, 1, 0, DitherMethod::none, 0, false, &p, nullptr, 0, nullptr));
  EXPECT_EQ(p.channels, 4);
  EXPECT_LE(p.count, 8);
}

TEST(Palettize, refusals_write_nothing) {
  // Source, output and index start with different values, 9, 1 and 5, so any write by a refused
  // call would be seen.
  Plane8T src(4, 4, 9), dst(4, 4, 1);
  const View8 s[1] = {src.view()};
  const View8 d[1] = {dst.view()};
  std::vector<std::uint8_t> index(16, 5);
  std::string error;
  EXPECT_FALSE(palettize(s, d, 0, {0, 0, 4, 4}, 4, 0, 1, DitherMethod::none, 0, false, nullptr, nullptr, 0, &error));
  EXPECT_EQ(error, "Palettize needs 1 … 4 colour planes");
  // A row step of 3 cannot hold the 4 columns of the rect.
  EXPECT_FALSE(palettize(s, d, 1, {0, 0, 4, 4}, 4, 0, 1, DitherMethod::none, 0, false, nullptr, index.data(), 3, &error));
  EXPECT_EQ(error, "the index plane is narrower than the rect");
  EXPECT_FALSE(palettize(s, d, 1, {0, 0, 5, 4}, 4, 0, 1, DitherMethod::none, 0, false, nullptr, nullptr, 0, &error));
  EXPECT_EQ(error, "the filter rect is not inside the source plane");
  EXPECT_EQ(dst.pixels(), std::vector<std::uint8_t>(16, 1));
  EXPECT_EQ(index, std::vector<std::uint8_t>(16, 5));
  // The same buffers work once the arguments are valid, with a row step equal to the width. The
  // flat source has one colour, so the output is exactly 9.
  EXPECT_TRUE(palettize(s, d, 1, {0, 0, 4, 4}, 4, 0, 1, DitherMethod::none, 0, false, nullptr, index.data(), 4, &error));
  EXPECT_EQ(dst.pixels(), std::vector<std::uint8_t>(16, 9));
}

}  // namespace
}  // namespace photodoc::fast
