// The fill and stroke proxy under the Tools palette's grid in drawn pixels:
// the circles in their paints and order, the no-paint diagonal, and clicks
// that land on the circle drawn there.
#include "Brenlow/palettes/tools/WexoFillStrokeView.h"

#include <gtest/gtest.h>

#include <QMenu>
#include <QTest>

#include "Brenlow/tests/palette_fixture.h"

namespace brenlow {
namespace {

using Target = WexoFillStrokeProxy::Target;
using Zone = WexoFillStrokeView::Zone;

class FillStrokeProxyView : public PaletteFixture {
 protected:
  std::unique_ptr<WexoFillStrokeView> make(bool raster) {
    auto view = std::make_unique<WexoFillStrokeView>(*manager_, paint_, text_edit_, raster);
    view->show();
    settle();
    return view;
  }
  static QColor at(WexoFillStrokeView& view, QPointF point) {
    const QImage image = view.grab().toImage();
    return image.pixelColor((point * image.devicePixelRatio()).toPoint());
  }
  std::shared_ptr<SVGInfoPanelVM> paint_ = std::make_shared<SVGInfoPanelVM>();
  WexoTextEditState text_edit_;
};

}  // namespace

TEST_F(FillStrokeProxyView, circles_show_their_paints_with_the_active_one_on_top) {
  paint_->fillHex.set("#ff0000");
  paint_->strokeHex.set("#0000ff");
  auto view = make(false);
  const QRectF fill = view->zoneRect(Zone::fill), stroke = view->zoneRect(Zone::stroke);
  // The fill's own corner of its disc, and the stroke's ring at its far side.
  EXPECT_EQ(at(*view, fill.center() - QPointF(6, 6)).name().toStdString(), "#ff0000");
  const QColor ring = at(*view, QPointF(stroke.right() - 3, stroke.center().y()));
  EXPECT_GT(ring.blue(), 200);
  EXPECT_LT(ring.red(), 60);
  // The fill is active and on top where they overlap.
  const QPointF overlap = fill.center() + QPointF(4, 4);  // inside the stroke's ring too
  EXPECT_EQ(at(*view, overlap).name().toStdString(), "#ff0000");

  QTest::mouseClick(view.get(), Qt::LeftButton, {}, QPointF(stroke.right() - 3, stroke.bottom() - 8).toPoint());
  settle();
  EXPECT_EQ(paint_->active_paint(), Target::stroke);
  // Now the stroke is drawn on top: its hollow centre shows the fill's red no more.
  const QColor centre = at(*view, stroke.center());
  EXPECT_NE(centre.name().toStdString(), "#ff0000");
  QMenu menu;
  view->fillContextMenu(menu, Zone::stroke);
  ASSERT_EQ(menu.actions().size(), 2);
  EXPECT_EQ(menu.actions()[1]->text().toStdString(), "Color Picker\u2026");
  EXPECT_TRUE(menu.actions()[1]->isEnabled());
  // Show Swatches on the fill's circle makes the fill active and shows the palette.
  QMenu fill_menu;
  view->fillContextMenu(fill_menu, Zone::fill);
  QAction* show = fill_menu.actions()[0];
  EXPECT_EQ(show->text().toStdString(), "Show Swatches");
  ASSERT_TRUE(show->isEnabled());
  EXPECT_FALSE(manager_->isPaletteVisible("Swatches"));
  show->trigger();
  settle();
  EXPECT_EQ(paint_->active_paint(), Target::fill);
  EXPECT_TRUE(manager_->isPaletteVisible("Swatches"));
}

TEST_F(FillStrokeProxyView, no_paint_draws_white_with_the_red_diagonal_and_the_raster_face_has_no_rows) {
  paint_->fillHex.set("none");
  auto vector = make(false);
  const QRectF fill = vector->zoneRect(Zone::fill);
  const QColor white = at(*vector, fill.center() - QPointF(7, -2));
  EXPECT_EQ(white.name().toStdString(), "#ffffff");
  // On the diagonal from bottom-left to top-right.
  const QColor red = at(*vector, QPointF(fill.left() + 8, fill.bottom() - 8));
  EXPECT_GT(red.red(), 200);
  EXPECT_LT(red.green(), 120);
  auto raster = make(true);
  EXPECT_LT(raster->height(), vector->height());
  EXPECT_EQ(raster->zoneAt(vector->zoneRect(Zone::none).center()), std::nullopt);
  EXPECT_EQ(raster->zoneTip(Zone::swap), "Switch Foreground and Background Colors (X)");
}

}  // namespace brenlow
