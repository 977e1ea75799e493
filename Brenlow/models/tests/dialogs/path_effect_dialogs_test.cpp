// The path-effect dialogs' OK steps: unit conversion, clamps, seeds, and
// Roughen's refusal of lengths it cannot use.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Brenlow/models/dialogs/WexoPathEffectDialogs.h"

namespace brenlow {
namespace {

using utilities::WexoSetupUnits;

// Checks what the path-effect dialogs send when OK is pressed. A test writes the public fields
// directly, calls ok() and compares the arguments recorded by the callback. Lengths are typed in
// the dialog's unit and sent in points, percentages are sent as fractions, and seeds are doubles
// in the field but 32-bit integers when sent. Roughen, Hatch Fill and Pattern Along Path can
// refuse: their ok() returns the message, or nothing when the values were sent. The others correct
// what is out of range and always send. This struct holds one set of Roughen's arguments.
struct RoughenOut {
  double segLength, deviation;
  std::uint32_t seed;
};

TEST(PathEffectDialogs, roughen_converts_to_points_and_clamps_only_the_seed) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    WexoSetupUnits units;
    // The seed is a double here because the field can hold fractions, negatives and numbers beyond
    // 32 bits, which ok() must bring into range.
    double detail, size, seed;
    double segLength, deviation;
    std::uint32_t sent_seed;
  };
  // An inch is 72 points and so are 25.4 mm. The seed loses its fraction, so 12.9 gives 12. It
  // stops at 4294967295, the largest 32-bit value, and a negative or NaN seed becomes 0 instead of
  // being refused.
  const Case cases[] = {
      {WexoSetupUnits::points, 10, 3, 0, 10, 3, 0},  // the defaults
      {WexoSetupUnits::inches, 1, 0.5, 7, 72, 36, 7},
      {WexoSetupUnits::millimeters, 25.4, 25.4, 12.9, 72, 72, 12},
      {WexoSetupUnits::points, 10, 3, 4294967296.0, 10, 3, 4294967295u},
      {WexoSetupUnits::points, 10, 3, 4294967295.7, 10, 3, 4294967295u},
      {WexoSetupUnits::points, 10, 3, -5, 10, 3, 0},
      {WexoSetupUnits::points, 10, 3, nan, 10, 3, 0},
      {WexoSetupUnits::points, 0.01, 0.01, 1, 0.01, 0.01, 1},  // the smallest lengths pass
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seed);
    // Stays empty unless the callback runs, which shows that an accepted OK really sent something.
    std::optional<RoughenOut> sent;
    WexoRoughenDialog dialog(
        {},
        [&](double s, double d, std::uint32_t seed) {
          sent = RoughenOut{s, d, seed};
        },
        c.units);
    dialog.detail = c.detail;
    dialog.size = c.size;
    dialog.seed = c.seed;
    EXPECT_EQ(dialog.ok(), std::nullopt);
    ASSERT_TRUE(sent);
    // The conversion works in floating point, so a tiny difference is allowed.
    EXPECT_NEAR(sent->segLength, c.segLength, 1e-12);
    EXPECT_NEAR(sent->deviation, c.deviation, 1e-12);
    EXPECT_EQ(sent->seed, c.sent_seed);
  }
}

// The opening numbers are the same in every unit: this dialog starts at 10 mm, not at 10 points
// turned into millimetres.
TEST(PathEffectDialogs, roughen_opens_at_its_defaults_in_the_dialog_unit) {
  WexoRoughenDialog dialog({}, {}, WexoSetupUnits::millimeters);
  EXPECT_EQ(dialog.detail, 10);
  EXPECT_EQ(dialog.size, 3);
  EXPECT_EQ(dialog.seed, 0);
}

TEST(PathEffectDialogs, roughen_refuses_lengths_it_cannot_use_and_stays_open) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    WexoSetupUnits units;
    double detail, size;
  };
  // A length that is too small, negative, infinite or NaN is refused outright and not corrected.
  // 0.009 lies just below the limit of 0.01 pt.
  const Case cases[] = {
      {WexoSetupUnits::points, 0.009, 3},
      {WexoSetupUnits::points, 10, 0},
      {WexoSetupUnits::points, -10, 3},
      {WexoSetupUnits::points, inf, 3},
      {WexoSetupUnits::points, 10, nan},
      // 0.003 mm is below 0.01 pt although the typed number is not.
      {WexoSetupUnits::millimeters, 0.003, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.detail);
    bool called = false, cancelled = false;
    WexoRoughenDialog dialog([&] { cancelled = true; }, [&](double, double, std::uint32_t) { called = true; }, c.units);
    dialog.detail = c.detail;
    dialog.size = c.size;
    const std::optional<std::string> refused = dialog.ok();
    ASSERT_TRUE(refused);
    // rfind with position 0 can match only at the start, so this tests the prefix.
    EXPECT_EQ(refused->rfind("Roughen: ", 0), 0u);
    // Neither callback may run, since a refusal leaves the dialog open with its fields as they
    // are.
    EXPECT_FALSE(called);
    EXPECT_FALSE(cancelled);
  }
}

TEST(PathEffectDialogs, randomize_gives_one_to_9999999) {
  WexoRoughenDialog roughen({}, {}, WexoSetupUnits::points);
  WexoTweakDialog tweak({}, {}, WexoSetupUnits::points);
  bool varied = false;
  double first = 0;
  // Many draws are made because the bounds can be tested only by sampling. Both dialogs must keep
  // to the same range.
  for (int k = 0; k < 2000; ++k) {
    roughen.randomize();
    tweak.randomize();
    for (double seed : {roughen.seed, tweak.seed}) {
      ASSERT_GE(seed, 1);
      ASSERT_LE(seed, 9999999);
      // The field is a double, so a whole number has to be proved by comparing it with its
      // truncated self.
      ASSERT_EQ(seed, std::trunc(seed));
    }
    if (k == 0) first = roughen.seed;
    // One draw that differs from the first is enough, and repeats are allowed.
    varied = varied || roughen.seed != first;
  }
  EXPECT_TRUE(varied);
}

TEST(PathEffectDialogs, punk_bloat_and_twirl_clamp_and_keep_the_full_value) {
  struct Case {
    WexoOneValueEffectDialog::Range range;
    double typed, sent;
  };
  // Punk & Bloat is held to -200 to 200 and Twirl to -3600 to 3600. Values inside the range keep
  // all their decimals, so 37.456 is sent as it stands.
  const Case cases[] = {
      {WexoOneValueEffectDialog::kPunkBloat, 500, 200},     {WexoOneValueEffectDialog::kPunkBloat, -250, -200},
      {WexoOneValueEffectDialog::kPunkBloat, -200, -200},   {WexoOneValueEffectDialog::kPunkBloat, 37.456, 37.456},
      {WexoOneValueEffectDialog::kTwirl, 4000, 3600},       {WexoOneValueEffectDialog::kTwirl, -3600.5, -3600},
      {WexoOneValueEffectDialog::kTwirl, 12.3456, 12.3456},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    std::optional<double> sent;
    WexoOneValueEffectDialog dialog(c.range, {}, [&](double v) { sent = v; });
    dialog.value = c.typed;
    dialog.ok();
    ASSERT_TRUE(sent);
    EXPECT_EQ(*sent, c.sent);
  }
  // The opening value belongs to the range passed in: 0 for the first and 45 for the second.
  EXPECT_EQ(WexoOneValueEffectDialog(WexoOneValueEffectDialog::kPunkBloat, {}, {}).value, 0);
  EXPECT_EQ(WexoOneValueEffectDialog(WexoOneValueEffectDialog::kTwirl, {}, {}).value, 45);
}

TEST(PathEffectDialogs, zig_zag_converts_its_size_and_corrects_the_ridges) {
  struct Case {
    WexoSetupUnits units;
    double size, ridges;
    double points;
    std::int64_t sent_ridges;
  };
  // A size of 5 mm is 5 × 72 / 25.4, about 14.17 points, and a pica is 12 points. A negative size
  // becomes 0. Ridges lose their fraction and are held to 0 to 100, so 2.6 gives 2 and 250 gives
  // 100.
  const Case cases[] = {
      {WexoSetupUnits::points, 5, 4, 5, 4},  // the defaults
      {WexoSetupUnits::millimeters, 5, 4, 14.173228346456694, 4},
      {WexoSetupUnits::centimeters, 1, 4, 72 / 2.54, 4},
      {WexoSetupUnits::picas, 1, 4, 12, 4},
      {WexoSetupUnits::points, -3, 0, 0, 0},
      {WexoSetupUnits::points, 5, 250, 5, 100},
      {WexoSetupUnits::points, 5, 2.6, 5, 2},
      {WexoSetupUnits::points, 5, -1, 5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ridges);
    // No row expects -1, so a callback that never ran cannot pass.
    double points = -1;
    std::int64_t ridges = -1;
    bool smooth = false;
    WexoZigZagDialog dialog(
        {}, [&](double s, std::int64_t r, bool sm) { points = s, ridges = r, smooth = sm; }, c.units);
    dialog.size = c.size;
    dialog.ridges = c.ridges;
    dialog.smooth = true;
    dialog.ok();
    EXPECT_DOUBLE_EQ(points, c.points);
    EXPECT_EQ(ridges, c.sent_ridges);
    EXPECT_TRUE(smooth);
  }
  // The size opens at 5 in whatever unit the dialog uses, without conversion.
  const WexoZigZagDialog fresh({}, {}, WexoSetupUnits::millimeters);
  EXPECT_EQ(fresh.size, 5);
  EXPECT_EQ(fresh.ridges, 4);
  EXPECT_FALSE(fresh.smooth);
}

TEST(PathEffectDialogs, tweak_converts_limits_and_clamps_the_seed) {
  struct Case {
    WexoSetupUnits units;
    double horizontal, vertical, seed;
    double h, v;
    std::uint32_t sent_seed;
  };
  // Negative limits are raised to 0 rather than refused, so -2 gives 0 while the other limit stays
  // 4. A seed of 5000000000 stops at the largest 32-bit value.
  const Case cases[] = {
      {WexoSetupUnits::points, 5, 5, 0, 5, 5, 0},  // the defaults
      {WexoSetupUnits::inches, 1, 0.5, 3, 72, 36, 3},
      {WexoSetupUnits::points, -2, 4, 5000000000.0, 0, 4, 4294967295u},
      {WexoSetupUnits::points, 1, 1, -3, 1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seed);
    std::vector<double> limits;
    std::vector<bool> switches;
    // Starts at 1, which no row expects, so the callback must have set it.
    std::uint32_t seed = 1;
    WexoTweakDialog dialog(
        {},
        [&](double h, double v, bool a, bool i, bool o, std::uint32_t s) {
          limits = {h, v};
          switches = {a, i, o};
          seed = s;
        },
        c.units);
    dialog.horizontal = c.horizontal;
    dialog.vertical = c.vertical;
    dialog.seed = c.seed;
    // Only the middle switch is turned off, which shows both that the three arrive in the right
    // order and that the other two start on.
    dialog.inCtrl = false;
    dialog.ok();
    EXPECT_EQ(limits, (std::vector<double>{c.h, c.v}));
    EXPECT_EQ(switches, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(seed, c.sent_seed);
  }
}

TEST(PathEffectDialogs, free_distort_hands_on_fractions_in_corner_order) {
  std::vector<double> sent;
  WexoFreeDistortDialog dialog({}, [&](std::vector<double> offsets) { sent = std::move(offsets); });
  dialog.ok();
  EXPECT_EQ(sent, std::vector<double>(8, 0.0)) << "the defaults";
  // The offsets lie in X and Y pairs, corner by corner. 50 percent in the third slot must come out
  // as 0.5 in the third slot and nowhere else.
  dialog.offsets[2] = 50;  // top right X
  dialog.ok();
  EXPECT_EQ(sent, (std::vector<double>{0, 0, 0.5, 0, 0, 0, 0, 0}));
  // Each offset is held to -200 to 200 percent and then divided by 100: 250 gives 2, and 199.99
  // gives 1.9999 without rounding.
  dialog.offsets = {250, -300, -200, 200, 12.5, -0.5, 199.99, -199.99};
  dialog.ok();
  const std::vector<double> expected{2, -2, -2, 2, 0.125, -0.005, 1.9999, -1.9999};
  ASSERT_EQ(sent.size(), 8u);
  for (std::size_t k = 0; k < 8; ++k) EXPECT_DOUBLE_EQ(sent[k], expected[k]) << k;
  dialog.reset();
  EXPECT_EQ(dialog.offsets, WexoFreeDistortDialog::Offsets{});
}

// Start and end are corrected separately and never swapped, so 80 and 20 are sent as 0.8 and 0.2.
// Values are held to 0 to 100 percent, and a NaN start becomes 0.
TEST(PathEffectDialogs, trim_path_clamps_each_percentage_and_keeps_their_order) {
  struct Case {
    double start, end;
    bool outside;
    double from, to;
  } cases[] = {{0, 100, false, 0, 1},      {25, 75, true, 0.25, 0.75}, {-10, 150, false, 0, 1},
               {80, 20, false, 0.8, 0.2}, {33.333, 100, false, 0.33333, 1},
               {std::numeric_limits<double>::quiet_NaN(), 50, false, 0, 0.5}};
  for (const Case& c : cases) {
    std::optional<std::vector<double>> sent;
    bool outside = false;
    WexoTrimPathDialog dialog({}, [&](double from, double to, bool keep) {
      sent = std::vector<double>{from, to};
      outside = keep;
    });
    dialog.start = c.start;
    dialog.end = c.end;
    dialog.keepOutside = c.outside;
    dialog.ok();
    ASSERT_TRUE(sent) << c.start;
    EXPECT_DOUBLE_EQ((*sent)[0], c.from) << c.start;
    EXPECT_DOUBLE_EQ((*sent)[1], c.to) << c.end;
    EXPECT_EQ(outside, c.outside);
  }
}

TEST(PathEffectDialogs, hatch_and_pattern_hand_on_points_and_refuse_lengths_below_a_hundredth_point) {
  constexpr double mm = 72 / 25.4;
  std::vector<double> hatch;
  WexoHatchFillDialog h({}, [&](double angle, double spacing, double width) { hatch = {angle, spacing, width}; },
                        WexoSetupUnits::millimeters);
  // ok() returns a message only when it refuses, so false means that the values were sent.
  EXPECT_FALSE(h.ok());
  ASSERT_EQ(hatch.size(), 3u);
  EXPECT_EQ(hatch[0], 45) << "the angle is never converted";
  EXPECT_DOUBLE_EQ(hatch[1], 6 * mm);
  EXPECT_DOUBLE_EQ(hatch[2], 0.5 * mm);
  WexoHatchFillDialog points({}, [&](double a, double s, double w) { hatch = {a, s, w}; }, WexoSetupUnits::points);
  points.angle = 90;
  EXPECT_FALSE(points.ok());
  EXPECT_EQ(hatch, (std::vector<double>{90, 6, 0.5}));
  // Each pair has one length that cannot be used, so spacing and width must both be checked. Zero,
  // negative and NaN are refused along with values just under the limit.
  for (const auto& [spacing, width] : {std::pair{0.009, 1.0}, std::pair{1.0, 0.0}, std::pair{-2.0, 1.0},
                                       std::pair{std::numeric_limits<double>::quiet_NaN(), 1.0}}) {
    // Emptied first, so that an empty vector afterwards proves that the refused OK sent nothing.
    hatch.clear();
    points.spacing = spacing;
    points.width = width;
    const std::optional<std::string> refused = points.ok();
    ASSERT_TRUE(refused) << spacing << " " << width;
    EXPECT_EQ(*refused, "Hatch Fill: Spacing and Line width must be at least 0.01 pt.");
    EXPECT_TRUE(hatch.empty());
  }
  points.spacing = 0.01;
  points.width = 0.01;
  EXPECT_FALSE(points.ok()) << "a hundredth of a point passes";

  std::vector<double> pattern;
  // The stamp and style are integers, turned into doubles so that all five arguments fit one
  // vector.
  auto record = [&](int stamp, double size, double spacing, double phase, int style) {
    pattern = {double(stamp), size, spacing, phase, double(style)};
  };
  WexoPatternAlongPathDialog p({}, record, WexoSetupUnits::points);
  EXPECT_FALSE(p.ok());
  EXPECT_EQ(pattern, (std::vector<double>{0, 6, 12, 0, 1}));
  WexoPatternAlongPathDialog cm({}, record, WexoSetupUnits::centimeters);
  cm.size = 1;
  cm.stamp = 3;
  cm.style = 2;
  // A negative phase is allowed and converted like the other lengths, while the size and spacing
  // must reach the minimum.
  cm.phase = -1;
  EXPECT_FALSE(cm.ok());
  constexpr double cmf = 72 / 2.54;
  // The spacing was left at its opening 12, which here means 12 cm. The comparison is exact, so
  // the expected numbers are built by the same multiplication.
  EXPECT_EQ(pattern, (std::vector<double>{3, cmf, 12 * cmf, -1 * cmf, 2}));
  // Uses the dialog in points, so the typed numbers meet the limit directly. Each pair sets both
  // fields, so the bad size of the first does not carry over into the second.
  for (const auto& [size, spacing] : {std::pair{0.0, 12.0}, std::pair{6.0, 0.005}}) {
    pattern.clear();
    p.size = size;
    p.spacing = spacing;
    EXPECT_EQ(p.ok(), std::optional<std::string>("Pattern Along Path: Size and Spacing must be at least 0.01 pt."));
    EXPECT_TRUE(pattern.empty());
  }
}

}  // namespace
}  // namespace brenlow
