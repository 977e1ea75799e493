/*
 * Exercises the main queue and what is built around it: serial queues, timers and the notification
 * center. Work posted to the main queue waits until the test drains it or runs it for a while, so
 * the tests decide when callbacks happen. Timers and ordinary notifications arrive that way,
 * whereas serial queue tasks run off the caller and post_now calls observers before it returns.
 * Most callbacks capture locals by reference, so the work must be finished or cancelled before
 * those locals go.
 */
#include "platform/main_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/notification_center.h"
#include "platform/serial_queue.h"
#include "platform/timer.h"

namespace {

using namespace std::chrono_literals;

TEST(MainQueue, tasks_from_other_threads_run_on_the_main_thread_in_order) {
  platform::mark_main_thread();
  std::vector<int> order;
  std::thread poster([&] {
    for (int i = 0; i < 5; ++i) platform::main_queue_post([&order, i] {
      EXPECT_TRUE(platform::is_main_thread());
      order.push_back(i);
    });
  });
  // Joining first means that all five tasks are queued before the first one runs. The vector is
  // then touched by the main thread alone and needs no lock.
  poster.join();
  EXPECT_TRUE(platform::run_main_queue_until([&] { return order.size() == 5; }, 2s));
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(MainQueue, waker_is_called_for_each_post) {
  std::atomic<int> wakes{0};
  platform::set_main_queue_waker([&] { wakes.fetch_add(1); });
  platform::main_queue_post([] {});
  platform::main_queue_post([] {});
  // The waker captures a local counter, so it is removed before the test ends. Removing it leaves
  // the two posted tasks queued, and the drain then reports having run 2.
  platform::set_main_queue_waker(nullptr);
  EXPECT_EQ(wakes.load(), 2);
  EXPECT_EQ(platform::drain_main_queue(), 2);
}

TEST(SerialQueue, runs_tasks_in_order_off_the_caller) {
  std::vector<int> seen;
  {
    platform::SerialQueue queue("com.korvi.test");
    EXPECT_EQ(queue.label(), "com.korvi.test");
    for (int i = 0; i < 100; ++i) queue.async([&seen, i, &queue] {
      EXPECT_TRUE(queue.is_current());
      seen.push_back(i);
    });
    int size_at_sync = 0;
    // sync queues behind the 100 tasks already posted, so it sees all of them done.
    queue.sync([&] { size_at_sync = static_cast<int>(seen.size()); });
    EXPECT_EQ(size_at_sync, 100);
    // Posted just before the queue is destroyed. The destructor must finish it, as the vector is
    // read right afterwards without any other wait.
    queue.async([&seen] { seen.push_back(-1); });
  }
  ASSERT_EQ(seen.size(), 101u);
  EXPECT_EQ(seen.back(), -1);
}

TEST(SerialQueue, sync_on_caller_runs_here_in_the_queues_order) {
  std::vector<int> seen;
  platform::SerialQueue queue("com.korvi.test");
  std::atomic<bool> release{false};
  // A slow task already running, and one queued behind it: the caller's task waits for both.
  queue.async([&] {
    while (!release.load()) std::this_thread::yield();
    seen.push_back(1);
  });
  queue.async([&] { seen.push_back(2); });
  std::thread opener([&] {
    // Gives the caller time to start waiting in sync_on_caller while the first task still spins on
    // the flag.
    std::this_thread::sleep_for(20ms);
    release = true;
  });
  const std::thread::id caller = std::this_thread::get_id();
  queue.sync_on_caller([&] {
    EXPECT_EQ(std::this_thread::get_id(), caller);
    EXPECT_TRUE(queue.is_current());
    seen.push_back(3);
    // Posted from inside: held until this task returns.
    queue.async([&] { seen.push_back(5); });
    // Gives the task that pushes 5 a chance to run too early. If the queue did not hold it back, 5
    // would land before 4 and the final order would differ.
    std::this_thread::sleep_for(10ms);
    seen.push_back(4);
  });
  opener.join();
  EXPECT_FALSE(queue.is_current());
  // An exception reaches the caller and leaves the queue working.
  EXPECT_THROW(queue.sync_on_caller([] { throw std::runtime_error("refused"); }), std::runtime_error);
  // This sync shows that the queue still works after the exception. It also waits for the task
  // that pushes 5, so the vector is complete when it is compared.
  queue.sync([&] { seen.push_back(6); });
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

TEST(Timer, one_shot_fires_once_and_cancelled_never_fires) {
  int fired = 0, cancelled_fired = 0;
  platform::Timer t = platform::Timer::once(10ms, [&] { ++fired; });
  platform::Timer c = platform::Timer::once(10ms, [&] { ++cancelled_fired; });
  c.cancel();
  EXPECT_TRUE(platform::run_main_queue_until([&] { return fired == 1; }, 2s));
  // Runs well past the 10 ms deadline that both timers share, so a second firing or a cancelled
  // one would show up.
  platform::run_main_queue_for(50ms);
  EXPECT_EQ(fired, 1);
  EXPECT_FALSE(t.active());
  EXPECT_EQ(cancelled_fired, 0);
}

TEST(Timer, repeating_fires_until_destroyed) {
  int ticks = 0;
  {
    platform::Timer t = platform::Timer::repeating(5ms, [&] { ++ticks; });
    EXPECT_TRUE(platform::run_main_queue_until([&] { return ticks >= 3; }, 2s));
  }
  // Taken after the timer is destroyed. The 40 ms that follow would hold about eight more periods
  // of 5 ms if it were still running.
  int after = ticks;
  platform::run_main_queue_for(40ms);
  EXPECT_EQ(ticks, after);
}

TEST(NotificationCenter, delivers_by_name_on_the_main_queue_until_token_goes) {
  auto& center = platform::NotificationCenter::shared();
  std::vector<std::string> got;
  platform::ObserverToken a = center.add_observer("WexoLUTPreviewChanged", [&](const platform::Notification& n) {
    got.push_back(n.name + ":" + n.payload.value("lut", std::string()));
  });
  // An empty name subscribes to every notification, which is why this observer receives both names
  // posted below.
  platform::ObserverToken all = center.add_observer("", [&](const platform::Notification& n) { got.push_back("*" + n.name); });
  center.post("WexoLUTPreviewChanged", {{"lut", "warm"}});
  center.post("WexoOpaquePanelsChanged");
  EXPECT_TRUE(got.empty());  // nothing runs before the main queue does
  platform::drain_main_queue();
  EXPECT_EQ(got, (std::vector<std::string>{"WexoLUTPreviewChanged:warm", "*WexoLUTPreviewChanged", "*WexoOpaquePanelsChanged"}));
  got.clear();
  a.reset();
  center.post("WexoLUTPreviewChanged", {{"lut", "cold"}});
  // The token is dropped after the post but before the drain. The pending notification must still
  // not reach it, so subscriptions count at delivery time and not at posting time.
  all = platform::ObserverToken();
  platform::drain_main_queue();
  EXPECT_TRUE(got.empty());
}

TEST(NotificationCenter, post_now_has_run_every_observer_when_it_returns) {
  auto& center = platform::NotificationCenter::shared();
  std::vector<std::string> got;
  // Declared ahead of the first observer because that callback captures it by reference. It is
  // assigned before anything is posted.
  platform::ObserverToken second;
  platform::ObserverToken first = center.add_observer("WexoStdDialogWillConfirm", [&](const platform::Notification&) {
    got.push_back("first");
    second.reset();  // an observer removed by an earlier one is skipped
  });
  second = center.add_observer("WexoStdDialogWillConfirm", [&](const platform::Notification&) { got.push_back("second"); });
  platform::ObserverToken third = center.add_observer("WexoStdDialogWillConfirm", [&](const platform::Notification&) { got.push_back("third"); });
  center.post_now("WexoStdDialogWillConfirm");
  EXPECT_EQ(got, (std::vector<std::string>{"first", "third"}));
  EXPECT_EQ(platform::drain_main_queue(), 0);  // nothing was left for later
}

TEST(NotificationCenter, a_request_returns_what_its_observers_wrote_and_a_post_carries_no_box) {
  auto& center = platform::NotificationCenter::shared();
  bool post_had_box = true;
  platform::ObserverToken token = center.add_observer("BoxedRequest", [&](const platform::Notification& note) {
    // The reply box exists for request_now and is null for a plain post, so an observer must test
    // it before writing.
    if (!note.reply) {
      post_had_box = false;
      return;
    }
    (*note.reply)["seen"] = note.payload.value("n", 0) + 1;
  });
  platform::ObserverToken second = center.add_observer("BoxedRequest", [&](const platform::Notification& note) {
    // Observers of one request share the box in the order they were added. The first writes 4 + 1
    // = 5 under "seen", and this one copies that 5.
    if (note.reply) (*note.reply)["second"] = note.reply->value("seen", 0);
  });
  EXPECT_EQ(center.request_now("BoxedRequest", {{"n", 4}}), (nlohmann::json{{"seen", 5}, {"second", 5}}));
  // A request that nobody answers gives an empty object, not a JSON null.
  EXPECT_EQ(center.request_now("NobodyListens"), nlohmann::json::object());
  center.post_now("BoxedRequest");
  EXPECT_FALSE(post_had_box);
}

}  // namespace
