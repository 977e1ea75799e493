// The develop view's frames: requests coalescing into one paint, a frame
// owed while the view cannot be drawn and asked for again within a bound,
// each reason logged once; and on a real camera file, the picture's dark
// edge and the crop turn's preview covering the frame.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Brenlow/camera-raw/HeskCropGeometry.h"
#include "Brenlow/camera-raw/HeskRenderPacer.h"
#include "Brenlow/camera-raw/HeskZoriVedEditView.h"
#include "Brenlow/tests/camera_files.h"
#include "Brenlow/tests/qt_test_app.h"
#include "platform/log.h"
#include "platform/timer.h"

namespace brenlow {
namespace {

using namespace std::chrono_literals;

std::mutex g_lines_lock;
std::vector<std::string> g_lines;

void keep_view_lines(platform::LogLevel, std::string_view line) {
  if (line.find("[HeskZoriVedEditView]") == std::string_view::npos) return;
  std::lock_guard<std::mutex> hold(g_lines_lock);
  g_lines.emplace_back(line);
}

// The pacer's and the view's log lines while it lives.
struct ViewLines {
  ViewLines() {
    std::lock_guard<std::mutex> hold(g_lines_lock);
    g_lines.clear();
    platform::set_log_sink(keep_view_lines);
  }
  ~ViewLines() { platform::set_log_sink(nullptr); }
  std::vector<std::string> containing(const std::string& text) const {
    std::lock_guard<std::mutex> hold(g_lines_lock);
    std::vector<std::string> out;
    for (const std::string& line : g_lines)
      if (line.find(text) != std::string::npos) out.push_back(line);
    return out;
  }
};

// A pacer whose blocker the test sets; each draw presents at once.
struct Paced {
  std::uint32_t blocked = 0;
  int asked = 0, drawn = 0;
  std::unique_ptr<HeskRenderPacer> pacer;
  Paced() {
    ensure_qt_test_application();
    pacer = std::make_unique<HeskRenderPacer>(HeskRenderPacer::Hooks{
        [this] {
          ++asked;
          return blocked;
        },
        [this] {
          ++drawn;
          pacer->framePresented();
        },
        [] { return std::string("10 × 10 px"); }, [] { return false; }});
  }
};

TEST(DevelopFramePacing, requests_in_one_turn_become_one_render_and_every_present_counts) {
  Paced p;
  EXPECT_EQ(p.pacer->presentedFrameCount(), 0u);
  for (int i = 0; i < 10; ++i) p.pacer->setNeedsRender();
  EXPECT_TRUE(p.pacer->renderScheduled());
  run_events_for(20ms);
  EXPECT_EQ(p.drawn, 1);
  EXPECT_FALSE(p.pacer->renderScheduled());
  EXPECT_EQ(p.pacer->presentedFrameCount(), 1u);
  // A frame another road drew counts too.
  p.pacer->framePresented();
  EXPECT_EQ(p.pacer->presentedFrameCount(), 2u);
}

TEST(DevelopFramePacing, an_owed_frame_is_asked_for_every_tenth_of_a_second_for_six_seconds_then_waits) {
  ViewLines lines;
  platform::ManualTimerClock clock;
  Paced p;
  p.blocked = HeskRenderPacer::kNotVisible;
  p.pacer->setNeedsRender();
  run_events_for(5ms);
  EXPECT_TRUE(p.pacer->frameOwed());
  EXPECT_TRUE(p.pacer->retrying());
  EXPECT_EQ(lines.containing("frame dropped"),
            std::vector<std::string>{"[HeskZoriVedEditView] frame dropped (the window is not reported visible) — 0 "
                                     "frame(s) drawn so far; re-asking every 100 ms for up to 6.0 s"});
  for (int tick = 0; tick < 70; ++tick) {
    clock.advance(100ms);
    run_events_for(1ms);
  }
  // The first try and 59 more; the sixtieth tick gives up.
  EXPECT_EQ(p.asked, 60);
  EXPECT_FALSE(p.pacer->retrying());
  EXPECT_TRUE(p.pacer->frameOwed());
  EXPECT_EQ(lines.containing("frame dropped").size(), 1u);
  EXPECT_EQ(lines.containing("never landed"),
            std::vector<std::string>{"[HeskZoriVedEditView] the owed frame never landed in 6.0 s (0 drawn, window "
                                     "none) — waiting for the next occlusion change"});
  // The next request (the window shown) pays the frame.
  p.blocked = 0;
  p.pacer->setNeedsRender();
  run_events_for(5ms);
  EXPECT_FALSE(p.pacer->frameOwed());
  EXPECT_EQ(p.pacer->presentedFrameCount(), 1u);
  EXPECT_EQ(lines.containing("first frame"), std::vector<std::string>{"[HeskZoriVedEditView] first frame: 10 × 10 px"});
}

TEST(DevelopFramePacing, each_reason_is_logged_once_and_a_present_stops_the_retries) {
  ViewLines lines;
  platform::ManualTimerClock clock;
  Paced p;
  for (std::uint32_t reason : {HeskRenderPacer::kNotVisible, HeskRenderPacer::kNoSize, HeskRenderPacer::kNotVisible}) {
    p.blocked = reason;
    p.pacer->renderNow();
  }
  const std::vector<std::string> dropped = lines.containing("frame dropped");
  ASSERT_EQ(dropped.size(), 2u);
  EXPECT_NE(dropped[0].find("(the window is not reported visible)"), std::string::npos);
  EXPECT_NE(dropped[1].find("(the drawable has no size)"), std::string::npos);
  // One timer however many drops.
  EXPECT_EQ(clock.pending(), 1u);
  p.blocked = 0;
  clock.advance(100ms);
  run_events_for(5ms);
  EXPECT_EQ(p.drawn, 1);
  EXPECT_FALSE(p.pacer->frameOwed());
  EXPECT_FALSE(p.pacer->retrying());
  EXPECT_EQ(HeskRenderPacer::dropReasonText(HeskRenderPacer::kNoDrawable), std::string("nextDrawable returned nil"));
  EXPECT_EQ(HeskRenderPacer::dropReasonText(3), std::string());
}

TEST(DevelopCropTurnPreview, the_turned_picture_covers_the_whole_frame) {
  struct Case {
    QRectF r;
    float start, delta;
  };
  const Case cases[] = {
      {{10, 20, 600, 400}, 0, 5},    {{10, 20, 600, 400}, 0, -12}, {{0, 0, 300, 500}, 8, 4},
      {{0, 0, 300, 500}, -20, 15},   {{5, 5, 400, 400}, 0, 45},    {{0, 0, 800, 200}, 3, -3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.r.width() << "x" << c.r.height() << " " << c.start << "+" << c.delta);
    const std::optional<QTransform> t = HeskCropRotationPreview(c.r, c.start, c.delta);
    ASSERT_TRUE(t);
    // Every corner of the frame lies on the turned picture.
    const QTransform back = t->inverted();
    for (const QPointF corner : {c.r.topLeft(), c.r.topRight(), c.r.bottomLeft(), c.r.bottomRight()}) {
      const QPointF on = back.map(corner);
      EXPECT_GE(on.x(), c.r.left() - 1e-6);
      EXPECT_LE(on.x(), c.r.right() + 1e-6);
      EXPECT_GE(on.y(), c.r.top() - 1e-6);
      EXPECT_LE(on.y(), c.r.bottom() + 1e-6);
    }
    // The turn is about the centre.
    EXPECT_NEAR(QLineF(t->map(c.r.center()), c.r.center()).length(), 0, 1e-9);
  }
  // A square turned by 45 degrees grows by the square root of two.
  const QTransform square = *HeskCropRotationPreview({0, 0, 100, 100}, 0, 45);
  EXPECT_NEAR(square.m11(), 1.0, 1e-9);
  EXPECT_NEAR(std::hypot(square.m11(), square.m12()), std::sqrt(2.0), 1e-9);
  // Turns under a hundredth of a degree and rectangles of a point are drawn as they are.
  EXPECT_FALSE(HeskCropRotationPreview({0, 0, 100, 100}, 3, 0.005f));
  EXPECT_FALSE(HeskCropRotationPreview({0, 0, 100, 100}, 3, -0.009f));
  EXPECT_TRUE(HeskCropRotationPreview({0, 0, 100, 100}, 3, 0.01f));
  EXPECT_FALSE(HeskCropRotationPreview({0, 0, 1, 100}, 0, 10));
}

TEST(DevelopViewFrames, a_hidden_view_owes_its_frame_and_the_shown_view_draws_the_camera_file_with_a_dark_edge) {
  const std::filesystem::path camera = camera_file();
  if (camera.empty()) GTEST_SKIP() << "no camera file";
  ensure_qt_test_application();
  ViewLines lines;
  HeskZoriVedEditView view(camera);
  view.setPanelRowsHidden(true);
  view.resize(1200, 900);
  ASSERT_TRUE(run_events_until([&] { return view.session().haveFullRes() && view.develop().hasDevelopedPreview(); }, 60s)) << view.status();
  // Not on screen: nothing is drawn and the frame is owed.
  view.setNeedsRender();
  run_events_for(20ms);
  EXPECT_EQ(view.renderPacer().presentedFrameCount(), 0u);
  EXPECT_TRUE(view.renderPacer().frameOwed());
  EXPECT_EQ(lines.containing("frame dropped (the window is not reported visible)").size(), 1u);

  view.show();
  ASSERT_TRUE(run_events_until([&] { return view.renderPacer().presentedFrameCount() > 0; }, 10s));
  EXPECT_FALSE(view.renderPacer().frameOwed());
  EXPECT_FALSE(view.renderPacer().retrying());
  const std::vector<std::string> first = lines.containing("first frame: ");
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].rfind("[HeskZoriVedEditView] first frame: 1200 × 900 px (1200 × 900 pt, scale 1.0), 8-bit, panel ", 0),
            0u)
      << first[0];
  EXPECT_NE(first[0].find(" pt, image developed"), std::string::npos) << first[0];

  // The picture sits on a dark edge a point wide, inside the preview's grey.
  const QImage shot = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
  const HeskRawLayout L = view.currentLayout();
  const QRectF r = view.pictureRectInView();
  ASSERT_FALSE(r.isEmpty());
  const double left = r.left();
  const int y = int(L.previewRect.center().y());
  const int x = int(std::floor(left));
  ASSERT_GT(x, int(L.previewRect.left()) + 4);
  // The column left of the picture's first is covered by the edge for the
  // part of it past the picture's fractional left.
  const double covered = x + 1 - left;
  const int edge = qRed(shot.pixel(x - 1, y));
  EXPECT_NEAR(edge, 18 - 10 * covered, 3) << covered;
  if (covered > 0.4) EXPECT_LT(edge, 16);
  EXPECT_EQ(shot.pixel(x - 3, y), qRgb(18, 18, 18));
}

}  // namespace
}  // namespace brenlow
