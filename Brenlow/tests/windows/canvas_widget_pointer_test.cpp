// The canvas widget hands the left button to the canvas's current tool:
// presses with their modifiers and releases; the middle button stays the
// canvas's own pan.
#include <gtest/gtest.h>

#include <QTest>

#include <chrono>
#include <vector>

#include "Brenlow/tests/qt_test_app.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/canvas-tools/line_tool.h"
#include "SkiaBridge/canvas-tools/select_tool.h"
#include "SkiaBridge/widget/WexoSkiaViewWidget.h"

namespace brenlow {
namespace {

using namespace std::chrono_literals;

TEST(CanvasWidgetPointer, left_button_presses_and_releases_reach_the_current_tool) {
  ensure_qt_test_application();
  skiabridge::WexoSkiaModel model;
  ASSERT_TRUE(model.loadMasterSVG("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 200 100'>"
                                  "<g id='layer1'><rect data-wexo-nid='1' x='10' y='10' width='30' height='20'/>"
                                  "</g></svg>"));
  skiabridge::WexoSkiaViewWidget widget;
  skiabridge::WexoSkiaView& canvas = widget.canvas();
  canvas.setMasterModel(&model);
  widget.resize(200, 100);
  widget.show();
  run_events_for(20ms);
  canvas.setFitZoom(1);
  std::vector<std::vector<double>> lines;
  canvas.onNativeCreateLine = [&](double x1, double y1, double x2, double y2) { lines.push_back({x1, y1, x2, y2}); };
  canvas.setActiveTool("line");
  const skiabridge::WexoPoint first = canvas.worldFromView({50, 40});
  QTest::mouseClick(&widget, Qt::LeftButton, Qt::NoModifier, QPoint(50, 40));
  ASSERT_TRUE(canvas.toolAs<skiabridge::LineTool>()->armed());
  EXPECT_FALSE(canvas.leftButtonDown()) << "the release came too";
  const skiabridge::WexoPoint end = canvas.worldFromView({80, 40});
  QTest::mouseClick(&widget, Qt::LeftButton, Qt::AltModifier, QPoint(80, 40));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_DOUBLE_EQ(lines[0][0], 2 * first.x - end.x) << "Alt centres the line on the first click";
  QTest::mouseClick(&widget, Qt::LeftButton, Qt::NoModifier, QPoint(50, 40));
  QTest::mouseClick(&widget, Qt::LeftButton, Qt::ShiftModifier, QPoint(80, 43));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NEAR(lines[1][3], lines[1][1], 1e-9) << "Shift keeps the line level";

  // The selection tool's move drag ends with the release.
  canvas.setActiveTool("select");
  skiabridge::MoveTool& move = canvas.toolAs<skiabridge::SelectTool>()->move();
  QTest::mousePress(&widget, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
  EXPECT_TRUE(canvas.leftButtonDown());
  move.pointerDown(canvas.toolPointer({20, 20}));
  QTest::mouseRelease(&widget, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
  EXPECT_FALSE(move.pending());
  EXPECT_FALSE(canvas.leftButtonDown());

  // The middle button pans and leaves the tool alone.
  move.pointerDown(canvas.toolPointer({20, 20}));
  const skiabridge::WexoPoint pan = canvas.pan();
  QTest::mousePress(&widget, Qt::MiddleButton, Qt::NoModifier, QPoint(20, 20));
  QTest::mouseRelease(&widget, Qt::MiddleButton, Qt::NoModifier, QPoint(20, 20));
  EXPECT_TRUE(move.pending());
  EXPECT_EQ(canvas.pan(), pan);
  canvas.setMasterModel(nullptr);
}

}  // namespace
}  // namespace brenlow
