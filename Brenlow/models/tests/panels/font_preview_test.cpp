// The live font preview on a manual clock: spacing of sends, reverts on
// marker rows, commits against the cancel a closing menu queues, failures
// to arm logged once per menu cycle, and a session that outlives its engine.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Brenlow/models/text/WexoFontPreview.h"
#include "Brenlow/models/text/font_list_entries.h"
#include "Brenlow/models/window-state/WexoEditorEngine.h"
#include "platform/main_queue.h"
#include "platform/timer.h"

namespace brenlow {
namespace {

using namespace std::chrono_literals;
using Calls = std::vector<std::string>;

// Turns each preview call into one line of text, so a test can compare the whole order of calls at
// once. The lines go into a list the fixture owns, so what a destroyed engine recorded can still
// be read.
class RecordingEngine : public WexoEditorEngine {
 public:
  // The name goes in front of each line, which tells two engines sharing one list apart, as in
  // "1:begin" and "2:begin".
  explicit RecordingEngine(Calls& calls, std::string name = "") : calls_(calls), name_(std::move(name)) {}
  void setActivePaintTarget(SVGPanelEnumColorType) override {}
  bool bridge_ready() const override { return ready; }
  void js_font_preview_begin_now() override { calls_.push_back(name_ + "begin"); }
  void js_font_preview_apply_now(std::string_view family) override {
    calls_.push_back(name_ + "apply " + std::string(family));
  }
  void js_font_preview_end_now(const std::optional<std::string>& family) override {
    // An end without a family, which restores the text, is recorded as "end -"; an end that keeps
    // Arial is "end Arial".
    calls_.push_back(name_ + "end " + family.value_or("-"));
  }
  bool ready = true;

 private:
  Calls& calls_;
  std::string name_;
};

class FontPreview : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    // Runs whatever is already queued, so that a later drain in the test body runs only work
    // queued by that test.
    platform::drain_main_queue();
  }
  WexoFontPreview::Environment environment() {
    // The clock and the front engine are read at the time of the call, so a test may set front
    // after building the preview. The lambdas hold the fixture's address, which is sound because
    // the preview is a local of the test body and dies before the fixture.
    return {[this] { return clock.now(); }, [this] { return front; }, [this](std::string_view l) {
              log.emplace_back(l);
            }};
  }
  // Menu identities.
  int menu = 0, submenu = 0;
  platform::ManualTimerClock clock;
  Calls calls;
  std::vector<std::string> log;
  // Declared after calls and so destroyed before it: an engine held here never outlives the list
  // it refers to.
  std::shared_ptr<WexoEditorEngine> front;
};

TEST_F(FontPreview, three_quick_highlights_send_the_first_at_once_and_the_last_when_the_timer_fires) {
  auto engine = std::make_shared<RecordingEngine>(calls);
  WexoFontPreview preview(environment());
  ASSERT_TRUE(preview.armSession(engine));
  preview.preview("Arial");
  // Georgia is asked for at 20 ms and Inter at 50 ms, so the restarted timer is due at 110 ms; the
  // checks below look at 109 ms and 110 ms.
  clock.advance(20ms);
  preview.preview("Georgia");
  clock.advance(30ms);
  preview.preview("Inter");
  EXPECT_EQ(calls, (Calls{"begin", "apply Arial"}));
  // The timer restarted with the newest request: 60 ms after it.
  clock.advance(59ms);
  EXPECT_EQ(calls.size(), 2u);
  clock.advance(1ms);
  EXPECT_EQ(calls, (Calls{"begin", "apply Arial", "apply Inter"}));
  // Back onto the family shown: nothing is sent, now or later.
  clock.advance(200ms);
  preview.preview("Inter");
  clock.advance(200ms);
  EXPECT_EQ(calls.size(), 3u);
  EXPECT_EQ(preview.previewing(), "Inter");
}

TEST_F(FontPreview, a_marker_row_reverts_the_text_while_the_session_stays_armed) {
  auto engine = std::make_shared<RecordingEngine>(calls);
  WexoFontPreview preview(environment());
  preview.armSession(engine);
  for (const std::string_view marker : {kRecentSeparatorEntry, kRecentHeaderEntry, kMixedFamilyEntry}) {
    SCOPED_TRACE(std::string(marker));
    // Drops the begin left by arming, or the lines of the previous pass, so every pass expects the
    // same two calls.
    calls.clear();
    // Waiting 100 ms puts the request outside the 60 ms spacing, so it is sent at once instead of
    // waiting for the timer.
    clock.advance(100ms);
    preview.preview("Arial");
    clock.advance(100ms);
    preview.preview(std::string(marker));
    EXPECT_EQ(calls, (Calls{"apply Arial", "end -"}));
    EXPECT_TRUE(preview.session());
    EXPECT_EQ(preview.previewing(), std::nullopt);
  }
  clock.advance(100ms);
  preview.preview("Georgia");
  EXPECT_EQ(calls.back(), "apply Georgia") << "no second begin";
  // A marker is not a family: the commit is refused and, unlike an accepted one, leaves the
  // session open.
  EXPECT_FALSE(preview.commit(kMixedFamilyEntry));
  EXPECT_FALSE(preview.commit(kRecentHeaderEntry));
  EXPECT_TRUE(preview.session());
}

TEST_F(FontPreview, a_choice_in_a_closing_menu_beats_the_queued_cancel_and_escape_restores_next_turn) {
  auto engine = std::make_shared<RecordingEngine>(calls);
  front = engine;
  WexoFontPreview preview(environment());
  // A choice: the menu closes, then its item's action commits.
  preview.menuWillOpen(&menu);
  preview.preview("Arial");
  // Closing only queues the cancel. The commit comes before the drain and ends the session itself,
  // so the drain adds no "end -" after "end Arial".
  preview.menuDidClose(&menu);
  EXPECT_TRUE(preview.commit("Arial"));
  platform::drain_main_queue();
  EXPECT_EQ(calls, (Calls{"begin", "apply Arial", "end Arial"}));
  EXPECT_FALSE(preview.session());
  // Escape: the same close without a choice restores on the next turn.
  calls.clear();
  preview.menuWillOpen(&menu);
  clock.advance(100ms);
  preview.preview("Georgia");
  preview.menuDidClose(&menu);
  EXPECT_EQ(calls, (Calls{"begin", "apply Georgia"}));
  platform::drain_main_queue();
  EXPECT_EQ(calls, (Calls{"begin", "apply Georgia", "end -"}));
  EXPECT_FALSE(preview.commit("Georgia")) << "no session is left to commit";
}

TEST_F(FontPreview, closing_a_submenu_keeps_the_session_of_its_open_parent) {
  auto engine = std::make_shared<RecordingEngine>(calls);
  front = engine;
  WexoFontPreview preview(environment());
  preview.menuWillOpen(&menu);
  preview.menuWillOpen(&submenu);
  preview.preview("Arial");
  // One of two open menus closes, so the drain leaves the session alone; it ends only with the
  // drain after the parent has closed too.
  preview.menuDidClose(&submenu);
  platform::drain_main_queue();
  EXPECT_TRUE(preview.session());
  EXPECT_EQ(calls, (Calls{"begin", "apply Arial"}));
  preview.menuDidClose(&menu);
  platform::drain_main_queue();
  EXPECT_FALSE(preview.session());
}

TEST_F(FontPreview, an_engine_gone_mid_session_re_arms_on_the_front_engine_keeping_the_request) {
  auto first = std::make_shared<RecordingEngine>(calls, "1:");
  WexoFontPreview preview(environment());
  preview.armSession(first);
  preview.preview("Arial");
  clock.advance(10ms);
  preview.preview("Georgia");
  // The preview does not keep the engine alive: dropping the test's pointer destroys it while
  // Georgia still waits for the timer started at 10 ms.
  first.reset();
  auto second = std::make_shared<RecordingEngine>(calls, "2:");
  front = second;
  // Brings the clock to 70 ms, when Georgia is due. The send finds the old engine gone, begins a
  // session on the front one and applies the waiting family there; the first engine gets no end.
  clock.advance(60ms);
  EXPECT_EQ(calls, (Calls{"1:begin", "1:apply Arial", "2:begin", "2:apply Georgia"}));
  EXPECT_EQ(log, (std::vector<std::string>{"engine gone mid-session \u2192 re-arming"}));
  EXPECT_TRUE(preview.commit("Georgia"));
  EXPECT_EQ(calls.back(), "2:end Georgia");
}

TEST_F(FontPreview, a_failure_to_arm_is_logged_once_per_menu_cycle) {
  struct Case {
    bool engine, ready;
    std::string line;
  } cases[] = {
      {false, false, "session NOT armed \u2014 no bridge resolved"},
      {true, false, "session NOT armed \u2014 bridge not ready (page still booting)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    log.clear();
    auto engine = std::make_shared<RecordingEngine>(calls);
    engine->ready = c.ready;
    front = c.engine ? engine : nullptr;
    WexoFontPreview preview(environment());
    // Two previews and a commit fail in each cycle but leave a single line, and the next opening
    // allows one more, hence two equal lines for two cycles.
    for (int cycle = 0; cycle < 2; ++cycle) {
      preview.menuWillOpen(&menu);
      preview.preview("Arial");
      preview.preview("Georgia");
      EXPECT_FALSE(preview.commit("Georgia"));
      preview.menuDidClose(&menu);
      platform::drain_main_queue();
    }
    EXPECT_EQ(log, (std::vector<std::string>{c.line, c.line}));
    // The list is not cleared between the cases, so it must stay empty through all four cycles.
    EXPECT_TRUE(calls.empty());
  }
}

TEST_F(FontPreview, the_hinted_engine_stands_in_for_a_missing_front_engine_and_a_cancel_restores) {
  auto engine = std::make_shared<RecordingEngine>(calls);
  WexoFontPreview preview(environment());
  // The front engine stays null in this test, so only the hinted one can take the session.
  preview.hinted = engine;
  preview.preview(std::nullopt);
  EXPECT_TRUE(calls.empty()) << "no family asks for no session";
  preview.preview("Arial");
  EXPECT_TRUE(preview.session());
  preview.cancel();
  // The second cancel finds no session and must not add another end.
  preview.cancel();
  EXPECT_EQ(calls, (Calls{"begin", "apply Arial", "end -"}));
  // A request still waiting for its timer is dropped by the cancel.
  preview.preview("Georgia");
  preview.preview("Inter");
  EXPECT_TRUE(preview.debouncing());
  preview.cancel();
  // Goes well past the 60 ms spacing, so a timer that survived the cancel would have fired and
  // sent Inter.
  clock.advance(100ms);
  EXPECT_EQ(calls.back(), "end -");
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "apply Inter"), 0);
}

}  // namespace
}  // namespace brenlow
