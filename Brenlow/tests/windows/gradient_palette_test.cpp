// The Gradient palette over a real vector window: the selection's gradient
// read into the palette, an angle drag as one undo step, the kind buttons'
// live apply, Apply enabled only with something to apply to, the mesh kind
// and the stop bar's drag and double-click.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QToolButton>

#include <nlohmann/json.hpp>

#include "Brenlow/controls/WexoColorPickerWidget.h"
#include "Brenlow/controls/WexoColorPickerWindow.h"
#include "Brenlow/doc-manager/XColors.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/palettes/gradient/WexoGradientBarView.h"
#include "Brenlow/palettes/gradient/WexoGradientPaletteRoot.h"
#include "Brenlow/palettes/gradient/WexoGradientPaletteView.h"
#include "Brenlow/tests/vector_palette_fixture.h"
#include "Brenlow/doc-manager/WexoWindowTools.h"
#include "Brenlow/doc-manager/WexoWindowVector.h"

namespace brenlow {
namespace {

// Object a carries the red to blue gradient and b a flat green, so a test can either load an
// existing gradient through a or turn a plain fill into one through b. The gradient gives no
// direction, so SVG's default, left to right, applies.
const char* kDocument =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"200\">"
    "<defs><linearGradient id=\"lg\"><stop offset=\"0\" stop-color=\"#ff0000\"/>"
    "<stop offset=\"1\" stop-color=\"#0000ff\"/></linearGradient></defs>"
    "<g id=\"L1\"><title>Layer 1</title>"
    "<rect id=\"a\" x=\"10\" y=\"10\" width=\"80\" height=\"40\" fill=\"url(#lg)\"/>"
    "<rect id=\"b\" x=\"100\" y=\"100\" width=\"40\" height=\"40\" fill=\"#00ff00\"/>"
    "</g></svg>";

// Finds where the handle's centre would lie at a given value without moving the slider. The style
// works from the option alone, so range and orientation are copied in and the wanted value stands
// in for the current one. The point is in the slider's own coordinates, as QTest's mouse calls
// expect.
QPoint knob(QSlider* slider, int value) {
  QStyleOptionSlider option;
  option.initFrom(slider);
  option.orientation = slider->orientation();
  option.minimum = slider->minimum();
  option.maximum = slider->maximum();
  option.sliderPosition = value;
  option.sliderValue = value;
  return slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider).center();
}

class VectorGradient : public VectorPaletteFixture {
 protected:
  // The document is opened here, so each test builds its palette with a vector window already
  // there.
  void SetUp() override {
    VectorPaletteFixture::SetUp();
    open_vector_document(kDocument, "gradients.svg");
  }
  WexoSkiaEngine& engine() { return *controller().vector().skia_engine(); }
  // Real time, for what must not happen before a delay ends.
  void wait(int ms) { run_events_for(std::chrono::milliseconds(ms)); }
  // Until `done`, for what a delay or the queue brings.
  static void wait_until(const std::function<bool()>& done) { run_events_until(done, std::chrono::seconds(5)); }
  // The count is captured by value, so a test may reuse its own variable afterwards, while the
  // undo cursor is read afresh at each poll. The match is exact: a second, unwanted step does not
  // count as done. The wait reports nothing back, which is why the tests check the count again
  // after it.
  std::function<bool()> steps_are(std::int64_t steps) {
    return [this, steps] { return master().undoCursor() == steps; };
  }
};

TEST_F(VectorGradient, the_selection_loads_and_an_angle_drag_is_one_step) {
  WexoGradientPaletteRoot root(*manager_);
  root.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&root));
  select({"a"});
  settle();
  // Sorted by offset, so index 0 is the red stop at 0 and index 1 the blue one at 1. The palette
  // holds colours in upper case, though the document writes them in lower case.
  const auto stops = root.model().sortedStops();
  ASSERT_EQ(stops.size(), 2u);
  EXPECT_EQ(stops[0].color, "#FF0000");
  EXPECT_EQ(stops[1].color, "#0000FF");
  auto* apply = root.findChild<QPushButton*>("wexo.gradient.apply");
  ASSERT_TRUE(apply);
  EXPECT_TRUE(apply->isEnabled());

  auto* slider = root.findChild<QSlider*>("wexo.gradient.angle");
  ASSERT_TRUE(slider);
  // Counted after the selection has loaded, so that only steps made by the drag show up in the
  // comparison.
  const std::int64_t steps = master().undoCursor();
  const QPoint start = knob(slider, slider->value()), end = knob(slider, 90);
  QTest::mousePress(slider, Qt::LeftButton, {}, start);
  for (int i = 1; i <= 4; ++i) {
    // Multiplying before dividing rounds only once, so the fourth move lands exactly on the end
    // point. With 10 pixels to travel, dividing first would give 3 a move and end at 12.
    QTest::mouseMove(slider, start + (end - start) * i / 4);
    // Lets events and timers run while the button is still down, so that a preview has its chance
    // to make a step.
    wait(30);
  }
  EXPECT_EQ(master().undoCursor(), steps) << "previews make no step";
  QTest::mouseRelease(slider, Qt::LeftButton, {}, end);
  wait_until(steps_are(steps + 1));
  EXPECT_EQ(master().undoCursor(), steps + 1);
  const auto read = engine().js_get_gradient_fill_a("fill");
  ASSERT_TRUE(read);
  // Compared with the palette's angle and not with 90, because whole pixels decide where the drag
  // ends.
  EXPECT_NEAR((*read)["angle"].get<double>(), root.model().angle(), 0.5);
  // The agreement above would also hold if neither side had changed; this shows that the drag did
  // turn the gradient.
  EXPECT_GT(root.model().angle(), 45);
}

TEST_F(VectorGradient, a_kind_click_writes_after_the_delay_and_apply_needs_a_selection) {
  WexoGradientPaletteRoot root(*manager_);
  root.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&root));
  select({"b"});
  settle();
  auto* radial = root.findChild<QToolButton*>("wexo.gradient.kind.radial");
  ASSERT_TRUE(radial);
  const std::int64_t steps = master().undoCursor();
  QTest::mouseClick(radial, Qt::LeftButton);
  // Must stay shorter than the live apply's delay, or the step would already be there at the next
  // check.
  wait(50);
  EXPECT_EQ(master().undoCursor(), steps) << "the live apply waits";
  wait_until(steps_are(steps + 1));
  EXPECT_EQ(master().undoCursor(), steps + 1);
  const auto read = engine().js_get_gradient_fill_a("fill");
  ASSERT_TRUE(read);
  EXPECT_EQ((*read)["type"], "radial");

  select({});
  settle();
  EXPECT_FALSE(root.findChild<QPushButton*>("wexo.gradient.apply")->isEnabled());
}


TEST_F(VectorGradient, the_mesh_kind_reads_but_never_writes_on_its_own) {
  WexoGradientPaletteRoot root(*manager_);
  root.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&root));
  select({"b"});
  settle();
  const std::int64_t steps = master().undoCursor();
  QTest::mouseClick(root.findChild<QToolButton*>("wexo.gradient.kind.mesh"), Qt::LeftButton);
  // A step that must not come cannot be polled for, so this waits a fixed time, which has to
  // outlast the live apply's delay to prove anything.
  wait(400);
  EXPECT_EQ(root.model().kind(), "mesh");
  EXPECT_EQ(master().undoCursor(), steps) << "choosing mesh, or loading one, writes nothing";
  QTest::mouseClick(root.findChild<QPushButton*>("wexo.gradient.apply"), Qt::LeftButton);
  wait_until(steps_are(steps + 1));
  EXPECT_EQ(master().undoCursor(), steps + 1) << "Apply sends the mesh";
  EXPECT_TRUE(engine().js_get_mesh_gradient_a("fill").has_value());
}


TEST_F(VectorGradient, mesh_steppers_reshape_the_grid_and_a_corner_is_written_alone) {
  WexoGradientPaletteRoot root(*manager_);
  root.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&root));
  select({"b"});
  settle();
  // The kind buttons take their clicks through the catcher over them: a
  // release outside chooses nothing.
  QWidget* catcher = root.findChild<QWidget*>("wexo.gradient.kind.catcher.mesh");
  ASSERT_TRUE(catcher);
  const std::string kind = root.model().kind();
  QTest::mousePress(catcher, Qt::LeftButton, {}, catcher->rect().center());
  // Built by hand and sent straight to the catcher, so it receives the release although the point
  // lies outside its rectangle.
  QMouseEvent away(QEvent::MouseButtonRelease, QPointF(-5, -5), catcher->mapToGlobal(QPointF(-5, -5)), Qt::LeftButton,
                   Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(catcher, &away);
  EXPECT_EQ(root.model().kind(), kind);
  QTest::mouseClick(root.findChild<QToolButton*>("wexo.gradient.kind.mesh"), Qt::LeftButton);
  wait_until([&] { return root.model().kind() == "mesh"; });
  EXPECT_EQ(root.model().kind(), "mesh");
  // The object needs a mesh of its own before the stepper below can reshape it.
  QTest::mouseClick(root.findChild<QPushButton*>("wexo.gradient.apply"), Qt::LeftButton);
  wait_until([&] { return engine().js_get_mesh_gradient_a("fill").has_value(); });
  ASSERT_TRUE(engine().js_get_mesh_gradient_a("fill").has_value());
  auto* rows = root.findChild<QSpinBox*>("wexo.gradient.mesh.rows");
  ASSERT_TRUE(rows);
  const int before = rows->value();
  // Counts corner rows by looking up the first corner of row 0, 1, 2 and so on until a name is not
  // found, so the names must run without a gap. Two patch rows give corners 0.0, 1.0 and 2.0,
  // hence 3.
  auto cellRows = [&] {
    int n = 0;
    while (root.findChild<QWidget*>(QString("wexo.gradient.mesh.corner.%1.0").arg(n))) ++n;
    return n;
  };
  EXPECT_EQ(cellRows(), before + 1) << "one row of corners more than patch rows";
  std::int64_t steps = master().undoCursor();
  rows->stepUp();
  // Waits for both the palette's grid and the document's step, as either may come first. Starting
  // from 2 patch rows, the stepper makes 3, with 4 rows of corners.
  wait_until([&, steps] { return cellRows() == before + 2 && master().undoCursor() == steps + 1; });
  EXPECT_EQ(cellRows(), before + 2);
  EXPECT_EQ(master().undoCursor(), steps + 1) << "the object's mesh took the new rows in one step";
  EXPECT_EQ(engine().js_get_mesh_gradient_a("fill")->at("rows").get<int>(), before + 1);

  // A corner: live changes stay in the palette, OK writes that corner once.
  steps = master().undoCursor();
  QTest::mouseClick(root.findChild<QWidget*>("wexo.gradient.mesh.corner.0.0"), Qt::LeftButton);
  settle();
  WexoColorPickerWindow* colours = controller().tools().color_picker().color_window();
  ASSERT_TRUE(colours);
  colours->picker().model().commitHex("123456");
  // A second colour before OK shows that the last one wins and that neither makes a step.
  colours->picker().model().commitHex("654321");
  EXPECT_EQ(root.model().meshColors()[0][0], "#654321");
  EXPECT_EQ(master().undoCursor(), steps) << "nothing is written while the colour is picked";
  colours->picker().model().ok();
  wait_until(steps_are(steps + 1));
  EXPECT_EQ(master().undoCursor(), steps + 1);
  const nlohmann::json mesh = *engine().js_get_mesh_gradient_a("fill");
  EXPECT_EQ(mesh.at("colors")[0][0].at("color").get<std::string>(), "#654321");
  EXPECT_EQ(mesh.at("rows").get<int>(), before + 1) << "only the corner changed";

  // Cancel puts the old colour back in the grid and writes nothing.
  QTest::mouseClick(root.findChild<QWidget*>("wexo.gradient.mesh.corner.0.1"), Qt::LeftButton);
  settle();
  colours = controller().tools().color_picker().color_window();
  ASSERT_TRUE(colours);
  // A copy, so it keeps the colour from before the live change.
  const std::string old = root.model().meshColors()[0][1];
  colours->picker().model().commitHex("00FF00");
  colours->picker().model().cancel();
  settle();
  EXPECT_EQ(root.model().meshColors()[0][1], old);
  // The baseline still dates from before the first corner's OK, so one step more is that OK alone.
  EXPECT_EQ(master().undoCursor(), steps + 1);
}

TEST_F(VectorGradient, dragging_a_stop_on_the_bar_writes_once_and_a_double_click_adds_one) {
  WexoGradientPaletteRoot root(*manager_);
  root.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&root));
  select({"a"});
  settle();
  auto* bar = root.findChild<WexoGradientBarView*>("wexo.gradient.bar");
  ASSERT_TRUE(bar);
  const auto& geometry = bar->gesture().geometry;
  const int y = 20;
  // Offsets become whole pixels here, which is why the dragged stop is later allowed 0.02 around
  // 0.5.
  const QPoint end(static_cast<int>(geometry.markerX(1)), y), middle(static_cast<int>(geometry.markerX(0.5)), y);
  const std::int64_t steps = master().undoCursor();
  QTest::mousePress(bar, Qt::LeftButton, {}, end);
  QTest::mouseMove(bar, middle);
  QTest::mouseRelease(bar, Qt::LeftButton, {}, middle);
  wait_until(steps_are(steps + 1));
  EXPECT_EQ(master().undoCursor(), steps + 1);
  const auto moved = root.model().sortedStops();
  EXPECT_NEAR(moved[1].offset, 0.5, 0.02);
  const auto read = engine().js_get_gradient_fill_a("fill");
  ASSERT_TRUE(read);
  // Much tighter than the check above, since the document should hold the very offset the palette
  // shows, wherever the pixel fell.
  EXPECT_NEAR((*read)["stops"][1]["offset"].get<double>(), moved[1].offset, 0.001);

  // Free space between the stops now at 0 and about 0.5, so the double-click meets no marker.
  const QPoint quarter(static_cast<int>(geometry.markerX(0.25)), y);
  QTest::mouseDClick(bar, Qt::LeftButton, {}, quarter);
  wait_until([&] { return root.model().stops().size() == 3u; });
  EXPECT_EQ(root.model().stops().size(), 3u);
  // The unsorted list has the new stop last, though its offset puts it in the middle. The
  // selection is held as a stop's id, not its index.
  EXPECT_EQ(root.model().selected(), root.model().stops().back().id);
}

}  // namespace
}  // namespace brenlow
