// The Tools palette's widgets over a real window controller: the cells'
// identifiers, labels and selected state, clicks and double clicks, the
// flyouts (right click, long press on an injected clock, picks and the
// release catcher), faces that follow the current tool, the eraser's mode,
// the Quick Mask button and the disabled rule.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QStyle>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/windowing/app_appearance.h"
#include "Brenlow/models/tool-options/WexoToolOptionsModel.h"
#include "Brenlow/models/window-controller/WexoSelectCommands.h"
#include "Brenlow/palettes/tools/SVGToolPanelContentSUIView.h"
#include "Brenlow/palettes/tools/WexoQuickMaskButton.h"
#include "Brenlow/palettes/tools/WexoTextPencilPopover.h"
#include "Brenlow/palettes/tools/WexoOptionToolSlots.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/vector-facade/paint.h"
#include <QSlider>
#include "Brenlow/doc-manager/WexoQuickMaskVM.h"
#include "Brenlow/palettes/tools/WexoToolsPaletteRoot.h"
#include "Brenlow/palettes/tools/tool_button_accessibility.h"
#include "Brenlow/palettes/tools/tool_glyphs.h"
#include "Brenlow/tests/palette_fixture.h"
#include "Brenlow/doc-manager/WexoRasterCommandRoads.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "platform/main_queue.h"
#include "platform/timer.h"
#include "Brenlow/doc-manager/WexoWindowRoads.h"

namespace brenlow {
namespace {

using enum wexo_tool;
using namespace std::chrono_literals;

// Builds the Tools palette over a real window controller and palette manager, sends mouse events
// to its buttons and checks the results in the widgets, the current tool, the defaults store and
// the engine. A test normally calls open() for a raster or vector window, finds a cell by the tool
// it is listed under, acts, calls settle() and then looks. Long presses run on a manual clock in
// place of real time. The last tests render glyphs and whole palettes to images and measure their
// pixels.
class ToolsPaletteView : public PaletteFixture {
 protected:
  // The base has to be set up first because the options model is built on its defaults_.
  void SetUp() override {
    PaletteFixture::SetUp();
    options_ = std::make_unique<WexoToolOptionsModel>(*defaults_, nullptr);
  }
  // Takes things down from the outside in: the widgets refer to the options, the manager and the
  // window, so they go first, and the base's own objects go last.
  void TearDown() override {
    root_.reset();
    controller_.reset();
    // The Quick Mask state is one shared object that outlives the test. Dropping its document and
    // refreshing keeps the next test from starting with the old one.
    WexoQuickMaskVM::shared().doc.reset();
    WexoQuickMaskVM::shared().refresh();
    PaletteFixture::TearDown();
  }

  // A window controller with a raster document (or a vector window),
  // active in the palette manager, and the palette built for it.
  void open(bool raster) {
    // The raster document is made even for a vector window; which grid appears is decided by the
    // svg_is_divuz flag alone. A failed assertion here only leaves open(), not the test that
    // called it.
    controller_ = std::make_shared<WexoDocManager>();
    std::string error;
    ASSERT_TRUE(
        controller_->raster().ensure_divuz_model().files().newDocumentWithWidth(40, 30, 72, 3, 1, 0xFFFFFF, &error))
        << error;
    // Set before build(), so the first grid made is already the right one.
    controller_->palettes().svg_tool_sui_vm()->svg_is_divuz.set(raster);
    manager_->setActiveDoc(controller_);
    build();
  }
  // Used by itself for a palette without a window, or after root_.reset() to get fresh widgets.
  // References to cells and buttons of the previous root must not be used afterwards.
  void build() {
    root_ = std::make_unique<WexoToolsPaletteRoot>(*manager_, options_.get());
    root_->show();
    settle();
  }
  // Takes the tool a cell is listed under, not the one on its face: the paintbrush slot is still
  // found by tool_paintbrush while it shows the pencil.
  WexoToolCell& cell(wexo_tool listed) {
    WexoToolCell* found = root_->grid()->cell_for(listed);
    EXPECT_NE(found, nullptr);
    return *found;
  }
  WexoToolCellButton& button(wexo_tool listed) { return *cell(listed).button(); }
  wexo_tool current() const { return controller_->palettes().current_tool(); }

  std::unique_ptr<WexoToolOptionsModel> options_;
  std::shared_ptr<WexoDocManager> controller_;
  // Declared last so that it is also destroyed first; it holds a plain pointer to options_.
  std::unique_ptr<WexoToolsPaletteRoot> root_;
};

// Cells are named after their tool's raw value, with the pen slot as the exception: wexo.tool.pen,
// not wexo.tool.path. Spoken labels can differ from titles too, as Pen and Type do for the tools
// titled Path and Text.
TEST_F(ToolsPaletteView, cells_carry_identifiers_titles_and_the_selected_state) {
  open(true);
  struct Case {
    wexo_tool listed;
    const char* identifier;
    const char* label;
  };
  const Case cases[] = {
      {tool_move_layer, "wexo.tool.movelayer", "Move"},
      {tool_marquee_rect, "wexo.tool.marqueerect", "Rectangular Marquee"},
      {tool_wand, "wexo.tool.wand", "Magic Wand"},
      {tool_eraser_raster, "wexo.tool.bqeraser", "Eraser"},
      {tool_line_raster, "wexo.tool.bqline", "Line"},
      {tool_path, "wexo.tool.pen", "Pen"},
      {tool_text, "wexo.tool.text", "Type"},
      {tool_zoom, "wexo.tool.zoom", "Zoom"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.identifier);
    EXPECT_EQ(button(c.listed).objectName().toStdString(), c.identifier);
    EXPECT_EQ(button(c.listed).accessibleName().toStdString(), c.label);
  }
  EXPECT_EQ(root_->grid()->cells().size(), 20u);
  EXPECT_EQ(root_->grid()->width(), 67);

  QTest::mouseClick(&button(tool_wand), Qt::LeftButton);
  settle();
  EXPECT_EQ(current(), tool_wand);
  // The selected state is announced in the accessible description, and a cell that is not selected
  // leaves it empty instead of saying so.
  EXPECT_EQ(button(tool_wand).accessibleDescription(), "selected");
  EXPECT_TRUE(tool_button_selected(&button(tool_wand)));
  EXPECT_FALSE(tool_button_selected(&button(tool_zoom)));
  EXPECT_EQ(button(tool_zoom).accessibleDescription(), "");
}

// Calls build() without open(), so the manager has no active window.
TEST_F(ToolsPaletteView, without_a_document_window_the_column_is_disabled_and_clicks_change_nothing) {
  build();
  ASSERT_NE(root_->grid(), nullptr);
  // isEnabledTo() looks only at the widgets from the grid up to the root, so the answer does not
  // depend on the state of anything above the root.
  EXPECT_FALSE(root_->grid()->isEnabledTo(root_.get()));
  // Compared with the value from before the clicks, so the test does not have to know which tool
  // is the initial one.
  const wexo_tool before = manager_->toolVM().svg_current_tool();
  QTest::mouseClick(&button(tool_wand), Qt::LeftButton);
  QTest::mousePress(&button(tool_blur), Qt::RightButton);
  settle();
  EXPECT_EQ(manager_->toolVM().svg_current_tool(), before);
  EXPECT_FALSE(cell(tool_blur).flyout_open());
}

// The cell stays listed under the rectangle while its identifier, tip and selected state go over
// to the ellipse. Unlike a group slot it does not remember the partner: choosing another tool
// brings the rectangle back.
TEST_F(ToolsPaletteView, the_variant_cell_shows_its_partner_while_it_is_current) {
  open(true);
  controller_->tools().select_tool(tool_marquee_ellipse);
  settle();
  EXPECT_EQ(button(tool_marquee_rect).objectName(), "wexo.tool.marqueeellipse");
  EXPECT_TRUE(button(tool_marquee_rect).toolTip().startsWith(QString::fromUtf8("Elliptical Marquee (\u21e7M")));
  EXPECT_EQ(button(tool_marquee_rect).accessibleDescription(), "selected");
  QTest::mouseClick(&button(tool_wand), Qt::LeftButton);
  settle();
  EXPECT_EQ(button(tool_marquee_rect).objectName(), "wexo.tool.marqueerect");
}

// Follows a pick all the way through: the flyout closes, the tool becomes current, the face is
// stored under the key of the group's head, and the button takes the name of the new face.
TEST_F(ToolsPaletteView, a_right_click_opens_the_group_flyout_and_a_pick_becomes_the_face) {
  open(true);
  // The press alone opens the flyout; no release of the right button is sent.
  QTest::mousePress(&button(tool_paintbrush), Qt::RightButton);
  settle();
  WexoToolFlyout* flyout = cell(tool_paintbrush).flyout();
  ASSERT_NE(flyout, nullptr);
  EXPECT_TRUE(flyout->windowFlags().testFlag(Qt::Popup));
  EXPECT_TRUE(flyout->isVisible());
  auto* pencil = flyout->findChild<QAbstractButton*>("wexo.tool.bqpencil");
  ASSERT_NE(pencil, nullptr);
  EXPECT_EQ(pencil->accessibleName(), "Pencil");
  pencil->click();
  settle();
  EXPECT_FALSE(cell(tool_paintbrush).flyout_open());
  EXPECT_EQ(current(), tool_pencil_raster);
  EXPECT_EQ(defaults_->get_string("WexoToolGroupFace.bqbrush", ""), "bqpencil");
  EXPECT_EQ(button(tool_paintbrush).objectName(), "wexo.tool.bqpencil");
  // A later click makes the face current again.
  controller_->tools().select_tool(tool_wand);
  // The click goes to the face, so it selects the pencil and not the paintbrush the cell is listed
  // under.
  QTest::mouseClick(&button(tool_paintbrush), Qt::LeftButton);
  settle();
  EXPECT_EQ(current(), tool_pencil_raster);
}

// The widget side of the hold rule: 200 ms leave the flyout closed, and another 150 ms make the
// 350 ms that open it.
TEST_F(ToolsPaletteView, a_long_press_opens_on_the_clock_and_its_release_does_not_click) {
  open(true);
  controller_->tools().select_tool(tool_wand);
  settle();
  // Made before the press, so that the timer the press starts runs on this clock.
  platform::ManualTimerClock clock;
  // The point matters: (10, 10) is away from the bottom-right corner, where a press opens the
  // flyout at once and the clock would prove nothing.
  QTest::mousePress(&button(tool_blur), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
  clock.advance(200ms);
  EXPECT_FALSE(cell(tool_blur).flyout_open());
  clock.advance(150ms);
  ASSERT_TRUE(cell(tool_blur).flyout_open());
  QTest::mouseRelease(&button(tool_blur), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
  settle();
  // The wand was chosen beforehand for this check. Had the release counted as a click, Blur would
  // now be current.
  EXPECT_EQ(current(), tool_wand);
  // The release catcher: the point over the second row picks Sharpen, a
  // point outside the rows picks nothing.
  WexoToolFlyout* flyout = cell(tool_blur).flyout();
  ASSERT_NE(flyout, nullptr);
  QWidget* rows = flyout->rows_area();
  // 30 points down falls between 24 and 48, the second row, which has index 1. The flyout takes
  // global positions because the release may come from a press that began on another widget.
  EXPECT_EQ(flyout->row_at_global(rows->mapToGlobal(QPoint(20, 30))), 1u);
  EXPECT_EQ(flyout->row_at_global(rows->mapToGlobal(QPoint(20, -3))), std::nullopt);
  EXPECT_EQ(flyout->row_at_global(rows->mapToGlobal(QPoint(20, rows->height() + 2))), std::nullopt);
  flyout->close();
  settle();
  EXPECT_FALSE(cell(tool_blur).flyout_open());
}

// The counterpart of the long press: 100 ms is too short to open, and the one-point move before
// the release is too small to count as a drag.
TEST_F(ToolsPaletteView, a_quick_press_on_a_slot_clicks_its_face) {
  open(true);
  platform::ManualTimerClock clock;
  QTest::mousePress(&button(tool_dodge), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
  clock.advance(100ms);
  QTest::mouseRelease(&button(tool_dodge), Qt::LeftButton, Qt::NoModifier, QPoint(11, 10));
  settle();
  EXPECT_EQ(current(), tool_dodge);
  EXPECT_FALSE(cell(tool_dodge).flyout_open());
}

// The pen slot's look and its announced state are separate. Look is selected for an anchor tool as
// well, while the accessible description stays empty.
TEST_F(ToolsPaletteView, the_pen_slot_highlights_for_all_four_tools_but_announces_nothing) {
  open(true);
  defaults_->set("WexoPenSlotSubTool", std::string("path"));
  controller_->tools().select_tool(tool_convert_anchor);
  settle();
  EXPECT_TRUE(button(tool_path).look().selected);
  EXPECT_TRUE(button(tool_path).look().marker);
  EXPECT_EQ(defaults_->get_string("WexoPenSlotSubTool", ""), "convertanchor");
  EXPECT_EQ(button(tool_path).accessibleDescription(), "");
  // tool_button_selected() goes with the announced state and not with look(), so it is false
  // although the button is drawn as selected.
  EXPECT_FALSE(tool_button_selected(&button(tool_path)));
  // The expected text is 33 characters long, with the dash counting as one. Comparing as QString
  // matters, since the dash takes three bytes in UTF-8.
  EXPECT_EQ(button(tool_path).toolTip().left(33), QString::fromUtf8("Pen \u2014 long-press for anchor tools"));
}

// The tool is changed through the controller and not by a click, as a key or a menu would do it.
// The slot that lists the tool stores it as its face.
TEST_F(ToolsPaletteView, faces_follow_a_tool_made_current_elsewhere) {
  open(true);
  controller_->tools().select_tool(tool_burn);
  settle();
  EXPECT_EQ(button(tool_dodge).objectName(), "wexo.tool.bqburn");
  EXPECT_EQ(defaults_->get_string("WexoToolGroupFace.bqdodge", ""), "bqburn");
  EXPECT_EQ(button(tool_dodge).accessibleDescription(), "selected");
  controller_->tools().select_tool(tool_wand);
  settle();
  // A tool outside every list leaves the faces alone.
  EXPECT_EQ(button(tool_dodge).objectName(), "wexo.tool.bqburn");
  // The face still shows Burn, yet it is no longer the current tool, so the selected state has
  // gone.
  EXPECT_EQ(button(tool_dodge).accessibleDescription(), "");
}

// Goes through three palettes in turn: a raster grid, a vector grid built afresh, and a raster
// grid that the open palette makes by itself when the flag changes.
TEST_F(ToolsPaletteView, cells_whose_tool_no_canvas_handles_are_disabled_with_the_reason) {
  open(true);
  // Type makes type layers in a raster window.
  EXPECT_TRUE(button(tool_text).isEnabled());
  EXPECT_TRUE(button(tool_path).isEnabled());
  // The pen flyout offers Path; the anchor rows are disabled with the reason.
  cell(tool_path).open_flyout();
  settle();
  WexoToolFlyout* flyout = cell(tool_path).flyout();
  ASSERT_NE(flyout, nullptr);
  auto* add = flyout->findChild<QAbstractButton*>("wexo.tool.addanchor");
  auto* path = flyout->findChild<QAbstractButton*>("wexo.tool.path");
  ASSERT_NE(add, nullptr);
  ASSERT_NE(path, nullptr);
  EXPECT_FALSE(add->isEnabled());
  // The tip carries the reason as well, so a user who points at the grey row learns why it cannot
  // be used.
  EXPECT_TRUE(add->toolTip().contains("works in vector documents only"));
  EXPECT_TRUE(path->isEnabled());
  flyout->close();
  settle();

  // A vector window lists its own tools: no raster cell to refuse.
  root_.reset();
  // The old widgets are gone by now, so this change is seen only by the palette that build() makes
  // next.
  controller_->palettes().svg_tool_sui_vm()->svg_is_divuz.set(false);
  build();
  // Asks the grid directly, because cell() would count a missing cell as a failure.
  EXPECT_EQ(root_->grid()->cell_for(tool_wand), nullptr);
  EXPECT_TRUE(button(tool_zoom).isEnabled());
  // Another tool is made current first, so that finding Zoom afterwards can only come from the
  // click.
  controller_->tools().select_tool(tool_path);
  QTest::mouseClick(&button(tool_zoom), Qt::LeftButton);
  settle();
  EXPECT_EQ(current(), tool_zoom);
  // A window that turns raster builds the raster grid again.
  controller_->palettes().svg_tool_sui_vm()->svg_is_divuz.set(true);
  settle();
  // Looked up anew: the grid was replaced, and the cells of the vector grid went with it.
  ASSERT_NE(root_->grid()->cell_for(tool_wand), nullptr);
  EXPECT_TRUE(button(tool_wand).isEnabled());
}

// The eraser's flyout picks a mode instead of a tool. Picking one stores it, updates the tip and
// also makes the eraser the current tool.
TEST_F(ToolsPaletteView, the_eraser_flyout_picks_the_stored_mode) {
  open(true);
  defaults_->set("bq.tool.eraser.mode", std::string("pencil"));
  // The mode was written straight into the store, so the cell is told to read it again before its
  // tip is checked.
  cell(tool_eraser_raster).refresh();
  EXPECT_TRUE(button(tool_eraser_raster).toolTip().startsWith("Eraser (Pencil)"));
  cell(tool_eraser_raster).open_flyout();
  settle();
  WexoToolFlyout* flyout = cell(tool_eraser_raster).flyout();
  ASSERT_NE(flyout, nullptr);
  auto* brush = flyout->findChild<QAbstractButton*>("wexo.tool.bqeraser.mode.brush");
  auto* block = flyout->findChild<QAbstractButton*>("wexo.tool.bqeraser.mode.block");
  ASSERT_NE(brush, nullptr);
  ASSERT_NE(block, nullptr);
  // A stored Pencil checks neither row.
  EXPECT_EQ(brush->accessibleDescription(), "");
  EXPECT_EQ(block->accessibleDescription(), "");
  block->click();
  settle();
  EXPECT_EQ(defaults_->get_string("bq.tool.eraser.mode", ""), "block");
  EXPECT_EQ(current(), tool_eraser_raster);
  EXPECT_TRUE(button(tool_eraser_raster).toolTip().startsWith("Eraser (Block)"));
  // The small arrow is a child widget of the slot's button, with an identifier of its own.
  EXPECT_NE(button(tool_eraser_raster).findChild<QAbstractButton*>("wexo.tool.bqeraser.flyout"), nullptr);
}

// The type slot itself works in a raster window; only the rows that need vector strokes or paths
// are disabled in it.
TEST_F(ToolsPaletteView, the_type_flyout_lists_the_text_pencil_disabled_in_a_raster_window) {
  open(true);
  QTest::mousePress(&button(tool_text), Qt::RightButton);
  settle();
  WexoToolFlyout* flyout = cell(tool_text).flyout();
  ASSERT_NE(flyout, nullptr);
  auto* row = flyout->findChild<QAbstractButton*>("wexo.tool.textpencil");
  ASSERT_NE(row, nullptr);
  EXPECT_FALSE(row->isEnabled());
  // indexOf() is used for a contains test, and the whole tip is printed if the phrase is not
  // found.
  EXPECT_NE(row->toolTip().indexOf("works in vector documents only"), -1) << row->toolTip().toStdString();
}

// Needs no window, because the popover works on the defaults store alone. The odd values are
// stored first since the popover reads its drafts when it is made, and it cleans them while
// reading: a speed of 0 becomes 400 and \" abc \" becomes #abc.
TEST_F(ToolsPaletteView, the_text_pencil_options_show_the_stored_values_and_store_them_limited) {
  defaults_->set("WexoTextPencilSpeedRef", 0);
  defaults_->set("WexoTextPencilSlowColor", " abc ");
  auto* popover = new WexoTextPencilPopover(*defaults_);
  std::vector<bool> commits;
  popover->on_commit = [&](bool reset) { commits.push_back(reset); };
  popover->show();
  settle();
  auto* text = popover->findChild<QLineEdit*>("wexo.textpencil.text");
  auto* size = popover->findChild<QDoubleSpinBox*>("wexo.textpencil.size");
  auto* start = popover->findChild<QSpinBox*>("wexo.textpencil.start");
  auto* ref = popover->findChild<QDoubleSpinBox*>("wexo.textpencil.speedref");
  auto* by_speed = popover->findChild<QCheckBox*>("wexo.textpencil.sizebyspeed");
  ASSERT_TRUE(text && size && start && ref && by_speed);
  EXPECT_EQ(text->text(), "Draw with text");
  EXPECT_EQ(size->value(), 24);
  EXPECT_EQ(ref->value(), 400) << "a stored base speed of 0 opens as 400";
  EXPECT_EQ(popover->drafts().slow_hex, "#abc");
  EXPECT_FALSE(ref->parentWidget()->isEnabled()) << "the speed fields wait for Size by speed";
  // The text has to change before the start position, because the highest start depends on its
  // length: three characters allow 0 to 2, so the 7 below ends at 2.
  text->setText(QStringLiteral("abc"));
  size->setValue(0.4);
  start->setValue(7);
  EXPECT_EQ(start->value(), 2) << "the stepper stops at the last character";
  // The argument is passed on to on_commit, which is how the caller learns whether a reset was
  // asked for.
  popover->commit(true);
  settle();
  EXPECT_EQ(commits, (std::vector<bool>{true}));
  EXPECT_EQ(defaults_->get_string("WexoTextPencilText", ""), "abc");
  // The 0.4 set above is raised to the smallest size, 1. The check reads the stored value, so it
  // does not matter whether the field or the commit applies the limit.
  EXPECT_EQ(defaults_->get_double("WexoTextPencilSize", 0), 1);
  EXPECT_EQ(defaults_->get_int("WexoTextPencilStart", -1), 2);
  // The repaired value is written back, so the stored 0 is gone after the first commit.
  EXPECT_EQ(defaults_->get_double("WexoTextPencilSpeedRef", 0), 400);
  EXPECT_EQ(defaults_->get_string("WexoTextPencilSlowColor", ""), "#abc") << "stored again as read";
}

// Compares three double clicks: the bucket brings only the options bar, the paintbrush brings the
// Brushes palette as well, and the move slot again only the bar. A double click also selects the
// tool, as the bucket shows.
TEST_F(ToolsPaletteView, double_clicks_focus_the_options_bar_and_bring_the_brushes_for_brush_tools) {
  open(true);
  QTest::mouseDClick(&button(tool_bucket), Qt::LeftButton);
  settle();
  EXPECT_EQ(current(), tool_bucket);
  EXPECT_TRUE(manager_->isPaletteVisible("Control Palette"));
  EXPECT_FALSE(manager_->isPaletteVisible("Brushes"));
  // Hidden between the steps, because a palette left open by one double click would make the next
  // check pass by itself.
  manager_->hidePalette("Control Palette");
  QTest::mouseDClick(&button(tool_paintbrush), Qt::LeftButton);
  settle();
  EXPECT_TRUE(manager_->isPaletteVisible("Control Palette"));
  EXPECT_TRUE(manager_->isPaletteVisible("Brushes"));
  manager_->hidePalette("Brushes");
  manager_->hidePalette("Control Palette");
  // The Move group's double click brings no Brushes palette.
  QTest::mouseDClick(&button(tool_move_layer), Qt::LeftButton);
  settle();
  EXPECT_TRUE(manager_->isPaletteVisible("Control Palette"));
  EXPECT_FALSE(manager_->isPaletteVisible("Brushes"));
}

// Follows the four choices from the defaults store through a click, the popover and back into the
// engine. In a vector window the double click opens the slot's own popover, in a raster window the
// options bar.
TEST_F(ToolsPaletteView, the_eyedropper_options_store_each_choice_and_hand_all_four_to_the_engine) {
  open(false);
  WexoSkiaEngine& engine = controller_->vector().native_engine();
  ASSERT_TRUE(engine.bootMaster(R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="20"><rect width="5" height="5"/></svg>)"));
  // The master's boot binds the window again: it shows vectors.
  root_.reset();
  controller_->palettes().svg_tool_sui_vm()->svg_is_divuz.set(false);
  build();
  using Picks = skiabridge::VectorPaint::EyedropperOptions;
  // Asks the engine anew each time it is called, so the checks see what was really handed over and
  // not an earlier copy.
  const auto picks = [&] { return engine.native_model->paint().eyedropperOptions(); };
  // A stored choice reaches the engine only with a click or a change.
  defaults_->set("WexoEyedropperPicksStroke", false);
  EXPECT_EQ(picks(), Picks{});
  // This local name hides the fixture's cell() for the rest of the test, hence the this->cell()
  // calls below.
  WexoToolCellButton& cell = button(tool_eyedropper);
  EXPECT_EQ(cell.objectName(), "wexo.tool.eyedropper");
  EXPECT_EQ(cell.toolTip(), "Eyedropper \u2014 double-click for options");
  QTest::mouseClick(&cell, Qt::LeftButton);
  settle();
  EXPECT_EQ(current(), tool_eyedropper);
  // The order is fill, stroke, stroke weight, opacity. Only the stroke was stored as false; the
  // choices that were not stored count as true.
  EXPECT_EQ(picks(), (Picks{true, false, true, true}));

  QTest::mouseDClick(&cell, Qt::LeftButton);
  settle();
  auto* slot = dynamic_cast<WexoEyedropperToolSlot*>(&this->cell(tool_eyedropper));
  ASSERT_TRUE(slot && slot->popover());
  WexoEyedropperPopover* popover = slot->popover();
  // Same order as the engine's four fields. The keys also form the ends of the check boxes'
  // identifiers.
  const char* keys[] = {"WexoEyedropperPicksFill", "WexoEyedropperPicksStroke", "WexoEyedropperPicksStrokeWeight",
                        "WexoEyedropperPicksOpacity"};
  const bool shown[] = {true, false, true, true};
  for (std::size_t i = 0; i < 4; ++i) {
    auto* box = popover->findChild<QCheckBox*>(QStringLiteral("wexo.tool.eyedropper.") + keys[i]);
    ASSERT_TRUE(box) << keys[i];
    EXPECT_EQ(box->isChecked(), shown[i]) << keys[i];
  }
  popover->findChild<QCheckBox*>(QStringLiteral("wexo.tool.eyedropper.WexoEyedropperPicksOpacity"))->click();
  settle();
  EXPECT_FALSE(defaults_->get_bool("WexoEyedropperPicksOpacity", true));
  // One box was clicked, but the stroke choice stored earlier is still false here: a change sends
  // the full set, not just the box that changed.
  EXPECT_EQ(picks(), (Picks{true, false, true, false}));
  popover->findChild<QPushButton*>("wexo.tool.eyedropper.done")->click();
  settle();
  // Done takes the popover away, and the slot then reports none, so the pointer taken above must
  // not be used from here on.
  EXPECT_FALSE(slot->popover());

  // In a raster image the double click asks for the options bar instead.
  root_.reset();
  controller_->palettes().svg_tool_sui_vm()->svg_is_divuz.set(true);
  build();
  // The button is looked up again because the earlier reference belonged to the palette that was
  // just thrown away.
  QTest::mouseDClick(&button(tool_eyedropper), Qt::LeftButton);
  settle();
  EXPECT_FALSE(dynamic_cast<WexoEyedropperToolSlot&>(this->cell(tool_eyedropper)).popover());
  EXPECT_TRUE(manager_->isPaletteVisible("Control Palette"));
}

// Makes the two slots by hand and calls their double click directly. Both are the same class, but
// the spray answers by showing the Brushes palette and the eraser by opening a popover for its
// size.
TEST_F(ToolsPaletteView, the_eraser_size_slot_stores_whole_sizes_and_the_spray_shows_the_brushes) {
  open(false);
  WexoToolCellContext context{*manager_, *controller_->palettes().svg_tool_sui_vm(), *defaults_, *options_, {}};
  std::unique_ptr<WexoToolCell> spray = make_tool_cell(context, tool_spray, 32);
  std::unique_ptr<WexoToolCell> eraser = make_tool_cell(context, tool_eraser, 32);
  auto* sizes = dynamic_cast<WexoBrushSizeToolSlot*>(eraser.get());
  ASSERT_TRUE(sizes && dynamic_cast<WexoBrushSizeToolSlot*>(spray.get()));
  eraser->refresh();
  EXPECT_EQ(eraser->button()->objectName(), "wexo.tool.eraser");
  EXPECT_TRUE(eraser->button()->toolTip().startsWith(QString::fromStdString(std::string(wexo_tool_title(tool_eraser))) +
                                                    " \u2014 double-click to set size"));
  dynamic_cast<WexoBrushSizeToolSlot*>(spray.get())->on_double_click();
  settle();
  EXPECT_TRUE(manager_->isPaletteVisible("Brushes"));
  // The same class can open a size popover, so the spray has to be shown not to.
  EXPECT_FALSE(dynamic_cast<WexoBrushSizeToolSlot*>(spray.get())->popover());

  // The cases run on one store in this order. 12.5 is rounded up to 13, 1000 is cut to 400 and 0.4
  // raised to 1. The word comes last, when 1 is already stored, and leaves 1 in place.
  struct Case {
    const char* typed;
    int stored;
  };
  // Nothing stored: 10; a typed 1 is kept though the slider stops at 2.
  for (const Case& c : {Case{"12.5", 13}, {"1000", 400}, {"0.4", 1}, {"1", 1}, {"many", 1}}) {
    SCOPED_TRACE(c.typed);
    sizes->on_double_click();
    settle();
    WexoEraserSizePopover* popover = sizes->popover();
    ASSERT_TRUE(popover);
    // Only the first pass starts with nothing stored, so only then can the default of 10 be seen
    // in the field and on the slider.
    if (std::string(c.typed) == "12.5") {
      EXPECT_EQ(popover->field()->text(), "10");
      EXPECT_EQ(popover->slider()->value(), 10);
      EXPECT_TRUE(popover->field()->hasSelectedText()) << "typing replaces the value";
    }
    // Typing works without clearing the field first because the popover opens with its text
    // selected.
    QTest::keyClicks(popover->field(), QString::fromUtf8(c.typed));
    QTest::keyClick(popover->field(), Qt::Key_Return);
    settle();
    EXPECT_EQ(defaults_->get_int("WexoEraserSize", 0), c.stored);
    EXPECT_FALSE(sizes->popover());
    // Confirming a size with Return also makes the eraser the current tool.
    EXPECT_EQ(current(), tool_eraser);
  }
  EXPECT_EQ(controller_->vector().native_engine().js_get_brush_width_a(false), 1) << "the engine was told";

  // Cancel after moving the slider stores nothing.
  sizes->on_double_click();
  settle();
  sizes->popover()->slider()->setValue(250);
  // Moving the slider changes only the draft. The stored size is still the 1 from the last case,
  // and Cancel leaves it that way.
  EXPECT_EQ(sizes->popover()->draft(), 250);
  sizes->popover()->findChild<QPushButton*>("wexo.tool.eraser.size.cancel")->click();
  settle();
  EXPECT_EQ(defaults_->get_int("WexoEraserSize", 0), 1);
}

// Tests the link in both directions: a click on the button has to change the document, and the
// command issued through the controller has to show on the button.
TEST_F(ToolsPaletteView, the_quick_mask_button_follows_and_toggles_the_document) {
  open(true);
  WexoQuickMaskButton* mask = root_->quick_mask_button();
  ASSERT_NE(mask, nullptr);
  EXPECT_EQ(mask->objectName(), "wexo.tool.quickmask");
  EXPECT_EQ(mask->toolTip(), "Edit in Quick Mask Mode (Q)");
  EXPECT_EQ(mask->accessibleDescription(), "off");
  mask->click();
  settle();
  // Read from the model itself, so the button cannot pass by merely changing its own look.
  EXPECT_TRUE(controller_->raster().divuz_model()->quickMaskActive());
  // The tip names what the next click will do, while the accessible description gives the present
  // state.
  EXPECT_EQ(mask->toolTip(), "Edit in Standard Mode (Q)");
  EXPECT_EQ(mask->accessibleDescription(), "on");
  mask->click();
  settle();
  EXPECT_FALSE(controller_->raster().divuz_model()->quickMaskActive());
  EXPECT_EQ(mask->accessibleDescription(), "off");
  // The Quick Mask command reaches the button through the controller.
  controller_->roads().raster_command_roads().selectCommands().toggleQuickMask();
  settle();
  EXPECT_TRUE(WexoQuickMaskVM::shared().active());
  EXPECT_EQ(mask->accessibleDescription(), "on");
  controller_->roads().raster_command_roads().selectCommands().toggleQuickMask();
  settle();
  EXPECT_EQ(mask->accessibleDescription(), "off");

  // The button is absent for a vector window.
  controller_->palettes().svg_tool_sui_vm()->svg_is_divuz.set(false);
  settle();
  // Asks the root again instead of using mask, since the button it pointed to belongs to the
  // palette of a raster window.
  EXPECT_EQ(root_->quick_mask_button(), nullptr);
}

TEST_F(ToolsPaletteView, own_glyphs_invert_in_the_dark_scheme_and_symbols_take_the_tint) {
  const QImage light = tool_cell_icon(tool_zoom, Qt::black, false, 2).toImage();
  const QImage dark = tool_cell_icon(tool_zoom, Qt::black, true, 2).toImage();
  // A 16-point glyph at a ratio of 2 gives 32 pixels. The sample point below counts in these
  // pixels, so another size would move it off the handle.
  ASSERT_EQ(light.size(), QSize(32, 32));
  // The handle's ink: near black in the light scheme, near white inverted.
  const QColor ink_light = light.pixelColor(26, 26);
  const QColor ink_dark = dark.pixelColor(26, 26);
  // Checked before the lightness, since a fully transparent pixel can also read as black and would
  // pass for ink.
  EXPECT_GT(ink_light.alpha(), 200);
  EXPECT_LT(ink_light.lightness(), 60);
  EXPECT_GT(ink_dark.lightness(), 190);
  // A raster row glyph is a template in the tint, whatever the scheme.
  const QImage row = tool_row_icon(tool_rect_raster, QColor(200, 0, 0), true, 1).toImage();
  const QColor inside = row.pixelColor(8, 8);
  // The tint is a pure red, so a high red with almost no green shows that the tint was used, and
  // not the dark scheme's inversion.
  EXPECT_GT(inside.red(), 180);
  EXPECT_LT(inside.green(), 30);
  // Every catalogue tool has a glyph of its own.
  for (int i = 0; i < wexo_tool_count; ++i) {
    const auto tool = static_cast<wexo_tool>(i);
    SCOPED_TRACE(std::string(wexo_tool_image_name(tool)));
    EXPECT_FALSE(tool_glyph_image(wexo_tool_image_name(tool), 16).isNull());
  }
}

// Without a document window every cell and the Quick Mask button show the
// enabled look dimmed once and greyed: glyphs in their own colours (the
// eyedropper's, the gradient's) keep no colour, and every glyph still stands
// out from the palette's backing, in both schemes, also when the palette's
// window takes the dark scheme after its cells are made, as palette windows
// do in a light application.
TEST_F(ToolsPaletteView, a_disabled_palette_draws_every_glyph_grey_and_visible) {
  // The third field tells apart two ways of being dark: the application's palette before the cells
  // exist, or the palette window's own after they were made.
  struct Scheme {
    const char* name;
    QPalette application;
    bool window_forced_dark;
  };
  const QPalette light = QApplication::style()->standardPalette();
  const Scheme schemes[] = {
      {"light", light, false}, {"dark", wexo_dark_palette(), false}, {"window forced dark", light, true}};
  // The application palette is shared by the whole test program, so it is kept here and put back
  // after the loop.
  const QPalette before = QApplication::palette();
  for (const Scheme& scheme : schemes) {
    SCOPED_TRACE(scheme.name);
    // Set before build(), so the cells are made under this scheme.
    QApplication::setPalette(scheme.application);
    root_.reset();
    build();
    if (scheme.window_forced_dark) {
      // Comes after build() on purpose: glyphs drawn for the light scheme have to be drawn again
      // when only the window turns dark.
      root_->setPalette(wexo_dark_palette());
      settle();
    }
    ASSERT_FALSE(root_->grid()->isEnabledTo(root_.get()));
    std::vector<QWidget*> faces;
    for (const auto& c : root_->grid()->cells()) faces.push_back(c->button());
    faces.push_back(root_->findChild<WexoQuickMaskButton*>());
    ASSERT_NE(faces.back(), nullptr);
    // The whole root is drawn, not each button alone, so that the pictures include the backing the
    // glyphs have to stand out from.
    const QImage whole = root_->grab().toImage();
    const double ratio = whole.devicePixelRatio();
    for (QWidget* face : faces) {
      SCOPED_TRACE(face->objectName().toStdString());
      // Widget positions are in points and the grabbed image in pixels, so place and size are both
      // multiplied by the ratio before cutting the button out.
      const QRect at(face->mapTo(root_.get(), QPoint(0, 0)) * ratio, face->size() * ratio);
      const QImage picture = whole.copy(at);
      // Takes the backing from the left edge at half height, which works as long as the glyph does
      // not reach that far.
      const int backing = qGray(picture.pixel(0, picture.height() / 2));
      int most_colour = 0, most_contrast = 0;
      for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
          const QRgb p = picture.pixel(x, y);
          // The spread between a pixel's strongest and weakest channel measures its colour: (120,
          // 120, 120) gives 0, (200, 150, 150) gives 50. The largest spread in the button is kept.
          most_colour = std::max(most_colour, std::max({qRed(p), qGreen(p), qBlue(p)}) -
                                                  std::min({qRed(p), qGreen(p), qBlue(p)}));
          // Uses the absolute difference, so that dark glyphs on a light backing and light glyphs
          // on a dark one are judged alike.
          most_contrast = std::max(most_contrast, std::abs(qGray(p) - backing));
        }
      }
      // A little above 0 is allowed, so slight tinting in the blending does not fail the test
      // while a real colour does.
      EXPECT_LE(most_colour, 12) << "a colour is left";
      EXPECT_GE(most_contrast, 60) << "the glyph all but vanishes";
    }
  }
  QApplication::setPalette(before);
}

}  // namespace
}  // namespace brenlow
