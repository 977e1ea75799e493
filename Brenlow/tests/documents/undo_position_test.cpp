// A window's undo position, driven through its own interface: the published
// position, one retitle after a burst, titles from the raster history at
// once, the boot window's edit mark, and nothing pending after cancel. Time
// is the test clock's.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/doc-manager/WexoDocWindowController.h"
#include "Brenlow/doc-manager/WexoUndoPosition.h"
#include "Brenlow/tests/qt_test_app.h"
#include "Brenlow/tests/scripted_selection_engine.h"
#include "Brenlow/doc-manager/undo_menu_titles.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "platform/main_queue.h"
#include "platform/timer.h"

namespace brenlow {

namespace {

using namespace std::chrono_literals;

class UndoPosition : public ::testing::Test {
 protected:
  // Work left in the main queue by an earlier test runs first, before this test's clock and engine
  // exist.
  void SetUp() override {
    ensure_qt_test_application();
    platform::drain_main_queue();
    clock_ = std::make_unique<platform::ManualTimerClock>();
    engine_ = std::make_shared<ScriptedSelectionEngine>();
  }
  // Menu titles are read through free functions and outlast a window, so they are reset here; the
  // queue is then emptied while the test clock still exists.
  void TearDown() override {
    WexoUndoPosition::resetMenuTitles();
    platform::drain_main_queue();
    clock_.reset();
  }
  // Moving the clock makes timers due, and draining afterwards runs what they put in the main
  // queue. Without the second step a check could come before the work it waits for.
  void advance(std::chrono::milliseconds duration) {
    clock_->advance(duration);
    platform::drain_main_queue();
  }

  std::unique_ptr<platform::ManualTimerClock> clock_;
  std::shared_ptr<ScriptedSelectionEngine> engine_;
};

TEST_F(UndoPosition, a_burst_is_published_at_once_and_retitled_once_from_the_engine) {
  auto controller = std::make_shared<WexoDocManager>();
  controller->vector().set_current_skia_engine(engine_);
  WexoUndoPosition& job = controller->document().undo_position();
  EXPECT_EQ(job.position(), 0);
  // Notes fall at 0, 150 and 300 ms, and the loop ends at 450 ms with no query. The next 50 ms
  // reach 200 ms after the last note, and the one query comes. A wait counted from the first note
  // would have ended inside the loop.
  for (std::int64_t position : {4, 7, 2}) {
    job.note(position);
    EXPECT_EQ(job.position(), position);
    EXPECT_EQ(controller->palettes().svg_bottom_panel_sui_vm()->svg_undo_stack(), position);
    advance(150ms);
  }
  EXPECT_EQ(engine_->undo_name_queries, 0) << "still inside the burst";
  engine_->undo_name = "Move";
  advance(50ms);
  EXPECT_EQ(engine_->undo_name_queries, 1);
  EXPECT_EQ(undo_title(), "Undo Move");
  // This note would start another retitle; cancel drops it, and a full second, far beyond the
  // wait, shows that it stays dropped.
  job.note(std::nullopt);
  EXPECT_EQ(job.position(), 0) << "no pointer is position 0";
  job.cancel();
  advance(1s);
  EXPECT_EQ(engine_->undo_name_queries, 1) << "a cancelled retitle does not run";
}

TEST_F(UndoPosition, a_raster_window_is_retitled_from_its_history_at_once) {
  auto controller = std::make_shared<WexoDocManager>();
  controller->vector().set_current_skia_engine(engine_);
  std::string error;
  ASSERT_TRUE(controller->raster().ensure_divuz_model().files().newDocumentWithWidth(8, 8, 72, 3, 0, 0, &error))
      << error;
  // Titles that differ from the expected ones are set first, so the bare "Undo" and "Redo" of an
  // empty history prove that a refresh took place.
  set_undo_titles("Undo Brush", "Redo Fill");
  controller->document().undo_position().refreshTitles();
  EXPECT_EQ(undo_title(), "Undo");
  EXPECT_EQ(redo_title(), "Redo");
  platform::drain_main_queue();
  EXPECT_EQ(engine_->undo_name_queries, 0) << "the engine is not asked for a raster window";
}

TEST_F(UndoPosition, a_rise_after_the_settling_began_marks_the_document_edited) {
  Document document;
  document.doc_gui->view().set_settings_source([] { return utilities::CRSettings{}; });
  WexoUndoPosition& job = document.doc_gui->document().undo_position();
  document.doc_gui->document().boot().editor_ready = true;
  // The first note with the editor ready sets the baseline to 3. Noting 3 again after settling
  // begins is no rise and leaves the document unedited, while 4 is above the baseline, ends the
  // settling and marks the edit.
  job.note(3);
  EXPECT_EQ(job.bootWindow().undo_baseline(), 3);
  job.beginBootWindowSettling();
  EXPECT_TRUE(job.bootWindow().settling());
  job.note(3);
  platform::drain_main_queue();
  EXPECT_FALSE(document.isDocumentEdited()) << "the loaded position is no edit";
  job.note(4);
  platform::drain_main_queue();
  EXPECT_TRUE(job.bootWindow().ended());
  EXPECT_TRUE(document.isDocumentEdited());
  EXPECT_EQ(&document.doc_gui->document().undo_position().bootWindow(), &job.bootWindow())
      << "the window hands out its job";
}

}  // namespace

}  // namespace brenlow
