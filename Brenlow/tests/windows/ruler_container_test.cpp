// A vector window's canvas in its ruler container: the frames, the rulers
// following the camera and the unit, guides dragged out of a ruler into the
// master (Escape cancels), the corner's origin drag and reset, the click that
// asks for the guide dialog, the units menu and hidden rulers; a raster
// window's rulers, whose click adds a guide through the Guide dialog.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPushButton>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>

#include <cmath>
#include <string>

#include "Brenlow/dialogs/WexoFloatingDialog.h"
#include "Brenlow/dialogs/vector/WexoGuideDialogWidget.h"
#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/doc-manager/ViewController.h"
#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/doc-manager/WexoDocWindowController.h"
#include "Brenlow/WexoMenuBuilder.h"
#include "Brenlow/models/settings/ruler_units.h"
#include "Brenlow/tests/open_document.h"
#include "Brenlow/tests/qt_test_app.h"
#include "Brenlow/views/WexoGPURulerContainerView.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/widget/WexoSkiaViewWidget.h"
#include "packages/utilities/settings/CRPrefUIObj.h"
#include "vector-engine/commands/guides.h"

namespace brenlow {
namespace {

using namespace std::chrono_literals;

// The viewBox has the same size as the drawing, so one user unit is one pixel. The drawing holds a
// single layer and no guide, which makes any guide found later one that the test created.
const char* kDrawing =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"400\" height=\"300\" viewBox=\"0 0 400 300\">"
    "<g id=\"L1\"><title>Layer 1</title><rect x=\"40\" y=\"40\" width=\"120\" height=\"80\" fill=\"#3b82f6\"/></g>"
    "</svg>";

// Opens the drawing in a real window for each test. The document, window and container are held by
// QPointer, which turns null when the object is deleted, so teardown can watch the window go.
class RulerContainer : public ::testing::Test {
 public:
  void SetUp() override {
    ensure_qt_test_application();
    // The settings are shared by the whole process, so they are kept here and put back in
    // TearDown.
    saved_ = utilities::CRPrefUIObj::shared().settings();
    utilities::CRSettings settings = saved_;
    settings.view_rulers = true;
    // With no unit stored the rulers count in pixels; the units menu test relies on this when it
    // expects its first row to be checked.
    settings.ruler_units = std::nullopt;
    utilities::CRPrefUIObj::shared().set_settings(settings);
    // A builder that already exists is reused; otherwise the fixture owns one for the length of
    // the test.
    if (!WexoMenuBuilder::current()) builder_ = std::make_unique<WexoMenuBuilder>();
    WexoMenuBuilder::current()->build_main_menu();
    document_ = new Document();
    std::string error;
    ASSERT_TRUE(document_->readFromData(kDrawing, "ruler.svg", &error)) << error;
    document_->makeWindowControllers();
    document_->showWindows();
    window_ = document_->windowController();
    ASSERT_TRUE(window_);
    window_->resize(640, 480);
    // Loading finishes while events run. The tests need the editor data, a canvas that shows the
    // master and settled swatches before they touch the model or send mouse events.
    ASSERT_TRUE(run_events_until(
        [&] {
          return controller().document().boot().editor_data_loaded && canvas().isSkiaMaster() &&
                 swatches_settled(controller());
        },
        5000ms));
    run_events_for(50ms);
    container_ = ViewController::of(window_)->skia_container;
    ASSERT_TRUE(container_);
  }
  // Googletest runs this even when an assertion in SetUp failed, so the document may still be
  // null. The window is given up to two seconds to go away before the saved settings return, so
  // that it does not react to them while closing.
  void TearDown() override {
    if (document_) document_->close();
    run_events_until([&] { return window_.isNull(); }, 2000ms);
    utilities::CRPrefUIObj::shared().set_settings(saved_);
  }

  WexoDocManager& controller() { return *document_->doc_gui; }
  skiabridge::WexoSkiaView& canvas() { return controller().document().main_skia_view()->canvas(); }
  skiabridge::WexoSkiaModel& model() { return *controller().vector().skia_model(); }
  WexoGPURulerContainerView& container() { return *container_; }

  // Builds events the way Qt reports them: a move names no changed button but lists the held one,
  // and a release names its button with none held. sendEvent delivers directly, so the container's
  // handler has run when this returns.
  void mouse(QEvent::Type type, QPointF at, Qt::MouseButton button = Qt::LeftButton,
             Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, at, container().mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : button, held,
                      modifiers);
    QApplication::sendEvent(&container(), &event);
  }
  // The move to the midpoint comes before the one to the end, so the container sees a drag in
  // progress before the release.
  void drag(QPointF from, QPointF to) {
    mouse(QEvent::MouseButtonPress, from);
    mouse(QEvent::MouseMove, (from + to) / 2);
    mouse(QEvent::MouseMove, to);
    mouse(QEvent::MouseButtonRelease, to);
  }
  // The document point under a container point.
  skiabridge::WexoPoint document_at(QPointF p) {
    // The canvas starts one ruler's width in from the container's left and top edges, so that
    // width comes off first: with 16 px rulers, container point (240, 200) is canvas point (224,
    // 184).
    return canvas().worldFromView({p.x() - WexoGPURulerContainerView::kRuler, p.y() - WexoGPURulerContainerView::kRuler});
  }
  // Walks the guides layer from its end and returns the last child that carries the guide
  // attribute, or null when there is no layer or no such child. The pointer refers into the master
  // scene, so fetch it again after the scene changes.
  const svgscene::Node* last_guide() {
    const svgscene::Node* layer = svgscene::find_guides_layer(*model().masterScene());
    if (!layer) return nullptr;
    for (auto it = layer->children.rbegin(); it != layer->children.rend(); ++it)
      if (!it->attr("data-wexo-guide").empty()) return &*it;
    return nullptr;
  }

  utilities::CRSettings saved_;
  std::unique_ptr<WexoMenuBuilder> builder_;
  QPointer<Document> document_;
  QPointer<WexoDocWindowController> window_;
  QPointer<WexoGPURulerContainerView> container_;
};

TEST_F(RulerContainer, rulers_frame_the_canvas_and_follow_its_camera) {
  const int w = container().width(), h = container().height();
  // The rulers' container sits inside the window's content, beside the
  // scrollbar and above the status row.
  EXPECT_TRUE(window_->centralWidget()->isAncestorOf(&container()));
  // The corner is a 16 px square, each ruler is a 16 px strip beginning where the corner ends, and
  // the canvas takes what remains.
  EXPECT_EQ(container().cornerWidget()->geometry(), QRect(0, 0, 16, 16));
  EXPECT_EQ(container().horizontalRulerWidget()->geometry(), QRect(16, 0, w - 16, 16));
  EXPECT_EQ(container().verticalRulerWidget()->geometry(), QRect(0, 16, 16, h - 16));
  EXPECT_EQ(container().skiaView()->geometry(), QRect(16, 16, w - 16, h - 16));
  // No events are run between the zoom and the checks, so the rulers have to take the new camera
  // at once. The second zoom shows that they follow a change and do not just keep their first
  // values.
  for (double zoom : {1.0, 3.0}) {
    canvas().setZoom(zoom, {25, -10});
    double z = 0, ox = 0, oy = 0;
    ASSERT_TRUE(canvas().rulerZoom(&z, &ox, &oy));
    EXPECT_DOUBLE_EQ(container().horizontalRuler().zoom(), z);
    EXPECT_DOUBLE_EQ(container().horizontalRuler().base(), ox);
    EXPECT_DOUBLE_EQ(container().verticalRuler().base(), oy);
  }
  controller().view().set_ruler_origin(10, 20);
  double z = 0, ox = 0, oy = 0;
  ASSERT_TRUE(canvas().rulerZoom(&z, &ox, &oy));
  // The ruler origin is in document units, so it is scaled by the zoom before it shifts the base:
  // at a zoom of 3, an origin of 10 moves the horizontal base by 30 px.
  EXPECT_DOUBLE_EQ(container().horizontalRuler().base(), ox + 10 * z);
  EXPECT_DOUBLE_EQ(container().verticalRuler().base(), oy + 20 * z);
}

TEST_F(RulerContainer, a_guide_dragged_out_of_a_ruler_is_one_undo_step_and_escape_cancels_it) {
  const std::string before = *model().serializeMaster();
  const QPointF release(240, 200);
  // The press at y 8 lies inside the 16 px horizontal ruler, so the guide is horizontal and takes
  // its position from the document y under the release point.
  drag({240, 8}, release);
  ASSERT_TRUE(run_events_until([&] { return last_guide() != nullptr; }, 2000ms));
  const svgscene::Node* guide = last_guide();
  EXPECT_EQ(guide->attr("data-wexo-guide"), "h");
  const auto info = svgscene::guide_info(*model().masterScene(), guide->id);
  EXPECT_NEAR(info->position, document_at(release).y, 1e-6);
  EXPECT_FALSE(container().ghost().active());
  EXPECT_FALSE(container().dragKind());

  // Escape during the drag: the ghost goes, the release makes nothing, and
  // Escape afterwards is not caught.
  const std::size_t steps = model().masterScene()->history.size();
  mouse(QEvent::MouseButtonPress, {8, 100});
  mouse(QEvent::MouseMove, {200, 100});
  EXPECT_TRUE(container().ghost().active());
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  // Escape goes to the window and not to the container, so the cancel has to work wherever the key
  // arrives in the window.
  QApplication::sendEvent(window_, &escape);
  EXPECT_FALSE(container().ghost().active());
  mouse(QEvent::MouseButtonRelease, {200, 100});
  // The first guide needed events to run before it appeared, so they run here too; otherwise a
  // guide created late would be missed by the history count.
  run_events_for(50ms);
  EXPECT_EQ(model().masterScene()->history.size(), steps);

  // One undo has to restore the exact text from before the drag, so everything that came with the
  // guide belongs to a single step. It also shows that the cancelled drag left no step on top.
  ASSERT_TRUE(model().undo());
  EXPECT_EQ(*model().serializeMaster(), before);
}

TEST_F(RulerContainer, the_corner_moves_and_resets_the_ruler_origin) {
  const QPointF release(160, 140);
  drag({8, 8}, release);
  run_events_for(20ms);
  // The new origin is the document point under the release: container (160, 140) lies at canvas
  // (144, 124) before the camera is applied.
  const skiabridge::WexoPoint expected = document_at(release);
  EXPECT_NEAR(container().rulerOriginX(), expected.x, 1e-9);
  EXPECT_NEAR(container().rulerOriginY(), expected.y, 1e-9);
  EXPECT_EQ(model().undoLabel(), "Ruler Origin");
  // A small movement is no drag.
  drag({8, 8}, {10, 10});
  // Had the 2 px movement counted, the origin would now be the document point under container (10,
  // 10), which is outside the canvas at (-6, -6).
  EXPECT_NEAR(container().rulerOriginX(), expected.x, 1e-9);
  QTest::mouseDClick(&container(), Qt::LeftButton, Qt::NoModifier, QPoint(8, 8));
  run_events_for(20ms);
  EXPECT_EQ(container().rulerOriginX(), 0);
  EXPECT_EQ(container().rulerOriginY(), 0);
  // The double click has to reset the master's stored origin as well as the one the container
  // shows.
  EXPECT_EQ(model().masterRulerOrigin(), (std::pair<double, double>{0, 0}));
}

TEST_F(RulerContainer, a_click_asks_for_the_guide_dialog_at_the_canvas_centre) {
  std::string id;
  // The expected value is at least 0, so -1 can only mean that the callback did not run.
  double value = -1;
  // Replacing the callback records the request, so the test can read the id and value directly.
  container().onGuideDialog = [&](const std::string& i, double v) {
    id = i;
    value = v;
  };
  mouse(QEvent::MouseButtonPress, {8, 200});
  // The release is one pixel away from the press on each axis and still counts as a click.
  mouse(QEvent::MouseButtonRelease, {9, 201});
  EXPECT_EQ(id, "guide:new-v");
  const QRect canvas_frame = container().skiaView()->geometry();
  // QRect::center() gives a whole pixel, and the added half moves to that pixel's middle. With a
  // left edge of 16 and a width of 101, the centre is 66 and the exact middle is 66.5.
  const double centre_x = document_at(QPointF(canvas_frame.center()) + QPointF(0.5, 0.5)).x;
  // The proposed position is a whole document unit and is held at 0 when the canvas centre lies
  // left of the document's origin.
  EXPECT_EQ(value, std::max(0.0, std::round(centre_x)));
  EXPECT_FALSE(last_guide());
}

TEST_F(RulerContainer, the_units_menu_sets_the_ruler_unit) {
  // The press alone opens the menu, and it does so without blocking, so the test can go on to read
  // its rows.
  mouse(QEvent::MouseButtonPress, {200, 8}, Qt::RightButton);
  QMenu* menu = container().unitsMenu();
  ASSERT_TRUE(menu);
  const QList<QAction*> rows = menu->actions();
  ASSERT_EQ(rows.size(), 7);
  EXPECT_EQ(rows[0]->text(), "Pixels");
  EXPECT_TRUE(rows[0]->isChecked());
  // The fourth row is millimetres. The setting changes as soon as the row is triggered, while the
  // ruler picks it up once events run, hence the wait below.
  rows[3]->trigger();
  EXPECT_EQ(utilities::CRPrefUIObj::shared().settings().ruler_units, "mm");
  ASSERT_TRUE(run_events_until([&] { return container().horizontalRuler().unitScale() != 1; }, 2000ms));
  // At 72 units to the inch and 25.4 mm to the inch, one millimetre is about 2.835 units.
  EXPECT_DOUBLE_EQ(container().horizontalRuler().unitScale(), 72 / 25.4);
  menu->close();
}

TEST_F(RulerContainer, hidden_rulers_leave_the_container_to_the_canvas) {
  utilities::CRSettings settings = utilities::CRPrefUIObj::shared().settings();
  settings.view_rulers = false;
  utilities::CRPrefUIObj::shared().set_settings(settings);
  ASSERT_TRUE(run_events_until([&] { return !container().rulersVisible(); }, 2000ms));
  EXPECT_EQ(container().skiaView()->geometry(), QRect(0, 0, container().width(), container().height()));
  EXPECT_FALSE(container().horizontalRulerWidget()->isVisible());
  // With visible rulers this point is in the corner and would begin an origin drag; now it belongs
  // to the canvas, so no drag may start.
  mouse(QEvent::MouseButtonPress, {8, 8});
  EXPECT_FALSE(container().dragKind());
  mouse(QEvent::MouseButtonRelease, {8, 8});
}

TEST(RasterRulers, a_raster_window_shows_rulers_and_a_click_adds_a_guide_through_the_dialog) {
  ensure_qt_test_application();
  // This test does not use the fixture, which opens a vector drawing, so it saves the settings
  // itself and puts them back at the end.
  const utilities::CRSettings saved = utilities::CRPrefUIObj::shared().settings();
  utilities::CRSettings settings = saved;
  settings.view_rulers = true;
  utilities::CRPrefUIObj::shared().set_settings(settings);
  // The picture is encoded to PNG in memory, so the document opens from bytes and the test needs
  // no file on disk.
  QImage picture(60, 40, QImage::Format_RGB32);
  picture.fill(Qt::white);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(picture.save(&buffer, "PNG"));
  QPointer<Document> document = new Document();
  std::string error;
  ASSERT_TRUE(document->readFromData(png.toStdString(), "ruler.png", &error)) << error;
  document->makeWindowControllers();
  document->showWindows();
  QPointer<WexoDocWindowController> window = document->windowController();
  ASSERT_TRUE(window);
  window->resize(640, 480);
  WexoDocManager& controller = *document->doc_gui;
  // The raster document arrives while events run, and the rulers become visible separately, so
  // each has its own wait before the click.
  ASSERT_TRUE(run_events_until([&] { return controller.has_raster_document(); }, 5000ms));
  QPointer<WexoGPURulerContainerView> container = ViewController::of(window)->skia_container;
  ASSERT_TRUE(container);
  ASSERT_TRUE(run_events_until([&] { return container->rulersVisible(); }, 2000ms));
  EXPECT_TRUE(container->horizontalRulerWidget()->isVisible());

  // A click on the vertical ruler asks for a vertical guide.
  for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    const QPointF at(8, 200);
    QMouseEvent event(type, at, container->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(container, &event);
  }
  ASSERT_TRUE(run_events_until([&] { return controller.dialogs().aux_dialog() != nullptr; }, 2000ms));
  WexoGuideDialogWidget* dialog = nullptr;
  // The dialog's content sits somewhere below its window, so every child widget is tried by type.
  for (QWidget* child : controller.dialogs().aux_dialog()->window()->findChildren<QWidget*>()) {
    if (auto* found = dynamic_cast<WexoGuideDialogWidget*>(child)) dialog = found;
  }
  ASSERT_NE(dialog, nullptr);
  // A vertical guide is placed by its x position, so this label shows that the clicked ruler's
  // direction reached the dialog.
  EXPECT_EQ(dialog->model().axisLabel(), "X");
  // OK is pressed with the value the dialog opened with, so the proposed position has to be
  // acceptable as it stands.
  dialog->findChild<QPushButton*>("wexo.vector.ok")->click();
  run_events_for(50ms);
  // The undo label comes from the raster document's own model, which shows that the guide was
  // created there as an undoable step.
  EXPECT_EQ(controller.raster().divuz_model()->undoLabel(), "Create Guide");

  document->close();
  // As in the fixture, the window should be gone before the old settings return.
  run_events_until([&] { return window.isNull(); }, 2000ms);
  utilities::CRPrefUIObj::shared().set_settings(saved);
}

// A plain QMainWindow has no window controller behind it, so setting up the canvas has to leave
// both views null and the window without a central widget. The view controller can still be found
// from its window.
TEST(ViewControllerSetup, without_a_window_controller_nothing_is_built) {
  ensure_qt_test_application();
  QMainWindow window;
  auto* content = new ViewController(&window);
  content->setupNativeCanvas();
  EXPECT_FALSE(content->skia_view);
  EXPECT_FALSE(content->skia_container);
  EXPECT_EQ(window.centralWidget(), nullptr);
  EXPECT_EQ(ViewController::of(&window), content);
}

}  // namespace
}  // namespace brenlow
