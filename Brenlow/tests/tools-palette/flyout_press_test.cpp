// The flyout slot's long press on an injected clock: what opens the flyout,
// what still clicks, and that a press that opened never also clicks.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "Brenlow/models/palettes/WexoFlyoutPress.h"
#include "platform/timer.h"

namespace brenlow {
namespace {

using std::chrono::milliseconds;

// Plays scripted pointer gestures into a WexoFlyoutPress and counts how often the flyout opened
// and how often the release counted as a click. A case is a list of Steps; run() feeds them in
// order to one press object while a manual clock stands in for real time, then hands back an
// Outcome to compare. The last test drives the press directly to look at its states between the
// steps. Positions are in a square cell of the size below.
constexpr double kCell = 32;

// Filled by position, so a wait has to write two zeros before its milliseconds: {wait, 0, 0, 350}.
struct Step {
  enum Kind { down, down_control, drag, wait, up, right, double_click } kind;
  double x = 0;
  double y = 0;
  int ms = 0;
};

struct Outcome {
  int opens = 0;
  int clicks = 0;
};

// The press is not handed the clock, yet advance() is what fires its timer, so the manual clock
// has to exist before the first down. Clicks are counted from what up() returns, openings from the
// callback.
Outcome run(const std::vector<Step>& steps) {
  platform::ManualTimerClock clock;
  WexoFlyoutPress press;
  Outcome outcome;
  auto open = [&] { ++outcome.opens; };
  for (const Step& step : steps) {
    switch (step.kind) {
      case Step::down:
        press.down({step.x, step.y}, kCell, false, open);
        break;
      case Step::down_control:
        press.down({step.x, step.y}, kCell, true, open);
        break;
      case Step::drag:
        press.drag({step.x, step.y});
        break;
      case Step::wait:
        clock.advance(milliseconds(step.ms));
        break;
      case Step::up:
        if (press.up({step.x, step.y}, kCell)) ++outcome.clicks;
        break;
      case Step::right:
        press.right_click(open);
        break;
      case Step::double_click:
        press.double_click();
        break;
    }
  }
  return outcome;
}

TEST(FlyoutPress, gestures_open_or_click) {
  struct Case {
    const char* name;
    std::vector<Step> steps;
    Outcome outcome;
  };
  // Outcomes read {opens, clicks}. The corner starts at 32 - 12 = 20 on both axes, so (20, 19.9)
  // is just outside it. Beyond the edge, x = 37 is 5 points out and still clicks, x = 39 is 7 out
  // and does not.
  const std::vector<Case> cases = {
      {"quick click", {{Step::down, 10, 10}, {Step::wait, 0, 0, 100}, {Step::up, 10, 10}}, {0, 1}},
      {"held 0.35 s opens, the release does not click",
       {{Step::down, 10, 10}, {Step::wait, 0, 0, 350}, {Step::up, 10, 10}},
       {1, 0}},
      {"held 0.34 s still clicks", {{Step::down, 10, 10}, {Step::wait, 0, 0, 340}, {Step::up, 10, 10}}, {0, 1}},
      {"a 7-point drag opens at once",
       {{Step::down, 10, 10}, {Step::drag, 17, 10}, {Step::up, 17, 10}, {Step::wait, 0, 0, 400}},
       {1, 0}},
      {"a 6-point drag released early clicks",
       {{Step::down, 10, 10}, {Step::drag, 16, 10}, {Step::wait, 0, 0, 200}, {Step::up, 16, 10}},
       {0, 1}},
      {"a 6-point drag held keeps waiting for the timer",
       {{Step::down, 10, 10}, {Step::drag, 16, 10}, {Step::wait, 0, 0, 350}, {Step::up, 16, 10}},
       {1, 0}},
      {"the bottom-right corner opens at once", {{Step::down, 25, 25}, {Step::up, 25, 25}}, {1, 0}},
      {"the corner square starts 12 points in", {{Step::down, 20, 19.9}, {Step::up, 20, 19.9}}, {0, 1}},
      {"Control opens at once", {{Step::down_control, 4, 4}, {Step::up, 4, 4}}, {1, 0}},
      {"a right click opens", {{Step::right}}, {1, 0}},
      {"released 5 points beyond the edge clicks",
       {{Step::down, 30, 10}, {Step::drag, 36, 10}, {Step::up, 37, 10}},
       {0, 1}},
      {"released 7 points beyond the edge does nothing",
       {{Step::down, 31, 10}, {Step::drag, 36, 10}, {Step::up, 39, 10}},
       {0, 0}},
      {"a double click stops the timer and never clicks",
       {{Step::down, 10, 10}, {Step::double_click}, {Step::wait, 0, 0, 500}, {Step::up, 10, 10}},
       {0, 0}},
      {"a new press forgets the old timer",
       {{Step::down, 10, 10}, {Step::wait, 0, 0, 300}, {Step::up, 10, 10}, {Step::down, 10, 10},
        {Step::wait, 0, 0, 300}, {Step::up, 10, 10}},
       {0, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome got = run(c.steps);
    EXPECT_EQ(got.opens, c.outcome.opens);
    EXPECT_EQ(got.clicks, c.outcome.clicks);
  }
}

// Opening ends both armed and waiting, while opened stays true through the release and is cleared
// only by the next down.
TEST(FlyoutPress, states_idle_waiting_opened) {
  platform::ManualTimerClock clock;
  WexoFlyoutPress press;
  int opens = 0;
  press.down({10, 10}, kCell, false, [&] { ++opens; });
  EXPECT_TRUE(press.armed());
  EXPECT_TRUE(press.waiting());
  EXPECT_FALSE(press.opened());
  clock.advance(milliseconds(350));
  EXPECT_EQ(opens, 1);
  EXPECT_FALSE(press.armed());
  EXPECT_FALSE(press.waiting());
  EXPECT_TRUE(press.opened());
  // A drag after opening opens nothing more.
  press.drag({30, 30});
  EXPECT_EQ(opens, 1);
  EXPECT_FALSE(press.up({10, 10}, kCell));
  EXPECT_TRUE(press.opened());
  press.down({10, 10}, kCell, false, [&] { ++opens; });
  EXPECT_FALSE(press.opened());
  EXPECT_TRUE(press.waiting());
  // Exactly one timer is left: the second press started its own and the fired one is gone.
  EXPECT_EQ(clock.pending(), 1u);
}

}  // namespace
}  // namespace brenlow
