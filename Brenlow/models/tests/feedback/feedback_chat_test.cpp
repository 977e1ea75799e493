/*
 * Runs the feedback chat model through sending, storing, retrying and restoring messages. The time
 * stamp of an entry is also the id handed to the outbox, and the outbox's notices find their entry
 * by that number, so stamps must be unique and must come back from the store unchanged. Most tests
 * replace the outbox with a list and feed notices in by hand. The delivery test at the end joins
 * the model to the real queue and a loopback server, with retries fired by the test instead of a
 * timer.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <mutex>

#include "Brenlow/models/feedback/WexoFeedbackChatVM.h"
#include "packages/utilities/app-support/WexoFeedbackQueue.h"
#include "packages/utilities/app-support/feedback_payload.h"
#include "packages/utilities/tests/app_support_fixture.h"
#include "platform/main_queue.h"
#include "platform/numbers.h"
#include "platform/user_defaults.h"
#include "testing/loopback_http_server.h"
#include "testing/temp_dir.h"

namespace brenlow {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using korvi::testing::LoopbackHttpServer;
using utilities::WexoFeedbackQueue;

// The byte count serves as the id too, so pictures of different sizes can be told apart. The
// content is filler; the tests depend on its length.
WexoFeedbackAttachment picture_attachment(std::size_t bytes, std::string mime = "image/png") {
  WexoFeedbackAttachment a;
  a.id = std::to_string(bytes);
  a.name = "shot.png";
  a.mime = std::move(mime);
  a.data.assign(bytes, 'p');
  return a;
}

// A chat model over its own user defaults, a clock the test sets and an
// outbox that only records what it is handed.
class ChatModel : public ::testing::Test {
 protected:
  // The folder is declared before the defaults because their file path is built from it.
  ChatModel() : defaults_(dir_ / "defaults.json") { platform::mark_main_thread(); }

  // The closures point back into the fixture, so the chat must not outlive it. The clock is read
  // at each call, which lets a test change now_ between two messages.
  std::unique_ptr<WexoFeedbackChatVM> make_chat() {
    WexoFeedbackChatVM::ChatEnvironment env;
    env.defaults = &defaults_;
    env.enqueue = [this](nlohmann::json body, double id) { enqueued_.emplace_back(std::move(body), id); };
    env.now_ms = [this] { return now_; };
    return std::make_unique<WexoFeedbackChatVM>(std::move(env));
  }

  korvi::testing::TempDir dir_;
  platform::UserDefaults defaults_;
  double now_ = 1700000000000.0;
  std::vector<std::pair<nlohmann::json, double>> enqueued_;
};

TEST_F(ChatModel, sending_records_an_entry_and_hands_the_report_on) {
  auto chat = make_chat();
  // A draft of nothing but white space is ignored silently: no entry and no notice.
  chat->setDraft("  \n ");
  chat->send();
  EXPECT_TRUE(chat->history().empty());
  EXPECT_FALSE(chat->attachNotice().has_value());

  chat->setDraft("  Brush lags  \n");
  chat->send();
  ASSERT_EQ(chat->history().size(), 1u);
  EXPECT_EQ(chat->history()[0].text, "Brush lags");
  EXPECT_EQ(chat->history()[0].ts, now_);
  // An unset ok means that there is no verdict yet; false would already mean failed.
  EXPECT_FALSE(chat->history()[0].ok.has_value());
  EXPECT_EQ(chat->draft(), "");
  ASSERT_EQ(enqueued_.size(), 1u);
  // The id given to the outbox is the entry's stamp, which later leads a notice back to this
  // entry.
  EXPECT_EQ(enqueued_[0].second, now_);
  EXPECT_EQ(enqueued_[0].first["message"], "Brush lags");
  EXPECT_EQ(enqueued_[0].first["context"]["source"], "palette");

  // An attachment alone is a message too.
  chat->setPending({picture_attachment(10)});
  chat->send();
  ASSERT_EQ(chat->history().size(), 2u);
  EXPECT_EQ(chat->history()[1].text, "(attachment only)");
  EXPECT_EQ(chat->history()[1].imageCount, 1);
  EXPECT_TRUE(chat->pending().empty());
}

TEST_F(ChatModel, time_stamps_strictly_increase_and_survive_the_store) {
  auto chat = make_chat();
  // The values are worked out before the loop changes now_. The second is too close to the first
  // and the third lies five seconds back, so both are moved to 0.001 ms after their predecessor;
  // the fourth is later than that and is used as it is.
  const double clock[] = {now_, now_ + 0.0004, now_ - 5000, now_ + 10};
  for (double t : clock) {
    now_ = t;
    chat->setDraft("m");
    chat->send();
  }
  const auto& h = chat->history();
  ASSERT_EQ(h.size(), 4u);
  // At this size neighbouring doubles lie about 0.00024 apart, so a step of 0.001 still gives a
  // distinct number.
  EXPECT_EQ(h[1].ts, h[0].ts + 0.001);
  EXPECT_EQ(h[2].ts, h[1].ts + 0.001);
  EXPECT_EQ(h[3].ts, clock[3]);

  // Loaded again, the stamps match the outbox's notices exactly.
  defaults_.flush();
  platform::UserDefaults reread(dir_ / "defaults.json");
  WexoFeedbackChatVM::ChatEnvironment env;
  env.defaults = &reread;
  WexoFeedbackChatVM again(std::move(env));
  ASSERT_EQ(again.history().size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(again.history()[i].ts, h[i].ts) << i;
  again.applyQueueUpdate(h[2].ts, "delivered", std::nullopt);
  EXPECT_EQ(again.history()[2].ok, true);
  EXPECT_FALSE(again.hasOutbox(h[2].ts));  // no record after a relaunch
}

TEST_F(ChatModel, entries_follow_the_outbox_notices) {
  auto chat = make_chat();
  chat->setDraft("one");
  chat->send();
  const double ts = chat->history()[0].ts;
  struct Step {
    const char* state;
    std::optional<std::string> reason;
    std::optional<bool> ok, queued;
    std::optional<std::string> err;
    bool record;
  } steps[] = {
      {"queued", "offline", std::nullopt, true, "offline", true},
      {"failed", "HTTP 413", false, false, "HTTP 413", true},
      {"bogus", std::nullopt, false, false, "HTTP 413", true},
      {"delivered", std::nullopt, true, false, std::nullopt, false},
  };
  // The notices build on one another, so their order matters. An unknown state leaves the result
  // of the failure before it untouched, and delivery clears the error and drops the outbox record.
  for (const Step& s : steps) {
    SCOPED_TRACE(s.state);
    chat->applyQueueUpdate(ts, s.state, s.reason);
    const WexoFeedbackEntry& e = chat->history()[0];
    EXPECT_EQ(e.ok, s.ok);
    EXPECT_EQ(e.queued, s.queued);
    EXPECT_EQ(e.err, s.err);
    EXPECT_EQ(chat->hasOutbox(ts), s.record);
  }
  // Notices of reports that are no entry of the palette change nothing.
  chat->applyQueueUpdate(ts + 1, "failed", "x");
  EXPECT_EQ(chat->history()[0].ok, true);
}

TEST_F(ChatModel, failed_messages_can_be_retried_sent_as_text_or_put_back) {
  auto chat = make_chat();
  // A picture over the limit makes the report unbuildable: failed at once.
  chat->setDraft("look");
  // The second picture is one byte over the limit of 5,242,880 bytes; the first would pass on its
  // own.
  chat->setPending({picture_attachment(10), picture_attachment(5242881)});
  chat->send();
  const double ts = chat->history()[0].ts;
  EXPECT_TRUE(enqueued_.empty());
  EXPECT_EQ(chat->history()[0].ok, false);
  EXPECT_EQ(chat->history()[0].err, utilities::feedbackRejectionText());
  EXPECT_TRUE(chat->hasOutboxAttachments(ts));

  // Retry keeps failing the same way; put back returns text and pictures.
  chat->retry(ts);
  EXPECT_TRUE(enqueued_.empty());
  chat->setDraft("draft");
  // Five pictures are waiting and a message holds six, so only one of the two restored pictures
  // finds room.
  chat->setPending({picture_attachment(1), picture_attachment(2), picture_attachment(3), picture_attachment(4),
                    picture_attachment(5)});
  chat->restoreToComposer(ts);
  // Restored text is added on a new line, so what the user has typed meanwhile is kept.
  EXPECT_EQ(chat->draft(), "draft\nlook");
  EXPECT_EQ(chat->pending().size(), 6u);  // one of the two fitted

  // Text only goes out, once, and a retry while in flight does nothing.
  chat->retryWithoutAttachments(ts);
  ASSERT_EQ(enqueued_.size(), 1u);
  EXPECT_TRUE(enqueued_[0].first["images"].empty());
  EXPECT_EQ(chat->history()[0].imageCount, 0);
  EXPECT_FALSE(chat->history()[0].ok.has_value());
  chat->retry(ts);
  chat->retryWithoutAttachments(ts);
  EXPECT_EQ(enqueued_.size(), 1u);
  // The failure notice ends the flight, and only then does a retry enqueue again.
  chat->applyQueueUpdate(ts, "failed", "no");
  chat->retry(ts);
  EXPECT_EQ(enqueued_.size(), 2u);
}

TEST_F(ChatModel, the_store_keeps_the_newest_fifty_and_refuses_damaged_histories) {
  {
    auto chat = make_chat();
    for (int i = 0; i < 60; ++i) {
      now_ += 1000;
      chat->setDraft("message " + std::to_string(i));
      chat->send();
    }
    // The limit of fifty applies to the store. The running chat still shows all sixty, while the
    // stored list starts at message 10.
    EXPECT_EQ(chat->history().size(), 60u);
    nlohmann::json stored = defaults_.get_json(WexoFeedbackChatVM::kHistoryKey);
    ASSERT_EQ(stored.size(), 50u);
    EXPECT_EQ(stored[0]["text"], "message 10");
  }
  struct Case {
    nlohmann::json stored;
    std::size_t loaded;
  } cases[] = {
      {nlohmann::json::array({{{"text", "a"}, {"imageCount", 0}, {"ts", 1.5}, {"extra", 7}}}), 1},
      {nlohmann::json::array({{{"text", "a"}, {"imageCount", 0}, {"ts", 1.5}}, {{"text", "b"}, {"imageCount", 0}}}), 0},
      {"not json [", 0},
      {nlohmann::json::array({{{"text", "a"}, {"imageCount", 0}, {"ts", 2}, {"video", {{"name", "c.mp4"}}}}}), 0},
  };
  // A history loads completely or not at all: in the second case the good first entry is lost
  // along with the one that has no time stamp. An unknown extra key does no harm.
  for (const Case& c : cases) {
    defaults_.set(WexoFeedbackChatVM::kHistoryKey, c.stored);
    auto chat = make_chat();
    EXPECT_EQ(chat->history().size(), c.loaded) << c.stored.dump();
    EXPECT_EQ(defaults_.get_json(WexoFeedbackChatVM::kHistoryKey), c.stored);  // left until the next save
  }
}

TEST_F(ChatModel, sending_waits_for_a_recording_being_compressed) {
  class Hanging : public WexoFeedbackTranscoding {
   public:
    // The completion is never called, so the recording stays in compression for the whole test.
    void transcode(const std::string&, Progress, Completion) override {}
    void cancel() override {}
  };
  WexoFeedbackChatVM::ChatEnvironment env;
  env.defaults = &defaults_;
  env.enqueue = [this](nlohmann::json body, double id) { enqueued_.emplace_back(std::move(body), id); };
  env.composer.make_transcoder = [] { return std::make_shared<Hanging>(); };
  WexoFeedbackChatVM chat(std::move(env));
  ASSERT_FALSE(chat.attachVideo("/tmp/clip.mov").has_value());
  chat.setDraft("with clip");
  chat.send();
  EXPECT_TRUE(chat.history().empty());
  EXPECT_EQ(chat.attachNotice(),
            "Still compressing \u201Cclip.mov\u201D \u2014 send it as soon as the chip is ready.");
  EXPECT_EQ(chat.draft(), "with clip");
}

// Messages go through the real outbox to a server that answers in every way
// it can: each ends sent, queued for a retry or failed with Retry offered, and
// none is lost.
TEST(ChatDelivery, every_answer_ends_in_a_state_and_no_message_is_lost) {
  platform::mark_main_thread();
  std::mutex mutex;
  // The server takes one answer per request from the front and replies 201 once the list is empty.
  // Messages 0 to 3 therefore meet 201, 302, 413 and 429 in that order.
  std::deque<LoopbackHttpServer::Answer> script = {
      {201, "{}"},
      {302, "", {{"Location", "https://elsewhere.invalid/"}}},
      {413, ""},
      {429, ""},
  };
  LoopbackHttpServer server([&](const LoopbackHttpServer::Request&) {
    // The script is refilled later in the test while the server is running, so both sides take the
    // mutex.
    std::lock_guard lock(mutex);
    if (script.empty()) return LoopbackHttpServer::Answer(201, "{}");
    LoopbackHttpServer::Answer a = script.front();
    script.pop_front();
    return a;
  });
  korvi::testing::AppSupportSettings settings(server.base_url());
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults(dir / "defaults.json");
  fs::create_directories(dir / "outbox");

  std::shared_ptr<std::function<void()>> retry;
  WexoFeedbackQueue::Environment qenv = WexoFeedbackQueue::default_environment();
  qenv.folder = [&]() -> std::optional<fs::path> { return dir / "outbox"; };
  // The delay is ignored and the work is kept for the test to fire. The slot is shared with the
  // cancel function, which empties it, so cancelled work can no longer be fired.
  qenv.schedule = [&](std::chrono::milliseconds, std::function<void()> work) -> WexoFeedbackQueue::Cancel {
    auto slot = std::make_shared<std::function<void()>>(std::move(work));
    retry = slot;
    return [slot] { *slot = nullptr; };
  };
  qenv.watch_network = [](std::function<void(bool)> update) { update(true); };
  WexoFeedbackQueue queue(std::move(qenv));
  queue.start();

  WexoFeedbackChatVM::ChatEnvironment env;
  env.defaults = &defaults;
  env.enqueue = [&](nlohmann::json body, double id) { queue.enqueue(std::move(body), id); };
  double clock = 1700000000000.25;
  // Whole milliseconds apart: the outbox orders its files by enqueue time and id.
  env.now_ms = [&] { return clock += 1; };
  WexoFeedbackChatVM chat(std::move(env));

  const auto fire_retry = [&] {
    if (!retry || !*retry) return false;
    // The slot is emptied before the work runs. The work may schedule the next retry, and clearing
    // afterwards could wipe that one out.
    auto work = std::move(*retry);
    *retry = nullptr;
    work();
    return true;
  };
  // Runs the outbox, firing its retries, until `done`.
  const auto run_until = [&](const std::function<bool()>& done) {
    // Up to 400 rounds of 50 ms allow about 20 seconds before giving up.
    for (int i = 0; i < 400 && !done(); ++i) {
      platform::run_main_queue_until(done, 50ms);
      if (!done()) fire_retry();
    }
    return done();
  };

  for (int i = 0; i < 6; ++i) {
    chat.setDraft("message " + std::to_string(i));
    chat.send();
  }
  // This refers to the live history, so the seventh message appears as h[6] once it is sent.
  const auto& h = chat.history();
  ASSERT_TRUE(run_until([&] { return std::ranges::all_of(h, [](const WexoFeedbackEntry& e) { return e.ok.has_value(); }); }));
  EXPECT_EQ(h[0].ok, true);
  EXPECT_EQ(h[1].ok, false);
  EXPECT_EQ(h[1].err, "the server rejected the report (HTTP 302)");
  EXPECT_EQ(h[2].ok, false);
  EXPECT_EQ(h[2].err, "the attachments are too large for the server (HTTP 413)");
  EXPECT_TRUE(chat.hasOutbox(h[1].ts) && chat.hasOutbox(h[2].ts));
  for (int i = 3; i < 6; ++i) EXPECT_EQ(h[i].ok, true) << i;  // the 429 one after its retry
  // Six messages and at least one repeat for the 429 make seven requests.
  EXPECT_GE(server.requests().size(), 7u);

  // A busy server, then a dropped connection: queued each time, then sent.
  {
    std::lock_guard lock(mutex);
    script = {{503, ""}, LoopbackHttpServer::Answer::dropped()};
  }
  chat.setDraft("late");
  chat.send();
  // Waits without firing retries; run_until could push the message past the queued state before it
  // is seen.
  ASSERT_TRUE(platform::run_main_queue_until([&] { return h[6].queued == true; }, 20s));
  EXPECT_EQ(h[6].err, "the server is busy (HTTP 503) — will retry");
  EXPECT_FALSE(h[6].ok.has_value());
  // The queued state may show before the retry is scheduled, so firing waits for the slot to be
  // filled.
  ASSERT_TRUE(platform::run_main_queue_until([&] { return retry && *retry; }, 20s));
  fire_retry();
  ASSERT_TRUE(platform::run_main_queue_until(
      [&] { return h[6].err && h[6].err->starts_with("network error"); }, 20s));
  EXPECT_EQ(h[6].queued, true);
  // The script is used up by now, so the next retry is answered with 201.
  ASSERT_TRUE(run_until([&] { return h[6].ok == true; }));
  EXPECT_TRUE(platform::run_main_queue_until([&] { return queue.pendingCount() == 0; }, 10s));

  // The refused ones go out on Retry.
  chat.retry(h[1].ts);
  chat.retry(h[2].ts);
  ASSERT_TRUE(run_until([&] { return h[1].ok == true && h[2].ok == true; }));
  EXPECT_FALSE(chat.hasOutbox(h[1].ts));
}

}  // namespace

}  // namespace brenlow
