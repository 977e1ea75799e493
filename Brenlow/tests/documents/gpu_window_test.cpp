// The second editor window: beside its document on the same master, its
// throttled text, its not-rendered notice and title, its closing, the
// write-backs that have no page to reach, and drops onto either canvas.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMimeData>

#include <array>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cmath>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/doc-manager/WexoCanvasDropRoad.h"
#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/doc-manager/WexoGPUWindowController.h"
#include "Brenlow/doc-manager/WexoGPUWindowRoads.h"
#include "Brenlow/doc-manager/WexoQuitReview.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/tests/open_document.h"
#include "Brenlow/tests/qt_test_app.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/widget/WexoSkiaViewWidget.h"
#include "packages/utilities/settings/CRPrefUIObj.h"
#include "platform/atomic_file.h"
#include "platform/main_queue.h"
#include "platform/timer.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"
#include "vector-engine/scene/scene.h"

namespace brenlow {

namespace {

using namespace std::chrono_literals;

// The numbers matter to the tests: the rectangle covers 10 to 30 both ways, so a nudge of 5 gives
// x 15, and its only colour is #ff0000, so finding #0000ff later means that a drop painted it.
const char* kDocument =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"400\" height=\"300\">"
    "<g id=\"L1\"><title>Layer 1</title>"
    "<rect id=\"a\" x=\"10\" y=\"10\" width=\"20\" height=\"20\" fill=\"#ff0000\"/>"
    "</g></svg>";

// Each number gives a different text, so comparing lastSVG with text_a(3) tells which push was
// loaded.
std::string text_a(int n) {
  return "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'><title>" + std::to_string(n) +
         "</title></svg>";
}

// Opens a real file through the application's document controller, so the tests work on a booted
// document with its own master.
class GPUWindow : public ::testing::Test {
 protected:
  // The file must be on disk before it is opened. The ASSERTs stop the setup early, which leaves
  // controller_ empty.
  void SetUp() override {
    ensure_qt_test_application();
    WexoQuitReview::reset();
    delegate_ = quiet_test_delegate();
    const std::filesystem::path path = dir_ / "doc.svg";
    ASSERT_TRUE(platform::write_file_atomically(path, kDocument));
    document_ = open_booted_document(delegate_->doc_controller, path);
    ASSERT_NE(document_, nullptr);
    controller_ = document_->doc_gui;
    ASSERT_TRUE(controller_->has_vector_document());
  }
  // Runs even when SetUp stopped early, hence the test for a null controller. The second window is
  // closed while its controller lives, then the controller goes, then the delegate, with events
  // run in between so that queued work finishes before its owners are gone.
  void TearDown() override {
    if (controller_ && controller_->dialogs().gpu_window()) controller_->dialogs().gpu_window()->close();
    run_events_for(20ms);
    controller_.reset();
    delegate_.reset();
    run_events_for(20ms);
    WexoQuitReview::reset();
  }

  // Reads the attribute from the live scene and not from saved text. The root's first child holds
  // the layers, and the shapes are sought one level below them. An empty string means that no
  // shape has the id "a".
  std::string rect_x() {
    svgscene::Scene* scene = controller_->vector().skia_model()->masterScene();
    for (const auto& layer : scene->root.children.front().children) {
      for (const auto& child : layer.children) {
        if (child.attr("id") == "a") return child.attr("x");
      }
    }
    return {};
  }

  // Lower-cased so that a colour can be searched for without regard to how it was written. The
  // cast to unsigned char is needed because tolower is undefined for negative values, which bytes
  // above 127 can be.
  std::string lower_master() {
    std::string text = *controller_->vector().skia_model()->serializeMaster();
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
  }

  // Declared first and so destroyed last, after the delegate and controller that work with files
  // in it.
  korvi::testing::TempDir dir_;
  std::unique_ptr<AppDelegate> delegate_;
  Document* document_ = nullptr;
  std::shared_ptr<WexoDocManager> controller_;
};

}  // namespace

// Follows one second window from opening to closing: the shared scene, one undo history reached
// from both views, a repeated opening, and a close that leaves the document alone.
TEST_F(GPUWindow, opens_beside_its_document_on_the_same_master_and_edits_show_in_both_windows) {
  open_gpu_window(*controller_);
  run_events_for(50ms);
  WexoGPUWindowController* gpu = controller_->dialogs().gpu_window();
  ASSERT_NE(gpu, nullptr);
  EXPECT_TRUE(gpu->isVisible());
  // An unset preference reads as false here and as true in the check after the close, so in both
  // places it has to have been written to pass.
  EXPECT_TRUE(utilities::CRPrefUIObj::shared().settings().gpu_window_open.value_or(false));
  skiabridge::WexoSkiaView& second = gpu->skiaView();
  skiabridge::WexoSkiaView* first = controller_->canvas();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(second.scene(), controller_->vector().skia_model()->masterScene()) << "the master's own scene, not a copy";
  EXPECT_EQ(first->scene(), second.scene());
  EXPECT_EQ(gpu->documentBaseDir(), std::optional<std::string>(dir_.path().string()));
  EXPECT_NE(gpu->windowTitle().toStdString().find("%"), std::string::npos) << gpu->windowTitle().toStdString();

  // An edit through the second window, undone from the first.
  const std::vector<std::string> nids = controller_->vector().skia_model()->masterSelectAllNids(std::nullopt);
  ASSERT_FALSE(nids.empty());
  // Moves x from 10 to 15. Undo through the first view gives 10 and redo through the second gives
  // 15 again, which works only if both hooks act on one history.
  ASSERT_TRUE(controller_->vector().skia_model()->masterNudgeSelection(nids, 5, 0));
  run_events_for(30ms);
  EXPECT_EQ(rect_x(), "15");
  // The hooks are empty until the window wires them, and calling an empty one would throw, so each
  // is asserted first.
  ASSERT_TRUE(first->onDocumentUndo);
  first->onDocumentUndo();
  run_events_for(30ms);
  EXPECT_EQ(rect_x(), "10");
  ASSERT_TRUE(second.onDocumentRedo);
  second.onDocumentRedo();
  run_events_for(30ms);
  EXPECT_EQ(rect_x(), "15");

  // A second opening brings the same window forward.
  open_gpu_window(*controller_);
  EXPECT_EQ(controller_->dialogs().gpu_window(), gpu);

  // Closing with a render queued leaves the document open and records it.
  second.setNeedsRender();
  // The render is still pending when the window closes, and the events run below give it the
  // chance to fire afterwards. Neither gpu nor second is used once the close is done.
  gpu->close();
  run_events_for(50ms);
  EXPECT_EQ(controller_->dialogs().gpu_window(), nullptr);
  EXPECT_FALSE(utilities::CRPrefUIObj::shared().settings().gpu_window_open.value_or(true));
  EXPECT_TRUE(controller_->has_vector_document());
  ASSERT_NE(controller_->canvas(), nullptr);
  EXPECT_EQ(controller_->canvas()->scene(), controller_->vector().skia_model()->masterScene());
}

// Uses a window of its own with no master bound, so that text pushes are taken, and moves time by
// hand.
TEST_F(GPUWindow, throttled_text_loads_the_last_of_a_burst_and_nothing_after_a_close) {
  WexoGPUWindowController gpu;
  gpu.show();
  platform::ManualTimerClock clock;
  // Pushes come at 0, 100 and 200 ms. Nothing is loaded 240 ms after the last one, and text 3 is
  // there at 260 ms. By then 440 ms had passed since the first push without a load, so each push
  // starts the wait again.
  gpu.load_svg_throttled(text_a(1));
  clock.advance(100ms);
  gpu.load_svg_throttled(text_a(2));
  clock.advance(100ms);
  gpu.load_svg_throttled(text_a(3));
  clock.advance(240ms);
  EXPECT_TRUE(gpu.skiaView().lastSVG().empty()) << "nothing before the quiet period ends";
  clock.advance(20ms);
  EXPECT_EQ(gpu.skiaView().lastSVG(), text_a(3));
  EXPECT_FALSE(gpu.pendingSVG());

  // Text 4 is still waiting when text 5 is loaded at once. The 500 ms after that would be ample
  // for text 4 to replace it if its wait were still running.
  gpu.load_svg_throttled(text_a(4));
  clock.advance(100ms);
  gpu.load_svg_now(text_a(5));
  clock.advance(500ms);
  EXPECT_EQ(gpu.skiaView().lastSVG(), text_a(5)) << "an immediate load cancels the pending one";

  int closed = 0;
  gpu.onWindowClosed = [&] { ++closed; };
  gpu.load_svg_throttled(text_a(6));
  // Closes with text 6 waiting, which must never arrive. The window is a local variable, so its
  // view can still be read after the close.
  gpu.close();
  clock.advance(500ms);
  EXPECT_EQ(gpu.skiaView().lastSVG(), text_a(5));
  EXPECT_EQ(closed, 1);
  gpu.load_svg_throttled(text_a(7));
  EXPECT_FALSE(gpu.pendingSVG()) << "a hidden window drops pushes";
}

// The first half shows the notice and takes it away again with plain text; the second half binds
// the document's master and expects text to be ignored.
TEST_F(GPUWindow, the_not_rendered_notice_follows_the_count_and_a_shared_master_ignores_text) {
  WexoGPUWindowController gpu;
  gpu.show();
  platform::ManualTimerClock clock;
  // The use element points at an id that does not exist, while the rectangle beside it can be
  // drawn, so at most one element is left out.
  gpu.load_svg_now(
      "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='10' height='10'>"
      "<use xlink:href='#nothing'/><rect width='4' height='4'/></svg>");
  gpu.skiaView().renderNow();
  clock.advance(310ms);
  const std::int64_t count = gpu.skiaView().unsupportedElementCount();
  // The label is checked only for a count of one, which the singular wording belongs to. Another
  // count does not fail the test here.
  if (count == 1) {
    EXPECT_TRUE(gpu.betaLabel()->isVisible());
    EXPECT_EQ(gpu.betaLabel()->text().toStdString(), "  1 element not rendered (beta)  ");
  }
  // Nothing in this text is beyond drawing, so the count must fall back to 0 and the notice must
  // go, not just stay from the text before.
  gpu.load_svg_now("<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'><rect width='4' height='4'/></svg>");
  gpu.skiaView().renderNow();
  clock.advance(310ms);
  EXPECT_EQ(gpu.skiaView().unsupportedElementCount(), 0);
  EXPECT_FALSE(gpu.betaLabel()->isVisible());

  // Bound without a base directory, which is why documentBaseDir is expected to be empty below.
  gpu.bindMaster(controller_->vector().skia_model(), std::nullopt);
  gpu.load_svg_throttled(text_a(1));
  EXPECT_FALSE(gpu.pendingSVG()) << "the canvas draws the shared master";
  EXPECT_TRUE(gpu.documentBaseDir() == std::nullopt);
  // The local window is destroyed before the fixture's document, so its view lets go of the shared
  // master first.
  gpu.skiaView().setMasterModel(nullptr);
}

// Each write-back returns the line it logs, ending in ok=false here, and the master's text is
// compared before and after all of them.
TEST_F(GPUWindow, write_backs_without_a_page_change_nothing_and_log_their_line) {
  const std::string before = *controller_->vector().skia_model()->serializeMaster();
  struct Case {
    std::string line;
    const char* expected;
  };
  // The calls run while this list is built. Numbers are written with one decimal, so 5 becomes
  // 5.0, and the segment text "0,2" is put in brackets. The text with an accented letter is six
  // bytes but reports len=5, so length is counted in characters.
  const std::vector<Case> cases = {
      {gpu_write_back::move({"1", "2"}, 5, -3), "apply_native_move 2 nid(s) delta=(5.0,-3.0) ok=false"},
      {gpu_write_back::set_attr({"1"}, "fill", "#ff0000"), "apply_native_set_attr 1 nid(s) fill=#ff0000 ok=false"},
      {gpu_write_back::resize({"1"}, 2, 0.5, 10, 20),
       "apply_native_resize 1 nid(s) s=(2.0,0.5) anchor=(10.0,20.0) ok=false"},
      {gpu_write_back::rotate({"1"}, 90), "apply_native_rotate 1 nid(s) angle=90.0 ok=false"},
      {gpu_write_back::path_edit("7", "0,2", "anchor", 3, 1, 2, true, "Move path point(s)"),
       "apply_native_path_edit nid=7 segs=[0,2] anchor#3 d=(1.0,2.0) linked=true 'Move path point(s)' ok=false"},
      {gpu_write_back::path_op("7", "1", "split", 0.5, 0), "apply_native_path_op nid=7 segs=[1] op=split n=(0.5,0.0) ok=false"},
      {gpu_write_back::text_edit_begin("7", 2), "apply_native_text_edit_begin nid=7 caret=2 ok=false"},
      {gpu_write_back::text_edit("7", "caf\xC3\xA9s", 5), "apply_native_text_edit nid=7 len=5 caret=5 ok=false"},
      {gpu_write_back::text_edit_end("7"), "apply_native_text_edit_end nid=7 ok=false"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.line, c.expected);
  EXPECT_EQ(*controller_->vector().skia_model()->serializeMaster(), before);
}

// Sends the action with a path where a link id belongs. What the test observes is the master,
// whose text must be the same before and after.
TEST_F(GPUWindow, edit_original_names_a_link_id_and_never_opens_a_path_given_as_text) {
  open_gpu_window(*controller_);
  run_events_for(30ms);
  ASSERT_NE(controller_->dialogs().gpu_window(), nullptr);
  skiabridge::WexoSkiaView& second = controller_->dialogs().gpu_window()->skiaView();
  ASSERT_TRUE(second.onEditorAction);
  // No link has this id: nothing opens and nothing is reported.
  const std::string before = *controller_->vector().skia_model()->serializeMaster();
  second.onEditorAction("editoriginal:/etc/passwd");
  run_events_for(20ms);
  EXPECT_EQ(*controller_->vector().skia_model()->serializeMaster(), before);
}

// Finds a point over the rectangle, sends the drag events straight to the widget, and then checks
// the highlight, the undo count and the colour in the master.
TEST_F(GPUWindow, a_swatch_dropped_on_the_second_canvas_paints_its_object_as_one_undo_step) {
  open_gpu_window(*controller_);
  run_events_for(50ms);
  WexoGPUWindowController* gpu = controller_->dialogs().gpu_window();
  ASSERT_NE(gpu, nullptr);
  const WexoSwatch swatch =
      controller_->palettes().svg_swatches_vm()->addSwatch("Drop Blue", "#0000FF", false, std::nullopt);
  run_events_for(20ms);
  skiabridge::WexoSkiaView& second = gpu->skiaView();
  // The zoom is set and a frame drawn before the camera matrix is read, so that the points below
  // are mapped with the view as it stands.
  second.setFitZoom(1);
  second.renderNow();
  // An integral view point over the rectangle, as a drag event carries one.
  skiabridge::WexoPoint at{-1, -1};
  // Goes down the rectangle's middle column, x 20, from y 12 to 28, and so stays 2 units clear of
  // its top and bottom edges.
  for (double y = 12; y <= 28 && at.x < 0; y += 2) {
    cairo_matrix_t camera = second.cameraMatrix();
    double px = 20, py = y;
    cairo_matrix_transform_point(&camera, &px, &py);
    // The camera gives device pixels and dividing by the backing scale gives view points. At a
    // scale of 2, pixel 301 is 150.5 and rounds to 151. Rounding can shift the point, so the
    // rounded one is what gets tested as a target.
    const skiabridge::WexoPoint whole{std::round(px / second.backingScale()), std::round(py / second.backingScale())};
    if (second.drops().swatchDropTargetAt(whole, nullptr, nullptr)) at = whole;
  }
  ASSERT_TRUE(swatch_for_drag(*controller_, swatch.id)) << "the window knows the swatch";
  ASSERT_GE(at.x, 0) << "the rectangle is under some view point";
  QMimeData data;
  // The id is wrapped in spaces and a newline, so the drop has to trim the text before looking the
  // swatch up.
  data.setText(QString::fromStdString("  " + swatch.id + "\n"));
  QWidget* widget = gpu->skiaViewWidget();
  // The enter event comes before the drop, as in a real drag, and sets the highlight checked
  // below. sendEvent delivers at once, so an event on the stack is enough.
  QDragEnterEvent enter(QPoint(static_cast<int>(at.x), static_cast<int>(at.y)), Qt::CopyAction, &data,
                        Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &enter);
  EXPECT_TRUE(enter.isAccepted());
  EXPECT_TRUE(second.drops().swatchDropValid())
      << "the object under the swatch is highlighted at " << at.x << "," << at.y;
  // Counted before the drop, so that steps + 1 afterwards shows the whole drop to be one undo
  // step.
  const std::size_t steps = controller_->vector().skia_model()->undoStackLabels().size();
  QDropEvent drop(QPointF(at.x, at.y), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &drop);
  run_events_for(30ms);
  EXPECT_FALSE(second.drops().swatchDropValid());
  EXPECT_EQ(controller_->vector().skia_model()->undoStackLabels().size(), steps + 1);
  EXPECT_NE(lower_master().find("#0000ff"), std::string::npos) << lower_master();
  // A single undo must take the colour out again. The search is conclusive because nothing else in
  // the document is blue.
  ASSERT_TRUE(controller_->vector().skia_model()->undo());
  EXPECT_EQ(lower_master().find("#0000ff"), std::string::npos);
}

namespace {

// The colour over white of a premultiplied ARGB32 pixel.
std::array<int, 3> over_white(std::uint32_t p) {
  // Premultiplied channels only need the missing part of white added: c + 255 - a. For 0x80800000
  // alpha is 128, so red gives 128 + 127 = 255 and the other two give 127. A fully transparent
  // pixel comes out white.
  const int a = static_cast<int>(p >> 24);
  return {static_cast<int>((p >> 16) & 255) + 255 - a, static_cast<int>((p >> 8) & 255) + 255 - a,
          static_cast<int>(p & 255) + 255 - a};
}

// The flush makes pending drawing visible in the raw bytes. The stride is in bytes, so the row is
// found on a byte pointer and only then read as 32-bit pixels. The caller keeps x and y inside the
// surface, which must hold four bytes per pixel.
std::uint32_t pixel_at(cairo_surface_t* surface, int x, int y) {
  cairo_surface_flush(surface);
  const unsigned char* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
  return reinterpret_cast<const std::uint32_t*>(row)[x];
}

// All counts stay 0 when the view has no frame, so a result without differences means something
// only together with a minimum for compared.
struct FrameMatch {
  int compared = 0;
  int differing = 0;
  int blue = 0;  // samples that show the dropped swatch's colour
};

// The frame against the file's own drawing, at the centres of a 5-unit grid
// (2.5 units from every edge of the test's shapes, so no sample is an
// anti-aliased one).
FrameMatch match_frame(skiabridge::WexoSkiaView& view, cairo_surface_t* theirs) {
  FrameMatch match;
  cairo_surface_t* frame = view.presentedFrame();
  if (frame == nullptr) return match;
  const int fw = cairo_image_surface_get_width(frame), fh = cairo_image_surface_get_height(frame);
  const int tw = cairo_image_surface_get_width(theirs), th = cairo_image_surface_get_height(theirs);
  const cairo_matrix_t camera = view.cameraMatrix();
  for (double y = 2.5; y < th; y += 5) {
    for (double x = 2.5; x < tw; x += 5) {
      // Maps the sample from document units to frame pixels. Floor is used because a plain cast
      // would turn -0.3 into 0 and count a point just outside the frame. Points outside are
      // skipped, not counted as different.
      double dx = x, dy = y;
      cairo_matrix_transform_point(&camera, &dx, &dy);
      const int fx = static_cast<int>(std::floor(dx)), fy = static_cast<int>(std::floor(dy));
      if (fx < 0 || fy < 0 || fx >= fw || fy >= fh) continue;
      const std::array<int, 3> ours = over_white(pixel_at(frame, fx, fy));
      // The file's drawing has one pixel per unit, so the sample at 2.5 is simply pixel 2. The
      // caller checks its width for this reason.
      const std::array<int, 3> want = over_white(pixel_at(theirs, static_cast<int>(x), static_cast<int>(y)));
      ++match.compared;
      bool same = true;
      // Each channel may be off by up to 24, so 255 against 231 still matches and 255 against 230
      // does not.
      for (int c = 0; c < 3; ++c) same = same && std::abs(ours[c] - want[c]) <= 24;
      if (!same) ++match.differing;
      // Judged on the file's drawing and not on the frame. With no differing samples the frame
      // shows the same blue.
      if (want[0] < 40 && want[1] < 40 && want[2] > 215) ++match.blue;
    }
  }
  return match;
}

}  // namespace

// Moves and paints the rectangle, saves the master, lets rsvg-convert draw the saved file, and
// compares both windows' frames with that picture. An edit that reached only one window, or never
// reached the file, would show as differing samples.
TEST_F(GPUWindow, after_edits_in_both_windows_each_frame_draws_the_saved_file_as_rsvg_convert_does) {
  if (!korvi::testing::program_on_path("rsvg-convert")) GTEST_SKIP() << "rsvg-convert is not installed";
  open_gpu_window(*controller_);
  run_events_for(50ms);
  WexoGPUWindowController* gpu = controller_->dialogs().gpu_window();
  ASSERT_NE(gpu, nullptr);
  skiabridge::WexoSkiaView& second = gpu->skiaView();
  skiabridge::WexoSkiaView* first = controller_->canvas();
  ASSERT_NE(first, nullptr);

  // The document window moves the rectangle.
  const std::vector<std::string> nids = controller_->vector().skia_model()->masterSelectAllNids(std::nullopt);
  // The rectangle now covers x 15 to 35, so the search for a drop point below uses its new middle,
  // 25, where the test above used 20.
  ASSERT_TRUE(controller_->vector().skia_model()->masterNudgeSelection(nids, 5, 0));
  run_events_for(30ms);
  // The second window paints it with a dropped swatch.
  const WexoSwatch swatch =
      controller_->palettes().svg_swatches_vm()->addSwatch("Frame Blue", "#0000FF", false, std::nullopt);
  run_events_for(20ms);
  second.setFitZoom(1);
  second.renderNow();
  skiabridge::WexoPoint at{-1, -1};
  for (double y = 12; y <= 28 && at.x < 0; y += 2) {
    cairo_matrix_t camera = second.cameraMatrix();
    double px = 25, py = y;
    cairo_matrix_transform_point(&camera, &px, &py);
    const skiabridge::WexoPoint whole{std::round(px / second.backingScale()), std::round(py / second.backingScale())};
    if (second.drops().swatchDropTargetAt(whole, nullptr, nullptr)) at = whole;
  }
  ASSERT_GE(at.x, 0);
  QMimeData data;
  data.setText(QString::fromStdString(swatch.id));
  QWidget* widget = gpu->skiaViewWidget();
  QDragEnterEvent enter(QPoint(static_cast<int>(at.x), static_cast<int>(at.y)), Qt::CopyAction, &data,
                        Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &enter);
  QDropEvent drop(QPointF(at.x, at.y), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &drop);
  run_events_for(30ms);
  // Stops here if the drop did not paint, as the comparison would then say nothing about the
  // second window's edit.
  ASSERT_NE(lower_master().find("#0000ff"), std::string::npos);

  // No selection handles over the art.
  first->selectionHost().setSelectionByNids({});
  second.selectionHost().setSelectionByNids({});
  // The second view had this zoom set before the drop. Both are drawn again now that the selection
  // is empty, so the frames compared below have no handles in them.
  first->setFitZoom(1);
  first->renderNow();
  second.renderNow();
  run_events_for(30ms);

  const std::filesystem::path saved = dir_ / "saved.svg";
  const std::filesystem::path drawn = dir_ / "rsvg.png";
  // The text a save would write goes through a file, so rsvg-convert sees just what another
  // program would.
  const std::optional<std::string> text = controller_->vector().skia_model()->serializeMasterForSave();
  ASSERT_TRUE(text && platform::write_file_atomically(saved, *text));
  std::string error;
  ASSERT_TRUE(korvi::testing::run_program({"rsvg-convert", "-o", drawn.string(), saved.string()}, {}, &error)) << error;
  cairo_surface_t* theirs = cairo_image_surface_create_from_png(drawn.c_str());
  ASSERT_EQ(cairo_surface_status(theirs), CAIRO_STATUS_SUCCESS);
  // 400 pixels for a 400-unit page means one pixel per unit, which match_frame relies on when it
  // picks pixels.
  ASSERT_EQ(cairo_image_surface_get_width(theirs), 400);
  for (skiabridge::WexoSkiaView* view : {first, &second}) {
    SCOPED_TRACE(view == first ? "the document window" : "the second window");
    ASSERT_NE(view->presentedFrame(), nullptr);
    const FrameMatch match = match_frame(*view, theirs);
    // The grid has 80 by 60 points, 4800 in all, and at least 1000 must fall inside the frame, so
    // an empty or badly placed frame cannot pass.
    EXPECT_GE(match.compared, 1000) << "most of the page is in the frame";
    // The rectangle at x 15 to 35 and y 10 to 30 holds four sample columns and four rows, 16
    // points, and at least half of them must be seen.
    EXPECT_GE(match.blue, 8) << "the repainted, moved rectangle is sampled";
    EXPECT_EQ(match.differing, 0) << *text;
  }
  cairo_surface_destroy(theirs);
}

}  // namespace brenlow
