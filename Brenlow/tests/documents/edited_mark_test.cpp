// The edited mark of an opened raster document follows its history: a step
// and its undo back to the opened state leave it clean, whatever the step
// changed (pixels, layers, the page size); a step after an undo, or an undo
// past a save, leaves it edited.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "Brenlow/AppDelegate.h"
#include "Brenlow/dialogs/image/WexoImageSizeDialogWidget.h"
#include "Brenlow/dialogs/kit/WexoAdjustDialogFooterWidget.h"
#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/doc-manager/WexoDocWindowController.h"
#include "Brenlow/doc-manager/WexoRasterCommandRoads.h"
#include "Brenlow/models/dialogs/WexoImageSizeDialog.h"
#include "Brenlow/models/window-controller/WexoImageGeometry.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/tests/open_document.h"
#include "Brenlow/tests/qt_test_app.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "platform/atomic_file.h"
#include "vector-engine/scene/scene.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/filters_job.h"
#include "SkiaBridge/raster-facade/image_geometry.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/widget/WexoSkiaViewWidget.h"
#include "platform/main_queue.h"
#include "testing/temp_dir.h"
#include "Brenlow/doc-manager/WexoWindowRoads.h"

namespace brenlow {
namespace {

using namespace std::chrono_literals;

// Takes opened documents through steps, undos, redos and saves, and checks after them whether the
// document counts as edited. The fixture owns the application delegate and a temporary folder; a
// test opens a document, runs a step on its model, lets the window catch up and then asks
// edited(), which also compares the window's mark with the document's answer. The raster tests
// share a table of steps on a 60 x 40 picture, while the vector test nudges the shape of a small
// SVG. Reading the mark before the queued work has run would give the old state.
class EditedMark : public ::testing::Test {
 protected:
  // The Qt application comes first, as widgets cannot exist without it. Open errors are swallowed,
  // so a failed open shows up as a document that never appears.
  void SetUp() override {
    ensure_qt_test_application();
    delegate_ = std::make_unique<AppDelegate>();
    delegate_->doc_controller.present_open_error = [](const std::string&, const std::string&) {};
    delegate_->awakeFromNib();
  }

  // The delegate goes first, then the queue is drained, so work it left behind runs here and not
  // in the next test.
  void TearDown() override {
    delegate_.reset();
    platform::drain_main_queue();
    run_events_for(20ms);
  }

  // A picture opened as from the command line, its window booted.
  Document* open_picture() {
    QImage image(60, 40, QImage::Format_RGB32);
    image.fill(qRgb(200, 120, 40));
    const std::filesystem::path path = dir_.path() / "picture.png";
    // A fatal assertion cannot be used in a function that returns a value, so a failed write is
    // recorded and the open that follows fails in its turn.
    EXPECT_TRUE(image.save(QString::fromStdString(path.string()), "PNG"));
    // The path is handed over before launching is reported as finished, the order in which a file
    // named at start arrives.
    delegate_->application_openURLs({path});
    delegate_->applicationDidFinishLaunching();
    run_events_until([&] { return !delegate_->doc_controller.documents().empty(); }, 20s);
    // The wait ends after 20 seconds whether or not a document came, so callers must check for
    // null.
    if (delegate_->doc_controller.documents().empty()) return nullptr;
    Document* document = delegate_->doc_controller.documents().front();
    // The editor data and the canvas become ready separately, and steps need both. If this wait
    // runs out, the document is still returned.
    run_events_until(
        [&] {
          return document->doc_gui->document().boot().editor_data_loaded &&
                 document->doc_gui->document().main_skia_view()->canvas().isDivuzDocument();
        },
        20s);
    run_events_for(50ms);
    return document;
  }

  // The window hears of a step from the main queue.
  static void settle() {
    // The queue is drained first, and the event loop then handles what that work has posted.
    platform::drain_main_queue();
    run_events_for(30ms);
  }

  // A document without a window counts as unmarked. If mark and document differ, a failure is
  // recorded and the document's own answer is still returned.
  static bool edited(Document& document) {
    const bool mark = document.windowController() && document.windowController()->isWindowModified();
    EXPECT_EQ(mark, document.isDocumentEdited()) << "the title shows what the document holds";
    return document.isDocumentEdited();
  }

  korvi::testing::TempDir dir_;
  std::unique_ptr<AppDelegate> delegate_;
};

// One change to a raster document. It returns false when it did not take effect and may leave the
// reason in the string.
struct Step {
  const char* name;
  std::function<bool(WexoDocManager&, std::string*)> run;
};

// The order matters: the second test picks entry 0, the resize, and entry 5, the filter, by index.
const Step kSteps[] = {
    {"Image Size",
     [](WexoDocManager& w, std::string* e) {
       // Halves the 60 x 40 picture on both sides.
       return w.raster().divuz_model()->geometry().resampleToRows(20, 30, 1, 72, e);
     }},
    {"Image Size from its dialog",
     [](WexoDocManager& w, std::string*) {
       WexoImageSizeValues values;
       values.cols = 90;
       values.rows = 50;
       values.dpi = 72;
       w.roads().raster_command_roads().imageGeometry().applyImageSize(values);
       // Nothing is taken back from the call above, so success is read from the model's new width.
       return w.raster().divuz_model()->cols() == 90;
     }},
    {"Image Size through its dialog",
     [](WexoDocManager& w, std::string*) {
       w.roads().raster_command_roads().imageGeometry().showImageSize();
       // Gives the dialog time to appear, as it is then looked up among the application's widgets.
       run_events_for(50ms);
       for (QWidget* shown : QApplication::allWidgets()) {
         auto* dialog = dynamic_cast<WexoImageSizeDialogWidget*>(shown);
         if (!dialog) continue;
         for (QLineEdit* edit : dialog->findChildren<QLineEdit*>()) {
           if (edit->accessibleName() != "Width:") continue;
           edit->setText("120");
           // Setting the text from code emits textChanged but not textEdited, so the signal of a
           // typing user is sent by hand.
           emit edit->textEdited("120");
         }
         dialog->footer()->okButton()->click();
         // Leaves the loop at once, because the click may close the dialog and make pointers in
         // the copied widget list stale.
         break;
       }
       // Also catches a dialog or width field that was not found: the width then is not 120 and
       // the step fails.
       return w.raster().divuz_model()->cols() == 120;
     }},
    {"Image Size (resolution)",
     [](WexoDocManager& w, std::string* e) { return w.raster().divuz_model()->geometry().setResolution(300, e); }},
    {"Crop", [](WexoDocManager& w,
                std::string* e) { return w.raster().divuz_model()->geometry().cropToRect(5, 5, 20, 10, 0xFFFFFF, e); }},
    {"Filter", [](WexoDocManager& w,
                  std::string* e) { return w.raster().divuz_model()->filters().applyFilter("solarize", {}, e); }},
    {"New Layer",
     [](WexoDocManager& w, std::string* e) {
       // The call answers with a number, and 0 counts as failure.
       return w.raster().divuz_model()->layers().newLayer("Layer 1", "normal", 255, e) != 0;
     }},
};

TEST_F(EditedMark, a_step_undone_back_to_the_opened_state_leaves_the_document_clean) {
  Document* document = open_picture();
  ASSERT_NE(document, nullptr);
  WexoDocManager& window = *document->doc_gui;
  skiabridge::RasterSession& model = *window.raster().divuz_model();
  ASSERT_FALSE(edited(*document));
  // Once before the boot window ends by itself, once after.
  for (bool booted : {false, true}) {
    if (booted) document->end_boot_window();
    // Every step is undone at the end of its round, so the next one starts from the opened state
    // again and replaces the redo entry left behind.
    for (const Step& step : kSteps) {
      SCOPED_TRACE(std::string(step.name) + (booted ? ", booted" : ""));
      std::string error;
      ASSERT_TRUE(step.run(window, &error)) << error;
      settle();
      EXPECT_TRUE(edited(*document));
      window.raster().divuz_undo();
      settle();
      // The model is asked as well as the document, which tells a wrong history from a window that
      // was not informed.
      EXPECT_FALSE(model.isDirty());
      EXPECT_FALSE(edited(*document)) << "undo back to the opened state";
      window.raster().divuz_redo();
      settle();
      EXPECT_TRUE(edited(*document)) << "redo away from it";
      // This second undo also clears the way for the next step, which expects a clean document.
      window.raster().divuz_undo();
      settle();
      EXPECT_FALSE(edited(*document));
    }
  }
}

TEST_F(EditedMark, a_step_after_an_undo_or_an_undo_past_a_save_leaves_the_document_edited) {
  Document* document = open_picture();
  ASSERT_NE(document, nullptr);
  document->end_boot_window();
  WexoDocManager& window = *document->doc_gui;
  skiabridge::RasterSession& model = *window.raster().divuz_model();
  std::string error;
  ASSERT_TRUE(kSteps[0].run(window, &error)) << error;
  settle();
  window.raster().divuz_undo();
  settle();
  // The resize was undone and could have been redone; the filter takes its place in the history.
  ASSERT_TRUE(kSteps[5].run(window, &error)) << error;
  settle();
  EXPECT_TRUE(edited(*document)) << "the new step replaced the redo side";

  // Saved after the step: its undo moves away from the saved state, redo
  // back to it.
  model.markClean();
  document->updateChangeCount(WexoChangeKind::cleared);
  ASSERT_FALSE(edited(*document));
  // This returns to the picture as it was opened, which is no longer the clean state once the
  // filter was saved.
  window.raster().divuz_undo();
  settle();
  EXPECT_TRUE(edited(*document)) << "undo past the save";
  window.raster().divuz_redo();
  settle();
  EXPECT_FALSE(edited(*document)) << "redo back to the save";
}

TEST_F(EditedMark, a_vector_move_and_its_undo_leave_the_document_clean_and_a_save_moves_the_clean_state) {
  const std::filesystem::path path = dir_.path() / "shapes.svg";
  ASSERT_TRUE(platform::write_file_atomically(
      path,
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"100\"><g id=\"L1\"><title>Layer 1</title>"
      "<rect id=\"a\" x=\"10\" y=\"10\" width=\"20\" height=\"20\" fill=\"#ff0000\"/></g></svg>"));
  delegate_->applicationDidFinishLaunching();
  Document* document = open_booted_document(delegate_->doc_controller, path);
  ASSERT_NE(document, nullptr);
  WexoDocManager& window = *document->doc_gui;
  ASSERT_TRUE(window.has_vector_document());
  skiabridge::WexoSkiaModel& master = *window.vector().skia_model();
  // Selects everything afresh before nudging by 1 along x, so a move does not depend on what an
  // earlier undo or redo left selected.
  const auto move = [&] {
    master.masterScene()->selection = master.masterNodeIdsForNids(master.masterSelectAllNids(std::nullopt));
    window.vector().native_engine().nudgeSelection(1, 0, true);
    run_events_for(100ms);
  };
  // The vector document is undone and redone through the window's raster() calls too; the model
  // checks below show that they reach its history.
  const auto step = [&](bool redo) {
    redo ? window.raster().divuz_redo() : window.raster().divuz_undo();
    run_events_for(100ms);
  };
  ASSERT_FALSE(edited(*document));
  move();
  EXPECT_TRUE(edited(*document));
  step(false);
  EXPECT_FALSE(master.isDirty());
  EXPECT_FALSE(edited(*document)) << "undo back to the opened state";
  step(true);
  EXPECT_TRUE(edited(*document)) << "redo away from it";

  // Saved after the move: its undo leaves the saved state, redo comes back.
  document->saveDocument();
  // The save is given up to 5 seconds to clear the mark, and the assertion after it catches one
  // that never finished.
  run_events_until([&] { return !document->isDocumentEdited(); }, 5s);
  ASSERT_FALSE(edited(*document)) << "saved";
  step(false);
  EXPECT_TRUE(edited(*document)) << "undo past the save";
  step(true);
  EXPECT_FALSE(edited(*document)) << "redo back to the save";
  // A new step after an undo replaces the saved one for good.
  step(false);
  move();
  // The saved state held one move. This undo leaves none, and a redo would bring the new move, so
  // no step leads back to the save.
  step(false);
  EXPECT_TRUE(edited(*document)) << "the saved step is gone";

  // A change no step takes back (the colour mode) keeps it edited through
  // the undo of a later move, until it is saved.
  document->saveDocument();
  run_events_until([&] { return !document->isDocumentEdited(); }, 5s);
  ASSERT_FALSE(edited(*document));
  window.vector().native_engine().js_set_color_mode_a("cmyk");
  run_events_for(100ms);
  EXPECT_TRUE(edited(*document)) << "the colour mode changed";
  move();
  // The history is back where it stood at the save, so only the colour mode can keep the document
  // edited.
  step(false);
  EXPECT_TRUE(edited(*document)) << "the colour mode is still changed";
}

}  // namespace
}  // namespace brenlow
