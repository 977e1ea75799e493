// The Navigator's numbers: the page fit in the 208 × 156 area, the red
// rectangle from a camera or from the bottom panel, the drag gesture's
// centring and panning, the zoom controls' range, slider and field text,
// and when the page picture is drawn again, on a manual clock.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "Brenlow/models/palettes/WexoNavigatorDrag.h"
#include "Brenlow/models/palettes/WexoNavigatorGeometry.h"
#include "Brenlow/models/palettes/WexoNavigatorThumbnail.h"
#include "Brenlow/models/palettes/WexoNavigatorZoom.h"
#include "platform/main_queue.h"
#include "platform/timer.h"

namespace brenlow {
namespace {

using skiabridge::WexoPoint;

// The area shared by most cases below; less the 6-point margin on each side it leaves 196 × 144
// for the page.
constexpr WexoSize kArea{208, 156};
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The smaller of the two axis ratios sets the scale and the page is centred. For 1000 × 500 the
// ratios are 0.196 and 0.288, so the page becomes 196 × 98 and starts at y = (156 - 98) / 2 = 29.
TEST(NavigatorGeometry, pages_fit_the_area_with_a_six_point_margin) {
  struct Case {
    WexoSize page;
    double scale;
    WexoRect rect;
  };
  const Case cases[] = {
      {{1000, 500}, 0.196, {6, 29, 196, 98}},
      {{500, 1000}, 0.144, {68, 6, 72, 144}},
  };
  for (const Case& c : cases) {
    const std::optional<WexoNavigatorFit> f = WexoNavigatorGeometry::fit(kArea, c.page);
    ASSERT_TRUE(f);
    EXPECT_NEAR(f->scale, c.scale, 1e-12);
    EXPECT_NEAR(f->rect.x, c.rect.x, 1e-9);
    EXPECT_NEAR(f->rect.y, c.rect.y, 1e-9);
    EXPECT_NEAR(f->rect.width, c.rect.width, 1e-9);
    EXPECT_NEAR(f->rect.height, c.rect.height, 1e-9);
  }
  // A small area's margin is a fifth of its shorter side.
  const std::optional<WexoNavigatorFit> small = WexoNavigatorGeometry::fit({20, 10}, {100, 100});
  // The margin is 10 / 5 = 2, which leaves 16 × 6, and 6 / 100 gives the scale 0.06.
  ASSERT_TRUE(small);
  EXPECT_DOUBLE_EQ(small->scale, 0.06);
  // An area one point wide, an empty page side and a side that is infinite or NaN each give no fit
  // at all, rather than a rectangle with unusable numbers.
  for (const auto& [area, page] : std::vector<std::pair<WexoSize, WexoSize>>{
           {{1, 100}, {10, 10}}, {kArea, {0, 10}}, {kArea, {kInf, 10}}, {kArea, {kNaN, 10}}, {{kInf, 10}, {5, 5}}}) {
    EXPECT_FALSE(WexoNavigatorGeometry::fit(area, page)) << area.width << " " << page.width;
  }
}

TEST(NavigatorGeometry, the_red_rectangle_follows_the_camera_and_falls_back_to_the_page) {
  // The camera lists the page, the visible part of it and the zoom. Document x 250 lands at 6 + 49
  // = 55 in the area, because the page starts at 6 and is scaled by 0.196.
  const WexoNavigatorCamera zoomed{{0, 0, 1000, 500}, {250, 100, 100, 50}, 4};
  std::optional<WexoNavigatorGeometry> g = WexoNavigatorGeometry::make(zoomed, kArea);
  ASSERT_TRUE(g);
  EXPECT_TRUE(g->hasCamera);
  EXPECT_DOUBLE_EQ(g->zoom, 4);
  EXPECT_NEAR(g->viewRect.x, 6 + 250 * 0.196, 1e-9);
  EXPECT_NEAR(g->viewRect.y, 29 + 100 * 0.196, 1e-9);
  EXPECT_NEAR(g->viewRect.width, 19.6, 1e-9);

  // A tiny visible part still draws 2 × 2; a larger one stands outside the page.
  g = WexoNavigatorGeometry::make({{0, 0, 1000, 500}, {500, 250, 1, 1}, 200}, kArea);
  // One document unit is only 0.196 wide here, so mark() raises it to the minimum of 2.
  EXPECT_EQ(g->mark().width, 2);
  EXPECT_EQ(g->mark().height, 2);
  g = WexoNavigatorGeometry::make({{0, 0, 1000, 500}, {-500, -500, 2000, 1500}, 0.1}, kArea);
  // The left edge is 6 - 500 × 0.196 = -92 and the right edge is 300, while the page spans 6 to
  // 202. The mark is not clipped to the page.
  EXPECT_LT(g->mark().x, g->pageRect.x);
  EXPECT_GT(g->mark().maxX(), g->pageRect.maxX());

  // A NaN in the visible part does not lose the page: the geometry is still made, the view
  // rectangle becomes the page and hasCamera turns false. The zoom of 0 is raised to 0.0001, so it
  // stays above zero.
  g = WexoNavigatorGeometry::make({{0, 0, 1000, 500}, {kNaN, 0, 10, 10}, 0}, kArea);
  ASSERT_TRUE(g);
  EXPECT_FALSE(g->hasCamera);
  EXPECT_EQ(g->viewRect, g->pageRect);
  EXPECT_DOUBLE_EQ(g->zoom, 0.0001);
  // Without a usable page there is nothing to fall back to, so no geometry is made.
  EXPECT_FALSE(WexoNavigatorGeometry::make({{0, 0, 0, 500}, {}, 1}, kArea));
}

TEST(NavigatorGeometry, the_bottom_panel_stands_in_without_a_camera) {
  // A 1000 × 500 page at 200 % in a 400 × 300 view scrolled to (600, 150):
  // the view shows document x 300 … 500 and y 75 … 225.
  const WexoWorkareaScroll scroll{600, 150, 2000, 1000, 400, 300};
  // The zoom arrives as a percentage and is stored as a factor, 200 becoming 2. Scroll offsets and
  // view size are divided by it: 600 / 2 = 300 and 400 / 2 = 200.
  std::optional<WexoNavigatorGeometry> g = WexoNavigatorGeometry::from_panel({1000, 500}, 200, scroll, kArea);
  ASSERT_TRUE(g);
  EXPECT_TRUE(g->hasCamera);
  EXPECT_DOUBLE_EQ(g->zoom, 2);
  EXPECT_NEAR(g->viewRect.x, 6 + 300 * 0.196, 1e-9);
  EXPECT_NEAR(g->viewRect.y, 29 + 75 * 0.196, 1e-9);
  EXPECT_NEAR(g->viewRect.width, 200 * 0.196, 1e-9);
  EXPECT_NEAR(g->viewRect.height, 150 * 0.196, 1e-9);

  // No scroll record: the faint page, and no geometry without a canvas size.
  g = WexoNavigatorGeometry::from_panel({1000, 500}, 100, std::nullopt, kArea);
  ASSERT_TRUE(g);
  EXPECT_FALSE(g->hasCamera);
  EXPECT_EQ(g->viewRect, g->pageRect);
  EXPECT_FALSE(WexoNavigatorGeometry::from_panel({0, 0}, 100, scroll, kArea));
}

// Records the two ways a drag can move the view: centring on a document point, or panning by a
// distance.
struct DragLog {
  std::vector<WexoPoint> centres, pans;
};

// A missing camera is passed as an empty function, not as one that returns nullopt. The callbacks
// hold the log by reference, so it must outlive the drag object.
WexoNavigatorDrag::Targets targets(DragLog& log, std::optional<WexoNavigatorCamera> camera) {
  return {camera ? std::function<std::optional<WexoNavigatorCamera>()>([camera] { return camera; }) : nullptr,
          [&log](WexoPoint p) { log.centres.push_back(p); }, [&log](WexoPoint d) { log.pans.push_back(d); }};
}

// No geometry is set here, so the page rectangle has to come from the camera and the area passed
// with each step.
TEST(NavigatorDrag, with_a_camera_each_step_centres_on_the_clamped_page_point) {
  DragLog log;
  WexoNavigatorDrag drag(targets(log, WexoNavigatorCamera{{0, 0, 1000, 500}, {0, 0, 100, 50}, 2}));
  // The press is 98 right and 49 below the page's corner, and dividing by 0.196 gives the document
  // point (500, 250).
  drag.press({6 + 98, 29 + 49}, kArea);
  drag.drag({300, -40}, kArea);  // beside and above the area: the page's top-right corner
  drag.release();
  drag.drag({50, 50}, kArea);  // no gesture: nothing
  // Two entries for three moves: the one after release was ignored.
  ASSERT_EQ(log.centres.size(), 2u);
  EXPECT_NEAR(log.centres[0].x, 500, 1e-9);
  EXPECT_NEAR(log.centres[0].y, 250, 1e-9);
  EXPECT_NEAR(log.centres[1].x, 1000, 1e-9);
  EXPECT_NEAR(log.centres[1].y, 0, 1e-9);
  EXPECT_TRUE(log.pans.empty());
}

// Without a camera the gesture works from the geometry handed in, and it can only ask for relative
// pans.
TEST(NavigatorDrag, without_a_camera_the_press_jumps_and_the_drag_pans_against_the_pointer) {
  DragLog log;
  WexoNavigatorDrag drag(targets(log, std::nullopt));
  WexoNavigatorGeometry g;
  g.scale = 0.2;
  g.zoom = 1.5;
  g.pageRect = {0, 0, 200, 100};
  g.viewRect = {40, 20, 20, 10};  // centre (50, 25)
  g.hasCamera = true;
  drag.set_geometry(g);
  // The press is 10 right of the rectangle's centre. That is 10 / 0.2 = 50 document units, or 75
  // at zoom 1.5, and the sign is reversed to give -75.
  drag.press({60, 25}, kArea);
  // Each drag is measured from the previous pointer position. Measured from the unchanged
  // rectangle's centre, this step would be 20 and the pan -150.
  drag.drag({70, 25}, kArea);
  drag.drag({70, 25}, kArea);  // no movement: no pan
  ASSERT_EQ(log.pans.size(), 2u);
  EXPECT_DOUBLE_EQ(log.pans[0].x, -75);
  EXPECT_DOUBLE_EQ(log.pans[0].y, 0);
  EXPECT_DOUBLE_EQ(log.pans[1].x, -75);

  // The red rectangle only standing for the page: no gesture acts.
  g.hasCamera = false;
  drag.set_geometry(g);
  // Geometry without a camera is treated as none, so the press below adds no pan.
  EXPECT_FALSE(drag.effective(kArea));
  drag.press({10, 10}, kArea);
  EXPECT_EQ(log.pans.size(), 2u);
}

TEST(NavigatorZoom, buttons_field_and_slider_stay_within_6_and_1600_percent) {
  struct Case {
    double from, factor;
    std::string label;
  };
  // The last two cases leave the range before clamping: a step down from 7 % falls below 6, and a
  // step up from 1500 % passes 1600.
  for (const Case& c : {Case{100, WexoNavigatorZoom::kOutFactor, "75%"}, Case{100, WexoNavigatorZoom::kInFactor, "125%"},
                        Case{7, WexoNavigatorZoom::kOutFactor, "6%"}, Case{1500, WexoNavigatorZoom::kInFactor, "1600%"}}) {
    EXPECT_EQ(WexoNavigatorZoom::label(*WexoNavigatorZoom::clamped(c.from * c.factor)), c.label);
  }
  EXPECT_EQ(WexoNavigatorZoom::label(66.7), "67%");
  // A half rounds up, so 12.5 shows as 13 %.
  EXPECT_EQ(WexoNavigatorZoom::label(12.5), "13%");
  // NaN has no nearest bound and gives nullopt, unlike the finite values below, which move to the
  // nearer limit.
  EXPECT_FALSE(WexoNavigatorZoom::clamped(kNaN));
  EXPECT_EQ(*WexoNavigatorZoom::clamped(5), 6);
  EXPECT_EQ(*WexoNavigatorZoom::clamped(5000), 1600);

  struct Typed {
    const char* text;
    std::optional<double> value;
  };
  // One percent sign may stand at either end, with spaces or tabs around. A decimal comma, a
  // trailing newline, infinity and a number too large for a double are refused.
  for (const Typed& t : {Typed{" 250 % ", 250}, Typed{"\t80%", 80}, Typed{"%12.5", 12.5}, Typed{"1,5", std::nullopt},
                         Typed{"abc", std::nullopt}, Typed{"", std::nullopt}, Typed{"inf", std::nullopt},
                         Typed{"1e999", std::nullopt}, Typed{"25\n", std::nullopt}}) {
    EXPECT_EQ(WexoNavigatorZoom::parse(t.text), t.value) << t.text;
  }

  // The slider moves in whole ticks, so both ends must survive the trip from value to tick and
  // back, or the controls could not reach exactly 6 % and 1600 %.
  const int left = WexoNavigatorZoom::slider_tick(WexoNavigatorZoom::slider_min());
  const int right = WexoNavigatorZoom::slider_tick(WexoNavigatorZoom::slider_max());
  EXPECT_NEAR(WexoNavigatorZoom::slider_percent(WexoNavigatorZoom::tick_value(left)), 6, 1e-9);
  EXPECT_NEAR(WexoNavigatorZoom::slider_percent(WexoNavigatorZoom::tick_value(right)), 1600, 1e-9);
  const int hundred = WexoNavigatorZoom::slider_tick(WexoNavigatorZoom::slider_value(100));
  // 100 % is compared by its label, since its tick need only lie close enough to round to it.
  EXPECT_EQ(WexoNavigatorZoom::label(WexoNavigatorZoom::slider_percent(WexoNavigatorZoom::tick_value(hundred))), "100%");
  EXPECT_EQ(WexoNavigatorZoom::slider_value(1600), WexoNavigatorZoom::slider_max());
  // Percentages outside the range put the knob at an end instead of beyond the track.
  EXPECT_EQ(WexoNavigatorZoom::slider_value(3200), WexoNavigatorZoom::slider_max());
  EXPECT_EQ(WexoNavigatorZoom::slider_value(2), WexoNavigatorZoom::slider_min());
}

// A window whose renders take a set time on the manual clock.
class NavigatorThumbnail : public ::testing::Test {
 protected:
  // The tests drain the main queue themselves, so their thread is marked as the main one first.
  void SetUp() override { platform::mark_main_thread(); }

  // Render cost is added to the clock reading without advancing the timer clock, so a render seems
  // to take time but fires no timers by doing so.
  double now() const { return std::chrono::duration<double>(clock_.now()).count() + extra_; }

  // Size and undo depth are copied when the window is asked for, while the callbacks read the
  // fixture's fields at the moment they are called.
  WexoNavigatorThumbnail::Window window() {
    WexoNavigatorThumbnail::Window w;
    w.shown = [this] { return shown_; };
    w.canvas_size = size_;
    w.undo_depth = undo_;
    w.has_raster = [this] { return raster_; };
    w.raster_composite = [this](int max_dim) -> std::optional<WexoNavigatorPicture> {
      // Counted before the failure check, so a failed composite also counts as a render.
      ++renders_;
      EXPECT_EQ(max_dim, 360);
      extra_ += cost_;
      if (fail_) return std::nullopt;
      return WexoNavigatorPicture{360, 180, std::vector<std::uint8_t>(360 * 180 * 4, 255)};
    };
    w.svg_text = [this] { return std::optional<std::string>(svg_); };
    // The background runner is set only on request; tasks then wait in queued_ until a test runs
    // them by hand.
    if (queue_background_) w.background = [this](std::function<void()> task) { queued_.push_back(std::move(task)); };
    w.render_svg = [this](const std::string&, double dpi) -> std::optional<WexoNavigatorPicture> {
      ++renders_;
      dpis_.push_back(dpi);
      extra_ += cost_;
      return WexoNavigatorPicture{360, 180, std::vector<std::uint8_t>(360 * 180 * 4, 255)};
    };
    return w;
  }

  // Sleeps on the manual clock; renders add their cost on top.
  void wait(double seconds) { clock_.advance(std::chrono::milliseconds(std::lround(seconds * 1000))); }

  platform::ManualTimerClock clock_;
  double extra_ = 0, cost_ = 0;
  bool shown_ = true, raster_ = true, fail_ = false;
  WexoSize size_{1000, 500};
  long long undo_ = 1;
  std::string svg_ = "<svg/>";
  int renders_ = 0;
  std::vector<double> dpis_;
  bool queue_background_ = false;
  std::vector<std::function<void()>> queued_;
  // Declared last, so the fields its callbacks read are built before it and destroyed after it.
  WexoNavigatorThumbnail thumb_{[this] { return window(); }, [this] { return now(); }};
};

TEST_F(NavigatorThumbnail, a_debounced_render_waits_twelve_times_the_last_cost_between_1_and_6_seconds) {
  struct Case {
    double cost, wait;
  };
  // Twelve times the cost gives 2.4 s, 0.6 s and 24 s; the last two are brought to the limits of 1
  // s and 6 s.
  for (const Case& c : {Case{0.2, 2.4}, Case{0.05, 1}, Case{2, 6}}) {
    cost_ = c.cost;
    // A new undo depth changes the content key; without it the render would be skipped as
    // unchanged.
    ++undo_;
    thumb_.schedule(true, false);
    // Advancing by zero runs what is already due, so the forced render happens despite the
    // throttle.
    wait(0);
    const double ended = *thumb_.last_render_end();
    EXPECT_NEAR(thumb_.last_render_cost(), c.cost, 1e-9);
    EXPECT_NEAR(thumb_.throttle_wait(ended), c.wait, 1e-9) << c.cost;
    const int before = renders_;
    ++undo_;
    thumb_.schedule(false, false);
    // The time already gone since the last render is taken off the wait, so the check below falls
    // 0.05 s before the throttle ends and the next one 0.05 s after it.
    const double started = now();
    // Not before the throttle ends, counted from the end of the last render.
    wait(c.wait - (started - ended) - 0.05);
    EXPECT_EQ(renders_, before) << c.cost;
    wait(0.1);
    EXPECT_EQ(renders_, before + 1) << c.cost;
  }
}

TEST_F(NavigatorThumbnail, renders_skip_unchanged_content_hidden_palettes_and_keep_the_last_picture) {
  thumb_.schedule(false, true);
  wait(0);
  ASSERT_EQ(renders_, 1);
  ASSERT_TRUE(thumb_.picture());
  // Same undo depth and size: the raster key is unchanged.
  thumb_.schedule(true, false);
  wait(0);
  // Forcing a render skips the throttle but not the comparison of keys.
  EXPECT_EQ(renders_, 1);

  shown_ = false;
  ++undo_;
  thumb_.schedule(false, false);
  // A hidden palette does not even start a timer for an unforced request.
  EXPECT_FALSE(thumb_.waiting());
  wait(10);
  EXPECT_EQ(renders_, 1);
  thumb_.schedule(true, false);  // forced: opening the palette
  wait(0);
  EXPECT_EQ(renders_, 2);

  // Hidden while waiting: the debounced render does not run.
  shown_ = true;
  ++undo_;
  thumb_.schedule(false, false);
  shown_ = false;
  // Visibility is checked again when the timer fires, not only when the request is made.
  wait(10);
  EXPECT_EQ(renders_, 2);

  // A failed composite keeps the old picture and falls to the vector road.
  shown_ = true;
  fail_ = true;
  ++undo_;
  thumb_.schedule(false, true);
  wait(0);
  // Two more renders: the composite that failed and the vector picture made in its place.
  EXPECT_EQ(renders_, 4);
  EXPECT_TRUE(thumb_.picture());
  ASSERT_EQ(dpis_.size(), 1u);
  // The longer page side of 1000 must become 360 pixels: 72 × 360 / 1000 = 25.92 dpi.
  EXPECT_NEAR(dpis_[0], 25.92, 1e-12);
}

TEST_F(NavigatorThumbnail, a_vector_picture_made_in_the_background_comes_back_unless_cancelled) {
  raster_ = false;
  queue_background_ = true;
  thumb_.schedule(true, false);
  wait(0);
  ASSERT_EQ(queued_.size(), 1u);
  EXPECT_EQ(renders_, 0);  // the text is taken here, the picture made there
  queued_[0]();
  // The finished picture reaches the palette through the main queue, so nothing is stored until
  // that is drained.
  EXPECT_FALSE(thumb_.picture());
  platform::drain_main_queue();
  ASSERT_TRUE(thumb_.picture());
  EXPECT_TRUE(thumb_.last_render_end());

  // A render cancelled while it runs stores no picture, but its cost counts.
  svg_ = "<svg id='b'/>";
  cost_ = 0.5;
  thumb_.schedule(true, false);
  wait(0);
  ASSERT_EQ(queued_.size(), 2u);
  // Cancelling does not stop the queued task; it only makes the result unwanted when it comes
  // back.
  thumb_.cancel();
  queued_[1]();
  platform::drain_main_queue();
  EXPECT_NEAR(thumb_.last_render_cost(), 0.5, 1e-9);
  EXPECT_EQ(renders_, 2);
  thumb_.schedule(true, false);
  wait(0);
  ASSERT_EQ(queued_.size(), 3u);  // the key did not change, so it renders again
}

TEST_F(NavigatorThumbnail, pictures_of_other_proportions_are_not_drawn) {
  const WexoRect page{6, 29, 196, 98};
  // The tolerance on the width-to-height ratio lies around 2 %; the page here is 2 to 1, and the
  // picture's pixel size itself does not matter.
  EXPECT_TRUE(WexoNavigatorThumbnail::fits({360, 180, {}}, page));
  EXPECT_TRUE(WexoNavigatorThumbnail::fits({360, 183, {}}, page));  // 1.7 % off
  EXPECT_FALSE(WexoNavigatorThumbnail::fits({360, 184, {}}, page));  // 2.2 % off
  EXPECT_FALSE(WexoNavigatorThumbnail::fits({180, 360, {}}, page));
  EXPECT_FALSE(WexoNavigatorThumbnail::fits({0, 0, {}}, page));
  EXPECT_NE(WexoNavigatorThumbnail::raster_key(1, {10, 10}), WexoNavigatorThumbnail::raster_key(2, {10, 10}));
  // 0.0 and -0.0 are equal but can print differently, so the key must not tell them apart.
  EXPECT_EQ(WexoNavigatorThumbnail::vector_key("a", {0.0, 10}), WexoNavigatorThumbnail::vector_key("a", {-0.0, 10}));
}

}  // namespace
}  // namespace brenlow
