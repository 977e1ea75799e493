// The Character and Paragraph palettes over a real vector window: they dim
// without text, follow the canvas selection of point, area and on-path
// text, send each control's change to the native engine as one undo step
// (after the typing still open, so Undo takes the style back first), and
// send nothing when they only load what the selection holds.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <cairo.h>

#include <algorithm>
#include <cstdlib>
#include <array>
#include <optional>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/doc-manager/WexoAutoRecovery.h"
#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/doc-manager/WexoDocWindowController.h"
#include "Brenlow/doc-manager/WexoQuitReview.h"
#include "Brenlow/doc-manager/WexoSaveRoadUI.h"
#include "Brenlow/controls/WexoNumberBoxWidget.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/palettes/WexoCharacterPaletteView.h"
#include "Brenlow/palettes/WexoPalettePanel.h"
#include "Brenlow/palettes/WexoPaletteManager.h"
#include "Brenlow/palettes/WexoParagraphPaletteView.h"
#include "Brenlow/models/text/WexoTextAttrs.h"
#include "Brenlow/tests/contrast_probe.h"
#include "Brenlow/tests/open_document.h"
#include "Brenlow/tests/qt_test_app.h"
#include "Brenlow/windowing/app_appearance.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/canvas-tools/text_tool.h"
#include "SkiaBridge/vector-facade/text.h"
#include "SkiaBridge/widget/WexoSkiaViewWidget.h"
#include "platform/atomic_file.h"
#include "vector-engine/render/scene_renderer.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/scene/svg_reader.h"
#include "vector-engine/scene/svg_writer.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// Point text, area text in its frame, and text on a path.
const char* kDocument =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"400\" "
    "height=\"300\">"
    "<g id=\"L1\"><title>Layer 1</title>"
    "<text data-wexo-nid=\"point\" x=\"20\" y=\"40\" font-family=\"DejaVu Sans\" font-size=\"24\">AVfi 123 Point text</text>"
    "<rect id=\"frame\" data-wexo-nid=\"frame\" x=\"20\" y=\"80\" width=\"200\" height=\"100\" fill=\"none\" "
    "data-wexo-area-text=\"#area\"/>"
    "<text id=\"area\" data-wexo-nid=\"area\" data-wexo-area-shape=\"#frame\" data-wexo-area=\"200,100\" font-family=\"DejaVu Sans\" font-size=\"14\">"
    "AVfi 123 area text that wraps inside its frame over several lines of words</text>"
    "<path id=\"curve\" data-wexo-nid=\"curve\" d=\"M20 250 Q200 180 380 250\" fill=\"none\" stroke=\"#000\"/>"
    "<text data-wexo-nid=\"onpath\" font-family=\"DejaVu Sans\" font-size=\"18\"><textPath xlink:href=\"#curve\">"
    "AVfi 123 text on a path</textPath></text>"
    "</g></svg>";

// The master scene as the canvas draws it at 100 %, one 32-bit pixel each.
std::vector<std::uint32_t> drawn(svgscene::Scene& scene) {
  // The size is that of the test document, so pixel x, y of the picture is user unit x, y of the
  // SVG.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 400, 300);
  cairo_t* cr = cairo_create(surface);
  {
    // The inner block ends the renderer's life before the cairo context it drew on is destroyed.
    svgscene::SceneRenderer renderer(scene);
    renderer.render(cr, svgscene::Rect{1, 1, 0, 0});
  }
  cairo_destroy(cr);
  // Cairo requires a flush before the pixels are read directly, or drawing still pending could be
  // missing from them.
  cairo_surface_flush(surface);
  const auto* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  std::vector<std::uint32_t> pixels;
  for (int y = 0; y < 300; ++y) {
    // Rows are copied one at a time because the stride is in bytes and may be longer than 400
    // pixels. The result is packed, with pixel x, y at index y * 400 + x.
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
    pixels.insert(pixels.end(), row, row + 400);
  }
  cairo_surface_destroy(surface);
  return pixels;
}

// Counts unequal pixels, however small the difference. Only the common length is compared, so
// pictures of different sizes give no count for the rest.
std::size_t differing(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i];
  return n;
}

// Typing into a number box and pressing Return.
void type(WexoNumberBoxWidget* box, const char* text) {
  // Drives the box's model directly, with no key events. The order is that of a user: focus in,
  // text, commit, focus out.
  box->model().focusGained();
  box->model().set_text(text);
  box->model().commit();
  box->model().focusLost();
}

// Typing into a focused line edit with keys, then Return.
void typeKeys(QLineEdit* field, const char* text) {
  field->setFocus();
  // A loaded machine may deliver the focus late; keys before it would miss the field's rules.
  run_events_until([&] { return field->hasFocus(); }, 3000ms);
  drain_events_until_quiet();
  // The old text is selected so that the first key replaces it; otherwise the digits would be
  // added to the value shown.
  field->selectAll();
  QTest::keyClicks(field, text);
  QTest::keyClick(field, Qt::Key_Return);
}

// Opens a real document from a temporary file for each test and keeps the two palettes until
// TearDown(). The helpers reach the engine, the model and the canvas through the document's own
// controller, so a test takes the same route as the application.
class TextPalettesWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ensure_qt_test_application();
    WexoQuitReview::reset();
    delegate_ = quiet_test_delegate();
    const std::filesystem::path path = dir_ / "text.svg";
    ASSERT_TRUE(platform::write_file_atomically(path, kDocument));
    document_ = open_booted_document(delegate_->doc_controller, path);
    ASSERT_TRUE(document_);
    // The palettes are built over the shared manager and find their document through it, so the
    // active document has to be set before the first palette is made.
    WexoPaletteManager::shared().setActiveDoc(document_->doc_gui);
    drain_events_until_quiet();
  }
  void TearDown() override {
    // The palettes go before the document they show. The rest undoes the shared state a test may
    // have left: recovery, save dialogs and quit review outlive the fixture.
    character_.reset();
    paragraph_.reset();
    if (document_) {
      // Most tests change the text; clearing the change count makes the document count as
      // unedited, so that closing it does not turn on unsaved changes.
      document_->updateChangeCount(WexoChangeKind::cleared);
      document_->close();
    }
    WexoAutoRecovery::shared().reset();
    delegate_.reset();
    drain_events_until_quiet();
    WexoSaveRoadUI::reset();
    WexoQuitReview::reset();
  }

  WexoDocManager& controller() { return *document_->doc_gui; }
  WexoSkiaEngine& engine() { return *controller().vector().skia_engine(); }
  // The undo position: one more for every step done.
  std::size_t stepsDone() { return static_cast<std::size_t>(controller().vector().skia_model()->undoCursor()); }

  std::string markupOf(const std::string& nid) {
    svgscene::Scene& scene = *controller().vector().skia_model()->masterScene();
    // Held in a std::function because a lambda cannot call itself by name.
    std::function<const svgscene::Node*(const svgscene::Node&)> find = [&](const svgscene::Node& n) -> const svgscene::Node* {
      if (n.attr("data-wexo-nid") == nid) return &n;
      for (const svgscene::Node& c : n.children)
        if (const svgscene::Node* f = find(c)) return f;
      return nullptr;
    };
    const svgscene::Node* node = find(scene.root);
    return node ? svgscene::to_xml(*node) : std::string("<none>");
  }

  // Replaces the canvas selection with one object, then lets the resulting events run, so that the
  // palettes have at least heard of the change. Loading the text can still take longer;
  // loadedText() waits for that.
  void select(const std::string& nid) {
    controller().document().main_skia_view()->canvas().applySelectionNids({nid});
    drain_events_until_quiet();
  }

  // Built and shown on first use, so the test decides whether the selection exists before or after
  // the palette. Later calls return the same view.
  WexoCharacterPaletteView& character() {
    if (!character_) {
      character_ = std::make_unique<WexoCharacterPaletteView>(WexoPaletteManager::shared());
      character_->show();
      drain_events_until_quiet();
    }
    return *character_;
  }
  WexoParagraphPaletteView& paragraph() {
    if (!paragraph_) {
      paragraph_ = std::make_unique<WexoParagraphPaletteView>(WexoPaletteManager::shared());
      paragraph_->show();
      drain_events_until_quiet();
    }
    return *paragraph_;
  }
  // Until the palette loaded the text and its guard came down.
  bool loadedText(WexoCharacterPaletteView& view) {
    // Both parts are needed: isText alone may still be true from the previous selection, and
    // syncing is true while a record is being loaded into the controls.
    return run_events_until([&] { return view.model().attrs.isText && !view.model().syncing; }, 20s);
  }

  korvi::testing::TempDir dir_;
  std::unique_ptr<AppDelegate> delegate_;
  // A QPointer becomes null when the document is deleted, which TearDown() checks before it
  // touches the document.
  QPointer<Document> document_;
  std::unique_ptr<WexoCharacterPaletteView> character_;
  std::unique_ptr<WexoParagraphPaletteView> paragraph_;
};

TEST_F(TextPalettesWindow, palettes_dim_without_text_and_follow_the_selected_text_without_sending) {
  // The frame is a plain rectangle, so the palette starts with a selection that holds no text of
  // its own.
  select("frame");
  WexoCharacterPaletteView& view = character();
  run_events_for(50ms);
  // Brings the widgets up to date with the model at once, so that the check of isEnabled() does
  // not depend on when the view would next refresh.
  view.syncNow();
  EXPECT_FALSE(view.isEnabled());
  const std::size_t before = stepsDone();
  select("point");
  ASSERT_TRUE(loadedText(view));
  view.syncNow();
  EXPECT_TRUE(view.isEnabled());
  EXPECT_EQ(view.model().selectedFamily, "DejaVu Sans");
  EXPECT_EQ(view.model().fontSize, 24);
  select("onpath");
  // Waits for the size 18 and not for loadedText(), because the record of the point text, size 24,
  // would satisfy that at once.
  ASSERT_TRUE(run_events_until([&] { return view.model().fontSize == 18 && !view.model().syncing; }, 20s));
  // Loading sets many controls, and each of them could fire as if the user had changed it. An
  // unchanged undo position and an unedited document show that none of it reached the engine.
  EXPECT_EQ(stepsDone(), before) << "loading records sent something";
  EXPECT_FALSE(document_->isDocumentEdited());
}

TEST_F(TextPalettesWindow, showing_the_character_palette_again_keeps_its_style_list) {
  select("point");
  WexoCharacterPaletteView& view = character();
  ASSERT_TRUE(loadedText(view));
  run_events_for(50ms);
  QComboBox* style = view.stylePopup();
  const int rows = style->count();
  const QString shown = style->currentText();
  ASSERT_GT(rows, 0);
  view.hide();
  drain_events_until_quiet();

  int refills = 0;
  // Listing the same styles again would leave the row count and the current text as they were, so
  // only the model's row signals reveal a needless refill.
  QObject::connect(style->model(), &QAbstractItemModel::rowsRemoved, [&] { ++refills; });
  QObject::connect(style->model(), &QAbstractItemModel::rowsInserted, [&] { ++refills; });
  view.show();
  run_events_for(100ms);
  EXPECT_EQ(refills, 0) << "the same styles were listed again";
  EXPECT_EQ(style->count(), rows);
  EXPECT_EQ(style->currentText(), shown);

  // Other members do refill the list.
  select("onpath");
  ASSERT_TRUE(run_events_until([&] { return view.model().fontSize == 18 && !view.model().syncing; }, 20s));
  run_events_for(50ms);
  // After a real refill the popup must point at the row whose data is the selected style's id, not
  // merely at the old index.
  EXPECT_EQ(style->findData(QString::fromStdString(view.model().selectedStyleID)), style->currentIndex());
}

TEST_F(TextPalettesWindow, each_character_control_is_one_undo_step_on_every_kind_of_text) {
  // One control of the palette: how to operate it, how to tell from the attributes that the change
  // holds, and on which texts the drawing must change too. A case that names no list is checked on
  // all three kinds, and an empty list skips the drawing.
  struct Case {
    const char* what;
    std::function<void(WexoCharacterPaletteView&)> act;
    std::function<bool(const WexoTextAttrs&)> holds;
    // The kinds of text whose drawing is checked: text on a path draws no
    // decorations and no horizontal scale yet, and area text no strike line.
    std::vector<std::string> drawnOn = {"point", "area", "onpath"};
  } cases[] = {
      {"underline", [](auto& v) { v.toggleButton(WexoCharacterToggle::underline)->click(); },
       [](const WexoTextAttrs& a) { return a.underline; }, {"point", "area"}},
      {"strike", [](auto& v) { v.toggleButton(WexoCharacterToggle::strike)->click(); },
       [](const WexoTextAttrs& a) { return a.strike; }, {"point"}},
      {"superscript", [](auto& v) { v.toggleButton(WexoCharacterToggle::superscript)->click(); },
       [](const WexoTextAttrs& a) { return a.superscript && !a.subscript_; }},
      {"all caps", [](auto& v) { v.toggleButton(WexoCharacterToggle::allCaps)->click(); },
       [](const WexoTextAttrs& a) { return a.caps == "all"; }},
      {"tracking", [](auto& v) { type(v.trackingBox(), "50"); }, [](const WexoTextAttrs& a) { return a.tracking == 50; }},
      {"hscale", [](auto& v) { type(v.scaleBox(false), "150"); },
       [](const WexoTextAttrs& a) { return a.hscale == 150; }, {"point", "area"}},
      {"baseline", [](auto& v) { type(v.baselineBox(), "-2.5"); },
       [](const WexoTextAttrs& a) { return a.baseline == -2.5; }},
      {"kerning", [](auto& v) { v.kerningPopup()->activated(1); }, [](const WexoTextAttrs& a) { return !a.kerningAuto; }},
      {"rtl", [](auto& v) { v.directionButton(true)->click(); },
       [](const WexoTextAttrs& a) { return a.direction == "rtl"; }},
      {"digits", [](auto& v) { v.digitsPopup()->activated(1); },
       [](const WexoTextAttrs& a) { return a.digits == "hindi"; }},
      // DejaVu Sans has no discretionary ligatures: nothing to see.
      {"dlig", [](auto& v) { v.ligatureBox(true)->click(); }, [](const WexoTextAttrs& a) { return a.dlig && a.liga; },
       {}},
      {"liga off", [](auto& v) { v.ligatureBox(false)->click(); }, [](const WexoTextAttrs& a) { return !a.liga; },
       {"point", "area", "onpath"}},
  };
  // Twelve controls on three kinds of text make 36 runs, all over the same palette and document,
  // so each run has to leave both as it found them.
  for (const char* nid : {"point", "area", "onpath"}) {
    select(nid);
    WexoCharacterPaletteView& view = character();
    for (const Case& c : cases) {
      // The palette must be idle first, since a control used while a record loads is ignored.
      ASSERT_TRUE(loadedText(view)) << nid;
      const std::size_t before = stepsDone();
      // Drawn just before the control is used, so that any difference later comes from this change
      // alone.
      const std::vector<std::uint32_t> pixels_before = drawn(*controller().vector().skia_model()->masterScene());
      c.act(view);
      // Waits only for the first new step. The short pause after it gives a second, unwanted step
      // time to show, and the exact count is checked after that.
      ASSERT_TRUE(run_events_until([&] { return stepsDone() > before; }, 20s)) << c.what << " on " << nid;
      run_events_for(30ms);
      EXPECT_EQ(stepsDone(), before + 1) << c.what << " on " << nid;
      // Read from the engine, not from the palette, so a palette that merely shows its own wish
      // does not pass.
      const WexoTextAttrs attrs(engine().textAttributesForPalette());
      EXPECT_TRUE(c.holds(attrs)) << c.what << " on " << nid << ": " << engine().textAttributesForPalette().dump();
      if (std::find(c.drawnOn.begin(), c.drawnOn.end(), nid) != c.drawnOn.end()) {
        // More than 20 changed pixels are asked for, so a stray pixel does not count as a drawn
        // change.
        EXPECT_GT(differing(pixels_before, drawn(*controller().vector().skia_model()->masterScene())), 20u)
            << c.what << " on " << nid << " is not drawn: " << markupOf(nid);
      }
      // The palette shows what the document now holds.
      ASSERT_TRUE(run_events_until([&] { return c.holds(view.model().attrs) && !view.model().syncing; }, 20s))
          << c.what << " on " << nid;
      // Each control starts from the text as opened.
      ASSERT_TRUE(engine().js_menu_undo());
      // The undo has to return to the exact position, or the count for the next control would
      // start wrong.
      EXPECT_EQ(stepsDone(), before);
      // Selecting something else in between makes the next selection a real change, so that the
      // palette loads the text again after the undo.
      select("frame");
      select(nid);
    }
  }
}

// Unlike the test of the single controls, nothing is undone here: the three changes pile up, and
// the expected position grows from before + 1 to before + 3.
TEST_F(TextPalettesWindow, size_leading_and_bold_go_through_the_engine_as_single_steps) {
  select("area");
  WexoCharacterPaletteView& view = character();
  ASSERT_TRUE(loadedText(view));
  const std::size_t before = stepsDone();
  view.model().choosePresetSize(18);
  ASSERT_TRUE(run_events_until([&] { return stepsDone() == before + 1; }, 20s));
  EXPECT_DOUBLE_EQ(WexoTextAttrs(engine().textAttributesForPalette()).size, 18);

  // The leading goes through real key events, so the field's own input rules and the Return key
  // are tested as well.
  typeKeys(view.leadingField(), "30");
  ASSERT_TRUE(run_events_until([&] { return stepsDone() == before + 2; }, 20s));
  const WexoTextAttrs led(engine().textAttributesForPalette());
  // A typed value has to end automatic leading as well as set the number, or the 30 would have no
  // effect.
  EXPECT_FALSE(led.leadingAuto);
  EXPECT_DOUBLE_EQ(led.leading, 30);

  // The leading change makes the palette load a new record. The click waits for its end, since a
  // click during the load would be lost.
  run_events_for(30ms);
  ASSERT_TRUE(loadedText(view));
  view.toggleButton(WexoCharacterToggle::bold)->click();
  ASSERT_TRUE(run_events_until([&] { return stepsDone() == before + 3; }, 20s));
  EXPECT_TRUE(WexoTextAttrs(engine().textAttributesForPalette()).bold);
  // A record loaded late could set a control and so send the value back as a fourth step; this
  // pause gives it time to do so.
  run_events_for(60ms);
  EXPECT_EQ(stepsDone(), before + 3) << "a record loaded after the changes was sent back";
}

TEST_F(TextPalettesWindow, paragraph_changes_are_single_steps_read_back_after_the_send) {
  select("area");
  WexoParagraphPaletteView& view = paragraph();
  ASSERT_TRUE(run_events_until([&] { return view.model().attrs.isText && !view.model().syncing; }, 20s));
  view.syncNow();
  EXPECT_TRUE(view.isEnabled());
  const std::size_t before = stepsDone();
  view.alignButton(1)->click();  // centre
  ASSERT_TRUE(run_events_until([&] { return stepsDone() == before + 1; }, 20s));
  // Waits for the palette to hold the new alignment itself, which shows that it read the record
  // back after sending.
  ASSERT_TRUE(run_events_until([&] { return view.model().attrs.align == "c" && !view.model().syncing; }, 20s));
  // The two changes follow each other with no wait between them. They must still be two steps, so
  // the count goes from before + 1 to before + 3, and neither may overwrite the other.
  view.model().send("indentLeft", 12);
  view.hyphenateBox()->click();
  ASSERT_TRUE(run_events_until([&] { return stepsDone() == before + 3; }, 20s));
  run_events_for(60ms);
  EXPECT_EQ(stepsDone(), before + 3);
  const WexoTextAttrs attrs(engine().textAttributesForPalette());
  EXPECT_EQ(attrs.align, "c");
  EXPECT_DOUBLE_EQ(attrs.indentLeft, 12);
  EXPECT_TRUE(attrs.hyphenate);
  // The engine was checked above; these last checks compare the palette's own copy with the same
  // values, so neither side is left behind.
  EXPECT_TRUE(view.model().attrs.hyphenate);
  EXPECT_DOUBLE_EQ(view.model().attrs.indentLeft, 12);
}

// The ink box of a picture: left, top, right, bottom of the pixels more than
// half covered; all -1 for an empty picture.
std::array<int, 4> ink_box(const std::vector<std::uint32_t>& pixels, int width) {
  std::array<int, 4> box{-1, -1, -1, -1};
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    // The alpha value is the top byte of an ARGB32 pixel. A faint edge pixel of 128 or less is
    // left out, so that smoothing does not widen the box.
    if ((pixels[i] >> 24) <= 128) continue;
    // With a width of 400, index 805 is column 5 of row 2.
    const int x = static_cast<int>(i % width), y = static_cast<int>(i / width);
    // The first ink pixel sets all four sides. Without this, the starting -1 would win each
    // minimum and the left and top would stay at -1.
    if (box[0] < 0) box = {x, y, x, y};
    box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
  }
  return box;
}

// What an area text draws inside its frame: the ink box and the number of
// ink line bands, from the pixels that differ from the picture without it.
struct AreaInk {
  // Inclusive pixel positions on the canvas in the order left, top, right, bottom; all -1 when the
  // text drew nothing inside the frame.
  std::array<int, 4> box{-1, -1, -1, -1};
  int lines = 0;
  std::size_t outside = 0;  // differing pixels outside the frame
};

// Compares two pictures of the whole canvas, one before the text existed and one with it, and
// sorts each differing pixel into one of three places: on the frame's outline, outside, or inside.
// Only the inside ones shape the box and the lines.
AreaInk area_ink(const std::vector<std::uint32_t>& without, const std::vector<std::uint32_t>& with, int fx, int fy,
                 int fw, int fh) {
  AreaInk ink;
  std::vector<bool> row_inked(300, false);
  for (int y = 0; y < 300; ++y) {
    for (int x = 0; x < 400; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * 400 + x;
      if (without[i] == with[i]) continue;
      // The frame's own stroke is no ink of the text.
      const bool on_frame = (std::abs(x - fx) <= 1 || std::abs(x - fx - fw) <= 1) && y >= fy - 1 && y <= fy + fh + 1;
      // One pixel either side of the outline is ignored for smoothing. With the frame at 150, 60
      // and 200 by 230 large, that means columns 149 to 151 and 349 to 351 and rows 59 to 61 and
      // 289 to 291.
      const bool on_frame_row = (std::abs(y - fy) <= 1 || std::abs(y - fy - fh) <= 1) && x >= fx - 1 && x <= fx + fw + 1;
      if (on_frame || on_frame_row) continue;
      if (x < fx || x > fx + fw || y < fy || y > fy + fh) {
        // Ink beyond the frame is counted but kept out of the box, so overflow cannot pass for a
        // taller story.
        ++ink.outside;
        continue;
      }
      row_inked[y] = true;
      if (ink.box[0] < 0) ink.box = {x, y, x, y};
      ink.box = {std::min(ink.box[0], x), std::min(ink.box[1], y), std::max(ink.box[2], x), std::max(ink.box[3], y)};
    }
  }
  // Counts the rows where ink begins, meaning an inked row under an empty one. Ink in rows 70 to
  // 80 and 90 to 100 gives 2; lines whose ink touches count as one band.
  for (int y = 0; y < 300; ++y) ink.lines += row_inked[y] && (y == 0 || !row_inked[y - 1]);
  return ink;
}

TEST_F(TextPalettesWindow, area_text_made_by_the_type_tool_reflows_after_each_palette_change) {
  const int fx = 150, fy = 60, fw = 200, fh = 230;
  // Must be drawn before the text is created, since each later measurement is the difference from
  // this picture.
  const std::vector<std::uint32_t> without = drawn(*controller().vector().skia_model()->masterScene());
  const std::optional<std::string> nid =
      controller().vector().skia_model()->text().createAreaText(fx, fy, fw + 1, fh + 1, false, std::nullopt);
  ASSERT_TRUE(nid);
  // Small enough that the placeholder story wraps over a few lines.
  ASSERT_TRUE(controller().vector().skia_model()->text().setTextAttrNum({*nid}, "font-size", 16, true));
  // A fixed leading makes the distance between lines known. With automatic leading the size case
  // would move the lines apart too, and the leading case could not work out its result.
  ASSERT_TRUE(controller().vector().skia_model()->text().setTextChar({*nid}, {{"leading", 20}}));
  select(*nid);
  WexoCharacterPaletteView& chars = character();
  WexoParagraphPaletteView& paras = paragraph();
  ASSERT_TRUE(loadedText(chars));
  const AreaInk base = area_ink(without, drawn(*controller().vector().skia_model()->masterScene()), fx, fy, fw, fh);
  // Leading shows only between lines, so at least two are needed for that case to prove anything.
  ASSERT_GE(base.lines, 2) << markupOf(*nid);
  EXPECT_EQ(base.outside, 0u) << markupOf(*nid);

  // Each case changes one property and then judges the new ink against base, the story as first
  // laid out. The lambdas compare differences, so the exact placeholder text and font metrics do
  // not matter.
  struct Case {
    const char* what;
    std::function<void()> act;
    std::function<bool(const AreaInk&)> reflowed;
  } cases[] = {
      {"size", [&] { chars.model().choosePresetSize(24); },
       // More lines at the same leading: the bands run together, the story
       // reaches lower, and it still fits the frame's width.
       [&](const AreaInk& a) { return a.box[3] - base.box[3] >= 15 && a.box[2] <= fx + fw; }},
      {"leading", [&] { typeKeys(chars.leadingField(), "40"); },
       [&](const AreaInk& a) {
         // Going from 20 to 40 adds 20 for each gap between lines. With four lines that makes
         // three gaps, so the bottom must sink by at least 60 - 4 = 56, where the 4 allows for
         // rounding.
         return a.lines == base.lines && a.box[3] - base.box[3] >= (base.lines - 1) * 20 - 4;
       }},
      {"tracking", [&] { type(chars.trackingBox(), "300"); },
       [&](const AreaInk& a) { return a.lines > base.lines; }},
      {"indent", [&] { paras.model().send("indentLeft", 30); },
       [&](const AreaInk& a) { return a.box[0] - base.box[0] >= 25 && a.lines >= base.lines; }},
  };
  for (const Case& c : cases) {
    // The undo at the end of the previous case makes the palette load again, so each case waits
    // for it before acting.
    ASSERT_TRUE(loadedText(chars)) << c.what;
    const std::size_t before = stepsDone();
    c.act();
    ASSERT_TRUE(run_events_until([&] { return stepsDone() > before; }, 20s)) << c.what;
    run_events_for(30ms);
    EXPECT_EQ(stepsDone(), before + 1) << c.what;
    // Measured against the same empty picture as base, so the two results can be compared
    // directly.
    const AreaInk after = area_ink(without, drawn(*controller().vector().skia_model()->masterScene()), fx, fy, fw, fh);
    EXPECT_TRUE(c.reflowed(after)) << c.what << ": lines " << base.lines << " -> " << after.lines << ", box "
                                   << base.box[0] << "," << base.box[1] << "," << base.box[2] << "," << base.box[3]
                                   << " -> " << after.box[0] << "," << after.box[1] << "," << after.box[2] << ","
                                   << after.box[3] << "\n"
                                   << markupOf(*nid);
    EXPECT_EQ(after.outside, 0u) << c.what << " drew outside the frame";
    // Takes the one step back, so that the cases do not add up and base stays valid for the next.
    ASSERT_TRUE(engine().js_menu_undo());
    EXPECT_EQ(stepsDone(), before);
    drain_events_until_quiet();
  }
}

TEST_F(TextPalettesWindow, saved_text_draws_in_rsvg_where_our_canvas_draws_it) {
  if (!korvi::testing::program_on_path("rsvg-convert")) GTEST_SKIP() << "rsvg-convert is not installed";
  select("point");
  WexoCharacterPaletteView& view = character();
  ASSERT_TRUE(loadedText(view));
  // Each edit lands, and the palette has read it back, before the next, as
  // a user's clicks follow what they see: a load ignores what is chosen
  // while it runs.
  const std::size_t start = stepsDone();
  // Counts from the start of the test, not from the previous edit, so landed(3) needs three steps
  // in all. After the step it waits in two stages, because the palette may not have begun its
  // reload yet and syncing would still be false.
  const auto landed = [&](std::size_t n) {
    if (!run_events_until([&] { return stepsDone() >= start + n; }, 20s)) return false;
    run_events_for(100ms);
    return run_events_until([&] { return !view.model().syncing; }, 20s);
  };
  view.toggleButton(WexoCharacterToggle::underline)->click();
  ASSERT_TRUE(landed(1)) << stepsDone() << " steps";
  view.toggleButton(WexoCharacterToggle::superscript)->click();
  ASSERT_TRUE(landed(2)) << stepsDone() << " steps";
  type(view.trackingBox(), "200");
  ASSERT_TRUE(landed(3)) << stepsDone() << " steps";
  view.model().choosePresetSize(36);
  ASSERT_TRUE(landed(4)) << stepsDone() << " steps";
  std::optional<std::string> saved;
  // The text is delivered through a callback, so the test keeps running events until it is there.
  engine().js_get_svg_string_block([&](const std::optional<std::string>& text, const std::optional<std::string>&) {
    saved = text;
  });
  ASSERT_TRUE(run_events_until([&] { return saved.has_value(); }, 20s));
  // Only the point text: the other texts' fonts and paths are not under test.
  svgscene::Scene scene(svgscene::parse_svg(*saved));
  // rsvg reads the same text that our own scene is parsed from, so any difference comes from the
  // drawing and not from the saving.
  const std::filesystem::path svg = dir_ / "saved.svg";
  ASSERT_TRUE(platform::write_file_atomically(svg, *saved));
  const std::filesystem::path png = dir_ / "saved.png";
  std::string error;
  // The size equals that of drawn(), and no background is given. The picture stays transparent,
  // which ink_box() needs to find ink by its alpha.
  ASSERT_TRUE(korvi::testing::run_program({"rsvg-convert", "-w", "400", "-h", "300", "-o", png.string(), svg.string()},
                                          {}, &error))
      << error;
  cairo_surface_t* theirs = cairo_image_surface_create_from_png(png.string().c_str());
  // Cairo returns an error surface and not a null pointer when the PNG cannot be read, so the
  // status has to be asked before the pixels.
  ASSERT_EQ(cairo_surface_status(theirs), CAIRO_STATUS_SUCCESS);
  std::vector<std::uint32_t> their_pixels;
  const auto* data = cairo_image_surface_get_data(theirs);
  for (int y = 0; y < 300; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * cairo_image_surface_get_stride(theirs));
    their_pixels.insert(their_pixels.end(), row, row + 400);
  }
  cairo_surface_destroy(theirs);
  const std::vector<std::uint32_t> ours = drawn(scene);
  // The top band holds the point text alone.
  const auto band = [](std::vector<std::uint32_t> p) {
    // Keeps the first 75 rows, 400 * 75 = 30000 pixels. The frame of the area text starts at y =
    // 80, so nothing of the other texts gets in.
    p.resize(400 * 75);
    return p;
  };
  const std::array<int, 4> a = ink_box(band(ours), 400), b = ink_box(band(their_pixels), 400);
  // An empty picture gives -1 on each side, and two empty pictures would agree perfectly; this
  // check rules that out.
  ASSERT_GE(a[0], 0);
  // Only the outer edges are compared, to within 3 pixels. That is enough to catch a wrong size,
  // tracking or raised baseline, while glyph smoothing may differ.
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(a[i], b[i], 3) << "edge " << i << " ours " << a[i] << " rsvg " << b[i];
}

// A mixed selection shows mixed sizes and families; with KORVI_KEEP_RENDERS
// set, the screen is kept beside it for a look at both palettes.
TEST_F(TextPalettesWindow, a_mixed_selection_shows_mixed_values) {
  // Starting from the area text gives the palette a size of 14, which is neither of the sizes
  // selected later.
  select("area");
  WexoCharacterPaletteView& chars = character();
  WexoParagraphPaletteView& paras = paragraph();
  QWidget* window = controller().document().current_vc();
  ASSERT_TRUE(window);
  window->move(0, 0);
  window->resize(440, 420);
  // The document window is 440 wide and the palettes start at x = 450, one below the other, so the
  // kept picture shows them without overlap.
  chars.move(450, 0);
  paras.move(450, 500);
  ASSERT_TRUE(loadedText(chars));
  run_events_for(100ms);
  // A null result means the variable is not set; the pictures are then skipped and the checks run
  // the same.
  const char* keep = std::getenv("KORVI_KEEP_RENDERS");
  if (keep) QGuiApplication::primaryScreen()->grabWindow(0).save(QString(keep) + "/text-palettes-area.png");
  const std::size_t before = stepsDone();
  controller().document().main_skia_view()->canvas().applySelectionNids({"point", "onpath"});
  // The point text has size 24 and the path text 18, so the loaded record has to mark the size as
  // mixed.
  ASSERT_TRUE(run_events_until([&] { return chars.model().attrs.sizeMixed && !chars.model().syncing; }, 20s));
  chars.syncNow();
  paras.syncNow();
  // The model keeps the 14 of the earlier selection, and the box's mixed flag is what tells the
  // user that it does not apply.
  EXPECT_EQ(chars.model().fontSize, 14) << "a mixed size leaves the shown size";
  EXPECT_TRUE(chars.sizeBox()->model().config().isMixed);
  run_events_for(100ms);
  if (keep) QGuiApplication::primaryScreen()->grabWindow(0).save(QString(keep) + "/text-palettes-mixed.png");
  EXPECT_EQ(stepsDone(), before);
}

// Every label, icon, toggle and box of the Character palette on its panel's
// dark backdrop: 4.5:1 while it edits text (a toggle on and one mixed
// included), 3:1 while it is dimmed without text.
TEST_F(TextPalettesWindow, the_character_palette_reads_on_its_dark_backdrop_lit_and_dimmed) {
  // The look the app starts in, whatever an earlier test of the program left.
  setAppAppearance(utilities::WexoAppAppearance::dark);
  // The destructor also runs when a fatal assertion leaves the test early, so the dark look does
  // not leak into later tests.
  struct Restore {
    ~Restore() { setAppAppearance(utilities::WexoAppAppearance::system); }
  } restore;
  WexoPaletteManager& manager = WexoPaletteManager::shared();
  // The palette is opened in its panel through the manager, not with character(), because the
  // backdrop to measure against belongs to the panel.
  manager.showPalette("Character");
  WexoPalettePanel* panel = manager.panel("Character");
  ASSERT_TRUE(panel);
  auto* view = dynamic_cast<WexoCharacterPaletteView*>(panel->findChild<QWidget*>("WexoCharacterPalette"));
  ASSERT_TRUE(view);
  QToolButton* bold = view->toggleButton(WexoCharacterToggle::bold);
  // A state of the palette: what is selected, and the lowest contrast that each control must reach
  // in it.
  struct Case {
    const char* name;
    std::vector<std::string> selected;
    double least;
  };
  // The order matters: the second case leaves the point text bold, and the third needs that to get
  // a mixed value together with the regular path text.
  const Case cases[] = {
      {"dimmed", {"frame"}, 3.0},
      {"bold on", {"point"}, 4.5},
      {"bold mixed", {"point", "onpath"}, 4.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    controller().document().main_skia_view()->canvas().applySelectionNids(c.selected);
    run_events_for(30ms);
    // The two limits, 3.0 and 4.5, lie on either side of 4, so the limit alone tells whether the
    // palette must be enabled.
    const bool lit = c.least > 4;
    if (lit) {
      ASSERT_TRUE(loadedText(*view));
      // The click is a toggle, so it is made only while bold is off; a second one would switch it
      // off again.
      if (c.selected.size() == 1 && !bold->property("wexoOn").toBool()) {
        bold->click();
        ASSERT_TRUE(run_events_until([&] { return view->model().attrs.isText && !view->model().syncing; }, 20s));
      }
    }
    view->syncNow();
    run_events_for(50ms);
    ASSERT_EQ(view->isEnabled(), lit);
    if (c.selected.size() == 2) {
      // The mixed mark can arrive after the text has loaded, so the view is synced again on each
      // try until the button carries it.
      ASSERT_TRUE(run_events_until(
          [&] {
            view->syncNow();
            return bold->property("wexoMixed").toBool();
          },
          20s));
    } else if (lit) {
      ASSERT_TRUE(bold->property("wexoOn").toBool());
    }
    run_events_for(30ms);
    // One picture of the whole panel serves all controls. It includes the backdrop behind them,
    // which a grab of a single widget might not show.
    const QImage image = panel->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int measured = 0;
    for (QWidget* control : view->findChildren<QWidget*>()) {
      auto* label = qobject_cast<QLabel*>(control);
      // Only these three kinds of widget are measured; containers and other children are passed
      // over.
      if (!label && !qobject_cast<QToolButton*>(control) && !qobject_cast<QCheckBox*>(control)) continue;
      // Visibility is asked relative to the panel, and pieces under 4 pixels are too small to hold
      // readable ink.
      if (!control->isVisibleTo(panel) || control->width() < 4 || control->height() < 4) continue;
      const QRect area(control->mapTo(panel, QPoint(0, 0)), control->size());
      // The most common colour in the control's area is taken as its background, so a toggle that
      // is on is measured against its own fill and not against the panel.
      const QColor background = dominant_colour(image, area);
      const double ratio = ink_contrast(image, area, background, 6);
      // A label with nothing to say draws nothing at all.
      if (label && label->text().isEmpty() && label->pixmap().isNull() && ratio < 1.01) continue;
      ++measured;
      // The cast holds because a control that is no label passed the filter as a QToolButton or a
      // QCheckBox, and both derive from QAbstractButton.
      const QString what = label ? label->text() : static_cast<QAbstractButton*>(control)->text();
      EXPECT_GE(ratio, c.least) << control->metaObject()->className() << " \"" << what.toStdString() << "\" "
                                << control->toolTip().toStdString() << " on " << background.name().toStdString();
    }
    // Guards against an empty success: if the filters skipped nearly everything, no contrast would
    // have failed.
    EXPECT_GE(measured, 20);
  }
}

// A style set while characters are still being typed is its own step after
// the typing: Undo takes the style back first, then the typing.
TEST_F(TextPalettesWindow, undo_after_a_style_set_while_typing_takes_back_the_style_first) {
  // A style setter of the engine, called while typing is still open.
  struct Case {
    const char* name;
    std::function<bool(WexoSkiaEngine&)> set;
  };
  const Case cases[] = {
      {"size", [](WexoSkiaEngine& e) { return e.js_set_font_size_a(40); }},
      {"bold", [](WexoSkiaEngine& e) { return e.js_set_font_bold_italic_a(true, false); }},
      {"tracking", [](WexoSkiaEngine& e) { return e.js_set_text_tracking_a(120); }},
  };
  skiabridge::WexoSkiaView* canvas = controller().canvas();
  ASSERT_TRUE(canvas);
  // The text tool has to be the active one before it is asked for, since toolAs() gives the tool
  // under that type or null.
  canvas->setActiveTool("text");
  auto* tool = canvas->toolAs<skiabridge::TextTool>();
  ASSERT_TRUE(tool);
  // The editing session takes the scene's own node ids, so the id from the markup is translated
  // first. Exactly one node may carry it.
  const std::vector<std::uint64_t> nodes = engine().native_model->masterNodeIdsForNids({"point"});
  ASSERT_EQ(nodes.size(), 1u);
  const std::string original = markupOf("point");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    skiabridge::TextEditSession& session = tool->session();
    // The session may still be open from the previous case, and only an inactive one is begun
    // again.
    if (!session.active()) ASSERT_TRUE(session.begin(nodes[0], {0, 0}, false));
    // The caret goes to the end without extending the selection, so the new letters are added and
    // replace nothing.
    session.setCaret(session.graphemeCount(), false);
    // The letters are still part of the open session when the style is set on the next line. The
    // setter has to close the typing as a step first, or both would be undone together.
    session.insertTyped("xyz");
    ASSERT_TRUE(c.set(engine()));
    drain_events_until_quiet();
    const std::string styled = markupOf("point");
    // Fatal, because if the letters were already missing here, the checks after the undo would say
    // nothing about the order.
    ASSERT_NE(styled.find("xyz"), std::string::npos) << styled;

    canvas->editCommands().undo();
    drain_events_until_quiet();
    const std::string undone = markupOf("point");
    EXPECT_NE(undone, styled) << "the style stayed";
    // The first undo must change the markup and still leave "xyz" in it; that is only possible
    // when the style was the later step.
    EXPECT_NE(undone.find("xyz"), std::string::npos) << "the typing went first: " << undone;
    canvas->editCommands().undo();
    drain_events_until_quiet();
    // After two undos the markup must equal the original to the letter, which shows that there
    // were exactly two steps and gives the next case a clean start.
    EXPECT_EQ(markupOf("point"), original);
  }
}

}  // namespace
}  // namespace brenlow
