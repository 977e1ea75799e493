// The table builders of the tone adjustments, checked at the levels where
// each formula turns (band edges, rounding halves, clamps).

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "raster-engine/adjustments/map_data.h"
#include "raster-engine/adjustments/tone_tables.h"

namespace photodoc {
namespace {

using Table = std::vector<std::uint8_t>;

// The vector starts out zeroed, so an entry the builder fails to write reads as 0. The raw pointer
// carries no length: fill must stay within 256 entries.
Table build(const std::function<void(std::uint8_t*)>& fill) {
  Table t(256);
  fill(t.data());
  return t;
}

Table ramp() { return build(identity_table_u8); }

// (input, expected output) pairs of one 8-bit table.
struct TableCase {
  const char* name;
  // Returns void because ASSERT_TRUE needs that inside the lambda. A refused band ends the lambda
  // and not the test, so build still hands back the zeroed table and its points are compared as
  // well.
  std::function<void(std::uint8_t*)> fill;
  std::vector<std::pair<int, int>> points;
};

// Band fields run black, gray, white, output low, output high, gamma in hundredths. With 10..20,
// level 11 gives 1/10 * 255 = 25.5, rounded up to 26, and 19 gives 229.5, hence 230. Gamma 200
// takes the square root of the position: sqrt(64/255) * 255 = 127.7, so 128. Gamma 50 squares it:
// 64 * 64 / 255 = 16.06, so 16.
TEST(ToneTables, tables_give_the_levels_where_their_formulas_turn) {
  // Posterize picks step v * n / 256, rounded down, and spreads the steps over 0..255: for n = 3,
  // level 85 stays in step 0 (255/256) and 86 enters step 1 (258/256), which is 127.5 rounded to
  // 128. With n = 255, level 1 falls to step 0, which is why that table is not the identity.
  // Contrast scales the distance from the midpoint: at 50, 129 becomes 128 + 2 * 1 = 130; at -50,
  // 255 becomes 128 + 63.5 = 191.5, so 192.
  const std::vector<TableCase> cases = {
      {"default Levels band is the identity",
       [](std::uint8_t* t) { ASSERT_TRUE(levels_table_u8(LevelsBand{}, t)); },
       {{0, 0}, {1, 1}, {127, 127}, {128, 128}, {254, 254}, {255, 255}}},
      {"Levels 10..20 rounds the middle half up",
       [](std::uint8_t* t) { ASSERT_TRUE(levels_table_u8({10, 15, 20, 0, 255, 100}, t)); },
       {{0, 0}, {10, 0}, {11, 26}, {15, 128}, {19, 230}, {20, 255}, {200, 255}}},
      {"Levels with a flat output range",
       [](std::uint8_t* t) { ASSERT_TRUE(levels_table_u8({0, 128, 255, 40, 40, 100}, t)); },
       {{0, 40}, {128, 40}, {255, 40}}},
      {"Levels gamma 2 brightens the midtones",
       [](std::uint8_t* t) { ASSERT_TRUE(levels_table_u8({0, 128, 255, 0, 255, 200}, t)); },
       {{0, 0}, {64, 128}, {128, 181}, {255, 255}}},
      {"Levels gamma 0.5 darkens them",
       [](std::uint8_t* t) { ASSERT_TRUE(levels_table_u8({0, 128, 255, 0, 255, 50}, t)); },
       {{128, 64}, {64, 16}}},
      {"posterize 2 (and below) cuts at 128",
       [](std::uint8_t* t) { posterize_table_u8(0, t); }, {{0, 0}, {127, 0}, {128, 255}, {255, 255}}},
      {"posterize 3",
       [](std::uint8_t* t) { posterize_table_u8(3, t); },
       {{0, 0}, {85, 0}, {86, 128}, {170, 128}, {171, 255}, {255, 255}}},
      {"posterize 4",
       [](std::uint8_t* t) { posterize_table_u8(4, t); },
       {{63, 0}, {64, 85}, {127, 85}, {128, 170}, {191, 170}, {192, 255}}},
      {"posterize 300 acts as 255, which is not the identity",
       [](std::uint8_t* t) { posterize_table_u8(300, t); }, {{0, 0}, {1, 0}, {2, 1}, {255, 255}}},
      {"threshold 0 acts as 1", [](std::uint8_t* t) { threshold_table_u8(0, t); }, {{0, 0}, {1, 255}, {255, 255}}},
      {"threshold 300 acts as 255", [](std::uint8_t* t) { threshold_table_u8(300, t); }, {{254, 0}, {255, 255}}},
      {"brightness 20 shifts",
       [](std::uint8_t* t) { brightness_contrast_table_u8(128, 20, 0, t); },
       {{0, 20}, {100, 120}, {235, 255}, {255, 255}}},
      {"contrast 50 doubles the slope",
       [](std::uint8_t* t) { brightness_contrast_table_u8(128, 0, 50, t); },
       {{128, 128}, {129, 130}, {64, 0}, {192, 255}}},
      {"contrast -50 halves it, rounding half up",
       [](std::uint8_t* t) { brightness_contrast_table_u8(128, 0, -50, t); }, {{0, 64}, {255, 192}, {129, 129}}},
      {"contrast 100 is a threshold at the midpoint",
       [](std::uint8_t* t) { brightness_contrast_table_u8(100, 40, 100, t); }, {{0, 0}, {99, 0}, {100, 255}}},
      {"contrast -100 flattens to midpoint + brightness",
       [](std::uint8_t* t) { brightness_contrast_table_u8(90, 10, -100, t); }, {{0, 100}, {255, 100}}},
      {"a negative midpoint pivots at 128",
       [](std::uint8_t* t) { brightness_contrast_table_u8(-5, 0, 50, t); }, {{128, 128}, {129, 130}}},
  };
  for (const TableCase& c : cases) {
    // Set before build runs, so a failing ASSERT_TRUE inside the fill lambda is reported with the
    // case name too.
    SCOPED_TRACE(c.name);
    const Table t = build(c.fill);
    for (auto [in, out] : c.points) EXPECT_EQ(t[static_cast<std::size_t>(in)], out) << "input " << in;
  }
}

TEST(ToneTables, brightness_and_contrast_zero_are_the_identity_for_every_midpoint) {
  // The pivot has to cancel out, since mid + (v - mid) is v. The list includes -1 and 400, which
  // lie outside the 8-bit range, so no special handling of such midpoints may shift the result.
  for (int mid : {-1, 0, 17, 128, 254, 255, 400})
    EXPECT_EQ(build([&](std::uint8_t* t) { brightness_contrast_table_u8(mid, 0, 0, t); }), ramp()) << mid;
}

TEST(ToneTables, invalid_levels_bands_are_refused_and_leave_the_output_alone) {
  // Each row spoils a band in one respect. The two rows without a remark vary the last field:
  // gamma 9 and 10000 are refused, while 50 and 200 pass with the same other fields in the test
  // above.
  const LevelsBand bad[] = {
      {100, 100, 101, 0, 255, 100},  // white must be at least black + 2
      {254, 254, 255, 0, 255, 100},  // black above 253
      {0, 128, 255, 0, 255, 9},      {0, 128, 255, 0, 255, 10000},
      {0, 0, 255, 0, 255, 100},      // gray not above black
      {0, 128, 255, 200, 100, 100},  // inverted output
      {-1, 128, 255, 0, 255, 100},
  };
  for (const LevelsBand& band : bad) {
    EXPECT_FALSE(levels_band_valid(band));
    // The sevens are a marker: validation must come before the first write, or part of the table
    // would change although the call reports failure.
    Table t(256, 7);
    EXPECT_FALSE(levels_table_u8(band, t.data()));
    EXPECT_EQ(t, Table(256, 7));
    ColorTable rgb;
    rgb.r[5] = 9;
    // The bad band sits in the second place, behind a valid master. One bad band refuses the whole
    // set, so the tables must not be started before all the bands have been checked.
    const LevelsBand four[4] = {LevelsBand{}, band, LevelsBand{}, LevelsBand{}};
    EXPECT_FALSE(levels_band_tables_u8(four, 4, &rgb));
    EXPECT_EQ(rgb.r[5], 9);
  }
  ColorTable rgb;
  // A missing band array and a count of zero are failures, not requests for the identity.
  EXPECT_FALSE(levels_rgb_tables_u8(nullptr, 1, &rgb));
  const LevelsBand one{};
  EXPECT_FALSE(levels_rgb_tables_u8(&one, 0, &rgb));
}

// The order shows at level 40: the master lifts it to 40/200 * 255 = 51, just above red's black
// point of 50, so red gives 7. Red first would crush 40 to 0, and the master would leave it there.
TEST(ToneTables, levels_channel_bands_act_after_the_master) {
  const LevelsBand master{0, 100, 200, 0, 255, 100};
  const LevelsBand red{50, 128, 255, 0, 255, 150};
  std::uint8_t m[256], r[256];
  ASSERT_TRUE(levels_table_u8(master, m));
  ASSERT_TRUE(levels_table_u8(red, r));

  ColorTable only_master;
  ASSERT_TRUE(levels_band_tables_u8(&master, 1, &only_master));
  ColorTable with_red;
  // Index 0 is the master and index 1 red. A count of 2 leaves green and blue without a band of
  // their own, so they carry the master's result.
  const LevelsBand two[2] = {master, red};
  ASSERT_TRUE(levels_band_tables_u8(two, 2, &with_red));
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(only_master.r[i], m[i]);
    EXPECT_EQ(only_master.b[i], m[i]);
    EXPECT_EQ(with_red.r[i], r[m[i]]);
    EXPECT_EQ(with_red.g[i], m[i]);
  }
}

TEST(ToneTables, sixteen_bit_twins_follow_the_eight_bit_formulas) {
  // One buffer serves the builders in turn, so each check must follow its own call before the next
  // overwrites the table.
  std::vector<std::uint16_t> t(kTable16Size);
  posterize_table_u16(3, t.data());
  // 22000 * 3 / 65536 is just above 1, so this is the middle step. Its value is the 8-bit level
  // widened, 128 * 257 = 32896, and not half of 65535.
  EXPECT_EQ(t[22000], 32896);
  EXPECT_EQ(t[65535], 65535);
  std::uint8_t p8[256];
  for (int n : {2, 3, 7, 255}) {
    posterize_table_u8(n, p8);
    posterize_table_u16(n, t.data());
    // Sample i widens to i * 257, so this demands that posterizing and widening give the same
    // result in either order. 2 and 255 are the ends of the range that step counts are clamped to.
    for (std::uint32_t i = 0; i < 256; ++i) ASSERT_EQ(t[i * 257], 257 * p8[i]) << n << " at " << i;
  }

  threshold_table_u16(128, t.data());
  // The cut lies at 128 * 256 = 32768, below the widened level 128 * 257 = 32896. Widened 127 is
  // 32639, so 8-bit samples still fall on the same side as in the 8-bit table.
  EXPECT_EQ(t[32767], 0);
  EXPECT_EQ(t[32768], 65535);

  invert_table_u16(t.data());
  EXPECT_EQ(t[0], 65535);
  EXPECT_EQ(t[32768], 32767);
  EXPECT_EQ(t[65535], 0);

  ASSERT_TRUE(levels_table_u16(LevelsBand{}, t.data()));
  for (std::uint32_t v = 0; v < kTable16Size; ++v) ASSERT_EQ(t[v], v);
  brightness_contrast_table_u16(77, 0, 0, t.data());
  for (std::uint32_t v = 0; v < kTable16Size; ++v) ASSERT_EQ(t[v], v);

  // On the levels an 8-bit sample widens to, a linear band lands on the
  // 8-bit result x 257 or within the next 257th of a level.
  const LevelsBand band{10, 15, 20, 0, 255, 100};
  std::uint8_t t8[256];
  ASSERT_TRUE(levels_table_u8(band, t8));
  ASSERT_TRUE(levels_table_u16(band, t.data()));
  // Level 11 nearly uses up the tolerance: the 8-bit table rounds 25.5 up to 26, while the 16-bit
  // one holds 6554, which is 25.502 levels.
  for (int i = 0; i < 256; ++i) EXPECT_NEAR(t[static_cast<std::size_t>(i) * 257] / 257.0, t8[i], 0.5) << i;
  EXPECT_FALSE(levels_table_u16({0, 128, 255, 0, 255, 5}, t.data()));
}

TEST(ToneTables, equalize_spreads_cumulative_counts) {
  std::uint64_t counts[256] = {};
  std::uint8_t t[256];
  EXPECT_FALSE(equalize_table_u8(counts, t)) << "nothing counted";
  // A false return still writes the identity here, unlike a refused Levels band. The array was
  // uninitialised before the call, so the ramp must come from the builder.
  EXPECT_EQ(Table(t, t + 256), ramp());
  counts[7] = 1000;
  EXPECT_FALSE(equalize_table_u8(counts, t)) << "a single occupied level";
  EXPECT_EQ(Table(t, t + 256), ramp());

  struct Case {
    std::vector<std::pair<int, std::uint64_t>> counts;
    std::vector<std::pair<int, int>> points;
  };
  // The count of the lowest occupied level is taken off both the running sum and the total. In the
  // second case level 100 gives (2 - 1) / (4 - 1) * 255 = 85. In the first, the levels up to 199
  // have gathered nothing beyond that lowest count and stay at 0.
  for (const Case& c : {Case{{{50, 10}, {200, 10}}, {{0, 0}, {199, 0}, {200, 255}, {255, 255}}},
                        Case{{{0, 1}, {100, 1}, {255, 2}}, {{0, 0}, {100, 85}, {255, 255}}}}) {
    std::uint64_t h[256] = {};
    for (auto [level, n] : c.counts) h[level] = n;
    ASSERT_TRUE(equalize_table_u8(h, t));
    for (auto [in, out] : c.points) EXPECT_EQ(t[in], out) << "input " << in;
  }
}

TEST(ToneTables, smoothing_reflects_or_wraps_at_the_ends) {
  Table step(256, 0);
  for (int i = 128; i < 256; ++i) step[static_cast<std::size_t>(i)] = 255;
  Table s = step;
  // Radius 1 averages three entries: at 127 that is (0 + 0 + 255) / 3 = 85, at 128 it is 170.
  smooth_table_u8(s.data(), 1, 1, false);
  EXPECT_EQ(s[127], 85);
  EXPECT_EQ(s[128], 170);
  EXPECT_EQ(s[0], 0);
  EXPECT_EQ(s[255], 255);

  Table r = ramp();
  // Odd reflection continues past the end as 2 * t[0] - t[k], so the ramp runs on into -1, -2 and
  // so on and the average at 0 stays 0. Clamping those samples to 0..255 first would bend the
  // ends.
  smooth_table_u8(r.data(), 5, 3, false);
  EXPECT_EQ(r, ramp()) << "odd reflection continues a straight ramp";
  Table huge = ramp();
  smooth_table_u8(huge.data(), 1000, 1, false);
  Table clamped = ramp();
  // With radius 255 a window at either end reaches exactly to the opposite end when reflected; a
  // larger one would run off the table.
  smooth_table_u8(clamped.data(), 255, 1, false);
  EXPECT_EQ(huge, clamped) << "radius 1000 acts as 255";

  Table w = ramp();
  // With wrap, entry 0 averages 254, 255, 0, 1 and 2, about 102, and entry 255 comes to about 153.
  // The window around 128 does not reach the seam and keeps its value.
  smooth_table_u8(w.data(), 2, 1, true);
  EXPECT_GT(w[0], 0) << "wrap pulls the low end up";
  EXPECT_LT(w[255], 255) << "and the high end down";
  EXPECT_EQ(w[128], 128);

  Table untouched = step;
  // Zero radius and zero passes each leave the table as it is.
  smooth_table_u8(untouched.data(), 0, 4, false);
  smooth_table_u8(untouched.data(), 3, 0, false);
  EXPECT_EQ(untouched, step);
}

TEST(ToneTables, remapping_applies_each_channel_map_after_the_master) {
  MapTables maps;
  identity_map_tables_u8(&maps);
  for (int i = 0; i < 256; ++i) {
    maps.master[i] = static_cast<std::uint8_t>(255 - i);
    maps.r[i] = static_cast<std::uint8_t>(i / 2);
  }
  ColorTable out;
  remap_color_table(maps, &out);
  // The master turns 0 into 255 and red halves that to 127. Red first would give 0 and then 255.
  EXPECT_EQ(out.r[0], 127);
  EXPECT_EQ(out.r[255], 0);
  EXPECT_EQ(out.g[10], 245);
  EXPECT_EQ(out.b[200], 55);
}

TEST(MapData, lengths_select_the_maps_and_grey_targets_fold_them) {
  std::vector<std::uint8_t> data(768);
  for (int i = 0; i < 256; ++i) {
    data[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(255 - i);  // red inverts
    data[256 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    data[512 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
  }
  MapTables colour;
  // 768 bytes are three maps in the order red, green, blue with no master, so the master is filled
  // in as the identity. The argument 1 keeps the channels apart; 0 below asks for the grey form.
  ASSERT_TRUE(map_tables_from_data(data.data(), data.size(), 1, &colour));
  EXPECT_EQ(colour.r[0], 255);
  EXPECT_EQ(colour.master[9], 9);

  MapTables grey;
  ASSERT_TRUE(map_tables_from_data(data.data(), data.size(), 0, &grey));
  // A grey target has one channel, so the three maps are blended 30:59:11 into the master, with 50
  // added to round. Input 0 gives 7700 / 100 = 77, input 255 gives 17900 / 100 = 179.
  EXPECT_EQ(grey.master[0], (30 * 255 + 50) / 100);
  EXPECT_EQ(grey.master[255], (59 * 255 + 11 * 255 + 50) / 100);
  // The channel maps must be the identity after the fold, or their effect would be applied a
  // second time.
  for (int i = 0; i < 256; ++i) ASSERT_EQ(grey.r[i], i);

  MapTables untouched;
  untouched.master[3] = 42;
  // 512 bytes match none of the accepted layouts and are refused before the output is touched.
  const std::vector<std::uint8_t> odd(512, 1);
  EXPECT_FALSE(map_tables_from_data(odd.data(), odd.size(), 1, &untouched));
  EXPECT_EQ(untouched.master[3], 42);

  MapTables master_only;
  ASSERT_TRUE(map_tables_from_data(data.data(), 256, 0, &master_only));
  EXPECT_EQ(master_only.master[0], 255);
  EXPECT_EQ(master_only.r[0], 0);
}

TEST(MapData, writing_keeps_only_the_maps_that_differ_and_reads_back) {
  MapTables maps;
  identity_map_tables_u8(&maps);
  EXPECT_EQ(map_data_from_tables(maps), ramp()) << "four identity maps write 256 identity bytes";

  MapTables blue = maps;
  blue.b[10] = 0;
  MapTables master = maps;
  master.master[3] = 200;
  MapTables both = blue;
  both.master[3] = 200;
  // One changed channel map brings all three along (768 bytes), a changed master alone takes 256,
  // and both together take 1024. Reading must restore the omitted maps as identities for the final
  // comparison to hold.
  for (const auto& [tables, length] : {std::pair{blue, 768u}, std::pair{master, 256u}, std::pair{both, 1024u}}) {
    const std::vector<std::uint8_t> data = map_data_from_tables(tables);
    ASSERT_EQ(data.size(), length);
    MapTables back;
    ASSERT_TRUE(map_tables_from_data(data.data(), data.size(), 1, &back));
    EXPECT_EQ(back, tables);
  }
}

}  // namespace
}  // namespace photodoc
