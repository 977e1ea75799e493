// The Move, Transform and Transform Each dialogs apart from their widgets:
// the number fields' readings, the Move dialog's two forms, and the
// Transform dialog's dictionaries and the order of its callbacks.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "Brenlow/models/dialogs/WexoMoveDialog.h"
#include "Brenlow/models/dialogs/WexoMoveModel.h"
#include "Brenlow/models/dialogs/WexoTransformPreviewDialog.h"
#include "Brenlow/models/dialogs/transform_number_fields.h"
#include "platform/user_defaults.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

// Feeds tables of input to the dialog logic and compares the numbers, dictionaries and callback
// logs that come out. The field tests pass typed text and stored point values through the commit,
// show and clamp functions; the model test turns offsets into distance and angle and back. The
// dialog tests hand in callbacks that append to a log, then compare it whole, so an extra, missing
// or reordered call fails. TransformRun owns the settings and logs its dialogs use, so it must
// outlive them. Lengths are stored in points, and this factor converts millimetres: 10 mm is about
// 28.35.
constexpr double kMM = 72 / 25.4;

// A bare number counts in the field's unit, while a written unit overrides it: "1in" is 72 points
// in a pt, mm or pc field. A sign with a unit is added to the stored value, so "+5mm" on 10 mm
// gives 15 mm. The limit of 100000 is applied before conversion, which lets a pica field store
// 1200000 points. Text that gives no finite number yields none.
TEST(TransformNumberFields, unit_field_commits_in_points_pica_and_millimetre_fields) {
  struct Case {
    const char* unit;
    const char* typed;
    double before;                  // stored, points
    std::optional<double> stored;  // points; none restores the shown form
  } cases[] = {
      {"pt", "abc", 5, std::nullopt},
      {"mm", "abc", 5, std::nullopt},
      {"pt", "250000", 0, 100000},
      {"pt", "-250000", 0, -100000},
      {"mm", "250000", 0, 100000 * kMM},  // the limit holds in the field's unit
      {"pc", "250000", 0, 100000 * 12},
      {"pt", "1in", 0, 72},
      {"mm", "1in", 0, 72},
      {"pc", "1in", 0, 72},
      {"pt", "2*(3+4)", 0, 14},
      {"mm", "2*(3+4)", 0, 14 * kMM},
      {"pc", "2*(3+4)", 0, 14 * 12},
      {"pt", "12,5", 0, 12.5},
      {"mm", "12,5", 0, 12.5 * kMM},
      {"pc", "12,5", 0, 150},
      {"pt", "+5mm", 10, 10 + 5 * kMM},
      {"mm", "+5mm", 10 * kMM, 15 * kMM},
      {"pc", "+5mm", 12, 12 + 5 * kMM},
      {"mm", "-2mm", 10 * kMM, 8 * kMM},
      {"pt", "inf", 3, std::nullopt},
      {"mm", "inf", 3, std::nullopt},
      {"pc", "inf", 3, std::nullopt},
      {"pt", "1e400", 3, std::nullopt},
      {"pt", "", 3, std::nullopt},
      {"°", "45", 0, 45},
      {"°", "1in", 0, std::nullopt},  // no length in an angle
  };
  for (const Case& c : cases) {
    const WexoUnitFieldRules rules(c.unit);
    // The value before is passed in points whatever the field's unit, since relative entries start
    // from it.
    const std::optional<double> got = rules.commit(c.typed, c.before);
    // Stops here on a mismatch, so the line below reads the expected value only when there is one.
    ASSERT_EQ(got.has_value(), c.stored.has_value()) << c.unit << " " << c.typed;
    if (got) EXPECT_NEAR(*got, *c.stored, 1e-9) << c.unit << " " << c.typed;
  }
}

// Shown text has at most three decimals, without trailing zeros, digit grouping or a minus on a
// value that rounds to zero. Committing that same text must return the stored number, not the
// rounded one: 1.23456 shows as 1.235 and still commits as 1.23456.
TEST(TransformNumberFields, unit_field_shows_points_in_its_unit_and_keeps_the_exact_value_shown) {
  struct Case {
    const char* unit;
    double stored;
    const char* shown;
  } cases[] = {
      {"pt", 1.23456, "1.235"},  {"pt", 12345.5, "12345.5"}, {"mm", 28.346456692913385, "10"},
      {"mm", 12.6 * kMM, "12.6"}, {"pc", 30, "2.5"},           {"in", 36, "0.5"},
      {"pt", -0.0001, "0"},       {"°", 63.43494882292201, "63.435"},
  };
  for (const Case& c : cases) {
    const WexoUnitFieldRules rules(c.unit);
    EXPECT_EQ(rules.shown(c.stored), c.shown) << c.unit << " " << c.stored;
    // Tabbing through a field leaves the value as it was, to the last bit.
    const std::optional<double> again = rules.commit(c.shown, c.stored);
    ASSERT_TRUE(again);
    // Compared exactly on purpose: a tolerance would hide the tiny drift that rereading the
    // rounded text brings in.
    EXPECT_EQ(*again, c.stored) << c.unit;
  }
  // The last argument is the decimal separator, and both calls need the same one for the typed
  // text to match the shown text.
  const WexoUnitFieldRules mm("mm");
  EXPECT_EQ(mm.shown(12.5 * kMM, ','), "12,5");
  EXPECT_EQ(*mm.commit("12,5", 12.5 * kMM, ','), 12.5 * kMM);
  // A different typed number is read anew.
  EXPECT_NEAR(*mm.commit("12.7", 12.6 * kMM), 12.7 * kMM, 1e-12);
}

// Unfinished input such as "12+" gives no value instead of 12, so a half-typed sum is not taken as
// a number. Finite values past 100000 either way land on the limit.
TEST(TransformNumberFields, transform_field_reads_while_typing_and_seeds_two_digits) {
  struct Case {
    const char* typed;
    std::optional<double> value;
  } cases[] = {
      {"12.5", 12.5}, {"12,5", 12.5},  {"10+5", 15},       {"12+", std::nullopt}, {"abc", std::nullopt},
      {"inf", std::nullopt}, {"nan", std::nullopt}, {"250000", 100000}, {"-250000", -100000}, {"-100000", -100000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(transform_field_value(c.typed), c.value) << c.typed;
  }
  EXPECT_EQ(transform_field_seed(0.5), "0.5");
  // The double nearest 1.005 lies slightly below it, so two decimals give 1.00, and the trailing
  // zeros are dropped.
  EXPECT_EQ(transform_field_seed(1.005), "1");
  EXPECT_EQ(transform_field_seed(100), "100");
  EXPECT_EQ(transform_field_seed(12.345, ','), "12,35");
}

// A value inside the bounds comes back unrounded, as 12.3456 does; one outside becomes the nearer
// bound, so 0 in a field from 1 to 100 becomes 1.
TEST(TransformNumberFields, clamped_field_lands_on_its_bounds) {
  struct Case {
    double typed, lower, upper, stored;
  } cases[] = {
      {500, 0, 400, 400}, {-10, 0, 400, 0},   {600, -500, 500, 500}, {-600, -500, 500, -500},
      {400, 0, 360, 360}, {-30, 0, 360, 0},   {250, 1, 100, 100},    {0, 1, 100, 1},
      {12.3456, 0, 400, 12.3456},
  };
  for (const Case& c : cases) EXPECT_EQ(clamped_field_value(c.typed, c.lower, c.upper), c.stored) << c.typed;
}

// Vertical offsets grow downward while angles grow counterclockwise, so the sign of vertical flips
// between the forms: (10, -20) has length sqrt(100 + 400), about 22.36, at +63.43 degrees. A move
// of (-5, 0) reads -180 and not 180, as atan2 gives for a negated zero.
TEST(MoveModel, the_two_forms_follow_each_other) {
  struct Case {
    double h, v;
    double distance, angle;
  } polar[] = {
      {10, 0, 10, 0}, {0, 10, 10, -90}, {-5, 0, 5, -180}, {10, -20, 22.360679774997898, 63.43494882292201},
  };
  for (const Case& c : polar) {
    WexoMoveModel m;
    m.horizontal = c.h;
    m.vertical = c.v;
    m.updatePolarFromXY();
    EXPECT_NEAR(m.distance, c.distance, 1e-12) << c.h << "," << c.v;
    EXPECT_NEAR(m.angle, c.angle, 1e-12) << c.h << "," << c.v;
  }
  WexoMoveModel m;
  m.distance = 10;
  m.angle = 90;
  m.updateXYFromPolar();
  // The cosine of 90 degrees is about 6e-17 in doubles, so horizontal is a tiny remainder and not
  // exactly 0. The field still shows it as "0", checked below.
  EXPECT_NEAR(m.horizontal, 0, 1e-15);
  EXPECT_EQ(m.vertical, -10);
  EXPECT_EQ(WexoUnitFieldRules("pt").shown(m.horizontal), "0");
}

// With Preview off, a commit sends a clear in place of a preview. OK clears before it hands over
// the offsets. Copy asks the engine to duplicate and then closes through cancel; when the engine
// declines, it goes through the OK callback with the copy flag set.
TEST(MoveDialog, previews_follow_the_box_and_every_way_out_drops_the_preview) {
  struct Case {
    const char* what;
    bool engine;
    void (*act)(WexoMoveDialog&);
    std::vector<std::string> calls;
  } cases[] = {
      {"commit, Preview off", true, [](WexoMoveDialog& d) { d.committedXY(); }, {"clear"}},
      {"Preview on", true, [](WexoMoveDialog& d) { d.setPreview(true); }, {"preview 10,-20"}},
      {"polar commit", true,
       [](WexoMoveDialog& d) {
         d.setPreview(true);
         d.model.distance = 5;
         d.model.angle = 180;
         d.committedPolar();
       },
       {"preview 10,-20", "preview -5,0"}},
      {"OK", true, [](WexoMoveDialog& d) { d.ok(); }, {"clear", "ok 10,-20"}},
      {"Copy", true, [](WexoMoveDialog& d) { d.copy(); }, {"duplicate 10,-20", "cancel"}},
      {"Copy, no engine", false, [](WexoMoveDialog& d) { d.copy(); }, {"ok copy 10,-20"}},
      {"Cancel", true, [](WexoMoveDialog& d) { d.cancel(); }, {"clear", "cancel"}},
      {"closed", true, [](WexoMoveDialog& d) { d.disappeared(); }, {"clear"}},
      // A field that commits as its window goes opens no new preview.
      {"commit after Cancel", true,
       [](WexoMoveDialog& d) {
         d.setPreview(true);
         d.cancel();
         d.committedXY();
       },
       {"preview 10,-20", "clear", "cancel"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> calls;
    const auto pair = [](double x, double y) {
      // Negative zero prints as "-0", so a stray sign on a zero offset fails the comparison. The
      // cast drops fractions: 5 at 180 degrees leaves a vertical of about -6e-16, which prints as
      // "0".
      const auto num = [](double v) { return std::signbit(v) && v == 0 ? std::string("-0") : std::to_string(int(v)); };
      return num(x) + "," + num(y);
    };
    const bool engine = c.engine;
    // Each function returns whether an engine took the call. Without one nothing is logged and
    // false comes back, which is what sends Copy down its other path.
    WexoMoveEngineRoad road{
        [&, engine](double dx, double dy) {
          if (engine) calls.push_back("preview " + pair(dx, dy));
          return engine;
        },
        [&, engine] {
          if (engine) calls.push_back("clear");
          return engine;
        },
        [&, engine](double dx, double dy) {
          if (engine) calls.push_back("duplicate " + pair(dx, dy));
          return engine;
        }};
    WexoMoveModel seeded;
    seeded.horizontal = 10;
    seeded.vertical = -20;
    WexoMoveDialog d(
        seeded, [&] { calls.push_back("cancel"); },
        [&](double h, double v, bool copy) { calls.push_back(std::string(copy ? "ok copy " : "ok ") + pair(h, v)); },
        road);
    c.act(d);
    EXPECT_EQ(calls, c.calls) << c.what;
  }
}

// The callbacks made here capture this, so a run must stay in place while its dialog is in use.
// The directory is declared before the defaults because members are built in that order and the
// defaults file lies inside it.
struct TransformRun {
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults{dir / "defaults.json"};
  std::vector<std::string> calls;
  // An entry without a value records a dropped preview.
  std::vector<std::optional<nlohmann::json>> previews;
  std::vector<std::pair<nlohmann::json, bool>> commits;
  std::vector<bool> strokes;

  // Without strokes the dialog gets an empty function, the case in which it has nobody to tell
  // about the setting.
  WexoTransformPreviewDialog make(const std::string& kind, bool withStrokes = true) {
    return WexoTransformPreviewDialog(
        kind, [this] { calls.push_back("cancel"); },
        [this](const std::optional<nlohmann::json>& p) {
          calls.push_back(p ? "preview" : "clear");
          previews.push_back(p);
        },
        [this](const nlohmann::json& p, bool copy) {
          calls.push_back(copy ? "commit copy" : "commit");
          commits.emplace_back(p, copy);
        },
        withStrokes ? std::function<void(bool)>([this](bool on) { strokes.push_back(on); }) : nullptr, defaults);
  }
};

// The same fields are set for each kind, and only those that belong to it may appear: rotate
// carries no axis, reflect no angle. Uniform scale sends sx for both directions, so 150 and 70 go
// out as 150 and 150.
TEST(TransformPreviewDialog, each_kind_hands_over_its_own_dictionary) {
  struct Case {
    const char* kind;
    const char* title;
    nlohmann::json params;
  } cases[] = {
      {"scale", "Scale", {{"kind", "scale"}, {"sx", 150.0}, {"sy", 150.0}}},
      {"rotate", "Rotate", {{"kind", "rotate"}, {"angle", 45.0}}},
      {"reflect", "Reflect", {{"kind", "reflect"}, {"axis", "horizontal"}}},
      {"shear", "Shear", {{"kind", "shear"}, {"angle", 45.0}, {"axis", "horizontal"}}},
  };
  for (const Case& c : cases) {
    TransformRun run;
    WexoTransformPreviewDialog d = run.make(c.kind);
    EXPECT_EQ(d.title(), c.title);
    d.sx = 150;
    d.sy = 70;  // kept aside while uniform
    d.angle = 45;
    d.setPreview(true);
    d.setAxis("horizontal");
    // A drop as the last entry stops the test here, before the dictionary is read from it.
    ASSERT_TRUE(run.previews.back());
    EXPECT_EQ(*run.previews.back(), c.params) << c.kind;
    d.ok();
    ASSERT_EQ(run.commits.size(), 1u);
    EXPECT_EQ(run.commits[0].first, c.params);
    EXPECT_FALSE(run.commits[0].second);
  }
}

// Turning uniform off must reveal the vertical value's own 100, not the 150 that stood in for it
// while the two were tied.
TEST(TransformPreviewDialog, uniform_off_shows_vertical_and_preview_off_sends_drops) {
  TransformRun run;
  WexoTransformPreviewDialog d = run.make("scale");
  d.sx = 150;
  d.sendPreview();  // Preview off: a drop
  ASSERT_EQ(run.previews.size(), 1u);
  EXPECT_FALSE(run.previews[0]);
  d.setPreview(true);
  d.setUniform(false);
  ASSERT_TRUE(run.previews.back());
  EXPECT_EQ((*run.previews.back())["sy"], 100.0);
  EXPECT_EQ(d.sy, 100);
}

// Copy drops the preview before it commits, while OK commits with no clear of its own. After OK,
// closing and a late send together add one clear and no second preview, although Preview is still
// on.
TEST(TransformPreviewDialog, buttons_and_closing_call_back_in_order) {
  struct Case {
    const char* what;
    void (*act)(WexoTransformPreviewDialog&);
    std::vector<std::string> calls;
  } cases[] = {
      {"OK", [](WexoTransformPreviewDialog& d) { d.ok(); }, {"commit"}},
      {"Copy", [](WexoTransformPreviewDialog& d) { d.copy(); }, {"clear", "commit copy"}},
      {"Cancel", [](WexoTransformPreviewDialog& d) { d.cancel(); }, {"clear", "cancel"}},
      {"closed", [](WexoTransformPreviewDialog& d) { d.disappeared(); }, {"clear"}},
      {"Return after OK",
       [](WexoTransformPreviewDialog& d) {
         d.setPreview(true);
         d.ok();
         d.disappeared();
         d.sendPreview();
       },
       {"preview", "commit", "clear"}},
  };
  for (const Case& c : cases) {
    TransformRun run;
    WexoTransformPreviewDialog d = run.make("rotate");
    c.act(d);
    EXPECT_EQ(run.calls, c.calls) << c.what;
  }
}

TEST(TransformPreviewDialog, scale_strokes_is_stored_and_told_without_a_preview) {
  TransformRun run;
  {
    WexoTransformPreviewDialog d = run.make("scale");
    EXPECT_TRUE(d.scaleStrokes());  // absent is on
    run.defaults.set(WexoTransformPreviewDialog::kScaleStrokesKey, "yes");
    EXPECT_TRUE(d.scaleStrokes());  // not a switch: on
    d.setScaleStrokes(false);
    EXPECT_EQ(run.strokes, std::vector<bool>{false});
    EXPECT_TRUE(run.previews.empty());
  }
  // The first dialog is gone by now, so the off state it reads can only have come through the
  // shared defaults.
  WexoTransformPreviewDialog next = run.make("scale", false);
  EXPECT_FALSE(next.scaleStrokes());
  next.setScaleStrokes(true);  // no callback: only the setting changes
  EXPECT_TRUE(next.scaleStrokes());
  EXPECT_EQ(run.strokes.size(), 1u);
}

}  // namespace
}  // namespace brenlow
