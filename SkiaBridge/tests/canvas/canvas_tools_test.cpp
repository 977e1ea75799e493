// Tool choice and each tool's gesture ended by the next, the line tool,
// guide hits, marching ants, heavy selections, outline view and the live
// move's hold.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/canvas-tools/eraser_tool.h"
#include "SkiaBridge/canvas-tools/line_tool.h"
#include "SkiaBridge/canvas-tools/marquee_tool.h"
#include "SkiaBridge/canvas-tools/move_tool.h"
#include "SkiaBridge/canvas-tools/pen_tool.h"
#include "SkiaBridge/canvas-tools/select_tool.h"
#include "SkiaBridge/canvas-tools/shape_tool.h"
#include "SkiaBridge/canvas-tools/zoom_tool.h"
#include "SkiaBridge/tests/canvas_test_host.h"
#include "platform/main_queue.h"
#include "platform/timer.h"

namespace skiabridge {

namespace {

using Host = testing::CanvasTestHost;

// Gives a frame's pixel as one 32-bit value, alpha first: 0xFFFFFFFF is opaque white and
// 0xFF4F80FF the accent colour the checks look for.
std::uint32_t pixel(cairo_surface_t* s, int x, int y) { return testing::frame_pixel(s, x, y); }

// Takes the document as a parameter, because the tests need different pages. The queue is drained
// at the end of the constructor, so a test starts with the work of the binding and the fit already
// done.
struct Canvas {
  Host host;
  WexoSkiaModel model;
  std::shared_ptr<WexoSkiaView> view = WexoSkiaView::create(&host);
  explicit Canvas(const std::string& svg) {
    model.loadMasterSVG(svg);
    view->setMasterModel(&model);
    view->setFitZoom(1);
    platform::drain_main_queue();
  }
  ~Canvas() { view->setMasterModel(nullptr); }
};

// The tests take their points from this page. Rect 3 covers 50..90 by 20..50, so (70, 35) is its
// middle and (90, 50) its bottom right corner, while (30, 60) is empty. Guides a and b stand 6
// apart, so x 103 is equally far from both. Guide c has another kind name and starts at y 7, which
// tells its y1 from its x. The expected values take one view point as one world unit.
const char* kPage = "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 200 100'><g id='layer1'>"
                    "<image data-wexo-nid='1' x='0' y='0' width='10' height='10'/>"
                    "<svg:image xmlns:svg='http://www.w3.org/2000/svg' data-wexo-nid='2' width='5' height='5'/>"
                    "<rect data-wexo-nid='3' x='50' y='20' width='40' height='30' fill='#0a0'/></g>"
                    "<g id='wexo_guides_layer'>"
                    "<line id='a' data-wexo-guide='v' x1='100' y1='0' x2='100' y2='100'/>"
                    "<line id='b' data-wexo-guide='v' x1='106' y1='0' x2='106' y2='100'/>"
                    "<line id='c' data-wexo-guide='vertical' x1='150' y1='7' x2='150' y2='90'/></g></svg>";

}  // namespace

TEST(CanvasTools, choosing_tools_cancels_what_the_old_one_left_open) {
  Canvas c(kPage);
  WexoSkiaView& v = *c.view;
  v.setActiveTool("rect");
  EXPECT_TRUE(v.toolIsCreation());
  EXPECT_EQ(v.canvasCursor(), "rect");
  ASSERT_TRUE(v.pointerDown({10, 10}));
  // Holding the tool keeps it alive after the view has replaced it, so its state can still be
  // asked for below.
  const std::shared_ptr<CanvasTool> rect = v.tool();
  ASSERT_NE(v.toolAs<ShapeTool>(), nullptr);
  v.setActiveTool("rect");
  EXPECT_EQ(v.tool(), rect);
  EXPECT_TRUE(static_cast<ShapeTool&>(*rect).creating()) << "the same tool changes nothing";
  // No tool name falls back to the selection tool, and the fallback ends the open shape just as a
  // named choice does.
  v.setActiveTool(std::nullopt);
  EXPECT_EQ(v.activeTool(), "select");
  EXPECT_FALSE(static_cast<ShapeTool&>(*rect).creating());
  EXPECT_EQ(v.canvasCursor(), "select");
  EXPECT_TRUE(v.pointerDown({10, 10})) << "a press on empty canvas starts a marquee";
  // Ends the marquee the press began, so the next choice of tool starts with nothing open.
  v.pointerUp({10, 10});
  v.setActiveTool("brush");
  EXPECT_EQ(v.canvasCursor(), "select") << "a tool without a row";
  v.setActiveTool("directselect");
  EXPECT_TRUE(v.toolIsDirectSelect());
  EXPECT_EQ(v.lastArrowTool(), "directselect");
}

// Each tool's gesture, opened through the canvas, then another tool chosen:
// a tool serving the new name too keeps the gesture, any other ends it
// without making anything, and the frame is drawn again.
TEST(CanvasTools, each_tool_ends_its_open_gesture_when_another_is_chosen) {
  // One row opens one gesture and chooses one other tool. The gesture's state is read through the
  // tool object itself, so it can be checked after the view has moved on.
  struct Case {
    const char* tool;
    // What a left-button press on empty canvas at (30, 60) does: taken by the tool or not.
    bool takesPress;
    // Opens the gesture that is tested. Some rows go through the view's pointer calls, others set
    // the tool's part directly, which makes the state exact without depending on a hit test.
    std::function<void(WexoSkiaView&)> open;
    std::function<bool(CanvasTool&)> isOpen;
    const char* next;
    // True where one tool object serves both names. Then the object must be the same after the
    // choice and its gesture still open.
    bool carriesOver;
    // The gesture shows live measurements.
    bool measures = false;
  };
  auto marquee_of = [](WexoSkiaView& v) -> MarqueeTool& {
    // The zoom tool and the selection tool have a marquee each. toolAs gives null for another
    // type, which sends the other rows to the selection tool.
    if (ZoomTool* zoom = v.toolAs<ZoomTool>()) return zoom->marquee();
    return v.toolAs<SelectTool>()->marquee();
  };
  auto set_marquee = [&](WexoSkiaView& v) { marquee_of(v).set(true, {10, 10}, {60, 40}); };
  auto marquee_shown = [](CanvasTool& t) {
    if (auto* zoom = dynamic_cast<ZoomTool*>(&t)) return zoom->marquee().shown();
    // A cast to a reference throws when the type is wrong, so a row that pairs a tool with the
    // wrong question fails instead of reading another object.
    return dynamic_cast<SelectTool&>(t).marquee().shown();
  };
  auto press = [](WexoSkiaView& v) { v.pointerDown({10, 10}); };
  auto shape_open = [](CanvasTool& t) { return dynamic_cast<ShapeTool&>(t).creating(); };
  auto line_armed = [](CanvasTool& t) { return dynamic_cast<LineTool&>(t).armed(); };
  auto pen_open = [](CanvasTool& t) { return dynamic_cast<PenTool&>(t).active(); };
  auto hover = [](WexoSkiaView& v) { v.mouseMoved({40, 30}); };
  auto ring_shown = [](CanvasTool& t) { return dynamic_cast<EraserTool&>(t).ringShown(); };
  // The selection has to be there before the press, since the move acts on it. The drag is then
  // marked as moved by 3 view points, the state in which measurements are shown.
  auto drag_selection = [](WexoSkiaView& v) {
    v.applySelectionNids({"3"});
    MoveTool& move = v.toolAs<SelectTool>()->move();
    move.pointerDown(v.toolPointer({70, 35}));
    move.setDragMoved(true, {3, 0});
  };
  auto dragging = [](CanvasTool& t) { return dynamic_cast<SelectTool&>(t).move().pending(); };
  // The press is on rect 3's bottom right corner, 50 + 40 and 20 + 30, where a resize starts.
  auto grab_handle = [](WexoSkiaView& v) {
    v.applySelectionNids({"3"});
    v.toolAs<SelectTool>()->resize().pointerDown(v.toolPointer({90, 50}));
  };
  auto resizing = [](CanvasTool& t) { return dynamic_cast<SelectTool&>(t).resize().resizing(); };
  // The eraser appears twice, because its object serves the spray as well: one choice ends its
  // ring and the other keeps it. Select and direct select share an object in the same way, in both
  // directions. The last flag is set for the moved drag alone.
  const Case cases[] = {
      {"rect", true, press, shape_open, "ellipse", false},
      {"star", true, press, shape_open, "select", false},
      {"line", true, press, line_armed, "rect", false},
      {"path", true, press, pen_open, "select", false},
      {"eraser", true, hover, ring_shown, "select", false},
      {"eraser", true, hover, ring_shown, "spray", true},
      {"zoom", true, set_marquee, marquee_shown, "select", false},
      {"select", true, set_marquee, marquee_shown, "zoom", false},
      {"select", true, set_marquee, marquee_shown, "directselect", true},
      {"directselect", true, set_marquee, marquee_shown, "select", true},
      {"select", true, drag_selection, dragging, "rect", false, true},
      {"select", true, grab_handle, resizing, "path", false},
  };
  // The marching ants' clock stands still.
  platform::ManualTimerClock clock;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tool) + " to " + c.next);
    Canvas canvas(kPage);
    WexoSkiaView& v = *canvas.view;
    // Counts both callbacks together, since neither a line nor a path may be made once the tool is
    // changed.
    int made = 0;
    v.onNativeCreateLine = [&](double, double, double, double) { ++made; };
    v.onNativeCreatePath = [&](const std::string&, bool) { ++made; };
    std::vector<bool> measuring;
    v.onLiveMetrics = [&](bool active, double, double, double, double, double, bool) { measuring.push_back(active); };
    // Taken before the first drag, so the comparison at the end of the round covers that drag as
    // well as the change of tool.
    const std::optional<std::string> before = canvas.model.serializeMaster();
    v.setActiveTool(c.tool);
    EXPECT_EQ(v.pointerDown({30, 60}), c.takesPress);
    v.pointerDragged({40, 65});
    v.pointerUp({40, 65});
    EXPECT_FALSE(v.leftButtonDown());
    // The drag made its shape or line and showed its measurements; what
    // follows must make and show nothing more.
    made = 0;
    // Cleared with the counter, so reports of the first drag cannot be taken for those of the
    // gesture tested next.
    measuring.clear();
    // Going through the selection tool and back drops what the first drag left open. In the path
    // row that is the one anchor its press set, and since the counter was reset before this, a
    // path made from that anchor would be caught.
    v.setActiveTool("select");
    v.setActiveTool(c.tool);
    const std::shared_ptr<CanvasTool> tool = v.tool();
    c.open(v);
    ASSERT_TRUE(c.isOpen(*tool));
    // The schedule flag must be clear before the tool changes. Otherwise a render left from
    // opening the gesture would make the later check pass whatever the change did.
    platform::drain_main_queue();
    ASSERT_FALSE(v.painter().renderScheduled());
    v.setActiveTool(c.next);
    // Compares the objects, not their names: a tool that carries over is the very same one.
    EXPECT_EQ(v.tool() == tool, c.carriesOver);
    EXPECT_EQ(c.isOpen(*tool), c.carriesOver);
    EXPECT_EQ(made, 0) << "nothing is made: a pen path of one anchor is no path";
    EXPECT_EQ(canvas.model.serializeMaster(), before);
    if (!c.carriesOver) {
      EXPECT_TRUE(v.painter().renderScheduled()) << "what the gesture showed is drawn away";
      // Stops the test here if a measured row reported nothing, because back() on an empty vector
      // is undefined.
      ASSERT_EQ(measuring.empty(), !c.measures);
      if (c.measures) {
        EXPECT_FALSE(measuring.back()) << "the measurements end with the gesture";
      }
    }
  }
}

TEST(CanvasTools, a_spray_or_eraser_drag_reaches_the_window_as_the_stroke_of_its_own_tool) {
  Canvas c(kPage);
  WexoSkiaView& v = *c.view;
  // The name stored with each count tells which callback ran, so a stroke sent to the other tool's
  // callback shows up as a wrong name. The comparison at the end also checks that each drag
  // arrived as one stroke, not as one report per point.
  std::vector<std::pair<std::string, std::size_t>> strokes;
  v.onNativeSprayStroke = [&](const std::vector<std::pair<double, double>>& points) {
    strokes.emplace_back("spray", points.size());
  };
  v.onNativeEraseStroke = [&](const std::vector<std::pair<double, double>>& points) {
    strokes.emplace_back("eraser", points.size());
  };
  for (const char* tool : {"spray", "eraser"}) {
    v.setActiveTool(tool);
    ASSERT_TRUE(v.pointerDown({30, 60}));
    v.pointerDragged({40, 65});
    v.pointerDragged({50, 70});
    v.pointerUp({50, 70});
  }
  // The spray's points come from its emitter (none ran here), the
  // eraser's from the drag; a release where the drag ended adds nothing.
  EXPECT_EQ(strokes, (std::vector<std::pair<std::string, std::size_t>>{{"spray", 1}, {"eraser", 3}}));
}

TEST(CanvasTools, the_eraser_ring_stays_from_eraser_to_spray_and_goes_with_another_tool) {
  Canvas c(kPage);
  WexoSkiaView& v = *c.view;
  v.setActiveTool("eraser");
  v.mouseMoved({40, 30});
  // Held so that the ring can be read after the selection tool has taken over.
  const std::shared_ptr<CanvasTool> tool = v.tool();
  const EraserTool& eraser = static_cast<EraserTool&>(*tool);
  EXPECT_TRUE(eraser.ringShown());
  v.setActiveTool("spray");
  EXPECT_EQ(v.tool(), tool);
  EXPECT_TRUE(eraser.ringShown());
  // The ring's size is part of the cursor's name. It is 10 units times the view points per unit,
  // rounded to the nearest whole number: at one view point per unit the name is ring-10, at 1.26
  // it would be ring-13.
  EXPECT_EQ(v.canvasCursor(), "ring-" + std::to_string(static_cast<int>(std::lround(10 * v.viewPointsPerUnit()))))
      << "the spray's default ring";
  v.mouseExited();
  EXPECT_FALSE(eraser.ringShown());
  // The exit took the ring away, so the pointer comes back to show it again. The drain after it
  // clears the render this asked for, which leaves the later check to the change of tool.
  v.mouseMoved({41, 30});
  platform::drain_main_queue();
  v.setActiveTool("select");
  EXPECT_NE(v.tool(), tool);
  EXPECT_FALSE(eraser.ringShown());
  EXPECT_TRUE(v.painter().renderScheduled()) << "the ring's going redraws the whole frame";
}

TEST(CanvasTools, the_line_tool_takes_two_clicks_and_centres_with_alt) {
  Canvas c(kPage);
  WexoSkiaView& v = *c.view;
  std::vector<double> made;
  v.onNativeCreateLine = [&](double x1, double y1, double x2, double y2) { made = {x1, y1, x2, y2}; };
  v.setActiveTool("line");
  LineTool& line = *v.toolAs<LineTool>();
  // A press and a release at the same point make the first of the two clicks. They leave the line
  // armed with its start at (10, 10).
  EXPECT_TRUE(v.pointerDown({10, 10}));
  v.pointerUp({10, 10});
  EXPECT_TRUE(line.armed());
  // The distance is 0.00001, a tenth of the limit. The refused click must leave the start in
  // place, because the next press builds on it.
  line.click({10.00001, 10}, false, false);
  EXPECT_TRUE(line.armed()) << "a line shorter than 0.0001 is not made";
  EXPECT_TRUE(made.empty());
  // The flags are Shift, then Alt. With Alt the first click is the middle: from (10, 10) to (20,
  // 10) is 10 to the right, so the other end lies at 10 - 10 = 0.
  v.pointerDown({20, 10}, false, true);
  EXPECT_FALSE(line.armed());
  EXPECT_EQ(made, (std::vector<double>{0, 10, 20, 10}));
  line.click({0, 0}, false, false);
  // From (0, 0) to (10, 1) is an angle of about 5.7 degrees, and the nearest 45 degree step is 0.
  // The line becomes level, so its second y, made[3], is 0.
  v.pointerDown({10, 1}, true, false);
  EXPECT_NEAR(made[3], 0, 1e-9) << "Shift keeps the line at 45 degree steps";
}

TEST(CanvasTools, pen_presses_add_anchors_close_on_the_first_and_finish_on_the_last) {
  Canvas c(kPage);
  WexoSkiaView& v = *c.view;
  std::vector<std::pair<std::string, bool>> made;
  v.onNativeCreatePath = [&](const std::string& d, bool select) { made.emplace_back(d, select); };
  v.setActiveTool("path");
  const std::shared_ptr<CanvasTool> tool = v.tool();
  PenTool& pen = static_cast<PenTool&>(*tool);
  v.pointerDown({10, 10});
  // About 3.6 view points from the first anchor, near enough to count as a press on it.
  v.pointerDown({13, 12});
  EXPECT_EQ(pen.anchors().size(), 1u) << "one anchor cannot close: no anchor is added near it";
  v.pointerDown({60, 10});
  // About 2.8 view points from the first anchor. The same nearness that was refused with one
  // anchor closes the path now that there are two.
  EXPECT_TRUE(pen.wouldCloseAt(v.toolPointer({12, 12})));
  v.pointerDown({12, 12});
  EXPECT_TRUE(pen.closing()) << "two anchors: a press on the first starts closing";
  pen.finish(true, true);
  ASSERT_EQ(made.size(), 1u);
  // The closed path runs back to its first anchor and then ends with z, so the first point is in
  // the text twice.
  EXPECT_EQ(made[0].first, "M10,10L60,10L10,10z");
  // Three anchors: a press on the last finishes the path open, selected.
  v.pointerDown({0, 0});
  // The Shift flag is set here. (50, 1) lies 50.01 from the first anchor at about 1.1 degrees,
  // which turns to 0 degrees, and 50.01 rounds to the 50 in the path's text.
  v.pointerDown({50, 1}, true);
  v.pointerDown({50, 50});
  // About 1.4 view points from the last anchor, so this press ends the path and adds no fourth
  // point.
  v.pointerDown({51, 51});
  ASSERT_EQ(made.size(), 2u);
  // Shift keeps the distance and turns the segment to the nearest 45
  // degrees; end points keep one view point of resolution.
  EXPECT_EQ(made[1], (std::pair<std::string, bool>("M0,0L50,0L50,50", true)));
  // Changing tools finishes an open path without selecting it.
  v.pointerDown({0, 0});
  v.pointerDown({30, 30});
  v.setActiveTool("directselect");
  ASSERT_EQ(made.size(), 3u);
  // The second value is the select flag: true for the path finished by a press above, false for
  // this one.
  EXPECT_FALSE(made[2].second);
  EXPECT_FALSE(pen.active());
}

TEST(CanvasTools, guide_hits_prefer_the_later_guide_within_five_points) {
  Canvas c(kPage);
  WexoSkiaView& v = *c.view;
  std::string id, kind;
  double coord = 0;
  // x 103 is 3 away from the guide at 100 and 3 from the one at 106.
  ASSERT_TRUE(v.guideAt({103, 50}, &id, &kind, &coord));
  EXPECT_EQ(id, "b") << "equally near: the later one";
  EXPECT_DOUBLE_EQ(coord, 106);
  // Exactly 5 from the guide at 100, so the limit itself still hits. The next probe, at 5.01, does
  // not. That probe also shows that the three results may be null when the caller wants just the
  // answer.
  EXPECT_TRUE(v.guideAt({95, 50}, &id, &kind, &coord));
  EXPECT_EQ(id, "a");
  EXPECT_FALSE(v.guideAt({94.99, 50}, nullptr, nullptr, nullptr));
  ASSERT_TRUE(v.guideAt({150, 50}, &id, &kind, &coord));
  EXPECT_EQ(kind, "vertical");
  EXPECT_DOUBLE_EQ(coord, 7) << "a kind other than v reads y1";
  // The probe after this lies right on guide a, so the lock alone can make it fail.
  v.options().setGuidesLocked(true);
  EXPECT_FALSE(v.guideAt({100, 50}, nullptr, nullptr, nullptr));
}

TEST(CanvasTools, ants_run_only_while_a_marquee_is_dragged) {
  // Declared before the canvas, so the clock outlives it and its timers. Time moves by advance
  // alone, which makes the ticks exact.
  platform::ManualTimerClock clock;
  Canvas c(kPage);
  WexoSkiaView& v = *c.view;
  EXPECT_FALSE(v.painter().antsTimerRunning());
  MarqueeTool& marquee = v.toolAs<SelectTool>()->marquee();
  marquee.set(true, {10, 10}, {60, 40});
  EXPECT_TRUE(v.painter().antsTimerRunning());
  clock.advance(std::chrono::milliseconds(40));
  EXPECT_TRUE(v.painter().renderScheduled()) << "each tick redraws";
  v.renderNow();
  // The marquee's lower edge is at y 40, on the border between pixel rows 39 and 40, so both are
  // read. Five columns are searched because a single pixel could fall into a gap between the
  // dashes. The frame is fetched anew on each call, so the function can be used again after a
  // later render.
  auto lower_edge = [&] {
    for (int x = 30; x < 35; ++x) {
      if (pixel(v.presentedFrame(), x, 39) == 0xFF4F80FFu || pixel(v.presentedFrame(), x, 40) == 0xFF4F80FFu) return true;
    }
    return false;
  };
  EXPECT_TRUE(lower_edge()) << "the marquee shows in the frame";
  EXPECT_EQ(pixel(v.presentedFrame(), 30, 30), 0xFFFFFFFFu) << "nothing inside";
  marquee.set(false, {}, {});
  // The clock moves on before the timer is asked, so a timer that stops itself at its next tick
  // passes too.
  clock.advance(std::chrono::milliseconds(40));
  EXPECT_FALSE(v.painter().antsTimerRunning());
  // The zoom tool's marquee goes with the tool.
  v.setActiveTool("zoom");
  v.toolAs<ZoomTool>()->marquee().set(true, {10, 10}, {60, 40});
  EXPECT_TRUE(v.painter().antsTimerRunning());
  v.setActiveTool("select");
  clock.advance(std::chrono::milliseconds(40));
  EXPECT_FALSE(v.painter().antsTimerRunning());
  // The frame still holds the zoom marquee's time, so a new one is drawn before looking for the
  // edge.
  v.renderNow();
  EXPECT_FALSE(lower_edge());
}

TEST(CanvasTools, more_than_400_selected_elements_show_boxes) {
  // The first circle covers 30..70 on both axes, and the rest are tiny and lie together at x 180.
  // With neither fill nor stroke the art draws nothing, so any colour at the probe comes from the
  // selection's own drawing.
  auto page_of = [](int circles) {
    std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 200 100'><g id='layer1'><title>Art</title>";
    for (int i = 0; i < circles; ++i) {
      svg += "<circle data-wexo-nid='" + std::to_string(i + 1) + "' cx='" + (i == 0 ? "50" : "180") +
             "' cy='50' r='" + (i == 0 ? "20" : "1") + "' fill='none'/>";
    }
    return svg + "</g></svg>";
  };
  // The two counts sit on either side of the limit: 400 still shows outlines and 401 shows boxes.
  for (int count : {400, 401}) {
    Canvas c(page_of(count));
    WexoSkiaView& v = *c.view;
    // The box around the whole selection would have its top edge at y 30 too, right on the probed
    // pixels. It has to be hidden or both counts would show an edge there.
    v.options().setBoundingBoxHidden(true);
    v.selectionHost().menuSelectAll();
    // At x 40 the circle's outline is at y 50 - 17.3 = 32.7, well below the rows 29 and 30 that
    // are read.
    v.renderNow();
    // The first circle's box edge at y = 30 lies outside the circle.
    const bool edge = pixel(v.presentedFrame(), 40, 29) != 0xFFFFFFFFu || pixel(v.presentedFrame(), 40, 30) != 0xFFFFFFFFu;
    EXPECT_EQ(v.selectionHost().sceneSelectionCount(), count);
    EXPECT_EQ(edge, count == 401) << count;
  }
}

TEST(CanvasTools, selected_text_shows_its_baseline_ending_at_an_end_anchor) {
  // With the end anchor, x 150 is where the text stops, so the baseline runs to the left from
  // there.
  Canvas c("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 200 100'><g id='layer1'><title>Art</title>"
           "<text data-wexo-nid='1' x='150' y='60' font-size='20' text-anchor='end' fill='#eee'>Hello</text>"
           "</g></svg>");
  WexoSkiaView& v = *c.view;
  v.applySelectionNids({"1"});
  cairo_surface_t* frame = v.presentedFrame();
  // A line at y can land in the row above or below it, so both are read. The frame is captured by
  // reference, and the later assignment of a new frame is seen here.
  auto accent_near = [&](int x, int y) {
    return pixel(frame, x, y - 1) == 0xFF4F80FFu || pixel(frame, x, y) == 0xFF4F80FFu;
  };
  EXPECT_TRUE(accent_near(140, 60)) << "the baseline";
  EXPECT_TRUE(accent_near(151, 62)) << "the anchor square";
  EXPECT_FALSE(accent_near(155, 60)) << "nothing beyond the end";
  EXPECT_FALSE(accent_near(40, 60)) << "the baseline is the text's width";
  // Hiding the bounding box takes the baseline away as well. The frame must be drawn and fetched
  // again before the check.
  v.options().setBoundingBoxHidden(true);
  v.renderNow();
  frame = v.presentedFrame();
  EXPECT_FALSE(accent_near(140, 60));
}

TEST(CanvasTools, outline_view_records_again_on_zoom_but_not_on_pan) {
  Canvas c(kPage);
  WexoSkiaView& v = *c.view;
  v.options().setWireframe(true);
  v.renderNow();
  EXPECT_EQ(v.outlineRaster().lastUse(), DocumentRasterCache::LastUse::drawn);
  // A pan keeps the scale, so the recorded outlines can be moved instead of recorded again.
  v.navigation().panByViewDelta({4, 0});
  v.renderNow();
  EXPECT_EQ(v.outlineRaster().lastUse(), DocumentRasterCache::LastUse::reused);
  // The pan is passed back unchanged, which leaves the scale as the one thing that differs.
  v.setZoom(2, v.pan());
  v.renderNow();
  EXPECT_EQ(v.outlineRaster().lastUse(), DocumentRasterCache::LastUse::drawn);
  v.options().setWireframe(false);
  // There is no render in between: turning the outline view off drops the recording at once.
  EXPECT_FALSE(v.outlineRaster().valid());
}

TEST(CanvasTools, a_hold_makes_the_move_live_and_images_are_live_at_once) {
  platform::ManualTimerClock clock;
  Canvas c(kPage);
  WexoSkiaView& v = *c.view;
  MoveTool& move = v.toolAs<SelectTool>()->move();
  // Nid 1 is a plain image and nid 2 an image with a namespace prefix. Adding the rect to an
  // image, as below, is enough to make the drag wait for the hold again.
  v.applySelectionNids({"1", "2"});
  EXPECT_TRUE(v.selectionHost().selectionIsAllImages()) << "a prefixed image tag counts";
  EXPECT_TRUE(move.dragIsLive());
  v.applySelectionNids({"1", "3"});
  EXPECT_FALSE(move.dragIsLive());
  // The move tool is pressed directly here, past the view's pointerDown, so the button's state is
  // set by hand. The hold needs it, as the last part of this test shows.
  v.setLeftMouseDown(true);
  move.pointerDown(v.toolPointer({70, 35}));
  // 499 and then 1 more millisecond put the hold's end at exactly 500.
  clock.advance(std::chrono::milliseconds(499));
  EXPECT_FALSE(move.holdArmed());
  clock.advance(std::chrono::milliseconds(1));
  EXPECT_TRUE(move.holdArmed());
  v.pointerUp({70, 35});
  EXPECT_FALSE(move.pending()) << "the release ends the drag";
  EXPECT_FALSE(move.holdArmed());
  // Moving before the hold ends leaves a ghost drag.
  v.setLeftMouseDown(true);
  move.pointerDown(v.toolPointer({70, 35}));
  // The drag counts as moved before the hold is over, so even 600 milliseconds later it does not
  // arm.
  move.setDragMoved(true, {3, 0});
  clock.advance(std::chrono::milliseconds(600));
  EXPECT_FALSE(move.holdArmed());
  move.end();
  // The pointer drifted: 2 points arms, 5 points does not.
  move.pointerDown(v.toolPointer({70, 35}));
  // Calls the end of the hold directly with the pointer's place, since the clock has no part in
  // this check. The press was at x 70, so 72 and 75 are the drifts of 2 and 5.
  move.holdTimeUp({72, 35});
  EXPECT_TRUE(move.holdArmed());
  // Clears the armed state but keeps the drag, so the second call starts unarmed and its answer is
  // its own.
  move.cancelHold();
  move.holdTimeUp({75, 35});
  EXPECT_FALSE(move.holdArmed());
  move.end();
  // A hold after the button went up arms nothing.
  move.pointerDown(v.toolPointer({70, 35}));
  // The button goes up without a pointerUp, so the drag is still pending when the timer ends and
  // the button's state is what decides.
  v.setLeftMouseDown(false);
  clock.advance(std::chrono::milliseconds(500));
  EXPECT_FALSE(move.holdArmed());
  move.end();
}

}  // namespace skiabridge

namespace skiabridge {

TEST(CanvasTools, a_held_key_swaps_the_tool_and_its_release_restores_it) {
  Canvas c(kPage);
  WexoSkiaView& v = *c.view;
  v.setActiveTool("rect");
  // The flags are Alt, Ctrl and Meta, in this order. Each call gives the whole state of the keys,
  // so three false values mean that all were let go.
  v.vectorModifiersChanged(false, true, false);
  EXPECT_EQ(v.activeTool(), "select") << "Ctrl over a shape tool: the selection tool";
  EXPECT_EQ(v.canvasCursor(), "select");
  v.vectorModifiersChanged(false, false, false);
  EXPECT_EQ(v.activeTool(), "rect");
  EXPECT_EQ(v.lastArrowTool(), "select");

  // Choosing the direct selection by hand and then a shape makes it the arrow that Meta brings
  // back.
  v.setActiveTool("directselect");
  v.setActiveTool("ellipse");
  v.vectorModifiersChanged(false, false, true);
  EXPECT_EQ(v.activeTool(), "directselect") << "Meta: the last arrow chosen by hand";
  v.pointerDown({150, 50});
  // The keys are up but the button is down, so the swap back waits. Changing the tool now would
  // take it away in the middle of its drag, and pointerUp makes the change instead.
  v.vectorModifiersChanged(false, false, false);
  EXPECT_EQ(v.activeTool(), "directselect") << "not during a drag";
  v.pointerUp({150, 50});
  EXPECT_EQ(v.activeTool(), "ellipse") << "the release brings it back";

  v.vectorModifiersChanged(true, true, false);
  EXPECT_EQ(v.activeTool(), "zoom");
  // Choosing a tool during a hold replaces the one waiting to be restored, so the release below
  // must not bring the ellipse back.
  v.setActiveTool("line");
  v.vectorModifiersChanged(false, false, false);
  EXPECT_EQ(v.activeTool(), "line") << "a tool chosen by hand is kept";

  // Over the direct selection, a hold counts as direct selection while
  // Command is up and the button is too.
  v.setActiveTool("directselect");
  v.vectorModifiersChanged(false, true, false);
  EXPECT_EQ(v.activeTool(), "select");
  EXPECT_FALSE(v.toolIsDirectSelect()) << "Ctrl swapped in the selection tool";
  // The keys change from one hold to another without a full release. The tool to restore stays the
  // direct selection from before the first hold, as the end of this part checks.
  v.vectorModifiersChanged(true, true, false);
  EXPECT_EQ(v.activeTool(), "zoom");
  EXPECT_FALSE(v.toolIsDirectSelect()) << "Alt-Ctrl: Command still held";
  v.vectorModifiersChanged(true, false, true);
  EXPECT_EQ(v.activeTool(), "zoom");
  EXPECT_TRUE(v.toolIsDirectSelect()) << "Alt-Meta: Command up";
  v.pointerDown({150, 50});
  EXPECT_FALSE(v.toolIsDirectSelect()) << "not while the button is down";
  v.pointerUp({150, 50});
  v.vectorModifiersChanged(false, false, false);
  EXPECT_EQ(v.activeTool(), "directselect");
  v.setActiveTool("rect");
  // The same keys answered true over the direct selection. The waiting tool is the rect now, so
  // the answer depends on what was swapped out and not on the keys alone.
  v.vectorModifiersChanged(true, false, true);
  EXPECT_FALSE(v.toolIsDirectSelect()) << "a hold over another tool";
  v.vectorModifiersChanged(false, false, false);
}

}  // namespace skiabridge
