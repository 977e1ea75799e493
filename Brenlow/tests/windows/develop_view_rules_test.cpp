// The develop view's slider rows and preview camera as rules: the value a
// track position stands for and its text, the zoom limits and anchor, the
// pan clamp and the zoom-mode press.
#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "Brenlow/camera-raw/HeskDevelopControls.h"
#include "Brenlow/camera-raw/HeskDevelopPanelPainter.h"
#include "Brenlow/camera-raw/HeskPreviewCamera.h"
#include "Brenlow/camera-raw/HeskSliderValues.h"
#include "Brenlow/camera-raw/HeskStraightenLine.h"

namespace brenlow {
namespace {

// A track position maps linearly from the slider's minimum at the left end to its maximum at the
// right, is held to the ends, then snaps or rounds to the slider's own grid. The rows check these
// steps through one call, so a change to any one of them shows up here.
TEST(SliderValues, track_positions_map_snap_and_round_as_the_slider_says) {
  struct Case {
    const char* what;
    int slider;
    float x, left, right;
    float value;
  };
  // Exposure runs from -5 to 5, so on a 100-point track x = 51.4 is 0.14 and snaps to 0, while
  // 73.337 is 2.3337 and rounds to 2.33. A track narrower than one point counts as one point wide:
  // with left 10 and x = 10.8 the share is 0.8, which on a range of -100 to 100 gives 60.
  const Case cases[] = {
      {"the track's left end is the minimum", 0, 0, 0, 100, -5},
      {"the label left of the track is the minimum", 0, -40, 0, 100, -5},
      {"right of the track is the maximum", 0, 180, 0, 100, 5},
      {"Exposure within 0.15 of 0 snaps to 0", 0, 51.4f, 0, 100, 0},
      {"Exposure at 0.16 is 0.16", 0, 51.6f, 0, 100, 0.16f},
      {"Exposure takes a grid of 0.01", 0, 73.337f, 0, 100, 2.33f},
      {"Detail within 1.5 of 25 snaps to 25", 14, 26.4f, 0, 100, 25},
      {"Detail past the snap is a whole number", 14, 26.6f, 0, 100, 27},
      {"Radius holds 1.25 although it shows one decimal", 13, 30, 0, 100, 1.25f},
      {"Temperature on a shifted track", 1, 275, 200, 300, 50},
      {"whole-number sliders round to the nearest", 3, 25.25f, 0, 200, -75},
      {"a track under a point wide maps as one point", 3, 10.8f, 10, 10.4f, 60},
      {"a track of no width does not divide by zero", 3, 10, 10, 10, -100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FLOAT_EQ(HeskValueForSlider(c.slider, c.x, c.left, c.right), c.value);
  }
}

TEST(SliderValues, value_texts_are_signed_with_the_sliders_decimals_in_any_locale) {
  struct Case {
    int slider;
    float value;
    const char* text;
  };
  // The last row is the odd one: -0.4 on a whole-number slider rounds to zero but is not near
  // enough to zero to lose its sign, and the text is +0, never -0.
  const Case cases[] = {
      {0, 0, "0.00"},       {0, 0.00005f, "0.00"}, {13, 0, "0.00"},   {3, 0, "0"},        {0, 1.5f, "+1.50"},
      {0, -0.16f, "-0.16"}, {13, 1, "+1.0"},       {13, 1.26f, "+1.3"}, {14, 25, "+25"},  {3, -100, "-100"},
      {3, 24.5f, "+25"},    {3, -24.5f, "-25"},    {3, -0.4f, "+0"},
  };
  // The panel shows a point whatever the user's locale.
  const std::string before = std::setlocale(LC_ALL, nullptr);
  for (const char* locale : {"C", "de_DE.UTF-8"}) {
    // A locale that is not installed makes setlocale return null and leaves the current one in
    // force, so the row is skipped instead of failing on machines without German.
    if (!std::setlocale(LC_ALL, locale)) continue;
    for (const Case& c : cases) EXPECT_EQ(HeskSliderValueText(c.slider, c.value), c.text) << locale << " " << c.value;
  }
  // The locale belongs to the whole process, so it is put back for the tests that run after this
  // one. The name was copied into a string first because a later setlocale call may overwrite the
  // buffer it returns.
  std::setlocale(LC_ALL, before.c_str());
}

// An 800 x 600 preview over a 400 x 300 picture: fit scale 1.92, so the
// picture shows 768 points wide at zoom 1.
HeskPreviewCamera::Frame frame(int width = 400, int height = 300) {
  // The preview's centre is (400, 300), which is why the tests anchor there when they want a zoom
  // that leaves the pan at zero.
  return {QRectF(0, 0, 800, 600), width, height};
}

// The picture pixel under view point `at`.
QPointF picture_point(const HeskPreviewCamera& camera, const HeskPreviewCamera::Frame& f, QPointF at) {
  // This inverts the camera's mapping: take off the preview's centre and the pan, then divide by
  // the scale. The result is measured from the picture's middle, not its corner, which is enough
  // for comparing the same view point before and after a zoom.
  const double s = f.fitScale() * camera.zoom();
  return {(at.x() - (f.centre().x() + camera.panX())) / s, (at.y() - (f.centre().y() + camera.panY())) / s};
}

TEST(PreviewCamera, zooms_stay_within_their_limits_and_keep_the_anchor) {
  struct Case {
    const char* what;
    float from, factor;
    bool renders;
    float zoom;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The flag is what zoomBy answers: true only when the zoom changed and a new frame is needed.
  // Unusable factors leave the zoom at its starting value of 2 and do not fall back to fit.
  const Case cases[] = {
      {"factor 100 ends at 16", 1, 100, true, 16},
      {"factor 0.001 ends at 0.5", 1, 0.001f, true, 0.5f},
      {"a factor within 1e-9 of the zoom does not render", 1, 1.0f + 1e-12f, false, 1},
      {"at the limit a further step does not render", 16, 2, false, 16},
      {"a factor that is not a number is ignored", 2, nan, false, 2},
      {"a zero factor is ignored", 2, 0, false, 2},
      {"a negative factor is ignored", 2, -2, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeskPreviewCamera camera;
    camera.setZoom(c.from, frame().centre(), frame());
    EXPECT_EQ(camera.zoomBy(c.factor, {400, 300}, frame()), c.renders);
    EXPECT_FLOAT_EQ(camera.zoom(), c.zoom);
    EXPECT_EQ(camera.panX(), 0) << "the centre anchor leaves the pan alone";
    EXPECT_EQ(camera.panY(), 0);
  }

  // Away from the centre the pan has to make up for the zoom. The corner lies 380 points left of
  // and 270 above the centre, so a factor of 2.5 needs a pan of (570, 405) to keep the same pixel
  // under it.
  HeskPreviewCamera camera;
  const QPointF corner(20, 30);
  const QPointF before = picture_point(camera, frame(), corner);
  ASSERT_TRUE(camera.zoomBy(2.5f, corner, frame()));
  const QPointF after = picture_point(camera, frame(), corner);
  EXPECT_NEAR(after.x(), before.x(), 1e-3);
  EXPECT_NEAR(after.y(), before.y(), 1e-3);

  HeskPreviewCamera none;
  EXPECT_FALSE(none.zoomBy(2, corner, frame(0, 0))) << "no picture, no zoom";
  EXPECT_FALSE(none.setZoom(2, corner, frame(0, 0)));
  // The answer is true although the zoom was 1 and stays 1. Unlike zoomBy, setZoom refuses when
  // there is no picture, not when nothing changes.
  EXPECT_TRUE(none.setZoom(std::numeric_limits<double>::infinity(), corner, frame()));
  EXPECT_EQ(none.zoom(), 1) << "a target that is no finite zoom is fit";
  none.setZoom(100, corner, frame());
  EXPECT_EQ(none.zoom(), 16);
}

TEST(PreviewCamera, an_animated_move_eases_out_with_a_geometric_zoom_and_ends_on_its_target) {
  HeskPreviewCamera camera;
  camera.setPan(40, -8);
  const HeskPreviewCamera::Frame frame{QRectF(0, 0, 800, 600), 400, 300};
  camera.setZoom(8, QPointF(400, 300), frame);
  // The pan is set a second time because zooming to 8 about the centre also scales the pan by 8.
  // The move must start from exactly (40, -8) for the numbers below to hold.
  camera.setPan(40, -8);
  camera.animateTo(1, 0, 0);
  struct Step {
    double t;
    bool more;
    float zoom, panX;
  };
  // At half the time e = 1 - 0.5^3 = 0.875.
  const Step steps[] = {{0, true, 8, 40}, {0.14, true, float(8 * std::pow(1.0 / 8, 0.875)), 5}, {0.28, false, 1, 0},
                        {0.5, false, 1, 0}};
  // One camera goes through all the steps, so their order matters. The move lasts 0.28; at 0.14
  // the pan has an eighth of its way left, 40 * 0.125 = 5, and the zoom is 8 to the power 0.125,
  // about 1.3. Steps after the end stay on the target and answer false.
  for (const Step& s : steps) {
    SCOPED_TRACE(s.t);
    EXPECT_EQ(camera.stepAnimation(s.t), s.more);
    EXPECT_NEAR(camera.zoom(), s.zoom, 1e-5);
    EXPECT_NEAR(camera.panX(), s.panX, 1e-5);
  }
  camera.animateTo(4, 10, 0);
  camera.stepAnimation(0.07);
  const float z = camera.zoom();
  // Cancelling freezes the camera where the move had got to. It neither jumps to the target nor
  // returns to the start, and a later step must not revive the move.
  camera.cancelAnimation();
  EXPECT_FALSE(camera.stepAnimation(0.28));
  EXPECT_EQ(camera.zoom(), z);
}

TEST(PreviewCamera, the_pan_keeps_a_quarter_of_the_smaller_extent_in_view) {
  struct Case {
    const char* what;
    float zoom;
    double dx;
    float panX;
  };
  // The limit is half the sum of the preview's and the picture's widths, less a quarter of the
  // smaller. At zoom 0.5 that is (800 + 384) / 2 - 96 = 496, and at zoom 4 it is (800 + 3072) / 2
  // - 200 = 1736.
  const Case cases[] = {
      // 384 points wide: three quarters of it may leave the 800-point preview.
      {"a picture smaller than the preview", 0.5f, 1e4, 496},
      {"the other way", 0.5f, -1e4, -496},
      // 3072 points wide: until three quarters of the preview is empty.
      {"a picture larger than the preview", 4, 1e4, 1736},
      {"a pan within the limit stays", 1, 120, 120},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeskPreviewCamera camera;
    camera.setZoom(c.zoom, frame().centre(), frame());
    // A pan cut short by the limit still answers true, because the picture moved.
    EXPECT_TRUE(camera.panBy(c.dx, 0, frame()));
    EXPECT_NEAR(camera.panX(), c.panX, 1e-3);
  }
  HeskPreviewCamera camera;
  EXPECT_FALSE(camera.panBy(0, 0, frame())) << "no movement, no render";
  // A value that is not a number compares false with both limits, so an ordinary clamp would let
  // it through. The clamp resets that axis to 0 and leaves the good one alone.
  camera.setPan(std::numeric_limits<float>::quiet_NaN(), 5);
  camera.clampPan(frame());
  EXPECT_EQ(camera.panX(), 0);
  EXPECT_EQ(camera.panY(), 5);
}

TEST(PreviewCamera, a_zoom_mode_press_scrubs_from_three_points_and_a_click_zooms_in_or_fits) {
  // A 4000-pixel display picture: one pixel a point is zoom 1 / 0.192.
  const HeskPreviewCamera::Frame big = frame(4000, 3000);
  {
    HeskPreviewCamera camera;
    camera.beginScrub({500, 300}, big);
    // A move of 1.5 points on both axes is about 2.1 points from the press, still under the three
    // that turn a click into a scrub.
    EXPECT_FALSE(camera.dragScrub({501.5, 301.5}, true, big)) << "2 points is still a click";
    EXPECT_FALSE(camera.scrubMoved());
    // The 4000 is the raster's width, which sets the zoom a click goes to. Here it equals the
    // frame's picture width, so the target is 1 / 0.192, about 5.2, inside the limit of 16.
    EXPECT_TRUE(camera.endScrub({500, 300}, 1, false, 4000, big));
    EXPECT_NEAR(big.fitScale() * camera.zoom(), 1.0, 1e-4) << "one picture pixel a point";
    EXPECT_FALSE(camera.scrubActive());
  }
  {
    HeskPreviewCamera camera;
    const QPointF anchor(300, 200);
    const QPointF under = picture_point(camera, big, anchor);
    camera.beginScrub(anchor, big);
    EXPECT_TRUE(camera.dragScrub({403, 260}, true, big));
    // The zoom follows the distance from the press: at x = 400 the pointer is 100 points right of
    // 300, giving exp(100 / 100). Having gone as far as 403 leaves no trace, and the anchor stays
    // at the press, not under the pointer.
    EXPECT_TRUE(camera.dragScrub({400, 260}, true, big));
    EXPECT_NEAR(camera.zoom(), std::exp(1.0), 1e-4) << "100 points to the right multiply by e; only x counts";
    const QPointF still = picture_point(camera, big, anchor);
    EXPECT_NEAR(still.x(), under.x(), 1e-2);
    EXPECT_NEAR(still.y(), under.y(), 1e-2);
    const float zoom = camera.zoom();
    EXPECT_FALSE(camera.endScrub({400, 260}, 1, false, 4000, big)) << "a scrub is no click";
    EXPECT_EQ(camera.zoom(), zoom);
  }
  {
    HeskPreviewCamera camera;
    camera.beginScrub({300, 200}, big);
    EXPECT_TRUE(camera.dragScrub({310, 205}, false, big)) << "with a tool on, the press pans";
    EXPECT_EQ(camera.zoom(), 1);
    EXPECT_FLOAT_EQ(camera.panX(), 10);
    EXPECT_FLOAT_EQ(camera.panY(), 5);
  }
  struct Click {
    const char* what;
    float zoom;
    int clicks;
    bool option;
  };
  // A plain click zooms in only from fit, and 1.002 already counts as zoomed in, so that click
  // goes back to fit. The Option key and a second click lead to fit too.
  const Click fits[] = {
      {"Option-click at fit stays at fit", 1, 1, true},
      {"a click at 1.002 fits", 1.002f, 1, false},
      {"a double-click always fits", 3, 2, false},
  };
  for (const Click& c : fits) {
    SCOPED_TRACE(c.what);
    HeskPreviewCamera camera;
    // The anchor is off centre on purpose, so that the zoom leaves a pan behind. At zoom 3 it is
    // (600, 400), and fitting must clear it as well as the zoom.
    camera.setZoom(c.zoom, {100, 100}, big);
    camera.beginScrub({100, 100}, big);
    camera.endScrub({100, 100}, c.clicks, c.option, 4000, big);
    EXPECT_EQ(camera.zoom(), 1);
    EXPECT_EQ(camera.panX(), 0);
    EXPECT_EQ(camera.panY(), 0);
  }
  HeskPreviewCamera camera;
  camera.beginScrub({100, 100}, big);
  EXPECT_FALSE(camera.endScrub({100, 100}, 1, false, 0, big)) << "no raster width, nothing to zoom to";
}

TEST(PanelButtons, each_press_is_one_undo_step_that_undo_takes_back_exactly) {
  struct Case {
    int code;
    const char* step;  // empty: the press changes nothing
  };
  // Codes from 80 up reset a single row. For the sliders the code is 80 plus the slider's index,
  // so 94 is slider 14. A reset of a row already at its default must leave no undo step.
  const Case cases[] = {
      {1, "Reset All"},
      {7, "Preserve highlights"},
      {8, "Preserve colors"},
      {9, "Film simulation"},
      {11, "Print simulation"},
      {31, "Denoise"},
      {80, "Reset"},   // Exposure, moved below
      {94, "Reset"},   // Detail, moved below
      {81, ""},        // Temperature at its default
      {107, "Reset"},  // preserve highlights, turned off below
      {109, ""},       // film simulation already off
      {5, ""},         // not a button the controls own
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    HeskDevelopControls controls;
    // These changes give the reset buttons something to take back. They record no undo step
    // themselves, which the checks of canUndo below rely on.
    controls.applyControl(kHeskFirstSliderCode, 1.25f, false);
    controls.applyControl(kHeskFirstSliderCode + 14, 60, false);
    controls.applyControl(107, 0, false);
    const HeskDevelopState before = controls.state();
    int renders = 0;
    // The callback is attached after the setup, so the count covers the press alone.
    controls.onChanged = [&] { ++renders; };
    controls.pressButton(c.code);
    if (*c.step == 0) {
      EXPECT_EQ(controls.state(), before);
      EXPECT_FALSE(controls.canUndo());
      EXPECT_EQ(renders, 0);
      continue;
    }
    EXPECT_NE(controls.state(), before);
    EXPECT_EQ(controls.undoLabel(), c.step);
    EXPECT_GE(renders, 1);
    const HeskDevelopState after = controls.state();
    controls.undo();
    EXPECT_EQ(controls.state(), before);
    EXPECT_FALSE(controls.canUndo()) << "one press, one step";
    controls.redo();
    EXPECT_EQ(controls.state(), after);
  }
  HeskDevelopControls controls;
  // Code 9 carries the label Film simulation, but the field it flips is printSimulation. Two
  // presses make two steps, so one undo returns to the state after the first press, with the
  // switch on.
  controls.pressButton(9);
  controls.pressButton(9);
  EXPECT_FALSE(controls.state().printSimulation) << "a second press flips back";
  controls.undo();
  EXPECT_TRUE(controls.state().printSimulation);
}

TEST(DevelopSeed, camera_raw_xmp_seeds_the_sliders_switches_curve_wheels_and_hsl_curves) {
  // Each row pairs a piece of XMP with a check of the state it leaves. Rows may be bare attributes
  // without any enclosing document, since the reader finds the keys in plain text.
  struct Case {
    const char* what;
    const char* xmp;
    std::function<void(const HeskDevelopState&)> check;
  };
  const Case cases[] = {
      {"the 2012 attribute wins over the old key",
       R"(<rdf:Description crs:Exposure2012="+0.50" crs:Exposure="1.00"/>)",
       [](const HeskDevelopState& s) { EXPECT_FLOAT_EQ(s.adjust[0], 0.5f); }},
      {"an element between spaces", "<crs:Exposure>  1.25 \n</crs:Exposure>",
       [](const HeskDevelopState& s) { EXPECT_FLOAT_EQ(s.adjust[0], 1.25f); }},
      {"another program's Kelvin, Tint, Vibrance and Saturation are left alone",
       R"(crs:Temperature="5500" crs:Tint="+10" crs:Vibrance="-30" crs:Saturation="-20" crs:Contrast2012="+40")",
       [](const HeskDevelopState& s) {
         // Without one of our own keys these four stay at 0, while Contrast2012 is taken from any
         // program. The next row shows the difference: beside HeskDesatGray the same 5500 counts
         // as a slider value and clamps to 100.
         EXPECT_EQ(s.adjust[1], 0);
         EXPECT_EQ(s.adjust[2], 0);
         EXPECT_EQ(s.adjust[8], 0);
         EXPECT_EQ(s.adjust[5], 0);
         EXPECT_EQ(s.adjust[3], 40);
       }},
      {"with our keys Temperature counts, clamped to the slider",
       R"(crs:Temperature="5500" crs:Vibrance="-30" crs:HeskDesatGray="12")",
       [](const HeskDevelopState& s) {
         EXPECT_EQ(s.adjust[1], 100);
         EXPECT_EQ(s.adjust[8], -30);
         EXPECT_EQ(s.adjust[24], 12);
       }},
      {"a value that is no number reads 0", R"(crs:SharpenDetail="lots")",
       [](const HeskDevelopState& s) { EXPECT_EQ(s.adjust[14], 0); }},
      {"the switches take true or 1, absent their defaults",
       R"(crs:HeskPreserveHighlights="False" crs:HeskPrintSimulation="TRUE" crs:HeskCMYKSimulation="1")",
       [](const HeskDevelopState& s) {
         // The words are matched whatever their case. preserveColors has no key in this text and
         // so shows its default, which is on.
         EXPECT_FALSE(s.preserveHighlights);
         EXPECT_TRUE(s.preserveColors);
         EXPECT_TRUE(s.printSimulation);
         EXPECT_TRUE(s.cmykSimulation);
       }},
      {"a curve's coordinates clamp", R"(crs:HeskCurve="0,0.1;0.5,0.7;1.5,-1")",
       [](const HeskDevelopState& s) { EXPECT_EQ(s.curve, (std::vector<float>{0, 0.1f, 0.5f, 0.7f, 1, 0})); }},
      {"a trailing separator drops the curve", R"(crs:HeskCurve="0,0.2;1,0.8;")",
       [](const HeskDevelopState& s) { EXPECT_EQ(s.curve, (std::vector<float>{0, 0, 1, 1})); }},
      {"a point of three parts drops the curve", R"(crs:HeskCurve="0,0.2,3;1,0.8")",
       [](const HeskDevelopState& s) { EXPECT_EQ(s.curve, (std::vector<float>{0, 0, 1, 1})); }},
      {"without wheel or HSL keys both are on and untouched", R"(crs:Exposure2012="+0.50")",
       [](const HeskDevelopState& s) {
         // Both switches were turned off before the seed, so finding them on shows that an absent
         // key sets the default. The wheel values and HSL points have no such rule and keep what
         // they held.
         EXPECT_TRUE(s.wheelsEnabled);
         EXPECT_TRUE(s.hslEnabled);
         EXPECT_EQ(s.wheels[0], 0.25f);
         EXPECT_EQ(s.hslPoints, (std::vector<float>{1, 0, 0.3f}));
       }},
      {"wheels of 19 numbers clamp through the wheels' rules",
       R"(crs:HeskColorWheels="2,0,0,0.5,0,0,0,0,0,0,0,-0.5,1,1,1,3,0.3,0.2,0.01" crs:HeskColorWheelsEnabled="False")",
       [](const HeskDevelopState& s) {
         // Each position has its own range: 2 comes down to 1 at index 0, yet 3 stands at index
         // 15, and 0.01 rises to 0.05 at index 18.
         EXPECT_EQ(s.wheels[0], 1);
         EXPECT_EQ(s.wheels[3], 0.5f);
         EXPECT_EQ(s.wheels[11], -0.5f);
         EXPECT_EQ(s.wheels[15], 3);
         EXPECT_EQ(s.wheels[16], 0.3f);
         EXPECT_EQ(s.wheels[18], 0.05f);
         EXPECT_FALSE(s.wheelsEnabled);
       }},
      {"fewer than 16 wheel numbers leave the wheels", R"(crs:HeskColorWheels="0.5,0.5,0.5")",
       [](const HeskDevelopState& s) { EXPECT_EQ(s.wheels[0], 0.25f); }},
      {"HSL entries fill their channels, others are skipped",
       R"(crs:HeskHSLCurves="0:0,0.5|1,0.5;7:0,1|1,1;nochannel;2:0.5,2|bad;2:1,0.25" crs:HeskHSLEnabled="0")",
       [](const HeskDevelopState& s) {
         // The points are one flat list: for each of six channels a count, then that many x, y
         // pairs. Channel 0 gets two points and channel 1 none. Channel 2 gets (0.5, 1), clamped
         // from 2, and (1, 0.25) from its second entry, which adds to the first. Channel 7 does
         // not exist, and the part without a pair is dropped.
         EXPECT_EQ(s.hslPoints, (std::vector<float>{2, 0, 0.5f, 1, 0.5f, 0, 2, 0.5f, 1, 1, 0.25f, 0, 0, 0}));
         EXPECT_FALSE(s.hslEnabled);
       }},
      {"an HSL value of no entries empties every channel", R"(crs:HeskHSLCurves="7:0,1")",
       [](const HeskDevelopState& s) { EXPECT_EQ(s.hslPoints, (std::vector<float>(6, 0.0f))); }},
      {"the lens switch is always set, absent off; no lens keys leave the profile", R"(crs:Exposure2012="0")",
       [](const HeskDevelopState& s) {
         // The setup had switched the lens correction on, so the absent key really turns it off.
         // lensAuto was set to 0 there and is left as it was.
         EXPECT_FALSE(s.lensEnabled);
         EXPECT_FALSE(s.lensAuto);
       }},
      {"a custom lens setup keeps its profile by name and switches it on",
       R"x(crs:LensProfileName="Adobe (Canon EF 24-105mm f/4L IS USM)" crs:LensProfileSetup="CUSTOM" crs:LensProfileEnable="1")x",
       [](const HeskDevelopState& s) {
         // The name ends in a bracket followed by a quote, which would close a plain raw string
         // early, hence the x delimiter in the text above.
         EXPECT_FALSE(s.lensAuto);
         EXPECT_EQ(s.lensProfileName, "Adobe (Canon EF 24-105mm f/4L IS USM)");
         EXPECT_TRUE(s.lensEnabled);
       }},
      {"lens defaults are automatic, a name without a setup too",
       R"(crs:LensProfileName="Some lens" crs:LensProfileSetup="LensDefaults")",
       [](const HeskDevelopState& s) {
         // Any setup but a custom one goes back to automatic and drops the name, even though the
         // name was given.
         EXPECT_TRUE(s.lensAuto);
         EXPECT_EQ(s.lensProfileName, "");
         EXPECT_FALSE(s.lensEnabled);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeskDevelopControls controls;
    // A develop with wheels, HSL curves and both switched off before the seed.
    controls.setColorWheelsValues({0.25f});
    controls.setHSLCurvePoints({1, 0, 0.3f});
    // The values before the seed differ from the defaults, so a check can tell a setting the seed
    // left alone from one it reset.
    controls.applySettings({{"cr.wheels", 0}, {"cr.hslOn", 0}, {"cr.lens", 1}, {"cr.lensAuto", 0}});
    controls.applyInitialXMP(c.xmp);
    c.check(controls.state());
    EXPECT_FALSE(controls.canUndo()) << "a seed is no edit";
  }
}

TEST(ToneCurve, points_clamp_a_collapsed_curve_spans_the_range_and_only_a_bend_counts) {
  struct Case {
    const char* what;
    std::vector<float> in, stored;
    bool on;
  };
  // Points are stored as a flat x, y list. Clamping keeps a curve's points in 0 to 1, and a
  // collapsed one keeps its y values while its ends move to x = 0 and x = 1: from 0.5 and 0.51
  // only the heights 0.3 and 0.7 survive.
  const Case cases[] = {
      {"a bend", {0, 0, 0.5f, 0.6f, 1, 1}, {0, 0, 0.5f, 0.6f, 1, 1}, true},
      {"within 0.002 of the diagonal is no curve", {0, 0.001f, 0.5f, 0.502f, 1, 1}, {0, 0.001f, 0.5f, 0.502f, 1, 1}, false},
      {"coordinates clamp", {-1, 0.2f, 2, 1.5f}, {0, 0.2f, 1, 1}, true},
      {"a last x under the first + 0.02 spans 0 to 1", {0.5f, 0.3f, 0.51f, 0.7f}, {0, 0.3f, 1, 0.7f}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeskDevelopControls controls;
    controls.setToneCurve(c.in);
    EXPECT_EQ(controls.state().curve, c.stored);
    EXPECT_EQ(HeskToneCurveOn(controls.state().curve), c.on);
    EXPECT_EQ(HeskSectionModified(controls.state(), kHeskToneCurve), c.on);
  }
  HeskDevelopControls one;
  // A single point cannot make a curve, so the straight diagonal is stored in its place.
  one.setToneCurve({0.5f, 0.5f});
  EXPECT_EQ(one.state().curve, (std::vector<float>{0, 0, 1, 1}));
}

TEST(StraightenLine, a_drawn_line_turns_level_or_plumb_whichever_is_nearer) {
  struct Case {
    const char* what;
    QPointF from, to;
    std::optional<double> correction;
  };
  const double t30 = std::tan(30 * std::numbers::pi / 180), t60 = std::tan(60 * std::numbers::pi / 180);
  // View y grows downwards, so a line falling to the right has a positive angle. The correction is
  // the nearest multiple of 90 degrees less that angle: 30 gives 0 - 30 = -30, 60 gives 90 - 60 =
  // 30, and rising by 50 gives -90 + 50 = -40. Drawing the line backwards changes nothing.
  const Case cases[] = {
      {"30 degrees falling to the right", {0, 0}, {100, 100 * t30}, -30.0},
      {"the same line drawn backwards", {100, 100 * t30}, {0, 0}, -30.0},
      {"60 degrees turns to vertical", {0, 0}, {100, 100 * t60}, 30.0},
      {"rising 10 degrees", {0, 0}, {100, -100 * std::tan(10 * std::numbers::pi / 180)}, 10.0},
      {"level already", {0, 0}, {50, 0}, 0.0},
      {"plumb already", {0, 0}, {0, 50}, 0.0},
      {"rising 50 degrees turns to vertical", {0, 0}, {100, -100 * std::tan(50 * std::numbers::pi / 180)}, -40.0},
      {"a 7-point line does nothing", {0, 0}, {7, 0}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<double> got = HeskStraightenCorrection(c.from, c.to);
    // This must be an ASSERT: it ends the test on a mismatch, so the expected value is only read
    // below when there is one.
    ASSERT_EQ(got.has_value(), c.correction.has_value());
    if (got) {
      EXPECT_NEAR(*got, *c.correction, 1e-9);
    }
  }
}

}  // namespace
}  // namespace brenlow
