#pragma once

// One offscreen QApplication per test program, driven the way Korvi drives it:
// the platform main queue runs on the Qt event loop.

#include <chrono>
#include <functional>

class QWidget;

namespace brenlow {

void ensure_qt_test_application();

// Runs the event loop (and with it the main queue) until `done` answers true
// or `timeout` passes; returns the last answer.
bool run_events_until(const std::function<bool()>& done, std::chrono::milliseconds timeout);
void run_events_for(std::chrono::milliseconds duration);
// Runs the event loop and the main queue until neither has work left (for a
// second at most). Also run after every test of a program that made the
// application.
void drain_events_until_quiet();

}  // namespace brenlow
