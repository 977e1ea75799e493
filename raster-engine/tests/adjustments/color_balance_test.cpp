// Color Balance: the channel curves on levels worked out by hand, the
// luminance it can keep, and the roads of RGB, CMYK and Indexed documents.

#include "raster-engine/adjustments/color_balance.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "raster-engine/tests/adjustment_fixtures.h"
#include "raster-engine/tests/history_test_support.h"

namespace photodoc::pixel_ops {
namespace {

using testing::AdjustScene;
using testing::snapshot;
using testing::Rgb;

// An argument written as {} is a zero-filled array, so a test names only the tonal ranges it
// shifts. The three numbers of each range are for red, green and blue.
ColorBalanceParams shifts(std::array<int, 3> shadows, std::array<int, 3> midtones, std::array<int, 3> highlights,
                          bool preserve = false) {
  ColorBalanceParams p;
  for (int c = 0; c < 3; ++c) {
    p.shadows[c] = shadows[c];
    p.midtones[c] = midtones[c];
    p.highlights[c] = highlights[c];
  }
  p.preserve_luminosity = preserve;
  return p;
}

// Sends one pixel through the 8-bit row function, which includes the luminosity step that the
// tables alone cannot show.
Rgb row8(const ColorBalanceParams& p, Rgb in) { return testing::one_pixel(color_balance_row, p, in); }

TEST(ColorBalance, the_curves_move_black_points_white_points_and_gammas) {
  const TableSet reds_lifted = color_balance_tables(shifts({-50, 0, 0}, {}, {}));
  EXPECT_EQ(reds_lifted.r[50], 0) << "red's black point sits at 50 levels";
  // The 205 levels above the black point are stretched over the full range: 1 * 255 / 205 = 1.2,
  // so 1.
  EXPECT_EQ(reds_lifted.r[51], 1);
  EXPECT_EQ(reds_lifted.r[255], 255);
  EXPECT_EQ(reds_lifted.g[50], 50);
  EXPECT_EQ(reds_lifted.b[200], 200);

  const TableSet blue_highlights = color_balance_tables(shifts({}, {}, {0, 0, 100}));
  EXPECT_EQ(blue_highlights.b[155], 255) << "blue's white point drops to 155";
  // Levels are scaled by 255 / 155, so 154 gives 253.4 and rounds to 253, one level below the new
  // white point.
  EXPECT_EQ(blue_highlights.b[154], 253);
  EXPECT_EQ(blue_highlights.r[154], 154);

  // A positive red shadow shift alone moves the black points of green and blue.
  const TableSet red_shadows = color_balance_tables(shifts({100, 0, 0}, {}, {}));
  // Red is the highest of the three and stays put. Green and blue lie 100 below it, so their black
  // points move to 100 and level 101 becomes 1 * 255 / 155 = 1.6, rounded to 2.
  EXPECT_EQ(red_shadows.r[40], 40);
  EXPECT_EQ(red_shadows.g[100], 0);
  EXPECT_EQ(red_shadows.b[101], 2);

  // Midtones (100, 0, 0): red gets 2 - 1 = 1 (exponent 1 / 1.4), the others -1 (1.4).
  EXPECT_EQ(row8(shifts({}, {100, 0, 0}, {}), {128, 128, 128}), (Rgb{156, 97, 97}));
  // Keeping luminosity: 128 before, 115 after the tables, 13 added back.
  EXPECT_EQ(row8(shifts({}, {100, 0, 0}, {}, true), {128, 128, 128}), (Rgb{169, 110, 110}));
  // The value function works on 0..1 and takes the channel as a number. Red is channel 0 and
  // brightens through the exponent 1 / 1.4, where the other two use 1.4.
  EXPECT_FLOAT_EQ(color_balance_value(shifts({}, {100, 0, 0}, {}), 0, 0.25f), std::pow(0.25f, 1.0f / 1.4f));
  EXPECT_FLOAT_EQ(color_balance_value(shifts({}, {100, 0, 0}, {}), 7, 0.25f), std::pow(0.25f, 1.4f))
      << "channels beyond blue read blue";
}

TEST(ColorBalance, only_differences_between_channels_count) {
  // Each entry gives the three channels equal shifts within a range, which cancel out. The last
  // one is also far beyond the limit of 100, so its values must still be equal after they are
  // limited.
  const ColorBalanceParams none[] = {
      shifts({}, {30, 30, 30}, {}),
      shifts({100, 100, 100}, {}, {-100, -100, -100}),
      shifts({-250, -250, -250}, {0, 0, 0}, {999, 999, 999}),
  };
  for (const ColorBalanceParams& p : none) {
    EXPECT_TRUE(tables_are_identity(color_balance_tables(p)));
    float r = 0.3f, g = 0.6f, b = 0.9f;
    // The results are compared exactly, without a tolerance: balanced shifts must return the very
    // same floats, not values that went through a power and came back close.
    fast::color_balance_fn(p)(&r, &g, &b, 1);
    EXPECT_EQ(r, 0.3f);
    EXPECT_EQ(g, 0.6f);
    EXPECT_EQ(b, 0.9f);
  }
  // Shifts beyond 100 act as 100.
  EXPECT_TRUE(color_balance_tables(shifts({-400, 0, 0}, {}, {})) == color_balance_tables(shifts({-100, 0, 0}, {}, {})));
}

TEST(ColorBalance, the_float_function_keeps_luminance_unless_clamped_and_matches_the_tables) {
  const ColorBalanceParams p = shifts({-20, 10, 0}, {40, -10, 0}, {0, 0, 30}, true);
  std::vector<float> r, g, b;
  // Red climbs from 0.2 to about 0.8 while blue falls from 0.7 to about 0.3. Staying away from 0
  // and 1 leaves room for the luminance added back; a clamped channel would lose part of it.
  for (int i = 0; i < 200; ++i) {
    r.push_back(0.2f + 0.003f * static_cast<float>(i));
    g.push_back(0.5f);
    b.push_back(0.7f - 0.002f * static_cast<float>(i));
  }
  // The function overwrites its input, so the starting values are kept to compute the luminance
  // before the edit.
  const std::vector<float> r0 = r, g0 = g, b0 = b;
  fast::color_balance_fn(p)(r.data(), g.data(), b.data(), r.size());
  for (std::size_t i = 0; i < r.size(); ++i)
    EXPECT_NEAR(0.3f * r[i] + 0.59f * g[i] + 0.11f * b[i], 0.3f * r0[i] + 0.59f * g0[i] + 0.11f * b0[i], 1e-5f) << i;

  ColorBalanceParams plain = p;
  // Tables map each channel by itself and cannot hold a correction that depends on all three, so
  // the comparison is made without luminosity.
  plain.preserve_luminosity = false;
  std::vector<std::uint16_t> t16r(65536), t16g(65536), t16b(65536);
  color_balance_tables_u16(plain, t16r.data(), t16g.data(), t16b.data());
  const TableSet t8 = color_balance_tables(plain);
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(t8.r[i], static_cast<int>(std::floor(255.0f * color_balance_value(plain, 0, i / 255.0f) + 0.5f)));
    // 8-bit level i sits at i * 257 in 16 bits, since 65535 / 255 = 257; level 128 is entry 32896.
    // Dividing by 257 brings the result back to 8-bit levels, where the rounding of the 8-bit
    // table alone can differ by half a level.
    EXPECT_NEAR(t16g[static_cast<std::size_t>(i) * 257] / 257.0, t8.g[i], 0.51)
        << "16-bit tables agree with 8-bit ones";
  }
}

TEST(ColorBalance, rgb_cmyk_and_indexed_documents_take_their_roads) {
  const ColorBalanceParams p = shifts({-40, 0, 20}, {0, 30, 0}, {10, 0, 0});
  const TableSet t = color_balance_tables(p);

  AdjustScene rgb(Mode::RGB, 8);
  // The adjustment writes into the document, so a second scene with the same pattern serves as the
  // untouched original. The CMYK and 16-bit parts below do the same.
  AdjustScene rgb_before(Mode::RGB, 8);
  ASSERT_TRUE(color_balance(*rgb.doc, rgb.history, rgb.id, p));
  ASSERT_EQ(rgb.history.steps.size(), 1u);
  EXPECT_EQ(rgb.history.undo_label(), "Color Balance");
  const std::uint8_t* tables[3] = {t.r, t.g, t.b};
  for (int c = 0; c < 3; ++c)
    for (int x = 0; x < 64; ++x)
      ASSERT_EQ(rgb.layer().planes[c].row(7)[x], tables[c][rgb_before.layer().planes[c].row(7)[x]]);

  AdjustScene cmyk(Mode::CMYK, 8);
  AdjustScene cmyk_before(Mode::CMYK, 8);
  // The bounds read top, left, bottom, right with the last two excluded: rows 4..19 and columns
  // 8..39. No mask is set, so pixels inside are replaced fully rather than mixed.
  cmyk.doc->selection.bounds = {4, 8, 20, 40};
  ASSERT_TRUE(color_balance(*cmyk.doc, cmyk.history, cmyk.id, p));
  ASSERT_EQ(cmyk.history.steps.size(), 1u);
  for (int c = 0; c < 4; ++c)
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x) {
        const int old = cmyk_before.layer().planes[c].row(y)[x];
        const bool inside = y >= 4 && y < 20 && x >= 8 && x < 40;
        ASSERT_EQ(cmyk.layer().planes[c].row(y)[x], inside && c < 3 ? tables[c][old] : old)
            << "C, M, Y through the red, green, blue curves inside the selection; K untouched";
      }

  // In 16 bits only the 8-bit planes are balanced; the twins follow where
  // they changed.
  AdjustScene deep(Mode::CMYK, 16);
  AdjustScene deep_before(Mode::CMYK, 16);
  ASSERT_TRUE(color_balance(*deep.doc, deep.history, deep.id, p));
  for (int c = 0; c < 4; ++c)
    for (int x = 0; x < 64; ++x) {
      const int old = deep_before.layer().planes[c].row(30)[x];
      const int now = deep.layer().planes[c].row(30)[x];
      ASSERT_EQ(now, c < 3 ? tables[c][old] : old);
      const int twin_before = deep_before.layer().deep_planes[c].row(30)[x];
      // A changed sample rewrites its twin as the sample times 257, so 100 gives 25700. A sample
      // that its table maps to itself leaves the twin alone, low byte included.
      ASSERT_EQ(deep.layer().deep_planes[c].row(30)[x], now != old ? now * 257 : twin_before);
    }

  AdjustScene indexed(Mode::Indexed, 8);
  const ColorTable before = indexed.doc->color_table;
  // An Indexed document is balanced by sending its colour table through the curves, so one undo
  // must bring that table back.
  ASSERT_TRUE(color_balance(*indexed.doc, indexed.history, indexed.id, p));
  for (int k = 0; k < 256; ++k) {
    ASSERT_EQ(indexed.doc->color_table.r[k], t.r[before.r[k]]);
    ASSERT_EQ(indexed.doc->color_table.b[k], t.b[before.b[k]]);
  }
  ASSERT_TRUE(indexed.history.undo(*indexed.doc));
  EXPECT_TRUE(indexed.doc->color_table == before);
}

TEST(ColorBalance, zero_shifts_add_no_step_and_other_modes_refuse) {
  for (bool preserve : {false, true}) {
    // Zero shifts succeed without touching the History, whether or not luminosity is kept.
    AdjustScene s(Mode::RGB, 16);
    EXPECT_TRUE(color_balance(*s.doc, s.history, s.id, shifts({}, {}, {}, preserve)));
    EXPECT_TRUE(s.history.steps.empty());
  }
  AdjustScene cancelling(Mode::RGB, 8);
  EXPECT_TRUE(color_balance(*cancelling.doc, cancelling.history, cancelling.id, shifts({5, 5, 5}, {}, {})));
  EXPECT_TRUE(cancelling.history.steps.empty()) << "identity tables add no step on the tables road";

  std::string err;
  for (Mode mode : {Mode::Grayscale, Mode::Lab, Mode::Bitmap}) {
    AdjustScene s(mode, 8);
    EXPECT_FALSE(color_balance(*s.doc, s.history, s.id, shifts({-10, 0, 0}, {}, {}), &err));
    EXPECT_EQ(err, "Color Balance is available for RGB, CMYK and Indexed documents");
  }
  AdjustScene thin(Mode::CMYK, 8);
  // The layer is cut down to two planes while the document stays CMYK, so the mode check passes
  // and the plane count is what refuses. The snapshot is taken after the cut, to show that the
  // refusal changes nothing.
  thin.layer().allocate_planes(thin.layer().bounds, 2, false, 0, 0);
  const std::vector<std::uint8_t> before = snapshot(*thin.doc);
  EXPECT_FALSE(color_balance(*thin.doc, thin.history, thin.id, shifts({-10, 0, 0}, {}, {}), &err));
  EXPECT_EQ(err, "Color Balance needs the C, M and Y planes");
  EXPECT_EQ(snapshot(*thin.doc), before);

  AdjustScene busy(Mode::RGB, 8);
  // An edit needs a History step of its own, so one left open by someone else makes it fail. The
  // test opened that step and drops it itself at the end.
  busy.history.begin("Other");
  EXPECT_FALSE(color_balance(*busy.doc, busy.history, busy.id, shifts({-10, 0, 0}, {}, {}, true), &err));
  EXPECT_EQ(err, "a History step is already open");
  busy.history.drop_open_step();
}

}  // namespace
}  // namespace photodoc::pixel_ops
