// Offset Path, Add Arrowheads and Adjust Colors: what each hands back, in
// which unit, and when Adjust Colors previews.

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "Brenlow/models/dialogs/WexoVectorEffectDialogs.h"

namespace brenlow {
namespace {

using utilities::WexoSetupUnits;

// Sets values on the three effect dialogs, presses OK or Cancel and compares what their callbacks
// receive. Offset Path converts the typed number to points on OK: 1 pica becomes 12, and -1 cm
// about -28.35. Arrowheads passes its two marker names on as they are. Adjust Colors also calls a
// preview callback from its setters, and its triples hold hue, saturation and brightness in that
// order.
TEST(VectorEffectDialogs, offset_path_hands_back_points_and_the_join) {
  struct Case {
    WexoSetupUnits units;
    double typed;  // NaN-free: the offset is never checked
    const char* join;
    double points;
  } cases[] = {
      {WexoSetupUnits::millimeters, 10, "miter", 28.34645669291339},  // the default in mm
      {WexoSetupUnits::points, -2.5, "round", -2.5},
      {WexoSetupUnits::picas, 1, "bevel", 12},
      {WexoSetupUnits::inches, 0, "miter", 0},
      {WexoSetupUnits::centimeters, -1, "miter", -28.346456692913385},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<double, std::string>> got;
    int cancels = 0;
    WexoOffsetPathDialog d([&] { ++cancels; },
                           [&](double points, const std::string& join) { got.emplace_back(points, join); }, c.units);
    // The starting 10 is a number in the chosen unit, not a fixed length: it means 10 inches in
    // one case and 10 points in another.
    EXPECT_EQ(d.offset, 10);
    EXPECT_EQ(d.join, "miter");
    d.offset = c.typed;
    d.join = c.join;
    d.ok();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_DOUBLE_EQ(got[0].first, c.points) << c.typed;
    EXPECT_EQ(got[0].second, c.join);
    // Cancel after OK must reach only its own callback and leave the single result as it was.
    d.cancel();
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(got.size(), 1u);
  }
}

TEST(VectorEffectDialogs, arrowheads_offer_three_markers_and_hand_back_both_ends) {
  const auto& options = WexoArrowheadsDialog::options();
  ASSERT_EQ(options.size(), 3u);
  EXPECT_EQ(options[0].value, "none");
  EXPECT_EQ(options[1].value, "arrow");
  EXPECT_EQ(options[2].value, "circle");
  EXPECT_EQ(options[2].title, "Circle");
  std::vector<std::pair<std::string, std::string>> got;
  WexoArrowheadsDialog d(nullptr, [&](const std::string& s, const std::string& e) { got.emplace_back(s, e); });
  // Pressed before any edit, this hands over the defaults, "none" at the start and "arrow" at the
  // end.
  d.ok();
  d.start = "circle";
  d.end = "none";
  d.ok();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], (std::pair<std::string, std::string>{"none", "arrow"}));
  EXPECT_EQ(got[1], (std::pair<std::string, std::string>{"circle", "none"}));
}

using Triple = std::tuple<double, double, double>;

// In the saturate-only form hue and brightness go out as 0 whatever was set, so 30, 40, 20 arrives
// as 0, 40, 0. Values are not clamped: a brightness of 250 is passed on whole.
TEST(VectorEffectDialogs, adjust_colors_previews_each_change_and_saturate_hands_back_saturation_alone) {
  struct Case {
    bool saturateOnly;
    double hue, saturation, brightness;
    Triple previewed_last, handed_back;
  } cases[] = {
      {false, 90, 0, 0, {90, 0, 0}, {90, 0, 0}},
      {false, -180, 50, 12.34, {-180, 50, 12.34}, {-180, 50, 12.34}},
      {true, 0, 40, 0, {0, 40, 0}, {0, 40, 0}},
      // A typed value outside the slider goes on as typed.
      {false, 0, 0, 250, {0, 0, 250}, {0, 0, 250}},
      // Hue and brightness never reach the saturate-only form's callbacks.
      {true, 30, 40, 20, {0, 40, 0}, {0, 40, 0}},
  };
  for (const Case& c : cases) {
    std::vector<Triple> previews, oks;
    int cancels = 0;
    WexoAdjustColorsDialog d(
        c.saturateOnly, [&] { ++cancels; }, [&](double h, double s, double b) { oks.emplace_back(h, s, b); },
        [&](double h, double s, double b) { previews.emplace_back(h, s, b); });
    EXPECT_TRUE(previews.empty());  // opening previews nothing
    d.setHue(c.hue);
    d.setSaturation(c.saturation);
    d.setBrightness(c.brightness);
    // Reading the last preview needs at least one, so an empty list ends the test here.
    ASSERT_FALSE(previews.empty());
    EXPECT_EQ(previews.back(), c.previewed_last);
    d.ok();
    ASSERT_EQ(oks.size(), 1u);
    EXPECT_EQ(oks[0], c.handed_back);
    EXPECT_EQ(cancels, 0);
  }
}

// A setter compares with the current value first, so hue 0 at the start and a second 90 send
// nothing. Cancel sends no preview to undo the earlier one; whoever owns the callbacks has to
// restore the colors.
TEST(VectorEffectDialogs, adjust_colors_previews_only_real_changes_and_cancel_calls_only_cancel) {
  std::vector<Triple> previews;
  int cancels = 0, oks = 0;
  WexoAdjustColorsDialog d(
      false, [&] { ++cancels; }, [&](double, double, double) { ++oks; },
      [&](double h, double s, double b) { previews.emplace_back(h, s, b); });
  d.setHue(0);  // unchanged
  EXPECT_TRUE(previews.empty());
  d.setHue(90);
  d.setHue(90);
  ASSERT_EQ(previews.size(), 1u);
  EXPECT_EQ(previews[0], (Triple{90, 0, 0}));
  d.cancel();
  EXPECT_EQ(cancels, 1);
  EXPECT_EQ(oks, 0);
  EXPECT_EQ(previews.size(), 1u);
}

}  // namespace
}  // namespace brenlow
