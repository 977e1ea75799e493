// A window's selection refresh, driven through its own interface: one flag
// pass per selection and undo position after a quiet moment, a reset and a
// crop-marks query without a selection, and nothing pending after cancel.
// Time is the test clock's.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/doc-manager/WexoSelectionRefresh.h"
#include "Brenlow/doc-manager/WexoUndoPosition.h"
#include "Brenlow/models/symbols/WexoSymbolsStore.h"
#include "Brenlow/tests/qt_test_app.h"
#include "Brenlow/tests/scripted_selection_engine.h"
#include "platform/main_queue.h"
#include "platform/timer.h"

namespace brenlow {

namespace {

using namespace std::chrono_literals;

// Bad JSON fails the test with its text, and an empty panel is returned so that the caller can run
// on without reading an empty optional.
SVGSelectedPanel selection(const char* json) {
  std::optional<SVGSelectedPanel> panel = SVGSelectedPanel::from_json_text(json);
  EXPECT_TRUE(panel) << json;
  return panel.value_or(SVGSelectedPanel{});
}

class SelectionRefresh : public ::testing::Test {
 protected:
  void SetUp() override {
    ensure_qt_test_application();
    // Work left on the main queue by an earlier test would otherwise run inside this one and could
    // disturb the counts.
    platform::drain_main_queue();
    // The manual clock is in place before the controller is made, so the controller's timers run
    // on test time. TearDown goes the other way: controller first, then the queue, and the clock
    // last.
    clock_ = std::make_unique<platform::ManualTimerClock>();
    controller_ = std::make_shared<WexoDocManager>();
    controller_->view().set_settings_source([] { return utilities::CRSettings{}; });
    engine_ = std::make_shared<ScriptedSelectionEngine>();
    controller_->vector().set_current_skia_engine(engine_);
  }
  void TearDown() override {
    controller_.reset();
    platform::drain_main_queue();
    clock_.reset();
  }
  // Moving the clock lets due timers fire, and draining the queue then runs what they posted.
  // Checks made after this see the finished result.
  void advance(std::chrono::milliseconds duration) {
    clock_->advance(duration);
    platform::drain_main_queue();
  }
  WexoSelectionRefresh& job() { return controller_->tools().selection_refresh(); }

  std::unique_ptr<platform::ManualTimerClock> clock_;
  std::shared_ptr<WexoDocManager> controller_;
  std::shared_ptr<ScriptedSelectionEngine> engine_;
};

TEST_F(SelectionRefresh, a_flag_pass_runs_once_per_selection_and_undo_position) {
  const SVGSelectedPanel rect = selection(R"({"has_selection":true,"tagName":"rect"})");
  const SVGSelectedPanel path = selection(R"({"has_selection":true,"tagName":"path"})");
  struct Step {
    const char* what;
    const SVGSelectedPanel* panel;
    std::optional<std::int64_t> undo_position;
    // The expected totals are running sums. A repeat adds nothing, a new undo position adds a pass
    // for the same selection, and going back to the first selection adds one too, because only the
    // latest pass is compared, not all earlier ones.
    std::uint64_t passes_after;
  } steps[] = {
      {"a first selection", &rect, std::nullopt, 1},
      {"the same again", &rect, std::nullopt, 1},
      {"the same after an edit", &rect, 1, 2},
      {"another selection", &path, std::nullopt, 3},
      {"back to the first", &rect, std::nullopt, 4},
  };
  for (const Step& s : steps) {
    if (s.undo_position) controller_->document().undo_position().note(*s.undo_position);
    const std::uint64_t before = job().passes();
    job().refresh(*s.panel);
    // At 99 ms the pass must still be waiting; the other tests show that it has run by 100 ms.
    // Each pass syncs the engine once, so both counters have to agree.
    advance(99ms);
    EXPECT_EQ(job().passes(), before) << s.what << ": nothing before the quiet moment ends";
    advance(1s);
    EXPECT_EQ(job().passes(), s.passes_after) << s.what;
    EXPECT_EQ(engine_->syncs, static_cast<int>(s.passes_after)) << s.what;
  }
  EXPECT_EQ(&controller_->tools().selection_refresh().availability(), &job().availability())
      << "the window hands out its job";
}

TEST_F(SelectionRefresh, break_link_follows_every_selection_change_and_is_set_only_when_it_differs) {
  WexoSymbolsStore& symbols = WexoSymbolsStore::shared();
  // The store is shared by the process and may hold an earlier test's answer, so it is brought to
  // a known state before the observer starts counting.
  job().refresh(std::nullopt);
  ASSERT_FALSE(symbols.can_break_link());
  int notices = 0;
  const auto observer = symbols.add_observer([&notices] { ++notices; });
  const SVGSelectedPanel rect = selection(R"({"has_selection":true,"tagName":"rect"})");
  job().refresh(rect);
  EXPECT_TRUE(symbols.can_break_link()) << "at once, without the palette showing";
  job().refresh(rect);
  EXPECT_EQ(notices, 1) << "the same answer is not published again";
  job().refresh(std::nullopt);
  EXPECT_FALSE(symbols.can_break_link());
  EXPECT_EQ(notices, 2);
  // The observer refers to a local counter and must be gone before the test returns.
  symbols.remove_observer(observer);
}

TEST_F(SelectionRefresh, no_selection_resets_the_flags_and_asks_for_crop_marks_on_a_later_turn) {
  job().refresh(selection(R"({"has_selection":true,"tagName":"rect"})"));
  advance(100ms);
  EXPECT_TRUE(job().availability().outline_stroke_available);

  EXPECT_TRUE(job().availability().crop_marks_make_available);
  // Make is now false and release true, the reverse of a plain reset on one side, so the later
  // check can tell the engine's answer from cleared flags.
  engine_->crop_marks = {false, true};
  const int asked = engine_->crop_mark_queries;
  job().refresh(std::nullopt);
  EXPECT_FALSE(job().availability().outline_stroke_available) << "reset at once";
  EXPECT_FALSE(job().availability().crop_marks_make_available);
  EXPECT_EQ(engine_->crop_mark_queries, asked) << "the crop marks are asked on a later turn";
  platform::drain_main_queue();
  EXPECT_EQ(engine_->crop_mark_queries, asked + 1);
  EXPECT_FALSE(job().availability().crop_marks_make_available);
  EXPECT_TRUE(job().availability().crop_marks_release_available);

  engine_->outline = false;
  job().refresh(selection(R"({"has_selection":true,"tagName":"path"})"));
  // The cancel comes before the quiet moment ends, so the count stays at 1 from the first pass.
  // The cancelled selection is not remembered as done: asking for it again below does run a pass,
  // the second.
  job().cancel();
  advance(1s);
  EXPECT_EQ(job().passes(), 1u) << "a cancelled pass does not run";
  job().refresh(selection(R"({"has_selection":true,"tagName":"path"})"));
  advance(100ms);
  EXPECT_EQ(job().passes(), 2u);
  EXPECT_FALSE(job().availability().outline_stroke_available);
}

}  // namespace

}  // namespace brenlow
