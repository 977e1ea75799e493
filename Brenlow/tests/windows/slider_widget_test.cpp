// The slider on screen: the pointer reaches its model and the knob is drawn
// where the model puts it.
#include <gtest/gtest.h>

#include <QTest>

#include <vector>

#include "Brenlow/controls/WexoSliderWidget.h"
#include "Brenlow/tests/qt_test_app.h"

namespace brenlow {

namespace {

// A 0 to 100 slider with steps of 1 in a shown window. The config's lambdas capture `this`, so a
// Slider must stay where it was constructed and not be copied.
struct Slider {
  // Declared first because members are constructed in order: the application has to exist before
  // the QWidget member `window` is built.
  struct App {
    App() { ensure_qt_test_application(); }
  } app;
  double value = 0;
  std::vector<double> commits;
  // Owned by `window` through Qt's parent link, so nothing deletes it here.
  WexoSliderWidget* widget = nullptr;
  QWidget window;

  explicit Slider(bool appkit = true) {
    WexoSlider::Config config;
    config.value = {[this] { return value; }, [this](double v) { value = v; }};
    config.lower = 0;
    config.upper = 100;
    config.step = 1;
    config.appkitDrag = appkit;
    config.showsTicks = true;
    config.onCommit = [this](double v) { commits.push_back(v); };
    widget = new WexoSliderWidget(config, &window);
    widget->setGeometry(0, 0, 220, 24);
    window.resize(240, 40);
    window.show();
  }
};

TEST(SliderWidget, a_drag_writes_the_value_once_at_the_release) {
  Slider s;
  // The knob travels from x = 5 to x = 215 in the 220 wide widget, 210 pixels for 100 units. The
  // press at 47 stands for 42 / 210 = 20, and the move to 110 for 105 / 210 = 50.
  QTest::mousePress(s.widget, Qt::LeftButton, {}, QPoint(5 + 42, 8));
  QTest::mouseMove(s.widget, QPoint(110, 8));
  // Until the release the new value lives in the model's draft alone; the bound value stays at 0.
  EXPECT_EQ(s.value, 0);
  EXPECT_EQ(s.widget->model().draft(), 50);
  EXPECT_EQ(s.widget->accessibleDescription(), "50");
  QTest::mouseRelease(s.widget, Qt::LeftButton, {}, QPoint(110, 8));
  EXPECT_EQ(s.value, 50);
  EXPECT_EQ(s.commits, std::vector<double>{50});
  EXPECT_EQ(s.widget->accessibleName(), "Slider");
}

TEST(SliderWidget, hiding_mid_drag_commits_once_and_disabled_ignores_the_pointer) {
  Slider s;
  // x = 215 is the right end of the travel, so the pending value is 100. No release follows:
  // hiding has to finish the drag.
  QTest::mousePress(s.widget, Qt::LeftButton, {}, QPoint(215, 8));
  s.widget->hide();
  EXPECT_EQ(s.commits, std::vector<double>{100});
  s.widget->show();
  s.widget->setEnabled(false);
  // On an enabled slider this click at the left end would give 0, so a value still at 100 shows it
  // was ignored.
  QTest::mouseClick(s.widget, Qt::LeftButton, {}, QPoint(5, 8));
  EXPECT_EQ(s.value, 100);
  EXPECT_EQ(s.commits.size(), 1u);
}

TEST(SliderWidget, the_knob_is_drawn_at_the_value) {
  Slider s;
  s.value = 25;
  // The test changed the value behind the model's back; passing the model its own config again
  // makes it take up the 25 before drawing.
  s.widget->model().reconfigure(s.widget->model().config());
  QImage picture = s.widget->grab().toImage();
  ASSERT_EQ(picture.height(), 24);
  const int knob = static_cast<int>(s.widget->model().knobX(220));
  // A quarter of the 210 pixel travel is 52.5, so knobX is 57.5. The cast cuts it to 57, and the
  // integer division 210 / 4 = 52 gives the same 57.
  EXPECT_EQ(knob, 5 + 210 / 4);
  // The knob is white; the track beside it is not.
  EXPECT_EQ(picture.pixelColor(knob, 8), QColor(Qt::white));
  EXPECT_NE(picture.pixelColor(knob + 30, 8), QColor(Qt::white));
}

}  // namespace

}  // namespace brenlow
