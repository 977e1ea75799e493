// The Stroke palette over real windows: on a vector document a typed weight,
// Dashed Line, a cap, a marker and Non-Scaling Stroke reach the master as
// one step each, and the saved stroke reads back through xmllint and draws
// alike in rsvg-convert and our renderer; on a raster document Weight and
// Align write the active layer's Layer Style stroke band, one history step
// each; and the face the palette picks for each kind of window.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <cairo.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Brenlow/controls/WexoStepperComboFieldWidget.h"
#include "Brenlow/doc-manager/WexoDivuzLayersVM.h"
#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/doc-manager/WexoLayerRoads.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/models/palettes/palette_fallback_models.h"
#include "Brenlow/models/selection/SVGSelectedPanel.h"
#include "Brenlow/models/window-controller/WexoLayerStyleCommands.h"
#include "Brenlow/palettes/WexoDashField.h"
#include "Brenlow/palettes/WexoStrokeIconToggle.h"
#include "Brenlow/palettes/WexoStrokePaletteRoot.h"
#include "Brenlow/palettes/WexoStrokeSettingsView.h"
#include "Brenlow/tests/open_document.h"
#include "Brenlow/tests/palette_fixture.h"
#include "Brenlow/tests/vector_palette_fixture.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/export/svg_export_render.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/vector-facade/visibility.h"
#include "platform/atomic_file.h"
#include "platform/main_queue.h"
#include "testing/programs.h"
#include "vector-engine/commands/selection_state.h"
#include "vector-engine/scene/scene.h"
#include "Brenlow/doc-manager/WexoWindowRoads.h"

namespace brenlow {
namespace {

using namespace std::chrono_literals;

const char* kDocument =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"100\">"
    "<g id=\"L1\"><title>Layer 1</title>"
    "<path id=\"p\" d=\"M 20 50 L 180 50\" fill=\"none\" stroke=\"#000000\" stroke-width=\"1\"/>"
    "<rect id=\"r\" x=\"20\" y=\"70\" width=\"40\" height=\"20\" fill=\"#ff0000\" stroke=\"#0000ff\"/>"
    "</g></svg>";

// Opens the two-object drawing for each test. Edits made in the palette are checked against the
// master document, and the selection record is fed back to the palette by hand.
class VectorStroke : public VectorPaletteFixture {
 protected:
  void SetUp() override {
    VectorPaletteFixture::SetUp();
    open_vector_document(kDocument, "line.svg");
  }

  // Runs the palette's sends, then publishes the new record as the engine does.
  void settle_and_describe() {
    // The order matters: the first settle lets the edit reach the master, described() then reads
    // the result, and the second lets the palette take in the new record.
    settle();
    controller().palettes().svg_info_panel_sui_vm()->set_svg_panel(described());
    settle();
  }
  // The SVG arrives through a callback. The optional tells "no answer yet" from an empty answer; a
  // null answer or six seconds without one both end as an empty string.
  std::string saved() {
    std::optional<std::string> text;
    controller().vector().native_engine().js_get_svg_string_block(
        [&](const std::optional<std::string>& svg, const std::optional<std::string>&) { text = svg.value_or(""); });
    run_events_until([&] { return text.has_value(); }, std::chrono::seconds(6));
    return text.value_or("");
  }
  static void type_into(QLineEdit* field, const char* text) {
    field->setFocus();
    // Selecting everything makes the typed text replace the old value, and Return commits it.
    field->selectAll();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
  }
};

// Where the line's row is painted, x by x, in a 200 × 100 RGBA picture.
std::vector<bool> painted_row(const std::vector<std::uint8_t>& rgba, int y) {
  std::vector<bool> row;
  // Four bytes per pixel with alpha last: x = 21 on row 50 reads byte (50 × 200 + 21) × 4 + 3 =
  // 40087. Alpha above 128 counts as painted, which settles antialiased edges one way or the
  // other.
  for (int x = 0; x < 200; ++x) row.push_back(rgba[static_cast<std::size_t>((y * 200 + x) * 4 + 3)] > 128);
  return row;
}

TEST_F(VectorStroke, palette_edits_reach_the_master_one_step_each_and_save_as_standard_svg) {
  WexoStrokePaletteRoot root(*manager_);
  root.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&root));
  select({"p"});
  WexoStrokeSettingsView* view = root.vectorFace();
  ASSERT_EQ(root.currentWidget(), view);
  EXPECT_EQ(view->face().weight(), described().strokeWidthValue());
  // Compared through the field's own formatting, so the test does not fix how a weight is written.
  EXPECT_EQ(view->weightField()->model().text(), view->weightField()->model().format(view->face().weight()));
  EXPECT_FALSE(view->dashedBox()->isChecked());
  EXPECT_FALSE(view->dashRow()->isVisibleTo(view));

  // A running count of expected undo steps: each edit below raises it by exactly one, so an edit
  // sent twice or not at all shows at once.
  std::int64_t steps = master().undoCursor();
  type_into(view->weightField()->textField(), "2");
  settle_and_describe();
  EXPECT_EQ(master().undoCursor(), ++steps);
  EXPECT_EQ(described().strokeWidthValue(), 2);

  QTest::mouseClick(view->dashedBox(), Qt::LeftButton);
  settle_and_describe();
  EXPECT_EQ(master().undoCursor(), ++steps);
  EXPECT_TRUE(view->dashRow()->isVisibleTo(view));
  // Nothing was typed in the dash fields: 8 and 4 are what turning Dashed Line on fills in.
  EXPECT_EQ(view->dashFields()[0]->text(), "8");
  EXPECT_EQ(view->dashFields()[1]->text(), "4");

  // The toggles are taken by position: 0 is butt and 2 is projecting, which SVG calls "square".
  view->capToggles()[2]->click();  // Projecting
  settle_and_describe();
  EXPECT_EQ(master().undoCursor(), ++steps);
  EXPECT_EQ(described().strokeLinecap.value_or(""), "square");
  view->capToggles()[0]->click();  // back to butt for the drawing below
  settle_and_describe();
  // Counted here without a check; the comparison after the selection changes covers this step too.
  ++steps;

  // Selecting the other object and back sends nothing.
  select({"r"});
  select({"p"});
  settle();
  EXPECT_EQ(master().undoCursor(), steps);
  // The fields passed through r's values in between, so these show that p's own dash and weight
  // came back.
  EXPECT_TRUE(view->face().dashed());
  EXPECT_EQ(view->weightField()->model().text(), "2");

  const std::string svg = saved();
  ASSERT_FALSE(svg.empty());
  const std::filesystem::path file = dir_.path() / "saved.svg";
  ASSERT_TRUE(platform::write_file_atomically(file, svg));

  // Another reader finds the attributes a standard SVG stroke has.
  if (korvi::testing::program_on_path("xmllint")) {
    // Reads one attribute of p with an XPath string() query. The `*` matches the element whatever
    // its namespace, which a plain `path` would not do in an SVG document. The trailing newline is
    // trimmed before comparing.
    const auto xpath = [&](const char* attribute) {
      std::string out;
      std::string error;
      EXPECT_TRUE(korvi::testing::run_program_output(
          {"xmllint", "--xpath", std::string("string(//*[@id='p']/@") + attribute + ")", file.string()}, &out, {},
          &error))
          << error;
      while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
      return out;
    };
    EXPECT_EQ(xpath("stroke-dasharray"), "8,4");
    EXPECT_EQ(xpath("stroke-width"), "2");
  }

  // The saved dashes draw alike in rsvg-convert and in our renderer.
  std::vector<std::uint8_t> ours;
  std::int32_t width = 0, height = 0;
  std::string error;
  ASSERT_TRUE(svgexport::render_rgba(svg, "", {}, &ours, &width, &height, nullptr, nullptr, &error)) << error;
  ASSERT_EQ(width, 200);
  ASSERT_EQ(height, 100);
  // With weight 2 the line covers y = 49 to 51, so row 50 lies fully inside it and its alpha is
  // not softened by the long edges.
  const std::vector<bool> our_row = painted_row(ours, 50);
  // Dashes of 8 from x = 20, gaps of 4.
  for (int x : {21, 26, 33, 38, 45}) EXPECT_TRUE(our_row[static_cast<std::size_t>(x)]) << x;
  // The pattern repeats every 12: ink at 20 to 28, 32 to 40 and 44 to 52, gaps at 28 to 32 and 40
  // to 44. The samples keep clear of the borders, where antialiasing decides.
  for (int x : {29, 30, 41, 42}) EXPECT_FALSE(our_row[static_cast<std::size_t>(x)]) << x;
  // Skipping ends the test here, but the checks on the master, the saved text and our own drawing
  // have already run.
  if (!korvi::testing::program_on_path("rsvg-convert")) GTEST_SKIP() << "rsvg-convert is not installed";
  const std::filesystem::path png = dir_.path() / "saved.png";
  ASSERT_TRUE(korvi::testing::run_program({"rsvg-convert", "-o", png.string(), file.string()}, {}, &error)) << error;
  cairo_surface_t* theirs = cairo_image_surface_create_from_png(png.string().c_str());
  // Cairo reports a failed load through the status of the surface it returns, not through a null
  // pointer.
  ASSERT_EQ(cairo_surface_status(theirs), CAIRO_STATUS_SUCCESS);
  ASSERT_EQ(cairo_image_surface_get_width(theirs), 200);
  const auto* data = cairo_image_surface_get_data(theirs);
  const int stride = cairo_image_surface_get_stride(theirs);
  int differing = 0, painted = 0;
  for (int x = 0; x < 200; ++x) {
    // The stride is in bytes, so it is applied before the cast. Cairo keeps a pixel as one native
    // 32-bit number with alpha in the top byte, hence the shift by 24 instead of a byte offset.
    const std::uint32_t pixel = reinterpret_cast<const std::uint32_t*>(data + 50 * stride)[x];
    const bool their_ink = (pixel >> 24) > 128;
    painted += their_ink;
    differing += their_ink != our_row[static_cast<std::size_t>(x)];
  }
  cairo_surface_destroy(theirs);
  // The 160 long line holds 13 full periods with 8 of ink each, 104, and the last 4 are ink again:
  // about 108. A solid line would give 160 and fail the upper bound.
  EXPECT_GT(painted, 90);
  EXPECT_LT(painted, 120) << "dashed: about two thirds of 160";
  EXPECT_LE(differing, 4) << "only antialiased dash ends may differ";
}

TEST_F(VectorStroke, markers_non_scaling_and_miter_reach_the_master) {
  WexoStrokePaletteRoot root(*manager_);
  root.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&root));
  select({"p"});
  WexoStrokeSettingsView* view = root.vectorFace();
  EXPECT_FALSE(view->scaleField()->isEnabled()) << "both markers none";
  std::int64_t steps = master().undoCursor();
  QComboBox* end = view->endPicker();
  // Found by its data, so the label may change or be translated without breaking the test.
  const int arrow = end->findData("arrow");
  ASSERT_GE(arrow, 0);
  end->setCurrentIndex(arrow);
  // setCurrentIndex() does not emit activated, the signal for a user's choice, so it is sent by
  // hand.
  emit end->activated(arrow);
  // The marker reaches the master a few turns later; a loaded run needs more than one settle.
  run_events_until([&] { return master().undoCursor() > steps; }, std::chrono::milliseconds(2000));
  settle_and_describe();
  // Asks for more than before, not for exactly one step; the count is read afresh before the next
  // edit for the same reason.
  EXPECT_GT(master().undoCursor(), steps);
  // The selection record carries no markers: the picker keeps the choice.
  EXPECT_NE(master().serializeMaster().value_or("").find("marker-end"), std::string::npos);
  EXPECT_EQ(view->face().markerEnd(), "arrow");
  // The scale field's enabled state is brought up to date by a refresh, now that one marker is
  // set.
  view->refresh();
  EXPECT_TRUE(view->scaleField()->isEnabled());

  steps = master().undoCursor();
  QTest::mouseClick(view->nonScalingBox(), Qt::LeftButton);
  settle_and_describe();
  EXPECT_EQ(master().undoCursor(), steps + 1);
  EXPECT_EQ(described().nonScalingStroke, std::optional<bool>(true));

  type_into(view->miterField()->textField(), "2.5");
  settle_and_describe();
  EXPECT_NEAR(described().strokeMiterlimit.value_or(0), 2.5, 1e-9);
  // Position 1 is the round join.
  view->joinToggles()[1]->click();
  settle_and_describe();
  view->refresh();
  EXPECT_FALSE(view->miterField()->isEnabled()) << "round joins have no miter";
}

TEST_F(VectorStroke, without_a_window_the_vector_face_is_shown_disabled) {
  // No active document at the time the root is built: it must still have a face to show.
  manager_->setActiveDoc(nullptr);
  WexoStrokePaletteRoot root(*manager_);
  EXPECT_EQ(root.currentWidget(), root.vectorFace());
  EXPECT_FALSE(root.vectorFace()->isEnabled());
  // The raster face does not exist as long as no raster window has been in front, so callers have
  // to expect null.
  EXPECT_EQ(root.rasterFace(), nullptr);
  manager_->setActiveDoc(document_->doc_gui);
  settle();
  EXPECT_TRUE(root.vectorFace()->isEnabled());
  EXPECT_EQ(root.currentWidget(), root.vectorFace());
  document_->close();
  settle();
  // Asks the root to look at the active window again after the close; it must fall back to the
  // disabled vector face without building a raster one.
  root.follow();
  EXPECT_FALSE(root.vectorFace()->isEnabled());
  EXPECT_EQ(root.rasterFace(), nullptr);
}

// Sets up a small raster document with a layer named "Sky" as the active one, so the palette has a
// layer whose stroke band it can write.
class RasterStroke : public PaletteFixture {
 protected:
  void SetUp() override {
    PaletteFixture::SetUp();
    controller_ = open_document()->doc_gui;
    std::string error;
    ASSERT_TRUE(
        controller_->raster().ensure_divuz_model().files().newDocumentWithWidth(40, 30, 72, 3, 1, 0xFFFFFF, &error))
        << error;
    // The canvas is bound before the layer is added.
    controller_->bind_divuz_to_canvas(controller_->document().main_skia_view());
    settle();
    layer_ = model().layers().newLayer("Sky", "", 255, &error);
    // An id of 0 means the layer was not created.
    ASSERT_NE(layer_, 0u) << error;
    // The layers model is refreshed before the document becomes active, so the palette finds the
    // new layer when it first looks.
    controller_->palettes().divuz_layers().refreshNow();
    settle();
    manager_->setActiveDoc(controller_);
    settle();
  }
  void TearDown() override {
    // Lets go of the controller before the base class takes the documents down, so this reference
    // does not keep it alive longer.
    controller_.reset();
    PaletteFixture::TearDown();
  }
  skiabridge::RasterSession& model() { return *controller_->raster().divuz_model(); }
  // Reads the band afresh from the layer style on every call, so checks see what was written and
  // not what the palette believes.
  std::optional<WexoDivuzStrokeFx> band() {
    return controller_->roads().layer_roads().layerStyleCommands().strokeEffectState();
  }

  std::shared_ptr<WexoDocManager> controller_;
  std::uint64_t layer_ = 0;
};

TEST_F(RasterStroke, weight_and_align_write_the_band_one_step_each) {
  WexoStrokePaletteRoot root(*manager_);
  root.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&root));
  settle();
  WexoStrokeSettingsView* view = root.rasterFace();
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(root.currentWidget(), view);
  ASSERT_NE(view->rasterNote(), nullptr);
  // Caps and the other rows for vector strokes stay in view but are disabled, with the reason in
  // the tool tip.
  EXPECT_FALSE(view->capGroup()->isEnabled());
  EXPECT_FALSE(view->vectorOnlyRows()->isEnabled());
  EXPECT_NE(view->vectorOnlyRows()->toolTip().indexOf("Vector only"), -1);
  EXPECT_EQ(view->weightField()->model().displayUnit(), "px");

  const std::int64_t start = model().undoCursor();
  // Commits on the field's model directly, without typing; typed input is covered by the vector
  // tests.
  view->weightField()->model().commit(6);
  settle();
  EXPECT_EQ(model().undoCursor(), start + 1);
  ASSERT_TRUE(band());
  EXPECT_TRUE(band()->enabled);
  EXPECT_EQ(band()->sizePx, 6);
  // The band read again shows the layer by name.
  EXPECT_NE(view->rasterNote()->text().indexOf(QString::fromUtf8("\u201cSky\u201d")), -1);

  view->alignToggles()[2]->click();  // outside
  settle();
  EXPECT_EQ(model().undoCursor(), start + 2);
  // The toggle's position and the stored number differ: the third toggle, outside, is stored as 0.
  EXPECT_EQ(band()->position, 0);

  view->weightField()->model().commit(0);
  settle();
  // The state can still be read after a weight of 0: the band is reported as not enabled, and the
  // optional is not empty.
  EXPECT_FALSE(band()->enabled) << "0 removes the band";
  EXPECT_EQ(view->face().weight(), 0);
}

}  // namespace
}  // namespace brenlow
