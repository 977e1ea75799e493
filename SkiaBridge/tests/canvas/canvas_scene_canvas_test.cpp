// The canvas with a vector scene: binding a master, following its changes,
// the selection and its reports, navigation and the frames it draws.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "SkiaBridge/ViewRepaintObserver.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/canvas-tools/move_tool.h"
#include "SkiaBridge/canvas-tools/select_tool.h"
#include "SkiaBridge/tests/canvas_test_host.h"
#include "platform/main_queue.h"
#include "vector-engine/geometry/paint_adjustments.h"
#include "vector-engine/scene/scene.h"

namespace skiabridge {

namespace {

using Host = testing::CanvasTestHost;

constexpr const char* kDoc =
    "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 200 100'>"
    "<g id='layer1' data-wexo-layer='1'><title>Layer 1</title>"
    "<rect data-wexo-nid='1' x='10' y='10' width='30' height='20' fill='#FF0000'/>"
    "<rect data-wexo-nid='2' x='60' y='10' width='30' height='20' fill='#ff 0000'/>"
    "<circle data-wexo-nid='3' cx='150' cy='50' r='20' fill='blue'/></g></svg>";

std::uint32_t pixel(cairo_surface_t* s, int x, int y) { return testing::frame_pixel(s, x, y); }

struct Fixture {
  Host host;
  WexoSkiaModel model;
  std::shared_ptr<WexoSkiaView> canvas = WexoSkiaView::create(&host);
  std::vector<std::vector<std::string>> reports;
  explicit Fixture(const char* doc = kDoc) {
    model.loadMasterSVG(doc);
    canvas->onNativeSelectionChanged = [this](const std::vector<std::string>& nids) { reports.push_back(nids); };
    canvas->setMasterModel(&model);
    platform::drain_main_queue();
  }
  ~Fixture() { canvas->setMasterModel(nullptr); }
};

}  // namespace

TEST(SceneCanvas, binding_a_master_shares_its_scene_and_leaves_no_observer_behind) {
  Host host;
  WexoSkiaModel model;
  model.loadMasterSVG(kDoc);
  svgscene::Scene* scene = model.masterScene();
  const std::size_t before = scene->observers.size();
  {
    auto canvas = WexoSkiaView::create(&host);
    canvas->setMasterModel(&model);
    EXPECT_EQ(canvas->scene(), scene);
    EXPECT_EQ(scene->observers.size(), before + 3);
    EXPECT_DOUBLE_EQ(canvas->pageWidth(), 200);
    EXPECT_TRUE(canvas->fitHeld());
    canvas->loadSVGString("<svg/>");
    EXPECT_EQ(canvas->scene(), scene) << "a master-bound canvas ignores text";
    platform::drain_main_queue();
  }
  EXPECT_EQ(scene->observers.size(), before);
}

TEST(SceneCanvas, a_replaced_master_is_rebound_at_the_next_frame_with_its_selection) {
  Fixture f;
  f.model.loadMasterSVG(std::string(kDoc));
  f.model.masterScene()->selection = {f.model.masterNodeIdsForNids({"3"})};
  f.canvas->renderNow();
  EXPECT_EQ(f.canvas->scene(), f.model.masterScene());
  EXPECT_EQ(f.canvas->selection(), f.model.masterScene()->selection);
  f.model.discardMaster();
  f.canvas->renderNow();
  EXPECT_EQ(f.canvas->scene(), nullptr);
}

TEST(SceneCanvas, commits_of_the_master_reach_the_canvas_once_through_the_main_queue) {
  Fixture f;
  f.canvas->navigation().panByViewDelta({30, 0});
  svgscene::Scene* scene = f.model.masterScene();
  svgscene::Transaction tx = scene->begin("Page");
  tx.set_attr(scene->svg_root()->id, "viewBox", "0 0 400 100");
  tx.set_selection({f.model.masterNodeIdsForNids({"2"})});
  scene->commit(tx);
  EXPECT_DOUBLE_EQ(f.canvas->pageWidth(), 200) << "nothing happens inside the commit";
  platform::drain_main_queue();
  EXPECT_DOUBLE_EQ(f.canvas->pageWidth(), 400);
  EXPECT_EQ(f.canvas->pan(), (WexoPoint{0, 0})) << "a new page size recentres";
  EXPECT_EQ(f.canvas->lastEmittedSelNids(), std::vector<std::string>{"2"});
  // The report after a mutation is forced even though it is unchanged.
  f.canvas->emitSelectionChanged();
  ASSERT_EQ(f.reports.size(), 1u);
  // A canvas that is gone receives nothing.
  ViewRepaintObserver orphan{std::weak_ptr<WexoSkiaView>()};
  orphan.changed({}, svgscene::ChangeReason::commit, {});
  platform::drain_main_queue();
}

TEST(SceneCanvas, selection_reports_only_real_changes_and_select_same_matches_paint) {
  Fixture f;
  f.canvas->applySelectionNids({"1", "nope"});
  f.canvas->applySelectionNids({"1"});
  ASSERT_EQ(f.reports.size(), 1u);
  EXPECT_EQ(f.reports[0], std::vector<std::string>{"1"});
  EXPECT_EQ(f.canvas->selectionHost().selectByCriterion("fill"), 2) << "blanks and case do not count";
  EXPECT_EQ(f.reports.back(), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(f.canvas->selectionHost().selectByCriterion(""), -1);
  EXPECT_EQ(f.canvas->selectionHost().selectByCriterion("Fill"), -1);
  f.canvas->selectionHost().menuSelectAll();
  EXPECT_EQ(f.canvas->selectionHost().sceneSelectionCount(), 3);
  EXPECT_EQ(f.canvas->selectionHost().sceneObjectCount(), 1);
  f.canvas->selectionHost().deselectAllSelection();
  EXPECT_TRUE(f.reports.back().empty());
  f.canvas->applySelectionNids({"nope"});
  EXPECT_EQ(f.reports.size(), 4u) << "an empty selection after an empty report is not repeated";
}

TEST(SceneCanvas, an_attribute_edit_of_three_objects_is_one_undo_step) {
  Fixture f;
  int commits = 0;
  f.canvas->onMasterCommit = [&] { ++commits; };
  f.canvas->selectionHost().menuSelectAll();
  const std::size_t depth = f.model.masterScene()->position;
  f.canvas->selectionHost().applyNativeSetAttr("opacity", "0.5", "0.5");
  EXPECT_EQ(f.model.masterScene()->position, depth + 1);
  EXPECT_EQ(commits, 1);
  EXPECT_TRUE(f.model.canUndo());
  f.model.undo();
  EXPECT_EQ(f.model.masterScene()->find(f.canvas->selection()[0])->attr("opacity"), "");
}

TEST(SceneCanvas, zoom_ladder_clamp_and_fits) {
  Fixture f;
  WexoSkiaView& c = *f.canvas;
  c.setZoom(0.05, {0, 0});
  EXPECT_DOUBLE_EQ(c.zoom(), 0.1);
  c.setZoom(1000, {0, 0});
  EXPECT_DOUBLE_EQ(c.zoom(), 256);
  struct Step {
    double from;
    bool in;
    double to;
  };
  for (Step s : {Step{100, true, 200}, Step{99.95, true, 200}, Step{150, false, 100}, Step{13, false, 12.5},
                 Step{3200, true, 3200}}) {
    c.navigation().setZoomPercent(s.from);
    c.navigation().wexoZoomToLadderStop(s.in);
    EXPECT_NEAR(c.navigation().zoomPercent(), s.to, 1e-6) << s.from;
  }
  int notified = 0;
  c.onCameraChanged = [&] { ++notified; };
  c.navigation().zoomToWorldRect({10, 10, 10, 50});
  EXPECT_EQ(notified, 0) << "a zero-width rectangle changes nothing";
  c.fitPage();
  c.navigation().centerViewOnContentPoint({100, 50});
  EXPECT_EQ(notified, 1) << "the page centre is already in the middle";
  // A line-based wheel step pans by 10 view points; a modified one zooms.
  const WexoPoint pan = c.pan();
  c.navigation().scrollWheel({100, 50}, 0, 1, false, false);
  EXPECT_DOUBLE_EQ(c.pan().y, pan.y + 10);
  c.setZoom(4, c.pan());
  const double zoom = c.zoom();
  c.navigation().scrollWheel({100, 50}, 0, 100, true, true);
  EXPECT_NEAR(c.zoom(), zoom * std::exp(0.5), 1e-9);
  c.navigation().magnify({100, 50}, -0.99);
  EXPECT_NEAR(c.zoom(), zoom * std::exp(0.5) * 0.05, 1e-9);
  // Middle button pans, but not while the left button is down.
  c.setLeftMouseDown(true);
  EXPECT_FALSE(c.navigation().otherMouseDown(2, {0, 0}));
  c.setLeftMouseDown(false);
  ASSERT_TRUE(c.navigation().otherMouseDown(2, {0, 0}));
  const WexoPoint before = c.pan();
  c.navigation().otherMouseDragged({7, -3});
  EXPECT_EQ(c.pan(), (WexoPoint{before.x + 7, before.y - 3}));
  EXPECT_TRUE(c.navigation().otherMouseUp());
}

TEST(SceneCanvas, frames_show_page_document_chrome_and_reuse_the_raster_on_chrome_changes) {
  Fixture f;
  WexoSkiaView& c = *f.canvas;
  c.setFitZoom(1);
  c.renderNow();
  cairo_surface_t* frame = c.presentedFrame();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(pixel(frame, 25, 20), 0xFFFF0000u) << "the red rectangle";
  EXPECT_EQ(pixel(frame, 100, 60), 0xFFFFFFFFu) << "the white page";
  const std::uint64_t epoch = c.docPictureEpoch();
  c.applySelectionNids({"1"});
  EXPECT_EQ(c.docRaster().lastUse(), DocumentRasterCache::LastUse::reused);
  EXPECT_EQ(c.docPictureEpoch(), epoch);
  EXPECT_TRUE(pixel(c.presentedFrame(), 9, 20) == 0xFF4F80FFu || pixel(c.presentedFrame(), 10, 20) == 0xFF4F80FFu)
      << "the selection's box";
  c.navigation().panByViewDelta({5, 0});
  c.renderNow();
  EXPECT_EQ(c.docRaster().lastUse(), DocumentRasterCache::LastUse::reused) << "a small pan stays in the margin";
  EXPECT_EQ(pixel(c.presentedFrame(), 36, 26), 0xFFFF0000u);
  c.navigation().panByViewDelta({300, 0});
  c.renderNow();
  EXPECT_EQ(c.docRaster().lastUse(), DocumentRasterCache::LastUse::shifted);
  EXPECT_EQ(c.docRaster().lastDrawnPixels(), 305 * (100 + 2 * 256));
  c.navigation().panByViewDelta({-305, 0});
  // A move that went live shows the selection at the ghost offset.
  MoveTool& move = c.toolAs<SelectTool>()->move();
  c.setLeftMouseDown(true);
  move.pointerDown(c.toolPointer({30, 20}));
  move.holdTimeUp({31, 21});
  ASSERT_TRUE(move.holdArmed());
  move.setDragMoved(true, {0, 40});
  c.renderNow();
  EXPECT_EQ(c.painter().moveSelPictureCount(), 1u);
  EXPECT_EQ(c.painter().moveRestPictureCount(), 2u);
  EXPECT_EQ(pixel(c.presentedFrame(), 30, 60), 0xFFFF0000u);
  c.pointerUp({30, 60});
  EXPECT_EQ(c.painter().moveSelPictureCount(), 0u);
}

}  // namespace skiabridge

namespace skiabridge {

// Pixel preview draws one pixel per unit and stretches it unsmoothed; turning
// it off and on again drops that raster and makes it afresh.
TEST(SceneCanvas, pixel_preview_stretches_unit_pixels_and_is_made_again_after_it_is_dropped) {
  Fixture f;
  WexoSkiaView& c = *f.canvas;
  // Zoom 4 on the circle's left edge, at view x 20: unit pixels start at
  // view x ≡ 0 and y ≡ 2 (mod 4). The left half of the view has no chrome.
  c.setZoom(4, {-200, 0});
  auto blocky = [&] {
    c.renderNow();
    cairo_surface_t* frame = c.presentedFrame();
    bool flat = true, edge = false;
    for (int y = 2; y + 4 <= 100; y += 4) {
      for (int x = 0; x + 4 <= 100; x += 4) {
        const std::uint32_t corner = pixel(frame, x, y);
        edge = edge || (corner != 0xFF0000FFu && corner != 0xFFFFFFFFu);
        for (int j = 0; j < 16; ++j) flat = flat && pixel(frame, x + j % 4, y + j / 4) == corner;
      }
    }
    EXPECT_TRUE(edge) << "the view shows the circle's smoothed edge";
    return flat;
  };
  EXPECT_FALSE(blocky()) << "the normal view draws the edge at the zoom";
  c.options().setPixelPreview(true);
  EXPECT_TRUE(blocky());
  c.options().setPixelPreview(false);
  EXPECT_FALSE(blocky());
  c.options().setPixelPreview(true);
  EXPECT_TRUE(blocky());
}

}  // namespace skiabridge

namespace skiabridge {

namespace {

// A text over a rectangle, a text under one, one grouped, a hidden one and
// one on a locked layer.
constexpr const char* kTextDoc =
    "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 400 200'>"
    "<g id='layer1' data-wexo-layer='1'><title>Layer 1</title>"
    "<rect data-wexo-nid='1' x='0' y='0' width='200' height='100' fill='#00FF00'/>"
    "<text data-wexo-nid='2' x='20' y='60' font-size='40' font-family='sans-serif'>Hello</text>"
    "<text data-wexo-nid='3' x='220' y='60' font-size='40' font-family='sans-serif'>Under</text>"
    "<rect data-wexo-nid='4' x='300' y='0' width='100' height='100' fill='#0000FF'/>"
    "<g data-wexo-nid='5'><text data-wexo-nid='6' x='20' y='160' font-size='40'>Group</text></g>"
    "<text data-wexo-nid='7' x='220' y='160' font-size='40' display='none'>Gone</text></g>"
    "<g id='layer2' data-wexo-layer='1' data-wexo-locked='true'><title>Layer 2</title>"
    "<text data-wexo-nid='8' x='300' y='195' font-size='20'>Lock</text></g></svg>";

struct TextFixture {
  Host host;
  WexoSkiaModel model;
  std::shared_ptr<WexoSkiaView> canvas = WexoSkiaView::create(&host);
  std::vector<std::vector<std::string>> reports;
  TextFixture() {
    model.loadMasterSVG(kTextDoc);
    canvas->onNativeSelectionChanged = [this](const std::vector<std::string>& nids) { reports.push_back(nids); };
    canvas->setMasterModel(&model);
    platform::drain_main_queue();
    canvas->setFitZoom(1);
    canvas->renderNow();
  }
  ~TextFixture() { canvas->setMasterModel(nullptr); }
  // View points of a world point.
  WexoPoint at(double x, double y) const {
    const cairo_matrix_t m = canvas->cameraMatrix();
    const double s = canvas->backingScale();
    return {(m.xx * x + m.xy * y + m.x0) / s, (m.yx * x + m.yy * y + m.y0) / s};
  }
  std::vector<std::string> clickAt(WexoPoint view, bool shift = false, bool alt = false) {
    canvas->pointerDown(view, shift, alt);
    canvas->pointerUp(view, shift, alt);
    return reports.empty() ? std::vector<std::string>{} : reports.back();
  }
};

using Nids = std::vector<std::string>;

}  // namespace

// A plain click inside a text's box picks the text, unless something painted
// later covers that point; the arrow takes the group around it, the direct
// arrow the text itself; hidden texts are never picked.
TEST(SceneCanvas, a_click_on_a_text_selects_it_in_painting_order) {
  TextFixture f;
  WexoSkiaView& c = *f.canvas;
  EXPECT_EQ(f.clickAt(f.at(60, 50)), Nids{"2"}) << "a text over a filled rectangle";
  // Its box is the one it is laid out in: from its x, where the accent edge
  // is drawn, none at the rectangle's own edge.
  const svgscene::Rect box = c.selectionWorldBBox();
  EXPECT_DOUBLE_EQ(box.x0, 20);
  EXPECT_LT(box.x1, 200);
  EXPECT_LT(box.y0, 40);
  EXPECT_GT(box.y1, 55);
  c.renderNow();
  const double s = c.backingScale();
  const WexoPoint edge = f.at(box.x0, (box.y0 + box.y1) / 2);
  bool accent = false;
  for (int dx = -1; dx <= 1; ++dx) {
    accent |= testing::frame_pixel(c.presentedFrame(), static_cast<int>(edge.x * s) + dx,
                                   static_cast<int>(edge.y * s)) == 0xFF4F80FFu;
  }
  EXPECT_TRUE(accent) << "the selection's box around the text";
  EXPECT_EQ(f.clickAt(f.at(180, 90)), Nids{"1"}) << "the rectangle outside the text's box";
  EXPECT_EQ(f.clickAt(f.at(240, 50)), Nids{"3"}) << "a text on the bare page";
  EXPECT_EQ(f.clickAt(f.at(320, 50)), Nids{"4"}) << "the later rectangle covers the text";
  EXPECT_EQ(f.clickAt(f.at(240, 50), true), (Nids{"4", "3"})) << "shift adds the text";
  EXPECT_EQ(f.clickAt(f.at(40, 150)), Nids{"5"}) << "the arrow takes the text's group";
  // Alt-Shift steps down through everything under the point, texts included.
  EXPECT_EQ(f.clickAt(f.at(60, 50)), Nids{"2"});
  // Clear of the selected text's grips.
  EXPECT_EQ(f.clickAt(f.at(48, 45), true, true), Nids{"1"}) << "behind the text, the rectangle";
  EXPECT_EQ(f.clickAt(f.at(60, 50), true, true), Nids{"2"}) << "and round again to the text on top";
  EXPECT_EQ(f.clickAt(f.at(320, 50), true, true), Nids{"4"}) << "from outside the stack, its top";
  EXPECT_EQ(f.clickAt(f.at(320, 50), true, true), Nids{"3"}) << "the covered text is next";
  f.clickAt(f.at(250, 150));
  EXPECT_TRUE(f.reports.back().empty()) << "a hidden text is not picked";
  f.clickAt(f.at(60, 50));
  f.clickAt(f.at(320, 188));
  EXPECT_TRUE(f.reports.back().empty()) << "nor one on a locked layer";
  c.setActiveTool("directselect");
  EXPECT_EQ(f.clickAt(f.at(40, 150)), Nids{"6"}) << "the direct arrow takes the text itself";
}

}  // namespace skiabridge

namespace skiabridge {

// The box's handles say where to grab; while a resize shows itself live in
// the scene the box follows it without them.
TEST(SceneCanvas, a_live_resize_keeps_the_box_and_drops_its_handles) {
  Fixture f;
  WexoSkiaView& c = *f.canvas;
  c.setFitZoom(1);
  c.applySelectionNids({"1"});
  c.renderNow();
  const auto edge = [&c] {
    return pixel(c.presentedFrame(), 9, 20) == 0xFF4F80FFu || pixel(c.presentedFrame(), 10, 20) == 0xFF4F80FFu;
  };
  ASSERT_TRUE(edge());
  EXPECT_EQ(pixel(c.presentedFrame(), 25, 20), 0xFFFFFFFFu) << "the centre handle, filled white";

  ResizeTool& resize = c.toolAs<SelectTool>()->resize();
  c.setLeftMouseDown(true);
  resize.begin(c.toolPointer({40, 30}), "se");
  resize.holdTimeUp({40, 30});
  ASSERT_TRUE(resize.dragIsLive());
  c.renderNow();
  EXPECT_TRUE(edge()) << "the box stays";
  EXPECT_EQ(pixel(c.presentedFrame(), 25, 20), 0xFFFF0000u) << "no centre handle over the rectangle";

  c.pointerUp({40, 30});
  c.renderNow();
  EXPECT_EQ(pixel(c.presentedFrame(), 25, 20), 0xFFFFFFFFu) << "the handles come back with the release";
}

}  // namespace skiabridge

namespace skiabridge {

namespace {

// Puts the process-wide Scale Strokes & Effects setting back when it ends.
struct KeepScaleStrokes {
  bool was = svgscene::scale_strokes();
  ~KeepScaleStrokes() { svgscene::set_scale_strokes(was); }
};

// A lone black-stroked red rect on a 200 × 100 page, nid 1.
std::string stroked_rect(int x, int y, int side, int stroke) {
  return "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 200 100'>"
         "<g id='layer1' data-wexo-layer='1'><title>Layer 1</title><rect data-wexo-nid='1' x='" +
         std::to_string(x) + "' y='" + std::to_string(y) + "' width='" + std::to_string(side) + "' height='" +
         std::to_string(side) + "' fill='#FF0000' stroke='#000000' stroke-width='" + std::to_string(stroke) +
         "'/></g></svg>";
}

// The rect selected at one point a unit, its "e" grip pressed at (from, 50),
// held until the drag is live and dragged to (to, 50).
ResizeTool& held_east_resize(WexoSkiaView& c, double from, double to) {
  c.setFitZoom(1);
  c.applySelectionNids({"1"});
  c.renderNow();
  ResizeTool& resize = c.toolAs<SelectTool>()->resize();
  c.setLeftMouseDown(true);
  resize.begin(c.toolPointer({from, 50}), "e");
  resize.holdTimeUp({from, 50});
  EXPECT_TRUE(resize.dragIsLive());
  resize.pointerDragged(c.toolPointer({to, 50}));
  c.renderNow();
  return resize;
}

}  // namespace

// The box of a live resize is the gesture's: the new outline with the
// strokes' margins as the commit will leave them. When strokes keep their
// width, the scene's preview stretches them, and its box is not the one the
// release gives.
TEST(SceneCanvas, a_live_resize_box_keeps_the_stroke_margins_when_strokes_keep_their_width) {
  KeepScaleStrokes keep;
  svgscene::set_scale_strokes(false);
  Fixture f(stroked_rect(30, 40, 20, 20).c_str());
  WexoSkiaView& c = *f.canvas;
  c.setFitZoom(1);
  c.applySelectionNids({"1"});
  c.renderNow();
  // The accent rows of column x between two rows.
  const auto accent_rows = [&c](int x, int from, int to) {
    std::vector<int> rows;
    for (int y = from; y <= to; ++y)
      if (pixel(c.presentedFrame(), x, y) == 0xFF4F80FFu) rows.push_back(y);
    return rows;
  };
  ASSERT_FALSE(accent_rows(40, 28, 31).empty()) << "the ink box's top, half the stroke above the outline";

  // The right edge from 50 to 110: four times as wide, strokes as they were.
  ResizeTool& resize = held_east_resize(c, 50, 110);
  ASSERT_DOUBLE_EQ(resize.current().sx, 4);
  EXPECT_FALSE(accent_rows(70, 28, 31).empty()) << "the top stays 10 above the outline";
  EXPECT_TRUE(accent_rows(70, 15, 25).empty()) << "not the stretched preview's reach";
  const auto accent_at = [&c](int x, int y) { return pixel(c.presentedFrame(), x, y) == 0xFF4F80FFu; };
  EXPECT_TRUE(accent_at(119, 50) || accent_at(120, 50)) << "the right edge, 10 beyond the outline";
  EXPECT_FALSE(accent_at(129, 50) || accent_at(130, 50));

  c.pointerUp({110, 50});
}

// The live preview of a resize draws what the release leaves: strokes that
// keep their width keep it during the drag too, and strokes that scale grow
// by the factor the release gives them, not by the stretch.
TEST(SceneCanvas, a_live_resize_preview_draws_the_strokes_the_release_leaves) {
  KeepScaleStrokes keep;
  // The runs of dark pixels along row y: the strokes crossed. The fill is
  // left out, and a run goes on across the one-pixel lines of the overlay.
  const auto dark_runs = [](cairo_surface_t* frame, int y) {
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < 200; ++x) {
      const std::uint32_t p = pixel(frame, x, y);
      const bool dark = ((p >> 16) & 0xFF) < 0x40 && ((p >> 8) & 0xFF) < 0x40 && (p & 0xFF) < 0x40;
      if (!dark) continue;
      if (!runs.empty() && x - runs.back().second <= 2) runs.back().second = x + 1;
      else runs.push_back({x, x + 1});
    }
    return runs;
  };
  // The same square as a rect, as path data and as a polygon, each edited
  // by its own rewrite.
  const std::string shapes[] = {
      stroked_rect(30, 30, 40, 10),
      "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 200 100'><g id='layer1'><title>Layer 1</title>"
      "<path data-wexo-nid='1' d='M30 30H70V70H30Z' fill='#FF0000' stroke='#000000' stroke-width='10'/></g></svg>",
      "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 200 100'><g id='layer1'><title>Layer 1</title>"
      "<polygon data-wexo-nid='1' points='30,30 70,30 70,70 30,70' fill='#FF0000' stroke='#000000' "
      "stroke-width='10'/></g></svg>",
  };
  for (const std::string& shape : shapes)
  for (const bool scale_strokes : {false, true}) {
    SCOPED_TRACE(shape);
    SCOPED_TRACE(scale_strokes ? "strokes scale" : "strokes keep their width");
    svgscene::set_scale_strokes(scale_strokes);
    Fixture f(shape.c_str());
    WexoSkiaView& c = *f.canvas;
    // The right edge from 70 to 130: two and a half times as wide, held so the scene previews it.
    const ResizeTool& resize = held_east_resize(c, 70, 130);
    ASSERT_DOUBLE_EQ(resize.current().sx, 2.5);
    // Row 45 crosses the two side strokes clear of the grips and the pivot mark.
    const std::vector<std::pair<int, int>> preview = dark_runs(c.presentedFrame(), 45);
    c.pointerUp({130, 50});
    c.setLeftMouseDown(false);
    ASSERT_EQ(f.model.undoLabel(), "Scale");
    c.renderNow();
    const std::vector<std::pair<int, int>> released = dark_runs(c.presentedFrame(), 45);
    ASSERT_EQ(released.size(), 2u) << "the left and right strokes";
    ASSERT_EQ(preview.size(), released.size());
    for (std::size_t i = 0; i < released.size(); ++i) {
      EXPECT_NEAR(preview[i].first, released[i].first, 1) << "stroke " << i;
      EXPECT_NEAR(preview[i].second, released[i].second, 1) << "stroke " << i;
    }
    if (!scale_strokes) EXPECT_NEAR(released[0].second - released[0].first, 10, 1);
  }
}

}  // namespace skiabridge
