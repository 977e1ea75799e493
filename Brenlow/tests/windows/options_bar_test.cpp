// The options bar in the Control Palette: which face the palette shows for
// the active window, the row for the current tool, refits only when the row
// changes, option changes redrawn once per turn and written together, the
// focus request, and a new tool bringing the palette up unless the user
// closed it.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>

#include "Brenlow/controls/WexoBlendModePopupWidget.h"
#include "Brenlow/controls/WexoNumberBoxWidget.h"
#include "Brenlow/controls/WexoOptCheck.h"
#include "Brenlow/models/controls/WexoBlendModePopup.h"
#include "Brenlow/models/controls/options_bar_rows.h"
#include "Brenlow/models/tool-options/WexoToolOptionsModel.h"
#include "Brenlow/models/window-state/SVGToolVM.h"
#include "Brenlow/palettes/WexoPalettePanel.h"
#include "Brenlow/palettes/brush/WexoBrushWell.h"
#include "Brenlow/palettes/WexoControlPaletteView.h"
#include "Brenlow/palettes/options-bar/WexoControlPaletteRoot.h"
#include "Brenlow/palettes/options-bar/WexoOptionsBarFocus.h"
#include "Brenlow/palettes/options-bar/WexoOptionsBarView.h"
#include "Brenlow/palettes/options-bar/WexoOptionsRowView.h"
#include "Brenlow/palettes/options-bar/WexoOptionsTypeRowView.h"
#include "Brenlow/tests/controls_sandbox.h"
#include "Brenlow/tests/find_view.h"
#include "Brenlow/tests/palette_fixture.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/canvas-tools/text_edit_session.h"
#include "SkiaBridge/canvas-tools/text_tool.h"
#include "SkiaBridge/canvas-tools/vector_keys.h"
#include "packages/utilities/settings/CRPrefUIObj.h"
#include "Brenlow/doc-manager/WexoWindowPalettes.h"
#include "Brenlow/doc-manager/WexoWindowRaster.h"
#include "Brenlow/doc-manager/WexoWindowTools.h"

namespace brenlow {

namespace {

// Tests the options bar in two settings: inside the Control Palette with real document windows,
// and alone over private defaults. The window tests select a tool on a document, let events
// settle, then check the palette's visibility, the face it shows or the row's widgets, which they
// find by object name. The loose tests call setTool or an option setter on the bar's own model and
// compare the bar's counters of refits, builds and redraws with readings taken beforehand. Much of
// the work happens on a later event turn, so a baseline or a result is usually read after the
// queue has run dry.
class OptionsBar : public PaletteFixture {
 protected:
  // A shown window whose tool model reports a raster (or vector) document.
  Document* window(bool raster, QRect geometry = QRect(100, 100, 500, 400)) {
    // A raster window gets a real 30 by 20 document first, and the flag is then set by hand for
    // both kinds. A non-void function cannot use ASSERT, so a failed creation is reported and the
    // test carries on.
    Document* doc = open_document(geometry);
    if (raster) {
      std::string error;
      EXPECT_TRUE(
          doc->doc_gui->raster().ensure_divuz_model().files().newDocumentWithWidth(30, 20, 72, 3, 1, 0xFFFFFF, &error))
          << error;
      settle();
    }
    // The flag is what the palette goes by when it chooses a face. The second settle lets that
    // choice happen before the caller looks.
    doc->doc_gui->palettes().svg_tool_sui_vm()->svg_is_divuz.set(raster);
    settle();
    return doc;
  }
  // Makes the panel if there is none yet, so a test can ask for the root before the palette has
  // been shown. Null if the panel holds no such view.
  WexoControlPaletteRoot* root() {
    WexoPalettePanel* panel = manager_->ensurePanel("Control Palette");
    return panel ? find_view<WexoControlPaletteRoot>(panel) : nullptr;
  }
  bool control_palette_visible() const { return manager_->isPaletteVisible("Control Palette"); }
  bool user_closed() const { return defaults_->get_bool("WexoOptionsBarUserClosed", false); }
};

// A bar of its own over private user defaults that hold their writes.
struct LooseBar : ControlsSandbox {
  // An hour's delay keeps timed writes out of a test's run, so the file changes only when a test
  // flushes. It is set before the bar exists, so nothing the bar stores can slip out early.
  LooseBar() {
    defaults.set_write_behind(std::chrono::hours(1));
    bar = std::make_unique<WexoOptionsBarView>(manager, opts, focus, pref);
    bar->resize(900, 40);
    bar->show();
    // Not a field: a focused field keeps its own text.
    bar->setFocus(Qt::OtherFocusReason);
  }
  WexoPaletteManager manager{defaults};
  WexoToolOptionsModel opts{defaults, nullptr};
  WexoOptionsBarFocus focus;
  // Declared last so that it is destroyed first, while the manager, options and focus object it
  // was given are still alive.
  std::unique_ptr<WexoOptionsBarView> bar;
};

TEST_F(OptionsBar, a_new_tool_brings_the_palette_up_unless_the_user_closed_it) {
  Document* raster = window(true);
  WexoDocManager& doc = *raster->doc_gui;
  // Only the active window's tools bring the palette up, so the checks below would mean little if
  // another document were active.
  ASSERT_EQ(manager_->activeDoc().get(), &doc);
  doc.tools().select_tool(wexo_tool::tool_lasso);
  settle();
  EXPECT_TRUE(control_palette_visible());
  EXPECT_FALSE(user_closed());

  // Closed by the user: further tools leave it closed, and the choice is kept.
  manager_->hidePalette("Control Palette");
  EXPECT_TRUE(user_closed());
  doc.tools().select_tool(wexo_tool::tool_wand);
  settle();
  EXPECT_FALSE(control_palette_visible());
  // A second defaults object opened on the same file shows that the choice reached the disk and is
  // not just held in memory.
  EXPECT_TRUE(platform::UserDefaults(defaults_->file()).get_bool("WexoOptionsBarUserClosed", false));

  // Shown once from the menu: automatic showing resumes.
  manager_->togglePalette("Control Palette");
  EXPECT_FALSE(user_closed());
  // This way of hiding does not count as the user closing the palette. It gives a hidden palette
  // with automatic showing still on, which the next two tool changes need.
  manager_->hidePaletteAndPersist("Control Palette");
  ASSERT_FALSE(control_palette_visible());
  // The tool already current shows nothing.
  doc.tools().select_tool(wexo_tool::tool_wand);
  settle();
  EXPECT_FALSE(control_palette_visible());
  doc.tools().select_tool(wexo_tool::tool_paintbrush);
  settle();
  EXPECT_TRUE(control_palette_visible());

  // Already visible: a new tool neither moves nor re-shows it.
  WexoPalettePanel* panel = manager_->panel("Control Palette");
  panel->move(panel->pos() + QPoint(17, 9));
  settle();
  // The position is read back after settling, not worked out from the offset, so a window system
  // that adjusts the move does not upset the comparison.
  const QPoint moved = panel->pos();
  doc.tools().select_tool(wexo_tool::tool_bucket);
  settle();
  EXPECT_EQ(panel->pos(), moved);
}

TEST_F(OptionsBar, vector_windows_and_windows_behind_never_bring_it_up) {
  Document* vector = window(false);
  vector->doc_gui->tools().select_tool(wexo_tool::tool_rect);
  settle();
  EXPECT_FALSE(control_palette_visible());
  Document* back = window(true, QRect(300, 150, 400, 300));
  // Opened last, so it is the active window and the one before it lies behind.
  Document* front = window(true, QRect(200, 120, 400, 300));
  ASSERT_EQ(manager_->activeDoc().get(), front->doc_gui.get());
  back->doc_gui->tools().select_tool(wexo_tool::tool_crop);
  settle();
  EXPECT_FALSE(control_palette_visible());
  // The same tool as for the window behind: what differs is the window, so the palette's
  // appearance here can only come from that.
  front->doc_gui->tools().select_tool(wexo_tool::tool_crop);
  settle();
  EXPECT_TRUE(control_palette_visible());
}

TEST_F(OptionsBar, the_palette_shows_the_bar_for_raster_windows_and_a_disabled_face_without_one) {
  WexoControlPaletteRoot* palette = root();
  ASSERT_TRUE(palette);
  manager_->showPalette("Control Palette");
  settle();
  // With no window open the palette falls back to the vector face, greyed out. The bar is kept for
  // raster windows.
  EXPECT_FALSE(palette->showsOptionsBar());
  EXPECT_FALSE(palette->vectorFace()->isEnabled());

  Document* raster = window(true);
  raster->doc_gui->tools().select_tool(wexo_tool::tool_wand);
  settle();
  ASSERT_TRUE(palette->showsOptionsBar());
  WexoOptionsBarView* bar = palette->optionsBar();
  EXPECT_EQ(bar->tool(), wexo_tool::tool_wand);
  EXPECT_EQ(bar->objectName(), "wexo.optionsbar");
  EXPECT_EQ(bar->accessibleDescription(), "Magic Wand");
  EXPECT_EQ(bar->toolLabel()->toolTip(), QString::fromUtf8("Options \u2014 Magic Wand"));
  EXPECT_TRUE(find_view<WexoNumberBoxWidget>(bar, "wexo.opt.wand.tolerance"));

  // The same window turning to a vector document shows the vector face, enabled.
  raster->doc_gui->palettes().svg_tool_sui_vm()->svg_is_divuz.set(false);
  settle();
  EXPECT_FALSE(palette->showsOptionsBar());
  EXPECT_TRUE(palette->vectorFace()->isEnabled());
  raster->close();
  settle();
  EXPECT_FALSE(palette->showsOptionsBar());
  EXPECT_FALSE(palette->vectorFace()->isEnabled());
}

TEST_F(OptionsBar, a_tool_with_no_options_shows_the_empty_row) {
  Document* raster = window(true);
  manager_->showPalette("Control Palette");
  for (wexo_tool tool : {wexo_tool::tool_rect, wexo_tool::tool_path, wexo_tool::tool_selection}) {
    raster->doc_gui->tools().select_tool(tool);
    settle();
    // Found again for each tool, so the check does not lean on a label left from an earlier row.
    QLabel* empty = root()->optionsBar()->findChild<QLabel*>("wexo.optionsbar.empty");
    ASSERT_TRUE(empty) << wexo_tool_raw_value(tool);
    EXPECT_EQ(empty->text(), "No options for this tool.");
    // Visibility is asked relative to the root, so a label in a hidden row fails even though it
    // exists.
    EXPECT_TRUE(empty->isVisibleTo(root()));
  }
}

TEST_F(OptionsBar, the_type_row_edits_the_text_being_typed_in_a_raster_window) {
  Document* raster = window(true);
  WexoDocManager& doc = *raster->doc_gui;
  manager_->showPalette("Control Palette");
  doc.tools().select_tool(wexo_tool::tool_text);
  settle();
  // The bar follows the tool on a later turn; a busy machine may need more
  // than one settle (bounded) before the row is shown.
  WexoOptionsTypeRowView* row = nullptr;
  for (int i = 0; i < 100 && !row; ++i) {
    // The bar may hold a type row that is not on show, so existing is not enough: only a visible
    // one is taken.
    for (auto* shown : root()->optionsBar()->findChildren<WexoOptionsTypeRowView*>("wexo.opt.type"))
      if (shown->isVisibleTo(root())) row = shown;
    if (!row) settle();
  }
  ASSERT_TRUE(row);
  QWidget* family = row->findChild<QWidget*>("wexo.opt.type.family");
  auto* size = row->findChild<WexoNumberBoxWidget*>("wexo.opt.type.size");
  QWidget* swatch = row->findChild<QWidget*>("wexo.opt.type.color");
  QWidget* center = row->findChild<QWidget*>("wexo.opt.type.align.c");
  QWidget* character = row->findChild<QWidget*>("wexo.opt.type.character");
  ASSERT_TRUE(family && size && swatch && center && character);
  // Nothing is being typed: only the Character palette's button works.
  EXPECT_FALSE(family->isEnabled());
  EXPECT_FALSE(size->isEnabled());
  EXPECT_TRUE(character->isEnabled());

  // A click of the Type tool starts new text, its sample selected.
  skiabridge::WexoSkiaView* canvas = doc.canvas();
  ASSERT_TRUE(canvas);
  // Turns the document point (4, 12), inside the 30 by 20 page, into a view point. The camera
  // matrix gives backing pixels, and dividing by the backing scale gives view units: with xx 2, x0
  // 10 and scale 2, x becomes (2 * 4 + 10) / 2 = 9. The skew terms are left out, so this holds for
  // an unrotated view.
  const cairo_matrix_t m = canvas->cameraMatrix();
  const double scale = canvas->backingScale();
  const skiabridge::WexoPoint at{(m.xx * 4 + m.x0) / scale, (m.yy * 12 + m.y0) / scale};
  canvas->pointerDown(at, false, false, false, 1);
  canvas->pointerUp(at, false, false, false);
  settle();
  auto* tool = canvas->toolAs<skiabridge::TextTool>();
  ASSERT_TRUE(tool && tool->session().active());
  // The session is already active here, but the row learns of it on a later turn. Waiting on the
  // size box is the signal that it has caught up.
  ASSERT_TRUE(run_events_until([&] { return size->isEnabled(); }, std::chrono::milliseconds(2000)))
      << "the edit's start reads the text";
  EXPECT_TRUE(family->isEnabled());

  // The size box's commit and the colour picker's reach the text; the row
  // reads them back from it.
  size->model().set_text("300");
  size->model().commit();
  row->applyColor("#ff0000");
  // Both reach the text a few turns later; a loaded run needs more than one settle.
  run_events_until(
      [&] {
        // A copy that can be changed, because operator[] adds a missing key. An absent style then
        // reads as an empty string and simply does not match.
        std::map<std::string, std::string> now = tool->session().charStyleReport();
        return now["fs"] == "288" && now["fill"] == "#ff0000";
      },
      std::chrono::milliseconds(2000));
  // Reads the text into the row's state now, so the next checks do not depend on when the row
  // would refresh by itself.
  row->sync();
  EXPECT_EQ(row->state().size, 288) << "held to the largest size";
  EXPECT_EQ(swatch->accessibleDescription(), "#ff0000");
  std::map<std::string, std::string> style = tool->session().charStyleReport();
  EXPECT_EQ(style["fs"], "288");
  EXPECT_EQ(style["fill"], "#ff0000");

  // A caret alone stands for the whole text and stays a caret.
  settle();
  tool->session().setCaret(1, false);
  size->model().set_text("20");
  size->model().commit();
  // Anchor and focus both at 1 mean an empty selection. Styling the whole text must not leave it
  // selected, or the next key typed would replace it.
  EXPECT_EQ(tool->session().anchor(), 1u);
  EXPECT_EQ(tool->session().focus(), 1u);
  // Selecting everything makes the report speak for the whole text and not for the caret's place
  // alone.
  tool->session().selectAll();
  EXPECT_EQ(tool->session().charStyleReport()["fs"], "20");

  // The edit's end leaves no text to edit (or another tool's row).
  QPointer<WexoNumberBoxWidget> shown = size;
  skiabridge::VectorKeyEvent escape;
  escape.code = skiabridge::VectorKeyCode::escape;
  canvas->vectorCommands().vectorKeyDown(escape);
  EXPECT_TRUE(run_events_until([&] { return !shown || !shown->isEnabled(); }, std::chrono::milliseconds(2000)));
}

TEST(OptionsBarView, switching_tools_refits_only_when_the_row_changes) {
  LooseBar b;
  drain_events_until_quiet();
  // Read after the queue is quiet, so the refit of the first appearance is already in the count.
  const int first = b.bar->refits();
  EXPECT_EQ(first, 1) << "the first appearance refits";
  struct Step {
    wexo_tool tool;
    bool refits;
  };
  // Neighbours that share a row, such as the two marquees, must not refit. From a first count of 1
  // the expected totals run 2, 2, 3, 3, 4, 5, 5.
  const Step steps[] = {{wexo_tool::tool_marquee_rect, true},  {wexo_tool::tool_marquee_ellipse, false},
                        {wexo_tool::tool_lasso, true},         {wexo_tool::tool_lasso_polygonal, false},
                        {wexo_tool::tool_wand, true},          {wexo_tool::tool_rect_raster, true},
                        {wexo_tool::tool_ellipse_raster, false}};
  int refits = first;
  for (const Step& s : steps) {
    b.bar->setTool(s.tool);
    refits += s.refits ? 1 : 0;
    // No events are run between the call and the check, so a refit has to be counted within
    // setTool itself.
    EXPECT_EQ(b.bar->refits(), refits) << wexo_tool_raw_value(s.tool);
  }
}

TEST(OptionsBarView, a_thousand_option_changes_redraw_once_and_write_the_file_once) {
  LooseBar b;
  b.bar->setTool(wexo_tool::tool_wand);
  drain_events_until_quiet();
  // Baselines are taken once the tool change has settled, so its own build and redraw are not
  // charged to the loop.
  const int builds = b.bar->rowView()->builds();
  const int redraws = b.bar->redraws();
  const std::uint64_t writes = b.defaults.file_writes();
  // No events run inside the loop, so the changes pile up and one redraw serves them all. The last
  // value is 999 % 256 = 231, which the field and the file must both show.
  for (int i = 0; i < 1000; ++i) b.opts.set_wandTolerance(i % 256);
  drain_events_until_quiet();
  EXPECT_EQ(b.bar->redraws(), redraws + 1);
  EXPECT_EQ(b.bar->rowView()->builds(), builds) << "values refresh in place";
  auto* field = find_view<WexoNumberBoxWidget>(b.bar.get(), "wexo.opt.wand.tolerance");
  ASSERT_TRUE(field);
  EXPECT_EQ(field->textField()->text(), "231");
  // Still unchanged after the redraw: the writes are being held. The flush then puts the thousand
  // changes out as a single write.
  EXPECT_EQ(b.defaults.file_writes(), writes);
  ASSERT_TRUE(b.defaults.flush());
  EXPECT_EQ(b.defaults.file_writes(), writes + 1);
  EXPECT_EQ(platform::UserDefaults(b.defaults.file()).get_double("bq.tool.wand.tolerance", 0), 231);
}

TEST(OptionsBarView, a_typed_value_is_stored_as_the_model_keeps_it_and_a_field_keeps_its_focus) {
  LooseBar b;
  b.bar->setTool(wexo_tool::tool_wand);
  drain_events_until_quiet();
  // Keyboard focus needs an active window, and the field must have focus for the typing below.
  b.bar->window()->activateWindow();
  auto* tolerance = find_view<WexoNumberBoxWidget>(b.bar.get(), "wexo.opt.wand.tolerance");
  ASSERT_TRUE(tolerance);
  QLineEdit* field = tolerance->textField();
  field->setFocus(Qt::OtherFocusReason);
  // Selecting the old text first makes the typed digits replace it, not join it.
  field->selectAll();
  QTest::keyClicks(field, "12.5");
  QTest::keyClick(field, Qt::Key_Return);
  drain_events_until_quiet();
  // The model keeps whole numbers, so 12.5 becomes 13, and the field must show the stored value in
  // place of what was typed.
  EXPECT_EQ(b.opts.wandTolerance(), 13);
  EXPECT_EQ(field->text(), "13");
  // Another option changing refreshes the row without rebuilding it, so
  // the field being edited stays the same widget.
  const int builds = b.bar->rowView()->builds();
  field->setFocus(Qt::OtherFocusReason);
  b.opts.set_wandContiguous(false);
  drain_events_until_quiet();
  EXPECT_EQ(b.bar->rowView()->builds(), builds);
  // The same pointer, not just a field of the same name: a rebuilt row would drop the focus and
  // any half-typed text.
  EXPECT_EQ(find_view<WexoNumberBoxWidget>(b.bar.get(), "wexo.opt.wand.tolerance"), tolerance);
  EXPECT_FALSE(b.bar->findChild<QCheckBox*>("wexo.opt.wand.contiguous")->isChecked());
  // A change of the row's make-up builds it again: the marquee's fixed size.
  b.bar->setTool(wexo_tool::tool_marquee_ellipse);
  drain_events_until_quiet();
  EXPECT_FALSE(find_view<WexoNumberBoxWidget>(b.bar.get(), "wexo.opt.marquee.width"));
  // The tool stays the same here. The style alone adds the width field, so an option change must
  // be able to rebuild the row as well as refresh it.
  b.opts.set_marqueeStyle(WexoMarqueeStyle::fixed);
  drain_events_until_quiet();
  EXPECT_TRUE(find_view<WexoNumberBoxWidget>(b.bar.get(), "wexo.opt.marquee.width"));
}

TEST(OptionsBarView, the_eraser_well_follows_block_mode_and_wet_edges_stays_disabled) {
  LooseBar b;
  b.bar->setTool(wexo_tool::tool_eraser_raster);
  drain_events_until_quiet();
  auto* well = find_view<WexoBrushWell>(b.bar.get(), "wexo.opt.brush.well");
  ASSERT_TRUE(well);
  // The starting brush of fresh defaults: the sandbox has stored nothing yet.
  EXPECT_EQ(well->toolTip(), "Brush: 13 px, hardness 100 %, spacing 25 %");
  EXPECT_EQ(well->accessibleDescription(), "13 px");
  EXPECT_TRUE(well->isEnabled());
  b.opts.set_eraserMode(WexoEraserMode::block);
  drain_events_until_quiet();
  EXPECT_FALSE(well->isEnabled());
  // Leaves block mode for pencil, so the well must come back for a mode other than the one it
  // started in.
  b.opts.set_eraserMode(WexoEraserMode::pencil);
  drain_events_until_quiet();
  EXPECT_TRUE(well->isEnabled());
  // The same well object follows the brush changed elsewhere.
  b.opts.set_brushDiameter(40);
  drain_events_until_quiet();
  EXPECT_EQ(find_view<WexoBrushWell>(b.bar.get(), "wexo.opt.brush.well"), well);
  EXPECT_EQ(well->toolTip(), "Brush: 40 px, hardness 100 %, spacing 25 %");

  b.bar->setTool(wexo_tool::tool_paintbrush);
  drain_events_until_quiet();
  auto* wet = b.bar->findChild<QCheckBox*>("wexo.opt.brush.wetedges");
  ASSERT_TRUE(wet);
  EXPECT_FALSE(wet->isEnabled());
  EXPECT_EQ(wet->toolTip().toStdString(), kOptionUnreadTip);
  EXPECT_TRUE(b.bar->findChild<QCheckBox*>("wexo.opt.brush.pressure")->isEnabled());
  // The blend pop-up lists every mode but offers only those the dab paints
  // in: all of them for the brush, Normal alone for blur, which blends in none.
  for (const wexo_tool tool : {wexo_tool::tool_paintbrush, wexo_tool::tool_blur}) {
    b.bar->setTool(tool);
    drain_events_until_quiet();
    WexoBlendModePopupWidget* blend = nullptr;
    // Pop-ups of rows not on show may also be found, so the visible one is picked.
    for (auto* popup : b.bar->findChildren<WexoBlendModePopupWidget*>()) {
      if (popup->isVisibleTo(b.bar.get())) blend = popup;
    }
    ASSERT_TRUE(blend);
    // Whether a single entry is enabled is kept by its standard item, so the test needs the model
    // and not just the pop-up.
    auto* items = qobject_cast<QStandardItemModel*>(blend->model());
    ASSERT_TRUE(items);
    // Stops the test on a wrong count, since the loop below can only vouch for the entries that
    // are there.
    ASSERT_EQ(blend->count(), static_cast<int>(WexoBlendModePopup::standardKeys().size()));
    for (int i = 0; i < blend->count(); ++i) {
      const std::string key = blend->itemData(i).toString().toStdString();
      // For the brush this is true of each key; for blur only of "normal". A mode that is not
      // painted stays in the list, disabled, with a tip that says why.
      const bool painted = tool == wexo_tool::tool_paintbrush || key == "normal";
      EXPECT_EQ(items->item(i)->isEnabled(), painted) << key;
      EXPECT_EQ(items->item(i)->toolTip().toStdString(), painted ? "" : kPaintBlendUnreadTip) << key;
    }
  }
}

TEST(OptionsBarView, a_vector_tool_sharing_a_raster_row_shows_it_disabled) {
  LooseBar b;
  b.bar->setTool(wexo_tool::tool_fhpath);
  drain_events_until_quiet();
  // The freehand path tool borrows the pencil's row: its controls are present but disabled, and
  // the raster pencil then enables them.
  auto* opacity = find_view<WexoNumberBoxWidget>(b.bar.get(), "wexo.opt.pencil.opacity");
  ASSERT_TRUE(opacity);
  EXPECT_FALSE(opacity->isEnabled());
  EXPECT_FALSE(b.bar->findChild<QCheckBox*>("wexo.opt.pencil.autoerase")->isEnabled());
  b.bar->setTool(wexo_tool::tool_pencil_raster);
  drain_events_until_quiet();
  EXPECT_TRUE(find_view<WexoNumberBoxWidget>(b.bar.get(), "wexo.opt.pencil.opacity")->isEnabled());
}

TEST_F(OptionsBar, the_view_buttons_act_on_the_active_window_and_do_nothing_without_one) {
  manager_->showPalette("Control Palette");
  settle();
  WexoOptionsBarView* bar = root()->optionsBar();
  // With no window there is no tool to follow, so the bar is told directly to show the row with
  // the view buttons.
  bar->setTool(wexo_tool::tool_zoom);
  settle();
  auto* actual = bar->findChild<QPushButton*>("wexo.opt.view.actualpixels");
  auto* fit = bar->findChild<QPushButton*>("wexo.opt.view.fitonscreen");
  ASSERT_TRUE(actual && fit);
  // Nothing to compare: the clicks pass if they do no harm while no window is active.
  actual->click();
  fit->click();
  Document* raster = window(true);
  raster->doc_gui->tools().select_tool(wexo_tool::tool_hand);
  settle();
  skiabridge::WexoSkiaView* canvas = raster->doc_gui->canvas();
  ASSERT_TRUE(canvas);
  raster->doc_gui->set_zoom_percent(300);
  settle();
  const double at300 = canvas->zoom();
  // Looked up again because the hand tool was selected since, and the row may have been built
  // anew.
  bar->findChild<QPushButton*>("wexo.opt.view.actualpixels")->click();
  settle();
  // The ratio keeps the test free of the unit zoom() uses: 300 percent over actual pixels is 3,
  // whether the readings are 3 and 1 or 6 and 2.
  EXPECT_NEAR(at300 / canvas->zoom(), 3, 1e-6);
}

TEST_F(OptionsBar, every_focus_request_shows_the_palette_and_focuses_the_bar) {
  // The focus object is shared by the whole process, so requests are counted from this reading and
  // not from zero.
  const std::int64_t before = WexoOptionsBarFocus::shared().nonce();
  // Without a window the palette still shows, attached to none.
  WexoOptionsBarFocus::shared().request();
  settle();
  EXPECT_TRUE(control_palette_visible());
  EXPECT_EQ(WexoOptionsBarFocus::shared().nonce(), before + 1);

  Document* raster = window(true);
  raster->doc_gui->tools().select_tool(wexo_tool::tool_wand);
  settle();
  WexoOptionsBarView* bar = root()->optionsBar();
  WexoOptionsBarFocus::shared().request();
  run_events_until([&] { return bar->hasFocus(); }, std::chrono::milliseconds(2000));
  EXPECT_TRUE(bar->hasFocus());
  // Takes the focus away from the bar, so the third request has real work to do and cannot pass on
  // focus left from the second.
  make_key(raster->windowController());
  EXPECT_FALSE(bar->hasFocus());
  WexoOptionsBarFocus::shared().request();
  run_events_until([&] { return bar->hasFocus(); }, std::chrono::milliseconds(2000));
  EXPECT_TRUE(bar->hasFocus());
  EXPECT_EQ(WexoOptionsBarFocus::shared().nonce(), before + 3);
}

}  // namespace

}  // namespace brenlow
