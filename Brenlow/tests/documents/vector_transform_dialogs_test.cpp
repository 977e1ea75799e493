// Move, Transform and Transform Each on a real master, and the Effect
// menu's number dialogs: previews add no step and every way out leaves the
// text as it was; each OK is one step; the shape dialogs make their shape.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

#include "Brenlow/AppDelegate.h"
#include "Brenlow/WexoMenuBuilder.h"
#include "Brenlow/dialogs/WexoFloatingDialog.h"
#include "Brenlow/dialogs/vector/WexoImageEffectsDialogView.h"
#include "Brenlow/dialogs/vector/WexoMoveDialogView.h"
#include "Brenlow/dialogs/vector/WexoShapeDialogWidget.h"
#include "Brenlow/dialogs/vector/WexoTransformEachDialogView.h"
#include "Brenlow/dialogs/vector/WexoTransformPreviewDialogView.h"
#include "Brenlow/dialogs/vector/WexoVectorEffectDialogViews.h"
#include "Brenlow/dialogs/vector/transform_fields.h"
#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/doc-manager/WexoDocWindowController.h"
#include "Brenlow/doc-manager/WexoQuitReview.h"
#include "Brenlow/doc-manager/WexoVectorTransformRoads.h"
#include "Brenlow/models/dialogs/WexoShapeDialogModel.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/models/menus/WexoMainMenuModel.h"
#include "Brenlow/models/window-controller/WexoLastFilter.h"
#include "Brenlow/tests/open_document.h"
#include "Brenlow/tests/qt_test_app.h"
#include "Brenlow/windowing/palette_host.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/canvas_recolor_preview.h"
#include "SkiaBridge/widget/WexoSkiaViewWidget.h"
#include "packages/utilities/settings/CRSettings.h"
#include "platform/atomic_file.h"
#include "platform/numbers.h"
#include "platform/user_defaults.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"
#include "vector-engine/geometry/element_references.h"
#include "vector-engine/render/scene_renderer.h"
#include "vector-engine/scene/scene.h"

namespace brenlow {

namespace {

using namespace std::chrono_literals;

// Points in one millimetre, at 72 points and 25.4 mm to the inch. Ten millimetres come to 720 /
// 25.4 = 28.3465 points, the figure the move tests expect.
constexpr double kMM = 72 / 25.4;

// The tests count on these numbers. Rect a has no stroke and its centre is (20, 20). Rect b has
// its centre at (70, 20) and a stroke of the SVG default width 1, so it paints 41 by 21 over a
// geometry of 40 by 20. Path p is there to carry arrowheads.
const char* kDocument =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"400\" height=\"300\">"
    "<g id=\"L1\"><title>Layer 1</title>"
    "<rect id=\"a\" x=\"10\" y=\"10\" width=\"20\" height=\"20\" fill=\"#ff0000\"/>"
    "<rect id=\"b\" x=\"50\" y=\"10\" width=\"40\" height=\"20\" fill=\"#00ff00\" stroke=\"#000000\"/>"
    "<path id=\"p\" d=\"M100 100L150 100\" stroke=\"#0000ff\" fill=\"none\"/>"
    "</g></svg>";

// A test selects elements in the scene, opens a dialog through roads(), finds its view with
// open_view and leaves it with press or close_window. What happened is then read from the master:
// undoCursor counts the steps, text() compares bytes and hasPreview tells whether a preview is
// still up. The controller holds one auxiliary dialog, so a dialog has to be gone before the next
// one is asked for.
class VectorTransformDialogs : public ::testing::Test {
 public:
  // These two members are public because lambdas in the tests reach them through a
  // VectorTransformDialogs&. C++ does not let a derived test class use protected members through a
  // reference to its base.
  void close_window() { controller_->dialogs().close_aux_dialog(); }
  template <typename View>
  View* open_view() {
    return open_view_of<View>();
  }

 protected:
  struct Box {
    double x = 0, y = 0, w = 0, h = 0;
  };
  // Every call writes the same saved.svg again, so a caller must finish with the file before the
  // next save. A failed serialisation writes an empty file, and the reader of that file then
  // reports the trouble.
  std::filesystem::path saved() {
    const std::filesystem::path file = dir_ / "saved.svg";
    EXPECT_TRUE(platform::write_file_atomically(file, master().serializeMasterForSave().value_or("")));
    return file;
  }
  // Inkscape's visual boxes of the saved drawing by id.
  std::map<std::string, Box> inkscape_boxes() {
    std::map<std::string, Box> boxes;
    std::string out, error;
    // Inkscape prints one line per object as id,x,y,width,height, so untouched rect a reads
    // a,10,10,20,20. The document has no viewBox, so these figures can be compared directly with
    // its own coordinates.
    EXPECT_TRUE(korvi::testing::run_program_output({"inkscape", "--query-all", saved().string()}, &out, {}, &error))
        << error;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
      std::vector<std::string> parts;
      std::istringstream cells(line);
      std::string cell;
      while (std::getline(cells, cell, ',')) parts.push_back(cell);
      Box b;
      // A line without exactly five cells, or with a cell that is no number, is left out of the
      // map. A caller that then asks for that id with at() gets an exception, not a box of zeros.
      if (parts.size() == 5 && platform::parse_double(parts[1], &b.x) && platform::parse_double(parts[2], &b.y) &&
          platform::parse_double(parts[3], &b.w) && platform::parse_double(parts[4], &b.h))
        boxes[parts[0]] = b;
    }
    return boxes;
  }

  // A failed ASSERT here skips the test body, yet GoogleTest still runs TearDown, which therefore
  // has to cope with a half-built fixture.
  void SetUp() override {
    ensure_qt_test_application();
    // These two resets act on state that belongs to no fixture object. They run here and again in
    // TearDown, so neither an earlier test nor this one leaves values behind for the next.
    WexoQuitReview::reset();
    WexoShapeDialogModel::forgetKeptValues();
    delegate_ = quiet_test_delegate();
    const std::filesystem::path path = dir_ / "art.svg";
    ASSERT_TRUE(platform::write_file_atomically(path, kDocument));
    document_ = open_booted_document(delegate_->doc_controller, path);
    ASSERT_NE(document_, nullptr);
    controller_ = document_->doc_gui;
    ASSERT_TRUE(controller_->has_vector_document());
    ASSERT_TRUE(master().masterSetCurrentLayer("Layer 1"));
    // The lambda reads units_ when it is called, not when it is installed. A test can therefore
    // switch to millimetres after SetUp, as long as it does so before it opens the dialog.
    controller_->view().set_settings_source([this] {
      utilities::CRSettings settings;
      settings.units = units_;
      return settings;
    });
    WexoPaletteHost::shared().setActiveDoc(controller_);
    WexoSkiaEngine& engine = controller_->vector().native_engine();
    // The counter wraps the handler already installed and still calls it, so the normal repaint
    // goes on. The capture takes the old handler before the assignment replaces it. A repaint
    // counts only while the master has a preview, so the one that clears a preview is not taken
    // for a new one.
    engine.onTransformPreviewRepaint = [this, repaint = engine.onTransformPreviewRepaint] {
      if (master().hasPreview()) ++previews_;
      if (repaint) repaint();
    };
  }

  // Order matters here: the dialog closes while its controller is alive, the controller reference
  // goes before the delegate, and the events run last so that deferred deletions are carried out.
  // The controller is null when SetUp stopped early.
  void TearDown() override {
    if (controller_) controller_->dialogs().close_aux_dialog();
    controller_.reset();
    delegate_.reset();
    run_events_for(20ms);
    WexoQuitReview::reset();
    WexoShapeDialogModel::forgetKeptValues();
  }

  // Both accessors dereference without a check and rely on SetUp having asserted that a vector
  // document is open. They look the object up at every call, so a test that loads another drawing
  // does not keep an old reference.
  skiabridge::WexoSkiaModel& master() { return *controller_->vector().skia_model(); }
  svgscene::Scene& scene() { return *master().masterScene(); }
  WexoVectorTransformRoads roads() { return WexoVectorTransformRoads(*controller_); }
  std::string text() { return *master().serializeMaster(); }

  template <typename View>
  View* open_view_of() {
    // No dialog, or a dialog without a window, gives null. So does a window that holds some other
    // kind of view, which is how a test can show that a second dialog did not replace the first.
    if (!controller_->dialogs().aux_dialog() || !controller_->dialogs().aux_dialog()->window()) return nullptr;
    // findChildren searches the whole tree below the window, so the view may sit at any depth. The
    // cast picks it by its C++ type, and no object name is needed.
    for (QWidget* child : controller_->dialogs().aux_dialog()->window()->findChildren<QWidget*>()) {
      if (auto* view = dynamic_cast<View*>(child)) return view;
    }
    return nullptr;
  }

  static void press(QWidget* view, const char* button) {
    // Buttons are found by object name. A null view ends in the same failed assertion as a missing
    // button, but that assertion returns from press alone and the calling test runs on.
    auto* found = view ? view->findChild<QPushButton*>(button) : nullptr;
    ASSERT_NE(found, nullptr) << button;
    found->click();
    // Closing and committing may wait for later turns of the event queue, so the queue runs before
    // the caller looks at the result.
    run_events_for(50ms);
  }

  // Writes the selection straight into the scene, without going through the canvas. An id that is
  // not in the drawing is skipped silently, and an empty list clears the selection.
  void select(std::initializer_list<const char*> ids) {
    std::vector<std::uint64_t> nodes;
    for (const char* id : ids) {
      if (const svgscene::Node* node = svgscene::find_element_by_id(scene().root, id)) nodes.push_back(node->id);
    }
    scene().selection = nodes;
  }

  const svgscene::Node* node(const char* id) { return svgscene::find_element_by_id(scene().root, id); }
  // A missing attribute reads as -1, a value none of the tests expects. The element itself must
  // exist, because node(id) is dereferenced unchecked here and in attr.
  double num(const char* id, const char* name) { return node(id)->num_attr(name, -1); }
  std::string attr(const char* id, const char* name) { return node(id)->attr(name); }

  // A preview was drawn since the last call: counted as the engine asks for
  // its repaint.
  bool preview_opened() {
    // Waits at most 400 turns of 5 ms, about two seconds, and stops at the first new preview.
    for (int i = 0; i < 400 && previews_ == previews_seen_; ++i) run_events_for(5ms);
    const bool shown = previews_ != previews_seen_;
    // Catching up uses up every repaint so far. With three counted and one seen the call returns
    // true and marks three as seen, so the next call needs a fresh preview.
    previews_seen_ = previews_;
    return shown;
  }

  // A field committed as the user does it: typed text, then Return.
  static void type_into(QLineEdit* field, const char* typed) {
    // setText does not emit textEdited in Qt, so the signals a typing user would cause are sent by
    // hand. No key event is involved, so the dialog's default button is not pressed and the dialog
    // stays open for the test to go on.
    field->setFocus();
    field->setText(QString::fromUtf8(typed));
    emit field->textEdited(field->text());
    emit field->returnPressed();
    run_events_for(20ms);
  }


  // Declared first and so destroyed last: the folder outlives the members below it.
  korvi::testing::TempDir dir_;
  std::unique_ptr<AppDelegate> delegate_;
  // A plain pointer that this fixture never deletes; the open document belongs to the application
  // side.
  Document* document_ = nullptr;
  std::shared_ptr<WexoDocManager> controller_;
  std::string units_ = "pt";
  // The repaint hook in SetUp raises previews_, and preview_opened moves previews_seen_ up to it.
  // They differ exactly while a preview has not yet been asked about.
  int previews_ = 0, previews_seen_ = 0;
};

TEST_F(VectorTransformDialogs, move_opens_from_the_last_move_previews_without_a_step_and_moves_in_the_users_unit) {
  select({"a"});
  // This move gives the dialog something to open from. It takes a from x 10 to x 20 and is itself
  // a step, so the cursor read below is the base for the counts that follow.
  controller_->vector().native_engine().js_move_selected_a(10, -20);
  ASSERT_EQ(num("a", "x"), 20);
  const std::int64_t moved = master().undoCursor();
  units_ = "mm";
  roads().openMove();
  auto* view = open_view<WexoMoveDialogView>();
  ASSERT_NE(view, nullptr);
  // The model holds points even though the user's unit is now millimetres. Distance is the square
  // root of 10² + 20², or 22.3607, and the angle is atan(20 / 10) = 63.4349 degrees. It is
  // positive for a vertical of -20, so angles count upwards on the page.
  EXPECT_EQ(view->dialog().model.horizontal, 10);
  EXPECT_EQ(view->dialog().model.vertical, -20);
  EXPECT_NEAR(view->dialog().model.distance, 22.3607, 1e-4);
  EXPECT_NEAR(view->dialog().model.angle, 63.4349, 1e-4);
  // A second request only brings it forward.
  roads().openTransformEach();
  // The Move window is still the auxiliary dialog, so a search for the other view finds nothing.
  EXPECT_EQ(open_view<WexoTransformEachDialogView>(), nullptr);

  const std::string before = text();
  type_into(view->field("Horizontal:"), "10");
  type_into(view->field("Vertical:"), "0");
  // The typed 10 is read in millimetres and stored as 28.3465 points, while the fields go on
  // showing the user's unit.
  EXPECT_NEAR(view->dialog().model.horizontal, 10 * kMM, 1e-9);
  EXPECT_EQ(view->field("Distance:")->text().toStdString(), "10") << "the polar pair follows, in millimetres";
  view->previewBox()->setChecked(true);
  EXPECT_TRUE(preview_opened());
  EXPECT_EQ(master().undoCursor(), moved) << "a preview is no step";
  press(view, "wexo.vector.ok");
  EXPECT_FALSE(controller_->dialogs().aux_dialog());
  EXPECT_FALSE(master().hasPreview());
  EXPECT_EQ(master().undoCursor(), moved + 1);
  // Rect a stood at 20 after the first move, and 10 mm adds 28.3465, so it ends near 48.3465.
  EXPECT_NEAR(num("a", "x"), 20 + 28.346456692913385, 1e-3);
  EXPECT_NE(text(), before);

  // Copy makes one duplicate step; Cancel after a preview leaves every byte.
  roads().openMove();
  view = open_view<WexoMoveDialogView>();
  ASSERT_NE(view, nullptr);
  // The extra button is this dialog's Copy. It commits at once, so the cursor goes from moved + 1
  // to moved + 2.
  press(view, "wexo.vector.extra");
  EXPECT_EQ(master().undoLabel(), "Duplicate");
  EXPECT_EQ(master().undoCursor(), moved + 2);
  const std::string settled = text();
  roads().openMove();
  view = open_view<WexoMoveDialogView>();
  ASSERT_NE(view, nullptr);
  // Here the preview box is ticked before the value is typed, the reverse of the first round, so
  // the edit itself has to bring up the preview.
  view->previewBox()->setChecked(true);
  type_into(view->field("Horizontal:"), "50");
  EXPECT_TRUE(preview_opened());
  press(view, "wexo.vector.cancel");
  EXPECT_FALSE(master().hasPreview());
  EXPECT_EQ(text(), settled);
  EXPECT_EQ(master().undoCursor(), moved + 2);
}

TEST_F(VectorTransformDialogs, transform_previews_live_commits_one_step_and_every_way_out_drops_the_preview) {
  select({"b"});
  const std::string before = text();
  const std::int64_t start = master().undoCursor();
  // Each way out is a lambda without captures, which converts to a plain function pointer. That is
  // why the fixture is handed in as an argument.
  struct Way {
    const char* what;
    void (*leave)(VectorTransformDialogs&, QWidget*);
  } ways[] = {
      {"Cancel", [](VectorTransformDialogs&, QWidget* v) { press(v, "wexo.vector.cancel"); }},
      {"close button",
       [](VectorTransformDialogs& t, QWidget*) {
         t.close_window();
         run_events_for(50ms);
       }},
  };
  for (const Way& w : ways) {
    roads().open_transform_dialog("scale");
    auto* view = open_view<WexoTransformPreviewDialogView>();
    ASSERT_NE(view, nullptr) << w.what;
    view->previewBox()->setChecked(true);
    // The first number field is a percentage: 150 means one and a half times the size.
    type_into(view->numberFields().at(0), "150");
    EXPECT_TRUE(preview_opened()) << w.what;
    EXPECT_EQ(master().undoCursor(), start) << w.what;
    w.leave(*this, view);
    // The window closes and the preview goes on later turns of the queue.
    run_events_until([&] { return !controller_->dialogs().aux_dialog() && !master().hasPreview(); }, 2000ms);
    EXPECT_FALSE(controller_->dialogs().aux_dialog()) << w.what;
    EXPECT_FALSE(master().hasPreview()) << w.what;
    EXPECT_EQ(text(), before) << w.what;
  }
  // Both ways out left the cursor at start, so the commit below is the first step counted from
  // there.
  roads().open_transform_dialog("scale");
  auto* view = open_view<WexoTransformPreviewDialogView>();
  ASSERT_NE(view, nullptr);
  type_into(view->numberFields().at(0), "150");
  press(view, "wexo.vector.ok");
  run_events_until([&] { return master().undoCursor() == start + 1; }, 2000ms);
  EXPECT_EQ(master().undoCursor(), start + 1);
  EXPECT_EQ(master().undoLabel(), "Scale");
  // Rect b was 40 by 20, and 150 percent makes it 60 by 30.
  EXPECT_EQ(num("b", "width"), 60);
  EXPECT_EQ(num("b", "height"), 30) << "uniform scales both axes";
  ASSERT_TRUE(controller_->vector().native_engine().last_transform);
  EXPECT_EQ(controller_->vector().native_engine().last_transform->kind, "scale");
  EXPECT_EQ(controller_->vector().native_engine().last_transform->sx, 150);
  // Works from the transform recorded above with no dialog open. The width goes from 60 to 90, and
  // this is step start + 2, which is why Reflect is expected at start + 3.
  controller_->vector().native_engine().js_transform_again_a();
  EXPECT_EQ(num("b", "width"), 90) << "Transform Again repeats the step";

  // Reflect about the vertical axis by default, as one step.
  roads().open_transform_dialog("reflect");
  view = open_view<WexoTransformPreviewDialogView>();
  ASSERT_NE(view, nullptr);
  // Reflect opens with an axis already chosen and no number to type, so OK can be pressed straight
  // away.
  EXPECT_TRUE(view->numberFields().empty());
  press(view, "wexo.vector.ok");
  run_events_until([&] { return master().undoCursor() == start + 3; }, 2000ms);
  EXPECT_EQ(master().undoLabel(), "Reflect");
  EXPECT_EQ(master().undoCursor(), start + 3);
}

// Return in a number field previews what it holds and presses OK, the
// dialog's default button.
TEST_F(VectorTransformDialogs, return_in_the_angle_field_presses_ok) {
  select({"b"});
  const std::int64_t start = master().undoCursor();
  roads().open_transform_dialog("rotate");
  auto* view = open_view<WexoTransformPreviewDialogView>();
  ASSERT_NE(view, nullptr);
  QLineEdit* angle = view->numberFields().at(0);
  angle->setFocus();
  angle->setText("90");
  emit angle->textEdited(angle->text());
  // A real key event takes the place of the emitted returnPressed in type_into, because only a key
  // press can reach the dialog's default button.
  QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(angle, &key);
  // The commit and the closing may come on different turns of the queue, so the wait asks for both
  // before the checks.
  run_events_until([&] { return master().undoCursor() == start + 1 && !controller_->dialogs().aux_dialog(); }, 2000ms);
  EXPECT_FALSE(controller_->dialogs().aux_dialog()) << "the dialog closed";
  EXPECT_EQ(master().undoCursor(), start + 1);
  EXPECT_EQ(master().undoLabel(), "Rotate");
  EXPECT_FALSE(master().hasPreview());
  // The rotation is kept in the element's transform attribute, which b did not have before.
  EXPECT_FALSE(attr("b", "transform").empty());
}

// Works on the static parser alone, with no selection and no dialog.
TEST_F(VectorTransformDialogs, transform_commits_read_their_dictionary_with_defaults) {
  struct Case {
    // A missing sy takes the value of sx, so sx 150 alone gives 150 by 150. A value of the wrong
    // type counts as missing: kind 3 falls back to scale, and the string "150" leaves sx at 100.
    // Something that is no dictionary, such as an array, gives the defaults throughout.
    nlohmann::json params;
    const char* kind;
    double sx, sy, angle;
    const char* axis;
  } cases[] = {
      {{{"kind", "scale"}, {"sx", 150}}, "scale", 150, 150, 0, "vertical"},
      {{{"kind", "reflect"}}, "reflect", 100, 100, 0, "vertical"},
      {{{"kind", 3}, {"sx", "150"}, {"angle", 30}}, "scale", 100, 100, 30, "vertical"},
      {{{"kind", "shear"}, {"angle", 20}, {"axis", "horizontal"}, {"sy", 50}}, "shear", 100, 50, 20, "horizontal"},
      {nlohmann::json::array(), "scale", 100, 100, 0, "vertical"},
  };
  for (const Case& c : cases) {
    const WexoVectorTransformRoads::TransformParams p = WexoVectorTransformRoads::transformParams(c.params);
    EXPECT_EQ(p.kind, c.kind) << c.params.dump();
    EXPECT_EQ(p.sx, c.sx) << c.params.dump();
    EXPECT_EQ(p.sy, c.sy) << c.params.dump();
    EXPECT_EQ(p.angle, c.angle) << c.params.dump();
    EXPECT_EQ(p.axis, c.axis) << c.params.dump();
  }
}

TEST_F(VectorTransformDialogs, transform_each_scales_every_object_about_its_own_centre_in_one_step) {
  select({"a", "b"});
  const std::int64_t start = master().undoCursor();
  roads().openTransformEach();
  auto* view = open_view<WexoTransformEachDialogView>();
  ASSERT_NE(view, nullptr);
  QLineEdit* scale_h = view->field(&WexoTransformEachModel::scaleH);
  // Setting text from code does not emit editingFinished, and the clamping is tested through that
  // signal, so it is sent by hand.
  scale_h->setText("500");
  emit scale_h->editingFinished();
  EXPECT_EQ(view->model().scaleH, 400) << "clamped to the field's range";
  // The out-of-range entries are replaced before OK, here with 200 and below with 0, so the step
  // that is committed doubles the widths and moves nothing.
  scale_h->setText("200");
  emit scale_h->editingFinished();
  QLineEdit* move_v = view->field(&WexoTransformEachModel::moveV);
  move_v->setText("-600");
  emit move_v->editingFinished();
  EXPECT_EQ(view->model().moveV, -500);
  move_v->setText("0");
  emit move_v->editingFinished();
  press(view, "wexo.vector.ok");
  EXPECT_FALSE(controller_->dialogs().aux_dialog());
  EXPECT_EQ(master().undoCursor(), start + 1);
  EXPECT_EQ(master().undoLabel(), "Transform Each");
  // Centres (20, 20) and (70, 20) kept; widths doubled.
  ASSERT_EQ(master().masterSelectionNids().size(), 2u);
  struct Expect {
    const char* id;
    double width, centre_x;
  } expects[] = {{"a", 40, 20}, {"b", 80, 70}};
  for (const Expect& e : expects) {
    const std::string nid = attr(e.id, "data-wexo-nid");
    // The engine looks elements up by their data-wexo-nid, not by their SVG id, hence the
    // attribute read above.
    const auto box = controller_->vector().native_engine().selectionPageBox({nid});
    ASSERT_TRUE(box) << e.id;
    // The wide tolerance makes room for the stroke of b. The centres can be held to 1e-6, because
    // a stroke adds the same amount on both sides.
    EXPECT_NEAR(box->w, e.width, 1.5) << e.id << ": painted, stroke included";
    EXPECT_NEAR(box->x + box->w / 2, e.centre_x, 1e-6) << e.id;
    EXPECT_NEAR(box->y + box->h / 2, 20, 1e-6) << e.id;
  }
}

TEST_F(VectorTransformDialogs, adjust_colors_previews_and_cancels_to_the_same_bytes_and_ok_is_one_remembered_step) {
  ASSERT_TRUE(controller_->document().main_skia_view());
  skiabridge::WexoSkiaView& canvas = controller_->document().main_skia_view()->canvas();
  // Selects through the canvas, since the recolour preview is drawn there, and then checks that
  // the scene's selection agrees.
  canvas.applySelectionNids({node("a")->attr("data-wexo-nid")});
  ASSERT_EQ(scene().selection, std::vector<std::uint64_t>{node("a")->id});
  const skiabridge::WexoCanvasRecolorPreview recolor(canvas);
  const std::string before = text();
  const std::int64_t start = master().undoCursor();
  roads().openAdjustColors(false);
  auto* view = open_view<WexoAdjustColorsDialogView>();
  ASSERT_NE(view, nullptr);
  std::vector<WexoDialogSliderRow*> rows = view->rows();
  ASSERT_EQ(rows.size(), 3u);
  // A value of 120 in the first row turns the colour a third of the way round the wheel, from red
  // to green. The renderer's function shows it in ARGB: 0xFFFF0000 becomes 0xFF00FF00.
  rows[0]->field()->setText("120");
  emit rows[0]->field()->editingFinished();
  run_events_for(50ms);
  EXPECT_TRUE(recolor.showing()) << "the canvas draws the selection recoloured";
  // Just the selected element is recoloured, so b and p keep their colours in the preview.
  EXPECT_EQ(canvas.sceneRenderer()->recolor_ids, std::unordered_set<std::uint64_t>{node("a")->id});
  EXPECT_EQ(canvas.sceneRenderer()->recolor_fn(0xFFFF0000u), 0xFF00FF00u);
  EXPECT_EQ(text(), before) << "the document changes only at OK";
  EXPECT_EQ(master().undoCursor(), start);
  press(view, "wexo.vector.cancel");
  EXPECT_FALSE(controller_->dialogs().aux_dialog());
  EXPECT_FALSE(recolor.showing());
  EXPECT_EQ(text(), before);

  // The flag opens the same view in its Saturate form, with one row where the other has three.
  roads().openAdjustColors(true);
  view = open_view<WexoAdjustColorsDialogView>();
  ASSERT_NE(view, nullptr);
  rows = view->rows();
  ASSERT_EQ(rows.size(), 1u) << "Saturate has Intensity alone";
  rows[0]->field()->setText("-100");
  emit rows[0]->field()->editingFinished();
  run_events_for(50ms);
  EXPECT_TRUE(recolor.showing());
  press(view, "wexo.vector.ok");
  EXPECT_FALSE(recolor.showing()) << "OK ends the preview before the edit";
  EXPECT_EQ(master().undoCursor(), start + 1);
  EXPECT_EQ(master().undoLabel(), "Adjust Colors");
  // Pure red has its lightness halfway between 0 and 255. Without saturation, all three channels
  // meet at 128, which is 80 in hex.
  EXPECT_EQ(attr("a", "fill"), "#808080") << "saturation -100 greys red";
  ASSERT_TRUE(last_filter_record());
  EXPECT_EQ(last_filter_record()->actionVariant(), "saturate");
}

TEST_F(VectorTransformDialogs, image_effects_open_with_the_selection_values_and_ok_or_remove_is_one_step) {
  select({"a"});
  const std::int64_t start = master().undoCursor();
  roads().openImageEffects();
  auto* view = open_view<WexoImageEffectsDialogView>();
  ASSERT_NE(view, nullptr);
  // Rect a has no filter yet, so every switch is off and every slider stands at 0.
  for (QCheckBox* box : view->switches()) EXPECT_FALSE(box->isChecked());
  for (WexoDialogSliderRow* row : view->rows()) EXPECT_EQ(row->value(), 0);
  // Makes sure of the fourth row before rows()[3] is used below.
  ASSERT_EQ(view->rows().size(), 4u);
  view->switches()[1]->setChecked(true);
  WexoDialogSliderRow* blur = view->rows()[3];
  blur->field()->setText("3");
  emit blur->field()->editingFinished();
  // Text that is no finite number leaves the last value.
  blur->field()->setText("inf");
  emit blur->field()->editingFinished();
  EXPECT_EQ(view->model().blur, 3);
  EXPECT_EQ(blur->field()->text(), "3");
  press(view, "wexo.vector.ok");
  run_events_for(50ms);
  EXPECT_FALSE(controller_->dialogs().aux_dialog());
  EXPECT_EQ(master().undoCursor(), start + 1);
  EXPECT_EQ(master().undoLabel(), "Image Effects");
  EXPECT_FALSE(attr("a", "filter").empty());

  // The second opening has to read its values back from the filter written to a. One switch and
  // the blur return as set, while the first switch and the first row are still at rest.
  roads().openImageEffects();
  view = open_view<WexoImageEffectsDialogView>();
  ASSERT_NE(view, nullptr);
  EXPECT_FALSE(view->switches()[0]->isChecked());
  EXPECT_TRUE(view->switches()[1]->isChecked());
  EXPECT_EQ(view->rows()[3]->value(), 3);
  EXPECT_EQ(view->rows()[0]->value(), 0);
  // Remove closes the dialog as OK does and adds a second step, which takes the filter attribute
  // off again.
  view->removeButton()->click();
  run_events_for(50ms);
  EXPECT_FALSE(controller_->dialogs().aux_dialog());
  EXPECT_EQ(master().undoCursor(), start + 2);
  EXPECT_TRUE(attr("a", "filter").empty());
}

TEST_F(VectorTransformDialogs, offset_path_and_arrowheads_are_one_step_each) {
  select({"b"});
  const std::int64_t start = master().undoCursor();
  units_ = "mm";
  roads().openOffsetPath();
  auto* offset = open_view<WexoOffsetPathDialogView>();
  ASSERT_NE(offset, nullptr);
  EXPECT_EQ(offset->offsetField()->text().toStdString(), "10");
  offset->offsetField()->setText("1");
  press(offset, "wexo.vector.ok");
  EXPECT_EQ(master().undoCursor(), start + 1);
  EXPECT_FALSE(controller_->dialogs().aux_dialog());

  select({"p"});
  roads().openArrowheads();
  auto* arrows = open_view<WexoArrowheadsDialogView>();
  ASSERT_NE(arrows, nullptr);
  // Only the start picker is touched, yet both markers are expected below, because the end has an
  // arrowhead chosen when the dialog opens.
  arrows->startPicker()->setCurrentIndex(2);
  press(arrows, "wexo.vector.ok");
  EXPECT_GE(master().undoCursor(), start + 2);
  EXPECT_NE(attr("p", "marker-start"), "");
  EXPECT_NE(attr("p", "marker-end"), "");
  ASSERT_TRUE(last_filter_record());
  EXPECT_EQ(last_filter_record()->action(), "x_filter_arrowheads");
}

TEST_F(VectorTransformDialogs, shape_tools_ask_the_size_at_a_click_and_centre_on_the_page_from_a_double_click) {
  // The click asks with no modifier and makes the shape there.
  controller_->document().main_skia_view()->canvas().onNativeShapeDialog("rect", 200, 100);
  auto* view = open_view<WexoShapeDialogWidget>();
  ASSERT_NE(view, nullptr);
  view->lengthField("Width:")->setText("40");
  view->lengthField("Height:")->setText("30");
  press(view, "wexo.vector.ok");
  // The new shape is the selection afterwards, which is how the test finds it without knowing its
  // id.
  const std::vector<std::uint64_t> made = master().masterNodeIdsForNids(master().masterSelectionNids());
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(scene().find(made[0])->num_attr("x", 0), 200);
  EXPECT_EQ(scene().find(made[0])->num_attr("width", 0), 40);

  // 100 by 50 on a page that says 0 by 0: centred on US Letter.
  controller_->palettes().svg_bottom_panel_sui_vm()->svg_canvas_size.set(WexoSize{0, 0});
  roads().create_page_centred_shape("rect", {{"w", 100}, {"h", 50}}, 0, 0);
  std::vector<std::uint64_t> ids = master().masterNodeIdsForNids(master().masterSelectionNids());
  ASSERT_EQ(ids.size(), 1u);
  EXPECT_EQ(scene().find(ids[0])->num_attr("x", 0), 256);
  EXPECT_EQ(scene().find(ids[0])->num_attr("y", 0), 371);
  roads().create_page_centred_shape("rect", {{"w", 100}, {"h", 50}, {"rx", 8}}, 400, 300);
  ids = master().masterNodeIdsForNids(master().masterSelectionNids());
  ASSERT_EQ(ids.size(), 1u);
  EXPECT_EQ(scene().find(ids[0])->num_attr("rx", 0), 8) << "a corner makes it rounded";
}

TEST_F(VectorTransformDialogs, transform_rows_need_a_selection_and_open_their_own_dialog) {
  QWidget* window = document_->windowController();
  WexoMenuBuilder builder;
  // Builds the menu row by hand. Its row_id carries the kind of transform, which the
  // x_transform_dialog action needs and the other two leave empty.
  const auto item = [](const char* action, const char* kind) {
    WexoMenuBarItem i;
    i.title = action;
    i.action = action;
    i.row_id = kind;
    return i;
  };
  struct Case {
    const char* action;
    const char* kind;
    bool (*opened)(VectorTransformDialogs&);
  } cases[] = {
      {"x_move", "", [](VectorTransformDialogs& t) { return t.open_view<WexoMoveDialogView>() != nullptr; }},
      {"x_transform_each", "",
       [](VectorTransformDialogs& t) { return t.open_view<WexoTransformEachDialogView>() != nullptr; }},
      {"x_transform_dialog", "shear",
       [](VectorTransformDialogs& t) {
         auto* v = t.open_view<WexoTransformPreviewDialogView>();
         return v && v->dialog().kind == "shear";
       }},
  };
  for (const Case& c : cases) {
    select({});
    EXPECT_FALSE(WexoMenuBuilder::validate_item(item(c.action, c.kind), window)) << c.action << " with nothing selected";
    select({"a"});
    ASSERT_TRUE(WexoMenuBuilder::validate_item(item(c.action, c.kind), window)) << c.action;
    builder.perform_item(item(c.action, c.kind), window);
    run_events_for(30ms);
    EXPECT_TRUE(c.opened(*this)) << c.action;
    // The dialog must be gone before the next turn, since a request made while one is open does
    // not open another.
    close_window();
    run_events_for(30ms);
  }
  // Rect a is still selected from the last turn of the loop, so it is the missing kind that makes
  // validation refuse.
  EXPECT_FALSE(WexoMenuBuilder::validate_item(item("x_transform_dialog", ""), window)) << "a row without its kind";
}

TEST_F(VectorTransformDialogs, inkscape_reads_the_moved_scaled_and_each_transformed_drawing_where_the_dialogs_put_it) {
  if (!korvi::testing::program_on_path("inkscape")) GTEST_SKIP() << "inkscape is not installed";
  // Ten millimetres in points, as the units program says.
  double ten_mm = 72 * 10 / 25.4;
  // The units program gives the length independently of this file's own arithmetic. Without it the
  // computed value stands, and both have to pass the same check below.
  if (korvi::testing::program_on_path("units")) {
    std::string out;
    ASSERT_TRUE(korvi::testing::run_program_output({"units", "-t", "10 mm", "in/72"}, &out));
    ten_mm = korvi::testing::leading_number(out);
  }
  EXPECT_NEAR(ten_mm, 28.3465, 1e-4);
  const std::map<std::string, Box> before = inkscape_boxes();
  ASSERT_EQ(before.count("a"), 1u);

  units_ = "mm";
  select({"a"});
  roads().openMove();
  auto* move = open_view<WexoMoveDialogView>();
  ASSERT_NE(move, nullptr);
  // Only the horizontal is typed. The vertical is expected to open at 0, and the check on y
  // further down would show any drift.
  type_into(move->field("Horizontal:"), "10");
  press(move, "wexo.vector.ok");

  select({"b"});
  roads().open_transform_dialog("scale");
  auto* scale = open_view<WexoTransformPreviewDialogView>();
  ASSERT_NE(scale, nullptr);
  type_into(scale->numberFields().at(0), "150");
  press(scale, "wexo.vector.ok");
  const std::map<std::string, Box> moved = inkscape_boxes();
  EXPECT_NEAR(moved.at("a").x, before.at("a").x + ten_mm, 1e-3);
  EXPECT_NEAR(moved.at("a").y, before.at("a").y, 1e-3);
  const auto centre_x = [](const Box& b) { return b.x + b.w / 2; };
  const auto centre_y = [](const Box& b) { return b.y + b.h / 2; };
  EXPECT_NEAR(centre_x(moved.at("b")), centre_x(before.at("b")), 1e-3) << "scaled about its centre";
  EXPECT_NEAR(centre_y(moved.at("b")), centre_y(before.at("b")), 1e-3);
  // The painted height of b is 20 + 1 = 21 before and 30 + 1.5 = 31.5 after. With the strokes
  // taken off, both sides of the comparison come to 30.
  EXPECT_NEAR(moved.at("b").h - 1.5, (before.at("b").h - 1) * 1.5, 1e-3) << "the stroke scales with it";

  select({"a", "b"});
  roads().openTransformEach();
  auto* each = open_view<WexoTransformEachDialogView>();
  ASSERT_NE(each, nullptr);
  each->field(&WexoTransformEachModel::scaleV)->setText("50");
  press(each, "wexo.vector.ok");
  const std::map<std::string, Box> after = inkscape_boxes();
  // These boxes are compared with moved, not before, because the earlier two dialogs have already
  // changed the drawing.
  for (const char* id : {"a", "b"}) {
    EXPECT_NEAR(centre_x(after.at(id)), centre_x(moved.at(id)), 1e-3) << id << ": centres kept";
    EXPECT_NEAR(centre_y(after.at(id)), centre_y(moved.at(id)), 1e-3) << id;
    EXPECT_LT(after.at(id).h, moved.at(id).h) << id;
  }
  // An optional check that the saved file is well-formed XML; it is passed over when xmllint is
  // not there.
  if (korvi::testing::program_on_path("xmllint")) {
    std::string error;
    EXPECT_TRUE(korvi::testing::run_program({"xmllint", "--noout", saved().string()}, {}, &error)) << error;
  }
}

TEST_F(VectorTransformDialogs, a_reflected_drawing_renders_as_the_flopped_picture_of_it) {
  for (const char* program : {"rsvg-convert", "convert", "compare"})
    if (!korvi::testing::program_on_path(program)) GTEST_SKIP() << program << " is not installed";
  // A lopsided triangle whose box is centred on the page, so the flip about
  // the selection's centre is the page's mirror image.
  ASSERT_TRUE(master().loadMasterSVG(
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"60\"><g id=\"L1\"><title>Layer 1</title>"
      "<path id=\"t\" d=\"M10 10L90 10L10 50Z\" fill=\"#c02020\"/><circle id=\"c\" cx=\"30\" cy=\"20\" r=\"6\" "
      "fill=\"#2040c0\"/></g></svg>"));
  // The load replaced the drawing from SetUp, so the current layer has to be set again.
  ASSERT_TRUE(master().masterSetCurrentLayer("Layer 1"));
  master().masterSelectAllNids("Layer 1");  // gives the new elements their nids
  const std::filesystem::path drawn = dir_ / "before.png", flopped = dir_ / "flopped.png",
                              reflected = dir_ / "reflected.png";
  std::string error;
  // This picture has to be taken before the reflection, because the later saved() call overwrites
  // the SVG it is drawn from.
  ASSERT_TRUE(korvi::testing::run_program({"rsvg-convert", "-o", drawn.string(), saved().string()}, {}, &error))
      << error;
  // -flop mirrors left to right, so x becomes 100 - x: the triangle's lower corner goes from 10 to
  // 90 and the circle's centre from 30 to 70.
  ASSERT_TRUE(korvi::testing::run_program({"convert", drawn.string(), "-flop", flopped.string()}, {}, &error))
      << error;
  // The circle lies inside the triangle's box, so the two together still span 10 to 90 and their
  // centre is x = 50, the middle of the page.
  select({"t", "c"});
  roads().open_transform_dialog("reflect");
  auto* view = open_view<WexoTransformPreviewDialogView>();
  ASSERT_NE(view, nullptr);
  press(view, "wexo.vector.ok");
  ASSERT_EQ(master().undoLabel(), "Reflect");
  ASSERT_TRUE(korvi::testing::run_program({"rsvg-convert", "-o", reflected.string(), saved().string()}, {}, &error))
      << error;
  // Exit status 0 only when no pixel differs beyond the fuzz, which takes in
  // the rasteriser's edge coverage, not quite mirror-symmetric.
  EXPECT_TRUE(korvi::testing::run_program(
      {"compare", "-metric", "AE", "-fuzz", "5%", reflected.string(), flopped.string(), "null:"}, {}, &error))
      << error << "\n" << master().serializeMasterForSave().value_or("");
  // And the check can fail: the drawing before is not its own mirror.
  EXPECT_FALSE(korvi::testing::run_program(
      {"compare", "-metric", "AE", "-fuzz", "5%", drawn.string(), flopped.string(), "null:"}, {}, &error));
}

}  // namespace

}  // namespace brenlow
