/*
 * Checks the 256-entry colour tables: the presets, the uniform tables built from a bit count, the
 * byte form, ramps between two colours, and the counter that tells whether an image fits a number
 * of colours. Most tests fill a table and compare single entries with values worked out by hand.
 * Calls that must fail get a table with known content, which has to come back unchanged.
 */
#include "raster-engine/modes/color_tables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "raster-engine/tests/kernel_test_planes.h"

namespace photodoc {
namespace {

using testing::Plane8T;

// Widens the three bytes to int so that an entry can be compared with a plain list of numbers.
std::vector<int> entry(const ColorTable& t, int i) { return {t.r[i], t.g[i], t.b[i]}; }

TEST(ColorTables, presets_hold_their_known_entries) {
  ColorTable t;
  system_color_table(t);
  EXPECT_EQ(entry(t, 0), (std::vector<int>{255, 255, 255}));
  // The colour cube ends here without its black, which sits at 255 instead. Between them lie the
  // red, green, blue and grey ramps, of which three ends are checked.
  EXPECT_EQ(entry(t, 214), (std::vector<int>{0, 0, 51}));
  EXPECT_EQ(entry(t, 215), (std::vector<int>{0xEE, 0, 0}));
  EXPECT_EQ(entry(t, 234), (std::vector<int>{0, 0x11, 0}));
  EXPECT_EQ(entry(t, 245), (std::vector<int>{0xEE, 0xEE, 0xEE}));
  EXPECT_EQ(entry(t, 255), (std::vector<int>{0, 0, 0}));

  black_body_color_table(t);
  EXPECT_EQ(entry(t, 0), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(entry(t, 100), (std::vector<int>{255, 45, 0}));
  EXPECT_EQ(entry(t, 255), (std::vector<int>{255, 255, 255}));

  spectrum_color_table(t);
  EXPECT_EQ(entry(t, 0), (std::vector<int>{255, 0, 0}));
  // The hue circle is not closed: the last entry stops short of the red it began with.
  EXPECT_NE(entry(t, 255), entry(t, 0));

  gray_color_table(t);
  EXPECT_EQ(entry(t, 77), (std::vector<int>{77, 77, 77}));

  std::vector<std::string> names;
  for (const ColorTablePreset& p : color_table_presets()) names.push_back(std::to_string(p.id) + " " + p.name);
  EXPECT_EQ(names, (std::vector<std::string>{"1000 System", "1001 Black Body", "1002 Gray Scale", "1003 Spectrum"}));
}

TEST(ColorTables, uniform_tables_split_bits_green_first_and_repeat_white) {
  // The level counts multiply to the number of colours, as in 2 * 4 * 2 = 16 for 4 bits. An odd
  // bit goes to green first and a second one to red.
  struct Case {
    int bits;
    std::vector<int> levels;
  } cases[] = {{3, {2, 2, 2}}, {4, {2, 4, 2}}, {5, {4, 4, 2}}, {6, {4, 4, 4}}, {7, {4, 8, 4}}, {8, {8, 8, 4}}};
  for (const Case& c : cases) {
    ColorTable t;
    std::int32_t n[3] = {};
    ASSERT_TRUE(uniform_color_table(c.bits, t, n)) << c.bits;
    EXPECT_EQ(std::vector<int>(n, n + 3), c.levels) << c.bits;
    // The last colour in use is white, and the entries after it up to 255 repeat it.
    EXPECT_EQ(entry(t, (1 << c.bits) - 1), (std::vector<int>{255, 255, 255}));
    EXPECT_EQ(entry(t, 255), (std::vector<int>{255, 255, 255}));
  }
  ColorTable t;
  ASSERT_TRUE(uniform_color_table(4, t, nullptr));
  // Blue runs fastest, then green, then red, so with 2, 4 and 2 levels the index is 8r + 2g + b.
  // Index 2 is the first green step, 255 / 3 = 85.
  EXPECT_EQ(entry(t, 1), (std::vector<int>{0, 0, 255}));
  EXPECT_EQ(entry(t, 2), (std::vector<int>{0, 85, 0}));
  EXPECT_EQ(entry(t, 8), (std::vector<int>{255, 0, 0}));

  ColorTable untouched;
  untouched.r[0] = 42;
  EXPECT_FALSE(uniform_color_table(2, untouched, nullptr));
  EXPECT_FALSE(uniform_color_table(9, untouched, nullptr));
  EXPECT_EQ(untouched.r[0], 42);
}

TEST(ColorTables, byte_form_round_trips_and_takes_772_but_not_769_bytes) {
  ColorTable t;
  black_body_color_table(t);
  // The colours take 3 * 256 = 768 bytes; the four more that make 772 are accepted and do not
  // disturb the table read back. Entry 100 starts at byte 300.
  std::vector<std::uint8_t> bytes(772, 0xAA);
  color_table_to_bytes(t, bytes.data());
  EXPECT_EQ(bytes[3 * 100], 255);
  EXPECT_EQ(bytes[3 * 100 + 1], 45);
  ColorTable back;
  ASSERT_TRUE(color_table_from_bytes(bytes.data(), 772, back));
  EXPECT_EQ(back, t);
  ColorTable untouched;
  EXPECT_FALSE(color_table_from_bytes(bytes.data(), 769, untouched));
  EXPECT_FALSE(color_table_from_bytes(nullptr, 768, untouched));
  EXPECT_EQ(untouched, ColorTable{});
}

TEST(ColorTables, ramp_ends_exactly_on_both_colours) {
  ColorTable t, grey;
  gray_color_table(grey);
  ASSERT_TRUE(fill_color_table_ramp(t, 0, 255, 0x000000, 0xFFFFFF));
  EXPECT_EQ(t, grey);
  // A range of one entry takes the start colour.
  ASSERT_TRUE(fill_color_table_ramp(t, 10, 10, 0x123456, 0xFFFFFF));
  EXPECT_EQ(entry(t, 10), (std::vector<int>{0x12, 0x34, 0x56}));
  // Four entries make three steps, so entry 21 is a third of the way: red 255 * 2 / 3 = 170 and
  // blue 85.
  ASSERT_TRUE(fill_color_table_ramp(t, 20, 23, 0xFF0000, 0x0000FF));
  EXPECT_EQ(entry(t, 21), (std::vector<int>{170, 0, 85}));
  EXPECT_EQ(entry(t, 23), (std::vector<int>{0, 0, 255}));
  const ColorTable before = t;
  // An end past 255 is refused, while a range whose end lies before its start succeeds and changes
  // nothing.
  EXPECT_FALSE(fill_color_table_ramp(t, 0, 256, 0, 0));
  EXPECT_TRUE(fill_color_table_ramp(t, 5, 4, 0, 0));
  EXPECT_EQ(t, before);
}

TEST(ColorTables, counter_counts_black_and_white_always_and_stops_past_the_limit) {
  Plane8T r(4, 64), g(4, 64), b(4, 64);
  // Grey levels 1..64 in every row.
  for (Plane8T* p : {&r, &g, &b}) p->fill([](int, int x) { return static_cast<std::uint8_t>(x + 1); });
  const fast::PlaneRef8 rgb[3] = {r.ref(), g.ref(), b.ref()};
  // The 64 greys plus black and white, neither of which occurs in the planes, make 66. A limit
  // equal to the count still passes; one less gives -1.
  EXPECT_EQ(fast::count_colors_upto(rgb, 256), 66);
  EXPECT_EQ(fast::count_colors_upto(rgb, 66), 66);
  EXPECT_EQ(fast::count_colors_upto(rgb, 65), -1);

  Plane8T mid(3, 3, 128);
  const fast::PlaneRef8 one[3] = {mid.ref(), mid.ref(), mid.ref()};
  EXPECT_EQ(fast::count_colors_upto(one, 256), 3);
  EXPECT_EQ(fast::count_colors_upto(one, 1), -1);

  // Planes of unequal size or without samples also give -1, the same answer as too many colours.
  Plane8T small(2, 2);
  const fast::PlaneRef8 mismatched[3] = {r.ref(), small.ref(), b.ref()};
  EXPECT_EQ(fast::count_colors_upto(mismatched, 256), -1);
  const fast::PlaneRef8 unusable[3] = {fast::PlaneRef8{}, g.ref(), b.ref()};
  EXPECT_EQ(fast::count_colors_upto(unusable, 256), -1);
}

}  // namespace
}  // namespace photodoc
