/*
 * Checks the conversions from three 8-bit RGB planes to an index plane with a 256-entry colour
 * table, and the one that reads such a picture back. A test fills an RgbImage, passes its planes
 * and a ColorTable to a conversion, and compares the indices or table entries with values worked
 * out by hand, with a second conversion or with a direct palette lookup. Refused calls are checked
 * for their exact message and, in places, for what they had already written. Some image sizes and
 * table lengths steer the conversion onto a particular route, so they cannot be changed freely.
 */
#include "raster-engine/modes/indexed_conversion.h"

#include <gtest/gtest.h>

#include <set>

#include "raster-engine/kernels/palette_mapping.h"
#include "raster-engine/modes/color_tables.h"
#include "raster-engine/tests/kernel_test_planes.h"

namespace photodoc::fast {
namespace {

using testing::Plane8T;

// Three planes and an index plane of one size.
struct RgbImage {
  Plane8T r, g, b, index;
  // The index plane starts as 0xEE, so a test can tell an index that was written from one that was
  // left alone, as the refused Exact table below does.
  RgbImage(int rows, int cols) : r(rows, cols), g(rows, cols), b(rows, cols), index(rows, cols, 0xEE) {}
  void fill(const std::function<std::array<int, 3>(int, int)>& f) {
    for (int y = 0; y < r.rows; ++y)
      for (int x = 0; x < r.cols; ++x) {
        const auto c = f(y, x);
        r.at(y, x) = static_cast<std::uint8_t>(c[0]);
        g.at(y, x) = static_cast<std::uint8_t>(c[1]);
        b.at(y, x) = static_cast<std::uint8_t>(c[2]);
      }
  }
  void busy() {
    fill([](int y, int x) {
      return std::array<int, 3>{testing::busy_sample(y, x, 1), testing::busy_sample(y, x, 2), testing::busy_sample(y, x, 3)};
    });
  }
  // The array is a temporary, so a pointer from rgb().data() is good for the one call it is passed
  // to and must not be stored.
  std::array<PlaneRef8, 3> rgb() { return {r.ref(), g.ref(), b.ref()}; }
};

// Fills entries from 0 upward and leaves the rest as ColorTable makes them. Nothing checks the
// length, so the list may hold at most 256 colours.
ColorTable table_of(const std::vector<std::array<int, 3>>& colours) {
  ColorTable t;
  for (std::size_t i = 0; i < colours.size(); ++i) {
    t.r[i] = static_cast<std::uint8_t>(colours[i][0]);
    t.g[i] = static_cast<std::uint8_t>(colours[i][1]);
    t.b[i] = static_cast<std::uint8_t>(colours[i][2]);
  }
  return t;
}

// The first `count` table entries as a palette.
Palette palette_of(const ColorTable& table, int count) {
  Palette p;
  p.count = count;
  for (int i = 0; i < count; ++i) {
    p.entries[i][0] = table.r[i];
    p.entries[i][1] = table.g[i];
    p.entries[i][2] = table.b[i];
  }
  return p;
}

TEST(IndexedConversion, resolution_is_checked_before_the_planes) {
  const std::array<PlaneRef8, 3> none{};
  ColorTable table;
  // 2 and 9 lie just outside the accepted 3…8. The planes are empty as well, so getting the
  // resolution message shows which check comes first.
  for (int bits : {2, 9}) {
    std::string error;
    EXPECT_FALSE(rgb_to_indexed_exact(none.data(), bits, PlaneRef8{}, table, &error));
    EXPECT_EQ(error, "Indexed Color resolution must be 3…8 bits/pixel");
    EXPECT_FALSE(rgb_to_indexed_uniform(none.data(), bits, false, PlaneRef8{}, table, &error));
    EXPECT_EQ(error, "Indexed Color resolution must be 3…8 bits/pixel");
    EXPECT_FALSE(rgb_to_indexed_adaptive(none.data(), bits, 1, DitherMethod::none, 0, PlaneRef8{}, table, &error));
    EXPECT_EQ(error, "Indexed Color resolution must be 3…8 bits/pixel");
  }
  std::string error;
  // With an accepted resolution the same empty planes are what the call refuses.
  EXPECT_FALSE(rgb_to_indexed_exact(none.data(), 8, PlaneRef8{}, table, &error));
  EXPECT_EQ(error, "RGB → Indexed: bad planes");
}

TEST(IndexedConversion, exact_table_lists_colours_in_ascending_order_black_first) {
  RgbImage img(3, 2);
  // Neither black nor white is among these six, yet the table holds both: 6 + 2 = 8 entries,
  // exactly what 3 bits allow. Sorted as 0xRRGGBB they run 000000, 000007, 000500, 030303, 090909,
  // 0A0000, C80101, FFFFFF.
  const std::vector<std::array<int, 3>> six = {{10, 0, 0}, {0, 5, 0}, {0, 0, 7}, {9, 9, 9}, {200, 1, 1}, {3, 3, 3}};
  img.fill([&](int y, int x) { return six[static_cast<std::size_t>(y * 2 + x)]; });
  ColorTable table;
  std::string error;
  ASSERT_TRUE(rgb_to_indexed_exact(img.rgb().data(), 3, img.index.ref(), table, &error)) << error;
  EXPECT_EQ(table.r[0] + table.g[0] + table.b[0], 0);
  EXPECT_EQ(table.r[7], 255);  // white last of the eight
  EXPECT_EQ(table.b[1], 7);    // 0x000007 follows black
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 2; ++x) {
      const int i = img.index.at(y, x);
      const auto& c = six[static_cast<std::size_t>(y * 2 + x)];
      EXPECT_EQ((std::array<int, 3>{table.r[i], table.g[i], table.b[i]}), c);
    }
  // Entries past the eight in use must read as zero, not as leftovers.
  for (int i = 8; i < 256; ++i) EXPECT_EQ(table.r[i] + table.g[i] + table.b[i], 0) << i;

  // Seven colours would fit eight entries by themselves, but black and white take two more and 9 >
  // 8. The refusal must come before an index is written.
  RgbImage seven(1, 7);
  seven.fill([](int, int x) { return std::array<int, 3>{x + 1, 0, 0}; });
  EXPECT_FALSE(rgb_to_indexed_exact(seven.rgb().data(), 3, seven.index.ref(), table, &error));
  EXPECT_EQ(error, "the image has more colours than an Exact table of this depth holds");
  EXPECT_EQ(seven.index.at(0, 0), 0xEE);
}

TEST(IndexedConversion, uniform_mapping_rounds_to_the_nearest_level_and_writes_its_table) {
  RgbImage img(2, 256);
  // Red and green run in opposite directions, so one row tests both sides of the rounding. Three
  // bits give two levels per channel: at x = 127 red 127 goes to 0 while green 128 goes to 255.
  img.fill([](int, int x) { return std::array<int, 3>{x, 255 - x, x}; });
  ColorTable table;
  ASSERT_TRUE(rgb_to_indexed_uniform(img.rgb().data(), 3, false, img.index.ref(), table, nullptr));
  for (int x = 0; x < 256; ++x) {
    const int i = img.index.at(0, x);
    EXPECT_EQ(table.r[i], x < 128 ? 0 : 255) << x;
    EXPECT_EQ(table.g[i], 255 - x < 128 ? 0 : 255) << x;
  }
  // Ordered: a flat mid grey on two levels lights half the 8 x 8 cell.
  RgbImage flat(8, 8);
  // 128 / 255 of the 64 cells is 32.1, hence the 32 lit pixels expected.
  flat.fill([](int, int) { return std::array<int, 3>{128, 128, 128}; });
  ASSERT_TRUE(rgb_to_indexed_uniform(flat.rgb().data(), 3, true, flat.index.ref(), table, nullptr));
  int white = 0;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) white += table.r[flat.index.at(y, x)] == 255;
  EXPECT_EQ(white, 32);

  ColorTable written;
  std::string error;
  // The source planes are good here and the index plane alone is empty, which is enough for the
  // bad planes message. A caller cannot count on its old table after this failure.
  EXPECT_FALSE(rgb_to_indexed_uniform(img.rgb().data(), 4, false, PlaneRef8{}, written, &error));
  EXPECT_EQ(error, "RGB → Indexed: bad planes");
  EXPECT_EQ(written.r[8], 255);  // the table was written before the planes were checked
}

TEST(IndexedConversion, given_tables_map_with_ties_to_the_lower_index_and_check_their_count) {
  RgbImage img(4, 4);
  img.fill([](int, int) { return std::array<int, 3>{100, 100, 100}; });
  // Red 100 is 10 away from both 90 and 110, so entries 0, 1 and 2 tie and index 0 must win.
  ColorTable table = table_of({{90, 100, 100}, {110, 100, 100}, {110, 100, 100}});
  ASSERT_TRUE(rgb_to_indexed_table(img.rgb().data(), table, 3, DitherMethod::none, 0, img.index.ref(), nullptr));
  EXPECT_EQ(img.index.at(2, 2), 0);
  // The exact colour stands at 1 and again at 2. The lower one must win in the ordered dither too.
  ASSERT_TRUE(rgb_to_indexed_table(img.rgb().data(), table_of({{0, 0, 0}, {100, 100, 100}, {100, 100, 100}}), 3,
                                   DitherMethod::bayer8, 100, img.index.ref(), nullptr));
  EXPECT_EQ(img.index.at(0, 0), 1);

  // A count of 1 hides the other two entries, so index 0 is the single legal answer whatever error
  // is carried along.
  ASSERT_TRUE(rgb_to_indexed_table(img.rgb().data(), table, 1, DitherMethod::floyd_steinberg, 100, img.index.ref(), nullptr));
  EXPECT_EQ(img.index.pixels(), std::vector<std::uint8_t>(16, 0));
  // With a bad count and bad planes together, the planes are reported. This is the reverse of the
  // resolution check, which comes ahead of the planes.
  for (int count : {0, 257}) {
    std::string error;
    EXPECT_FALSE(rgb_to_indexed_table(img.rgb().data(), table, count, DitherMethod::none, 0, img.index.ref(), &error));
    EXPECT_EQ(error, "RGB → Indexed: the table needs 1…256 entries");
    EXPECT_FALSE(rgb_to_indexed_table(img.rgb().data(), table, count, DitherMethod::none, 0, PlaneRef8{}, &error));
    EXPECT_EQ(error, "RGB → Indexed: bad planes");
  }
}

TEST(IndexedConversion, floyd_steinberg_amount_0_is_plain_and_amounts_above_100_act_as_100) {
  RgbImage img(40, 50), other(40, 50);
  img.busy();
  other.busy();
  ColorTable system;
  system_color_table(system);
  ASSERT_TRUE(rgb_to_indexed_table(img.rgb().data(), system, 256, DitherMethod::floyd_steinberg, 0, img.index.ref(), nullptr));
  // The amount of 100 must have no effect when the method is none.
  ASSERT_TRUE(rgb_to_indexed_table(other.rgb().data(), system, 256, DitherMethod::none, 100, other.index.ref(), nullptr));
  EXPECT_EQ(img.index.pixels(), other.index.pixels());
  ASSERT_TRUE(rgb_to_indexed_table(img.rgb().data(), system, 256, DitherMethod::floyd_steinberg, 150, img.index.ref(), nullptr));
  ASSERT_TRUE(rgb_to_indexed_table(other.rgb().data(), system, 256, DitherMethod::floyd_steinberg, 100, other.index.ref(), nullptr));
  EXPECT_EQ(img.index.pixels(), other.index.pixels());
  // Guards the comparison above: if the amount were ignored altogether, 150 and 100 would agree
  // for the wrong reason. The index plane of img still holds the result for 150.
  ASSERT_TRUE(rgb_to_indexed_table(other.rgb().data(), system, 256, DitherMethod::floyd_steinberg, 50, other.index.ref(), nullptr));
  EXPECT_NE(img.index.pixels(), other.index.pixels());
}

TEST(IndexedConversion, ordered_dither_with_one_colour_and_the_other_methods_through_the_palette_mapper) {
  RgbImage img(16, 16);
  img.busy();
  ASSERT_TRUE(rgb_to_indexed_table(img.rgb().data(), table_of({{50, 60, 70}}), 1, DitherMethod::bayer8, 100,
                                   img.index.ref(), nullptr));
  EXPECT_EQ(img.index.pixels(), std::vector<std::uint8_t>(256, 0));

  // Method 9 (Stucki) is carried out by the palette mapper on interleaved pixels.
  ColorTable table;
  // Five bits make a table of 32 entries, the count passed to both routes below.
  uniform_color_table(5, table, nullptr);
  ASSERT_TRUE(rgb_to_indexed_table(img.rgb().data(), table, 32, DitherMethod::stucki, 70, img.index.ref(), nullptr));
  const Palette p = palette_of(table, 32);
  std::vector<std::uint8_t> px;
  // The expected indices come from calling the mapper directly on the same pixels, packed as three
  // bytes each, with the same palette, method and amount.
  ASSERT_TRUE(interleave(img.rgb().data(), px));
  std::vector<std::uint8_t> expected(256);
  ASSERT_TRUE(map_to_palette(px.data(), 16, 16, 3, p, DitherMethod::stucki, 70, true, nullptr, expected.data(), nullptr));
  EXPECT_EQ(img.index.pixels(), expected);
}

TEST(IndexedConversion, every_dither_method_maps_a_grey_ramp_onto_a_table_and_keeps_its_level) {
  RgbImage img(64, 256);
  img.fill([](int, int x) { return std::array<int, 3>{x, x, x}; });
  // By squared RGB distance a neutral grey is nearest black up to 127 and nearest white from 128,
  // so red should win only where a dither moves the channels apart.
  const ColorTable table = table_of({{0, 0, 0}, {255, 255, 255}, {255, 0, 0}});
  for (int m = 0; m <= 13; ++m) {
    ASSERT_TRUE(rgb_to_indexed_table(img.rgb().data(), table, 3, static_cast<DitherMethod>(m), 100, img.index.ref(), nullptr))
        << m;
    double mean = 0;
    for (std::uint8_t i : img.index.pixels()) {
      ASSERT_LT(i, 3) << m;
      // Green is 255 for white and 0 for black and red, so the mean is 255 times the share of
      // white pixels.
      mean += table.g[i];
    }
    mean /= 64.0 * 256;
    // Plain and threshold mapping round each grey; the dithers keep the mean
    // of the ramp (127.5), Atkinson less closely.
    if (m >= 2) {
      EXPECT_NEAR(mean, 127.5, m == 7 ? 12 : 4) << m;
    }
  }
}

TEST(IndexedConversion, floyd_steinberg_on_the_full_table_equals_the_grid_answers) {
  // 2048 x 1024 pixels take the full table; one row fewer does not. Rows
  // never depend on the rows below them, so the shared rows must agree.
  ColorTable system;
  system_color_table(system);
  RgbImage big(2048, 1024), small(2047, 1024);
  // The colour depends on y and x alone, so both images hold the same pixels in their shared rows.
  const auto pattern = [](int y, int x) {
    return std::array<int, 3>{(x * 7 + y) & 255, (y * 3) & 255, (x ^ y) & 255};
  };
  big.fill(pattern);
  small.fill(pattern);
  ASSERT_TRUE(rgb_to_indexed_table(big.rgb().data(), system, 256, DitherMethod::floyd_steinberg, 100, big.index.ref(), nullptr));
  ASSERT_TRUE(rgb_to_indexed_table(small.rgb().data(), system, 256, DitherMethod::floyd_steinberg, 100, small.index.ref(), nullptr));
  for (int y = 0; y < 2047; y += 23)
    for (int x = 0; x < 1024; ++x) ASSERT_EQ(big.index.at(y, x), small.index.at(y, x)) << y << "," << x;
}

TEST(IndexedConversion, adaptive_palettes_fit_their_depth_and_repeat_the_last_colour) {
  RgbImage one(8, 8);
  one.fill([](int, int) { return std::array<int, 3>{12, 34, 56}; });
  ColorTable table;
  ASSERT_TRUE(rgb_to_indexed_adaptive(one.rgb().data(), 8, 1, DitherMethod::floyd_steinberg, 100, one.index.ref(), table, nullptr));
  // A palette with one real colour fills the rest of its 256 entries with copies of it, while the
  // pixels use the first.
  for (int i = 0; i < 256; ++i) ASSERT_EQ((std::array<int, 3>{table.r[i], table.g[i], table.b[i]}), (std::array<int, 3>{12, 34, 56}));
  EXPECT_EQ(one.index.pixels(), std::vector<std::uint8_t>(64, 0));

  RgbImage img(60, 70);
  img.busy();
  for (int method = 0; method < 4; ++method) {
    ASSERT_TRUE(rgb_to_indexed_adaptive(img.rgb().data(), 4, method, DitherMethod::none, 0, img.index.ref(), table, nullptr));
    // Kept in a local so that begin and end come from one and the same vector.
    const auto idx = img.index.pixels();
    EXPECT_LT(*std::max_element(idx.begin(), idx.end()), 16) << method;
  }
}

TEST(IndexedConversion, indexed_to_rgb_reads_the_table_back) {
  RgbImage img(5, 9);
  img.busy();
  ColorTable table;
  // 5 x 9 is 45 pixels, so there are at most 45 colours and 256 entries can hold them without
  // loss. That is why the planes must come back exactly.
  ASSERT_TRUE(rgb_to_indexed_adaptive(img.rgb().data(), 8, 3, DitherMethod::none, 0, img.index.ref(), table, nullptr));
  RgbImage back(5, 9);
  indexed_to_rgb(img.index.ref(), table, back.rgb().data());
  EXPECT_EQ(back.r.pixels(), img.r.pixels());
  EXPECT_EQ(back.g.pixels(), img.g.pixels());
  EXPECT_EQ(back.b.pixels(), img.b.pixels());
}

TEST(IndexedConversion, large_plain_mapping_through_the_used_cells_of_the_full_table) {
  // 4096 x 2048 pixels: the full table, filled only where the image has colours.
  RgbImage img(2048, 4096);
  // Red holds the low eight bits of x and blue the high eight, so the 4096 columns differ. With
  // 256 values of green that makes 1,048,576 colours, a sixteenth of the 16,777,216 possible ones.
  img.fill([](int y, int x) { return std::array<int, 3>{x & 255, y & 255, (x / 16) & 255}; });
  ColorTable system;
  system_color_table(system);
  ASSERT_TRUE(rgb_to_indexed_table(img.rgb().data(), system, 256, DitherMethod::none, 0, img.index.ref(), nullptr));
  const Palette p = palette_of(system, 256);
  const PaletteIndex index(p);
  auto cache = std::make_unique<ColourCache>();
  // Compares 22 rows by 316 columns with a direct nearest-colour lookup, which does not depend on
  // the size of the image.
  for (int y = 0; y < 2048; y += 97)
    for (int x = 0; x < 4096; x += 13) {
      const std::uint8_t px[3] = {img.r.at(y, x), img.g.at(y, x), img.b.at(y, x)};
      ASSERT_EQ(img.index.at(y, x), nearest_palette_index(*cache, index, px, 3)) << y << "," << x;
    }
}

}  // namespace
}  // namespace photodoc::fast
