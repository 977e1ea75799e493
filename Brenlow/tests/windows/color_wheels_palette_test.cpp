// The Color Wheels palette's widgets over an open photo: the puck's drag,
// double click and arrow nudges, Apply's enabling and one "Color Wheels"
// step, and the note of a document it cannot grade.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include "Brenlow/models/palettes/WexoColorWheelsVM.h"
#include "Brenlow/palettes/WexoPaletteChromeView.h"
#include "Brenlow/palettes/color_wheels_face.h"
#include "Brenlow/palettes/color_wheels_palette.h"
#include "Brenlow/tests/palette_fixture.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "Brenlow/doc-manager/WexoWindowRaster.h"

namespace brenlow {
namespace {

// Drives the Color Wheels view with synthetic mouse and key events, then reads the outcome from
// the view model and the document's undo history. Setup makes a small raster document active,
// clears the wheels, and only then builds, shows and binds the view. The view model is one shared
// object that outlives each test, so teardown ends its preview, deletes the chrome and unbinds it
// before the base fixture goes down.
class ColorWheelsPalette : public PaletteFixture {
 protected:
  void SetUp() override {
    PaletteFixture::SetUp();
    doc_ = open_document();
    WexoDocManager& manager = *doc_->doc_gui;
    std::string error;
    ASSERT_TRUE(manager.raster().ensure_divuz_model().files().newDocumentWithWidth(60, 40, 72, 3, 1, 0x9A6F52, &error))
        << error;
    manager_->setActiveDoc(doc_->doc_gui);
    vm().resetAll();
    chrome_ = static_cast<WexoPaletteChromeView*>(manager_->makePaletteContent("Color Wheels"));
    view_ = dynamic_cast<WexoColorWheelsPaletteView*>(chrome_->content());
    ASSERT_NE(view_, nullptr);
    chrome_->show();
    settle();
    view_->bindActiveDocument();
  }
  void TearDown() override {
    vm().endPreview();
    delete chrome_;
    vm().bind(nullptr);
    PaletteFixture::TearDown();
  }
  static WexoColorWheelsVM& vm() { return WexoColorWheelsVM::shared(); }
  // Sends one left-button event synchronously. Qt's convention is kept: a move names no changed
  // button but reports left as held, and a release names left but reports nothing held.
  static void mouse(QWidget* w, QEvent::Type type, QPointF at) {
    QMouseEvent event(type, at, w->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &event);
  }

  Document* doc_ = nullptr;
  WexoPaletteChromeView* chrome_ = nullptr;
  WexoColorWheelsPaletteView* view_ = nullptr;
};

TEST_F(ColorWheelsPalette, ThePuckFollowsDragsDoubleClicksAndArrows) {
  WexoColorWheelFace* global = view_->face(3);
  mouse(global, QEvent::MouseButtonPress, {60, 80});
  mouse(global, QEvent::MouseMove, {104, 80});  // 44 points right of the press
  // The drag is relative to the press, and 44 points of travel make one full unit. The next move
  // is 90 points from the press, about 2.05 units, and is held at 1.
  EXPECT_EQ(vm().wheels()[3].x, 1);
  mouse(global, QEvent::MouseMove, {150, 80});
  EXPECT_EQ(vm().wheels()[3].x, 1) << "kept on the rim";
  mouse(global, QEvent::MouseButtonRelease, {150, 80});
  // The centre lies at (70, 70), so a full unit to the right puts the puck at 70 + 44 = 114.
  EXPECT_EQ(global->puckCentre(), QPointF(114, 70));

  mouse(global, QEvent::MouseButtonDblClick, {70, 70});
  EXPECT_EQ(vm().wheels()[3].x, 0);
  global->setFocus();
  QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::ShiftModifier);
  QCoreApplication::sendEvent(global, &right);
  // A Shift arrow gives 0.227, which is 10/44 to three decimals; the plain arrow below gives
  // 0.023, which is 1/44.
  EXPECT_EQ(vm().wheels()[3].x, 0.227);
  QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
  QCoreApplication::sendEvent(global, &up);
  EXPECT_EQ(vm().wheels()[3].y, 0.023);
  EXPECT_LT(global->puckCentre().y(), 70) << "positive y draws above the centre";
  EXPECT_EQ(vm().activeWheel(), 3);
}

TEST_F(ColorWheelsPalette, ApplyIsOneStepAndOnlyForAGrade) {
  settle();
  view_->refresh();
  EXPECT_FALSE(view_->applyButton()->isEnabled());
  EXPECT_TRUE(view_->note()->isHidden());
  vm().setWheelPosition(3, 0.4, -0.2);
  settle();
  view_->refresh();
  ASSERT_TRUE(view_->applyButton()->isEnabled());
  skiabridge::RasterSession& model = *doc_->doc_gui->raster().divuz_model();
  const std::int64_t cursor = model.undoCursor();
  view_->applyButton()->click();
  EXPECT_EQ(model.undoCursor(), cursor + 1);
  EXPECT_EQ(model.undoLabel(), "Color Wheels");
  EXPECT_TRUE(vm().isIdentity());
  view_->previewBox()->setChecked(false);
  EXPECT_FALSE(vm().previewEnabled());
  // Preview is switched back on because the next test uses the same view model.
  view_->previewBox()->setChecked(true);
}

}  // namespace
}  // namespace brenlow
