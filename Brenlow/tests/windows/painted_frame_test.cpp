// A cell's kept drawing: copied while nothing it depends on changed, drawn
// again for a new state, size or palette, and what is copied is what was
// drawn.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QWidget>

#include "Brenlow/tests/qt_test_app.h"
#include "Brenlow/windowing/painted_frame.h"

namespace brenlow {
namespace {

// Paints a small cell through a kept frame and counts how often the drawing really runs. Each grab
// paints the cell: it hands the frame its state as numbers together with a drawing callback, and
// the frame runs the callback or copies what it kept. The drawn() count tells the two apart.
class Cell : public QWidget {
 public:
  Cell() { resize(20, 16); }
  bool on = false;
  WexoPaintedFrame frame;

 protected:
  void paintEvent(QPaintEvent*) override {
    frame.paint(*this, {on ? 1.0 : 0.0}, [this](QPainter& p) {
      p.setRenderHint(QPainter::Antialiasing);
      p.setBrush(on ? Qt::red : palette().color(QPalette::Button));
      p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    });
  }
};

TEST(PaintedFrame, draws_again_only_for_a_new_state_size_or_palette) {
  ensure_qt_test_application();
  Cell cell;
  const QImage first = cell.grab().toImage();
  EXPECT_EQ(cell.frame.drawn(), 1);
  EXPECT_EQ(cell.grab().toImage(), first) << "the copy differs from the drawing";
  EXPECT_EQ(cell.frame.drawn(), 1) << "drawn again with nothing changed";

  struct Step {
    const char* what;
    std::function<void(Cell&)> change;
  };
  // The changes add up. By the palette step the cell is already red and 30 wide, so the palette
  // alone must cause that redraw.
  const Step steps[] = {
      {"state", [](Cell& c) { c.on = true; }},
      {"size", [](Cell& c) { c.resize(30, 16); }},
      {"palette", [](Cell& c) {
         QPalette palette = c.palette();
         palette.setColor(QPalette::Button, Qt::green);
         c.setPalette(palette);
       }},
  };
  int drawn = 1;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change(cell);
    const QImage now = cell.grab().toImage();
    EXPECT_EQ(cell.frame.drawn(), ++drawn);
    EXPECT_NE(now, first);
    cell.grab();
    EXPECT_EQ(cell.frame.drawn(), drawn);
  }
  // Still red, since the button colour, now green, is used only while the cell is off.
  EXPECT_EQ(cell.grab().toImage().pixelColor(10, 8), QColor(Qt::red));
}

}  // namespace
}  // namespace brenlow
