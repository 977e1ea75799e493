// The Transform palette's model over a real raster window: its stored
// preferences, the fields it reads from the canvas for each target, typed
// values that the canvas applies (one Free Transform step for a pixel
// layer), and the actions refused without a target; and its view's rows.

#include <gtest/gtest.h>

#include <QAbstractButton>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QToolButton>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/doc-manager/WexoDocWindowController.h"
#include "Brenlow/WexoMenuBuilder.h"
#include "Brenlow/controls/WexoNumberBoxWidget.h"
#include "Brenlow/palettes/WexoPaletteManager.h"
#include "Brenlow/palettes/WexoTransformPaletteView.h"
#include "Brenlow/palettes/WexoTransformReferencePicker.h"
#include "Brenlow/doc-manager/WexoTransformVM.h"
#include "Brenlow/tests/qt_test_app.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/widget/WexoSkiaViewWidget.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/pixel_layer.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

using namespace std::chrono_literals;
using skiabridge::WexoDivuzTransformFieldAngle;
using skiabridge::WexoDivuzTransformFieldWidth;
using skiabridge::WexoDivuzTransformTargetCage;
using skiabridge::WexoDivuzTransformTargetLayer;
using skiabridge::WexoDivuzTransformTargetNone;

// Drives a Transform palette model against a shown 400 x 300 raster document, then checks the
// palette's view and its reference picker. The fixture opens the document, waits for its editor to
// load and paints one layer, which is the target the tests start from. They change fields through
// the model and compare the undo cursor to see whether a step was written. A model reads the
// canvas when given a document and on refresh, but a plain refresh reads nothing while the palette
// counts as hidden.
class TransformPalette : public ::testing::Test {
 public:
  void SetUp() override {
    ensure_qt_test_application();
    if (!WexoMenuBuilder::current()) builder_ = std::make_unique<WexoMenuBuilder>();
    WexoMenuBuilder::current()->build_main_menu();
    defaults_ = std::make_unique<platform::UserDefaults>(dir_.path() / "defaults.json");
    document_ = new Document();
    std::string error;
    ASSERT_TRUE(document_->doc_gui->raster().ensure_divuz_model().files().newDocumentWithWidth(400, 300, 72, 3, 1,
                                                                                               0xFFFFFF, &error))
        << error;
    document_->makeWindowControllers();
    document_->showWindows();
    window_ = document_->windowController();
    ASSERT_TRUE(window_);
    // Loading finishes in the event loop, so both conditions are polled: the layer calls below
    // need a loaded editor and a raster canvas.
    ASSERT_TRUE(run_events_until(
        [&] { return controller().document().boot().editor_data_loaded && canvas().isDivuzDocument(); }, 5000ms));
    // 100 x 50 opaque pixels at (10, 20).
    layer_ = model().layers().newLayer("A", "normal", 255, &error);
    auto& pixels = static_cast<photodoc::PixelLayer&>(*model().divuzDocument()->layers.find(layer_));
    // The rectangle reads top, left, bottom, right: columns 10 to 110 give the width of 100 and
    // rows 20 to 70 the height of 50.
    ASSERT_TRUE(pixels.allocate_planes({20, 10, 70, 110}, 3, true, 40, 255));
  }
  void TearDown() override {
    if (document_) document_->close();
    // window_ is a QPointer and turns null once Qt has destroyed the window. Waiting for that
    // keeps the window from outliving the defaults and menu builder, which go with the fixture.
    run_events_until([&] { return window_.isNull(); }, 2000ms);
  }
  WexoDocManager& controller() { return *document_->doc_gui; }
  skiabridge::WexoSkiaView& canvas() { return controller().document().main_skia_view()->canvas(); }
  skiabridge::RasterSession& model() { return *controller().raster().divuz_model(); }
  // A model of the test's own, over its own defaults, shown on screen.
  std::unique_ptr<WexoTransformVM> followingModel() {
    auto vm = std::make_unique<WexoTransformVM>(*defaults_);
    // Set before setDoc, which makes the first read: callers check the target and fields at once,
    // without a refresh.
    vm->paletteVisible = [] { return true; };
    vm->setDoc(document_->doc_gui);
    return vm;
  }

  korvi::testing::TempDir dir_;
  // Declared after dir_, so it is destroyed while the directory holding its file still exists.
  std::unique_ptr<platform::UserDefaults> defaults_;
  std::unique_ptr<WexoMenuBuilder> builder_;
  QPointer<Document> document_;
  QPointer<QWidget> window_;
  std::uint64_t layer_ = 0;
};

// Each case stores raw JSON and builds a new model to read it. A reference point counts only as an
// integer from 0 to 8 and otherwise becomes 0; the link counts only as a boolean and otherwise
// becomes true.
TEST_F(TransformPalette, stored_preferences_read_leniently) {
  struct Case {
    nlohmann::json reference, linked;
    std::int64_t expectedReference;
    bool expectedLinked;
  };
  // A null stands for an absent key. 9 and -1 lie just outside the nine points, and the string "4"
  // is refused, not converted to 4.
  const Case cases[] = {{nullptr, nullptr, 0, true}, {9, "yes", 0, true}, {-1, false, 0, false},
                        {"4", true, 0, true},        {8, false, 8, false}};
  for (const Case& c : cases) {
    if (c.reference.is_null()) defaults_->remove("WexoTransformReferencePoint");
    else defaults_->set("WexoTransformReferencePoint", c.reference);
    if (c.linked.is_null()) defaults_->remove("WexoTransformLinked");
    else defaults_->set("WexoTransformLinked", c.linked);
    WexoTransformVM vm(*defaults_);
    EXPECT_EQ(vm.referencePoint(), c.expectedReference) << c.reference;
    EXPECT_EQ(vm.linked(), c.expectedLinked) << c.linked;
  }
}

TEST_F(TransformPalette, a_typed_width_keeps_the_reference_point_in_one_step) {
  std::unique_ptr<WexoTransformVM> vm = followingModel();
  EXPECT_EQ(vm->target(), WexoDivuzTransformTargetLayer);
  EXPECT_EQ(vm->title(), "Pixel Layer");
  EXPECT_DOUBLE_EQ(vm->x(), 10);
  EXPECT_DOUBLE_EQ(vm->width(), 100);
  // Point 8 is the bottom right corner, so X becomes 10 + 100 = 110 and Y becomes 20 + 50 = 70
  // while the layer stays put.
  vm->setReferencePoint(8);
  EXPECT_DOUBLE_EQ(vm->x(), 110) << "a new reference point moves X and Y only";
  EXPECT_DOUBLE_EQ(vm->y(), 70);
  EXPECT_DOUBLE_EQ(vm->width(), 100);
  vm->setReferencePoint(0);
  const std::int64_t steps = model().undoCursor();
  // The link is on by default, so going from 100 to 200 doubles the height from 50 to 100 as well.
  // The top left corner is the anchor, which leaves X and Y alone. The whole transform is finished
  // within this call.
  vm->apply(WexoDivuzTransformFieldWidth, 200);
  EXPECT_EQ(model().undoCursor(), steps + 1);
  EXPECT_EQ(model().undoLabel(), "Free Transform");
  EXPECT_DOUBLE_EQ(vm->width(), 200);
  EXPECT_DOUBLE_EQ(vm->height(), 100) << "constrain proportions carries the height";
  EXPECT_DOUBLE_EQ(vm->x(), 10);
  EXPECT_DOUBLE_EQ(vm->y(), 20);
  EXPECT_FALSE(canvas().rasterHost().divuzFreeTransformActive());
  // Toggling the link stores it and asks the canvas nothing.
  vm->setLinked(false);
  EXPECT_FALSE(defaults_->get_bool("WexoTransformLinked", true));
}

TEST_F(TransformPalette, the_cage_turns_to_a_typed_angle_and_nothing_else_acts_without_a_session) {
  std::unique_ptr<WexoTransformVM> vm = followingModel();
  const std::int64_t steps = model().undoCursor();
  vm->commit();
  vm->cancel();
  EXPECT_EQ(model().undoCursor(), steps) << "no cage, no Place box: commit and cancel do nothing";
  ASSERT_TRUE(canvas().rasterHost().divuzBeginFreeTransform());
  // The cage was opened on the canvas, not through the model, so the model must read again before
  // its target changes from layer to cage.
  vm->refreshForced();
  EXPECT_EQ(vm->target(), WexoDivuzTransformTargetCage);
  EXPECT_EQ(vm->title(), "Free Transform");
  EXPECT_TRUE(vm->hasSession());
  EXPECT_FALSE(vm->canFlip());
  vm->flip(true);
  EXPECT_EQ(model().undoCursor(), steps) << "flips wait for the cage to close";
  vm->setReferencePoint(4);
  // The angle turns the open cage about its centre, point 4, and leaves it open for a later commit
  // or cancel.
  vm->apply(WexoDivuzTransformFieldAngle, 30);
  EXPECT_DOUBLE_EQ(vm->degrees(), 30);
  EXPECT_TRUE(canvas().rasterHost().divuzFreeTransformActive());
  vm->cancel();
  EXPECT_FALSE(canvas().rasterHost().divuzFreeTransformActive());
  EXPECT_EQ(vm->target(), WexoDivuzTransformTargetLayer);
  EXPECT_EQ(model().undoCursor(), steps);
}

TEST_F(TransformPalette, nothing_to_transform_keeps_every_field_at_zero) {
  model().layers().setActiveLayer(model().divuzDocument()->background_layer()->id);
  std::unique_ptr<WexoTransformVM> vm = followingModel();
  EXPECT_EQ(vm->target(), WexoDivuzTransformTargetNone);
  EXPECT_EQ(vm->title(), "Nothing to transform");
  // Plants a stale value, so the zero below shows that a refused apply resets the field and does
  // not merely leave it alone.
  vm->width.set(300);
  vm->apply(WexoDivuzTransformFieldWidth, 300);
  EXPECT_DOUBLE_EQ(vm->width(), 0);
  // The followed window goes: the next refresh shows no document.
  vm->doc.reset();
  vm->refreshForced();
  EXPECT_EQ(vm->title(), "No document");
}

TEST_F(TransformPalette, a_hidden_palette_asks_the_canvas_nothing) {
  std::unique_ptr<WexoTransformVM> vm = followingModel();
  // The first read was made while visible and found the layer. From here a plain refresh must keep
  // that state, even with a cage open.
  vm->paletteVisible = [] { return false; };
  ASSERT_TRUE(canvas().rasterHost().divuzBeginFreeTransform());
  vm->refresh();
  EXPECT_EQ(vm->target(), WexoDivuzTransformTargetLayer) << "still the state read while shown";
  canvas().rasterHost().divuzTransformCancel();
}

TEST_F(TransformPalette, the_view_enables_its_rows_by_target) {
  WexoPaletteManager manager(*defaults_);
  manager.setActiveDoc(document_->doc_gui);
  // The view shows the shared model; here no palette panel hosts it.
  WexoTransformVM& shared = WexoTransformVM::shared();
  // The shared model outlives this test, so its visibility hook is saved here and put back at the
  // end.
  const std::function<bool()> visible = shared.paletteVisible;
  shared.paletteVisible = [] { return true; };
  WexoTransformPaletteView view(manager);
  view.show();
  ASSERT_TRUE(run_events_until([&] { return view.statusTitle()->text() == "Pixel Layer"; }, 2000ms));
  EXPECT_TRUE(view.field(0)->isEnabled());
  EXPECT_TRUE(view.field(4)->isEnabled()) << "a pixel layer turns";
  EXPECT_TRUE(view.flipHorizontalButton()->isEnabled());
  EXPECT_TRUE(view.cancelButton()->isHidden());
  ASSERT_TRUE(canvas().rasterHost().divuzBeginFreeTransform());
  ASSERT_TRUE(run_events_until([&] { return view.statusTitle()->text() == "Free Transform"; }, 2000ms));
  EXPECT_FALSE(view.flipHorizontalButton()->isEnabled());
  EXPECT_FALSE(view.commitButton()->isHidden());
  canvas().rasterHost().divuzTransformCancel();
  // In a 34 x 34 picker the last cell's centre lies 3.5 in from the right and bottom edges: 34 -
  // 3.5 = 30.5. A point half a pixel off it still hits cell 8.
  EXPECT_EQ(WexoTransformReferencePicker::cellCentre(8, QSizeF(34, 34)), QPointF(30.5, 30.5));
  EXPECT_EQ(view.picker()->cellAt(QPointF(30, 31)), 8);
  shared.paletteVisible = visible;
  // Lets go of the document before the fixture closes it, so that the shared model does not carry
  // it into later tests.
  shared.doc.reset();
}

// Each dot of the reference picker is a button of its own for assistive
// software: named by row and column, and "selected" on the chosen one; an
// assistive press selects like a click.
TEST(TransformReferencePicker, cells_are_named_buttons_that_select) {
  ensure_qt_test_application();
  WexoTransformReferencePicker picker;
  // No cell has index -1, so a callback that never ran cannot pass for a selection.
  std::int64_t told = -1;
  picker.onSelect = [&](std::int64_t index) { told = index; };
  picker.setSelectedIndex(4);
  struct Case {
    std::int64_t index;
    const char* id;
    const char* label;
  };
  // The two digits of an id are row and column, with index = 3 * row + column: index 5 is row 1,
  // column 2, hence ref.12.
  for (const Case c : {Case{0, "wexo.transform.ref.00", "Top Left Reference Point"},
                       Case{4, "wexo.transform.ref.11", "Middle Center Reference Point"},
                       Case{5, "wexo.transform.ref.12", "Middle Right Reference Point"},
                       Case{8, "wexo.transform.ref.22", "Bottom Right Reference Point"}}) {
    const QAbstractButton* cell = picker.cell(c.index);
    EXPECT_EQ(cell->objectName().toStdString(), c.id);
    EXPECT_EQ(cell->accessibleName().toStdString(), c.label);
    EXPECT_EQ(cell->accessibleDescription().toStdString(), c.index == 4 ? "selected" : "") << c.id;
    EXPECT_EQ(cell->geometry().size(), QSize(14, 14)) << c.id;
    EXPECT_EQ(picker.cellAt(QRectF(cell->geometry()).center()), c.index) << c.id << ": over its dot";
  }
  // click() involves no mouse position. It must report the index, move the selection and clear the
  // mark on cell 4.
  picker.cell(8)->click();
  EXPECT_EQ(told, 8);
  EXPECT_EQ(picker.selectedIndex(), 8);
  EXPECT_EQ(picker.cell(8)->accessibleDescription().toStdString(), "selected");
  EXPECT_EQ(picker.cell(4)->accessibleDescription().toStdString(), "");
}

}  // namespace
}  // namespace brenlow
