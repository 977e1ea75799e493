// The Guide dialog reads numbers, lengths with a unit and arithmetic into the
// guide's shown position and hands it on in points as shown; the shape size
// dialog opens with the kept values of its kind and hands on its kind's
// dimensions in points, refusing a missing size.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "Brenlow/models/dialogs/WexoGuideDialog.h"
#include "Brenlow/models/dialogs/WexoShapeDialogModel.h"
#include "testing/programs.h"

namespace brenlow {

namespace {

using utilities::WexoSetupUnits;

// An inch is 72 points and 25.4 mm, so a millimetre is about 2.8346 points.
constexpr double kPointsPerMillimetre = 72.0 / 25.4;

// An entry that cannot be read is expected to leave the value at 100 and put "100" back in the
// field.
struct GuideEntry {
  const char* typed;
  double shown_after;
  const char* text_after;
};

TEST(GuideDialog, entries_move_the_shown_millimetres_or_leave_them) {
  // A sign in front of a length with a unit moves the guide: from 100, "+10mm" gives 110 and
  // "-1cm" gives 90. Without a sign the entry replaces the position, so "1in" gives 25.4. A comma
  // counts as a decimal point. Unfinished arithmetic, words, empty text and the unit "pc" change
  // nothing.
  const GuideEntry entries[] = {
      {"+10mm", 110, "110"}, {"-1cm", 90, "90"},   {"10*2+5", 25, "25"}, {"(1+2)*3", 9, "9"},
      {"2,5", 2.5, "2.5"},     {"10+", 100, "100"},  {"abc", 100, "100"}, {"", 100, "100"},
      {"1in", 25.4, "25.4"},   {"3pc", 100, "100"},
  };
  for (const GuideEntry& entry : entries) {
    // A fresh dialog for each entry, so that relative moves do not add up. No callbacks are
    // needed, as neither OK nor Cancel is used.
    WexoGuideDialog dialog("X", WexoSetupUnits::millimeters, nullptr, nullptr, 100);
    EXPECT_EQ(dialog.text(), "100");
    dialog.setText(entry.typed);
    dialog.commit();
    EXPECT_DOUBLE_EQ(dialog.displayValue(), entry.shown_after) << entry.typed;
    EXPECT_EQ(dialog.text(), entry.text_after) << entry.typed;
  }
}

TEST(GuideDialog, ok_hands_on_points_of_the_value_as_typed_or_as_shown) {
  // Shared by all the dialogs below; each OK overwrites it.
  std::optional<double> handed;
  bool cancelled = false;
  auto make = [&](WexoSetupUnits unit, double shown) {
    return WexoGuideDialog("Y", unit, [&] { cancelled = true; }, [&](double points) { handed = points; }, shown);
  };
  // Typed 1in and OK at once: the inch itself.
  WexoGuideDialog typed = make(WexoSetupUnits::millimeters, 100);
  // No commit comes between the typing and OK, so OK itself has to read the pending text.
  typed.setText("1in");
  typed.ok();
  ASSERT_TRUE(handed);
  EXPECT_NEAR(*handed, 72, 1e-9);
  // Committed first, the field shows 25.4: OK takes 25.4 mm.
  WexoGuideDialog committed = make(WexoSetupUnits::millimeters, 100);
  committed.setText("1in");
  committed.commit();
  EXPECT_EQ(committed.text(), "25.4");
  committed.ok();
  EXPECT_NEAR(*handed, 72, 1e-9);
  // OK without an edit keeps the exact position, even one shown rounded.
  WexoGuideDialog untouched = make(WexoSetupUnits::millimeters, 100.3);
  EXPECT_EQ(untouched.text(), "100.3");
  untouched.ok();
  // The exact comparison would fail if the position were read back from text with a rounding
  // error.
  EXPECT_DOUBLE_EQ(*handed, 100.3 * kPointsPerMillimetre);
  WexoGuideDialog fine = make(WexoSetupUnits::millimeters, 70.86614);
  // The field shows 70.87, but OK must hand on 70.86614 mm, about 200.880 points. Reading the
  // shown text back would give about 200.891 and shift an untouched guide.
  EXPECT_EQ(fine.text(), "70.87");
  fine.ok();
  EXPECT_DOUBLE_EQ(*handed, 70.86614 * kPointsPerMillimetre);
  // An edit is taken as typed.
  WexoGuideDialog rounded = make(WexoSetupUnits::millimeters, 70.86614);
  rounded.setText("70.9");
  rounded.ok();
  EXPECT_DOUBLE_EQ(*handed, 70.9 * kPointsPerMillimetre);
  // None of the OKs above may have called the cancel callback. Cancel then calls it, even on a
  // dialog that was already confirmed.
  EXPECT_FALSE(cancelled);
  rounded.cancel();
  EXPECT_TRUE(cancelled);
}

TEST(GuideDialog, points_show_two_decimals_unless_whole_and_take_bare_numbers_as_absolute) {
  // Points and inches show either no decimals or exactly two, while millimetres drop trailing
  // zeros.
  EXPECT_EQ(WexoGuideDialog::format(12.5, WexoSetupUnits::points), "12.50");
  EXPECT_EQ(WexoGuideDialog::format(12, WexoSetupUnits::points), "12");
  EXPECT_EQ(WexoGuideDialog::format(-2.5, WexoSetupUnits::millimeters), "-2.5");
  // A value that rounds to zero loses its sign, so the field never shows "-0" here.
  EXPECT_EQ(WexoGuideDialog::format(-0.001, WexoSetupUnits::millimeters), "0");
  EXPECT_EQ(WexoGuideDialog::format(12.5, WexoSetupUnits::inches), "12.50");
  // One dialog serves all three entries, so the last, which cannot be read, must leave the -5 set
  // before it. That -5 is also absolute: as a relative move it would have given 35.
  WexoGuideDialog dialog("X", WexoSetupUnits::points, nullptr, nullptr, 40);
  for (const auto& [typed, value] : {std::pair{"1e3", 1000.0}, std::pair{"-5", -5.0}, std::pair{"3pc", -5.0}}) {
    dialog.setText(typed);
    dialog.commit();
    EXPECT_DOUBLE_EQ(dialog.displayValue(), value) << typed;
  }
  // No suffixed length is read in picas.
  WexoGuideDialog picas("X", WexoSetupUnits::picas, nullptr, nullptr, 2);
  picas.setText("1in");
  picas.commit();
  EXPECT_DOUBLE_EQ(picas.displayValue(), 2);
}

// GNU units agrees with the points a typed length hands on (its
// "postscriptpoint" is the point of 1/72 inch).
TEST(GuideDialog, typed_lengths_agree_with_gnu_units) {
  if (!korvi::testing::program_on_path("units")) GTEST_SKIP() << "GNU units is not installed";
  // Each pair holds the typed text and the same length in the form GNU units reads, which needs a
  // decimal point where the dialog also takes a comma.
  for (const auto& [typed, length] :
       {std::pair{"25mm", "25 mm"}, std::pair{"1in", "1 inch"}, std::pair{"2,5cm", "2.5 cm"}}) {
    std::optional<double> handed;
    // The dialog works in points and starts at 0, so what it hands on can be compared directly.
    WexoGuideDialog dialog("X", WexoSetupUnits::points, nullptr, [&](double points) { handed = points; }, 0);
    dialog.setText(typed);
    dialog.ok();
    std::string out, error;
    // The -t option makes units print the bare result, without its usual explanation.
    ASSERT_TRUE(korvi::testing::run_program_output({"units", "-t", length, "postscriptpoint"}, &out, {}, &error)) << error;
    ASSERT_TRUE(handed) << typed;
    const double expected = korvi::testing::leading_number(out);
    // The tolerance is relative, one part in a million, because units prints a limited number of
    // digits.
    EXPECT_NEAR(*handed, expected, 1e-6 * expected) << typed;
  }
}

// Kept values belong to the class, not to one model, and last as long as the process. They are
// cleared before each test so that it sees the defaults, and after it so that nothing reaches
// other tests.
class ShapeDialog : public ::testing::Test {
 protected:
  void SetUp() override { WexoShapeDialogModel::forgetKeptValues(); }
  void TearDown() override { WexoShapeDialogModel::forgetKeptValues(); }
};

TEST_F(ShapeDialog, first_dialogs_of_each_kind_open_with_the_defaults) {
  const WexoShapeDialogModel rect("rect", WexoSetupUnits::points);
  EXPECT_EQ(rect.width, 100);
  EXPECT_EQ(rect.height, 100);
  EXPECT_EQ(rect.corner, 0);
  EXPECT_EQ(WexoShapeDialogModel("roundedrect", WexoSetupUnits::points).corner, 10);
  const WexoShapeDialogModel polygon("polygon", WexoSetupUnits::points);
  EXPECT_EQ(polygon.radius, 50);
  EXPECT_EQ(polygon.sides, 6);
  const WexoShapeDialogModel star("star", WexoSetupUnits::points);
  EXPECT_EQ(star.radius, 50);
  EXPECT_EQ(star.radius2, 25);
  EXPECT_EQ(star.points, 5);
  const WexoShapeDialogModel millimetres("rect", WexoSetupUnits::millimeters);
  // The defaults are lengths in points: 100 points divided by 2.8346 is 35.278 mm.
  EXPECT_NEAR(millimetres.width, 35.278, 1e-3);
}

TEST_F(ShapeDialog, ok_hands_on_the_kinds_dimensions_in_points_and_keeps_them) {
  WexoShapeDialogModel rect("rect", WexoSetupUnits::millimeters);
  rect.width = 10;
  std::optional<WexoShapeDialogModel::Values> values = rect.commit();
  ASSERT_TRUE(values);
  // The field is in the dialog's unit and the result in points, so 10 mm becomes about 28.35.
  EXPECT_DOUBLE_EQ(values->at("w"), 10 * kPointsPerMillimetre);
  EXPECT_EQ(values->count("rx"), 0u) << "a plain rectangle has no corner";
  // A new model of the same kind opens with the committed width. The tolerance leaves room for
  // floating-point rounding.
  EXPECT_NEAR(WexoShapeDialogModel("rect", WexoSetupUnits::millimeters).width, 10, 1e-12);

  WexoShapeDialogModel rounded("roundedrect", WexoSetupUnits::points);
  // A negative corner is raised to 0 instead of refusing the commit.
  rounded.corner = -4;
  EXPECT_EQ(rounded.commit()->at("rx"), 0);

  WexoShapeDialogModel polygon("polygon", WexoSetupUnits::points);
  polygon.sides = 2;
  values = polygon.commit();
  // A polygon needs three sides, so the typed 2 is raised in the result. The kept value below
  // stays 2, which shows that the limit applies only to what is handed on.
  EXPECT_EQ(values->at("sides"), 3);
  EXPECT_EQ(values->size(), 2u);
  EXPECT_EQ(WexoShapeDialogModel("polygon", WexoSetupUnits::points).sides, 2) << "kept as typed";
}

TEST_F(ShapeDialog, a_missing_size_refuses_and_keeps_nothing) {
  WexoShapeDialogModel ellipse("ellipse", WexoSetupUnits::points);
  ellipse.width = 30;
  // This commit makes 30 the kept width, which the refused one below must not replace.
  ASSERT_TRUE(ellipse.commit());
  WexoShapeDialogModel flat("ellipse", WexoSetupUnits::points);
  flat.width = 80;
  // The width of 80 is valid by itself, but one missing size refuses the whole commit, so 80 is
  // not kept either.
  flat.height = 0;
  EXPECT_FALSE(flat.commit());
  EXPECT_EQ(WexoShapeDialogModel("ellipse", WexoSetupUnits::points).width, 30);
  WexoShapeDialogModel star("star", WexoSetupUnits::points);
  // NaN compares false with every number, so a plain test for "zero or less" would let it through.
  star.radius = std::nan("");
  EXPECT_FALSE(star.commit());
}

}  // namespace

}  // namespace brenlow
