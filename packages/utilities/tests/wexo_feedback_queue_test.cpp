/*
 * Runs WexoFeedbackQueue against a temporary folder, a fixed clock, hand-fired retries and a
 * scripted loopback server. A report goes from enqueue to a .json file in the outbox folder and
 * then to the server in order; outcomes come back as notifications collected in updates_, and once
 * to the caller's callback. Work passes between an io queue and the main queue, so tests must pump
 * the main queue with run_until or settle before they look at results. The scripted answers decide
 * whether a report is delivered, refused or retried.
 */
#include <gtest/gtest.h>

#include <deque>
#include <mutex>

#include "packages/utilities/app-support/WexoFeedbackQueue.h"
#include "packages/utilities/tests/app_support_fixture.h"
#include "platform/atomic_file.h"
#include "platform/main_queue.h"
#include "platform/notification_center.h"
#include "testing/loopback_http_server.h"
#include "testing/temp_dir.h"

namespace utilities {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using korvi::testing::AppSupportSettings;
using korvi::testing::LoopbackHttpServer;

// A server answering from a script, one status per request; 200 when the
// script has run out.
class ScriptedServer {
 public:
  // The handler takes the next answer under the lock, since a request may be served while a test
  // adds to the script. server_ is declared last, so the mutex and script exist before it can call
  // the handler and outlive it at destruction.
  ScriptedServer()
      : server_([this](const LoopbackHttpServer::Request&) {
          std::lock_guard lock(mutex_);
          if (script_.empty()) return LoopbackHttpServer::Answer(200);
          LoopbackHttpServer::Answer a = script_.front();
          script_.pop_front();
          return a;
        }) {}
  void then(LoopbackHttpServer::Answer a) {
    std::lock_guard lock(mutex_);
    script_.push_back(std::move(a));
  }
  LoopbackHttpServer& server() { return server_; }

 private:
  std::mutex mutex_;
  std::deque<LoopbackHttpServer::Answer> script_;
  LoopbackHttpServer server_;
};

// An outbox whose folder, clock, timers and network the test holds.
class Outbox : public ::testing::Test {
 protected:
  // The settings aim the app at the scripted server, so scripted_ has to be built before
  // settings_. The default environment is kept except for folder, clock, timer and network watch,
  // which is why real HTTP requests are made.
  Outbox() : settings_(scripted_.server().base_url()) {
    folder_ = dir_ / "outbox";
    fs::create_directories(folder_);
    WexoFeedbackQueue::Environment env = WexoFeedbackQueue::default_environment();
    env.folder = [this]() -> std::optional<fs::path> {
      if (!folder_available_) return std::nullopt;
      return folder_;
    };
    env.now = [this] { return now_; };
    env.schedule = [this](std::chrono::milliseconds delay, std::function<void()> work) -> WexoFeedbackQueue::Cancel {
      delays_.push_back(std::chrono::duration_cast<std::chrono::seconds>(delay).count());
      // The slot is shared by the fixture and the cancel function, so cancelling empties it and
      // fire_retry then fails its assertion instead of running cancelled work.
      auto slot = std::make_shared<std::function<void()>>(std::move(work));
      pending_retry_ = slot;
      return [slot] { *slot = nullptr; };
    };
    env.watch_network = [this](std::function<void(bool)> update) { network_ = std::move(update); };
    queue_ = std::make_unique<WexoFeedbackQueue>(std::move(env));
    token_ = platform::NotificationCenter::shared().add_observer(
        "WexoFeedbackQueueDidUpdate", [this](const platform::Notification& n) { updates_.push_back(n.payload); });
  }
  ~Outbox() override {
    // The queue goes first; the main queue then runs briefly so that work already posted to it can
    // finish while updates_ and the server still exist.
    queue_.reset();
    platform::run_main_queue_for(10ms);
  }

  bool run_until(const std::function<bool()>& done) { return platform::run_main_queue_until(done, 20s); }
  void settle() {
    // The io queue and the main queue hand work to each other a few times.
    for (int i = 0; i < 20; ++i) platform::run_main_queue_for(2ms);
  }
  void fire_retry() {
    ASSERT_TRUE(pending_retry_ && *pending_retry_);
    // The work is copied out and the slot emptied before it runs, because running it may schedule
    // the next retry and replace pending_retry_.
    auto work = *pending_retry_;
    *pending_retry_ = nullptr;
    work();
  }
  std::size_t file_count() const {
    std::size_t n = 0;
    // The comparison adds 0 or 1 and matches the lower-case extension alone.
    for (const auto& e : fs::directory_iterator(folder_)) n += e.path().extension() == ".json";
    return n;
  }
  std::vector<std::string> states() const {
    std::vector<std::string> out;
    // Ids arrive as JSON doubles, so 1001 is dumped as 1001.0, also when a file stored the id as
    // an integer.
    for (const auto& u : updates_) out.push_back(u["state"].get<std::string>() + ":" + u["id"].dump());
    return out;
  }
  void write_report(const std::string& name, const std::string& text) {
    ASSERT_TRUE(platform::write_file_atomically(folder_ / name, text));
  }

  korvi::testing::TempDir dir_;
  fs::path folder_;
  bool folder_available_ = true;
  ScriptedServer scripted_;
  AppSupportSettings settings_;
  std::chrono::system_clock::time_point now_ = std::chrono::system_clock::now();
  std::vector<long long> delays_;
  std::shared_ptr<std::function<void()>> pending_retry_;
  std::function<void(bool)> network_;
  std::vector<nlohmann::json> updates_;
  platform::ObserverToken token_;
  std::unique_ptr<WexoFeedbackQueue> queue_;
};

nlohmann::json report(const std::string& message) { return {{"type", "feedback"}, {"message", message}}; }

TEST_F(Outbox, reports_enqueued_offline_wait_and_go_out_in_order_when_the_network_returns) {
  queue_->start();
  ASSERT_TRUE(network_);
  network_(false);
  // Lets the offline state take effect before anything is enqueued; otherwise the first report
  // could go straight to the server.
  settle();
  std::vector<std::string> heard;
  queue_->enqueue(report("first"), 1001, [&](const WexoFeedbackDelivery& d) { heard.push_back(d.reason); });
  queue_->enqueue(report("second"), 1002, [&](const WexoFeedbackDelivery& d) { heard.push_back(d.reason); });
  ASSERT_TRUE(run_until([&] { return heard.size() == 2 && queue_->pendingCount() == 2; }));
  EXPECT_EQ(heard[0], "you\u2019re offline \u2014 it will be sent automatically when you\u2019re back online");
  EXPECT_EQ(file_count(), 2u);
  EXPECT_TRUE(scripted_.server().requests().empty());

  network_(true);
  ASSERT_TRUE(run_until([&] { return updates_.size() == 4 && queue_->pendingCount() == 0; })) << ::testing::PrintToString(states());
  EXPECT_EQ(states(), (std::vector<std::string>{"queued:1001.0", "queued:1002.0", "delivered:1001.0", "delivered:1002.0"}));
  auto requests = scripted_.server().requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(nlohmann::json::parse(requests[0].body), report("first"));
  EXPECT_EQ(nlohmann::json::parse(requests[1].body), report("second"));
  EXPECT_EQ(heard.size(), 2u) << "a sender hears only the first outcome";
  EXPECT_EQ(file_count(), 0u);
}

// Reports go out in the order they were enqueued, also when the clock does
// not move between them or steps back, and after a report an earlier launch
// left in the folder. The ids are picked so their text sorts otherwise.
TEST_F(Outbox, delivery_follows_enqueue_order_within_one_millisecond_and_when_the_clock_steps_back) {
  struct Step {
    long long clock_offset_ms;
    double id;
  };
  // The clock stands still for four reports, is 5 s back for two and ends 1 ms past the start.
  // With equal stamps, names sorted as text would put 10, 100 and 2 ahead of 9.
  const Step steps[] = {{0, 9}, {0, 10}, {0, 2}, {0, 100}, {-5000, 3}, {-5000, 1}, {1, 20}};
  queue_->start();
  network_(false);
  settle();
  // Written once offline, so the first pass of the start cannot send it early.
  auto now_ms = std::chrono::duration_cast<std::chrono::milliseconds>(now_.time_since_epoch()).count();
  // One millisecond before the start puts this stamp ahead of the first new report but almost five
  // seconds after the two enqueued with the clock set back, and it must still go out before them.
  // Zero-padding to 15 digits makes text order match numeric order.
  std::string earlier = std::to_string(now_ms - 1);
  write_report(std::string(15 - earlier.size(), '0') + earlier + "-500-ffffffff.json",
               R"({"id":500,"enqueuedAt":1,"attempts":0,"payload":{"type":"feedback","message":"left by an earlier launch"}})");
  const auto start = now_;
  for (const Step& step : steps) {
    now_ = start + std::chrono::milliseconds(step.clock_offset_ms);
    queue_->enqueue(report("report " + std::to_string(static_cast<int>(step.id))), step.id, nullptr);
  }
  ASSERT_TRUE(run_until([&] { return queue_->pendingCount() == 8; }));

  // Each file keeps the clock's own enqueue time.
  for (const auto& entry : fs::directory_iterator(folder_)) {
    std::string text;
    ASSERT_TRUE(platform::read_file(entry.path(), &text));
    nlohmann::json file = nlohmann::json::parse(text);
    // The earlier launch's file has enqueuedAt 1, which belongs to none of the steps.
    if (file["id"] == 500) continue;
    for (const Step& step : steps)
      if (file["id"] == step.id) EXPECT_EQ(file["enqueuedAt"].get<long long>(), now_ms + step.clock_offset_ms);
  }

  network_(true);
  ASSERT_TRUE(run_until([&] { return queue_->pendingCount() == 0 && scripted_.server().requests().size() == 8; }));
  std::vector<std::string> sent;
  for (const auto& request : scripted_.server().requests())
    sent.push_back(nlohmann::json::parse(request.body)["message"].get<std::string>());
  EXPECT_EQ(sent, (std::vector<std::string>{"left by an earlier launch", "report 9", "report 10", "report 2",
                                            "report 100", "report 3", "report 1", "report 20"}));
}

TEST_F(Outbox, temporary_failures_back_off_and_success_resets_the_schedule) {
  for (int i = 0; i < 3; ++i) scripted_.then(503);
  queue_->start();
  queue_->enqueue(report("r"), 7, nullptr);
  // No network state was ever given here, and the queue sends all the same. Each failed attempt
  // adds one delay, so the size of delays_ tells when an attempt has ended.
  ASSERT_TRUE(run_until([&] { return delays_.size() == 1; }));
  for (int i = 0; i < 2; ++i) {
    fire_retry();
    ASSERT_TRUE(run_until([&, i] { return delays_.size() == std::size_t(i) + 2; }));
  }
  EXPECT_EQ(delays_, (std::vector<long long>{15, 30, 60}));
  fire_retry();
  ASSERT_TRUE(run_until([&] { return !updates_.empty() && updates_.back()["state"] == "delivered"; }));
  EXPECT_EQ(updates_.front()["reason"], "the server is busy (HTTP 503) \u2014 will retry");

  // After a success the next temporary failure waits 15 seconds again, and
  // from the fifth in a row on every retry waits 300 seconds.
  for (int i = 0; i < 6; ++i) scripted_.then(503);
  queue_->enqueue(report("s"), 8, nullptr);
  ASSERT_TRUE(run_until([&] { return delays_.size() == 4; }));
  for (int i = 0; i < 5; ++i) {
    fire_retry();
    ASSERT_TRUE(run_until([&, i] { return delays_.size() == std::size_t(i) + 5; }));
  }
  // The first three delays belong to the earlier report. Of the six here the fifth is 300, where
  // doubling 120 would give 240.
  EXPECT_EQ(std::vector<long long>(delays_.begin() + 3, delays_.end()),
            (std::vector<long long>{15, 30, 60, 120, 300, 300}));
}

TEST_F(Outbox, a_refusal_drops_the_report_and_the_pass_goes_on) {
  write_report("001000000000001-1-aaaaaaaa.json", R"({"id":1,"enqueuedAt":1,"attempts":0,"payload":{"m":1}})");
  write_report("001000000000002-2-bbbbbbbb.json", R"({"id":2,"enqueuedAt":2,"attempts":0,"payload":{"m":2}})");
  // The clock is set 2 ms after the first file's stamp; at the present time both files would be
  // past the 30-day limit and dropped unsent.
  now_ = std::chrono::system_clock::time_point(std::chrono::milliseconds(1000000000003));
  scripted_.then({401, R"({"error":"unknown key"})"});
  queue_->start();
  ASSERT_TRUE(run_until([&] { return updates_.size() == 2 && queue_->pendingCount() == 0; }));
  EXPECT_EQ(states(), (std::vector<std::string>{"failed:1.0", "delivered:2.0"}));
  EXPECT_EQ(updates_[0]["reason"], "the server refused this app\u2019s key (HTTP 401) \u2014 unknown key");
  // A refusal is final, so no retry is scheduled and the next file goes out without one.
  EXPECT_TRUE(delays_.empty());
}

TEST_F(Outbox, damaged_files_are_deleted_silently_and_other_names_are_left_alone) {
  now_ = std::chrono::system_clock::time_point(std::chrono::milliseconds(1000000000009));
  write_report("001000000000001-1-aaaaaaaa.json", "{broken");
  write_report("001000000000002-2-bbbbbbbb.json", R"({"id":2,"payload":"not an object"})");
  // A missing id is not damage: the report is sent and announced with id 0.
  write_report("001000000000003-3-cccccccc.json", R"({"payload":{"m":3}})");
  write_report("001000000000004-4-dddddddd.JSON", R"({"id":4,"payload":{"m":4}})");
  write_report("notes.txt", "x");
  queue_->start();
  ASSERT_TRUE(run_until([&] { return updates_.size() == 1 && queue_->pendingCount() == 0; }));
  // Gives a further notification or request time to show up before the counts are checked.
  settle();
  EXPECT_EQ(states(), std::vector<std::string>{"delivered:0.0"});
  EXPECT_EQ(scripted_.server().requests().size(), 1u);
  EXPECT_TRUE(fs::exists(folder_ / "001000000000004-4-dddddddd.JSON"));
  EXPECT_TRUE(fs::exists(folder_ / "notes.txt"));
}

TEST_F(Outbox, a_report_that_cannot_be_stored_is_sent_once_from_memory) {
  folder_available_ = false;
  queue_->start();
  std::vector<WexoFeedbackDelivery> heard;
  queue_->enqueue(report("kept in memory"), 42, [&](const WexoFeedbackDelivery& d) { heard.push_back(d); });
  // Two notifications come for the one report, queued and then delivered, while the callback hears
  // the first outcome alone.
  ASSERT_TRUE(run_until([&] { return updates_.size() == 2; }));
  EXPECT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].reason, "could not be saved to disk \u2014 will try to send now");
  EXPECT_EQ(states(), (std::vector<std::string>{"queued:42.0", "delivered:42.0"}));
  ASSERT_EQ(scripted_.server().requests().size(), 1u);
  EXPECT_EQ(nlohmann::json::parse(scripted_.server().requests()[0].body), report("kept in memory"));

  // Its one attempt failing is its end: it is not kept to be retried.
  scripted_.then(503);
  queue_->enqueue(report("lost"), 43, nullptr);
  ASSERT_TRUE(run_until([&] { return updates_.size() == 4; }));
  EXPECT_EQ(updates_[3]["state"], "failed");
  EXPECT_EQ(updates_[3]["reason"],
            "could not be saved to disk, and the one attempt to send it failed: the server is busy (HTTP 503) \u2014 will retry");
  // Leaves time for an unwanted retry to reach the server; the two requests are one for each
  // report.
  settle();
  EXPECT_EQ(scripted_.server().requests().size(), 2u);
}

TEST_F(Outbox, reports_past_30_days_or_beyond_the_size_limit_are_dropped_oldest_first) {
  auto now_ms = std::chrono::duration_cast<std::chrono::milliseconds>(now_.time_since_epoch()).count();
  auto stamp = [](long long ms) {
    std::string s = std::to_string(ms);
    return std::string(15 - s.size(), '0') + s;
  };
  long long day = 24LL * 3600 * 1000;
  // The body has no enqueuedAt, so its age of 31 days has to come from the stamp in the name.
  write_report(stamp(now_ms - 31 * day) + "-5-aaaaaaaa.json", R"({"id":5,"payload":{}})");
  // Three files of 90 MiB: the oldest goes, and the two left fit.
  for (int i = 0; i < 3; ++i) {
    fs::path p = folder_ / (stamp(now_ms - (3 - i) * day) + "-" + std::to_string(10 + i) + "-bbbbbbbb.json");
    // A lone brace is invalid JSON and resizing pads it with zero bytes, so the id 10 in the later
    // notification must come from the file name. Three such files make 270 MiB and two make 180
    // MiB, so the test needs the limit to lie between these.
    write_report(p.filename().string(), "{");
    fs::resize_file(p, std::uintmax_t(90) << 20);
  }
  network_ = nullptr;
  queue_->start();
  ASSERT_TRUE(run_until([&] { return updates_.size() >= 2; }));
  settle();
  ASSERT_GE(updates_.size(), 2u);
  EXPECT_EQ(states()[0], "failed:5.0");
  EXPECT_EQ(updates_[0]["reason"], "the report could not be sent within 30 days and was dropped");
  EXPECT_EQ(states()[1], "failed:10.0");
  EXPECT_EQ(updates_[1]["reason"], "the outbox grew past its size limit and this report, the oldest, was dropped");
  EXPECT_EQ(updates_.size(), 2u) << "the damaged big files go without a word";
}

}  // namespace

}  // namespace utilities
