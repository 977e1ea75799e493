// Moving about the canvas of a document window: View ▸ Fit In Window and its
// chord, the wheel with and without Shift, and the page frame that follows
// the document's size through Image Size, Canvas Size, Rotate and undo, and
// the zoom the status row and the title show after such a change.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <cmath>
#include <functional>
#include <optional>
#include <string>

#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/doc-manager/ViewController.h"
#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/doc-manager/WexoDocWindowController.h"
#include "Brenlow/WexoMenuBuilder.h"
#include "Brenlow/models/dialogs/WexoCanvasSizeDialog.h"
#include "Brenlow/models/dialogs/WexoImageSizeDialog.h"
#include "Brenlow/models/window-controller/WexoImageGeometry.h"
#include "Brenlow/models/window-state/SVGBottomPanelVM.h"
#include "Brenlow/views/WexoStatusBarView.h"
#include "Brenlow/tests/qt_test_app.h"
#include "Brenlow/doc-manager/WexoRasterCommandRoads.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "SkiaBridge/raster-facade/image_geometry.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/tests/page_on_drawable.h"
#include "SkiaBridge/widget/WexoSkiaViewWidget.h"
#include "platform/numbers.h"
#include "Brenlow/doc-manager/WexoWindowRoads.h"

namespace brenlow {
namespace {

using namespace std::chrono_literals;
using skiabridge::page_on_drawable;

// Every test gets a fresh 120 by 80 picture, left half red and right half blue, in a shown 640 by
// 480 window. SetUp returns only once the canvas has taken the document, and the tests then act
// through the window, its controller or the model and call settle() before reading results.
// Nothing carries over in the fixture's fields, since gtest builds a new object for each test.
class CanvasNavigation : public ::testing::Test {
 public:
  void SetUp() override {
    ensure_qt_test_application();
    // A menu builder that already exists is used and left alone. One made here belongs to the
    // fixture and is destroyed with it, after TearDown.
    if (!WexoMenuBuilder::current()) builder_ = std::make_unique<WexoMenuBuilder>();
    WexoMenuBuilder::current()->build_main_menu();
    document_ = new Document();
    std::string error;
    // A fatal failure here ends SetUp and gtest skips the test body, but TearDown still runs, so
    // it has to cope with a document that never got a window.
    ASSERT_TRUE(
        document_->doc_gui->raster().ensure_divuz_model().files().newDocumentWithWidth(120, 80, 72, 3, 0, 0, &error))
        << error;
    // The pixels go straight into the layer's planes before this code makes any window, so the
    // paint asks for no redraw of its own.
    paint_quarters();
    document_->makeWindowControllers();
    document_->showWindows();
    window_ = document_->windowController();
    ASSERT_TRUE(window_);
    window_->resize(640, 480);
    QApplication::setActiveWindow(window_);
    // Both conditions are needed before a test may touch the canvas: the editor's data is loaded
    // and the canvas has recognised the raster document. Giving up after five seconds fails the
    // setup instead of hanging.
    ASSERT_TRUE(run_events_until(
        [&] { return controller().document().boot().editor_data_loaded && canvas().isDivuzDocument(); }, 5000ms));
    run_events_for(50ms);
  }
  // Closing may finish only through later events, so the loop runs until the window object is
  // really gone. The wait's result is not asserted: a window that outlives two seconds does not
  // fail the test, and one that was never set counts as gone at once.
  void TearDown() override {
    if (document_) document_->close();
    run_events_until([&] { return window_.isNull(); }, 2000ms);
  }

  // The accessors walk from document_ on each call and keep nothing, so they follow an object that
  // is replaced. None checks for null, which is why they are only for use after SetUp has
  // succeeded.
  WexoDocManager& controller() { return *document_->doc_gui; }
  skiabridge::WexoSkiaViewWidget& widget() { return *controller().document().main_skia_view(); }
  skiabridge::WexoSkiaView& canvas() { return widget().canvas(); }
  skiabridge::RasterSession& model() { return *controller().raster().divuz_model(); }

  // Left half red, right half blue, so a stretched or squeezed picture shows
  // its seam in the wrong place.
  void paint_quarters() {
    photodoc::DivuzDocument& doc = *document_->doc_gui->raster().divuz_model()->divuzDocument();
    // The cast is unchecked: it relies on the new document's active layer being a pixel layer at
    // least as large as the page, since the loops index its rows with page coordinates.
    auto* layer = static_cast<photodoc::PixelLayer*>(doc.layers.find(doc.active_layer));
    for (int y = 0; y < doc.height; ++y) {
      for (int x = 0; x < doc.width; ++x) {
        // Integer half: of 120 columns, 0 to 59 turn red and 60 to 119 blue.
        const bool left = x < doc.width / 2;
        layer->planes[0].row(y)[x] = left ? 255 : 0;
        layer->planes[1].row(y)[x] = 0;
        layer->planes[2].row(y)[x] = left ? 0 : 255;
      }
    }
  }

  // Walks the menu bar one title at a time, matching the stored English title first so that a
  // translated menu still resolves. A title that is not found gives null, as does an empty path.
  // The inner loop does not stop at a match, so of two equal titles the later one wins.
  QAction* menu_item(const QStringList& path) {
    QList<QAction*> actions = window_->menuBar()->actions();
    QAction* found = nullptr;
    for (const QString& title : path) {
      found = nullptr;
      for (QAction* a : actions) {
        if (a->property("wexo_english_title").toString() == title || a->text() == title) found = a;
      }
      if (!found) return nullptr;
      if (found->menu()) {
        // The menu is never popped up here, so its signal is sent by hand: slots that fill or
        // enable items on opening must run before the actions are read.
        emit found->menu()->aboutToShow();
        actions = found->menu()->actions();
      }
    }
    return found;
  }

  void settle() { drain_events_until_quiet(); }

  std::unique_ptr<WexoMenuBuilder> builder_;
  Document* document_ = nullptr;
  // Clears itself when the window is destroyed, which is what TearDown waits for.
  QPointer<WexoDocWindowController> window_;
};

// Both roads to the fit start from a view that is zoomed and panned away, so neither can pass by
// doing nothing.
TEST_F(CanvasNavigation, fit_in_window_from_the_menu_and_from_ctrl_0_fits_the_page_again) {
  struct Case {
    const char* how;
    std::function<void(CanvasNavigation&)> fit;
  };
  const Case cases[] = {
      {"View > Fit In Window",
       [](CanvasNavigation& t) {
         QAction* fit = t.menu_item({"View", "Fit In Window"});
         // A failed assertion leaves only this lambda. The loop goes on, and the checks after it
         // fail as well because the view was never fitted.
         ASSERT_TRUE(fit);
         EXPECT_TRUE(fit->isEnabled());
         fit->trigger();
       }},
      {"Ctrl+0", [](CanvasNavigation& t) { QTest::keyClick(t.window_, Qt::Key_0, Qt::ControlModifier); }},
  };
  for (const Case& c : cases) {
    controller().set_zoom_percent(400);
    canvas().navigation().panByViewDelta({37, -21});
    settle();
    ASSERT_FALSE(canvas().fitHeld()) << c.how;
    c.fit(*this);
    settle();
    EXPECT_TRUE(canvas().fitHeld()) << c.how;
    // zoom() is measured from the fit, so 1 means exactly fitted whatever percentage of the
    // picture's size that is.
    EXPECT_DOUBLE_EQ(canvas().zoom(), 1) << c.how;
    // The array holds left, top, right and bottom in drawable pixels. On a centred page opposite
    // edges add up to the drawable's size: 100 and 540 make 640. Being off by half a pixel changes
    // the sum by 1, hence the tolerance below.
    const auto page = page_on_drawable(canvas(), 120, 80);
    // Centred within the device pixel the picture's pixels are rounded to.
    EXPECT_NEAR(page[0] + page[2], canvas().drawableWidth(), 1) << c.how << ": centred";
    EXPECT_NEAR(page[1] + page[3], canvas().drawableHeight(), 1) << c.how << ": centred";
    // Cut to whole percent so the search does not depend on decimals: " @ 533" is also found in a
    // title that reads 533.3%.
    const std::string percent = std::to_string(static_cast<int>(std::floor(canvas().navigation().zoomPercent())));
    EXPECT_NE(window_->windowTitle().toStdString().find(" @ " + percent), std::string::npos)
        << c.how << ": " << window_->windowTitle().toStdString();
  }
}

// Ctrl+= is Zoom In as Ctrl++ is: "+" needs Shift on most keyboards.
TEST_F(CanvasNavigation, ctrl_plus_and_ctrl_equals_zoom_in) {
  for (Qt::Key key : {Qt::Key_Plus, Qt::Key_Equal}) {
    // Reset for each key, or the second one would start from the 200 the first one reached.
    controller().set_zoom_percent(100);
    settle();
    QTest::keyClick(window_, key, Qt::ControlModifier);
    settle();
    EXPECT_NEAR(controller().view().current_zoom(), 200, 1e-3) << QKeySequence(key).toString().toStdString();
  }
}

// Holding Space turns any tool into the hand for as long as it is held; the
// tool never sees the press.
TEST_F(CanvasNavigation, a_drag_with_space_held_pans_whatever_the_tool) {
  controller().set_zoom_percent(400);
  settle();
  // The marquee is chosen because it leaves evidence: had it received the drag, there would be a
  // selection.
  canvas().setActiveTool("marqueerect");
  widget().setFocus();
  // Sends the three events straight to the widget with the button state Qt itself reports: a move
  // has no button of its own but the left one held, and a release has none held any more.
  const auto drag = [&](QPoint from, QPoint to) {
    QMouseEvent press(QEvent::MouseButtonPress, from, widget().mapToGlobal(from), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&widget(), &press);
    QMouseEvent move(QEvent::MouseMove, to, widget().mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&widget(), &move);
    QMouseEvent release(QEvent::MouseButtonRelease, to, widget().mapToGlobal(to), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(&widget(), &release);
    settle();
  };
  const skiabridge::WexoPoint before = canvas().pan();
  QTest::keyPress(&widget(), Qt::Key_Space);
  // The cursor changes on the key alone, before any mouse event.
  EXPECT_EQ(canvas().canvasCursor(), "openhand");
  drag({200, 200}, {230, 180});
  const skiabridge::WexoPoint panned = canvas().pan();
  // The drag is 30 across and 20 up, about 36 long. Only the distance is checked, with a low
  // bound, not the direction or the exact amount.
  EXPECT_GT(std::hypot(panned.x - before.x, panned.y - before.y), 10) << "the drag moved the view";
  EXPECT_FALSE(model().selection().hasSelection()) << "the marquee never saw the press";
  QTest::keyRelease(&widget(), Qt::Key_Space);
  EXPECT_NE(canvas().canvasCursor(), "openhand");

  // Without Space the same drag is the marquee's again.
  drag({200, 200}, {230, 180});
  // The same points now select and leave the pan alone, which shows that the earlier drag made no
  // selection because of Space and not because it missed the picture.
  EXPECT_EQ(canvas().pan(), panned);
  EXPECT_TRUE(model().selection().hasSelection());
}

// Only the direction of each pan is checked, not its length. Shift turns a vertical turn sideways,
// while a turn that is already sideways stays so.
TEST_F(CanvasNavigation, the_wheel_pans_vertically_and_with_shift_sideways) {
  struct Case {
    Qt::KeyboardModifiers modifiers;
    // In eighths of a degree, as Qt counts: 120 is one notch of a common wheel.
    QPoint angle;
    int sign_x, sign_y;  // which way the pan moves
  };
  const Case cases[] = {
      {Qt::NoModifier, {0, -120}, 0, -1},
      {Qt::NoModifier, {-120, 0}, -1, 0},
      {Qt::ShiftModifier, {0, -120}, -1, 0},
      {Qt::ShiftModifier, {0, 120}, 1, 0},
      {Qt::ShiftModifier, {-120, 0}, -1, 0},
  };
  for (const Case& c : cases) {
    // Read afresh for each case, because the pans add up from one case to the next.
    const skiabridge::WexoPoint before = canvas().pan();
    const double zoom = canvas().zoom();
    const QPointF at(widget().width() / 2.0, widget().height() / 2.0);
    QWheelEvent wheel(at, widget().mapToGlobal(at), QPoint(), c.angle, Qt::NoButton, c.modifiers, Qt::NoScrollPhase,
                      false);
    QApplication::sendEvent(&widget(), &wheel);
    const skiabridge::WexoPoint after = canvas().pan();
    // Changes below 1e-9 count as none, so rounding noise on the still axis does not read as
    // movement.
    const auto sign = [](double v) { return v > 1e-9 ? 1 : v < -1e-9 ? -1 : 0; };
    EXPECT_EQ(sign(after.x - before.x), c.sign_x) << c.modifiers << " " << c.angle.x() << "," << c.angle.y();
    EXPECT_EQ(sign(after.y - before.y), c.sign_y) << c.modifiers << " " << c.angle.x() << "," << c.angle.y();
    EXPECT_DOUBLE_EQ(canvas().zoom(), zoom) << "the wheel pans, it does not zoom";
  }
}

// Whether the grabbed canvas shows the picture exactly on the page: inside
// each corner the picture, just outside the dark grey around the page.
void expect_picture_on_page(skiabridge::WexoSkiaViewWidget& widget, int cols, int rows, const std::string& what) {
  skiabridge::WexoSkiaView& canvas = widget.canvas();
  // Drawn at once, so that the grab cannot show the state before the change.
  canvas.renderNow();
  const QImage shown = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
  const double b = canvas.backingScale();
  const auto page = page_on_drawable(canvas, cols, rows);
  const QRgb around = qRgb(0x28, 0x28, 0x28);
  const double inset = 2, outset = 3;
  for (double fx : {0.0, 1.0}) {
    for (double fy : {0.0, 1.0}) {
      // The page's edges come in drawable pixels and are divided by the backing scale to give
      // widget units: at a scale of 2, an edge at 200 lies at 100.
      const double x = (fx == 0 ? page[0] : page[2]) / b, y = (fy == 0 ? page[1] : page[3]) / b;
      // The probes keep clear of the edge itself, where rounding decides the pixel. With a left
      // edge at 100.7 they fall on 102 inside and 97 outside.
      const int ix = static_cast<int>(fx == 0 ? x + inset : x - inset);
      const int iy = static_cast<int>(fy == 0 ? y + inset : y - inset);
      ASSERT_TRUE(shown.rect().contains(ix, iy)) << what << ": the page lies on the canvas";
      // Asks only that the pixel is not the surrounding grey, so it holds for the picture's
      // colours and for the white that Canvas Size adds.
      EXPECT_NE(shown.pixel(ix, iy), around) << what << ": inside corner " << fx << "," << fy;
      const int ox = static_cast<int>(fx == 0 ? x - outset : x + outset);
      const int oy = static_cast<int>(fy == 0 ? y - outset : y + outset);
      // A fitted page touches the canvas along at least one side, so an outside probe may fall off
      // the grab and is then skipped.
      if (shown.rect().contains(ox, oy)) {
        EXPECT_EQ(shown.pixel(ox, oy), around) << what << ": outside corner " << fx << "," << fy;
      }
    }
  }
}

// Each change runs on a fitted page and on one at 100%, and is checked once after the change and
// once after its undo. A fitted page must stay fitted, the other must keep its percentage.
TEST_F(CanvasNavigation, the_page_follows_size_changes_and_their_undo_at_the_scale_it_had) {
  struct Change {
    const char* name;
    std::function<bool(CanvasNavigation&, std::string*)> run;
    int cols, rows;
  };
  const Change changes[] = {
      {"Image Size", [](CanvasNavigation& t, std::string* e) { return t.model().geometry().resampleToRows(100, 40, 1, 72, e); },
       40, 100},
      {"Canvas Size",
       [](CanvasNavigation& t, std::string* e) { return t.model().geometry().resizeCanvasRows(50, 200, 4, 0xFFFFFF, e); }, 200,
       50},
      {"Rotate 90° CW",
       [](CanvasNavigation& t, std::string*) {
         QAction* rotate = t.menu_item({"Image", "Rotate", "90° CW"});
         // False fails the caller's assertion with the change's name but an empty error text.
         if (!rotate || !rotate->isEnabled()) return false;
         rotate->trigger();
         return true;
       },
       80, 120},
  };
  for (bool fitted : {true, false}) {
    for (const Change& change : changes) {
      const std::string what = std::string(change.name) + (fitted ? " (fitted)" : " (at 100%)");
      if (fitted) {
        controller().zoom_to_fit();
      } else {
        controller().set_zoom_percent(100);
      }
      settle();
      const double scale_before = canvas().navigation().zoomPercent();
      const std::optional<WexoWorkareaScroll> scroll_before =
          controller().palettes().svg_bottom_panel_sui_vm()->svg_workarea_scroll();
      std::string error;
      ASSERT_TRUE(change.run(*this, &error)) << what << ": " << error;
      settle();
      ASSERT_EQ(model().cols(), change.cols) << what;
      ASSERT_EQ(model().rows(), change.rows) << what;
      for (int step = 0; step < 2; ++step) {
        const int cols = step == 0 ? change.cols : 120, rows = step == 0 ? change.rows : 80;
        const std::string now = what + (step == 0 ? "" : ", undone");
        expect_picture_on_page(widget(), cols, rows, now);
        const auto page = page_on_drawable(canvas(), cols, rows);
        if (fitted) {
          // Which side is filled depends on the page's proportions against the canvas's, so either
          // one will do.
          EXPECT_TRUE(std::fabs(page[2] - page[0] - canvas().drawableWidth()) < 1e-6 ||
                      std::fabs(page[3] - page[1] - canvas().drawableHeight()) < 1e-6)
              << now << ": the page fills the canvas along one side";
        } else {
          EXPECT_NEAR(canvas().navigation().zoomPercent(), scale_before, 1e-6)
              << now << ": the picture keeps its scale";
        }
        const std::string percent = platform::format_trimmed(canvas().navigation().zoomPercent(), 1) + "%";
        EXPECT_NE(window_->windowTitle().toStdString().find(" @ " + percent), std::string::npos)
            << now << ": " << window_->windowTitle().toStdString() << " should show " << percent;
        if (step == 1) {
          // The scroll bars measure the page the undo brought back.
          const WexoSize size = controller().palettes().svg_bottom_panel_sui_vm()->svg_canvas_size();
          EXPECT_EQ(size.width, cols) << now;
          EXPECT_EQ(size.height, rows) << now;
          const std::optional<WexoWorkareaScroll> scroll =
              controller().palettes().svg_bottom_panel_sui_vm()->svg_workarea_scroll();
          // Compared only when the panel gave a scroll both before the change and now.
          if (scroll_before && scroll) {
            EXPECT_NEAR(scroll->content_w, scroll_before->content_w, 0.5) << now;
            EXPECT_NEAR(scroll->content_h, scroll_before->content_h, 0.5) << now;
          }
        }
        // The undo comes at the end of the first pass, so the second pass checks its result and
        // the next change starts from 120 by 80 again.
        if (step == 0) {
          controller().raster().divuz_undo();
          settle();
          // The width alone proves the undo, as each of the changes alters it: to 40, 200 and 80.
          ASSERT_EQ(model().cols(), 120) << now;
        }
      }
    }
  }
}

// The changes are not undone, so Canvas Size works on the 1000 by 700 page that Image Size left.
// Both must run with the fit held, since it is the fit that gives the new percentage.
TEST_F(CanvasNavigation, after_image_size_and_canvas_size_the_field_readout_and_title_show_the_new_zoom) {
  WexoStatusBarView* status = ViewController::of(window_)->status_bar;
  ASSERT_TRUE(status);
  // The status button names the zoom only in this mode, and its text is compared below.
  status->setStatusMode(WexoStatusMode::zoom_level);
  struct Change {
    const char* name;
    bool fit_first;  // else the fit the window opened with holds
    std::function<void(WexoImageGeometry&)> apply;
    int cols, rows;
  };
  const Change changes[] = {
      {"Image Size", false,
       [](WexoImageGeometry& g) {
         WexoImageSizeValues values;
         values.cols = 1000;
         values.rows = 700;
         values.dpi = 72;
         g.applyImageSize(values);
       },
       1000, 700},
      {"Canvas Size", true,
       [](WexoImageGeometry& g) {
         WexoCanvasSizeValues values;
         values.cols = 300;
         values.rows = 100;
         values.backgroundRGB = 0xFFFFFF;
         g.applyCanvasSize(values);
       },
       300, 100},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    if (change.fit_first) controller().zoom_to_fit();
    for (int i = 0; i < 3; ++i) settle();
    ASSERT_TRUE(canvas().fitHeld());
    const double before = canvas().navigation().zoomPercent();
    // Goes through the window's own command objects, not straight to the model as the test above
    // does for these two commands.
    change.apply(controller().roads().raster_command_roads().imageGeometry());
    for (int i = 0; i < 3; ++i) settle();
    ASSERT_EQ(model().cols(), change.cols);
    ASSERT_EQ(model().rows(), change.rows);
    // The fit the zoom is measured from moved: a new percentage.
    const double now = canvas().navigation().zoomPercent();
    // Two values more than 1 apart never round to the same whole percent, so a reading left over
    // from before the change cannot pass the checks below.
    ASSERT_GT(std::fabs(now - before), 1);
    // The field and the button round to whole percent while the title keeps a decimal: 53.6 reads
    // 54% in the first two and 53.6% in the title.
    const std::string shown = std::to_string(std::lround(now)) + "%";
    EXPECT_NEAR(controller().palettes().svg_bottom_panel_sui_vm()->svg_zoom(), now, 0.01);
    EXPECT_EQ(status->zoomField()->text().toStdString(), shown);
    EXPECT_EQ(status->statusMenuButton()->text().toStdString(), "Zoom: " + shown);
    const std::string percent = platform::format_trimmed(now, 1) + "%";
    EXPECT_NE(window_->windowTitle().toStdString().find(" @ " + percent), std::string::npos)
        << window_->windowTitle().toStdString() << " should show " << percent;
  }
}

// Pixels copied in another document land centred on the part of the picture
// the canvas shows, not on the grey around the page: a whole canvas pasted
// into a page panned off the view's centre covers it exactly.
TEST_F(CanvasNavigation, a_paste_from_another_document_centres_on_the_visible_picture) {
  // A second model without a window stands for the other document. The whole of its canvas goes to
  // the pasteboard, so the pasted layer has exactly the page's size.
  auto source = skiabridge::WexoDivuzModel::create();
  std::string error;
  ASSERT_TRUE(source->files().newDocumentWithWidth(120, 80, 72, 3, 1, 0x00FF00, &error)) << error;
  ASSERT_TRUE(source->selection().selectRect({0, 0, 120, 80}, 0, 0, false, &error)) << error;
  ASSERT_TRUE(source->selection().copyToPasteboard(false, &error)) << error;
  struct Case {
    const char* name;
    skiabridge::WexoPoint pan;
  };
  const Case cases[] = {{"page centred", {0, 0}}, {"page panned left and up", {-150, -90}}, {"page panned right", {170, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    controller().set_zoom_percent(100);
    canvas().navigation().panByViewDelta(c.pan);
    settle();
    const auto page = page_on_drawable(canvas(), 120, 80);
    // A page partly out of view would have a smaller visible part with another centre, and the
    // bounds expected below would no longer follow.
    ASSERT_GE(page[0], 0);
    ASSERT_LE(page[2], canvas().drawableWidth()) << "the whole page stays in view";
    // Counted in each round, as the layers pasted earlier stay in the document.
    const std::int64_t layers = model().layerCount();
    QAction* paste = menu_item({"Edit", "Paste"});
    ASSERT_TRUE(paste);
    paste->trigger();
    ASSERT_TRUE(run_events_until([&] { return model().layerCount() == layers + 1; }, 3000ms));
    const auto* pasted = static_cast<const photodoc::PixelLayer*>(model().activeLayer());
    ASSERT_TRUE(pasted);
    // The sides run top, left, bottom, right, so 80 is the height and 120 the width, unlike the
    // selection rectangle above, which gives the width first.
    EXPECT_EQ(pasted->bounds, (photodoc::IRect{0, 0, 80, 120}));
  }
}

}  // namespace
}  // namespace brenlow
