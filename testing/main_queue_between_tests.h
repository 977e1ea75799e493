#pragma once

// Work a test leaves on the main queue closes over that test's objects. Run
// by the next test, it would touch them freed, far from the test that left
// it; so after every test, also one that ended early at a failed assertion,
// the leftover work runs at once, before the next test starts:
// - work that never stops posting more fails the test that left it;
// - work that touches a freed object is reported by the sanitizer with the
//   name of the test that left it;
// - how many tasks it left is written as a note under the test's lines.

#include <chrono>
#include <functional>

namespace korvi::testing {

// Runs `event_round` (one pass of the program's own event loop; empty where
// the main queue is the only loop) and the main queue until two rounds in a
// row run no main-queue task, for `bound` at most. Returns how many tasks
// ran, or -1 when the queue was still busy at the bound.
int drain_main_queue_until_quiet(const std::function<void()>& event_round, std::chrono::milliseconds bound);

// Drains as above after every test of the program from now on; `after`
// runs once the queue is quiet. Only the first call of a program installs.
void drain_main_queue_after_each_test(std::function<void()> event_round = {}, std::function<void()> after = {});

}  // namespace korvi::testing
