// The Object menu rows that ask first open their dialog, and OK runs the
// work as one undo step after the dialog has closed; Cancel and a window
// closed meanwhile run nothing; a command that changes nothing says so.
// The repeat and path point rows act at once.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Brenlow/AppDelegate.h"
#include "Brenlow/WexoMenuBuilder.h"
#include "Brenlow/dialogs/vector/WexoBlendOptionsDialogWidget.h"
#include "Brenlow/dialogs/vector/WexoCreateGradientMeshDialogWidget.h"
#include "Brenlow/dialogs/vector/WexoExpandDialogWidget.h"
#include "Brenlow/dialogs/vector/WexoFlattenTransparencyDialogWidget.h"
#include "Brenlow/dialogs/vector/WexoObjectMosaicDialogWidget.h"
#include "Brenlow/dialogs/vector/WexoRasterizeDialogWidget.h"
#include "Brenlow/dialogs/vector/WexoRoundCornersDialogWidget.h"
#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/doc-manager/WexoAutoRecovery.h"
#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/doc-manager/WexoDocWindowController.h"
#include "Brenlow/doc-manager/WexoQuitReview.h"
#include "Brenlow/doc-manager/WexoSelectionRefresh.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/models/menus/WexoMainMenuModel.h"
#include "Brenlow/models/window-controller/WexoLastFilter.h"
#include "Brenlow/tests/open_document.h"
#include "Brenlow/tests/qt_test_app.h"
#include "Brenlow/tests/vector_menu_rows_fixture.h"
#include "SkiaBridge/WexoSkiaExport.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "packages/utilities/settings/CRPrefUIObj.h"
#include "platform/atomic_file.h"
#include "platform/user_defaults.h"
#include "testing/temp_dir.h"
#include "vector-engine/scene/scene.h"

namespace brenlow {
namespace {

using namespace std::chrono_literals;

// Wraps the body in a 200 by 100 picture with a single layer. The tests hand SVG coordinates
// straight to pixel(), so at 72 dpi one unit has to come out as one pixel.
std::string page(const std::string& body) {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"200\" "
         "height=\"100\"><g id=\"L1\"><title>Layer 1</title>" +
         body + "</g></svg>";
}

// The squares cover 10 to 50 and 30 to 70 on both axes, so they overlap from 30 to 50, which gives
// the pathfinder rows something to cut. The triangle stands clear of both. Tests pick objects by
// their order here: 0 is the red square, 1 the blue one, 2 the triangle.
const std::string kShapes = page(
    "<rect id=\"a\" x=\"10\" y=\"10\" width=\"40\" height=\"40\" fill=\"#ff0000\"/>"
    "<rect id=\"b\" x=\"30\" y=\"30\" width=\"40\" height=\"40\" fill=\"#0000ff\"/>"
    "<path id=\"p\" d=\"M120 20 L180 20 L180 80 Z\" fill=\"#00ff00\"/>");
// Left half red, right half blue, 4 by 2 pixels drawn 80 by 40.
const std::string kImage = page(
    "<image id=\"i\" x=\"20\" y=\"20\" width=\"80\" height=\"40\" href=\"data:image/png;base64,"
    "iVBORw0KGgoAAAANSUhEUgAAAAQAAAACCAYAAAB/qH1jAAAAFElEQVR4nGP4z8DwH4Sh1H8GdAEABykP8fcOk50AAAAASUVORK5CYII=\"/>");

// Looks through every widget of the application, as the tests hold no handle to a dialog that a
// menu row opened. The pointers are borrowed, so list again after a dialog closes instead of
// keeping an old result.
template <typename Dialog>
std::vector<Dialog*> open_dialogs() {
  std::vector<Dialog*> found;
  // The visibility check leaves out a dialog that has closed but is not deleted yet. With QWidget
  // as the type, every visible widget matches.
  for (QWidget* w : QApplication::allWidgets())
    if (auto* d = dynamic_cast<Dialog*>(w); d && d->isVisible()) found.push_back(d);
  return found;
}

// Finds the button by its object name at any depth below the dialog. The ASSERT leaves only this
// helper when the button is missing; the calling test goes on with the failure recorded.
void press(QWidget* dialog, const char* button) {
  auto* b = dialog->findChild<QPushButton*>(button);
  ASSERT_NE(b, nullptr) << button;
  b->click();
}

// The straight RGBA pixel at (x, y) of the document drawn at 72 dpi.
std::uint32_t pixel(WexoSkiaEngine& engine, int x, int y) {
  // Both sizes start at 0 and are filled in by the export. A failed drawing, or a point beyond the
  // right or bottom edge, gives 0, the same value as transparent black.
  std::int32_t w = 0, h = 0;
  const auto rgba = skiabridge::WexoSkiaExport::rgbaForSVG(engine.js_get_svg_string_a().value_or(""), 72, &w, &h);
  if (!rgba || x >= w || y >= h) return 0;
  // Rows follow each other without padding, four bytes a pixel. In a picture 200 wide, (20, 20)
  // starts at byte (20 * 200 + 20) * 4 = 16080.
  const std::uint8_t* p = rgba->data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + x) * 4;
  // Red goes into the highest byte and alpha into the lowest, whatever the byte order of the
  // machine, so opaque red reads 0xFF0000FF and a mask of 0xFF leaves the alpha.
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// Runs menu rows against the document opened last. The helpers below read window_, master_ and
// engine_, which open() sets, so a test must open a document before it uses them.
class VectorObjectDialogRows : public VectorMenuRowsFixture {
 protected:
  // The defaults are shared by the whole process, so a blend count left behind would reach the
  // next test.
  void TearDown() override {
    VectorMenuRowsFixture::TearDown();
    platform::UserDefaults::shared().remove("wexo_blend_steps");
  }

  // Points the helpers at the new document; after a second open(), steps(), svg() and window_ no
  // longer mean the first. When opening fails the old pointers stay, which is why each test
  // asserts the result first.
  Document* open(const std::string& text) {
    Document* document = open_svg(text);
    if (document) {
      window_ = document->windowController();
      master_ = document->doc_gui->vector().skia_model().get();
      engine_ = &document->doc_gui->vector().native_engine();
    }
    return document;
  }

  bool enabled(const WexoMenuBarItem& item) { return WexoMenuBuilder::validate_item(item, window_); }
  // Does not ask enabled() first, so a test can also perform a row that is off. The short run of
  // the event loop lets a dialog appear or queued work finish before the next check.
  void perform(const WexoMenuBarItem& item) {
    builder_.perform_item(item, window_);
    run_events_for(30ms);
  }
  // The position in the undo history, not a count of commands: a command adds one and an undo
  // should take it back.
  std::int64_t steps() const { return master_->undoCursor(); }
  std::string svg() const { return engine_->js_get_svg_string_a().value_or(""); }

  // The pointers below are borrowed from the open document and must not be used once its window
  // has closed.
  WexoMenuBuilder builder_;
  QWidget* window_ = nullptr;
  skiabridge::WexoSkiaModel* master_ = nullptr;
  WexoSkiaEngine* engine_ = nullptr;
};

TEST_F(VectorObjectDialogRows, repeat_and_path_rows_act_at_once_as_one_step) {
  Document* document = open(kShapes);
  ASSERT_NE(document, nullptr);
  for (const char* action : {"x_transform_again", "x_transform_again_copy", "x_add_anchor_points", "x_subdivide_path",
                             "x_filter_round_corners", "x_rasterize", "x_expand"})
    EXPECT_FALSE(enabled(row(action))) << action << " without a selection";
  select(document, 1);
  EXPECT_FALSE(enabled(row("x_transform_again"))) << "nothing to repeat yet";
  ASSERT_TRUE(enabled(row("x_transform_again_copy")));
  // Gives Transform Again a move to repeat. The move is a step of its own and is never undone
  // here, so the loop below compares with a cursor read in each pass and not with fixed numbers.
  ASSERT_TRUE(engine_->moveSelectionRecorded(false, "Move", 5, 0));
  ASSERT_TRUE(enabled(row("x_transform_again")));

  // selected is how many objects to select and first the index of the first one, in document
  // order.
  struct Case {
    const char* action;
    const char* variant;
    std::size_t selected, first;
  };
  // The path point rows work on the triangle at index 2; the pathfinder rows need both overlapping
  // squares, from index 0.
  const Case cases[] = {
      {"x_transform_again", "", 1, 0},     {"x_transform_again_copy", "", 1, 0}, {"x_add_anchor_points", "", 1, 2},
      {"x_subdivide_path", "", 1, 2},      {"x_pathfinder_ex:", "divide", 2, 0}, {"x_pathfinder_ex:", "trim", 2, 0},
      {"x_pathfinder_ex:", "merge", 2, 0}, {"x_pathfinder_ex:", "crop", 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.action) + c.variant);
    select(document, c.selected, c.first);
    ASSERT_TRUE(enabled(row(c.action, c.variant)));
    const std::string before = svg();
    const std::int64_t cursor = steps();
    perform(row(c.action, c.variant));
    EXPECT_EQ(steps(), cursor + 1) << "one step";
    EXPECT_NE(svg(), before);
    EXPECT_TRUE(shown_messages().empty());
    // Takes the command back so that the next case finds the same objects at the same indexes.
    // Without it, Trim would start from the pieces that Divide left.
    document->doc_gui->raster().divuz_undo();
    run_events_for(30ms);
  }
  // Divide takes exactly two operands.
  select(document, 1);
  EXPECT_FALSE(enabled(row("x_pathfinder_ex:", "trim")));
}

TEST_F(VectorObjectDialogRows, ok_runs_after_the_dialog_closed_and_cancel_runs_nothing) {
  Document* document = open(kShapes);
  ASSERT_NE(document, nullptr);
  select(document, 2);
  // Two openings are two independent dialogs.
  perform(row("x_rasterize"));
  perform(row("x_rasterize"));
  std::vector<WexoRasterizeDialogWidget*> dialogs = open_dialogs<WexoRasterizeDialogWidget>();
  ASSERT_EQ(dialogs.size(), 2u);
  // Either of the two will do, as the order of the list does not matter here.
  press(dialogs[0], "wexo.vector.cancel");
  run_events_for(30ms);
  ASSERT_EQ(open_dialogs<WexoRasterizeDialogWidget>().size(), 1u);
  EXPECT_EQ(steps(), 0) << "Cancel runs nothing";

  // Listed afresh, because the earlier list still holds the cancelled dialog.
  WexoRasterizeDialogWidget* dialog = open_dialogs<WexoRasterizeDialogWidget>().front();
  dialog->model().setResolution(WexoRasterizeDialog::Resolution::screen);
  dialog->model().setWhiteBackground(true);
  // Calls the model directly and runs no events, so the next two checks see the moment between the
  // closing of the dialog and the work. They have to stay ahead of run_events_for().
  dialog->model().ok();
  EXPECT_TRUE(open_dialogs<WexoRasterizeDialogWidget>().empty()) << "OK closes the dialog";
  EXPECT_EQ(steps(), 0) << "the work waits for a later turn";
  run_events_for(50ms);
  EXPECT_EQ(steps(), 1);
  EXPECT_NE(svg().find("<image"), std::string::npos);
  EXPECT_EQ(svg().find("<rect"), std::string::npos) << "both squares became the image";
  // The points lie well inside their areas, away from blurred edges: (20, 20) is only in the red
  // square, (60, 60) only in the blue one, and (65, 15) is in neither but within their common box
  // of 10 to 70.
  EXPECT_EQ(pixel(*engine_, 20, 20), 0xFF0000FFu) << "the red square drawn from the image";
  EXPECT_EQ(pixel(*engine_, 60, 60), 0x0000FFFFu) << "the blue one";
  EXPECT_EQ(pixel(*engine_, 65, 15), 0xFFFFFFFFu) << "on its white backdrop";

  // A window closed between OK and the work: nothing runs (this one would
  // say that its text cannot be expanded).
  Document* other = open(page("<text id=\"t\" x=\"10\" y=\"50\">Hi</text>"));
  ASSERT_NE(other, nullptr);
  select(other, 1);
  perform(row("x_expand"));
  ASSERT_EQ(open_dialogs<WexoExpandDialogWidget>().size(), 1u);
  open_dialogs<WexoExpandDialogWidget>().front()->model().ok();
  // window_ is the second document's window by now. It closes before any event runs, so the queued
  // work is still waiting. From here on only shown_messages() may be read, as the other helpers
  // point into the closed document.
  window_->close();
  // Waits longer than the 50 ms used elsewhere, since the check is that nothing happens and late
  // work needs time to show itself.
  run_events_for(80ms);
  EXPECT_TRUE(shown_messages().empty());
}

// All four commands run on one document without undo, so each starts from the result of the one
// before and the expected cursor climbs from 1 to 4. A command added in between shifts the later
// numbers.
TEST_F(VectorObjectDialogRows, each_dialog_command_is_one_step_or_says_why_not) {
  Document* document = open(page(
      "<rect id=\"a\" x=\"10\" y=\"10\" width=\"40\" height=\"40\" fill=\"#ff0000\" fill-opacity=\"0.5\"/>"
      "<rect id=\"b\" x=\"60\" y=\"10\" width=\"40\" height=\"40\" fill=\"#00ff00\" stroke=\"#000000\" "
      "stroke-width=\"4\"/>"));
  ASSERT_NE(document, nullptr);

  // Flatten Transparency: on only for translucent paint; afterwards the row
  // reads the selection again and turns off.
  select(document, 1, 1);
  // The second square has opaque paint only, so the row is off for it and on for the half
  // transparent first one.
  EXPECT_FALSE(enabled(row("x_flatten_transparency")));
  select(document, 1);
  ASSERT_TRUE(enabled(row("x_flatten_transparency")));
  perform(row("x_flatten_transparency"));
  ASSERT_EQ(open_dialogs<WexoFlattenTransparencyDialogWidget>().size(), 1u);
  WexoFlattenTransparencyDialogWidget* flatten = open_dialogs<WexoFlattenTransparencyDialogWidget>().front();
  flatten->model().setBackground(WexoFlattenTransparencyDialog::Background::custom);
  // A colour name is not taken as a hex value, while the same colour with spaces around it passes
  // below.
  flatten->model().setCustomHex("blue");
  press(flatten, "wexo.vector.ok");
  EXPECT_EQ(open_dialogs<WexoFlattenTransparencyDialogWidget>().size(), 1u) << "a refused colour keeps it open";
  flatten->model().setCustomHex(" #0000FF ");
  press(flatten, "wexo.vector.ok");
  run_events_for(50ms);
  // The refused press added no step, or this would be 2. The pixel below is the centre of the
  // first square: half of 255 from the red and half from the blue are 127.5 each, expected rounded
  // up to 0x80.
  EXPECT_EQ(steps(), 1);
  // Half red over blue.
  EXPECT_EQ(pixel(*engine_, 30, 30), 0x800080FFu);
  EXPECT_FALSE(document->doc_gui->tools().selection_refresh().availability().flatten_transparency_available);
  EXPECT_FALSE(enabled(row("x_flatten_transparency")));

  // Create Gradient Mesh: seeded from the fill; a 4 × 4 To Center mesh
  // is white at its centre.
  select(document, 1, 1);
  ASSERT_TRUE(enabled(row("x_create_gradient_mesh")));
  perform(row("x_create_gradient_mesh"));
  ASSERT_EQ(open_dialogs<WexoCreateGradientMeshDialogWidget>().size(), 1u);
  WexoCreateGradientMeshDialogWidget* mesh = open_dialogs<WexoCreateGradientMeshDialogWidget>().front();
  // The fill is written in small letters in the SVG, and the seed comes back in capitals.
  EXPECT_EQ(mesh->model().seed(), "#00FF00");
  press(mesh, "wexo.vector.ok");
  run_events_for(50ms);
  EXPECT_EQ(steps(), 2);
  EXPECT_NE(svg().find("meshgradient"), std::string::npos);
  EXPECT_TRUE(shown_messages().empty());

  // Expand with outlines: the stroke becomes a filled band.
  select(document, 1, 1);
  perform(row("x_expand"));
  ASSERT_EQ(open_dialogs<WexoExpandDialogWidget>().size(), 1u);
  press(open_dialogs<WexoExpandDialogWidget>().front(), "wexo.vector.ok");
  run_events_for(50ms);
  EXPECT_EQ(steps(), 3);
  EXPECT_TRUE(shown_messages().empty());

  // Round Corners: a step, the radius remembered, and the effect left for
  // Apply Last Effect.
  reset_last_filter_record();
  select(document, 1);
  perform(row("x_filter_round_corners"));
  ASSERT_EQ(open_dialogs<WexoRoundCornersDialogWidget>().size(), 1u);
  WexoRoundCornersDialogWidget* round = open_dialogs<WexoRoundCornersDialogWidget>().front();
  // Typed into the field and not set on the model, so the reading of the text is tested too.
  round->radiusField()->setText("8");
  press(round, "wexo.vector.ok");
  run_events_for(50ms);
  EXPECT_EQ(steps(), 4);
  // With radius 8 the arc of the corner at (10, 10) is centred on (18, 18). The middle of this
  // pixel is about 10.6 away from that, outside the curve, and nothing else is drawn there, so its
  // alpha is 0.
  EXPECT_EQ(pixel(*engine_, 10, 10) & 0xFF, 0u) << "the corner is cut away";
  EXPECT_EQ(utilities::CRPrefUIObj::shared().settings().round_corners_radius, 8.0);
  EXPECT_EQ(last_filter_record(), std::optional<WexoLastFilter>(WexoLastFilter::RoundCorners{8}));
}

TEST_F(VectorObjectDialogRows, refusals_present_their_sentences_and_make_no_step) {
  Document* document = open(page("<text id=\"t\" x=\"10\" y=\"50\">Hi</text>"));
  ASSERT_NE(document, nullptr);
  select(document, 1);
  struct Case {
    const char* action;
    const char* sentence;
  };
  const Case cases[] = {
      {"x_expand", "Expand: nothing to expand — select a shape, path, or a group of them."},
  };
  for (const Case& c : cases) {
    perform(row(c.action));
    std::vector<QWidget*> dialogs = open_dialogs<QWidget>();
    QPushButton* ok = nullptr;
    // The dialog type differs by row, so this takes the first visible widget that has an OK button
    // somewhere below it. That may be a parent of the dialog, which is enough to reach the button.
    for (QWidget* w : dialogs)
      if (!ok) ok = w->findChild<QPushButton*>("wexo.vector.ok");
    ASSERT_NE(ok, nullptr) << c.action;
    ok->click();
    run_events_for(50ms);
    // Compares the whole list, so a second message would fail as well as a wrong one.
    EXPECT_EQ(shown_messages(), std::vector<std::string>{c.sentence}) << c.action;
  }
  EXPECT_EQ(steps(), 0);
  // Without translucent paint, a fill or an image the three rows stay off
  // and open nothing.
  EXPECT_FALSE(enabled(row("x_flatten_transparency")));
  EXPECT_FALSE(enabled(row("x_filter_object_mosaic")));
  // perform() skips the check of the row, so this shows that the command itself opens nothing
  // without an image.
  perform(row("x_filter_object_mosaic"));
  EXPECT_TRUE(open_dialogs<WexoObjectMosaicDialogWidget>().empty());
}

TEST_F(VectorObjectDialogRows, object_mosaic_replaces_the_image_by_its_tiles) {
  Document* document = open(kImage);
  ASSERT_NE(document, nullptr);
  EXPECT_FALSE(enabled(row("x_filter_object_mosaic")));
  select(document, 1);
  ASSERT_TRUE(enabled(row("x_filter_object_mosaic")));
  perform(row("x_filter_object_mosaic"));
  ASSERT_EQ(open_dialogs<WexoObjectMosaicDialogWidget>().size(), 1u);
  WexoObjectMosaicDialogWidget* dialog = open_dialogs<WexoObjectMosaicDialogWidget>().front();
  // The size is that of the image as drawn, 80 by 40, not its 4 by 2 pixels.
  EXPECT_EQ(dialog->model().sizeLine(), "Current size: 80.00 \u00D7 40.00 pt");
  // Two tiles across and one down make each tile 40 by 40: the left one spans 20 to 60 and takes
  // only red pixels, the right one spans 60 to 100 and takes only blue. The points checked below,
  // (40, 40) and (80, 40), are their centres.
  dialog->model().values().tilesWide = 2;
  dialog->model().values().tilesHigh = 1;
  dialog->model().ok();
  run_events_for(50ms);
  EXPECT_EQ(steps(), 1);
  EXPECT_EQ(svg().find("<image"), std::string::npos) << "Delete Raster took the image";
  EXPECT_EQ(pixel(*engine_, 40, 40), 0xFF0000FFu);
  EXPECT_EQ(pixel(*engine_, 80, 40), 0x0000FFFFu);
  EXPECT_TRUE(shown_messages().empty());
  // The record has to match in every value, those the test left alone in the dialog included.
  EXPECT_EQ(last_filter_record(),
            std::optional<WexoLastFilter>(WexoLastFilter::ObjectMosaic{2, 1, 0, 0, false, true}));
  EXPECT_FALSE(document->doc_gui->tools().selection_refresh().availability().object_mosaic_size)
      << "the tiles are selected, and they are no image";
}

TEST_F(VectorObjectDialogRows, blend_options_store_the_count_and_rebuild_a_selected_blend) {
  Document* document = open(kShapes);
  ASSERT_NE(document, nullptr);
  platform::UserDefaults& defaults = platform::UserDefaults::shared();
  // Stored past the limit on purpose: the dialog has to open with 256, not 300.
  defaults.set("wexo_blend_steps", 300);
  ASSERT_TRUE(enabled(row("x_blend_options"))) << "on also without a selection";
  perform(row("x_blend_options"));
  ASSERT_EQ(open_dialogs<WexoBlendOptionsDialogWidget>().size(), 1u);
  WexoBlendOptionsDialogWidget* dialog = open_dialogs<WexoBlendOptionsDialogWidget>().front();
  EXPECT_FALSE(dialog->model().appliesToSelection());
  EXPECT_EQ(dialog->model().steps(), 256);
  dialog->stepsField()->setText("300");
  press(dialog, "wexo.vector.ok");
  run_events_for(50ms);
  // The test itself stored 300, so reading 256 also shows that the limited count replaced it.
  EXPECT_EQ(defaults.get_int_reading("wexo_blend_steps", 0), 256) << "a typed 300 is refused";
  perform(row("x_blend_options"));
  // Counts on the first dialog having closed, as front() could otherwise return that one.
  dialog = open_dialogs<WexoBlendOptionsDialogWidget>().front();
  dialog->stepsField()->setText("5");
  press(dialog, "wexo.vector.ok");
  run_events_for(50ms);
  EXPECT_EQ(defaults.get_int_reading("wexo_blend_steps", 0), 5);
  EXPECT_EQ(steps(), 0) << "no blend selected: only the count is stored";

  select(document, 2);
  perform(row("x_blend_make"));
  // Making the blend is the first step, so rebuilding it below has to bring the cursor to 2.
  ASSERT_EQ(steps(), 1);
  select(document, 1);
  // Makes sure that the selected object is the blend before the dialog is asked whether it applies
  // to the selection.
  ASSERT_TRUE(document->doc_gui->tools().selection_refresh().availability().blend_release_available);
  perform(row("x_blend_options"));
  dialog = open_dialogs<WexoBlendOptionsDialogWidget>().front();
  EXPECT_TRUE(dialog->model().appliesToSelection());
  EXPECT_EQ(dialog->model().steps(), 5);
  dialog->stepsField()->setText("2");
  press(dialog, "wexo.vector.ok");
  run_events_for(50ms);
  // One OK does both: it rebuilds the blend as a single step and stores the new count for later
  // blends.
  EXPECT_EQ(steps(), 2);
  EXPECT_EQ(defaults.get_int_reading("wexo_blend_steps", 0), 2);
  EXPECT_TRUE(shown_messages().empty());
}

}  // namespace
}  // namespace brenlow
