// What a vector window does with its canvas's requests and named commands:
// the Guide dialog moves or makes guides in the application's unit from the
// ruler origin, the shape size dialog of an Alt-click makes the shape, the
// canvas's editor actions run the window's rows, the pointer and drag
// readouts reach the Info panel's model, the notices of an edit in place
// keep the shared text state, a refused Text Pencil stroke is logged, and
// the named command table runs its rows and refuses the names it does not
// know.
#include <gtest/gtest.h>

#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Brenlow/WexoMenuBuilder.h"
#include "Brenlow/dialogs/WexoFloatingDialog.h"
#include "Brenlow/dialogs/vector/WexoGuideDialogWidget.h"
#include "Brenlow/dialogs/vector/WexoShapeDialogWidget.h"
#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/doc-manager/WexoCanvasDropRoad.h"
#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/doc-manager/WexoQuitReview.h"
#include "Brenlow/models/dialogs/WexoShapeDialogModel.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/models/palettes/WexoTextEditState.h"
#include "Brenlow/models/tools/wexo_tool.h"
#include "Brenlow/models/window-state/SVGInfoPanelVM.h"
#include "Brenlow/tests/open_document.h"
#include "Brenlow/tests/qt_test_app.h"
#include "Brenlow/windowing/palette_host.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/canvas-tools/text_pencil_settings.h"
#include "SkiaBridge/values/WexoGestureRecord.h"
#include "packages/utilities/settings/CRSettings.h"
#include "packages/utilities/tests/log_capture.h"
#include "platform/atomic_file.h"
#include "testing/temp_dir.h"
#include "vector-engine/commands/guides.h"
#include "vector-engine/geometry/element_references.h"
#include "vector-engine/scene/scene.h"

namespace brenlow {

namespace {

using namespace std::chrono_literals;

// The starting drawing that the tests' numbers rest on: one vertical guide "gv" at x = 100 and a
// layer with two rectangles. The layer has two names in use here: SetUp makes it current by its
// title "Layer 1", while element_count finds it by its id "L1". The guide line's y2 of 100300 is
// the page height 300 plus the same 100000 it starts above the page.
const char* kDocument =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"400\" height=\"300\">"
    "<g id=\"wexo_guides_layer\" data-wexo-guides-layer=\"1\">"
    "<line id=\"gv\" data-wexo-guide=\"v\" x1=\"100\" y1=\"-100000\" x2=\"100\" y2=\"100300\"/>"
    "</g>"
    "<g id=\"L1\"><title>Layer 1</title>"
    "<rect id=\"a\" x=\"10\" y=\"10\" width=\"20\" height=\"20\" fill=\"#ff0000\"/>"
    "<rect id=\"b\" x=\"50\" y=\"10\" width=\"20\" height=\"20\" fill=\"#00ff00\"/>"
    "</g></svg>";

// Each test gets its own window on its own copy of the drawing. SetUp boots it from a file, the
// helpers read the scene behind it by SVG id, and TearDown takes the window down before the
// application object.
class VectorCanvasHandlers : public ::testing::Test {
 protected:
  // The ASSERT lines leave SetUp at the first failure; gtest then skips the test body but still
  // runs TearDown, which therefore has to cope with a controller_ that was not set yet.
  void SetUp() override {
    ensure_qt_test_application();
    WexoQuitReview::reset();
    // The shape dialog keeps its last values between uses, beyond a single window. Without this a
    // size typed in one test would be the starting size in the next.
    WexoShapeDialogModel::forgetKeptValues();
    delegate_ = quiet_test_delegate();
    const std::filesystem::path path = dir_ / "guides.svg";
    ASSERT_TRUE(platform::write_file_atomically(path, kDocument));
    document_ = open_booted_document(delegate_->doc_controller, path);
    ASSERT_NE(document_, nullptr);
    controller_ = document_->doc_gui;
    // master() and scene() dereference what they get without a check, so this must hold before the
    // next line or any helper uses them.
    ASSERT_TRUE(controller_->has_vector_document());
    ASSERT_TRUE(master().masterSetCurrentLayer("Layer 1"));
    // The lambda reads units_ at the moment it is called, not when it is set, so a test may change
    // units_ after SetUp. It holds a bare pointer to the fixture, which outlives controller_
    // because TearDown resets that first.
    controller_->view().set_settings_source([this] {
      utilities::CRSettings settings;
      settings.units = units_;
      return settings;
    });
    WexoPaletteHost::shared().setActiveDoc(controller_);
  }

  // The order matters: the dialog is closed while its window is still there, then the window's
  // reference goes, then the application object, and finally the event loop turns so that work
  // queued by the closing is done before the shared records are cleared.
  void TearDown() override {
    // The controller is null when SetUp stopped early, for instance when the file could not be
    // written.
    if (controller_) controller_->dialogs().close_aux_dialog();
    controller_.reset();
    delegate_.reset();
    run_events_for(20ms);
    WexoQuitReview::reset();
    // Cleared again after the last events, so that values a test typed into the shape dialog do
    // not reach tests outside this fixture either.
    WexoShapeDialogModel::forgetKeptValues();
  }

  skiabridge::WexoSkiaModel& master() { return *controller_->vector().skia_model(); }
  svgscene::Scene& scene() { return *master().masterScene(); }

  // Takes the id written in the SVG and looks up the scene's own numeric node id for it, which is
  // what guide_info asks for. The result is empty both when no element has the id and when the
  // element is not a guide.
  std::optional<double> guide_position(const char* id) {
    const svgscene::Node* node = svgscene::find_element_by_id(scene().root, id);
    if (!node) return std::nullopt;
    std::optional<svgscene::GuideInfo> info = svgscene::guide_info(scene(), node->id);
    return info ? std::optional<double>(info->position) : std::nullopt;
  }

  // Positions come in the order of the layer's children, so a comparison with a vector checks
  // order and count as well as values. Children that are not guides are passed over, and a drawing
  // without a guides layer gives an empty list.
  std::vector<double> guides(const char* orientation) {
    std::vector<double> out;
    const svgscene::Node* layer = svgscene::find_guides_layer(scene());
    if (!layer) return out;
    for (const auto& child : layer->children) {
      std::optional<svgscene::GuideInfo> info = svgscene::guide_info(scene(), child.id);
      if (info && info->orientation == orientation) out.push_back(info->position);
    }
    return out;
  }

  // Returns the first widget of the type inside the auxiliary dialog, or null when no dialog is
  // open or the open one holds another kind of view. Tests use that null to show that a dialog was
  // not replaced. The pointer is good for as long as that dialog is; after OK or Cancel the view
  // must be looked up again.
  template <typename View>
  View* open_dialog_view() {
    if (!controller_->dialogs().aux_dialog() || !controller_->dialogs().aux_dialog()->window()) return nullptr;
    // The views have no meta-object of their own: find them by their C++ type.
    for (QWidget* child : controller_->dialogs().aux_dialog()->window()->findChildren<QWidget*>()) {
      if (auto* view = dynamic_cast<View*>(child)) return view;
    }
    return nullptr;
  }

  // Finds the button by object name, not by its caption. The function returns void because ASSERT
  // needs that, and a failed ASSERT leaves this helper alone: the calling test runs on.
  static void press(QWidget* view, const char* button) {
    auto* found = view ? view->findChild<QPushButton*>(button) : nullptr;
    ASSERT_NE(found, nullptr) << button;
    found->click();
  }

  // The elements of the drawing layer.
  std::size_t element_count() {
    const svgscene::Node* layer = svgscene::find_element_by_id(scene().root, "L1");
    if (!layer) return 0;
    std::size_t count = 0;
    // Each comparison adds 0 or 1. The title is an element too, so it is left out by name: the
    // starting drawing counts 2, not 3. Children of a group are not entered, so grouping two
    // shapes lowers the count by one.
    for (const auto& child : layer->children) count += child.type == svgscene::NodeType::element && child.tag != "title";
    return count;
  }

  // Replaces the selection in the scene directly, without a command, so it adds no undo step. An
  // id that is not in the drawing is skipped silently, which leaves a smaller selection than the
  // test asked for.
  void select(std::initializer_list<const char*> ids) {
    std::vector<std::uint64_t> nodes;
    for (const char* id : ids) {
      if (const svgscene::Node* node = svgscene::find_element_by_id(scene().root, id)) nodes.push_back(node->id);
    }
    scene().selection = nodes;
  }

  // Declared first and so destroyed last: the folder is still there while the members below it are
  // taken down.
  korvi::testing::TempDir dir_;
  std::unique_ptr<AppDelegate> delegate_;
  // A plain pointer that the fixture does not delete. It is not to be used once TearDown has reset
  // delegate_.
  Document* document_ = nullptr;
  std::shared_ptr<WexoDocManager> controller_;
  // The unit the window's settings source hands out; a test sets it before it opens a dialog.
  std::string units_ = "pt";
};

// Follows one value both ways through the dialog: document points to millimetres from the origin
// for display, and back to document points on OK.
TEST_F(VectorCanvasHandlers, guide_dialog_shows_millimetres_from_the_origin_and_moves_the_guide_back) {
  units_ = "mm";
  controller_->view().set_ruler_origin(28, 0);
  // The sums below all take the origin as 28, so the test stops here if it was not taken over.
  ASSERT_EQ(controller_->view().ruler_origin().x, 28);
  // A guide at 100 points with the origin at 28: 72 points, 25.4 mm.
  controller_->view().open_shape_or_guide_dialog("guide:v:gv", 100, 0);
  auto* view = open_dialog_view<WexoGuideDialogWidget>();
  ASSERT_NE(view, nullptr);
  EXPECT_NEAR(view->model().displayValue(), 25.4, 1e-9);
  EXPECT_EQ(view->field()->text().toStdString(), "25.4") << "millimetres with up to two decimals";
  EXPECT_EQ(view->model().axisLabel(), "X");
  // 30 mm is 30 * 72 / 25.4 = 85.04 points; with the origin's 28 added that is 113.04, which the
  // guide keeps as 113.
  view->field()->setText("30");
  press(view, "wexo.vector.ok");
  run_events_for(50ms);
  EXPECT_FALSE(controller_->dialogs().aux_dialog()) << "OK closes the dialog";
  // 30 mm from the origin, rounded to the whole unit the guide keeps.
  EXPECT_EQ(guide_position("gv"), std::round(30 * 72 / 25.4 + 28));
  EXPECT_EQ(master().undoCursor(), 2) << "the origin, then the move";
}

// The request string carries the whole case: "new-" and an axis makes a guide, an axis and an id
// edits one, and anything else must leave the window without a dialog.
TEST_F(VectorCanvasHandlers, new_guides_go_on_their_axis_and_odd_kinds_open_nothing) {
  // A horizontal guide is placed by its y, hence the "Y" label. The 40 is where the request puts
  // it; the value typed over it is the one that counts.
  controller_->view().open_shape_or_guide_dialog("guide:new-h", 40, 0);
  auto* view = open_dialog_view<WexoGuideDialogWidget>();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->model().axisLabel(), "Y");
  view->field()->setText("60");
  press(view, "wexo.vector.ok");
  run_events_for(50ms);
  // With units_ still "pt" and no ruler origin set, the typed 60 is the position itself. The list
  // also shows that one guide was made and not two.
  EXPECT_EQ(guides("h"), std::vector<double>{60});

  // In turn: no axis at all, an existing guide's axis without an id, and a new guide on an axis
  // that does not exist.
  for (const char* kind : {"guide:", "guide:v", "guide:new-x"}) {
    controller_->view().open_shape_or_guide_dialog(kind, 10, 0);
    EXPECT_FALSE(controller_->dialogs().aux_dialog()) << kind;
  }
  // An id holding a colon is still one id; Cancel changes nothing.
  controller_->view().open_shape_or_guide_dialog("guide:v:g:1", 10, 0);
  view = open_dialog_view<WexoGuideDialogWidget>();
  ASSERT_NE(view, nullptr);
  press(view, "wexo.vector.cancel");
  run_events_for(20ms);
  EXPECT_FALSE(controller_->dialogs().aux_dialog());
  EXPECT_EQ(guide_position("gv"), 100);
}

// The last argument of the request is the state of the Alt key. The test makes three requests with
// it held, and each dialog's outcome is measured against the element count at the start.
TEST_F(VectorCanvasHandlers, shape_dialog_needs_alt_and_makes_the_shape_its_corner_asks_for) {
  const std::size_t before = element_count();
  controller_->view().open_shape_or_guide_dialog("rect", 200, 100, false);
  EXPECT_FALSE(controller_->dialogs().aux_dialog()) << "a plain click opens nothing";

  controller_->view().open_shape_or_guide_dialog("rect", 200, 100, true);
  auto* view = open_dialog_view<WexoShapeDialogWidget>();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->lengthField("Corner Radius:")->text().toStdString(), "0");
  // A Guide request while it is open only brings it to the front.
  controller_->view().open_shape_or_guide_dialog("guide:new-v", 10, 0);
  // The search goes by type, so null here means that the open dialog is still the shape dialog and
  // the guide view was not put in its place.
  EXPECT_EQ(open_dialog_view<WexoGuideDialogWidget>(), nullptr);
  view->lengthField("Width:")->setText("40");
  view->lengthField("Height:")->setText("30");
  press(view, "wexo.vector.ok");
  run_events_for(50ms);
  ASSERT_EQ(element_count(), before + 1);
  // A new shape becomes the selection, so it is found through that: selection nids to node ids to
  // the node. The at(0) throws on an empty selection where an index would read past the end.
  const svgscene::Node* made = scene().find(master().masterNodeIdsForNids(master().masterSelectionNids()).at(0));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->tag, "rect");
  EXPECT_EQ(made->num_attr("width", 0), 40);
  // A corner of 0 leaves no rx value on the element, so the plain rectangle is told apart from the
  // rounded one made next.
  EXPECT_EQ(made->attr("rx"), "");

  controller_->view().open_shape_or_guide_dialog("rect", 250, 150, true);
  // The first dialog closed on OK, so the old pointer must not be used any more and the new view
  // is looked up.
  view = open_dialog_view<WexoShapeDialogWidget>();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->lengthField("Width:")->text().toStdString(), "40") << "the last size is kept";
  view->lengthField("Corner Radius:")->setText("4");
  press(view, "wexo.vector.ok");
  run_events_for(50ms);
  ASSERT_EQ(element_count(), before + 2);
  made = scene().find(master().masterNodeIdsForNids(master().masterSelectionNids()).at(0));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->num_attr("rx", 0), 4) << "a corner makes a rounded rectangle";

  // No height: OK is Cancel, nothing made.
  controller_->view().open_shape_or_guide_dialog("ellipse", 20, 20, true);
  view = open_dialog_view<WexoShapeDialogWidget>();
  ASSERT_NE(view, nullptr);
  view->lengthField("Height:")->setText("0");
  press(view, "wexo.vector.ok");
  run_events_for(50ms);
  EXPECT_FALSE(controller_->dialogs().aux_dialog());
  // Still the two rectangles from above; the ellipse without a height added nothing.
  EXPECT_EQ(element_count(), before + 2);
}

// Goes through refusals first, while the undo stack is empty, so that one check of the cursor
// proves that none of them changed the drawing.
TEST_F(VectorCanvasHandlers, named_commands_run_their_rows_and_refuse_unknown_names) {
  WexoMenuBuilder builder;
  select({"a", "b"});
  const std::size_t before = element_count();

  struct Case {
    const char* name;
    bool handled;
  };
  // "tool_group" is a known name further down, so the first row shows that the prefix is taken off
  // once and not twice. The two opacity rows have no number to read, one because it is missing and
  // one because letters stand in its place.
  const Case refused[] = {{"tool_tool_group", false}, {"opacity_", false}, {"tool_opacity_ab", false},
                          {"nonsense", false},        {"", false}};
  for (const Case& c : refused) EXPECT_EQ(controller_->perform_native_command(c.name), c.handled) << c.name;
  EXPECT_EQ(master().undoCursor(), 0);

  // The number after the last underscore is a percentage: 50 becomes an opacity of 0.5 on the
  // selected shapes, and both shapes change in one undo step.
  EXPECT_TRUE(controller_->perform_native_command("tool_opacity_50"));
  run_events_for(50ms);
  EXPECT_EQ(master().undoCursor(), 1);
  const svgscene::Node* a = svgscene::find_element_by_id(scene().root, "a");
  ASSERT_NE(a, nullptr);
  EXPECT_DOUBLE_EQ(a->num_attr("opacity", 1), 0.5);

  EXPECT_TRUE(controller_->perform_native_command("tool_group"));
  run_events_for(50ms);
  EXPECT_EQ(element_count(), before - 1) << "the two shapes are one group";
  EXPECT_TRUE(controller_->perform_native_command("undo"));
  run_events_for(50ms);
  EXPECT_EQ(element_count(), before);

  // The count goes from 2 to 4, since both shapes are selected again after the undo. It is read
  // once before the event loop turns and once after, which pins down that the work is deferred.
  EXPECT_TRUE(controller_->perform_native_command("tool_clone"));
  EXPECT_EQ(element_count(), before) << "clone runs on a later turn";
  run_events_for(50ms);
  EXPECT_EQ(element_count(), before * 2);

  // The outline row toggles the window's wireframe, as its menu row does.
  const bool wireframe = controller_->view().is_wireframe();
  EXPECT_TRUE(controller_->perform_native_command("tool_wireframe"));
  EXPECT_NE(controller_->view().is_wireframe(), wireframe);
  // Nothing is checked after this call: it has no result to look at, and the test asks no more
  // than that an unknown name comes back.
  controller_->exec_command("tool_nothing_here");
}

// Calls the canvas's callbacks directly, as the canvas would, and looks at the window on the other
// side: its wireframe state, the drawing, the engine's last transform and the Info panel's model.
TEST_F(VectorCanvasHandlers, canvas_actions_and_readouts_reach_the_window) {
  WexoMenuBuilder builder;
  skiabridge::WexoSkiaView* canvas = controller_->canvas();
  ASSERT_NE(canvas, nullptr);
  const bool wireframe = controller_->view().is_wireframe();
  canvas->onEditorAction("toggle:outline");
  EXPECT_NE(controller_->view().is_wireframe(), wireframe);

  select({"a"});
  const std::size_t before = element_count();
  canvas->onEditorAction("duplicate");
  run_events_for(20ms);
  EXPECT_EQ(element_count(), before + 1);

  // A turn records itself for Transform Again without the pivot it used;
  // nothing selected, nothing recorded.
  canvas->onRotate(30);
  WexoSkiaEngine& engine = controller_->vector().native_engine();
  ASSERT_TRUE(engine.last_transform);
  EXPECT_EQ(engine.last_transform->kind, "rotate");
  EXPECT_EQ(engine.last_transform->angle, 30);
  EXPECT_FALSE(engine.last_transform->hasPivot);
  EXPECT_TRUE(engine.last_transform->pivotNids.empty());
  // With the selection empty the turn by 45 must not overwrite the record, so the angle read
  // afterwards is still the 30 of the first turn.
  scene().selection.clear();
  canvas->onRotate(45);
  EXPECT_EQ(engine.last_transform->angle, 30);

  // Two reports of the same pixel publish once.
  SVGInfoPanelVM& info = *controller_->palettes().svg_info_panel_sui_vm();
  int sent = 0;
  const std::uint64_t subscription =
      info.divuz_cursor_pub.subscribe([&](const std::optional<WexoDivuzCursor>&) { ++sent; });
  // Subscribing may itself deliver the current value, so the count is taken here and the check
  // below looks at the difference.
  const int initial = sent;
  // Positions are rounded down to whole pixels: 10.7 and 10.1 both give 10, and 3.2 and 3.9 both
  // give 3. The second report therefore says nothing new and is not published.
  canvas->onDivuzCursor(true, 10.7, 3.2);
  canvas->onDivuzCursor(true, 10.1, 3.9);
  EXPECT_EQ(sent - initial, 1);
  ASSERT_TRUE(info.divuz_cursor());
  EXPECT_EQ(info.divuz_cursor()->x, 10);
  EXPECT_EQ(info.divuz_cursor()->y, 3);
  // Left of the canvas edge the rounding must still go down: -0.5 is pixel -1. Cutting off the
  // fraction would give 0 and make pixel 0 look twice as wide.
  canvas->onDivuzCursor(true, -0.5, 3);
  EXPECT_EQ(info.divuz_cursor()->x, -1);
  // The handler refers to the local counter, so it has to go before the test returns; a later
  // publication would write to a variable that no longer exists.
  info.divuz_cursor_pub.unsubscribe(subscription);

  // The last argument says whether the angle counts. It is false, so the 15 is dropped and the
  // panel's angle stays empty, while the sizes are passed on.
  canvas->onLiveMetrics(true, 1, 2, 30, 40, 15, false);
  ASSERT_TRUE(info.live_metrics());
  EXPECT_FALSE(info.live_metrics()->angle);
  EXPECT_EQ(info.live_metrics()->w, 30);
  // A first argument of false ends the readout: the whole value is cleared, not set to zeros.
  canvas->onLiveMetrics(false, 0, 0, 0, 0, 0, false);
  EXPECT_FALSE(info.live_metrics());
}

// Drops one SVG file and two pictures in a single call, with the SVG first, since that is the
// order in which a wrongly counted cascade would show.
TEST_F(VectorCanvasHandlers, dropped_files_import_svg_and_cascade_the_pictures_from_the_drop_point) {
  const std::filesystem::path svg = dir_ / "a.svg";
  ASSERT_TRUE(platform::write_file_atomically(
      svg, "<svg xmlns=\"http://www.w3.org/2000/svg\"><circle id=\"dropped\" cx=\"5\" cy=\"5\" r=\"4\"/></svg>"));
  QImage pixels(20, 10, QImage::Format_RGB32);
  pixels.fill(Qt::blue);
  const std::filesystem::path first = dir_ / "b.png", second = dir_ / "c.png";
  ASSERT_TRUE(pixels.save(QString::fromStdString(first.string())));
  ASSERT_TRUE(pixels.save(QString::fromStdString(second.string())));
  skiabridge::WexoSkiaView* canvas = controller_->canvas();
  ASSERT_NE(canvas, nullptr);
  const skiabridge::WexoPoint at{120, 80};
  // The drop is given in view coordinates but the pictures are stored in the drawing's, so the
  // expected centre is converted with the canvas's own mapping.
  const skiabridge::WexoPoint world = canvas->worldFromView(at);
  drop_files_on_canvas(*controller_, {svg, first, second}, at);
  run_events_for(50ms);
  std::vector<std::pair<double, double>> centres;
  int circles = 0;
  // A std::function, because the lambda calls itself by name for the children. The whole tree is
  // walked, so the test does not depend on the layer the drop lands in.
  std::function<void(const svgscene::Node&)> walk = [&](const svgscene::Node& node) {
    circles += node.tag == "circle";
    if (node.tag == "image") {
      // Comparing centres keeps the check independent of the size at which a picture is placed.
      centres.emplace_back(node.num_attr("x", 0) + node.num_attr("width", 0) / 2,
                           node.num_attr("y", 0) + node.num_attr("height", 0) / 2);
    }
    for (const auto& child : node.children) walk(child);
  };
  walk(scene().root);
  EXPECT_EQ(circles, 1) << "the SVG file's markup is imported";
  // The checks below index both entries, so a wrong count must stop the test here.
  ASSERT_EQ(centres.size(), 2u);
  EXPECT_NEAR(centres[0].first, world.x, 1e-6);
  EXPECT_NEAR(centres[0].second, world.y, 1e-6);
  EXPECT_NEAR(centres[1].first, world.x + 12, 1e-6) << "the svg file does not advance the cascade";
  EXPECT_NEAR(centres[1].second, world.y + 12, 1e-6);
}

// The notices are called by hand and no real edit runs on the canvas. That makes each step of the
// shared state visible by itself, including the refresh that finds no session and takes the
// editing flag back.
TEST_F(VectorCanvasHandlers, an_edit_in_place_keeps_the_shared_text_state_and_ends_on_the_selection_tool) {
  skiabridge::WexoSkiaView* canvas = controller_->canvas();
  ASSERT_NE(canvas, nullptr);
  // Calling an empty std::function throws, so both callbacks are checked before their first use.
  ASSERT_TRUE(canvas->onNativeTextEditSelChanged);
  ASSERT_TRUE(canvas->onNativeRequestSelectTool);
  // This state is shared beyond one window and may still hold what an earlier test left, so the
  // starting values are set explicitly.
  WexoTextEditState& state = sharedTextEditState();
  state.text_has_selection.set(false);
  state.text_length.set(0);
  WexoSkiaEngine& engine = controller_->vector().native_engine();
  // The rectangle tool gives the paint controls the "shape" family, which is what the end of the
  // edit has to bring back after "text".
  controller_->tools().select_tool(wexo_tool::tool_rect);
  ASSERT_EQ(engine.gpu_paint_family, "shape");

  canvas->onNativeTextEditBegin("t1", 0);
  EXPECT_TRUE(state.is_text_editing());
  EXPECT_EQ(engine.gpu_paint_family, "text") << "the paint controls address the edited text";
  controller_->tools().sync_text_edit_state();
  EXPECT_FALSE(state.is_text_editing()) << "no session runs on the canvas: a selection refresh ends the flag";
  canvas->onNativeTextEditBegin("t1", 0);

  // The later checks compare with this reading, as the counter need not start at zero.
  const long long tick = state.text_sel_tick();
  // Twelve characters with 3 to 7 selected. The notice is passed on after a turn of the event
  // loop, so the old value is still read straight after the call.
  canvas->onNativeTextEditSelChanged(true, 12, 3, 7);
  EXPECT_FALSE(state.text_has_selection()) << "heard after the canvas's event";
  run_events_for(20ms);
  EXPECT_TRUE(state.text_has_selection());
  EXPECT_EQ(state.text_length(), 12);
  EXPECT_EQ(state.text_sel_tick(), tick + 1);
  canvas->onNativeTextEditSelChanged(false, 12, 5, 5);
  run_events_for(20ms);
  EXPECT_FALSE(state.text_has_selection());
  EXPECT_EQ(state.text_sel_tick(), tick + 2) << "equal lengths still raise the tick";

  // Unlike a selection change, the end takes effect at once: the flag, the selection and the
  // length are read with no event loop turn in between.
  canvas->onNativeTextEditEnd("t1");
  EXPECT_FALSE(state.is_text_editing());
  EXPECT_FALSE(state.text_has_selection());
  EXPECT_EQ(state.text_length(), 0);
  EXPECT_EQ(engine.gpu_paint_family, "shape") << "back to the current tool's family";

  // Escape or Ctrl+Return ends the edit on the window's selection tool.
  canvas->onNativeRequestSelectTool();
  EXPECT_EQ(controller_->palettes().current_tool(), wexo_tool::tool_selection);

  QImage pixels(16, 8, QImage::Format_RGB32);
  pixels.fill(Qt::gray);
  const std::filesystem::path png = dir_ / "photo.png";
  ASSERT_TRUE(pixels.save(QString::fromStdString(png.string())));
  Document* photo = open_booted_document(delegate_->doc_controller, png);
  ASSERT_NE(photo, nullptr);
  std::shared_ptr<WexoDocManager> raster = photo->doc_gui;
  ASSERT_TRUE(raster->has_raster_document());
  ASSERT_NE(raster->canvas(), nullptr);
  // Starts from a tool other than Move, so that the change made by the callback can be seen.
  raster->tools().select_tool(wexo_tool::tool_paintbrush);
  raster->canvas()->onNativeRequestSelectTool();
  EXPECT_EQ(raster->palettes().current_tool(), wexo_tool::tool_move_layer)
      << "a raster window's selection tool is Move";
}

// Sends the same stroke twice with one field changed, which ties the refusal and its log line to
// the letter spacing alone.
TEST_F(VectorCanvasHandlers, a_refused_text_pencil_stroke_logs_one_warning_cut_to_whole_characters) {
  skiabridge::WexoSkiaView* canvas = controller_->canvas();
  ASSERT_NE(canvas, nullptr);
  // Must exist before the stroke, since the warning is written during the call.
  korvi::testing::LogCapture log;
  skiabridge::TextPencilCommit stroke;
  // At 47 characters the path is longer than the warning shows: the expected text holds its first
  // 40, up to "L 50 0".
  stroke.pathData = "M 0 0 L 10 0 L 20 0 L 30 0 L 40 0 L 50 0 L 60 0";
  // The warning keeps the first 24 characters of this, ending in the "t" of the last long word.
  // The two accented letters before that take two bytes each in UTF-8, so the kept text is 26
  // bytes long, and counting bytes would cut it elsewhere.
  stroke.text = "\u00e9t\u00e9 au bord de la mer, tr\u00e8s long";
  stroke.runTexts = {stroke.text};
  stroke.runScales = {1};
  stroke.runColours = {""};
  stroke.fontFamily = "Sans";
  // The master refuses a spacing that is not a number.
  stroke.letterSpacing = std::nan("");
  const std::size_t before = element_count();
  canvas->onNativeTextPencilStroke(stroke);
  EXPECT_EQ(element_count(), before);
  std::vector<std::string> warnings;
  for (const std::string& line : log.lines()) {
    if (line.find("gpuTextPencilStroke") != std::string::npos) warnings.push_back(line);
  }
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("gpuTextPencilStroke: nothing committed (d=M 0 0 L 10 0 L 20 0 L 30 0 L 40 0 L 50 0, "
                             "run=\u00e9t\u00e9 au bord de la mer, t)"),
            std::string::npos)
      << warnings[0];

  // The one field that differs from the refused stroke.
  stroke.letterSpacing = 0;
  canvas->onNativeTextPencilStroke(stroke);
  EXPECT_GT(element_count(), before) << "an acceptable stroke is made";
  // Counts over the whole capture again, so the expected 1 is the warning of the first stroke.
  std::size_t lines = 0;
  for (const std::string& line : log.lines()) lines += line.find("gpuTextPencilStroke") != std::string::npos;
  EXPECT_EQ(lines, 1u) << "and logs nothing";
}

// One gesture record per row goes through the canvas callback, and the engine's last transform is
// read back after each.
TEST_F(VectorCanvasHandlers, a_recorded_move_is_repeated_by_its_kind_and_carries_no_copy_flag) {
  skiabridge::WexoSkiaView* canvas = controller_->canvas();
  ASSERT_NE(canvas, nullptr);
  WexoSkiaEngine& engine = controller_->vector().native_engine();
  // "copy" goes into the gesture and "recordedCopy" is expected to come out; they differ in the
  // duplicate_move row alone.
  struct Case {
    const char* kind;
    bool copy;
    bool recordedCopy;
    bool hasPivot;
  };
  // duplicate_move already says in its kind that it copies, so its flag is recorded as false,
  // while a copying rotate keeps the flag. Rotate and scale are recorded with a pivot, the two
  // moves without one.
  const Case cases[] = {
      {"move", false, false, false},
      {"duplicate_move", true, false, false},
      {"rotate", true, true, true},
      {"scale", false, false, true},
  };
  for (const Case& c : cases) {
    // All rows share the same checks, so a failure message needs the kind to say which row it came
    // from.
    SCOPED_TRACE(c.kind);
    skiabridge::WexoGestureRecord gesture;
    gesture.kind = c.kind;
    gesture.copy = c.copy;
    gesture.dx = 4;
    gesture.dy = -2;
    canvas->onRecordGesture(gesture);
    ASSERT_TRUE(engine.last_transform);
    EXPECT_EQ(engine.last_transform->kind, c.kind);
    EXPECT_EQ(engine.last_transform->copy, c.recordedCopy);
    EXPECT_EQ(engine.last_transform->hasPivot, c.hasPivot);
  }
}

}  // namespace

}  // namespace brenlow
