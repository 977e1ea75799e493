// The Colors palette over real windows: swatch clicks paint a vector
// document's selection (one undo step each, read back from the document),
// the raster face edits the window's foreground and background colours
// through its wells, sliders and hue ramp, and the palette picks the face
// for each kind of window.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Brenlow/controls/WexoSliderWidget.h"
#include "Brenlow/doc-manager/WexoDocStateMemo.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/models/palettes/palette_fallback_models.h"
#include "Brenlow/models/selection/SVGSelectedPanel.h"
#include "Brenlow/models/window-controller/new_divuz_document.h"
#include "Brenlow/palettes/WexoColorsPaletteRoot.h"
#include "Brenlow/palettes/WexoColorsPaletteView.h"
#include "Brenlow/palettes/WexoDivuzColorsPaletteView.h"
#include "Brenlow/palettes/WexoPaletteManager.h"
#include "Brenlow/palettes/WexoPalettePanel.h"
#include "Brenlow/tests/open_document.h"
#include "Brenlow/tests/palette_fixture.h"
#include "Brenlow/tests/vector_palette_fixture.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/vector-facade/visibility.h"
#include "platform/atomic_file.h"
#include "platform/user_defaults.h"
#include "vector-engine/commands/selection_state.h"
#include "vector-engine/scene/scene.h"
#include "Brenlow/doc-manager/WexoWindowDocument.h"
#include "Brenlow/doc-manager/WexoWindowRaster.h"
#include "Brenlow/doc-manager/WexoWindowPalettes.h"

namespace brenlow {
namespace {

// Exercises both faces of the Colors palette through real clicks and drags. The vector tests
// choose fill or stroke, click a swatch and read the paint back from the serialized document, with
// the undo cursor showing how many steps were made. The raster tests edit the window's two
// colours, where the view model's fill stands for the foreground and its stroke for the
// background. Those colours are also kept for the session, so the raster fixture clears them
// before and after each test.
const char* kDocument =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"200\">"
    "<g id=\"L1\"><title>Layer 1</title>"
    "<rect id=\"a\" x=\"10\" y=\"10\" width=\"40\" height=\"40\" fill=\"#00ff00\" stroke=\"#000000\"/>"
    "<rect id=\"b\" x=\"60\" y=\"60\" width=\"40\" height=\"40\" fill=\"#00ff00\"/>"
    "</g></svg>";

// The value of `name` on the element `id` of the document text: its own
// attribute or its style property.
std::string paint_of(const std::string& svg, const std::string& id, const std::string& name) {
  // The search runs from the id back to the opening '<' and forward to the next '>', so one start
  // tag is examined and a parent's or neighbour's paint cannot be returned.
  const std::size_t at = svg.find("id=\"" + id + "\"");
  if (at == std::string::npos) return "<no element>";
  const std::size_t open = svg.rfind('<', at);
  const std::size_t close = svg.find('>', at);
  const std::string tag = svg.substr(open, close - open);
  // The three spellings are a plain attribute, a later style property and the first style
  // property. The character in front is part of the key, so looking for "fill" cannot match inside
  // a longer name. The attribute is tried first and wins when both are present.
  for (const std::string& key : {" " + name + "=\"", ";" + name + ":", "\"" + name + ":"}) {
    const std::size_t found = tag.find(key);
    if (found == std::string::npos) continue;
    const std::size_t begin = found + key.size();
    // An attribute value runs to its closing quote; a style value ends at the next semicolon or at
    // the quote that closes the style. For style="fill: none;stroke:#000000" the fill is cut to "
    // none", and the loop below drops the space.
    const std::size_t end = tag.find_first_of(key.back() == '"' ? "\"" : ";\"", begin);
    std::string value = tag.substr(begin, end - begin);
    while (!value.empty() && value.front() == ' ') value.erase(0, 1);
    return value;
  }
  // A missing property and a missing element give different markers, so a failed comparison tells
  // which of the two happened.
  return "<unset>";
}

// Clears the stored foreground and background and then resets the colours held in memory. Both are
// needed, since either one could carry a colour from one test into the next.
void forget_session_colours() {
  for (const char* key : {"WexoDivuzSessionForeground", "WexoDivuzSessionBackground"})
    platform::UserDefaults::shared().remove(key);
  reset_divuz_session_colours();
}

// Opens two green rectangles in a vector window. Only "a" starts with a stroke, so painting
// strokes on both also covers adding one where there was none.
class VectorColors : public VectorPaletteFixture {
 protected:
  void SetUp() override {
    VectorPaletteFixture::SetUp();
    open_vector_document(kDocument, "shapes.svg");
  }

  // A failed serialization becomes empty text, which paint_of reports as "<no element>".
  std::string saved() { return master().serializeMasterForSave().value_or(""); }
};

TEST_F(VectorColors, a_swatch_click_paints_the_selections_fill_or_stroke_in_one_undo_step) {
  WexoColorsPaletteRoot root(*manager_);
  root.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&root));
  WexoColorsPaletteView* face = root.vectorFace();
  ASSERT_EQ(root.currentWidget(), face);
  ASSERT_EQ(face->swatchButtons().size(), 25u);
  EXPECT_EQ(face->swatchButtons()[0]->toolTip(), "none");
  // Both objects are selected once, before the loop; each case then repaints the same pair.
  select({"a", "b"});

  // The cases build on each other and their order matters: fill goes from red to none to the last
  // colour, and the undo after the loop relies on that.
  const struct {
    bool stroke;
    std::size_t swatch;
    std::string attribute;
    std::string expected;
  } cases[] = {
      {false, 5, "fill", "#ff0000"},
      {true, 10, "stroke", "#0000ff"},
      {false, 0, "fill", "none"},
      {true, 0, "stroke", "none"},
      {false, 24, "fill", "#7f7fff"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.attribute + " " + c.expected);
    QTest::mouseClick(c.stroke ? face->strokeButton() : face->fillButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(controller().palettes().svg_info_panel_sui_vm()->active_paint(),
              c.stroke ? SVGPanelEnumColorType::stroke : SVGPanelEnumColorType::fill);
    EXPECT_EQ(face->strokeButton()->isChecked(), c.stroke);
    // The cursor is read after the fill or stroke button was clicked, so the difference of one
    // belongs to the swatch click alone.
    const std::int64_t steps = master().undoCursor();
    QTest::mouseClick(face->swatchButtons()[c.swatch], Qt::LeftButton);
    settle();
    EXPECT_EQ(master().undoCursor(), steps + 1);
    const std::string svg = saved();
    for (const char* id : {"a", "b"}) EXPECT_EQ(paint_of(svg, id, c.attribute), c.expected) << id;
  }
  // Undoing the last case takes the fill from #7f7fff back to the "none" set two cases earlier. A
  // click that had made two steps would leave another value here.
  ASSERT_TRUE(master().undo());
  EXPECT_EQ(paint_of(saved(), "a", "fill"), "none") << "one click is one step";
}

TEST_F(VectorColors, with_nothing_selected_the_swatch_becomes_the_paint_for_new_objects) {
  // The face is built directly on the window's view model, without the palette root, because
  // choosing a face plays no part here.
  WexoColorsPaletteView face(controller().palettes().svg_info_panel_sui_vm());
  select({});
  const std::string before = saved();
  const std::int64_t steps = master().undoCursor();
  QTest::mouseClick(face.swatchButtons()[5], Qt::LeftButton);
  settle();
  EXPECT_EQ(master().undoCursor(), steps) << "no object changed";
  EXPECT_EQ(saved(), before);
  // The engine took it as the fill of new shapes and published it back.
  QString fill = QString::fromStdString(controller().palettes().svg_info_panel_sui_vm()->fillHex.get()).toLower();
  EXPECT_EQ(fill.toStdString(), "#ff0000");
}

TEST_F(VectorColors, without_a_window_the_vector_face_is_shown_disabled) {
  // The active window is removed before the root is built, so the root has to start with nothing
  // to show. It falls back to the vector face on the shared fallback model and creates no raster
  // face.
  manager_->setActiveDoc(nullptr);
  WexoColorsPaletteRoot root(*manager_);
  EXPECT_EQ(root.currentWidget(), root.vectorFace());
  EXPECT_FALSE(root.vectorFace()->isEnabled());
  EXPECT_EQ(root.rasterFace(), nullptr);
  EXPECT_EQ(&root.vectorFace()->face().vm(), &fallbackInfoPanelVM());
  // The same root must pick up the window afterwards. The addresses are compared because equal
  // colours would not prove that the face left the fallback model.
  manager_->setActiveDoc(document_->doc_gui);
  settle();
  EXPECT_TRUE(root.vectorFace()->isEnabled());
  EXPECT_EQ(&root.vectorFace()->face().vm(), controller().palettes().svg_info_panel_sui_vm().get());
  EXPECT_EQ(root.currentWidget(), root.vectorFace());
}

TEST_F(VectorColors, the_palette_window_holds_the_palette_so_its_window_row_is_on) {
  EXPECT_TRUE(WexoPaletteManager::hostsContent("Colors"));
  WexoPalettePanel* panel = manager_->ensurePanel("Colors");
  ASSERT_NE(panel, nullptr);
  auto* root = panel->findChild<WexoColorsPaletteRoot*>();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(&root->vectorFace()->face().vm(), controller().palettes().svg_info_panel_sui_vm().get());
}

// Holds a white 40 by 30 raster window with #00aaff as foreground, an empty background and the
// foreground as the edited colour. The tests start from these values.
class RasterColors : public PaletteFixture {
 protected:
  void SetUp() override {
    PaletteFixture::SetUp();
    forget_session_colours();
    controller_ = open_document()->doc_gui;
    std::string error;
    ASSERT_TRUE(
        controller_->raster().ensure_divuz_model().files().newDocumentWithWidth(40, 30, 72, 3, 1, 0xFFFFFF, &error))
        << error;
    // The memo is cleared once the raster document exists, so that nothing remembered about the
    // window from before that is used, and settle lets the change run through.
    controller_->document().doc_state_memo().forget();
    settle();
    vm().fillHex.set("#00aaff");
    vm().strokeHex.set("");
    vm().set_active_paint(SVGPanelEnumColorType::fill);
  }
  void TearDown() override {
    // This reference to the window is released before the base fixture tears down. The session
    // colours are cleared last, after the window can no longer write them.
    controller_.reset();
    PaletteFixture::TearDown();
    forget_session_colours();
  }
  SVGInfoPanelVM& vm() { return *controller_->palettes().svg_info_panel_sui_vm(); }
  // Names the rows through each slider's parent widget, which carries the band's object name. The
  // result therefore shows both which bands exist and their order.
  std::vector<std::string> labels(WexoDivuzColorsPaletteView& view) {
    std::vector<std::string> out;
    for (WexoSliderWidget* slider : view.sliders()) out.push_back(slider->parentWidget()->objectName().toStdString());
    return out;
  }
  std::vector<std::string> values(WexoDivuzColorsPaletteView& view) {
    std::vector<std::string> out;
    for (QLabel* label : view.valueLabels()) out.push_back(label->text().toStdString());
    return out;
  }
  // Picks a colour model by its data value instead of its visible text. Setting the index does not
  // emit activated, which Qt reserves for a user's choice, so it is emitted by hand.
  void choose(WexoDivuzColorsPaletteView& view, const char* raw) {
    QComboBox* popup = view.modelPopup();
    const int index = popup->findData(raw);
    ASSERT_GE(index, 0);
    popup->setCurrentIndex(index);
    emit popup->activated(index);
    settle();
  }
  std::shared_ptr<WexoDocManager> controller_;
};

TEST_F(RasterColors, the_palette_shows_the_raster_face_with_the_documents_model) {
  manager_->setActiveDoc(controller_);
  WexoColorsPaletteRoot root(*manager_);
  root.show();
  settle();
  ASSERT_NE(root.rasterFace(), nullptr);
  EXPECT_EQ(root.currentWidget(), root.rasterFace());
  WexoDivuzColorsPaletteView& view = *root.rasterFace();
  EXPECT_EQ(view.modelPopup()->currentText().toStdString(), "Document (RGB)");
  EXPECT_EQ(labels(view), (std::vector<std::string>{"wexo.colors.band.R", "wexo.colors.band.G", "wexo.colors.band.B"}));
  // The bands show the foreground #00aaff in decimal: 00 is 0, aa is 170 and ff is 255.
  EXPECT_EQ(values(view), (std::vector<std::string>{"0", "170", "255"}));
}

TEST_F(RasterColors, a_slider_drag_sets_the_colour_live_and_the_rows_re_derive_it) {
  WexoDivuzColorsPaletteView view(controller_, controller_->palettes().svg_info_panel_sui_vm());
  view.resize(220, 200);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  choose(view, "hsb");
  // For #00aaff blue is the largest channel and red is zero, so the hue is 60 * (4 - 170/255) =
  // 200 degrees, with full saturation and brightness.
  EXPECT_EQ(values(view), (std::vector<std::string>{"200\u00b0", "100%", "100%"}));
  WexoSliderWidget* saturation = view.sliders()[1];
  const int y = saturation->height() / 2;
  // The press alone already moves the saturation to about half, which is checked before any move
  // or release.
  QTest::mousePress(saturation, Qt::LeftButton, {}, QPoint(saturation->width() / 2, y));
  settle();
  const std::string halfway = vm().fillHex.get();
  EXPECT_NE(halfway, "#00aaff") << "the colour follows the drag before the release";
  // The pointer leaves the slider on the left, and the value stops at the lower end. Zero
  // saturation at full brightness is white.
  QTest::mouseMove(saturation, QPoint(-50, y));
  settle();
  QTest::mouseRelease(saturation, Qt::LeftButton, {}, QPoint(-50, y));
  settle();
  EXPECT_EQ(vm().fillHex.get(), "#ffffff");
  EXPECT_EQ(divuz_session_foreground(), "#ffffff");
  EXPECT_EQ(values(view)[0], "0\u00b0") << "a colour without chroma has hue 0";

  choose(view, "gray");
  EXPECT_EQ(labels(view), (std::vector<std::string>{"wexo.colors.band.K"}));
  // White needs no black, so the single K band reads 0%.
  EXPECT_EQ(values(view), (std::vector<std::string>{"0%"}));
}

TEST_F(RasterColors, the_wells_choose_the_edited_colour_and_the_ramp_picks_it) {
  WexoDivuzColorsPaletteView view(controller_, controller_->palettes().svg_info_panel_sui_vm());
  view.resize(220, 200);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  QTest::mouseClick(view.backgroundWell(), Qt::LeftButton);
  settle();
  // The view model has no separate background, so choosing that well makes stroke the active
  // paint.
  EXPECT_EQ(vm().active_paint(), SVGPanelEnumColorType::stroke);
  EXPECT_EQ(values(view), (std::vector<std::string>{"255", "255", "255"})) << "the empty background is white";
  QWidget* ramp = view.ramp();
  const int w = ramp->width();
  const struct {
    int x;
    const char* expected;
  } picks[] = {{w / 2, "#00ffff"}, {1, "#000000"}, {w - 1, "#ffffff"}};
  // The middle of the ramp is hue 180, which is cyan, and its two ends give black and white. White
  // comes last, and the session background is checked against it below.
  for (const auto& pick : picks) {
    QTest::mouseClick(ramp, Qt::LeftButton, {}, QPoint(pick.x, ramp->height() / 2));
    settle();
    EXPECT_EQ(vm().strokeHex.get(), pick.expected) << pick.x << " of " << w;
  }
  EXPECT_EQ(vm().fillHex.get(), "#00aaff") << "the foreground was not edited";
  EXPECT_EQ(divuz_session_background(), "#ffffff");
  QTest::mouseClick(view.foregroundWell(), Qt::LeftButton);
  settle();
  EXPECT_EQ(vm().active_paint(), SVGPanelEnumColorType::fill);
  // Going back to the foreground well must show the old foreground again, not the colour just
  // picked for the background.
  EXPECT_EQ(values(view), (std::vector<std::string>{"0", "170", "255"}));
}

}  // namespace
}  // namespace brenlow
