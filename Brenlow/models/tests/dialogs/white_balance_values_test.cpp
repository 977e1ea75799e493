// The White Balance dialog's values: the Color Wheels vector they make and
// the puck's polar form (angle from the top, strength in percent).

#include "Brenlow/models/dialogs/WexoWhiteBalanceValues.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brenlow {
namespace {

TEST(WhiteBalanceValues, TheVectorIsTheGlobalWheelWithTheRestNeutral) {
  WexoWhiteBalanceValues v;
  EXPECT_TRUE(v.isNeutral());
  v.globalX = 3;
  v.globalY = 4;
  v.saturation = -1;
  v.brightness = 5;
  v.temperature = 300;
  std::array<double, 29> p = v.parameterVector();
  // The puck at (3, 4) lies 5 from the centre, so it is pulled back to length 1 with its direction
  // kept: 3/5 = 0.6 and 4/5 = 0.8.
  EXPECT_DOUBLE_EQ(p[3], 0.6);
  EXPECT_DOUBLE_EQ(p[7], 0.8);
  // Out-of-range settings are limited as well: saturation -1 becomes 0 here, and 9 becomes 4
  // further down.
  EXPECT_EQ(p[19], 0);
  EXPECT_EQ(p[11], 2);
  EXPECT_EQ(p[23], 100);
  for (int i : {0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, 15, 25, 27, 28}) EXPECT_EQ(p[static_cast<std::size_t>(i)], 0) << i;
  for (int i : {16, 17, 18, 26}) EXPECT_EQ(p[static_cast<std::size_t>(i)], 1) << i;
  EXPECT_EQ(p[20], 0.12);
  EXPECT_EQ(p[21], 0.22);
  v.saturation = 9;
  EXPECT_EQ(v.parameterVector()[19], 4);
  EXPECT_FALSE(v.isNeutral());
}

TEST(WhiteBalanceValues, PolarFormPlacesThePuckFromTheTopCounterClockwise) {
  struct Case {
    std::int64_t hue, strength;
    double x, y;
  };
  // Hue 0 points up and grows counter-clockwise, so 90 at 50 percent lands left at (-0.5, 0) and
  // 270 at 25 percent lands right at (0.25, 0).
  const Case cases[] = {{0, 50, 0, 0.5}, {90, 50, -0.5, 0}, {360, 50, 0, 0.5}, {180, 100, 0, -1}, {270, 25, 0.25, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hue);
    WexoWhiteBalanceValues v;
    v.setPolar(c.hue, c.strength);
    // The comparison is exact. Plain floating-point sine and cosine leave a tiny residue at 90 or
    // 180 degrees, so setPolar must deliver true zeros there.
    EXPECT_EQ(v.globalX, c.x);
    EXPECT_EQ(v.globalY, c.y);
    EXPECT_EQ(v.strength(), c.strength);
    // The argument of hue() is the answer for a puck at the centre, so -1 would show that a case
    // was taken for centred. Hue 360 reads back as 0.
    EXPECT_EQ(v.hue(-1), c.hue % 360);
  }
  WexoWhiteBalanceValues centre;
  centre.setPolar(120, 0);
  EXPECT_EQ(centre.hue(120), 120) << "the remembered hue while at the centre";
  // The puck is off the centre by about 0.0036, or 0.36 percent, which rounds to strength 0. hue()
  // then returns the remembered value, not the angle of that small offset.
  centre.globalX = 0.003;
  centre.globalY = 0.002;
  EXPECT_EQ(centre.strength(), 0);
  EXPECT_EQ(centre.hue(77), 77);
}

}  // namespace
}  // namespace brenlow

#include "Brenlow/models/dialogs/WexoWhiteBalanceDialog.h"

namespace brenlow {
namespace {

TEST(WhiteBalanceDialog, EveryChangePreviewsWhilePreviewIsOnAndOKHandsTheValues) {
  std::vector<std::string> calls;
  WexoWhiteBalanceDialog::Closures closures;
  closures.onPreview = [&](const WexoWhiteBalanceValues& v) {
    calls.push_back("preview " + std::to_string(v.globalX) + "," + std::to_string(v.globalY));
  };
  closures.onResetPreview = [&] { calls.push_back("reset"); };
  closures.onApply = [&](const WexoWhiteBalanceValues& v) { calls.push_back("apply " + std::to_string(v.globalY)); };
  closures.onCancel = [&] { calls.push_back("cancel"); };
  WexoWhiteBalanceDialog dialog({}, closures);
  dialog.setStrength(50);
  EXPECT_EQ(dialog.values().globalY, 0.5);
  dialog.setHue(90);
  EXPECT_EQ(dialog.values().globalX, -0.5);
  dialog.setStrength(0);
  EXPECT_EQ(dialog.hue(), 90) << "the hue stays while the puck is at the centre";
  dialog.setStrength(40);
  EXPECT_EQ(dialog.values().globalX, -0.4);
  dialog.setPreviewEnabled(false);
  dialog.setPuck(0.1, 0.2);
  dialog.ok();
  dialog.setPreviewEnabled(true);
  dialog.reset();  // neutral configuration: the preview is only removed
  dialog.cancel();
  // The strings also pin the sign of zero, because std::to_string writes a negative zero as
  // "-0.000000". The puck set while preview was off shows up only after the apply, when preview is
  // turned on again.
  EXPECT_EQ(calls, (std::vector<std::string>{"preview 0.000000,0.500000", "preview -0.500000,0.000000",
                                             "preview 0.000000,0.000000", "preview -0.400000,0.000000", "reset",
                                             "apply 0.200000", "preview 0.100000,0.200000", "reset", "reset",
                                             "cancel"}));
}

// The footer's second button: Cancel closes, Reset (Alt held) goes back to
// the opening values and leaves the dialog open.
TEST(WhiteBalanceDialog, SecondButtonCancelsOrResetsByTheAltKey) {
  WexoWhiteBalanceValues warm;
  warm.globalX = 0.3;
  struct Case {
    WexoWhiteBalanceValues configuration;
    bool altHeld, previewOn;
    std::vector<std::string> calls;
  };
  // Cancel removes the preview even when preview is off. Reset makes no call with preview off;
  // with it on, it removes the preview and then shows the opening values again only if they are
  // not neutral.
  const Case cases[] = {
      {{}, false, true, {"reset", "cancel"}},
      {warm, false, false, {"reset", "cancel"}},
      {{}, true, true, {"reset"}},
      {warm, true, true, {"reset", "preview 0.300000"}},
      {warm, true, false, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> calls;
    WexoWhiteBalanceDialog::Closures closures;
    closures.onPreview = [&](const WexoWhiteBalanceValues& v) { calls.push_back("preview " + std::to_string(v.globalX)); };
    closures.onResetPreview = [&] { calls.push_back("reset"); };
    closures.onCancel = [&] { calls.push_back("cancel"); };
    WexoWhiteBalanceDialog dialog(c.configuration, closures);
    dialog.setPreviewEnabled(c.previewOn);
    dialog.setPuck(-0.5, 0.5);
    // Switching preview and moving the puck may already have recorded calls; only those of the
    // button count.
    calls.clear();
    dialog.setOptionHeld(c.altHeld);
    dialog.cancelOrReset();
    EXPECT_EQ(calls, c.calls) << c.altHeld << c.previewOn;
    // Cancel leaves the moved puck at -0.5 in the dialog's values, while Reset puts the
    // configuration's value back.
    EXPECT_EQ(dialog.values().globalX, c.altHeld ? c.configuration.globalX : -0.5);
  }
}

}  // namespace
}  // namespace brenlow
