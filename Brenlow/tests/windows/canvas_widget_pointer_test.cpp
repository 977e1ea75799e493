// The canvas widget hands the left button to the canvas's current tool:
// presses with their modifiers and releases; the middle button stays the
// canvas's own pan.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QStyleHints>
#include <QTest>

#include <chrono>
#include <vector>

#include "Brenlow/tests/qt_test_app.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/canvas-tools/line_tool.h"
#include "SkiaBridge/canvas-tools/select_tool.h"
#include "SkiaBridge/canvas-tools/text_tool.h"
#include "SkiaBridge/master/text_measure.h"
#include "vector-engine/text/text_engine.h"
#include "SkiaBridge/widget/WexoSkiaViewWidget.h"

namespace brenlow {
namespace {

using namespace std::chrono_literals;

// A shown 200 × 100 canvas widget over a master made of `svg`.
struct ShownCanvas {
  // The application comes before the widget.
  struct App {
    App() { ensure_qt_test_application(); }
  } app;
  skiabridge::WexoSkiaModel model;
  skiabridge::WexoSkiaViewWidget widget;
  skiabridge::WexoSkiaView& canvas = widget.canvas();
  explicit ShownCanvas(const char* svg) {
    EXPECT_TRUE(model.loadMasterSVG(svg));
    model.masterSeedUnmarkedNids();
    canvas.setMasterModel(&model);
    widget.resize(200, 100);
    widget.show();
    run_events_for(20ms);
    canvas.setFitZoom(1);
  }
  ~ShownCanvas() {
    canvas.setActiveTool("select");
    canvas.setMasterModel(nullptr);
  }
};

TEST(CanvasWidgetPointer, left_button_presses_and_releases_reach_the_current_tool) {
  ShownCanvas shown("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 200 100'>"
                    "<g id='layer1'><rect data-wexo-nid='1' x='10' y='10' width='30' height='20'/></g></svg>");
  skiabridge::WexoSkiaViewWidget& widget = shown.widget;
  skiabridge::WexoSkiaView& canvas = shown.canvas;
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
}

// Qt delivers a triple click as press, release, double click, release and
// a plain press: the widget counts that press as the third click when it
// comes within the double-click time and distance.
TEST(CanvasWidgetPointer, the_press_after_a_double_click_is_a_triple_click_when_soon_and_near) {
  ensure_qt_test_application();
  svgscene::TextEngine* fonts = skiabridge::wexo_shared_text_engine();
  if (!fonts || !fonts->ready()) GTEST_SKIP() << "no fonts to shape with";
  const QStyleHints* hints = QGuiApplication::styleHints();
  const quint64 interval = static_cast<quint64>(hints->mouseDoubleClickInterval());
  const int reach = hints->mouseDoubleClickDistance();
  struct Case {
    const char* name;
    quint64 delay;  // after the double click's press, milliseconds
    int dx;         // view points right of it
    const char* selected;
  };
  const Case cases[] = {
      {"soon and near", 50, 0, "ab cd"},
      {"at the time limit", interval, 0, "ab cd"},
      {"too late", interval + 50, 0, ""},
      {"too far", 50, reach + 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShownCanvas shown("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 200 100'>"
                      "<g id='layer1'><title>Art</title><text id='t' x='20' y='40' font-family='Sans' "
                      "font-size='20'>ab cd</text></g></svg>");
    skiabridge::WexoSkiaViewWidget& widget = shown.widget;
    skiabridge::WexoSkiaView& canvas = shown.canvas;
    canvas.setActiveTool("text");
    const cairo_matrix_t m = canvas.cameraMatrix();
    const double s = canvas.backingScale();
    // On the "a" of the text.
    const QPointF at((m.xx * 24 + m.x0) / s, (m.yy * 34 + m.y0) / s);
    const auto send = [&](QEvent::Type type, QPointF where, quint64 time) {
      const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
      QMouseEvent event(type, where, widget.mapToGlobal(where), Qt::LeftButton, held, Qt::NoModifier);
      event.setTimestamp(time);
      QApplication::sendEvent(&widget, &event);
    };
    send(QEvent::MouseButtonPress, at, 1000);
    send(QEvent::MouseButtonRelease, at, 1010);
    send(QEvent::MouseButtonDblClick, at, 1100);
    send(QEvent::MouseButtonRelease, at, 1110);
    skiabridge::TextTool* tool = canvas.toolAs<skiabridge::TextTool>();
    ASSERT_TRUE(tool && tool->session().active());
    EXPECT_EQ(tool->session().selectedString(), "ab") << "the double click selects the word";
    const QPointF third = at + QPointF(c.dx, 0);
    send(QEvent::MouseButtonPress, third, 1100 + c.delay);
    send(QEvent::MouseButtonRelease, third, 1110 + c.delay);
    EXPECT_EQ(tool->session().selectedString(), c.selected);
    // A fourth press is a single click again.
    send(QEvent::MouseButtonPress, at, 1150 + c.delay);
    send(QEvent::MouseButtonRelease, at, 1160 + c.delay);
    EXPECT_EQ(tool->session().selectedString(), "");
  }
}

}  // namespace
}  // namespace brenlow
