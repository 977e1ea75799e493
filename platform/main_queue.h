#pragma once

// The main queue: tasks that must run on the main thread (everything that
// touches a document). The application drives it from the Qt event loop
// through a waker; tests and command-line modes run the loop below.

#include <chrono>
#include <functional>

namespace platform {

using Task = std::function<void()>;

// Queues `task` for the main thread; callable from any thread.
void main_queue_post(Task task);

// Called after every post, from the posting thread, so the driving event loop
// schedules a drain. Empty: nobody is woken (the loop below polls).
void set_main_queue_waker(std::function<void()> waker);

// Runs the tasks queued so far on the calling thread, which must be the main
// thread; tasks they post run on the next drain. Returns how many ran.
int drain_main_queue();

// Runs the main queue until `done` returns true or `timeout` passes; returns
// the last value of `done`.
bool run_main_queue_until(const std::function<bool()>& done, std::chrono::milliseconds timeout);

// Runs the main queue for `duration`.
void run_main_queue_for(std::chrono::milliseconds duration);

// The main thread is the first one that drains the queue or calls this.
void mark_main_thread();
bool is_main_thread();

}  // namespace platform
