// A vector document window on its native engine: commands mark the document
// edited and retitle Undo and Redo, Edit ▸ Undo steps the master back, and
// saves write the master's text (over the SVG file, or where the panel says;
// nothing when the engine has no text to give), new pages boot from the
// pending New Document record, and the canvas tools draw on the master.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QMimeData>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Brenlow/AppDelegate.h"
#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/doc-manager/WexoAutoRecovery.h"
#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/doc-manager/WexoDocWindowController.h"
#include "Brenlow/WexoMenuBuilder.h"
#include "Brenlow/doc-manager/WexoQuitReview.h"
#include "Brenlow/doc-manager/WexoSaveRoadUI.h"
#include "Brenlow/doc-manager/document_imports.h"
#include "Brenlow/doc-manager/WexoMasterSeeding.h"
#include "Brenlow/doc-manager/WexoVectorCanvasRoads.h"
#include "Brenlow/doc-manager/WexoVectorPlaceRoads.h"
#include "Brenlow/palettes/WexoPaletteManager.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/models/menus/WexoMainMenuModel.h"
#include "Brenlow/models/window-controller/new_divuz_document.h"
#include "Brenlow/models/window-state/SVGBottomPanelVM.h"
#include "Brenlow/models/window-state/SVGInfoPanelVM.h"
#include "Brenlow/windowing/WexoSystemPasteboard.h"
#include "SkiaBridge/WexoSkiaExport.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/widget/WexoSkiaViewWidget.h"
#include "SkiaBridge/vector-facade/font_families.h"
#include "Brenlow/tests/open_document.h"
#include "Brenlow/tests/qt_test_app.h"
#include "Brenlow/doc-manager/undo_menu_titles.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/print_composites.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "platform/atomic_file.h"
#include "platform/base64.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"
#include "SkiaBridge/canvas-tools/pen_tool.h"
#include "SkiaBridge/canvas-tools/text_tool.h"
#include "SkiaBridge/master/text_measure.h"
#include "vector-engine/text/text_engine.h"
#include "vector-engine/scene/scene.h"

namespace brenlow {

namespace {

using namespace std::chrono_literals;

// One red square of 20 units at (10, 10) on a page of 200 by 100. Later expectations build on
// these numbers: select-all finds one object, a nudge by 5 gives x 15, and placed images are
// centred on 200 by 100.
const char* kDocument =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"100\">"
    "<g id=\"L1\"><title>Layer 1</title>"
    "<rect id=\"a\" x=\"10\" y=\"10\" width=\"20\" height=\"20\" fill=\"#ff0000\"/>"
    "</g></svg>";

std::string read_all(const std::filesystem::path& path) {
  std::string bytes;
  platform::read_file(path, &bytes);
  return bytes;
}

// Runs whole documents under a quiet application delegate, with their files in a temporary
// directory. Save panels and save errors are answered and recorded by the fixture instead of being
// shown, so a test fills in the answers, runs the command and then reads what was asked or
// reported.
class VectorWindow : public ::testing::Test {
 protected:
  // The Qt application comes first, since widgets cannot exist without it, and the delegate is
  // made after the quit review state has been reset. The save hooks go in last and refer to this
  // fixture's members.
  void SetUp() override {
    ensure_qt_test_application();
    WexoQuitReview::reset();
    delegate_ = quiet_test_delegate();
    answer_save_panels(panels_, answers_);
    WexoSaveRoadUI::present_save_error = [this](Document&, const std::string& sentence) { alerts_.push_back(sentence); };
  }

  // Auto recovery is reset while the delegate is still there. After the delegate is gone, events
  // run for a moment so that work it left queued can finish, and only then are the save hooks
  // taken out, because they point into this fixture.
  void TearDown() override {
    WexoAutoRecovery::shared().reset();
    delegate_.reset();
    run_events_for(20ms);
    WexoSaveRoadUI::reset();
    WexoQuitReview::reset();
  }

  Document* open(const std::string& name, const std::string& text) {
    const std::filesystem::path path = dir_ / name;
    // EXPECT and not ASSERT: an ASSERT returns without a value, which a function giving back a
    // pointer cannot do. The calling tests check the pointer themselves.
    EXPECT_TRUE(platform::write_file_atomically(path, text));
    return open_booted_document(delegate_->doc_controller, path);
  }

  // An untitled document has no file for open_booted_document, so the boot is awaited here: up to
  // 20 seconds for the editor data, then the boot window is ended. A null document skips the wait
  // and goes back to the caller's ASSERT.
  Document* new_untitled() {
    Document* document = delegate_->doc_controller.openUntitledDocument(true);
    if (document) {
      run_events_until([&] { return document->doc_gui->document().boot().editor_data_loaded; }, 20s);
      document->end_boot_window();
      run_events_for(20ms);
    }
    return document;
  }

  static std::string root_attr(Document* document, const char* name) {
    return document->doc_gui->vector().skia_model()->masterScene()->svg_root()->attr(name);
  }

  // A menu row that sends the action.
  static WexoMenuBarItem row(const char* action) {
    // The action also serves as the title, as these tests go by the action alone.
    WexoMenuBarItem item;
    item.title = action;
    item.action = action;
    return item;
  }

  // Sets the selection in the master's scene directly, without telling the engine's panels. That
  // is enough for the nudges and saves that follow it; the tests about row availability go through
  // the Select All row instead.
  static void select_all(Document* document) {
    skiabridge::WexoSkiaModel& master = *document->doc_gui->vector().skia_model();
    master.masterScene()->selection = master.masterNodeIdsForNids(master.masterSelectAllNids(std::nullopt));
  }

  // Declared first and so destroyed last: the directory outlives whatever the other members still
  // hold of it.
  korvi::testing::TempDir dir_;
  std::unique_ptr<AppDelegate> delegate_;
  // panels_ collects the requests made to the save panel and answers_ the replies to give. A
  // request with no reply left counts as cancelled. alerts_ collects the sentences of save errors.
  std::vector<WexoSavePanelRequest> panels_;
  std::vector<WexoSavePanelChoice> answers_;
  std::vector<std::string> alerts_;
};

TEST_F(VectorWindow, commands_mark_the_document_edited_and_undo_retitles_the_edit_menu) {
  Document* document = open("shapes.svg", kDocument);
  ASSERT_NE(document, nullptr);
  WexoDocManager& controller = *document->doc_gui;
  ASSERT_TRUE(controller.has_vector_document());
  EXPECT_FALSE(document->isDocumentEdited());
  WexoSkiaEngine& engine = controller.vector().native_engine();
  // The window and the engine have to share one master. With two, commands would change one while
  // saves and titles read the other.
  EXPECT_EQ(controller.vector().skia_model(), engine.native_model);

  select_all(document);
  engine.nudgeSelection(1, 0, true);
  // The edited mark and the menu titles follow the command with a delay, so events run before they
  // are read.
  run_events_for(400ms);
  EXPECT_TRUE(document->isDocumentEdited());
  // The argument tells the direction: false asks for a step back, true for a step forward. After
  // the undo below the two answers swap.
  EXPECT_TRUE(controller.document().history_can_step(false));
  EXPECT_NE(undo_title(), "Undo");
  EXPECT_EQ(redo_title(), "Redo");

  // Undo goes through the raster controller's entry although the window is a vector one; the call
  // has to end up at the master's history.
  controller.raster().divuz_undo();
  run_events_for(400ms);
  EXPECT_FALSE(controller.document().history_can_step(false));
  EXPECT_TRUE(controller.document().history_can_step(true));
  EXPECT_EQ(undo_title(), "Undo");
  EXPECT_NE(redo_title(), "Redo");
  controller.raster().divuz_redo();
  // The cursor moves during the call itself, so it is read without running events.
  EXPECT_EQ(engine.native_model->undoCursor(), 1);
}

// The Edit and Guides rows of a vector window reach its engine, each
// enabled only when its command would do something.
TEST_F(VectorWindow, edit_and_guide_rows_run_on_the_engine_and_are_enabled_only_when_they_can) {
  Document* document = open("shapes.svg", kDocument);
  ASSERT_NE(document, nullptr);
  QWidget* window = document->windowController();
  skiabridge::WexoSkiaModel& master = *document->doc_gui->vector().skia_model();
  WexoMenuBuilder builder;
  const auto enabled = [&](const char* action) { return WexoMenuBuilder::validate_item(row(action), window); };
  // The application's clipboard, as the launch installs it; another
  // program's words on it: nothing to paste.
  const std::shared_ptr<skiabridge::WexoPasteboard> installed = skiabridge::SelectionJob::generalPasteboard();
  // The general pasteboard belongs to the whole process, so the one found here is put back at the
  // end for the tests that follow.
  skiabridge::SelectionJob::setGeneralPasteboard(std::make_shared<WexoSystemPasteboard>());
  // The clipboard takes over the QMimeData, so it is not deleted here.
  auto* words = new QMimeData();
  words->setText("no artwork here");
  QGuiApplication::clipboard()->setMimeData(words);
  run_events_for(20ms);

  struct Case {
    const char* action;
    bool without_selection;
  };
  // With nothing selected only Select All and Clear Guides are on. The paste rows are off for
  // another reason: the clipboard holds plain words, which are no artwork.
  const Case cases[] = {{"copy:", false},           {"cut:", false},           {"x_deselect_all", false},
                        {"x_make_guides", false},   {"x_select_all", true},    {"x_clear_guides", true},
                        {"paste:", false},          {"x_paste_in_front", false}, {"x_paste_in_back", false}};
  for (const Case& c : cases) EXPECT_EQ(enabled(c.action), c.without_selection) << c.action;

  builder.perform_item(row("x_select_all"), window);
  run_events_for(50ms);
  // The page holds one object, so one nid shows that the row reached the master's selection.
  ASSERT_EQ(master.masterSelectionNids().size(), 1u);
  EXPECT_TRUE(enabled("copy:"));
  EXPECT_TRUE(enabled("x_make_guides"));
  builder.perform_item(row("copy:"), window);
  run_events_for(20ms);
  // The copy replaced the words on the clipboard with artwork, which turns the paste rows on
  // without any change to the document.
  EXPECT_TRUE(enabled("paste:"));
  EXPECT_TRUE(enabled("x_paste_in_front"));
  builder.perform_item(row("x_paste_in_front"), window);
  run_events_for(50ms);
  // The whole history is compared: selecting and copying before this must have left no step of
  // their own.
  EXPECT_EQ(master.undoStackLabels(), std::vector<std::string>{"Paste in Front"});
  builder.perform_item(row("x_deselect_all"), window);
  run_events_for(50ms);
  EXPECT_TRUE(master.masterSelectionNids().empty());
  EXPECT_FALSE(enabled("copy:"));
  skiabridge::SelectionJob::setGeneralPasteboard(installed);
}

// While text is edited on the canvas, Edit ▸ Cut, Copy, Paste and Select
// All act on its characters, and their rows are enabled by them.
TEST_F(VectorWindow, edit_rows_act_on_the_text_being_edited) {
  svgscene::TextEngine* fonts = skiabridge::wexo_shared_text_engine();
  // Caret positions and selections depend on shaped glyphs, so a machine without usable fonts
  // skips the test instead of failing it.
  if (!fonts || !fonts->ready()) GTEST_SKIP() << "no fonts to shape with";
  Document* document = open("words.svg",
                            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"100\">"
                            "<g id=\"L1\"><title>Layer 1</title><text id=\"t\" x=\"20\" y=\"50\" "
                            "font-family=\"Sans\" font-size=\"20\">ab cd</text></g></svg>");
  ASSERT_NE(document, nullptr);
  QWidget* window = document->windowController();
  skiabridge::WexoSkiaModel& master = *document->doc_gui->vector().skia_model();
  skiabridge::WexoSkiaView& canvas = *document->doc_gui->canvas();
  WexoMenuBuilder builder;
  const auto enabled = [&](const char* action) { return WexoMenuBuilder::validate_item(row(action), window); };
  const std::shared_ptr<skiabridge::WexoPasteboard> installed = skiabridge::SelectionJob::generalPasteboard();
  skiabridge::SelectionJob::setGeneralPasteboard(std::make_shared<WexoSystemPasteboard>());

  canvas.setActiveTool("text");
  skiabridge::TextTool* tool = canvas.toolAs<skiabridge::TextTool>();
  ASSERT_NE(tool, nullptr);
  const std::vector<std::uint64_t> texts = master.masterNodeIdsForNids(master.masterSelectAllNids(std::nullopt));
  ASSERT_EQ(texts.size(), 1u);
  // The session is begun on the text's node id directly, without a click, so the test does not
  // depend on where the glyphs are drawn. The caret is then set by character index.
  ASSERT_TRUE(tool->session().begin(texts[0], {0, 0}, false));
  // In \"ab cd\" index 3 lies just before the c. Moving to 5 with the second argument true extends
  // from there and selects \"cd\"; the caret alone has nothing to copy or cut.
  tool->session().setCaret(3, false);
  EXPECT_FALSE(enabled("copy:")) << "a caret alone copies nothing";
  EXPECT_FALSE(enabled("cut:"));
  tool->session().setCaret(5, true);
  ASSERT_TRUE(enabled("copy:"));
  builder.perform_item(row("copy:"), window);
  run_events_for(20ms);
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "cd");
  builder.perform_item(row("cut:"), window);
  run_events_for(20ms);
  EXPECT_EQ(tool->session().content(), "ab ");
  ASSERT_TRUE(enabled("paste:"));
  // Two pastes in a row, with no events between them: the first puts \"cd\" back after \"ab \",
  // and the second has to land after it and not replace it, which gives \"ab cdcd\".
  builder.perform_item(row("paste:"), window);
  builder.perform_item(row("paste:"), window);
  run_events_for(20ms);
  EXPECT_EQ(tool->session().content(), "ab cdcd");
  builder.perform_item(row("x_select_all"), window);
  run_events_for(20ms);
  EXPECT_EQ(tool->session().selectedString(), "ab cdcd");
  // Working through the menu must not end the edit in place.
  EXPECT_TRUE(tool->session().active());
  skiabridge::SelectionJob::setGeneralPasteboard(installed);
}

// Edit ▸ Undo and Redo reach the history through the canvas: an open pen
// path gives its anchors back first and refuses redo.
TEST_F(VectorWindow, edit_menu_undo_takes_back_pen_anchors_before_the_history) {
  Document* document = open("shapes.svg", kDocument);
  ASSERT_NE(document, nullptr);
  WexoDocManager& controller = *document->doc_gui;
  QWidget* window = document->windowController();
  skiabridge::WexoSkiaView& canvas = *controller.canvas();
  WexoMenuBuilder builder;
  select_all(document);
  // Gives the history one real step, so that the test can tell an undo that reached the history
  // from one the pen took for itself.
  controller.vector().native_engine().nudgeSelection(1, 0, true);
  run_events_for(50ms);
  const std::int64_t steps = controller.vector().skia_model()->undoCursor();
  ASSERT_EQ(steps, 1);

  canvas.setActiveTool("path");
  // A press and release at the same point sets one anchor, so the two clicks leave an open path of
  // two anchors.
  canvas.pointerDown({20, 60});
  canvas.pointerUp({20, 60});
  canvas.pointerDown({80, 60});
  canvas.pointerUp({80, 60});
  // The tool is held by shared pointer so that the reference to the pen below stays valid even
  // after the pen has given up its path.
  const std::shared_ptr<skiabridge::CanvasTool> tool = canvas.tool();
  auto& pen = static_cast<skiabridge::PenTool&>(*tool);
  ASSERT_EQ(pen.anchors().size(), 2u);
  // The redo is refused while the path is open, and each undo takes one anchor. After the two
  // undos the pen is idle and the cursor still stands at 1.
  builder.perform_item(row("redo:"), window);
  builder.perform_item(row("undo:"), window);
  builder.perform_item(row("undo:"), window);
  run_events_for(20ms);
  EXPECT_FALSE(pen.active());
  EXPECT_EQ(controller.vector().skia_model()->undoCursor(), steps) << "the pen path never reached the history";
  // With no anchors left, the same row now reaches the history and takes back the nudge: the
  // cursor goes from 1 to 0, and the redo below brings it back to 1.
  builder.perform_item(row("undo:"), window);
  run_events_for(50ms);
  EXPECT_EQ(controller.vector().skia_model()->undoCursor(), steps - 1);
  builder.perform_item(row("redo:"), window);
  run_events_for(50ms);
  EXPECT_EQ(controller.vector().skia_model()->undoCursor(), steps);
}

// The menu bar asks a vector window's canvas about Undo and Redo: with an
// empty history Undo reads "Undo", stays enabled and takes back an open pen
// path's anchors.
TEST_F(VectorWindow, edit_menu_asks_the_canvas_whether_undo_and_redo_are_enabled) {
  Document* document = open("empty-history.svg", kDocument);
  ASSERT_NE(document, nullptr);
  WexoDocManager& controller = *document->doc_gui;
  QWidget* window = document->windowController();
  skiabridge::WexoSkiaView& canvas = *controller.canvas();
  // The empty history is the point of this test: a row enabled from the cursor alone would be off
  // here and could not take back a pen anchor.
  ASSERT_EQ(controller.vector().skia_model()->undoCursor(), 0);
  const auto enabled = [&](const char* action) { return WexoMenuBuilder::validate_item(row(action), window); };
  EXPECT_TRUE(enabled("undo:")) << "a vector document's Undo with nothing to undo";
  // The title is asked of the canvas's own commands, where the menu bar gets it from; a missing
  // title counts as an empty one.
  EXPECT_EQ(canvas.editCommands().validateMenuItem("undo:").title.value_or(""), "Undo");

  canvas.setActiveTool("path");
  canvas.pointerDown({20, 60});
  canvas.pointerUp({20, 60});
  const std::shared_ptr<skiabridge::CanvasTool> tool = canvas.tool();
  auto& pen = static_cast<skiabridge::PenTool&>(*tool);
  ASSERT_TRUE(pen.active());
  ASSERT_TRUE(enabled("undo:"));
  WexoMenuBuilder builder;
  builder.perform_item(row("undo:"), window);
  run_events_for(20ms);
  EXPECT_FALSE(pen.active()) << "the only anchor went back";
  EXPECT_EQ(controller.vector().skia_model()->undoCursor(), 0);
}

// A placed file's pixels: PNG, GIF and JPEG bytes as they are, other images
// written as PNG, nothing for what does not decode; 0.32 units a pixel.
TEST(VectorPlaceImage, keeps_web_images_as_they_are_and_writes_others_as_png) {
  ensure_qt_test_application();
  korvi::testing::TempDir dir;
  QImage picture(40, 30, QImage::Format_RGB32);
  picture.fill(QColor(10, 120, 30));
  // The upper case JPG checks that the image kind is found whatever the case of the file's ending.
  for (const auto& [name, format] : {std::pair{"a.png", "PNG"}, {"a.JPG", "JPEG"}, {"a.bmp", "BMP"}})
    ASSERT_TRUE(picture.save(QString::fromStdString((dir / name).string()), format)) << name;
  std::string png;
  ASSERT_TRUE(platform::read_file(dir / "a.png", &png));
  // The first 20 bytes still hold the PNG signature and the start of the header, so the file looks
  // like a PNG but cannot be decoded. An image must not be accepted by its signature alone.
  ASSERT_TRUE(platform::write_file_atomically(dir / "cut.png", png.substr(0, 20)));
  ASSERT_TRUE(platform::write_file_atomically(dir / "a.txt", "words"));
  // `kept` says whether the payload has to be the file's own bytes. The BMP is the one accepted
  // file that is written anew, so its bytes have to differ.
  struct Case {
    const char* file;
    const char* prefix;  // null: not an image
    bool kept;
  };
  const Case cases[] = {{"a.png", "data:image/png;base64,", true},   {"a.JPG", "data:image/jpeg;base64,", true},
                        {"a.bmp", "data:image/png;base64,", false},
                        {"cut.png", nullptr, false},                 {"a.txt", nullptr, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::optional<WexoVectorPlaceRoads::LinkedImage> image = WexoVectorPlaceRoads::linkedImage(dir / c.file);
    if (!c.prefix) {
      EXPECT_FALSE(image.has_value());
      continue;
    }
    ASSERT_TRUE(image.has_value());
    // rfind from position 0 tests whether the URL begins with the prefix, without searching the
    // long payload.
    ASSERT_EQ(image->dataURL.rfind(c.prefix, 0), 0u) << image->dataURL.substr(0, 40);
    std::string bytes;
    ASSERT_TRUE(platform::read_file(dir / c.file, &bytes));
    const std::string payload = platform::base64_decode(std::string_view(image->dataURL).substr(std::strlen(c.prefix)));
    EXPECT_EQ(payload == bytes, c.kept);
    // A PNG file has the letters PNG in its second to fourth byte, so this checks what the BMP was
    // really turned into and not just what the URL claims.
    if (!c.kept) EXPECT_EQ(payload.substr(1, 3), "PNG");
    // The picture is 40 by 30 pixels: 40 * 0.32 is 12.8 and 30 * 0.32 is 9.6.
    EXPECT_DOUBLE_EQ(image->width, 12.8);
    EXPECT_DOUBLE_EQ(image->height, 9.6);
  }
}

// File ▸ Place and Place Image… of a vector window, through the menu and
// the file panel: an image is one linked image element centred on the page
// (0.32 units a pixel), an SVG file's artwork is imported, each one step;
// what is not an image or not SVG adds nothing, an unreadable SVG is said.
TEST_F(VectorWindow, place_rows_place_images_and_import_svg_files_each_one_undo_step) {
  Document* document = open("shapes.svg", kDocument);
  ASSERT_NE(document, nullptr);
  QWidget* window = document->windowController();
  skiabridge::WexoSkiaModel& master = *document->doc_gui->vector().skia_model();
  WexoMenuBuilder builder;
  EXPECT_TRUE(WexoMenuBuilder::validate_item(row("x_place"), window));
  EXPECT_TRUE(WexoMenuBuilder::validate_item(row("x_place_linked_image"), window));

  // 100 by 50 pixels at 0.32 are 32 by 16 units, and on the page of 200 by 100 the centred corner
  // is (200 - 32) / 2 = 84 and (100 - 16) / 2 = 42. The smaller picture gives 16 by 8 at (92, 46)
  // in the same way.
  QImage wide(100, 50, QImage::Format_RGB32);
  wide.fill(QColor(200, 40, 40));
  ASSERT_TRUE(wide.save(QString::fromStdString((dir_ / "wide & odd.png").string()), "PNG"));
  QImage small(50, 25, QImage::Format_RGB32);
  small.fill(QColor(40, 40, 200));
  ASSERT_TRUE(small.save(QString::fromStdString((dir_ / "small.bmp").string()), "BMP"));
  ASSERT_TRUE(platform::write_file_atomically(
      dir_ / "art.svg", "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"50\" height=\"50\">"
                        "<circle id=\"imported\" cx=\"25\" cy=\"25\" r=\"20\" fill=\"#00a000\"/></svg>"));
  ASSERT_TRUE(platform::write_file_atomically(dir_ / "notes.txt", "just words"));
  ASSERT_TRUE(platform::write_file_atomically(dir_ / "words.svg", "no markup in here"));

  // `written` lists pieces that have to be found in the serialized master after the step. `alert`
  // is set for the one case in which the user has to be told.
  struct Case {
    const char* action;
    const char* file;
    const char* label;  // null: no step
    std::vector<std::string> written;
    bool alert = false;
  };
  const Case cases[] = {
      {"x_place", "wide & odd.png", "Place Image",
       {"x=\"84\"", "y=\"42\"", "width=\"32\"", "height=\"16\"", "data:image/png;base64,iVBOR",
        "se:link-name=\"wide &amp; odd.png\""}},
      {"x_place_linked_image", "small.bmp", "Place Image",
       {"x=\"92\"", "y=\"46\"", "width=\"16\"", "height=\"8\"", "se:link-name=\"small.bmp\""}},
      {"x_place", "art.svg", "Import SVG", {"r=\"20\"", "fill=\"#00a000\""}},
      {"x_place", "notes.txt", nullptr, {}},
      {"x_place_linked_image", "words.svg", nullptr, {}},
      {"x_place", "words.svg", nullptr, {}, true},
  };
  // The cases run on the same document one after another, so the history is compared with its
  // state just before each case. The file words.svg comes twice: as a linked image it is passed
  // over silently, and through Place it brings up the message.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.action) + " " + c.file);
    const std::vector<std::string> before = master.undoStackLabels();
    builder.perform_item(row(c.action), window);
    run_events_for(20ms);
    QFileDialog* panel = WexoPaletteManager::shared().currentFilePanel();
    ASSERT_NE(panel, nullptr);
    panel->setDirectory(QString::fromStdString(dir_.path().string()));
    // Typed as a person would: selectFile leaves a focused name field alone.
    auto* name = panel->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name, nullptr);
    name->setText(QString::fromStdString(c.file));
    // The panel may delete itself once it is accepted, and a plain pointer would then dangle.
    // QPointer turns null instead, which the check below counts as closed.
    QPointer<QFileDialog> shown(panel);
    static_cast<QDialog*>(panel)->accept();  // protected on the file dialog
    run_events_for(50ms);
    EXPECT_TRUE(!shown || !shown->isVisible()) << "the panel took no file";
    std::vector<std::string> after = master.undoStackLabels();
    if (c.label) {
      ASSERT_EQ(after.size(), before.size() + 1);
      EXPECT_EQ(after.back(), c.label);
    } else {
      EXPECT_EQ(after, before);
    }
    const std::string svg = master.serializeMasterForSave().value_or("");
    for (const std::string& text : c.written) EXPECT_NE(svg.find(text), std::string::npos) << text << "\n" << svg;
    bool alerted = false;
    // The message box is not handed to the test, so it is found among the visible top-level
    // windows by its sentence. It is closed there so that the next case does not find it again.
    for (QWidget* top : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QMessageBox*>(top);
      if (box && box->isVisible() && box->text() == "Could not read this SVG file.") {
        alerted = true;
        box->close();
      }
    }
    EXPECT_EQ(alerted, c.alert);
    const std::filesystem::path saved = dir_ / "placed.svg";
    ASSERT_TRUE(platform::write_file_atomically(saved, svg));
    std::string error;
    // Runs where xmllint is installed. It checks that the saved text is well-formed XML, which
    // matters for a file name with an ampersand in it: written raw, it would break the attribute.
    if (korvi::testing::program_on_path("xmllint"))
      EXPECT_TRUE(korvi::testing::run_program({"xmllint", "--noout", saved.string()}, {}, &error)) << error;
  }
  // The link keeps the file's path for the Links palette.
  EXPECT_NE(master.serializeMasterForSave().value_or("").find("se:link-href=\"" + (dir_ / "small.bmp").string() + "\""),
            std::string::npos);
}

TEST_F(VectorWindow, save_writes_the_masters_text_over_the_svg_and_save_as_asks_for_an_svg) {
  Document* document = open("shapes.svg", kDocument);
  ASSERT_NE(document, nullptr);
  select_all(document);
  // The square starts at x 10, so a nudge by 5 has to show in the file as x 15.
  document->doc_gui->vector().native_engine().nudgeSelection(5, 0, false);
  run_events_for(50ms);
  document->saveDocument();
  // The document already has an SVG file, so Save must write over it without asking.
  EXPECT_TRUE(panels_.empty());
  EXPECT_TRUE(alerts_.empty());
  const std::string saved = read_all(dir_ / "shapes.svg");
  EXPECT_NE(saved.find("x=\"15\""), std::string::npos) << saved;
  // The nid attributes serve the running master and must not end up in the user's file.
  EXPECT_EQ(saved.find("data-wexo-nid"), std::string::npos);
  EXPECT_FALSE(document->isDocumentEdited());
  // The document keeps the same text it wrote, so its own copy and the file agree after a save.
  EXPECT_EQ(document->svg_string, saved);

  // The answer has no extension; the chosen type adds it, and the file is found as copy.svg.
  // Nothing was edited since the last save, so both files hold the same text.
  const std::filesystem::path copy = dir_ / "copy";
  answers_ = {{copy, "public.svg-image"}};
  document->saveDocumentAs();
  ASSERT_EQ(panels_.size(), 1u);
  // SVG first; TIFF and Illustrator files carry the SVG too.
  EXPECT_EQ(panels_[0].types,
            (std::vector<std::string>{"public.svg-image", "public.tiff", "com.adobe.illustrator.ai-image"}));
  EXPECT_EQ(panels_[0].name, "shapes.svg");
  EXPECT_EQ(read_all(dir_ / "copy.svg"), saved);
  EXPECT_EQ(document->fileURL(), dir_ / "copy.svg");
}

// A script names the document as the window title does: Save As renames
// it, a script's own saveAs writes a copy and does not.
TEST_F(VectorWindow, scripts_name_the_document_as_its_window_does) {
  const auto script_name = [](Document* document) {
    const WexoScriptResult r =
        document->doc_gui->vector().native_engine().js_run_jsx("app.activeDocument.name", std::nullopt);
    // A script error is returned as text, so that a failed comparison shows the script's message
    // instead of an empty name.
    return r.value.value_or("ERROR " + r.error.value_or(""));
  };
  Document* untitled = new_untitled();
  ASSERT_NE(untitled, nullptr);
  EXPECT_EQ(script_name(untitled), "Untitled");
  Document* document = open("shapes.svg", kDocument);
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(script_name(document), "shapes.svg");
  // The script saves and then asks for the name in one run, which shows that the name does not
  // change within the script either. The copy must be on disk while the name is still shapes.svg.
  const WexoScriptResult copy = document->doc_gui->vector().native_engine().js_run_jsx(
      "app.activeDocument.saveAs(new File('" + (dir_ / "copy.svg").string() + "')); app.activeDocument.name",
      std::nullopt);
  EXPECT_EQ(copy.value.value_or("ERROR " + copy.error.value_or("")), "shapes.svg");
  EXPECT_TRUE(std::filesystem::exists(dir_ / "copy.svg"));
  // The answer again has no extension. Once Save As has moved the document to renamed.svg, the
  // script's name has to follow both the file and the window's display name.
  answers_ = {{dir_ / "renamed", "public.svg-image"}};
  document->saveDocumentAs();
  ASSERT_EQ(document->fileURL(), dir_ / "renamed.svg");
  EXPECT_EQ(script_name(document), "renamed.svg");
  EXPECT_EQ(script_name(document), document->displayName());
}

TEST_F(VectorWindow, a_save_with_no_text_to_write_leaves_the_file_as_it_was) {
  Document* document = open("shapes.svg", kDocument);
  ASSERT_NE(document, nullptr);
  const std::string before = read_all(dir_ / "shapes.svg");
  WexoDocManager& controller = *document->doc_gui;
  // A lost master whose last known text is gone too.
  controller.vector().native_engine().lastKnownDocumentSVG = [] { return std::optional<std::string>(); };
  controller.vector().skia_model()->discardMaster();
  document->saveDocumentTo();
  ASSERT_EQ(panels_.size(), 1u);  // Save To always asks; nothing answered: cancelled
  // The panel is answered with the very file that holds the good text, the worst place for an
  // empty write. One alert in all also means that the cancelled Save To before it reported
  // nothing.
  answers_ = {{dir_ / "shapes.svg", "public.svg-image"}};
  document->saveDocumentAs();
  ASSERT_EQ(alerts_.size(), 1u);
  EXPECT_EQ(alerts_[0], WexoSkiaEngine::saveFailureSentence());
  EXPECT_EQ(read_all(dir_ / "shapes.svg"), before);
}

TEST_F(VectorWindow, a_new_document_boots_its_page_from_the_pending_record_and_once_only) {
  WexoNewDocModel record;
  // The fraction checks that the page size is cut down to whole points: 800.7 becomes 800, where
  // rounding would give 801.
  record.pageWidth = 800.7;
  record.pageHeight = 600;
  record.colorMode = WexoColorMode::rgb;
  // The record lies outside the document and is taken by the next untitled one to boot, so it has
  // to be set before new_untitled() is called.
  set_pending_new_document(record);
  Document* document = new_untitled();
  ASSERT_NE(document, nullptr);
  WexoDocManager& controller = *document->doc_gui;
  ASSERT_TRUE(controller.has_vector_document());
  EXPECT_FALSE(controller.has_raster_document());
  EXPECT_EQ(root_attr(document, "width"), "800") << "whole points";
  EXPECT_EQ(root_attr(document, "height"), "600");
  EXPECT_EQ(root_attr(document, "data-wexo-color-mode"), "rgb") << "a new page pushes its mode";
  EXPECT_EQ(controller.document().document_color_mode(), WexoColorMode::rgb);
  ASSERT_TRUE(controller.document().native_boot_svg().has_value()) << "the text to rebuild a lost master from";
  EXPECT_NE(controller.document().native_boot_svg()->find("width=\"800\""), std::string::npos);
  // The bottom panel keeps its own canvas size for display, and booting has to fill that in as
  // well as the master.
  EXPECT_EQ(controller.palettes().svg_bottom_panel_sui_vm()->svg_canvas_size().width, 800);
  EXPECT_FALSE(pending_new_document().has_value()) << "the record is consumed";
  EXPECT_EQ(controller.vector().native_engine().masterDocumentSize(), (std::pair<double, double>{800, 600}));

  // Seeding again with nothing pending gives a US Letter page and keeps the
  // window's colour mode; a boot-time reseed leaves a seeded master alone.
  controller.document().set_document_color_mode(WexoColorMode::cmyk);
  // The last argument marks a reseed at boot time. With it the page of 800 stays, and without it
  // the same call replaces the page with one of 612 by 792 points, which is 8.5 by 11 inches.
  WexoMasterSeeding(controller).seed("", false, true);
  EXPECT_EQ(root_attr(document, "width"), "800");
  WexoMasterSeeding(controller).seed("", false, false);
  EXPECT_EQ(root_attr(document, "width"), "612");
  EXPECT_EQ(root_attr(document, "height"), "792");
  EXPECT_EQ(controller.document().document_color_mode(), WexoColorMode::cmyk);
  // The mode is written on the new page too, so a window set to CMYK does not turn RGB by being
  // seeded again.
  EXPECT_EQ(root_attr(document, "data-wexo-color-mode"), "cmyk");
}

TEST_F(VectorWindow, booting_publishes_the_installed_families_then_their_axes) {
  Document* document = open("shapes.svg", kDocument);
  ASSERT_NE(document, nullptr);
  WexoDocManager& controller = *document->doc_gui;
  const std::vector<std::string> installed = skiabridge::installed_font_families();
  // Reads the published names afresh at each call, because the collection is filled a second time
  // once the axes are known.
  auto names = [&] {
    std::vector<std::string> out;
    for (const SVGFont& font : controller.palettes().svg_info_panel_sui_vm()->svg_font_collection().fonts)
      out.push_back(font.font_name);
    return out;
  };
  auto has_axes = [&] {
    for (const SVGFont& font : controller.palettes().svg_info_panel_sui_vm()->svg_font_collection().fonts) {
      if (!font.axes.empty()) return true;
    }
    return false;
  };
  // Checked right after the boot without further waiting: the plain names must be there first, and
  // the slower axes may come later.
  EXPECT_EQ(names(), installed);
  // Inter, when installed, is variable: its axes arrive with the full catalogue.
  if (std::find(installed.begin(), installed.end(), "Inter") != installed.end()) {
    // Reading the full catalogue can take long, hence the limit of 20 seconds; the wait ends as
    // soon as one font has an axis.
    EXPECT_TRUE(run_events_until(has_axes, 20000ms));
  }
  // Compared again because adding the axes must neither drop, repeat nor reorder the families
  // already shown.
  EXPECT_EQ(names(), installed);
}

TEST_F(VectorWindow, a_text_says_its_colour_mode_and_a_given_text_is_not_pushed_to) {
  struct Case {
    const char* text;
    WexoColorMode mode;
  };
  // Covers upper and lower case, both kinds of quotes, a mode that is not known and a text that
  // names none. The last two fall back to RGB.
  const Case cases[] = {
      {"<svg data-wexo-color-mode=\"CMYK\" width=\"10\" height=\"10\"/>", WexoColorMode::cmyk},
      {"<svg data-wexo-color-mode='cmyk'/>", WexoColorMode::cmyk},
      {"<svg data-wexo-color-mode=\"rgb\"/>", WexoColorMode::rgb},
      {"<svg data-wexo-color-mode=\"lab\"/>", WexoColorMode::rgb},
      {"<svg width=\"10\"/>", WexoColorMode::rgb},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(WexoMasterSeeding::colour_mode_of(c.text), c.mode);
  }
  Document* document = open("shapes.svg", kDocument);
  ASSERT_NE(document, nullptr);
  WexoDocManager& controller = *document->doc_gui;
  EXPECT_EQ(controller.document().document_color_mode(), WexoColorMode::rgb) << "a file that does not say boots RGB";
  // The root has a viewBox but neither width nor height, so the page size has to come from the 300
  // and 200 in it.
  const char* cmyk = "<svg xmlns=\"http://www.w3.org/2000/svg\" data-wexo-color-mode=\"CMYK\" viewBox=\"0 0 300 200\"/>";
  WexoMasterSeeding(controller).seed(cmyk, false, false);
  EXPECT_EQ(controller.document().document_color_mode(), WexoColorMode::cmyk);
  // The capitals are the evidence: a pushed mode is written in small letters, as on a new page,
  // and would have replaced them.
  EXPECT_EQ(root_attr(document, "data-wexo-color-mode"), "CMYK") << "not pushed: the text was given";
  EXPECT_EQ(controller.vector().native_engine().masterDocumentSize(), (std::pair<double, double>{300, 200}))
      << "the viewBox when the root has no size";
}

TEST_F(VectorWindow, letters_pick_tools_and_drags_draw_shapes_each_one_undo_step) {
  Document* document = open("shapes.svg", kDocument);
  ASSERT_NE(document, nullptr);
  WexoDocManager& controller = *document->doc_gui;
  skiabridge::WexoSkiaView& canvas = *controller.canvas();
  // A fixed fit zoom makes the drags land at the same place whatever size the window has.
  canvas.setFitZoom(1);
  // Turns page coordinates into the view points that pointer events carry: the camera matrix gives
  // device pixels, and dividing by the backing scale takes them back to points. x and y are
  // copies, changed in place by the transform.
  auto view_of = [&](double x, double y) {
    const cairo_matrix_t m = canvas.cameraMatrix();
    cairo_matrix_transform_point(&m, &x, &y);
    return skiabridge::WexoPoint{x / canvas.backingScale(), y / canvas.backingScale()};
  };
  // Goes through the middle point first, so that the tool sees a real movement with more than one
  // drag event between press and release.
  auto drag = [&](skiabridge::WexoPoint from, skiabridge::WexoPoint to) {
    canvas.pointerDown(view_of(from.x, from.y));
    canvas.pointerDragged(view_of((from.x + to.x) / 2, (from.y + to.y) / 2));
    canvas.pointerDragged(view_of(to.x, to.y));
    canvas.pointerUp(view_of(to.x, to.y));
  };
  // Sends a key straight to the canvas's vector commands and returns whether they took it.
  auto type = [&](const char* text) {
    skiabridge::VectorKeyEvent key;
    key.characters = text;
    return canvas.vectorCommands().vectorKeyDown(key);
  };
  struct Case {
    const char* key;
    const char* tool;
    const char* label;
  };
  // The last key is a single backslash, escaped for the string. The labels are not compared below,
  // where a step only has to have some label.
  const Case cases[] = {
      {"m", "rect", "Create rect"},
      {"l", "ellipse", "Create ellipse"},
      {"g", "polygon", "Create polygon"},
      {"s", "star", "Create star"},
      {"\\", "line", "Create line"},
  };
  std::int64_t steps = controller.vector().skia_model()->undoCursor();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tool);
    ASSERT_TRUE(type(c.key));
    EXPECT_EQ(canvas.activeTool(), c.tool);
    drag({100, 40}, {160, 90});
    run_events_for(20ms);
    // The expected count is raised within the check, so a shape that made no step or two steps
    // shows up at the tool that caused it.
    EXPECT_EQ(controller.vector().skia_model()->undoCursor(), ++steps) << "one step per shape";
    EXPECT_EQ(controller.vector().skia_model()->undoLabel().empty(), false);
  }
  type("c");
  EXPECT_EQ(canvas.activeTool(), "scissor") << "the scissors' letter picks them: the canvas cuts";
  ASSERT_TRUE(type("v"));
  EXPECT_EQ(canvas.activeTool(), "select");
  // The marquee takes what was drawn and an Alt drag leaves copies.
  drag({195, 99}, {99, 39});
  // The marquee is drawn from bottom right to top left and spans x 99 to 195 and y 39 to 99. It
  // holds the five shapes, drawn between (100, 40) and (160, 90), and leaves out the file's own
  // square, which ends at x 30.
  EXPECT_EQ(canvas.selection().size(), 5u);
  // The press lies on the middle of the rectangle's top edge, within the selection, so the drag
  // moves what is selected. The last argument is the Alt key and has to be passed with all three
  // events.
  canvas.pointerDown(view_of(130, 40), false, true);
  canvas.pointerDragged(view_of(140, 45), false, true);
  canvas.pointerUp(view_of(150, 50), false, true);
  EXPECT_EQ(controller.vector().skia_model()->undoLabel(), "Duplicate");
  // The move is also remembered as the engine's last transform, with a kind that tells a move with
  // copies from a plain one.
  ASSERT_TRUE(controller.vector().native_engine().last_transform.has_value());
  EXPECT_EQ(controller.vector().native_engine().last_transform->kind, "duplicate_move");
  run_events_for(50ms);
  EXPECT_TRUE(document->isDocumentEdited());
}

// The navigation chords of raster windows work on a vector page too: Ctrl+0
// fits it again, Ctrl+= zooms in, and a drag with Space held pans instead of
// reaching the tool.
TEST_F(VectorWindow, ctrl_0_fits_the_page_and_a_drag_with_space_held_pans) {
  Document* document = open("navigate.svg", kDocument);
  ASSERT_NE(document, nullptr);
  WexoDocManager& controller = *document->doc_gui;
  QWidget* window = document->windowController();
  ASSERT_TRUE(window);
  // The window has to be shown and active before keys are sent to it, since Qt runs shortcuts for
  // the active window. The wait covers the time activation may take.
  window->show();
  QApplication::setActiveWindow(window);
  ASSERT_TRUE(run_events_until([&] { return QApplication::activeWindow() == window; }, 5s));
  skiabridge::WexoSkiaView& canvas = *controller.canvas();
  canvas.fitPage();
  const double fit = canvas.zoom();
  // Moves away from the fit in both zoom and position, so that Ctrl+0 has something to restore.
  canvas.setZoom(fit * 4, {25, -15});
  run_events_for(20ms);
  QTest::keyClick(window, Qt::Key_0, Qt::ControlModifier);
  run_events_for(20ms);
  EXPECT_TRUE(canvas.fitHeld());
  EXPECT_DOUBLE_EQ(canvas.zoom(), fit) << "Ctrl+0 fits the page";
  QTest::keyClick(window, Qt::Key_Equal, Qt::ControlModifier);
  // Polls for up to two seconds, since the new zoom may not be there right after the key. Its
  // result is not checked here because the EXPECT below tells the same with the value.
  run_events_until([&] { return canvas.zoom() > fit * 1.5; }, 2s);
  EXPECT_GT(canvas.zoom(), fit * 1.5) << "Ctrl+= zooms in";

  QWidget* view = controller.document().main_skia_view();
  ASSERT_TRUE(view);
  view->setFocus();
  const std::int64_t steps = controller.vector().skia_model()->undoCursor();
  // With the rectangle tool chosen, a drag that got through to it would draw a shape and raise the
  // undo cursor.
  QTest::keyClick(view, Qt::Key_M);
  ASSERT_EQ(canvas.activeTool(), "rect");
  const skiabridge::WexoPoint before = canvas.pan();
  // Space has to be held from before the press until after the release; that is what turns the
  // drag into a pan.
  QTest::keyPress(view, Qt::Key_Space);
  canvas.pointerDown({100, 60});
  canvas.pointerDragged({130, 40});
  canvas.pointerUp({130, 40});
  QTest::keyRelease(view, Qt::Key_Space);
  run_events_for(20ms);
  // The pointer goes from (100, 60) to (130, 40), so the pan has to change by exactly 30 and -20.
  EXPECT_EQ(canvas.pan(), (skiabridge::WexoPoint{before.x + 30, before.y - 20}));
  EXPECT_EQ(controller.vector().skia_model()->undoCursor(), steps) << "the rectangle tool never saw the press";
}

// F5 and F6 are the menus' even while the canvas has the focus: the canvas
// has no use for them.
TEST_F(VectorWindow, a_plain_key_the_canvas_does_not_read_reaches_the_menus_shortcut) {
  Document* document = open("keys.svg", kDocument);
  ASSERT_NE(document, nullptr);
  QWidget* window = document->windowController();
  ASSERT_TRUE(window);
  window->show();
  QApplication::setActiveWindow(window);
  ASSERT_TRUE(run_events_until([&] { return QApplication::activeWindow() == window; }, 5s));
  // The action is found by its shortcut and not by its title, so the test holds whatever the row
  // is called.
  QAction* gradient = nullptr;
  for (QAction* action : window->findChildren<QAction*>()) {
    if (action->shortcut() == QKeySequence(Qt::Key_F6)) gradient = action;
  }
  ASSERT_TRUE(gradient);
  int toggled = 0;
  QObject::connect(gradient, &QAction::triggered, [&] { ++toggled; });
  QWidget* view = document->doc_gui->document().main_skia_view();
  ASSERT_TRUE(view);
  // The focus is set on the canvas so that F6 arrives there first; it reaches the menu only if the
  // canvas leaves it unread.
  view->setFocus();
  QTest::keyClick(view, Qt::Key_F6);
  run_events_for(20ms);
  EXPECT_EQ(toggled, 1) << "the canvas swallowed F6";
  // The palette shown may take the keyboard: back to the canvas.
  QApplication::setActiveWindow(window);
  ASSERT_TRUE(run_events_until([&] { return QApplication::activeWindow() == window; }, 5s));
  // Activating the window need not give the canvas the focus again, so it is set once more before
  // the second F6.
  view->setFocus();
  QTest::keyClick(view, Qt::Key_F6);
  run_events_for(20ms);
  EXPECT_EQ(toggled, 2) << "F6 again hides the palette";
  // A key the canvas reads is still the canvas's.
  QTest::keyClick(view, Qt::Key_M);
  // The counterpart to F6: the letter M is read by the canvas and picks the rectangle tool.
  EXPECT_EQ(document->doc_gui->canvas()->activeTool(), "rect");
}

// Rasterize ▸ Layer of a vector window: the artwork without its guides as a
// new, edited raster window named after the vector document.
TEST_F(VectorWindow, rasterize_opens_the_artwork_as_a_new_raster_window) {
  // The guide is a blue bar from x 100 to 104 over the full height of the page, well away from the
  // red square, so one pixel inside each tells whether it was drawn.
  const std::string with_guide =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"100\">"
      "<g id=\"L1\"><title>Layer 1</title>"
      "<rect id=\"a\" x=\"10\" y=\"10\" width=\"20\" height=\"20\" fill=\"#ff0000\"/></g>"
      "<g id=\"wexo_guides_layer\"><rect x=\"100\" y=\"0\" width=\"4\" height=\"100\" fill=\"#0000ff\"/></g>"
      "</svg>";
  Document* document = open("shapes.svg", with_guide);
  ASSERT_NE(document, nullptr);
  QWidget* window = document->windowController();
  ASSERT_TRUE(WexoMenuBuilder::validate_item(row("x_layer_rasterize"), window));
  // The new window opens some time after the row has run, so the number of documents is noted
  // first and then watched for up to 20 seconds.
  const std::size_t before = delegate_->doc_controller.documents().size();
  WexoMenuBuilder builder;
  builder.perform_item(row("x_layer_rasterize"), window);
  run_events_until([&] { return delegate_->doc_controller.documents().size() > before; }, 20s);
  ASSERT_EQ(delegate_->doc_controller.documents().size(), before + 1);
  Document* raster = delegate_->doc_controller.documents().back();
  run_events_for(50ms);
  EXPECT_EQ(raster->displayName(), "shapes");
  // No file is behind the new document yet, although it has a name and already counts as a TIFF.
  EXPECT_TRUE(raster->fileURL().empty());
  EXPECT_EQ(raster->fileType(), "public.tiff");
  ASSERT_TRUE(raster->doc_gui->has_raster_document());
  skiabridge::RasterSession& model = *raster->doc_gui->raster().divuz_model();
  EXPECT_EQ(model.layerCount(), 1);
  std::int32_t w = 0, h = 0;
  // The limit of 1000 is above the page's longer side of 200, so the picture comes back unscaled
  // and page coordinates can be used as pixel coordinates.
  const std::vector<std::uint8_t> rgba = model.printing().compositeRGBAWithMaxDim(1000, &w, &h);
  ASSERT_EQ(w, 200);
  ASSERT_EQ(h, 100);
  const auto pixel = [&](int x, int y) {
    // Four bytes a pixel, row by row: pixel (101, 50) at width 200 starts at byte (50 * 200 + 101)
    // * 4 = 40404.
    const std::size_t at = (static_cast<std::size_t>(y) * w + x) * 4;
    return std::vector<int>{rgba[at], rgba[at + 1], rgba[at + 2], rgba[at + 3]};
  };
  EXPECT_EQ(pixel(20, 20), (std::vector<int>{255, 0, 0, 255}));
  EXPECT_EQ(pixel(101, 50), (std::vector<int>{255, 255, 255, 255})) << "guides are not drawn, the Background is white";
  // The new document becomes edited some time after it opens, so the mark is waited for before it
  // is checked.
  run_events_until([&] { return raster->isDocumentEdited(); }, 20s);
  EXPECT_TRUE(raster->isDocumentEdited());
  EXPECT_TRUE(document->doc_gui->has_vector_document()) << "the vector window stays as it was";
  // Rasterizing reads the vector document and must not change it or its edited mark.
  EXPECT_FALSE(document->isDocumentEdited());
}

// An import without a title keeps the untitled name; bytes that do not
// decode leave no document behind.
TEST_F(VectorWindow, rasterize_imports_open_untitled_and_edited_or_not_at_all) {
  const std::size_t before = delegate_->doc_controller.documents().size();
  // The bytes are tested before a document is made: the result is null and the number of documents
  // stays the same.
  EXPECT_EQ(rasterizeImportIntoNewDocument("not an image", "Broken", "png"), nullptr);
  EXPECT_EQ(delegate_->doc_controller.documents().size(), before);
  // A real PNG made from kDocument serves as the good case, handed over as raw bytes just as an
  // import would have them.
  const std::optional<skiabridge::WexoSkiaExport::Bytes> png = skiabridge::WexoSkiaExport::pngDataForSVG(kDocument, 72);
  ASSERT_TRUE(png);
  Document* opened = rasterizeImportIntoNewDocument(std::string(png->begin(), png->end()), "", "png");
  ASSERT_NE(opened, nullptr);
  // The pointer comes back before the edited mark is set, so the mark is awaited; the name, the
  // single layer and the document count are read after it.
  run_events_until([&] { return opened->isDocumentEdited(); }, 20s);
  EXPECT_EQ(delegate_->doc_controller.documents().size(), before + 1);
  EXPECT_EQ(opened->displayName(), "Untitled");
  EXPECT_TRUE(opened->isDocumentEdited());
  EXPECT_EQ(opened->doc_gui->raster().divuz_model()->layerCount(), 1);
}

}  // namespace

}  // namespace brenlow
