// A window's document-state memo, driven through its own interface: the
// facts it reads from the window's facade, one memo per input event, and
// forgetting.
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/doc-manager/WexoDocStateMemo.h"
#include "Brenlow/tests/qt_test_app.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "raster-engine/document/divuz_document.h"

namespace brenlow {

namespace {

// Compares what a window's memo reports with the state of the document behind it, on a fresh
// document manager for each test. One test makes documents of three modes and reads them through
// build(). The other changes a document's dpi without telling the memo and watches when current()
// notices. Both need the process-wide input event closed before they start, because an open event
// lets current() hand back facts it took earlier.
class DocStateMemo : public ::testing::Test {
 protected:
  void SetUp() override {
    ensure_qt_test_application();
    // The facts are memoised per input event; these tests start outside one.
    WexoInputEvent::end();
    controller_ = std::make_shared<WexoDocManager>();
  }
  void TearDown() override { WexoInputEvent::end(); }
  WexoDocStateMemo& memo() { return controller_->document().doc_state_memo(); }

  std::shared_ptr<WexoDocManager> controller_;
};

TEST_F(DocStateMemo, the_facts_are_those_of_the_windows_document) {
  EXPECT_EQ(memo().build(), WexoDocState::empty()) << "no facade yet";
  // This makes the facade alone; until a document is created in it, the facts stay empty.
  controller_->raster().ensure_divuz_model();
  EXPECT_EQ(memo().build(), WexoDocState::empty()) << "a facade without a document";
  struct Case {
    int mode;
    photodoc::Mode expected;
  } cases[] = {{1, photodoc::Mode::Grayscale}, {3, photodoc::Mode::RGB}, {4, photodoc::Mode::CMYK}};
  for (const Case& c : cases) {
    std::string error;
    ASSERT_TRUE(controller_->raster().divuz_model()->files().newDocumentWithWidth(30, 20, 150, c.mode, 0, 0, &error))
        << error;
    const WexoDocState state = memo().build();
    EXPECT_TRUE(state.isDivuz) << c.mode;
    EXPECT_EQ(state.mode, c.expected) << c.mode;
    EXPECT_EQ(state.cols, 30) << c.mode;
    EXPECT_EQ(state.rows, 20) << c.mode;
    EXPECT_EQ(state.dpi, 150) << c.mode;
    EXPECT_EQ(state.layerCount, 1) << c.mode;
    EXPECT_FALSE(state.hasSelection) << c.mode;
    EXPECT_FALSE(state.canUndo) << c.mode;
    EXPECT_EQ(state.sameSizeGrayDocumentCount, c.mode == 1 ? 1 : 0) << "a gray document counts itself";
  }
  // The busy flag lives with the dialogs' previews, not in the document, so build() has to gather
  // facts from outside the facade too.
  controller_->dialogs().previews().divuz_is_processing = true;
  EXPECT_TRUE(memo().build().isProcessing);
}

TEST_F(DocStateMemo, one_memo_per_input_event_until_forgotten) {
  std::string error;
  ASSERT_TRUE(controller_->raster().ensure_divuz_model().files().newDocumentWithWidth(10, 10, 72, 3, 0, 0, &error))
      << error;
  photodoc::DivuzDocument& doc = *controller_->raster().divuz_model()->divuzDocument();
  EXPECT_EQ(memo().current().dpi, 72) << "outside an event the facts are read afresh";
  // Written straight into the document, so nothing tells the memo of it and only a fresh read can
  // return 96.
  doc.dpi = 96;
  EXPECT_EQ(memo().current().dpi, 96);

  WexoInputEvent::begin_next();
  EXPECT_EQ(memo().current().dpi, 96);
  doc.dpi = 300;
  EXPECT_EQ(memo().current().dpi, 96) << "the same event is served the memo";
  WexoDocState off_thread;
  // The join comes before the comparison, so the thread has finished writing off_thread when it is
  // read.
  std::thread([&] { off_thread = memo().current(); }).join();
  EXPECT_EQ(off_thread.dpi, 300) << "another thread never reads the memo";
  // The event is still the one whose memo said 96; forgetting alone makes the next read return
  // 300.
  memo().forget();
  EXPECT_EQ(memo().current().dpi, 300);
  doc.dpi = 200;
  WexoInputEvent::begin_next();
  EXPECT_EQ(memo().current().dpi, 200) << "the next event builds its own";
  EXPECT_EQ(controller_->document().doc_state_memo().current().dpi, 200) << "the window hands out its job";
}

}  // namespace

}  // namespace brenlow
