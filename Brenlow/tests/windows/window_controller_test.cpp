// The window controller: its state, titles, the menu rows it enables, the
// boot window, Undo and Redo titles, the selection refresh with its
// availability flags, view preferences and the auxiliary dialog slot. Time
// is the test clock's.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <lcms2.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/doc-manager/WexoDocWindowController.h"
#include "Brenlow/WexoMenuBuilder.h"
#include "Brenlow/dialogs/WexoFloatingDialog.h"
#include "Brenlow/models/ai/WexoAIConsoleVM.h"
#include "Brenlow/models/window-controller/WexoBootWindow.h"
#include "Brenlow/models/window-controller/WexoMenuAvailability.h"
#include "Brenlow/palettes/WexoPaletteManager.h"
#include "Brenlow/tests/qt_test_app.h"
#include "Brenlow/doc-manager/WexoSelectionRefresh.h"
#include "Brenlow/doc-manager/WexoUndoPosition.h"
#include "Brenlow/doc-manager/undo_menu_titles.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "packages/utilities/settings/CRPrefUIObj.h"
#include "SkiaBridge/widget/WexoSkiaViewWidget.h"
#include "platform/main_queue.h"
#include "platform/timer.h"
#include "platform/user_defaults.h"
#include "testing/temp_dir.h"

namespace brenlow {

namespace {

using namespace std::chrono_literals;
using skiabridge::WexoSkiaViewWidget;

// An engine that counts what it is asked; its colour sync describes the
// selection again, as the native engine does.
class CountingEngine : public WexoSelectionQueries {
 public:
  // Runs inside sync_selection_color, so a test can report a selection while a refresh is still
  // under way. When empty, the sync is only counted.
  std::function<void()> on_sync;
  int syncs = 0;
  int outline_queries = 0;
  int undo_name_queries = 0;
  // The answer can_outline_stroke gives. A test changes it between two selections to see which one
  // the flag was computed from.
  bool outline = true;

  bool sync_selection_color() override {
    ++syncs;
    if (on_sync) on_sync();
    return true;
  }
  bool can_outline_stroke(bool* out) override {
    ++outline_queries;
    *out = outline;
    return true;
  }
  // The overrides that answer write the out-parameter and return true; those returning false leave
  // it unwritten, so a caller must not read it then.
  bool can_reset_bounding_box(bool*) override { return false; }
  bool pathfinder_operands(WexoPathfinderOperands* out) override {
    *out = {2, 2, true};
    return true;
  }
  bool clip_caps(WexoMakeReleaseCaps*) override { return false; }
  bool blend_caps(WexoBlendCaps*) override { return false; }
  bool blend_colors_caps(WexoBlendColorsCaps*) override { return false; }
  bool crop_marks_caps(WexoMakeReleaseCaps* out) override {
    *out = {true, false};
    return true;
  }
  bool can_expand_appearance(bool* out) override {
    *out = true;
    return true;
  }
  bool can_flatten_transparency(bool* out) override {
    *out = true;
    return true;
  }
  bool mesh_seed_fill(std::string*) override { return false; }
  bool mosaic_target(std::optional<WexoSize>*) override { return false; }
  bool selection_is_area_text(bool*) override { return false; }
  bool selection_is_text_on_path(bool*) override { return false; }
  // The title carries the number of the query that produced it, so "Step 1" proves it came from
  // the first one. The empty redo name must end up as the bare word "Redo".
  bool undo_names(std::string* undo, std::string* redo) override {
    ++undo_name_queries;
    *undo = "Step " + std::to_string(undo_name_queries);
    redo->clear();
    return true;
  }
};

// A text that does not parse fails the test but still yields an empty panel, so the caller runs on
// instead of reading an empty optional.
SVGSelectedPanel selection(const char* json) {
  std::optional<SVGSelectedPanel> panel = SVGSelectedPanel::from_json_text(json);
  EXPECT_TRUE(panel) << json;
  return panel.value_or(SVGSelectedPanel{});
}

class WindowController : public ::testing::Test {
 protected:
  // The queue is drained first so that tasks left by an earlier test do not run into this one. The
  // clock is made before the controller and is destroyed after it, so it is there for the
  // controller's whole life.
  void SetUp() override {
    ensure_qt_test_application();
    platform::drain_main_queue();
    clock_ = std::make_unique<platform::ManualTimerClock>();
    controller_ = std::make_shared<WexoDocManager>();
    controller_->view().set_look_folders({dir_.path(), dir_ / "system"});
    controller_->view().set_settings_source([] {
      utilities::CRSettings settings;
      settings.lut_preview = false;
      return settings;
    });
    engine_ = std::make_shared<CountingEngine>();
  }

  // The controller goes first, then the queue is drained while the clock still stands, so whatever
  // its destruction queued runs here and not in the next test.
  void TearDown() override {
    controller_.reset();
    platform::drain_main_queue();
    clock_.reset();
  }

  // Moves the test clock on and runs what the timers queued.
  void advance(std::chrono::milliseconds duration) {
    clock_->advance(duration);
    platform::drain_main_queue();
  }

  // Mode 1 gives the document that titles call Gray/8, mode 3 an RGB one. The assertion leaves
  // only this helper: after a failure the calling test still goes on, with the error text already
  // reported.
  void make_raster_document(int mode) {
    std::string error;
    ASSERT_TRUE(controller_->raster().ensure_divuz_model().files().newDocumentWithWidth(10, 10, 72, mode, 0, 0, &error))
        << error;
  }

  korvi::testing::TempDir dir_;
  std::unique_ptr<platform::ManualTimerClock> clock_;
  std::shared_ptr<WexoDocManager> controller_;
  std::shared_ptr<CountingEngine> engine_;
};

TEST_F(WindowController, a_new_controller_starts_with_nothing_made_and_nothing_known) {
  WexoDocManager& c = *controller_;
  EXPECT_EQ(c.palettes().current_tool(), wexo_tool::tool_selection);
  EXPECT_EQ(c.view().current_zoom(), 100);
  EXPECT_EQ(c.document().engine_master(), utilities::WexoRenderMaster::skia);
  EXPECT_EQ(c.document().document_color_mode(), WexoColorMode::cmyk);
  EXPECT_EQ(c.document().pending_pdf().page, 1);
  EXPECT_EQ(c.tools().selection_refresh().availability().blend_selected_steps, -1);
  EXPECT_FALSE(c.tools().selection_refresh().availability().create_gradient_mesh_available());
  EXPECT_FALSE(c.tools().selection_refresh().availability().object_mosaic_available());
  EXPECT_FALSE(c.raster().divuz_model()) << "the raster model is made on first use";
  EXPECT_FALSE(c.document().undo_position().bootWindow().settling());
  EXPECT_FALSE(c.document().undo_position().bootWindow().ended());
  c.dialogs().present_error("nothing shows without a window");
  // Releasing must be repeatable: the second call meets a controller that has already been
  // released, and TearDown then drops it.
  c.release_controller();
  c.release_controller();
}

TEST_F(WindowController, raster_titles_name_zoom_layer_mode_and_profile) {
  EXPECT_EQ(controller_->view().document_title_detail("v.svg", 150, false), "v.svg @ 150% (CMYK/Preview) — GPU");
  controller_->view().set_settings_source([] { return utilities::CRSettings{}; });
  EXPECT_EQ(controller_->view().document_title_detail("v.svg", 150, false), "v.svg @ 150% (CMYK/Preview) — GPU")
      << "an absent lut_preview counts as off: no film look ships";
  make_raster_document(1);
  // A raster title takes the layer name, mode and profile from the raster document instead of the
  // vector wording. The zoom keeps at most one decimal here: 33.333 becomes 33.3, while 150 above
  // is written without any.
  EXPECT_EQ(controller_->view().document_title_detail("a.png", 33.333, false),
            "a.png @ 33.3% (Background, Gray/8, Untagged Gray)");
  controller_->view().set_current_zoom(200);
  // Active layer 0 names no layer, so a dash takes its place. The title asked for with zoom 0
  // shows the view's current zoom, 200, not the number passed.
  controller_->raster().divuz_model()->divuzDocument()->active_layer = 0;
  EXPECT_EQ(controller_->view().document_title_detail("b", 0, true), "b @ 200% (—, Gray/8, Untagged Gray)");

  make_raster_document(3);
  cmsHPROFILE srgb = cmsCreate_sRGBProfile();
  cmsUInt32Number size = 0;
  // Little CMS is asked twice: with a null buffer it only reports the size needed, and the second
  // call fills a buffer of that size. The handle can be closed afterwards because the bytes are a
  // copy.
  ASSERT_TRUE(cmsSaveProfileToMem(srgb, nullptr, &size));
  std::vector<std::uint8_t> bytes(size);
  ASSERT_TRUE(cmsSaveProfileToMem(srgb, bytes.data(), &size));
  cmsCloseProfile(srgb);
  EXPECT_EQ(controller_->title_profile_label(), "Untagged RGB");
  controller_->raster().divuz_model()->divuzDocument()->icc_profile = bytes;
  // Little CMS's sRGB has the shipped sRGB profile's fingerprint: it is named by that profile.
  EXPECT_EQ(controller_->title_profile_label(), "sRGB IEC61966-2.1") << "the shipped profile's name";
  // With a custom proof profile, its file name without the folder follows the document's own
  // profile name, so /looks/press.icc shows as press.icc.
  controller_->view().set_proof_storage(WexoProofState{WexoLUTPreset::custom, true, "/looks/press.icc"});
  EXPECT_EQ(controller_->title_profile_label(), "sRGB IEC61966-2.1 · press.icc");
}

TEST_F(WindowController, close_is_enabled_only_in_document_windows) {
  Document document;
  WexoDocWindowController window(&document);
  QMainWindow other;
  // The answer depends on the window passed in. Closing needs a document window, opening a
  // document also works from a plain one, and quitting needs no window at all.
  EXPECT_TRUE(WexoMenuBuilder::validate(WexoMenuCommand::close_window, &window));
  EXPECT_FALSE(WexoMenuBuilder::validate(WexoMenuCommand::close_window, &other));
  EXPECT_TRUE(WexoMenuBuilder::validate(WexoMenuCommand::open_document, &other));
  EXPECT_TRUE(WexoMenuBuilder::validate(WexoMenuCommand::quit, nullptr));
  EXPECT_FALSE(WexoMenuBuilder::validate(WexoMenuCommand::undo, &window)) << "nothing to undo yet";
  EXPECT_FALSE(WexoMenuBuilder::validate(WexoMenuCommand::redo, &other));
  // The window was given a pointer to a document on this stack, so the tie is cut before either of
  // them is destroyed.
  window.detachDocument();
}

TEST_F(WindowController, ten_undo_positions_50_ms_apart_retitle_undo_and_redo_once) {
  controller_->vector().set_current_skia_engine(engine_);
  // Positions are reported at 0, 50 and so on up to 450 ms, and the loop ends at 500 ms. No name
  // query may have run by then, and exactly one by 700 ms, so the ten reports share a single
  // retitling.
  for (int position = 1; position <= 10; ++position) {
    controller_->note_undo_stack_pointer(position);
    advance(50ms);
  }
  EXPECT_EQ(engine_->undo_name_queries, 0) << "still inside the burst";
  advance(200ms);
  EXPECT_EQ(engine_->undo_name_queries, 1);
  EXPECT_EQ(undo_title(), "Undo Step 1");
  EXPECT_EQ(redo_title(), "Redo");
  // The panel gets the last position reported, 10, although the titles were asked for only once.
  EXPECT_EQ(controller_->palettes().svg_bottom_panel_sui_vm()->svg_undo_stack(), 10);
  advance(2s);
  EXPECT_EQ(engine_->undo_name_queries, 1) << "an idle window retitles nothing";
}

TEST_F(WindowController, the_edit_menu_shows_the_raster_historys_step_labels) {
  WexoMenuBuilder builder;
  builder.build_main_menu();
  QMainWindow window;
  builder.install_menu_bar(&window);
  QAction* undo = nullptr;
  for (QAction* top : window.menuBar()->actions()) {
    // Undo is found by its place, the first row of the Edit menu. For an empty menu value(0) gives
    // null, which the assertion below catches before the pointer is used.
    if (top->menu() && top->text() == "Edit") undo = top->menu()->actions().value(0);
  }
  ASSERT_TRUE(undo);
  make_raster_document(3);
  controller_->document().undo_position().setTitles("Levels & Curves", "");
  EXPECT_EQ(undo->text(), "Undo Levels && Curves") << "an ampersand is no mnemonic";
  // The new raster document has no step to undo, so taking the titles from its model replaces the
  // label set by hand with the bare word.
  controller_->document().undo_position().setTitlesFromDivuz(*controller_->raster().divuz_model());
  EXPECT_EQ(undo->text(), "Undo");
  // The titles are not held by this controller alone, so they are put back for the tests that run
  // after this one.
  WexoUndoPosition::resetMenuTitles();
}

TEST_F(WindowController, loading_never_marks_the_document_edited_and_a_later_rise_does) {
  Document document;
  std::shared_ptr<WexoDocManager> controller = document.doc_gui;
  controller->view().set_settings_source([] { return utilities::CRSettings{}; });
  controller->document().boot().editor_ready = true;
  // Loading and seeding report positions before the settling starts.
  for (std::int64_t position : {0, 3, 5, 4}) controller->note_undo_stack_pointer(position);
  // The baseline is the highest position seen, not the last: 0, 3, 5, 4 gives 5. Otherwise the
  // next report of 5 would count as a rise from 4 and mark a freshly loaded document as edited.
  EXPECT_EQ(controller->document().undo_position().bootWindow().undo_baseline(), 5);
  controller->document().undo_position().beginBootWindowSettling();
  controller->note_undo_stack_pointer(5);
  platform::drain_main_queue();
  EXPECT_FALSE(document.isDocumentEdited());
  // 6 is above the baseline of 5, so it both ends the boot window and marks the document. The
  // queue is drained before each check so that a mark still waiting there would show.
  controller->note_undo_stack_pointer(6);
  platform::drain_main_queue();
  EXPECT_TRUE(controller->document().undo_position().bootWindow().ended());
  EXPECT_TRUE(document.isDocumentEdited()) << "a rise while settling is an edit";

  Document quiet;
  quiet.doc_gui->document().undo_position().beginBootWindowSettling();
  // The quiet period is 2000 ms from the start of settling: at 1999 ms the boot window is still
  // open, and one more millisecond closes it without marking an edit. Settling cannot be started
  // again afterwards.
  advance(1999ms);
  EXPECT_TRUE(quiet.boot_dirty_window);
  advance(1ms);
  EXPECT_FALSE(quiet.boot_dirty_window) << "the quiet period ends the boot window";
  EXPECT_FALSE(quiet.isDocumentEdited());
  quiet.doc_gui->document().undo_position().beginBootWindowSettling();
  EXPECT_FALSE(quiet.doc_gui->document().undo_position().bootWindow().settling()) << "ended is final";
}

TEST_F(WindowController, a_selection_that_the_colour_sync_reports_again_is_computed_once) {
  controller_->vector().set_current_skia_engine(engine_);
  const SVGSelectedPanel panel = selection(R"({"has_selection":true,"tagName":"rect"})");
  // The callback holds the controller weakly because engine_ outlives TearDown's reset of
  // controller_. A shared pointer stored in the engine would keep the controller alive past that
  // point.
  std::weak_ptr<WexoDocManager> weak = controller_;
  engine_->on_sync = [weak, panel] {
    if (auto self = weak.lock()) self->refresh_menu_availability(panel);
  };
  // The pass calls the colour sync, which reports the same panel from inside the pass. If that
  // report started another pass, the two would feed each other for the whole 2 seconds; one pass
  // and one sync show that it is dropped.
  controller_->refresh_menu_availability(panel);
  advance(2s);
  EXPECT_EQ(controller_->tools().selection_refresh().passes(), 1u) << "an idle window with a selection does no work";
  EXPECT_EQ(engine_->syncs, 1);
  EXPECT_TRUE(controller_->tools().selection_refresh().availability().outline_stroke_available);

  // A new undo position makes an equal panel count as new, since an edit can change the engine's
  // answers while the selection reads the same. The sync reports the panel again here too, yet the
  // total stops at 2.
  controller_->note_undo_stack_pointer(1);
  controller_->refresh_menu_availability(panel);
  advance(2s);
  EXPECT_EQ(controller_->tools().selection_refresh().passes(), 2u) << "an edit of the same selection asks again";
}

TEST_F(WindowController, of_two_selections_50_ms_apart_only_the_second_is_computed) {
  controller_->vector().set_current_skia_engine(engine_);
  controller_->refresh_menu_availability(selection(R"({"has_selection":true,"tagName":"rect"})"));
  advance(50ms);
  engine_->outline = false;
  controller_->refresh_menu_availability(selection(R"({"has_selection":true,"tagName":"path"})"));
  // The wait is 100 ms and starts over with each selection: the first comes at 0 ms and the second
  // at 50 ms, so nothing is asked at 149 ms and one query runs at 150 ms. The false answer set in
  // between shows up in the flag.
  advance(99ms);
  EXPECT_EQ(engine_->outline_queries, 0);
  advance(1ms);
  EXPECT_EQ(engine_->outline_queries, 1);
  EXPECT_FALSE(controller_->tools().selection_refresh().availability().outline_stroke_available);
}

TEST_F(WindowController, a_refresh_without_a_selection_resets_the_flags_and_the_paints_but_not_the_hex) {
  controller_->vector().set_current_skia_engine(engine_);
  SVGInfoPanelVM& info = *controller_->palettes().svg_info_panel_sui_vm();
  // A mixed fill is written as the word "mixed" and has no paint. Of the three elements with ids
  // "a", "" and "b", the empty id is dropped, so the Layers selection holds two.
  controller_->refresh_menu_availability(selection(
      R"({"has_selection":true,"fill_mixed":true,"multiselected":2,
          "svgMultiElements":[{"attributes":{"id":"a"}},{"attributes":{"id":""}},{"attributes":{"id":"b"}}]})"));
  EXPECT_EQ(info.fillHex(), "mixed");
  EXPECT_FALSE(info.fillPaint());
  EXPECT_EQ(controller_->palettes().svg_layers_vm()->selected_ids(), (std::set<std::string>{"a", "b"}));
  advance(100ms);
  EXPECT_TRUE(controller_->tools().selection_refresh().availability().expand_appearance_available);
  EXPECT_TRUE(controller_->tools().selection_refresh().availability().pathfinder_operand_expanded);

  // A paint is put in by hand so that the reset below has something to clear.
  info.fillPaint.set(WexoPaintPreview{});
  // Without a selection there is no delay: the flags, the paint and the Layers selection are
  // cleared before the call returns, while the hex text stays as it was.
  controller_->refresh_menu_availability(std::nullopt);
  EXPECT_EQ(info.fillHex(), "mixed");
  EXPECT_FALSE(info.fillPaint());
  EXPECT_TRUE(controller_->palettes().svg_layers_vm()->selected_ids().empty());
  EXPECT_FALSE(controller_->tools().selection_refresh().availability().expand_appearance_available);
  EXPECT_FALSE(controller_->tools().selection_refresh().availability().flatten_transparency_available);
  EXPECT_FALSE(controller_->tools().selection_refresh().availability().pathfinder_operand_expanded);
  EXPECT_FALSE(controller_->tools().selection_refresh().availability().crop_marks_make_available);
  // Crop marks do not depend on a selection, so the engine is asked about them again from the main
  // queue. The flag is therefore false right after the call and true once the queue has run,
  // without moving the clock.
  platform::drain_main_queue();
  EXPECT_TRUE(controller_->tools().selection_refresh().availability().crop_marks_make_available)
      << "crop marks are asked again";

  // The id is taken from svg_element here, and it reaches the Layers selection even though
  // has_selection is false. The one pass counted below is still that of the first selection;
  // neither the reset nor this panel adds to it.
  controller_->refresh_menu_availability(selection(R"({"has_selection":false,"multiselected":1,
      "svg_element":{"attributes":{"id":"c"}}})"));
  EXPECT_EQ(controller_->palettes().svg_layers_vm()->selected_ids(), (std::set<std::string>{"c"}));
  advance(1s);
  EXPECT_EQ(controller_->tools().selection_refresh().passes(), 1u)
      << "a Layers selection without has_selection asks nothing";
}

TEST_F(WindowController, paint_texts_reach_the_info_panel_of_a_vector_window_only) {
  SVGInfoPanelVM& info = *controller_->palettes().svg_info_panel_sui_vm();
  info.fillPaint.set(WexoPaintPreview{});
  // A text of the form url(#g1) refers to a gradient, so the hex field takes it without dropping
  // the paint already set.
  controller_->tools().set_selection_paint(std::string("url(#g1)"), std::string("#00ff00"));
  EXPECT_EQ(info.fillHex(), "url(#g1)");
  EXPECT_TRUE(info.fillPaint()) << "a gradient keeps its paint";
  EXPECT_EQ(info.strokeHex(), "#00ff00");
  // An empty text counts as nothing to show, so the earlier fill text stays.
  controller_->tools().set_selection_paint(std::string(""), std::nullopt);
  EXPECT_EQ(info.fillHex(), "url(#g1)");
  // From here on the window holds a raster document and the same call no longer reaches the info
  // panel, so the text from the vector part of the test remains.
  make_raster_document(3);
  controller_->tools().set_selection_paint(std::string("#123456"), std::nullopt);
  EXPECT_EQ(info.fillHex(), "url(#g1)");
}

TEST_F(WindowController, tools_set_direct_selection_by_kind) {
  // The steps run on one controller, so the flag carries over. Hand follows direct select and must
  // leave it on, while Scale and Rect must turn it off; the second direct select turns it on again
  // so that Rect has something to clear.
  struct Step {
    wexo_tool tool;
    bool direct;
  } steps[] = {{wexo_tool::tool_direct_select, true}, {wexo_tool::tool_hand, true}, {wexo_tool::tool_scale, false},
               {wexo_tool::tool_direct_select, true}, {wexo_tool::tool_rect, false}};
  for (const Step& step : steps) {
    controller_->tools().select_tool(step.tool);
    EXPECT_EQ(controller_->tools().is_direct_select(), step.direct) << wexo_tool_raw_value(step.tool);
    EXPECT_EQ(controller_->palettes().current_tool(), step.tool);
  }
  // The tool is Rect before these calls, so ending on the selection tool shows that the unknown
  // mode was acted on and not ignored. The result is read only after the main queue has run.
  controller_->apply_page_tool_mode("textedit");
  controller_->apply_page_tool_mode("no such mode");
  platform::drain_main_queue();
  EXPECT_EQ(controller_->palettes().current_tool(), wexo_tool::tool_selection)
      << "an unknown page mode is the selection tool";
}

TEST_F(WindowController, the_base_name_drops_the_last_extension) {
  Document document;
  EXPECT_EQ(document.doc_gui->document().document_base_name(), "Untitled");
  // Only the part after the last dot goes, so holiday.tar.gz keeps its .tar. A name without a dot
  // is returned whole, and a document without a file is "Untitled".
  document.setFileURL("/photos/holiday.tar.gz");
  EXPECT_EQ(document.doc_gui->document().document_base_name(), "holiday.tar");
  document.setFileURL("/photos/README");
  EXPECT_EQ(document.doc_gui->document().document_base_name(), "README");
}

TEST_F(WindowController, view_preferences_reach_the_canvas) {
  WexoSkiaViewWidget canvas;
  controller_->document().set_main_skia_view(&canvas);
  platform::UserDefaults& defaults = platform::UserDefaults::shared();
  defaults.set("wexo_show_grid", true);
  // 250 is over the limit for subdivisions and must arrive at the canvas as 100.
  defaults.set("wexo_grid_subdiv_x", 250);
  defaults.set("wexo_snap_grid", true);
  controller_->view().set_wireframe(true);
  controller_->view().apply_view_preferences();
  controller_->view().apply_snap_preferences();
  EXPECT_TRUE(canvas.canvas().options().values().grid_visible);
  EXPECT_EQ(canvas.canvas().options().values().grid.subdiv_x, 100);
  EXPECT_TRUE(canvas.canvas().options().values().wireframe);
  EXPECT_TRUE(canvas.canvas().snapConfig().enabled);
  // The defaults are shared by the whole process, so the keys are removed again. Their absence
  // also serves the next steps: whatever rereads the preferences now finds grid and snapping off.
  for (const char* key : {"wexo_show_grid", "wexo_grid_subdiv_x", "wexo_snap_grid"}) defaults.remove(key);
  controller_->page_svg_string_saved("<svg/>");
  EXPECT_TRUE(canvas.canvas().options().values().grid_visible) << "before the editor has loaded, nothing changes";
  // Saving the page rereads the preferences only once this flag is set. The first save left the
  // grid on although its key was gone; the second one turns grid and snapping off.
  controller_->document().boot().editor_data_loaded = true;
  controller_->page_svg_string_saved("<svg/>");
  EXPECT_FALSE(canvas.canvas().options().values().grid_visible);
  EXPECT_FALSE(canvas.canvas().snapConfig().enabled);
}

TEST_F(WindowController, panning_keeps_the_scroll_position_inside_the_content) {
  WexoSkiaViewWidget canvas;
  controller_->document().set_main_skia_view(&canvas);
  EXPECT_FALSE(controller_->canvas_page_frame()) << "no document: no page frame";
  // Content of 800 by 300 in a view of 400 by 300 can scroll from 0 to 800 - 400 = 400 across and
  // not at all down. The pan is the negated scroll position: 900 stops at -400, -20 stops at 0,
  // and a y of 50 stays 0.
  const WexoDocManager::PageFrame frame{0, 0, 800, 300, 400, 300};
  struct Case {
    double x, y, pan_x, pan_y;
  } cases[] = {{100, 50, -100, 0}, {900, 0, -400, 0}, {-20, -20, 0, 0}};
  for (const Case& c : cases) {
    // The canvas is put back before each case; otherwise the deltas would add up from one case to
    // the next.
    canvas.canvas().setZoom(1, {0, 0});
    controller_->pan_by_view_delta(frame, c.x, c.y);
    EXPECT_EQ(canvas.canvas().pan().x, c.pan_x) << c.x;
    EXPECT_EQ(canvas.canvas().pan().y, c.pan_y) << "content no taller than the view keeps y at 0";
  }
}

TEST_F(WindowController, a_changed_settings_record_reaches_a_booted_windows_canvas) {
  Document document;
  WexoSkiaViewWidget canvas;
  document.doc_gui->boot_native_document(&canvas);
  utilities::CRPrefUIObj& prefs = utilities::CRPrefUIObj::shared();
  // The settings record is shared by the process, so it is kept for restoring. Pixel preview is
  // flipped rather than set, which makes the record differ whatever was stored.
  const utilities::CRSettings saved = prefs.settings();
  utilities::CRSettings next = saved;
  next.pixel_preview = !saved.pixel_preview;
  next.realtime_zoom = false;
  prefs.set_settings(next);
  platform::drain_main_queue();
  EXPECT_EQ(canvas.canvas().options().values().pixel_preview, next.pixel_preview);
  EXPECT_FALSE(canvas.canvas().options().values().realtime_zoom);
  // The release comes before the old record is put back, so that change must no longer reach this
  // canvas.
  document.doc_gui->release_controller();
  prefs.set_settings(saved);
  platform::drain_main_queue();
  EXPECT_FALSE(canvas.canvas().options().values().realtime_zoom) << "a released window no longer follows";
}

TEST_F(WindowController, one_auxiliary_dialog_per_window_and_its_close_ends_the_processing_state) {
  QMainWindow window;
  controller_->document().set_current_vc(&window);
  controller_->dialogs().present_aux_dialog(new QLabel("first"), "Move");
  std::shared_ptr<WexoFloatingDialog> first = controller_->dialogs().aux_dialog();
  ASSERT_TRUE(first);
  // A QPointer turns null when its object is deleted. It shows that the dialog slot takes
  // ownership of the content even when it refuses to show it, so the caller must not use or delete
  // the label afterwards.
  QPointer<QLabel> second = new QLabel("second");
  controller_->dialogs().present_aux_dialog(second, "Transform");
  EXPECT_EQ(controller_->dialogs().aux_dialog(), first) << "the open one is raised instead";
  EXPECT_TRUE(second.isNull());
  controller_->dialogs().previews().divuz_is_processing = true;
  bool followed = false;
  // This one call empties the slot, ends the processing state and runs the follow-up passed in.
  // The test still holds the first dialog, so it can be closed after the slot has let go of it.
  controller_->dialogs().aux_dialog_did_close([&] { followed = true; });
  EXPECT_FALSE(controller_->dialogs().aux_dialog());
  EXPECT_FALSE(controller_->dialogs().previews().divuz_is_processing);
  EXPECT_TRUE(followed);
  first->close();
  controller_->dialogs().present_aux_dialog(new QLabel("third"), "Offset Path");
  EXPECT_TRUE(controller_->dialogs().aux_dialog());
  controller_->dialogs().close_aux_dialog();
  EXPECT_FALSE(controller_->dialogs().aux_dialog()) << "the close handler empties the slot";
}

TEST_F(WindowController, releasing_the_last_window_resets_undo_and_redo) {
  // A window another test of this process left in front would keep the titles.
  if (WexoPaletteManager* manager = WexoPaletteManager::existing()) manager->setActiveDoc(nullptr);
  // These titles stand in for what a window left behind; with no active document remaining, the
  // release must return both to the bare words.
  set_undo_titles("Undo Brush", "Redo Fill");
  controller_->release_controller();
  EXPECT_EQ(undo_title(), "Undo");
  EXPECT_EQ(redo_title(), "Redo");
}

}  // namespace

}  // namespace brenlow

namespace brenlow {

namespace {

// The window's AI console: made once, keeping the transcript of the
// document's file (none while unsaved), and told of the window's vector
// engine and of its raster model only while that holds a document.
TEST_F(WindowController, the_ai_console_follows_the_document_file_and_the_window_it_belongs_to) {
  const char* old = std::getenv("XDG_DATA_HOME");
  // The value is copied because the pointer from getenv may no longer be valid after the setenv
  // below.
  const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
  setenv("XDG_DATA_HOME", (dir_ / "data").c_str(), 1);

  std::shared_ptr<ai::WexoAIConsoleVM> console = controller_->document().ai_console_vm();
  EXPECT_EQ(controller_->document().ai_console_vm(), console);
  EXPECT_EQ(console->transcript_url(), std::nullopt);

  Document document;
  // Having a document is not enough: the transcript path stays empty until that document has a
  // file. Setting the file then gives the existing console a path, without a new console being
  // made.
  controller_->document().set_xdoc(&document);
  EXPECT_EQ(console->transcript_url(), std::nullopt);
  document.setFileURL(dir_ / "poster.svg");
  const std::optional<std::filesystem::path> url = console->transcript_url();
  ASSERT_TRUE(url);
  EXPECT_EQ(url->filename(), ai::WexoAIConsoleVM::transcript_file_name(dir_ / "poster.svg"));
  EXPECT_EQ(url->parent_path(), dir_ / "data" / "Korvi" / "aichats");

  EXPECT_EQ(controller_->document().ai_console_window().engine, nullptr);
  // A raster model made without a document is not reported to the console. Only once the model
  // holds one does the window's divuz field carry it.
  controller_->raster().ensure_divuz_model();
  EXPECT_EQ(controller_->document().ai_console_window().divuz, nullptr);
  make_raster_document(3);
  const ai::WexoAIConsoleWindow raster = controller_->document().ai_console_window();
  EXPECT_EQ(raster.divuz, controller_->raster().divuz_model());
  // A raster window also has an engine to hand out, but one without any SVG text, so a caller must
  // test the text and not just the pointer.
  ASSERT_NE(raster.engine, nullptr);
  EXPECT_EQ(raster.engine->document_svg(), std::nullopt);
  controller_->vector().native_engine();
  EXPECT_NE(controller_->document().ai_console_window().engine, nullptr);

  // The document is local to this test and dies before the fixture's controller, so the
  // controller's pointer to it is cleared first.
  controller_->document().set_xdoc(nullptr);
  // A variable that was unset is removed again rather than set to an empty text, since those are
  // two different states of the environment.
  if (saved) {
    setenv("XDG_DATA_HOME", saved->c_str(), 1);
  } else {
    unsetenv("XDG_DATA_HOME");
  }
}

}  // namespace

}  // namespace brenlow
