// The Control Palette's vector strip over a real window: typed X, locked W,
// the one-shot scale, rotation and the align buttons reach the master as one
// step each and selecting makes none; the saved document reads back the same
// boxes through Inkscape and draws them where the palette put them; Tab
// cycles over the six transform fields.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "Brenlow/controls/WexoFontStylePopUp.h"
#include "Brenlow/controls/WexoNumberBoxWidget.h"
#include "Brenlow/dialogs/WexoFloatingDialog.h"
#include "Brenlow/dialogs/vector/WexoTransformPreviewDialogView.h"
#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/models/text/WexoCharacterPaletteVM.h"
#include "Brenlow/models/text/WexoFontPreview.h"
#include "Brenlow/palettes/WexoAlignPaletteView.h"
#include "Brenlow/palettes/WexoControlPaletteView.h"
#include "Brenlow/palettes/WexoControlTextRow.h"
#include "Brenlow/palettes/WexoPaletteManager.h"
#include "Brenlow/palettes/WexoPalettePanel.h"
#include "Brenlow/palettes/WexoTransformReferencePicker.h"
#include "Brenlow/palettes/options-bar/WexoControlPaletteRoot.h"
#include "Brenlow/tests/find_view.h"
#include "Brenlow/tests/vector_palette_fixture.h"
#include "SkiaBridge/widget/WexoSkiaViewWidget.h"
#include "SkiaBridge/export/svg_export_render.h"
#include "platform/atomic_file.h"
#include "platform/numbers.h"
#include "testing/programs.h"

namespace brenlow {
namespace {

// Types into the Control Palette's fields and presses its buttons over a real vector window, then
// checks the result from several sides: the undo cursor counts the steps, the engine's description
// gives the new geometry, and the saved document is searched, rendered or measured by Inkscape.
// Edits reach the document through the event loop, so the helpers run it and then publish a fresh
// description before a test reads the fields again. Checks that need Inkscape come last in their
// tests, so everything before them still runs where it is not installed.
const char* kDocument =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"300\" height=\"200\">"
    "<g id=\"L1\"><title>Layer 1</title>"
    "<rect id=\"a\" x=\"10\" y=\"10\" width=\"40\" height=\"20\" fill=\"#ff0000\"/>"
    "<rect id=\"b\" x=\"100\" y=\"60\" width=\"20\" height=\"20\" fill=\"#0000ff\"/>"
    "<rect id=\"c\" x=\"130\" y=\"120\" width=\"20\" height=\"20\" fill=\"#00ff00\"/>"
    "<text id=\"t\" x=\"20\" y=\"180\" font-family=\"DejaVu Sans\" font-size=\"20\" fill=\"#206020\">Korvi</text>"
    "</g></svg>";

// One object's bounding box as Inkscape reports it, with x and y at the top left.
struct Box {
  double x = 0, y = 0, w = 0, h = 0;
};

// Opens the sample document with its palette in a window that is really exposed, because focus and
// mouse events need one. Assertions inside the helpers end only the helper, so a test carries on
// after one fails.
class VectorControlPalette : public VectorPaletteFixture {
 protected:
  void SetUp() override {
    VectorPaletteFixture::SetUp();
    open_vector_document(kDocument, "boxes.svg");
    root_ = std::make_unique<WexoControlPaletteRoot>(*manager_);
    root_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(root_.get()));
  }
  void TearDown() override {
    // The palette was built on a reference to the palette manager, so it has to go before the base
    // fixture takes its own objects down.
    root_.reset();
    VectorPaletteFixture::TearDown();
  }
  WexoControlPaletteView& strip() { return *root_->vectorFace(); }
  // Runs the palette's sends, then publishes the new record as the engine does.
  void settle_and_describe() {
    // The first settle lets the edit reach the document, so that described() sees its result; the
    // second lets the widgets take over the published record.
    settle();
    controller().palettes().svg_info_panel_sui_vm()->set_svg_panel(described());
    settle();
  }
  // Finds the line edit inside a number box by the box's id and gives null when the strip has
  // none. type_into turns that null into a failed assertion that names the id.
  QLineEdit* field(const char* id) {
    auto* box = find_view<WexoNumberBoxWidget>(&strip(), id);
    return box ? box->textField() : nullptr;
  }
  void type_into(const char* id, const char* text) {
    QLineEdit* line = field(id);
    ASSERT_TRUE(line) << id;
    line->setFocus();
    // The old text is selected so that the typed characters replace it, and Return commits the
    // value.
    line->selectAll();
    QTest::keyClicks(line, text);
    QTest::keyClick(line, Qt::Key_Return);
    settle_and_describe();
  }
  // Through the canvas, which the engine's text read-out follows, then
  // until the text face has read the text.
  void select_text_on_canvas() {
    ASSERT_TRUE(controller().document().main_skia_view());
    controller().document().main_skia_view()->canvas().applySelectionNids(
        master().visibility().nidsForElementIds({"t"}));
    settle_and_describe();
    const WexoCharacterPaletteVM& chars = strip().textRow()->character();
    // Both conditions are awaited, because the text flag alone could be read while the remaining
    // attributes are still loading.
    run_events_until([&] { return chars.attrs.isText && !chars.syncing; }, std::chrono::seconds(9));
    ASSERT_TRUE(chars.attrs.isText) << "the text face read the text's attributes";
    settle();
  }
  // A click as a user makes it: once the row has read the selection and the
  // button is enabled, which can take a while on a loaded machine.
  void press(const char* id) {
    auto* button = find_view<QToolButton>(&strip(), id);
    ASSERT_TRUE(button) << id;
    run_events_until([&] { return button->isEnabled(); }, std::chrono::milliseconds(5100));
    ASSERT_TRUE(button->isEnabled()) << id << " stayed disabled";
    QTest::mouseClick(button, Qt::LeftButton);
    settle_and_describe();
  }
  // Until the master's history reaches `cursor`, or about five seconds.
  void until_cursor(std::int64_t cursor) {
    // The wait also ends when more steps than asked for arrive. It asserts nothing itself, so
    // callers compare the cursor for equality afterwards.
    run_events_until([&] { return master().undoCursor() >= cursor; }, std::chrono::milliseconds(5100));
  }
  std::string saved() {
    // The engine answers through a callback. An unset value means no answer yet, while a failed
    // export sets empty text, so the wait below can tell the two apart. Both end up as empty text
    // for the caller.
    std::optional<std::string> text;
    controller().vector().native_engine().js_get_svg_string_block(
        [&](const std::optional<std::string>& svg, const std::optional<std::string>&) { text = svg.value_or(""); });
    run_events_until([&] { return text.has_value(); }, std::chrono::seconds(6));
    return text.value_or("");
  }
  // Inkscape's boxes of the saved document by id; empty without Inkscape.
  std::map<std::string, Box> inkscape_boxes(const std::string& svg) {
    std::map<std::string, Box> boxes;
    // An empty map stands for a missing program, and callers skip their remaining checks on it.
    if (!korvi::testing::program_on_path("inkscape")) return boxes;
    const std::filesystem::path file = dir_.path() / "saved.svg";
    EXPECT_TRUE(platform::write_file_atomically(file, svg));
    std::string out, error;
    EXPECT_TRUE(korvi::testing::run_program_output({"inkscape", "--query-all", file.string()}, &out, {}, &error))
        << error;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
      std::vector<std::string> parts;
      std::istringstream cells(line);
      std::string cell;
      while (std::getline(cells, cell, ',')) parts.push_back(cell);
      // Each object is reported as id, x, y, width and height, so a line such as "a,10,10,40,20"
      // becomes the box of "a". Lines with another number of parts, or with a part that is not a
      // number, are passed over.
      if (parts.size() != 5) continue;
      Box box;
      if (platform::parse_double(parts[1], &box.x) && platform::parse_double(parts[2], &box.y) &&
          platform::parse_double(parts[3], &box.w) && platform::parse_double(parts[4], &box.h))
        boxes[parts[0]] = box;
    }
    return boxes;
  }

  std::unique_ptr<WexoControlPaletteRoot> root_;
};

TEST_F(VectorControlPalette, typed_transform_fields_make_one_step_each_and_save_as_inkscape_reads_them) {
  EXPECT_FALSE(strip().content()->isEnabled()) << "nothing selected";
  // Every count below is relative to this cursor, so steps made while opening the document do not
  // matter.
  const std::int64_t start = master().undoCursor();
  select({"a"});
  select({"b"});
  select({"a"});
  EXPECT_EQ(master().undoCursor(), start) << "selecting made a step";
  EXPECT_TRUE(strip().content()->isEnabled());
  EXPECT_EQ(field("wexo.xywh.x")->text(), "10");
  EXPECT_EQ(field("wexo.xywh.w")->text(), "40");

  type_into("wexo.xywh.x", "60");
  EXPECT_EQ(master().undoCursor(), start + 1);
  // Pressing the lock changes only the palette's state. The count after the next edit is start +
  // 2, so the lock made no step of its own.
  press("wexo.xywh.lock");
  EXPECT_TRUE(strip().state().lockAspect);
  // Doubling the width from 40 to 80 under the lock doubles the height from 20 to 40.
  type_into("wexo.xywh.w", "80");
  EXPECT_EQ(master().undoCursor(), start + 2);
  EXPECT_EQ(field("wexo.xywh.h")->text(), "40") << "the lock keeps the proportion";
  // Fifty percent takes the 80 by 40 box back to 40 by 20. The field then returns to 100, ready
  // for the next relative scale.
  type_into("wexo.control.scale", "50");
  EXPECT_EQ(master().undoCursor(), start + 3);
  EXPECT_EQ(field("wexo.control.scale")->text(), "100") << "the scale is one-shot";
  EXPECT_EQ(field("wexo.xywh.w")->text(), "40");
  type_into("wexo.control.angle", "-12.5");
  EXPECT_EQ(master().undoCursor(), start + 4);
  EXPECT_NEAR(described().angle.value_or(0), -13, 0.01);
  // The angle again for the box read-back below.
  type_into("wexo.control.angle", "0");

  // The centre reference point names the same box's centre.
  strip().state().setReferenceIndex(4);
  settle();
  // The field writes the number as the user's locale does.
  bool read = false;
  // A locale may write a decimal comma, which a plain C++ number parser would not accept.
  const double left = QLocale().toDouble(field("wexo.xywh.x")->text(), &read);
  ASSERT_TRUE(read) << field("wexo.xywh.x")->text().toStdString();
  const SVGSelectedPanel record = described();
  // The element's own frame is preferred, and the frame of the selection stands in when the record
  // has none.
  const WexoRect frame = record.svgElementFrame.value_or(record.selectionFrame());
  EXPECT_NEAR(left, frame.x + frame.width / 2, 0.01);

  const std::string svg = saved();
  ASSERT_FALSE(svg.empty());
  const std::map<std::string, Box> boxes = inkscape_boxes(svg);
  if (boxes.empty()) GTEST_SKIP() << "inkscape is not installed";
  ASSERT_TRUE(boxes.count("a"));
  EXPECT_NEAR(boxes.at("a").w, 40, 0.01);
  EXPECT_NEAR(boxes.at("a").h, 20, 0.01);
  // Centres are compared because the X field named the centre just before. This ties the palette's
  // number, the engine's record and the saved file to one point.
  EXPECT_NEAR(boxes.at("a").x + boxes.at("a").w / 2, frame.x + frame.width / 2, 0.01);
  EXPECT_NEAR(boxes.at("b").x, 100, 0.01) << "only the selection moved";
}

TEST_F(VectorControlPalette, align_and_distribute_buttons_move_the_selection_as_saved_and_drawn) {
  select({"a", "b", "c"});
  const std::int64_t start = master().undoCursor();
  press("wexo.control.align.l");
  // The alignment may land after press has returned, so the history is awaited before the count is
  // compared.
  until_cursor(start + 1);
  EXPECT_EQ(master().undoCursor(), start + 1);
  press("wexo.control.align.vm");
  until_cursor(start + 2);
  EXPECT_EQ(master().undoCursor(), start + 2);

  const std::string svg = saved();
  ASSERT_FALSE(svg.empty());
  // Drawn: every rectangle now starts at x = 10.
  std::vector<std::uint8_t> rgba;
  std::int32_t width = 0, height = 0;
  std::string error;
  // The saved text is rendered on its own, so the pixels show what the file contains and not what
  // the window happens to display.
  ASSERT_TRUE(svgexport::render_rgba(svg, "", {}, &rgba, &width, &height, nullptr, nullptr, &error)) << error;
  ASSERT_EQ(width, 300);
  const auto pixel = [&](int x, int y) {
    // Pixels lie row by row with four bytes each. For (110, 70) in a 300 wide image the offset is
    // (70 * 300 + 110) * 4 = 84440. The alpha byte is left out of the comparison.
    const std::size_t at = static_cast<std::size_t>((y * width + x) * 4);
    return std::array<int, 3>{rgba[at], rgba[at + 1], rgba[at + 2]};
  };
  // Aligned to the left edge, the blue rectangle covers x from 10 to 30, so column 15 lies inside
  // it. The column is scanned from the top because the distribution also moved the rectangle
  // vertically.
  const auto blue_at = [&](int y) { return pixel(15, y) == std::array<int, 3>{0, 0, 255}; };
  bool blue = false;
  for (int y = 0; y < height && !blue; ++y) blue = blue_at(y);
  EXPECT_TRUE(blue) << "b was aligned to the left edge";
  // This was the middle of the blue rectangle, which lay at 100 to 120 by 60 to 80. Nothing is
  // drawn there now, so the colour channels are zero.
  EXPECT_EQ(pixel(110, 70), (std::array<int, 3>{0, 0, 0})) << "b left its old place";

  const std::map<std::string, Box> boxes = inkscape_boxes(svg);
  if (boxes.empty()) GTEST_SKIP() << "inkscape is not installed";
  for (const char* id : {"a", "b", "c"}) EXPECT_NEAR(boxes.at(id).x, 10, 0.01) << id;
  // Vertical centres evenly spaced between the outer ones (20 and 130).
  EXPECT_NEAR(boxes.at("b").y + boxes.at("b").h / 2, 75, 0.01);
}

TEST_F(VectorControlPalette, tab_cycles_over_the_transform_fields_and_cells_are_named) {
  select({"a"});
  QLineEdit* h = field("wexo.xywh.h");
  ASSERT_TRUE(h);
  h->setFocus();
  settle();
  ASSERT_EQ(strip().state().tabFocus, WexoControlTabField::h);
  // Keys go to whichever widget has the focus at that moment, so each press starts from where the
  // previous one really led.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  settle();
  EXPECT_EQ(QApplication::focusWidget(), field("wexo.control.scale"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
  settle();
  // Going forward and back must end on the very same field, which shows that both directions use
  // one order.
  EXPECT_EQ(QApplication::focusWidget(), h);

  auto* picker = find_view<WexoTransformReferencePicker>(&strip(), "wexo.refpoint");
  ASSERT_TRUE(picker);
  EXPECT_EQ(picker->cell(2)->objectName(), "wexo.refpoint.02");
  // The picker is clicked at the centre of its fifth cell, computed for its present size. Index 4
  // must then show up in the accessible description and in the view model.
  QTest::mouseClick(picker, Qt::LeftButton, {}, picker->cellCentre(4, picker->size()).toPoint());
  settle();
  EXPECT_EQ(picker->cell(4)->accessibleName(), "Middle Center Reference Point");
  EXPECT_EQ(picker->cell(4)->accessibleDescription(), "selected");
  EXPECT_EQ(controller().palettes().svg_info_panel_sui_vm()->reference_anchor_index(), 4);
  // Rotate… and Reflect… open the Transform dialog of their kind for the
  // selection, and say why they are off without one.
  for (const auto& [id, kind] : {std::pair{"wexo.control.rotate", "rotate"}, std::pair{"wexo.control.reflect", "reflect"}}) {
    auto* button = find_view<QToolButton>(&strip(), id);
    ASSERT_TRUE(button) << id;
    EXPECT_TRUE(button->isEnabled()) << id;
    button->click();
    settle();
    ASSERT_TRUE(controller().dialogs().aux_dialog()) << id;
    WexoTransformPreviewDialogView* view = nullptr;
    // The dialog's view is looked for among all widgets of the dialog window, because only the
    // window is reachable from the controller.
    for (QWidget* child : controller().dialogs().aux_dialog()->window()->findChildren<QWidget*>())
      if (auto* found = dynamic_cast<WexoTransformPreviewDialogView*>(child)) view = found;
    ASSERT_TRUE(view) << id;
    EXPECT_EQ(view->dialog().kind, kind);
    // The first dialog is closed before the next turn, so that the dialog found for "reflect"
    // cannot be the one left over from "rotate".
    controller().dialogs().close_aux_dialog();
    settle();
  }
  select({});
  auto* rotate = find_view<QToolButton>(&strip(), "wexo.control.rotate");
  EXPECT_FALSE(rotate->isEnabled());
  EXPECT_FALSE(rotate->toolTip().isEmpty()) << "a disabled row says why";
}

TEST_F(VectorControlPalette, a_selected_text_shows_the_text_rows_whose_edits_are_one_step_each) {
  // Only a text chosen on the canvas brings its attributes to the text rows, so the fixture's
  // plain select is not enough here.
  select_text_on_canvas();
  EXPECT_TRUE(strip().state().textMode());
  EXPECT_TRUE(strip().content()->isEnabled());
  EXPECT_TRUE(strip().textRow()->isVisible());
  EXPECT_FALSE(field("wexo.xywh.x")->isVisible()) << "the shape rows give way";
  const std::int64_t start = master().undoCursor();
  press("wexo.control.text.toggle.0");  // Bold
  // Text edits can arrive late. The wait ends at the first change of the cursor, and the
  // comparison after it requires exactly one step.
  run_events_until([&] { return master().undoCursor() != start; }, std::chrono::milliseconds(1500));
  EXPECT_EQ(master().undoCursor(), start + 1);
  press("wexo.control.text.align.c");
  run_events_until([&] { return master().undoCursor() != start + 1; }, std::chrono::milliseconds(1500));
  EXPECT_EQ(master().undoCursor(), start + 2);
  type_into("wexo.control.text.tracking", "50");
  run_events_until([&] { return master().undoCursor() != start + 2; }, std::chrono::milliseconds(1500));
  settle();
  // The function behind the message runs only when the comparison fails, and then lists the undo
  // labels so that an extra step can be recognised.
  EXPECT_EQ(master().undoCursor(), start + 3) << [&] {
    std::string labels;
    for (const std::string& l : controller().vector().native_engine().undoStackLabels()) labels += l + "; ";
    return labels;
  }();
  const std::string svg = saved();
  // The document holds a single text, so searching the whole file for these values is enough.
  EXPECT_NE(svg.find("bold"), std::string::npos);
  EXPECT_NE(svg.find("text-anchor=\"middle\""), std::string::npos);
  // Deselecting brings the shape rows back.
  select({"a"});
  EXPECT_FALSE(strip().textRow()->isVisible());
  EXPECT_TRUE(field("wexo.xywh.x")->isVisible());
}

TEST_F(VectorControlPalette, a_width_typed_with_a_unit_is_the_length_units_computes) {
  select({"a"});
  type_into("wexo.xywh.w", "10mm");
  const double width = described().svgElementFrame.value_or(WexoRect{}).width;
  // The typed unit is converted at 72 to the inch and 25.4 mm to the inch, so 10 mm is about
  // 28.3465. When the units program is installed, its own result takes the place of this one as an
  // independent check.
  double expected = 10 * 72 / 25.4;
  if (korvi::testing::program_on_path("units")) {
    std::string out, error;
    ASSERT_TRUE(korvi::testing::run_program_output({"units", "-t", "10 mm", "postscriptpoint"}, &out, {}, &error))
        << error;
    expected = std::stod(out);
  }
  EXPECT_NEAR(width, expected, 1e-4);
}

TEST_F(VectorControlPalette, the_align_palette_aligns_to_the_page_with_one_object_and_distributes_three) {
  WexoAlignPaletteRoot align(*manager_);
  align.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&align));
  const auto button = [&](const char* code) { return find_view<QToolButton>(&align, (std::string("wexo.align.") + code).c_str()); };
  // The switch may start in either position, so it is brought to off before the first check
  // depends on it.
  if (align.toPageSwitch()->isChecked()) QTest::mouseClick(align.toPageSwitch(), Qt::LeftButton);
  select({"b"});
  settle();
  EXPECT_FALSE(button("m")->isEnabled()) << "one object aligns only to the page";
  EXPECT_EQ(button("m")->toolTip().toStdString(),
            "Align Vertical Center \u2014 select at least two objects (turn on To Page for one)");
  QTest::mouseClick(align.toPageSwitch(), Qt::LeftButton);
  settle();
  ASSERT_TRUE(button("m")->isEnabled());
  EXPECT_EQ(button("m")->accessibleName(), "Center Vertically on Page");
  // Distributing stays disabled for a single object even with the page as reference, unlike
  // aligning.
  EXPECT_FALSE(button("hl")->isEnabled());
  const std::int64_t start = master().undoCursor();
  QTest::mouseClick(button("m"), Qt::LeftButton);
  settle_and_describe();
  EXPECT_EQ(master().undoCursor(), start + 1);

  // The switch is turned off again, so that the three objects are spread between their own outer
  // edges and not over the page.
  QTest::mouseClick(align.toPageSwitch(), Qt::LeftButton);
  select({"a", "b", "c"});
  settle();
  ASSERT_TRUE(button("hl")->isEnabled());
  QTest::mouseClick(button("hl"), Qt::LeftButton);
  settle_and_describe();
  EXPECT_EQ(master().undoCursor(), start + 2);

  const std::map<std::string, Box> boxes = inkscape_boxes(saved());
  if (boxes.empty()) GTEST_SKIP() << "inkscape is not installed";
  // The first step moved only "b", putting its centre at half of the page height. The later
  // distribution works along x and must leave that in place.
  EXPECT_NEAR(boxes.at("b").y + boxes.at("b").h / 2, 100, 0.01) << "centred on the 200 high page";
  // Left edges evenly spaced from 10 to 130.
  EXPECT_NEAR(boxes.at("a").x, 10, 0.01);
  // With the outer left edges at 10 and 130, the middle one belongs at (10 + 130) / 2 = 70, so "b"
  // moves there from 100.
  EXPECT_NEAR(boxes.at("b").x, 70, 0.01);
  EXPECT_NEAR(boxes.at("c").x, 130, 0.01);
}

TEST_F(VectorControlPalette, the_strip_reports_its_rows_width_and_scrolls_inside_the_fixed_panel) {
  select({"a"});
  manager_->showPalette("Control Palette");
  WexoPalettePanel* panel = manager_->panel("Control Palette");
  ASSERT_TRUE(panel);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
  settle();
  // This is the view inside the manager's own panel, not the one the fixture shows, so its state
  // has to be read from here and not through strip().
  auto* shown = find_view<WexoControlPaletteView>(panel, "wexo.control.vector");
  ASSERT_TRUE(shown);
  const WexoControlPaletteState& state = shown->state();
  EXPECT_GT(state.geometryRowWidth, 300);
  EXPECT_GT(state.appearanceRowWidth, 150);
  // The reported content width is the two measured rows plus a fixed 46, so a change to the layout
  // between or around the rows has to change this sum too.
  EXPECT_EQ(state.contentWidth(), state.geometryRowWidth + state.appearanceRowWidth + 46);
  EXPECT_EQ(panel->width(), 900);
  // The rows keep their own width; what does not fit scrolls.
  EXPECT_GE(shown->content()->width(), state.geometryRowWidth + state.appearanceRowWidth);
  auto* scroller = find_view<QScrollArea>(shown, "wexo.control.vector.scroller");
  ASSERT_TRUE(scroller);
  // The shape rows are wider than the panel.
  ASSERT_GT(scroller->horizontalScrollBar()->maximum(), 0);
  {
    // A plain wheel turn moves along the strip.
    const QPointF at(scroller->viewport()->width() / 2.0, scroller->viewport()->height() / 2.0);
    // One notch of a vertical wheel, with no sideways part. The strip has to turn it into
    // horizontal movement, because an ordinary wheel could not reach the hidden cells otherwise.
    QWheelEvent wheel(at, scroller->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(scroller->viewport(), &wheel);
    EXPECT_GT(scroller->horizontalScrollBar()->value(), 0);
  }
  manager_->hidePalette("Control Palette");
}

TEST_F(VectorControlPalette, the_text_face_picks_styles_presets_and_paint_as_one_step_each) {
  // The preview's link to a canvas is cleared first, so the engine found after the selection was
  // set by it and not by an earlier test. The link does not keep the engine alive, hence the lock.
  WexoFontPreview::shared().hinted.reset();
  select_text_on_canvas();
  const WexoCharacterPaletteVM& chars = strip().textRow()->character();
  EXPECT_EQ(WexoFontPreview::shared().hinted.lock(),
            std::static_pointer_cast<WexoEditorEngine>(controller().vector().skia_engine()))
      << "the family picker previews on this window's canvas";
  ASSERT_TRUE(chars.attrs.leadingAuto);
  EXPECT_EQ(field("wexo.control.text.leading")->text().toStdString(),
            "(" + platform::format_fixed(chars.attrs.leadingComputed, 0) + ")")
      << "automatic leading shows the computed value";
  ASSERT_TRUE(strip().textRow()->isVisible());
  WexoFontStylePopUp* style = strip().textRow()->stylePopUp();
  ASSERT_TRUE(style);
  const int bold = style->findText("Bold");
  ASSERT_GE(bold, 0) << "the family's styles are listed: " << style->count() << " for " << chars.selectedFamily;
  std::int64_t steps = master().undoCursor();
  // Waits for the history to change, lets everything settle and requires exactly one new step. The
  // saved count then takes the real cursor, so one failure does not spoil the checks that follow.
  const auto one_more_step = [&](const char* what) {
    run_events_until([&] { return master().undoCursor() != steps; }, std::chrono::milliseconds(1500));
    settle_and_describe();
    EXPECT_EQ(master().undoCursor(), steps + 1) << what;
    steps = master().undoCursor();
  };
  // The signal is sent directly, as if the user had picked the entry from the open list.
  emit style->activated(bold);
  one_more_step("Bold style");
  const auto preset = [&](const char* button_id, const QString& title) {
    auto* button = find_view<QToolButton>(strip().textRow(), button_id);
    ASSERT_TRUE(button && button->menu()) << button_id;
    // The menu is never opened here, so the signal that announces it is sent by hand, giving the
    // menu its chance to prepare its entries before they are searched by title.
    emit button->menu()->aboutToShow();
    for (QAction* action : button->menu()->actions()) {
      if (action->text() == title) {
        action->trigger();
        return;
      }
    }
    ADD_FAILURE() << "no " << title.toStdString() << " in " << button_id;
  };
  preset("wexo.control.text.sizePresets", "24 pt");
  one_more_step("size preset");
  preset("wexo.control.text.trackingPresets", QString::number(-50));
  one_more_step("tracking preset");
  // The size preset has set 24 points, so the entry for twice the size reads 48.0. The order of
  // these presets therefore matters.
  preset("wexo.control.text.leadingPresets", "48.0 pt");
  one_more_step("leading preset: twice the size");
  press("wexo.control.text.swap");
  one_more_step("swap fill and stroke");
  // A click while a read-out loads is the user's and goes through.
  WexoCharacterPaletteVM& loading = strip().textRow()->character();
  // Setting the flag by hand imitates a read-out still under way. It is set again for the second
  // button, because the refresh after the first may have cleared it.
  loading.syncing = true;
  press("wexo.control.text.toggle.2");  // Underline
  one_more_step("underline while loading");
  loading.syncing = true;
  press("wexo.control.text.toggle.1");  // Italic
  one_more_step("italic while loading");

  const std::string svg = saved();
  const std::size_t text = svg.find("<text");
  ASSERT_NE(text, std::string::npos);
  // Only the text element's own start tag is examined, so the values must be written on the
  // element itself and not on a child or another object.
  const std::string element = svg.substr(text, svg.find('>', text) - text);
  EXPECT_NE(element.find("bold"), std::string::npos) << element;
  EXPECT_NE(element.find("24"), std::string::npos) << element;
  // The text began with #206020 as its fill, and after the swap that colour has to be its stroke.
  EXPECT_NE(element.find("stroke=\"#206020\""), std::string::npos) << element;
  EXPECT_NE(element.find("italic"), std::string::npos) << element;
  EXPECT_NE(element.find("underline"), std::string::npos) << element;
}

}  // namespace
}  // namespace brenlow
