// The Transparency palette over real windows: the vector face's slider drag
// and blend choice on a vector document (one undo step per drag, values
// read back from the master), the raster face on the active layer of a
// raster document (one history step per change, hover previews, the
// Background), and the face the palette picks for each kind of window.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Brenlow/controls/WexoBlendModePopupWidget.h"
#include "Brenlow/controls/WexoNumberBoxWidget.h"
#include "Brenlow/controls/WexoSliderWidget.h"
#include "Brenlow/doc-manager/WexoDivuzLayersVM.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/models/palettes/palette_fallback_models.h"
#include "Brenlow/models/selection/SVGSelectedPanel.h"
#include "Brenlow/palettes/WexoDivuzLayersPaletteView.h"
#include "Brenlow/palettes/WexoDivuzTransparencyView.h"
#include "Brenlow/palettes/WexoTransparencyPaletteRoot.h"
#include "Brenlow/palettes/WexoTransparencyView.h"
#include "Brenlow/tests/open_document.h"
#include "Brenlow/tests/palette_fixture.h"
#include "Brenlow/tests/vector_palette_fixture.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/tonal_previews.h"
#include "SkiaBridge/vector-facade/visibility.h"
#include "platform/atomic_file.h"
#include "platform/main_queue.h"
#include "vector-engine/commands/selection_state.h"
#include "vector-engine/scene/scene.h"
#include "Brenlow/doc-manager/WexoWindowDocument.h"
#include "Brenlow/doc-manager/WexoWindowRaster.h"
#include "Brenlow/doc-manager/WexoWindowPalettes.h"

namespace brenlow {
namespace {

using namespace std::chrono_literals;

// Checks the opacity, blend and knockout controls of the transparency palette by working its
// widgets or faces, then reading the document back and counting undo steps. The SVG below serves
// the vector tests; the raster tests make a 40 x 30 document with one half opaque layer. Widget
// updates pass through the event loop, so settle() usually runs between an action and its check.
// The raster face reads a layers model, not the document itself, so that model must be refreshed
// before the face can show a change.
const char* kDocument =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"200\">"
    "<g id=\"L1\"><title>Layer 1</title>"
    "<rect id=\"a\" x=\"10\" y=\"10\" width=\"40\" height=\"40\" fill=\"#ff0000\"/>"
    "<rect id=\"b\" x=\"30\" y=\"30\" width=\"40\" height=\"40\" fill=\"#00ff00\" opacity=\"0.6\"/>"
    "<g id=\"g\"><rect id=\"g1\" x=\"100\" y=\"100\" width=\"20\" height=\"20\"/></g>"
    "</g></svg>";

// Where the slider draws its knob for a value, in widget pixels.
QPoint slider_point(QSlider* slider, int value) {
  // Asks the style for the handle's rectangle at the given value, so that a press lands on the
  // knob in whatever style is in use. The slider itself is not moved, and value is in the slider's
  // own units, not percent.
  QStyleOptionSlider option;
  option.initFrom(slider);
  option.orientation = slider->orientation();
  option.minimum = slider->minimum();
  option.maximum = slider->maximum();
  option.sliderPosition = value;
  option.sliderValue = value;
  return slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider).center();
}

class VectorTransparency : public VectorPaletteFixture {
 protected:
  void SetUp() override {
    VectorPaletteFixture::SetUp();
    open_vector_document(kDocument, "shapes.svg");
  }
};

TEST_F(VectorTransparency, a_slider_drag_sets_every_selected_object_in_one_undo_step) {
  WexoTransparencyPaletteRoot root(*manager_);
  root.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&root));
  // The first rectangle has no opacity attribute and so counts as 100, against 60 for the second.
  // The values differ, so the face reports mixed and the field shows an em dash.
  select({"a", "b"});
  WexoTransparencyView* face = root.vectorFace();
  ASSERT_EQ(root.currentWidget(), face);
  EXPECT_TRUE(face->face().opacityMixed());
  EXPECT_EQ(face->opacityField()->model().text(), "\u2014");

  QSlider* slider = face->opacitySlider();
  const QPoint start = slider_point(slider, slider->value());
  // The slider holds percent times kSliderScale, so 30 percent is scaled before its position is
  // looked up.
  const QPoint end = slider_point(slider, 30 * WexoTransparencyView::kSliderScale);
  const std::int64_t steps = master().undoCursor();
  QTest::mousePress(slider, Qt::LeftButton, {}, start);
  // Four equal moves, the last one landing on end. Events run after each, so that its preview is
  // handled before the next.
  for (int i = 1; i <= 4; ++i) {
    QTest::mouseMove(slider, start + (end - start) * i / 4);
    settle();
  }
  // The live previews are held by the engine until the release.
  EXPECT_EQ(master().undoCursor(), steps);
  QTest::mouseRelease(slider, Qt::LeftButton, {}, end);
  settle();
  EXPECT_EQ(master().undoCursor(), steps + 1);
  // The knob moves by whole pixels, so the drop may miss 30 by a little. The master is therefore
  // compared with the dropped value, to within 0.01.
  const double dropped = face->face().opacity();
  EXPECT_NEAR(dropped, 30, 3);
  const SVGSelectedPanel after = described();
  EXPECT_FALSE(after.opacity_mixed);
  ASSERT_TRUE(after.opacity);
  EXPECT_NEAR(*after.opacity, dropped, 0.01);
  EXPECT_FALSE(face->face().dragging());
}

TEST_F(VectorTransparency, a_picked_blend_and_a_typed_opacity_reach_the_master_and_knockout_needs_groups) {
  WexoTransparencyPaletteRoot root(*manager_);
  root.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&root));
  select({"a", "b"});
  WexoTransparencyView* face = root.vectorFace();
  EXPECT_FALSE(face->knockoutBox()->isEnabled());
  QComboBox* picker = face->blendPicker();
  const int multiply = picker->findData("multiply");
  ASSERT_GE(multiply, 0);
  picker->showPopup();
  settle();
  // Home goes to row 0 whichever blend was current; from there one Down per row reaches the index
  // of multiply.
  QTest::keyClick(picker->view(), Qt::Key_Home);
  for (int i = 0; i < multiply; ++i) QTest::keyClick(picker->view(), Qt::Key_Down);
  QTest::keyClick(picker->view(), Qt::Key_Return);
  settle();
  EXPECT_EQ(described().blend.value_or(""), "multiply");
  EXPECT_EQ(master().undoLabel(), "Blend Mode");

  QLineEdit* field = face->opacityField()->textField();
  field->setFocus();
  // With all the text selected, the typed digits replace it instead of joining it.
  field->selectAll();
  QTest::keyClicks(field, "45");
  QTest::keyClick(field, Qt::Key_Return);
  settle();
  EXPECT_NEAR(described().opacity.value_or(-1), 45, 0.01);

  select({"g"});
  ASSERT_TRUE(face->knockoutBox()->isEnabled());
  // On the box's indicator: the middle of a wide box lies past a short label,
  // and how far the label reaches depends on the fonts installed.
  QCheckBox* knockout = face->knockoutBox();
  QTest::mouseClick(knockout, Qt::LeftButton, {}, QPoint(knockout->height() / 2, knockout->height() / 2));
  settle();
  EXPECT_EQ(described().knockout, std::optional<bool>(true));
  EXPECT_EQ(master().undoLabel(), "Knockout Group");
}

TEST_F(VectorTransparency, without_a_window_the_vector_face_is_shown_disabled) {
  // The fixture has already opened a document, so the manager must be told to follow none before
  // the root is built.
  manager_->setActiveDoc(nullptr);
  WexoTransparencyPaletteRoot root(*manager_);
  EXPECT_EQ(root.currentWidget(), root.vectorFace());
  EXPECT_FALSE(root.vectorFace()->isEnabled());
  EXPECT_EQ(root.rasterFace(), nullptr);
  manager_->setActiveDoc(document_->doc_gui);
  settle();
  EXPECT_TRUE(root.vectorFace()->isEnabled());
  EXPECT_EQ(root.vectorFace()->face().vm(), controller().palettes().svg_info_panel_sui_vm());
  // The window closes under the palette: the spare model, disabled.
  document_->close();
  settle();
  // Makes the palette look again at its window, now gone: the face must swap the closed window's
  // model for the fallback one.
  root.follow();
  EXPECT_FALSE(root.vectorFace()->isEnabled());
  EXPECT_EQ(root.vectorFace()->face().vm().get(), &fallbackInfoPanelVM());
  EXPECT_EQ(root.rasterFace(), nullptr);
}

// Gives each test a raster document bound to a canvas, with the layer Sky active at opacity 128 of
// 255 and the layers model already refreshed.
class RasterTransparency : public PaletteFixture {
 protected:
  void SetUp() override {
    PaletteFixture::SetUp();
    // A shown window, so that previews reach its canvas.
    controller_ = open_document()->doc_gui;
    std::string error;
    ASSERT_TRUE(
        controller_->raster().ensure_divuz_model().files().newDocumentWithWidth(40, 30, 72, 3, 1, 0xFFFFFF, &error))
        << error;
    controller_->bind_divuz_to_canvas(controller_->document().main_skia_view());
    settle();
    layer_ = model().layers().newLayer("Sky", "", 128, &error);
    ASSERT_NE(layer_, 0u) << error;
    controller_->palettes().divuz_layers().refreshNow();
    settle();
  }
  void TearDown() override {
    // Drops this reference first, so that the test no longer holds the controller when the base
    // fixture tears down.
    controller_.reset();
    PaletteFixture::TearDown();
  }
  skiabridge::RasterSession& model() { return *controller_->raster().divuz_model(); }
  // Reads the layer tree afresh from the document, bypassing the palette's rows, and returns a
  // copy. An unknown id gives a default row.
  WexoDivuzLayersVM::Row layer(std::uint64_t id) {
    for (const WexoDivuzLayersVM::Row& row : model().layers().layerTree()) {
      if (row.layerId == id) return row;
    }
    return {};
  }
  std::shared_ptr<WexoDocManager> controller_;
  std::uint64_t layer_ = 0;
};

TEST_F(RasterTransparency, the_face_sets_the_active_layers_opacity_and_blend_one_step_each) {
  WexoDivuzTransparencyView view(controller_->palettes().divuz_layers_model());
  WexoDivuzTransparencyFace& face = view.face();
  ASSERT_TRUE(face.activeRow());
  EXPECT_EQ(face.activeRow()->layerId, layer_);
  // 128 / 255 is 50.2 percent, shown as 50. Going back, 50 percent is 127.5, rounded to 128, so
  // the stored value does not change.
  EXPECT_EQ(face.opacity(), 50) << "128 shows as 50";
  const std::int64_t start = model().undoCursor();
  face.commitOpacity(50);
  EXPECT_EQ(model().undoCursor(), start) << "50 is 128 again: no step";
  struct Case {
    double percent;
    int stored;
  };
  // The percent is rounded to a whole number and held to 0..100 before it is scaled to 255. So
  // 30.4 becomes 30, then 76.5, stored as 77; scaling 30.4 directly would give 78. Likewise 99.5
  // becomes 100 and is stored as 255.
  for (const Case c : {Case{30.4, 77}, Case{99.5, 255}, Case{1e300, 255}, Case{-20, 0}}) {
    face.commitOpacity(c.percent);
    // What the palette's refresh does after each document change.
    controller_->palettes().divuz_layers().refreshNow();
    EXPECT_EQ(layer(layer_).opacity, c.stored) << c.percent;
  }
  // NaN compares false with both limits, so a range check alone may not stop it. It must be
  // ignored, leaving the 0 of the last case.
  face.commitOpacity(std::nan(""));
  EXPECT_EQ(layer(layer_).opacity, 0);
  // The three steps are the changes to 77, 255 and 0.
  EXPECT_EQ(model().undoCursor(), start + 3) << "1e300 met a layer at 255 already";
  face.setActiveBlendKey("multiply");
  EXPECT_EQ(layer(layer_).blendKey, "multiply");
  EXPECT_EQ(model().undoCursor(), start + 4);
  controller_->palettes().divuz_layers().refreshNow();
  EXPECT_EQ(face.activeBlendKey(), "multiply");
  settle();
  EXPECT_EQ(face.opacity(), 0) << "the face follows the layer's new opacity";
}

TEST_F(RasterTransparency, a_slider_release_is_one_step_and_hovering_the_menu_previews) {
  WexoDivuzTransparencyView view(controller_->palettes().divuz_layers_model());
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  EXPECT_TRUE(view.isEnabled());
  WexoSliderWidget* slider = view.opacitySlider();
  const int y = slider->height() / 2;
  const int width = slider->width();
  const std::int64_t start = model().undoCursor();
  // The drag goes left to a quarter before it goes right, so writing on each move would show up as
  // extra steps.
  QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(width / 2, y));
  QTest::mouseMove(slider, QPoint(width / 4, y));
  QTest::mouseMove(slider, QPoint(width - 2, y));
  EXPECT_EQ(model().undoCursor(), start) << "nothing is written during the drag";
  QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(width - 2, y));
  settle();
  EXPECT_EQ(model().undoCursor(), start + 1);
  // Two pixels short of the right end is nearly full but need not be 255, hence the looser bound.
  // The face must show the percent of whatever was stored.
  EXPECT_GT(layer(layer_).opacity, 240);
  EXPECT_EQ(view.face().opacity(), WexoDivuzTransparencyFace::percentOfLayerOpacity(layer(layer_).opacity));

  WexoBlendModePopupWidget* popup = view.blendPopup();
  popup->showPopup();
  settle();
  // The pointer moves onto the third entry, as hovering it does.
  popup->view()->setCurrentIndex(popup->model()->index(2, 0));
  settle();
  EXPECT_TRUE(model().tonal().blendPreviewArmed()) << "the entry under the pointer is previewed";
  EXPECT_EQ(model().undoCursor(), start + 1);
  QTest::keyClick(popup->view(), Qt::Key_Escape);
  settle();
  EXPECT_FALSE(model().tonal().blendPreviewArmed()) << "closing without a choice ends the preview";
  // SetUp gave an empty blend key, which reads back as normal; a cancelled choice must leave it
  // so.
  EXPECT_EQ(layer(layer_).blendKey, "normal");
}

TEST_F(RasterTransparency, the_layers_palette_header_previews_the_same_way) {
  manager_->setActiveDoc(controller_);
  WexoDivuzLayersPaletteView layers(*manager_);
  layers.show();
  settle();
  auto* popup = layers.findChild<WexoBlendModePopupWidget*>("wexo.layers.blend");
  ASSERT_TRUE(popup);
  popup->showPopup();
  settle();
  popup->view()->setCurrentIndex(popup->model()->index(1, 0));
  // No events are run in between: the preview is armed here, and dropped below, within the calls
  // themselves.
  EXPECT_TRUE(model().tonal().blendPreviewArmed());
  popup->hidePopup();
  EXPECT_FALSE(model().tonal().blendPreviewArmed());
  EXPECT_EQ(layer(layer_).blendKey, "normal");
}

TEST_F(RasterTransparency, the_background_and_no_active_layer_disable_the_face) {
  std::string error;
  std::uint64_t background = 0;
  for (const auto& row : model().layers().layerTree()) {
    if (row.isBackground) background = row.layerId;
  }
  ASSERT_NE(background, 0u);
  model().layers().setActiveLayer(background);
  controller_->palettes().divuz_layers().refreshNow();
  WexoDivuzTransparencyView view(controller_->palettes().divuz_layers_model());
  EXPECT_FALSE(view.isEnabled());
  // With position 0, rfind can match only at the start, so this checks the prefix and leaves the
  // rest of the tooltip free.
  EXPECT_EQ(view.toolTip().toStdString().rfind("Transparency \u2014 the Background layer is always opaque", 0), 0u);
  EXPECT_FALSE(view.knockoutBox()->isEnabled());

  WexoDivuzTransparencyView empty(nullptr);
  EXPECT_FALSE(empty.isEnabled());
  EXPECT_EQ(empty.face().activeBlendKey(), "normal");
  EXPECT_EQ(empty.face().opacity(), 100);
  // Without a layers model there is no row to write to, so both calls simply have to return.
  empty.face().commitOpacity(10);
  empty.face().setActiveBlendKey("screen");
}

TEST_F(RasterTransparency, the_palette_shows_the_raster_face_for_a_raster_window) {
  // The root picks its face from the active document, so that is set before the root is built.
  manager_->setActiveDoc(controller_);
  WexoTransparencyPaletteRoot root(*manager_);
  root.show();
  settle();
  ASSERT_NE(root.rasterFace(), nullptr);
  EXPECT_EQ(root.currentWidget(), root.rasterFace());
  EXPECT_EQ(root.rasterFace()->face().activeRow()->layerId, layer_);
}

}  // namespace
}  // namespace brenlow
