// The text value dialog's live preview shows the last of quick changes once
// the delay has run out, outside history, and ends with the preview taken
// back and at most one application of the final value; the clock is the
// tests' manual one.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Brenlow/models/dialogs/WexoTextValueDialog.h"
#include "Brenlow/models/dialogs/WexoTextValuePreview.h"
#include "platform/timer.h"

namespace brenlow {

namespace {

using namespace std::chrono_literals;

// A text whose value the preview shows over the committed one.
struct FakeText {
  double committed = 0;
  std::optional<double> shown;
  std::vector<double> previews;
  std::vector<double> applied;

  double visible() const { return shown.value_or(committed); }
  WexoTextValuePreview::Operations operations() {
    return {[this](double v) {
              shown = v;
              previews.push_back(v);
            },
            [this] { shown.reset(); },
            [this](double v) {
              committed = v;
              applied.push_back(v);
            }};
  }
};

// The number is a value for type and ok, milliseconds for wait, and unused for cancel.
struct Step {
  enum Kind { type, wait, ok, cancel } kind;
  double number = 0;
};

struct Case {
  const char* name;
  std::vector<Step> steps;
  std::vector<double> previews;
  std::vector<double> applied;
  double visible;
};

TEST(TextValuePreview, previews_and_endings_leave_at_most_one_application) {
  const double start = 10;
  // The delay is 200 ms and starts again with each change: values typed at 0, 150 and 300 ms give
  // one preview, at 500 ms, of the last. A wait of 199 ms is one short, so OK drops that preview.
  // A value equal to the one shown is not previewed again, and OK with the start value applies
  // nothing, even after other previews. Typing after Cancel has no effect.
  const Case cases[] = {
      {"three quick values preview only the last",
       {{Step::type, 11}, {Step::wait, 150}, {Step::type, 12}, {Step::wait, 150}, {Step::type, 13}, {Step::wait, 200},
        {Step::cancel}},
       {13},
       {},
       10},
      {"back to the start value previews it again",
       {{Step::type, 20}, {Step::wait, 200}, {Step::type, 10}, {Step::wait, 200}, {Step::type, 10}, {Step::wait, 200},
        {Step::cancel}},
       {20, 10},
       {},
       10},
      {"OK with the start value after previews applies nothing",
       {{Step::type, 20}, {Step::wait, 200}, {Step::type, 30}, {Step::wait, 200}, {Step::ok, 10}},
       {20, 30},
       {},
       10},
      {"OK with the previewed value applies it once",
       {{Step::type, 20}, {Step::wait, 200}, {Step::ok, 20}, {Step::wait, 400}},
       {20},
       {20},
       20},
      {"OK before the delay drops the waiting preview",
       {{Step::type, 25}, {Step::wait, 199}, {Step::ok, 25}, {Step::wait, 400}},
       {},
       {25},
       25},
      {"Cancel after three previews leaves the text as it was",
       {{Step::type, 1}, {Step::wait, 200}, {Step::type, 2}, {Step::wait, 200}, {Step::type, 3}, {Step::wait, 200},
        {Step::cancel}, {Step::type, 4}, {Step::wait, 400}},
       {1, 2, 3},
       {},
       10},
      {"a negative value previews and applies",
       {{Step::type, -5}, {Step::wait, 200}, {Step::ok, -5}},
       {-5},
       {-5},
       -5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The preview is not handed this clock, yet advance() drives its delay, so the clock must
    // exist before the first update. A new one for each case keeps timers from carrying over.
    platform::ManualTimerClock clock;
    FakeText text;
    text.committed = start;
    auto preview = std::make_shared<WexoTextValuePreview>(text.operations(), start);
    for (const Step& step : c.steps) {
      switch (step.kind) {
        case Step::type: preview->update(step.number); break;
        case Step::wait: clock.advance(std::chrono::milliseconds(static_cast<int>(step.number))); break;
        case Step::ok:
          preview->commit(step.number);
          // Closing the window reverts even after OK. This must neither undo the applied value nor
          // apply it a second time.
          preview->revert();  // the window's close after OK
          break;
        case Step::cancel: preview->revert(); break;
      }
    }
    EXPECT_EQ(text.previews, c.previews);
    EXPECT_EQ(text.applied, c.applied);
    EXPECT_FALSE(text.shown) << "the preview outlives the dialog";
    EXPECT_DOUBLE_EQ(text.visible(), c.visible);
    // No timer may be left waiting once the dialog has ended, whichever way it ended.
    EXPECT_EQ(clock.pending(), 0u);
  }
}

TEST(TextValuePreview, counts_its_previews_and_forgets_them_at_the_end) {
  platform::ManualTimerClock clock;
  FakeText text;
  auto preview = std::make_shared<WexoTextValuePreview>(text.operations(), 0);
  preview->update(4);
  clock.advance(200ms);
  preview->update(4);  // the value shown already
  clock.advance(200ms);
  preview->update(0);
  clock.advance(200ms);
  // Previews of 4 and then 0 count; the repeated 4 does not. lastApplied speaks of previews too:
  // it is 0 here although nothing was committed.
  EXPECT_EQ(preview->steps(), 2);
  EXPECT_DOUBLE_EQ(preview->lastApplied(), 0);
  preview->revert();
  EXPECT_TRUE(preview->finished());
  EXPECT_EQ(preview->steps(), 0);
  EXPECT_TRUE(text.applied.empty());
}

TEST(TextValuePreview, a_preview_released_before_its_delay_shows_nothing) {
  platform::ManualTimerClock clock;
  FakeText text;
  {
    // The block ends with the update still waiting. Releasing the last owner has to stop it; a
    // timer that kept the preview alive would show 7 after the advance.
    auto preview = std::make_shared<WexoTextValuePreview>(text.operations(), 0);
    preview->update(7);
  }
  clock.advance(400ms);
  EXPECT_TRUE(text.previews.empty());
  EXPECT_FALSE(text.shown);
}

TEST(TextValueDialog, every_change_reaches_the_preview_and_OK_hands_on_the_value) {
  std::vector<double> previews;
  std::vector<double> confirmed;
  int cancels = 0;
  // These closures are called directly, without the delay, so previews lists each accepted change
  // as it happens.
  WexoTextValueDialog dialog(
      "Tracking", "px", [&](double v) { previews.push_back(v); }, [&] { ++cancels; },
      [&](double v) { confirmed.push_back(v); }, 25);
  EXPECT_EQ(dialog.valueText(), "25");
  struct Entry {
    double typed;
    const char* text;
  };
  // The text is rounded to two decimals but the value is not: −3.126 shows as −3.13 and is
  // previewed as −3.126. The repeated 12.5 adds no second preview.
  for (const Entry& e : {Entry{12.5, "12.5"}, {12.5, "12.5"}, {-3.126, "-3.13"}, {0.333333, "0.33"}}) {
    dialog.setValue(e.typed);
    EXPECT_EQ(dialog.valueText(), e.text) << e.typed;
  }
  dialog.setValue(std::numeric_limits<double>::infinity());
  dialog.setValue(std::nan(""));
  EXPECT_DOUBLE_EQ(dialog.value(), 0.333333) << "not finite is refused";
  EXPECT_EQ(previews, (std::vector<double>{12.5, -3.126, 0.333333})) << "an unchanged value is no change";
  dialog.ok();
  EXPECT_EQ(confirmed, std::vector<double>{0.333333});
  // Cancelling after OK still calls the cancel closure, but does not hand the value on again.
  dialog.cancel();
  EXPECT_EQ(cancels, 1);
  EXPECT_EQ(confirmed.size(), 1u);
}

}  // namespace

}  // namespace brenlow
