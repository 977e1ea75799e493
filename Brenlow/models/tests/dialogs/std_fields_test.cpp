// The kit's standard fields: the number field's text, typing, Return, focus,
// Escape and arrows; the slider that applies when the pointer rests; the
// whole-number bindings of the slider row.
#include "Brenlow/models/dialogs/WexoStdNumberField.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Brenlow/models/dialogs/WexoStdSlider.h"

namespace brenlow {

namespace {

// A number field bound to a plain double, with counters for its callbacks. The closures hold this,
// so a Field must not move, and the field member comes last because its closures use the members
// above it. live stands for what the editor holds; setting it without calling type() gives text
// the field has not yet been told of.
struct Field {
  double bound = 0;
  int commits = 0;
  std::vector<bool> focus;
  std::optional<std::string> live;
  WexoStdNumberField field;
  explicit Field(double start, double lower = -100, double upper = 100, int decimals = 0, bool isSigned = false)
      : bound(start),
        field({.value = {[this] { return bound; }, [this](double x) { bound = x; }},
               .lower = lower,
               .upper = upper,
               .decimals = decimals,
               .isSigned = isSigned,
               .onFocusChange = [this](bool f) { focus.push_back(f); },
               .onCommit = [this] { ++commits; },
               .liveEditorText = [this] { return live; }}) {
    field.appeared();
  }
  // Typing: the editor holds the text and the field hears of it.
  void type(const std::string& text) {
    // Set before textChanged, so the field finds the new text if it asks the editor while handling
    // the change.
    live = text;
    field.textChanged(text);
  }
};

TEST(StdNumberField, formats_with_decimals_and_plus_and_reads_loosely) {
  Field signed_one(0, -100, 100, 1, true);
  EXPECT_EQ(signed_one.field.format(5), "+5.0");
  EXPECT_EQ(signed_one.field.format(0), "0.0");
  // −2.25 is exact in binary and so a true tie, which goes to the even digit: −2.2, not −2.3.
  EXPECT_EQ(signed_one.field.format(-2.25), "-2.2");
  // A negative count of decimals formats like zero decimals.
  Field none(0, -100, 100, -1);
  EXPECT_EQ(none.field.format(2.5), "2");  // printf rounds half to even
  // Signs, spaces, a percent or a degree sign around the number are tolerated, and the result is
  // clamped to −100…100. A decimal comma is not read here, and nan counts as no number although
  // the C parsers accept it.
  const std::vector<std::pair<std::string, std::optional<double>>> reads = {
      {"\xE2\x88\x92" "12", -12}, {"12 %", 12}, {"+7", 7},    {" 30\xC2\xB0", 30}, {"\xC2\xA0" "4\t", 4},
      {"abc", std::nullopt},      {"", std::nullopt}, {"1,5", std::nullopt}, {"++7", 7},
      {"999", 100},               {"-1e9", -100},     {"1e2", 100},          {"nan", std::nullopt},
  };
  for (const auto& [text, expected] : reads) EXPECT_EQ(none.field.read(text), expected) << text;
}

TEST(StdNumberField, typing_commits_at_once_and_return_shows_the_clamped_number) {
  Field f(10, 0, 100);
  f.field.focusGained();
  f.type("999");
  EXPECT_EQ(f.bound, 100);
  EXPECT_EQ(f.commits, 1);
  EXPECT_EQ(f.field.text(), "999");  // as typed until Return
  f.field.submit();
  EXPECT_EQ(f.field.text(), "100");
  EXPECT_EQ(f.commits, 1);  // the same number is not written again
  f.type("abc");
  // Text without a number leaves the bound value alone, and Return puts that value back into the
  // field without a commit.
  f.field.submit();
  EXPECT_EQ(f.field.text(), "100");
  EXPECT_EQ(f.commits, 1);
  f.field.boundValueChanged();  // while focused the typed text stays
  f.bound = 40;
  f.type("4");
  f.bound = 50;
  // A change from outside does not overwrite text being typed; externalEdit is the call that
  // replaces it even while the field has focus.
  f.field.boundValueChanged();
  EXPECT_EQ(f.field.text(), "4");
  f.field.externalEdit();
  EXPECT_EQ(f.field.text(), "50");
}

TEST(StdNumberField, escape_restores_the_entry_number_and_drops_focus_without_a_second_commit) {
  Field f(10, 0, 100);
  f.field.focusGained();
  f.type("25");
  EXPECT_EQ(f.bound, 25);
  // Dropping focus runs inside escape, while the editor still holds "25". That focus loss must not
  // commit the 25 again, or the restored 10 would be lost.
  f.field.escape([&] { f.field.focusLost(); });
  EXPECT_EQ(f.bound, 10);
  EXPECT_EQ(f.field.text(), "10");
  EXPECT_EQ(f.commits, 2);  // the typing, then the revert
  EXPECT_EQ(f.focus, (std::vector<bool>{true, false}));
  EXPECT_FALSE(f.field.editing());
  // Focus loss after typing commits the typed number.
  f.field.focusGained();
  // Only the editor knows this text, as textChanged was not called, so focusLost has to read it
  // from there.
  f.live = "33";
  f.field.focusLost();
  EXPECT_EQ(f.bound, 33);
}

TEST(StdNumberField, arrows_step_by_decimals_shift_and_alt) {
  struct Case {
    int decimals;
    bool shift, alt;
    double expected;
  };
  // The step is 1 without decimals and 0.1 with two. Shift multiplies it by ten and Alt divides it
  // by ten, so both together cancel out: 10 becomes 10.1 at two decimals.
  for (const Case& c : std::vector<Case>{{0, false, false, 11},
                                         {0, true, false, 20},
                                         {2, false, false, 10.1},
                                         {2, false, true, 10.01},
                                         {2, true, true, 10.1},
                                         {0, false, true, 10.1}}) {
    Field f(10, 0, 100, c.decimals);
    f.field.arrow(true, c.shift, c.alt);
    EXPECT_DOUBLE_EQ(f.bound, c.expected) << c.decimals << c.shift << c.alt;
  }
  Field f(10, 0, 100);
  f.live = "50";  // steps from the typed number
  f.field.arrow(false, false, false);
  EXPECT_EQ(f.bound, 49);
  f.live = "x";  // from the bound number when the text gives none
  f.field.arrow(false, false, false);
  EXPECT_EQ(f.bound, 48);
}

TEST(StdNumberField, a_whole_number_binding_keeps_its_value_under_a_tenth_step_but_still_commits) {
  std::int64_t whole = 10;
  int commits = 0;
  WexoStdNumberField field({.value = wholeNumberBinding({[&] { return whole; }, [&](std::int64_t v) { whole = v; }}),
                            .lower = 0,
                            .upper = 100,
                            .onCommit = [&] { ++commits; }});
  field.appeared();
  // 10 + 0.1 rounds back to 10 in the binding. The commit is still reported, so onCommit does not
  // mean that the bound number changed.
  field.arrow(true, false, true);
  EXPECT_EQ(whole, 10);
  EXPECT_EQ(field.text(), "10");
  EXPECT_EQ(commits, 1);
}

// Scheduled rests the test fires by hand.
struct ManualClock {
  std::vector<std::function<void()>> pending;
  WexoStdSlider::Scheduler scheduler() {
    return [this](std::chrono::milliseconds delay, std::function<void()> fire) {
      EXPECT_EQ(delay, WexoStdSlider::kRestDelay);
      pending.push_back(std::move(fire));
      return platform::Timer();
    };
  }
  void fire_all() {
    // The list is moved out first, so a callback that schedules a new rest adds to a fresh list
    // and cannot disturb the loop. clear() gives the moved-from vector a known state.
    auto due = std::move(pending);
    pending.clear();
    for (auto& f : due) f();
  }
};

TEST(StdSlider, a_drag_writes_only_when_the_pointer_rests_and_at_release) {
  ManualClock clock;
  double bound = 0;
  int changes = 0;
  WexoStdSlider slider({.value = {[&] { return bound; }, [&](double x) { bound = x; }},
                        .lower = 0,
                        .upper = 100,
                        .step = 1,
                        .onChange = [&] { ++changes; },
                        .schedule = clock.scheduler()});
  auto& drawn = *slider.slider();
  drawn.dragChanged(20, 100);
  drawn.dragChanged(40, 100);
  EXPECT_EQ(bound, 0);
  EXPECT_TRUE(slider.restPending());
  clock.fire_all();  // the first report was superseded; the second rests
  EXPECT_EQ(changes, 1);
  // The range of 36 to 40 leaves the exact mapping of position 40 open, but excludes the first
  // report at 20.
  EXPECT_NEAR(bound, 38, 2);
  double rested = bound;
  drawn.dragChanged(80, 100);
  drawn.endDrag();  // release writes at once and cancels the rest
  EXPECT_FALSE(slider.restPending());
  EXPECT_EQ(changes, 2);
  EXPECT_NE(bound, rested);
  // The rest scheduled by the drag is still in the list and fires here; after the release it must
  // write nothing.
  clock.fire_all();
  EXPECT_EQ(changes, 2);
  // Clamped to 100 and counted as the third change. Setting 100 again equals the bound value and
  // is not reported.
  slider.set(500);
  EXPECT_EQ(bound, 100);
  slider.set(100);
  EXPECT_EQ(changes, 3);
}

TEST(StdSlider, whole_numbers_round_halves_away_from_zero_and_skip_equal_writes) {
  std::int64_t value = 0;
  int edits = 0;
  auto binding = wholeNumberBinding({[&] { return value; }, [&](std::int64_t v) { value = v; }}, [&] { ++edits; });
  binding(2.5);
  EXPECT_EQ(value, 3);
  binding(-2.5);
  EXPECT_EQ(value, -3);
  // Rounds to −3, which is already there, so neither the write nor the edit callback happens.
  binding(-3.2);
  EXPECT_EQ(edits, 2);
  // No 64-bit integer can hold this, and converting it would be undefined behaviour, so the value
  // stays as it was.
  binding(1e300);
  EXPECT_EQ(value, -3);
}

}  // namespace

}  // namespace brenlow
