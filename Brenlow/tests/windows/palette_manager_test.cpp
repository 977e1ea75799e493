// The palette registry: showing, hiding and toggling by name, what is kept in
// the user defaults, the active document and its window, deactivation and
// the hiding of palettes for file panels.
#include <QFileDialog>

#include <cmath>
#include <optional>
#include <set>
#include <span>
#include <string_view>

#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "Brenlow/models/palettes/WexoTextEditState.h"
#include "Brenlow/models/palettes/active_document.h"
#include "Brenlow/models/menus/WexoMainMenuModel.h"
#include "Brenlow/models/palette-catalogue/palette_catalogue.h"
#include "Brenlow/models/palettes/palette_workspaces.h"
#include "Brenlow/palettes/WexoDebugPaletteView.h"
#include "Brenlow/palettes/WexoPalettePanel.h"
#include "Brenlow/palettes/palette_content_makers.h"
#include <QLabel>
#include "Brenlow/tests/palette_fixture.h"
#include "Brenlow/windowing/WexoAppFrontmostGate.h"
#include "Brenlow/windowing/WexoChildWindows.h"
#include "Brenlow/windowing/screen_geometry.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/canvas-tools/text_edit_session.h"
#include "SkiaBridge/canvas-tools/text_tool.h"
#include "SkiaBridge/master/text_measure.h"
#include "SkiaBridge/widget/WexoSkiaViewWidget.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/text/text_engine.h"
#include "Brenlow/doc-manager/WexoWindowDocument.h"
#include "Brenlow/doc-manager/WexoWindowPalettes.h"

namespace brenlow {

namespace {

using namespace std::chrono_literals;

// Drives the palette manager by palette name, then checks that the panel widgets, the keys in the
// user defaults and the parent recorded by WexoChildWindows agree. The fixture supplies the
// manager, the defaults and the helpers that open documents and make windows key. Activation,
// attachment and placement partly run through the event queue, so tests call settle or
// run_events_until before they read such results. The later tests compare the manager's action
// list, the palette catalogue, the menu model and the workspaces with one another, and the last
// ones follow Ctrl+Z from a palette's field to the document.
class PaletteManager : public PaletteFixture {
 protected:
  // A key that was never written reads as false, the same as a hidden palette. A test that must
  // tell the two apart asks defaults_->contains instead.
  bool visible_key(const std::string& name) const { return defaults_->get_bool(palette_visible_key(name), false); }
};

// Showing stores true under the palette's visibility key and hiding stores false, so the key has
// to follow the window through both toggles.
TEST_F(PaletteManager, show_hide_and_toggle_by_name_keep_the_visibility_keys) {
  manager_->showPalette("Layers");
  settle();
  WexoPalettePanel* layers = manager_->panel("Layers");
  ASSERT_TRUE(layers);
  EXPECT_TRUE(layers->isVisible());
  EXPECT_EQ(layers->title(), "Layers");
  EXPECT_TRUE(visible_key("Layers"));
  EXPECT_EQ(layers->windowOpacity(), 1.0);
  manager_->togglePalette("Layers");
  EXPECT_FALSE(layers->isVisible());
  EXPECT_FALSE(visible_key("Layers"));
  // The frame is on record after a show and a hide alone, without the palette having been dragged.
  EXPECT_TRUE(defaults_->contains(palette_frame_key("Layers")));
  manager_->togglePalette("Layers");
  EXPECT_TRUE(manager_->isPaletteVisible("Layers"));
  // The same window comes back: one window per name for the process.
  EXPECT_EQ(manager_->panel("Layers"), layers);
}

// The front document other than the one passed over is found among the
// windows brought to the front, without listing every window of the
// application (each menu and palette is one).
TEST_F(PaletteManager, the_front_document_is_found_without_listing_the_applications_windows) {
  // The order of opening matters: back comes first and front second, and make_key then confirms
  // front as the latest window before the lookups.
  Document* back = open_document();
  Document* front = open_document(QRect(200, 150, 500, 400));
  manager_->showPalette("Layers", front->windowController());
  settle();
  make_key(front->windowController());
  // The counter is read after the setup and compared after the lookups, so listings made while
  // opening the windows do not count against them.
  const std::size_t listed = wexo_window_listings();
  EXPECT_EQ(manager_->frontDocumentManager(nullptr), front->doc_gui);
  // Passing a document leaves it out of the search, so the one behind it is the answer; nullptr
  // leaves nobody out.
  EXPECT_EQ(manager_->frontDocumentManager(front->doc_gui.get()), back->doc_gui);
  EXPECT_EQ(wexo_window_listings(), listed) << "every window of the application was listed";
}

// The opacity is set to 0 before the show, so the 1.0 read afterwards comes from showing the panel
// and not from the state it was made in.
TEST_F(PaletteManager, a_palette_left_at_zero_opacity_shows_at_full_opacity) {
  WexoPalettePanel* panel = manager_->ensurePanel("Align");
  panel->setWindowOpacity(0);
  manager_->showPalette("Align");
  settle();
  EXPECT_EQ(panel->windowOpacity(), 1.0);
  // A second show of a visible palette is not a toggle: the key must still be true after it.
  manager_->showPalette("Align");
  EXPECT_TRUE(visible_key("Align"));
}

// The flag is the opposite of the visibility: hiding stores true and showing stores false. The
// hide comes first, before this test has shown the palette, so the flag must not depend on a
// visible window being closed.
TEST_F(PaletteManager, the_control_palette_sets_the_options_bar_flag_even_when_hidden) {
  manager_->hidePalette("Control Palette");
  // The default passed to each read is the opposite of what is expected, so a key that was never
  // written fails the check.
  EXPECT_TRUE(defaults_->get_bool("WexoOptionsBarUserClosed", false));
  manager_->showPalette("Control Palette");
  EXPECT_FALSE(defaults_->get_bool("WexoOptionsBarUserClosed", true));
  EXPECT_EQ(manager_->panel("Control Palette")->width(), 900);
}

// The Control Palette keeps its width whatever its content reports, with minimum and maximum equal
// so that it cannot be dragged wider. Align takes the reported width as long as it is larger, and
// grows equally to both sides.
TEST_F(PaletteManager, fitting_to_content_pins_the_control_palette_and_widens_others_about_their_centre) {
  manager_->showPalette("Control Palette");
  WexoPalettePanel* control = manager_->panel("Control Palette");
  ASSERT_TRUE(control);
  manager_->fitPanelToContent("Control Palette", 1400);
  EXPECT_EQ(control->width(), 900) << "the reported width does not size the strip's panel";
  EXPECT_EQ(control->minimumWidth(), 900);
  EXPECT_EQ(control->maximumWidth(), 900);
  // Only the width is pinned. A height limit fixed along with it would stop the panel from growing
  // downwards.
  EXPECT_GE(control->maximumHeight(), 4000);

  manager_->showPalette("Align");
  WexoPalettePanel* align = manager_->panel("Align");
  ASSERT_TRUE(align);
  // After the placement pass, away from the screen's edges.
  for (int i = 0; i < 5; ++i) settle();
  const std::optional<WexoRect> screen = WexoPaletteManager::screenForFrame(window_frame(align), nullptr);
  ASSERT_TRUE(screen);
  // Widening by 100 about the centre moves the left edge 50 to the left. Starting 100 in from the
  // screen's edge leaves room for that, so the limits of the screen do not shift the centre.
  set_window_origin(align, {screen->x + 100, screen->y + 100});
  settle();
  const WexoRect before = window_frame(align);
  manager_->fitPanelToContent("Align", before.width + 100);
  settle();
  const WexoRect after = window_frame(align);
  EXPECT_NEAR(after.width, before.width + 100, 1);
  // The fit raises the minimum width as well as the width, so the panel cannot then be dragged
  // narrower than its content.
  EXPECT_EQ(align->minimumWidth(), static_cast<int>(std::lround(before.width + 100)));
  // A frame at x 100 and 220 wide would become x 50 and 320 wide, with its centre at 210 both
  // times. The tolerance of 1 covers rounding to whole pixels.
  EXPECT_NEAR(after.x + after.width / 2, before.x + before.width / 2, 1)
      << "widened about its centre; was at " << before.x << " on a screen " << screen->width << " wide";

  // Narrower reports, nonsense and unknown names change nothing.
  for (double width : {before.width - 40, 1.0, -5.0, std::nan("")}) {
    // The first width is below the present one, 1 and -5 are no usable sizes, and NaN compares
    // false with everything, so a guard that only asks whether the width is smaller would let it
    // through.
    manager_->fitPanelToContent("Align", width);
    settle();
    EXPECT_NEAR(window_frame(align).width, after.width, 1) << width;
  }
  // Unlike showPalette, which makes a window even for a name it does not know, fitting must not
  // create one.
  manager_->fitPanelToContent("Nonesuch", 500);
  EXPECT_EQ(manager_->panel("Nonesuch"), nullptr);

  // Never wider than its screen leaves room for.
  manager_->fitPanelToContent("Align", 1e6);
  // The huge width is cut to the screen's width less 16: on a screen 1920 wide the minimum becomes
  // 1904.
  EXPECT_EQ(align->minimumWidth(), static_cast<int>(std::lround(screen->width - 16)));
}

// The limits are read straight after ensurePanel, with nothing shown, so they have to be in place
// by the time the panel is handed out.
TEST_F(PaletteManager, size_limits_follow_the_palette_class) {
  struct Case {
    const char* name;
    QSize minimum;
  } cases[] = {{"Scopes", {360, 240}}, {"History", {100, 280}}};
  for (const Case& c : cases) EXPECT_EQ(manager_->ensurePanel(c.name)->minimumSize(), c.minimum) << c.name;
  // QWIDGETSIZE_MAX is Qt's value for no limit, so Align can be made as large as the user likes.
  EXPECT_EQ(manager_->ensurePanel("Align")->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
}

// A name without content of its own still gets a window instead of being refused. The rest checks
// the order of lookup: a registered panel answers first, and a panel that merely has the title
// counts only when none is registered.
TEST_F(PaletteManager, an_unknown_name_hosts_the_tools_content_and_strays_are_found_by_title) {
  manager_->showPalette("Nonesuch");
  ASSERT_TRUE(manager_->panel("Nonesuch"));
  // Built directly and not through the manager, so its title is the only link between this window
  // and the name.
  auto* stray = new WexoPalettePanel("Stray");
  stray->show();
  EXPECT_TRUE(manager_->isPaletteVisible("Stray"));
  // The two questions differ here: one also looks for windows by title, the other asks only about
  // the panels the manager made itself.
  EXPECT_FALSE(manager_->isRegisteredPanelVisible("Stray"));
  manager_->hidePalette("Stray");
  EXPECT_FALSE(stray->isVisible());
  // A hidden registered window answers for its name, whatever strays show.
  manager_->showPalette("Paths");
  manager_->hidePalette("Paths");
  auto* twin = new WexoPalettePanel("Paths");
  twin->show();
  EXPECT_FALSE(manager_->isPaletteVisible("Paths"));
  // The test made both panels without a parent, so it has to delete them. One left behind could
  // still be found by its title later.
  delete twin;
  delete stray;
}

// In place of a panel the manager holds three callbacks for such a palette: one returns the
// window, one shows it and one hides it.
TEST_F(PaletteManager, self_managed_palettes_are_asked_for_their_own_windows) {
  // The callbacks capture this widget and the flag by reference, so they are valid only while the
  // test body runs.
  QWidget brushes;
  bool hidden = false;
  manager_->registerSelfManaged("Brushes", {[&] { return &brushes; }, [&] { brushes.show(); },
                                            [&] {
                                              hidden = true;
                                              brushes.hide();
                                            }});
  // Shown without going through the manager, so the visibility has to be read from the window the
  // callback returns and not from a note of the last showPalette.
  brushes.show();
  EXPECT_TRUE(manager_->isPaletteVisible("Brushes"));
  manager_->hidePalette("Brushes");
  // The flag is set only inside the hide callback. A manager that hid the widget directly would
  // leave it false.
  EXPECT_TRUE(hidden);
}

// Hooks are kept by palette name. Hiding Info must leave the list empty, and hiding Color Wheels
// must then run its hook exactly once.
TEST_F(PaletteManager, a_hide_runs_the_palettes_finish_edits_hook_only) {
  std::vector<std::string> finished;
  manager_->setFinishEditsHook("Color Wheels", [&] { finished.push_back("Color Wheels"); });
  manager_->showPalette("Color Wheels");
  manager_->showPalette("Info");
  manager_->hidePalette("Info");
  EXPECT_TRUE(finished.empty());
  manager_->hidePalette("Color Wheels");
  EXPECT_EQ(finished, std::vector<std::string>{"Color Wheels"});
}

TEST_F(PaletteManager, palettes_attach_to_the_active_document_window_and_follow_it) {
  Document* doc = open_document();
  QWidget* window = doc->windowController();
  EXPECT_EQ(manager_->activeDoc(), doc->doc_gui);
  // No window is passed, so the parent checked below has to come from the active document.
  manager_->showPalette("Layers");
  // The default place is settled over a few main-queue turns.
  for (int i = 0; i < 4; ++i) settle();
  WexoPalettePanel* layers = manager_->panel("Layers");
  EXPECT_EQ(WexoChildWindows::shared().parent_of(layers), window);
  // Read only once the placement has finished. A placement still waiting in the queue would move
  // the palette too and spoil the difference of (40, 25) checked below.
  const QPoint before = layers->pos();
  window->move(window->pos() + QPoint(40, 25));
  settle();
  EXPECT_EQ(layers->pos(), before + QPoint(40, 25));
  // The followed place is remembered as the palette's frame.
  EXPECT_EQ(rect_from_string(defaults_->get_string(palette_frame_key("Layers"), "")), window_frame(layers));
}

TEST_F(PaletteManager, the_palettes_that_manage_their_own_window_attach_to_the_document_window_too) {
  Document* doc = open_document();
  QWidget* window = doc->windowController();
  for (const char* name : {"Brushes", "Symbols"}) {
    manager_->showPalette(name);
    settle();
    WexoPalettePanel* shown = nullptr;
    // These palettes make their own window, so it is looked up by title among all palette panels
    // and not through panel(name).
    for (WexoPalettePanel* p : WexoPaletteManager::allPalettePanels()) {
      if (p->windowTitle() == name) shown = p;
    }
    ASSERT_NE(shown, nullptr) << name;
    EXPECT_TRUE(shown->isVisible()) << name;
    // Otherwise a click on the document raises it over the palette.
    EXPECT_EQ(WexoChildWindows::shared().parent_of(shown), window) << name;
    manager_->hidePalette(name);
  }
}

TEST_F(PaletteManager, with_attachment_off_palettes_stay_free) {
  // Set before the document is opened and the palette shown, so that the setting is already there
  // when the show decides about the parent.
  defaults_->set("WexoPalettesAttachToWindow", false);
  open_document();
  manager_->showPalette("Layers");
  EXPECT_FALSE(WexoChildWindows::shared().parent_of(manager_->panel("Layers")));
  // A value of the wrong type does not switch attachment off: the stored string "no" still gives
  // true.
  defaults_->set("WexoPalettesAttachToWindow", "no");
  EXPECT_TRUE(manager_->palettesAttachToWindow());
}

TEST_F(PaletteManager, a_second_document_window_takes_the_palettes_and_ends_text_editing) {
  Document* first = open_document();
  manager_->showPalette("Layers");
  manager_->showPalette("Info");
  Document* second = open_document(QRect(200, 150, 500, 400));
  sharedTextEditState().is_text_editing.set(true);
  make_key(first->windowController());
  EXPECT_EQ(manager_->activeDoc(), first->doc_gui);
  // Read after the switch to the first window, so the step counted below belongs to the switch to
  // the second one alone.
  const long long tick = sharedTextEditState().text_sel_tick();
  make_key(second->windowController());
  EXPECT_EQ(manager_->activeDoc(), second->doc_gui);
  EXPECT_FALSE(sharedTextEditState().is_text_editing());
  // Exactly one step for one change of document, however many window notices came with it.
  EXPECT_EQ(sharedTextEditState().text_sel_tick(), tick + 1);
  for (const char* name : {"Layers", "Info"}) {
    // Both palettes move over, not just the one shown last.
    EXPECT_EQ(WexoChildWindows::shared().parent_of(manager_->panel(name)), second->windowController()) << name;
  }
  // A second notice for the same window changes nothing.
  EXPECT_FALSE(manager_->resyncActiveDocument("didBecomeMain"));
}

// The document left open takes over when the active one closes, and after the last one the manager
// holds no document at all. Each close is followed by settle before the result is read.
TEST_F(PaletteManager, closing_the_active_window_picks_the_next_or_none) {
  Document* first = open_document();
  Document* second = open_document(QRect(200, 150, 500, 400));
  EXPECT_EQ(manager_->activeDoc(), second->doc_gui);
  second->close();
  settle();
  EXPECT_EQ(manager_->activeDoc(), first->doc_gui);
  first->close();
  settle();
  EXPECT_FALSE(manager_->activeDoc());
  // Without a document the anchor index reads 0, so callers get a valid index and need no check of
  // their own.
  EXPECT_EQ(activeReferenceAnchorIndex(), 0);
}

TEST_F(PaletteManager, palettes_read_the_front_windows_models_and_fall_back_without_one) {
  // The two models behave differently without a document: toolVM still returns a usable one, set
  // to tool_marquee_rect, while bottomPanelVM returns null and has to be checked.
  EXPECT_EQ(manager_->toolVM().svg_current_tool(), wexo_tool::tool_marquee_rect);
  EXPECT_FALSE(manager_->bottomPanelVM());
  Document* doc = open_document();
  doc->doc_gui->set_zoom(50);
  doc->doc_gui->palettes().svg_info_panel_sui_vm()->reference_anchor_index.set(4);
  EXPECT_EQ(manager_->bottomPanelVM()->svg_zoom(), 50);
  // Addresses are compared and not values: the palette must read the document's own model, since a
  // copy would miss later changes.
  EXPECT_EQ(&manager_->infoPanelVM(), doc->doc_gui->palettes().svg_info_panel_sui_vm().get());
  EXPECT_EQ(activeReferenceAnchorIndex(), 4);
}

// A palette with a text field in focus keeps the keyboard once it is key.
QLineEdit* add_field(WexoPalettePanel* panel) {
  // The content widget is the parent and so owns the field, which goes away with it. Callers must
  // not delete it.
  auto* field = new QLineEdit(panel->content());
  // A child added to a parent that is already visible stays hidden until it is shown, and a hidden
  // widget does not take the focus.
  field->show();
  return field;
}

// Shows the Align palette and makes it key with the keyboard in a field.
std::pair<WexoPalettePanel*, QLineEdit*> edit_in_align(WexoPaletteManager& manager) {
  manager.showPalette("Align");
  WexoPalettePanel* align = manager.panel("Align");
  QLineEdit* field = add_field(align);
  align->activateWindow();
  // The field is given the focus before the event loop runs, so it is in place when the palette is
  // told it became key. Without it the palette would hand the keyboard back to the document.
  field->setFocus();
  // Activation arrives asynchronously; a hand-back that should not happen
  // would come a turn of the queue after it.
  run_events_until([align] { return QApplication::activeWindow() == align; }, std::chrono::seconds(5));
  drain_events_until_quiet();
  return {align, field};
}

TEST_F(PaletteManager, a_clicked_palette_gives_the_keyboard_back_unless_a_field_is_edited) {
  Document* doc = open_document();
  manager_->showPalette("Align");
  WexoPalettePanel* align = manager_->panel("Align");
  // Counted, so that the document window is seen active again after the
  // palette became key, however late the window system's activation comes.
  int became_key = 0;
  // The manager's own handler is kept and called from the counting one. Replacing it outright
  // would remove the hand-back this test is about.
  const auto hand_back = align->on_became_key;
  align->on_became_key = [&] {
    ++became_key;
    hand_back();
  };
  align->activateWindow();
  EXPECT_TRUE(run_events_until(
      [&] { return became_key > 0 && QApplication::activeWindow() == doc->windowController(); },
      std::chrono::seconds(5)));
  // The counting handler refers to locals of this test, so the original goes back on the panel
  // before it is used again.
  align->on_became_key = hand_back;
  // The same palette, now with a field in focus, stays the active window.
  EXPECT_EQ(QApplication::activeWindow(), edit_in_align(*manager_).first);
}

TEST_F(PaletteManager, hiding_a_key_palette_gives_the_keyboard_back_to_the_canvas) {
  Document* doc = open_document();
  auto [align, field] = edit_in_align(*manager_);
  // Were the palette not key at this point, the document window would already be active and the
  // wait below would prove nothing.
  ASSERT_EQ(QApplication::activeWindow(), align);
  manager_->hidePalette("Align");
  EXPECT_TRUE(run_events_until([&] { return QApplication::activeWindow() == doc->windowController(); },
                               std::chrono::seconds(5)));
  // An active window is not enough: the focus has to land on the canvas view inside it for keys to
  // reach the canvas.
  EXPECT_TRUE(doc->doc_gui->document().main_skia_view()->hasFocus());
}

TEST_F(PaletteManager, deactivation_hides_palettes_and_activation_brings_them_back_attached) {
  Document* doc = open_document();
  manager_->showPalette("Layers");
  manager_->showPalette("Swatches");
  WexoPalettePanel* layers = manager_->panel("Layers");
  // The activation state is set directly, so the test does not depend on another application
  // coming to the front.
  WexoAppActivation::shared().set_active_for_testing(false);
  EXPECT_FALSE(layers->isVisible());
  // The mark tells a palette hidden by the deactivation, which is to return, from one hidden by
  // name, which is not.
  EXPECT_TRUE(layers->wexo_hidden_for_deactivate);
  EXPECT_EQ(manager_->hiddenForDeactivate(), (std::vector<std::string>{"Layers", "Swatches"}));
  // Shown while inactive: held back until Korvi is active again.
  manager_->showPalette("Info");
  EXPECT_FALSE(manager_->panel("Info")->isVisible());
  EXPECT_TRUE(WexoAppFrontmostGate::isDeferred(manager_->panel("Info")));
  WexoAppActivation::shared().set_active_for_testing(true);
  settle();
  EXPECT_TRUE(layers->isVisible());
  EXPECT_TRUE(manager_->panel("Info")->isVisible());
  // Being visible is not enough. A palette that came back unattached would no longer follow the
  // document window.
  EXPECT_EQ(WexoChildWindows::shared().parent_of(layers), doc->windowController());
  // The list is emptied once it has been used, so a later activation does not reopen palettes
  // closed in the meantime.
  EXPECT_TRUE(manager_->hiddenForDeactivate().empty());
}

TEST_F(PaletteManager, ordering_out_a_held_back_palette_cancels_its_return) {
  WexoAppActivation::shared().set_active_for_testing(false);
  manager_->showPalette("Info");
  WexoPalettePanel* info = manager_->panel("Info");
  // The palette was never on the screen, so there is nothing to hide. What this call does is
  // withdraw the show that waits for the activation.
  info->order_out();
  EXPECT_FALSE(WexoAppFrontmostGate::isDeferred(info));
  WexoAppActivation::shared().set_active_for_testing(true);
  settle();
  EXPECT_FALSE(info->isVisible());
}

TEST_F(PaletteManager, nested_panel_brackets_hide_once_and_restore_once_without_touching_the_keys) {
  manager_->showPalette("Layers");
  manager_->showPalette("Swatches");
  // The depth goes 1, 2, 1, 0. Only the first begin hides the palettes and only the return to 0
  // brings them back.
  manager_->beginHidingForPanel();
  manager_->beginHidingForPanel();
  EXPECT_FALSE(manager_->isPaletteVisible("Layers"));
  // The key still says visible, because this hide is temporary and must not be stored as the
  // user's choice.
  EXPECT_TRUE(visible_key("Layers"));
  manager_->endHidingForPanel();
  EXPECT_FALSE(manager_->isPaletteVisible("Layers"));
  manager_->endHidingForPanel();
  EXPECT_TRUE(manager_->isPaletteVisible("Layers"));
  EXPECT_TRUE(manager_->isPaletteVisible("Swatches"));
  manager_->endHidingForPanel();  // an end without a begin
  // The extra end must not take the depth to -1, or the next begin would only bring it to 0.
  EXPECT_EQ(manager_->openHideDepth(), 0);
}

TEST_F(PaletteManager, a_panel_started_with_no_palette_visible_brings_back_the_stored_ones) {
  manager_->showPalette("Stroke");
  manager_->hidePalette("Stroke");
  // The hide stored false, so the key is set by hand: the defaults now say visible while the
  // window is closed.
  defaults_->set(palette_visible_key("Stroke"), true);
  // Nothing is visible when the bracket opens, so there are no hidden windows to remember, and the
  // end goes by the stored keys.
  manager_->beginHidingForPanel();
  manager_->endHidingForPanel();
  EXPECT_TRUE(manager_->isPaletteVisible("Stroke"));
}

TEST_F(PaletteManager, a_file_panel_runs_as_a_sheet_of_the_document_and_hides_the_palettes_meanwhile) {
  Document* doc = open_document();
  manager_->showPalette("Layers");
  // A QPointer turns null if the dialog is deleted elsewhere, and the delete at the end then does
  // nothing.
  QPointer<QFileDialog> panel = new QFileDialog();
  std::vector<int> results;
  manager_->runFilePanel(panel, nullptr, [&](int result) { results.push_back(result); });
  // The window passed was nullptr, so the parent is the active document's window.
  EXPECT_EQ(panel->parentWidget(), doc->windowController());
  EXPECT_EQ(panel->windowModality(), Qt::WindowModal);
  EXPECT_TRUE(panel->testOption(QFileDialog::DontUseNativeDialog));
  EXPECT_FALSE(manager_->isPaletteVisible("Layers"));
  panel->reject();
  settle();
  // One result only: the callback must not run once for the reject and again for the close that
  // follows.
  EXPECT_EQ(results, std::vector<int>{QDialog::Rejected});
  EXPECT_TRUE(manager_->isPaletteVisible("Layers"));
  EXPECT_FALSE(panel->isVisible());
  delete panel;
}

TEST_F(PaletteManager, a_new_panel_cancels_the_older_one_and_a_free_panel_yields_to_a_document_window) {
  QPointer<QFileDialog> older = new QFileDialog();
  QPointer<QFileDialog> newer = new QFileDialog();
  std::vector<std::string> seen;
  // QDialog::Rejected is 0, which is where the zeros in the strings below come from.
  manager_->runFilePanel(older, nullptr, [&](int r) { seen.push_back("older " + std::to_string(r)); });
  EXPECT_FALSE(older->parentWidget());
  manager_->runFilePanel(newer, nullptr, [&](int r) { seen.push_back("newer " + std::to_string(r)); });
  // Read without settle, so the older panel's callback has to run inside the call that starts the
  // newer one.
  EXPECT_EQ(seen, std::vector<std::string>{"older 0"});
  // The older panel has closed its bracket and the newer one has opened its own, which gives 1 and
  // not 2.
  EXPECT_EQ(manager_->openHideDepth(), 1);
  // No usable document window: the panel runs free-standing, and a document
  // window that becomes key cancels it.
  Document* doc = open_document();
  make_key(doc->windowController());
  settle();
  EXPECT_EQ(seen, (std::vector<std::string>{"older 0", "newer 0"}));
  // A cancelled panel closes its bracket as well. Left open, it would keep the palettes hidden for
  // good.
  EXPECT_EQ(manager_->openHideDepth(), 0);
  delete older;
  delete newer;
}

TEST_F(PaletteManager, menu_actions_toggle_and_show_their_palettes) {
  EXPECT_TRUE(manager_->performMenuAction("x_toggle_scopes_palette"));
  EXPECT_TRUE(manager_->isPaletteVisible("Scopes"));
  EXPECT_TRUE(manager_->performMenuAction("x_toggle_scopes_palette"));
  EXPECT_FALSE(manager_->isPaletteVisible("Scopes"));
  EXPECT_TRUE(manager_->performMenuAction("x_show_filters_palette:"));
  // Called twice on purpose: a show action leaves a visible palette up, where a toggle would hide
  // it. The colon is part of the action's name.
  EXPECT_TRUE(manager_->performMenuAction("x_show_filters_palette:"));
  EXPECT_TRUE(manager_->isPaletteVisible("Filters"));
  // False tells the caller that the manager does not answer this action.
  EXPECT_FALSE(manager_->performMenuAction("x_toggle_everything"));
  EXPECT_TRUE(manager_->performMenuAction("x_toggle_debug_palette"));
  EXPECT_TRUE(manager_->isPaletteVisible("Debug"));
  bool debug_view = false;
  for (QWidget* child : manager_->panel("Debug")->findChildren<QWidget*>()) {
    debug_view = debug_view || dynamic_cast<WexoDebugPaletteView*>(child) != nullptr;
  }
  EXPECT_TRUE(debug_view);
  EXPECT_TRUE(manager_->performMenuAction("x_toggle_ai_console"));
  EXPECT_TRUE(manager_->isPaletteVisible("AI Console"));
  EXPECT_TRUE(manager_->performMenuAction("x_toggle_ai_console"));
  EXPECT_FALSE(manager_->isPaletteVisible("AI Console"));
  EXPECT_TRUE(manager_->performMenuAction("x_toggle_brushes_palette"));
  EXPECT_TRUE(manager_->isPaletteVisible("Brushes"));
  EXPECT_TRUE(manager_->performMenuAction("x_toggle_brushes_palette"));
  EXPECT_FALSE(manager_->isPaletteVisible("Brushes"));
  // The number is the 20 rows of the table in the next test plus the reset action. Adding an
  // action means changing both tests.
  EXPECT_EQ(WexoPaletteManager::menuActions().size(), 21u);
}

// Each action the manager answers reaches its own palette: a toggle shows it
// and hides it again, a show leaves it up.
TEST_F(PaletteManager, every_manager_action_reaches_its_own_palette) {
  struct Case {
    const char* action;
    const char* palette;
    bool show;
  } cases[] = {
      {"x_toggle_paragraph_palette", "Paragraph", false},
      {"x_toggle_brushes_palette", "Brushes", false},
      {"x_toggle_feedback_palette", "Feedback", false},
      {"x_show_feedback_palette:", "Feedback", true},
      {"x_toggle_hatch_palette", "Hatch", false},
      {"x_toggle_ai_console", "AI Console", false},
      {"x_toggle_ai_script_console", "AI Script Console", false},
      {"x_show_ai_script_console", "AI Script Console", true},
      {"x_toggle_color_wheels_palette", "Color Wheels", false},
      {"x_toggle_beta_tools_palette", "Beta Tools", false},
      {"x_toggle_sample_palette", "Sample", false},
      {"x_toggle_debug_palette", "Debug", false},
      {"x_toggle_navigator_palette", "Navigator", false},
      {"x_toggle_pathfinder_palette", "Pathfinder", false},
      {"x_toggle_spray_palette", "Spray", false},
      {"x_toggle_actions_palette", "Actions", false},
      {"x_toggle_transform_palette", "Transform", false},
      {"x_toggle_filters_palette", "Filters", false},
      {"x_show_filters_palette:", "Filters", true},
      {"x_toggle_scopes_palette", "Scopes", false},
  };
  // Reset belongs to no single palette, so it has no row in the table and is put into the expected
  // set by hand.
  std::set<std::string_view> expected = {"x_reset_palettes_menu"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    expected.insert(c.action);
    // Every row has to start from a hidden palette. A toggle on a visible one would hide it, and
    // the first check would fail.
    manager_->hidePalette(c.palette);
    ASSERT_TRUE(manager_->performMenuAction(c.action));
    EXPECT_TRUE(manager_->isPaletteVisible(c.palette));
    ASSERT_TRUE(manager_->performMenuAction(c.action));
    // After the second call a toggle has hidden its palette and a show has left it up, so the show
    // flag is itself the expected visibility.
    EXPECT_EQ(manager_->isPaletteVisible(c.palette), c.show);
    manager_->hidePalette(c.palette);
  }
  const std::span<const std::string_view> actions = WexoPaletteManager::menuActions();
  // The sets must be equal, so an action missing from the table fails just as a row the manager
  // does not list. A duplicate would vanish in the set; the count of 21 in the test before catches
  // that.
  EXPECT_EQ(std::set<std::string_view>(actions.begin(), actions.end()), expected);
  // The Window menu's other palette rows go through the menu builder, not
  // the manager's actions.
  EXPECT_FALSE(manager_->performMenuAction("x_toggle_layers_palette"));
  EXPECT_FALSE(manager_->performMenuAction("x_toggle_symbols_palette"));
}

// The Window menu hands these to the document window, which binds their
// models before it toggles them; the rest go to the manager.
TEST_F(PaletteManager, document_windows_toggle_the_palettes_they_bind) {
  const std::set<std::string> bound = {"Channels", "Paths",     "History", "Layers", "Transform",
                                       "Links",    "Histogram", "Scopes",  "Levels", "HSL Curves"};
  for (const std::string& name : wexo_palette_names_with_self_managed()) {
    SCOPED_TRACE(name);
    // count gives 0 or 1, so each palette is checked both ways: those outside the set must answer
    // false.
    EXPECT_EQ(WexoDocManager::binds_palette(name), bound.count(name) == 1);
  }
  // Names are matched with their case.
  EXPECT_FALSE(WexoDocManager::binds_palette("layers"));
}

// Every registered palette shows its own view, never the placeholder.
TEST_F(PaletteManager, every_registered_palette_has_its_own_root_view) {
  for (const std::string& name : WexoPaletteManager::paletteNames()) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(has_palette_root(name));
    EXPECT_TRUE(WexoPaletteManager::hostsContent(name));
  }
  // Brushes shows why these are two questions: it makes its own window, so it has content but no
  // root view.
  EXPECT_FALSE(has_palette_root("Brushes"));
  EXPECT_TRUE(WexoPaletteManager::hostsContent("Brushes"));
}

// A palette is one catalogue row: every name the menu bar, the workspaces
// and the document windows' toggles use is a row, and each registered row
// names the view it shows (the self-managed windows make their own).
TEST_F(PaletteManager, every_palette_named_is_a_catalogue_row_that_names_its_view) {
  // Names from the workspaces and the menu bar go into one set, so a name used in several places
  // is checked once.
  std::set<std::string> named(workspace_palette_names().begin(), workspace_palette_names().end());
  for (const WexoMenuBarEntry& entry : menu_bar_entries(main_menu_model())) {
    // Menu entries that open no palette have an empty name, which has no catalogue row and would
    // fail below.
    if (!entry.item->palette.empty()) named.insert(entry.item->palette);
  }
  // Image > Adjust > HSL Curves toggles its palette from the document window.
  named.insert("HSL Curves");
  const std::size_t registered = wexo_palette_specs().size();
  for (const std::string& name : named) {
    SCOPED_TRACE(name);
    const std::optional<std::size_t> row = wexo_palette_row_index(name);
    ASSERT_TRUE(row) << "no catalogue row";
    // Registered rows come first in the catalogue and self-managed ones after them. With 30
    // registered rows, row 29 must have a root view and row 30 must not.
    EXPECT_EQ(has_palette_root(name), *row < registered);
  }
  // The same check in the other direction: each catalogue row has to be among the names collected
  // above, and a palette that a document window binds needs a view.
  for (const WexoPaletteSpec& spec : wexo_palette_specs_with_self_managed()) {
    SCOPED_TRACE(std::string(spec.name));
    EXPECT_TRUE(named.count(std::string(spec.name))) << "a row no workspace records";
    if (WexoDocManager::binds_palette(std::string(spec.name))) {
      EXPECT_TRUE(has_palette_root(spec.name)) << "a document window binds a palette without a view";
    }
  }
}

TEST_F(PaletteManager, return_in_the_reset_alert_cancels_and_only_ok_resets) {
  manager_->showPalette("Layers");
  auto answer = [](const char* button) {
    // The alert blocks its caller while it is open, so the answer is scheduled beforehand and the
    // timer fires inside the alert's own event loop.
    QTimer::singleShot(50, [button] {
      auto* alert = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_TRUE(alert);
      if (std::string(button) == "Return") {
        // Return presses the default button of a message box, so clicking that button has the same
        // effect as the key.
        alert->defaultButton()->click();
        return;
      }
      for (QAbstractButton* b : alert->buttons()) {
        if (b->text() == button) b->click();
      }
    });
  };
  manager_->showPalette("Info");
  // The QPointer turns null when the reset deletes the panel. A plain pointer could not show that,
  // as a new panel might get the same address.
  QPointer<WexoPalettePanel> layers = manager_->panel("Layers");
  defaults_->set(palette_user_placed_key("Layers"), true);
  answer("Return");
  manager_->confirmResetAllPalettes(nullptr);
  EXPECT_EQ(manager_->panel("Layers"), layers.data());
  answer("OK");
  manager_->confirmResetAllPalettes(nullptr);
  settle();
  // A new Layers window at its default place; Info stays closed.
  EXPECT_FALSE(layers);
  ASSERT_TRUE(manager_->panel("Layers"));
  EXPECT_TRUE(manager_->panel("Layers")->isVisible());
  EXPECT_FALSE(manager_->panel("Info"));
  EXPECT_FALSE(defaults_->contains(palette_visible_key("Info")));
  EXPECT_FALSE(defaults_->contains(palette_user_placed_key("Layers")));
}

TEST_F(PaletteManager, a_saved_frame_is_restored_and_one_off_screen_is_forgotten) {
  defaults_->set(palette_frame_key("Info"), rect_string({50, 60, 220, 200}));
  defaults_->set(palette_frame_key("Colors"), rect_string({5000, 5000, 220, 200}));
  defaults_->set(palette_user_placed_key("Colors"), true);
  defaults_->set(palette_frame_key("Stroke"), "{{1, 2}, {5, 300}}");
  EXPECT_EQ(window_frame(manager_->ensurePanel("Info")).origin(), (skiabridge::WexoPoint{50, 60}));
  manager_->ensurePanel("Colors");
  // The mark goes together with the off-screen frame. Kept alone, it would claim a place by the
  // user that is no longer in use.
  EXPECT_FALSE(defaults_->contains(palette_user_placed_key("Colors")));
  manager_->ensurePanel("Stroke");
  // Making the panel must not rewrite the stored text, so the same string has to be there
  // afterwards.
  EXPECT_EQ(defaults_->get_string(palette_frame_key("Stroke"), ""), "{{1, 2}, {5, 300}}");
}

TEST_F(PaletteManager, keep_on_screen_saves_a_pulled_frame_but_not_a_pinned_one) {
  WexoPalettePanel* panel = manager_->ensurePanel("Info");
  const WexoRect visible = wexo_screens().front().visible;
  // The left edge starts 4 outside the visible area and ends 8 inside it, so with the area at 0
  // the panel moves from -4 to 8.
  set_window_frame(panel, {visible.minX() - 4, visible.minY() + 100, 200, 200});
  manager_->keepOnScreen(panel, nullptr);
  EXPECT_EQ(window_frame(panel).x, visible.minX() + 8);
  EXPECT_EQ(rect_from_string(defaults_->get_string(palette_frame_key("Info"), "")).x, visible.minX() + 8);
  // Removes what the first call saved, so the last check sees only what the second call does.
  defaults_->remove(palette_frame_key("Info"));
  // A maximum height would keep the panel from becoming taller than the screen, which the second
  // case needs.
  panel->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  // At 100 more than the visible height no position can show the whole panel, so its frame is not
  // one worth saving.
  set_window_frame(panel, {visible.minX() + 10, visible.minY(), 200, visible.height + 100});
  manager_->keepOnScreen(panel, nullptr);
  EXPECT_TRUE(panel->wexo_skip_next_frame_save);
  EXPECT_FALSE(defaults_->contains(palette_frame_key("Info")));
}

TEST_F(PaletteManager, ctrl_z_in_a_palette_undoes_the_document_unless_the_field_can) {
  Document* doc = open_document();
  int undos = 0;
  // Replaces what the canvas does on undo with a counter, so the test sees whether the key reached
  // the document without needing a step to undo.
  doc->doc_gui->document().main_skia_view()->canvas().onDocumentUndo = [&] { ++undos; };
  QLineEdit* field = edit_in_align(*manager_).second;
  auto ctrl_z = [&] {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier, "z");
    QApplication::sendEvent(field, &press);
  };
  // The field is still empty and has nothing to undo, so the key goes on to the document.
  ctrl_z();
  EXPECT_EQ(undos, 1);
  // insert puts the text on the field's own undo history. The next Ctrl+Z is used up there: the
  // text is empty again and the count stays at 1.
  field->insert("12");
  ctrl_z();
  EXPECT_EQ(undos, 1);
  EXPECT_EQ(field->text(), "");
}

TEST_F(PaletteManager, ctrl_z_in_a_palette_while_text_is_typed_takes_back_the_typing_not_the_step_before) {
  svgscene::TextEngine* fonts = skiabridge::wexo_shared_text_engine();
  if (!fonts || !fonts->ready()) GTEST_SKIP() << "no fonts to shape with";
  Document* doc = open_document();
  skiabridge::WexoSkiaView& canvas = doc->doc_gui->document().main_skia_view()->canvas();
  skiabridge::WexoSkiaModel model;
  ASSERT_TRUE(model.loadMasterSVG("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 200 100'>"
                                  "<g id='layer1'><title>Art</title><text id='t' x='20' y='50' font-family='Sans' "
                                  "font-size='20'>ab</text></g></svg>"));
  model.masterSeedUnmarkedNids();
  canvas.setMasterModel(&model);
  // Steps the model back and then tells the canvas that its scene changed, since the undo itself
  // works on the model alone.
  canvas.onDocumentUndo = [&] {
    model.undo();
    canvas.masterSceneMutated();
  };
  canvas.setActiveTool("text");
  skiabridge::TextTool* tool = canvas.toolAs<skiabridge::TextTool>();
  ASSERT_NE(tool, nullptr);
  skiabridge::TextEditSession& session = tool->session();
  // The session takes the node's number and not its SVG id, so the number is looked up. The text
  // sits two levels down: root, layer, text.
  std::uint64_t text = 0;
  for (const svgscene::Node& layer : model.masterScene()->svg_root()->children) {
    for (const svgscene::Node& child : layer.children) {
      if (child.type == svgscene::NodeType::element && child.attr("id") == "t") text = child.id;
    }
  }
  ASSERT_TRUE(session.begin(text, {0, 0}, false));
  // The caret goes behind the last character, after position 2 of "ab", so that the typing is
  // added at the end.
  session.setCaret(session.graphemeCount(), false);
  session.insertTyped("x");
  // Closes the burst, so "x" is a step of its own and the letters typed next do not join it.
  session.sealBurst();
  const std::int64_t cursor = model.undoCursor();
  // Left unsealed on purpose: "ef" is in the text but not yet a step of its own when Ctrl+Z
  // arrives.
  session.insertTyped("ef");
  QLineEdit* field = edit_in_align(*manager_).second;
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier, "z");
  QApplication::sendEvent(field, &press);
  settle();
  EXPECT_EQ(model.undoCursor(), cursor) << "the typing became its step and only that step was undone";
  // The text was "abxef" before the key. Undoing the earlier step as well, or instead, would not
  // leave "abx".
  EXPECT_EQ(session.content(), "abx");
  // Leaves the text tool while the model is still there, then takes the model off the canvas. The
  // model is a local of this test and must not be reachable from the canvas once it is gone.
  canvas.setActiveTool("select");
  canvas.setMasterModel(nullptr);
}

}  // namespace

}  // namespace brenlow
