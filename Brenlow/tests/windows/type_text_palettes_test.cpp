// The Character palette and the options bar's type row over a raster
// window: both show and edit the selected type layer, or the text being
// typed, each edit one step that the other shows; undo reaches both; their
// read-backs write nothing; without a text the palette shows what the Type
// tool gives new text, dimmed.
#include <QTest>
#include <QToolButton>

#include <optional>
#include <string>

#include "Brenlow/controls/WexoNumberBoxWidget.h"
#include "Brenlow/models/palettes/WexoTextEditState.h"
#include "Brenlow/palettes/WexoCharacterPaletteView.h"
#include "Brenlow/palettes/options-bar/WexoControlPaletteRoot.h"
#include "Brenlow/palettes/options-bar/WexoOptionsBarView.h"
#include "Brenlow/palettes/options-bar/WexoOptionsTypeRowView.h"
#include "Brenlow/palettes/WexoPalettePanel.h"
#include "Brenlow/models/window-state/SVGToolVM.h"
#include "Brenlow/tests/find_view.h"
#include "Brenlow/tests/palette_fixture.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/canvas-tools/text_edit_session.h"
#include "SkiaBridge/canvas-tools/text_tool.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/type_layers_job.h"
#include "Brenlow/doc-manager/WexoWindowPalettes.h"
#include "Brenlow/doc-manager/WexoWindowRaster.h"
#include "Brenlow/doc-manager/WexoWindowTools.h"

namespace brenlow {

namespace {

constexpr std::chrono::milliseconds kWait{3000};

class TypeTextPalettes : public PaletteFixture {
 protected:
  void SetUp() override {
    PaletteFixture::SetUp();
    raster_ = open_document();
    std::string error;
    ASSERT_TRUE(model().files().newDocumentWithWidth(300, 200, 72, 3, 1, 0xFFFFFF, &error)) << error;
    settle();
    doc().palettes().svg_tool_sui_vm()->svg_is_divuz.set(true);
    settle();
    manager_->showPalette("Control Palette");
    doc().tools().select_tool(wexo_tool::tool_text);
    settle();
    WexoPalettePanel* panel = manager_->ensurePanel("Control Palette");
    for (int i = 0; i < 100 && !row_; ++i) {
      if (auto* root = panel ? find_view<WexoControlPaletteRoot>(panel) : nullptr) {
        for (auto* shown : root->optionsBar()->findChildren<WexoOptionsTypeRowView*>("wexo.opt.type"))
          if (shown->isVisibleTo(root)) row_ = shown;
      }
      if (!row_) settle();
    }
    ASSERT_TRUE(row_);
    row_size_ = row_->findChild<WexoNumberBoxWidget*>("wexo.opt.type.size");
    ASSERT_TRUE(row_size_);
    palette_ = std::make_unique<WexoCharacterPaletteView>(*manager_);
    palette_->show();
    settle();
  }
  void TearDown() override {
    palette_.reset();
    PaletteFixture::TearDown();
  }
  WexoDocManager& doc() { return *raster_->doc_gui; }
  skiabridge::RasterSession& model() { return doc().raster().ensure_divuz_model(); }
  std::int64_t steps() { return model().undoCursor(); }
  WexoCharacterPaletteVM& vm() { return palette_->model(); }
  static void commit(WexoNumberBoxWidget* box, const char* text) {
    box->model().set_text(text);
    box->model().commit();
  }
  // The active type layer's attribute, as its stored text holds it.
  nlohmann::json layer_attribute(const char* key) {
    const photodoc::Layer* layer = model().activeLayer();
    std::optional<skiabridge::WexoTypeLayerStyle> style =
        layer ? model().typeLayers().typeLayerStyle(layer->id) : std::nullopt;
    return style ? style->attributes[key] : nlohmann::json();
  }
  // Events run for a while: what a late read-back would write has landed.
  static void quiet() { run_events_for(std::chrono::milliseconds(150)); }

  Document* raster_ = nullptr;
  WexoOptionsTypeRowView* row_ = nullptr;
  WexoNumberBoxWidget* row_size_ = nullptr;
  std::unique_ptr<WexoCharacterPaletteView> palette_;
};

TEST_F(TypeTextPalettes, the_palette_and_the_row_edit_the_selected_type_layer_both_ways_and_undo_reaches_both) {
  // Nothing to edit: the Type tool's new text, dimmed.
  EXPECT_FALSE(palette_->isEnabled());
  EXPECT_EQ(vm().fontSize, 24);
  std::string error;
  const std::uint64_t layer = model().typeLayers().createTypeLayerWithText("Caption", 20, 60, {{"font-size", "30"}}, &error);
  ASSERT_NE(layer, 0u) << error;
  ASSERT_TRUE(run_events_until([&] { return palette_->isEnabled() && vm().fontSize == 30; }, kWait))
      << "the new layer is selected and read";
  ASSERT_TRUE(run_events_until([&] { return row_size_->isEnabled() && row_->state().size == 30; }, kWait));

  // Palette to layer, one step each; the row shows it.
  std::int64_t before = steps();
  commit(palette_->sizeBox(), "36");
  ASSERT_TRUE(run_events_until([&] { return row_->state().size == 36; }, kWait));
  EXPECT_EQ(layer_attribute("size"), 36);
  commit(palette_->trackingBox(), "120");
  palette_->toggleButton(WexoCharacterToggle::underline)->click();
  quiet();
  EXPECT_EQ(layer_attribute("tracking"), 120);
  EXPECT_EQ(steps(), before + 3) << "three edits, three steps, and nothing written by reading them back";
  EXPECT_EQ(model().activeLayer()->id, layer) << "restyled in place";
  EXPECT_TRUE(vm().attrs.underline);

  // Row to layer; the palette shows it.
  before = steps();
  commit(row_size_, "48");
  ASSERT_TRUE(run_events_until([&] { return vm().fontSize == 48; }, kWait));
  EXPECT_EQ(layer_attribute("size"), 48);
  row_->applyColor("#ff0000");
  quiet();
  EXPECT_EQ(layer_attribute("fill"), "#ff0000");
  EXPECT_EQ(vm().attrs.fill, "#ff0000");
  EXPECT_EQ(steps(), before + 2);

  // Undo: both show the text as it was.
  doc().raster().divuz_undo();
  doc().raster().divuz_undo();
  ASSERT_TRUE(run_events_until([&] { return vm().fontSize == 36 && row_->state().size == 36; }, kWait));
  EXPECT_EQ(layer_attribute("size"), 36);
  quiet();
  EXPECT_EQ(steps(), before) << "reading the undone text back writes nothing";

  // Another layer selected: nothing to edit, the new text's settings shown.
  ASSERT_NE(model().layers().newLayer("Pixels", "normal", 255, &error), 0u) << error;
  ASSERT_TRUE(run_events_until([&] { return !palette_->isEnabled() && !row_size_->isEnabled(); }, kWait));
  EXPECT_EQ(vm().fontSize, 24);
  EXPECT_EQ(row_->state().size, 24);
}

TEST_F(TypeTextPalettes, while_text_is_typed_both_edit_it_and_a_read_back_never_writes_over_a_newer_edit) {
  skiabridge::WexoSkiaView* canvas = doc().canvas();
  ASSERT_TRUE(canvas);
  const cairo_matrix_t m = canvas->cameraMatrix();
  const double scale = canvas->backingScale();
  const skiabridge::WexoPoint at{(m.xx * 4 + m.x0) / scale, (m.yy * 40 + m.y0) / scale};
  canvas->pointerDown(at, false, false, false, 1);
  canvas->pointerUp(at, false, false, false);
  auto* tool = canvas->toolAs<skiabridge::TextTool>();
  ASSERT_TRUE(tool && tool->session().active());
  ASSERT_TRUE(run_events_until([&] { return palette_->isEnabled() && row_size_->isEnabled(); }, kWait));
  auto style = [&](const char* key) {
    skiabridge::TextEditSession& s = tool->session();
    const std::size_t anchor = s.anchor(), focus = s.focus();
    s.selectAll();
    std::string value = s.charStyleReport()[key];
    s.setCaret(anchor, false);
    if (focus != anchor) s.setCaret(focus, true);
    return value;
  };

  // The row's commits land while the palette reads the text again; the
  // palette's read-back of an older size must not be sent back over them.
  settle();
  commit(row_size_, "300");
  commit(row_size_, "40");
  ASSERT_TRUE(run_events_until([&] { return vm().fontSize == 40; }, kWait));
  quiet();
  EXPECT_EQ(style("fs"), "40");
  EXPECT_EQ(row_->state().size, 40);

  // The palette's edits reach the typed text; the row shows the size.
  commit(palette_->sizeBox(), "18");
  ASSERT_TRUE(run_events_until([&] { return row_->state().size == 18; }, kWait));
  EXPECT_EQ(style("fs"), "18");
  palette_->toggleButton(WexoCharacterToggle::underline)->click();
  commit(palette_->trackingBox(), "80");
  quiet();
  EXPECT_EQ(style("td"), "underline");
  EXPECT_EQ(style("ts"), "80");
  // A setting only the whole text holds.
  commit(palette_->scaleBox(false), "150");
  quiet();
  EXPECT_EQ(vm().attrs.hscale, 150);
  EXPECT_EQ(vm().attrs.tracking, 80);
  EXPECT_TRUE(vm().attrs.underline);
  EXPECT_EQ(style("fs"), "18") << "nothing older came back";
}

}  // namespace

}  // namespace brenlow
