/*
 * Drives the feedback window's model through a real outbox to a loopback server and checks the
 * status and reaction that follow each outcome. A report goes from the composer's draft through
 * send_report to the sending callback, which notes its identifier and queues it; the delivery's
 * outcome comes back to the model as a reaction. Network state and time are driven by hand, so a
 * case sets the network and scripts its answer before it sends.
 */
#include <gtest/gtest.h>

#include <deque>
#include <mutex>

#include "Brenlow/models/feedback/WexoFeedbackComposerVM.h"
#include "Brenlow/models/feedback/WexoFeedbackWindowModel.h"
#include "packages/utilities/app-support/WexoFeedbackQueue.h"
#include "packages/utilities/app-support/feedback_payload.h"
#include "packages/utilities/tests/app_support_fixture.h"
#include "platform/main_queue.h"
#include "testing/loopback_http_server.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using korvi::testing::LoopbackHttpServer;
using utilities::WexoFeedbackDelivery;
using utilities::WexoFeedbackQueue;
using Reaction = WexoFeedbackWindowModel::Reaction;

WexoFeedbackAttachment png(std::string name, std::size_t bytes = 8) {
  WexoFeedbackAttachment a;
  // The id is copied before name is moved from on the next line. The data is filler rather than a
  // real PNG, since these tests depend only on its size.
  a.id = name;
  a.name = std::move(name);
  a.mime = "image/png";
  a.data = std::string(bytes, 'p');
  return a;
}

// The window's model over a real outbox that sends to a loopback
// app-support server answering from a script.
class FeedbackWindow : public ::testing::Test {
 public:
  FeedbackWindow()
      : server_([this](const LoopbackHttpServer::Request&) {
          // The handler and answer() share script_, hence the lock. An empty script means 201, so
          // a test queues only the answers that differ.
          std::lock_guard lock(mutex_);
          if (script_.empty()) return LoopbackHttpServer::Answer(201, "{}");
          LoopbackHttpServer::Answer a = script_.front();
          script_.pop_front();
          return a;
        }),
        settings_(server_.base_url()) {
    fs::create_directories(dir_ / "outbox");
    WexoFeedbackQueue::Environment qenv = WexoFeedbackQueue::default_environment();
    qenv.folder = [this]() -> std::optional<fs::path> { return dir_ / "outbox"; };
    // Nothing is resent by a timer during a test, because the scheduled function is dropped and
    // its cancel does nothing.
    qenv.schedule = [](std::chrono::milliseconds, std::function<void()>) -> WexoFeedbackQueue::Cancel { return [] {}; };
    qenv.watch_network = [this](std::function<void(bool)> update) { network_ = std::move(update); };
    queue_ = std::make_unique<WexoFeedbackQueue>(std::move(qenv));
    queue_->start();
    // network_ is filled when the queue calls watch_network, so the queue has to be set up first;
    // calling an empty std::function throws.
    network_(true);
    composer_ = std::make_unique<WexoFeedbackComposerVM>(WexoFeedbackComposerVM::Environment{});
    model_ = std::make_unique<WexoFeedbackWindowModel>(
        *composer_,
        [this](nlohmann::json body, double id, WexoFeedbackWindowModel::Completion done) {
          ids_.push_back(id);
          queue_->enqueue(std::move(body), id, std::move(done));
        },
        [this] { return clock_ += 1.5; });
    model_->on_reaction = [this](const Reaction& r) { reactions_.push_back(r); };
  }
  ~FeedbackWindow() override {
    // The model goes first, while the queue that its sending callback uses still exists. The main
    // queue then runs briefly so that work already posted is used up before the fixture's members
    // are destroyed.
    model_.reset();
    queue_.reset();
    platform::run_main_queue_for(10ms);
  }
  void answer(LoopbackHttpServer::Answer a) {
    std::lock_guard lock(mutex_);
    script_.push_back(std::move(a));
  }
  bool heard(std::size_t n) {
    return platform::run_main_queue_until([&] { return reactions_.size() >= n; }, 20s);
  }

  korvi::testing::TempDir dir_;
  // mutex_ and script_ are declared before server_ so that they outlive it, since its handler uses
  // both.
  std::mutex mutex_;
  std::deque<LoopbackHttpServer::Answer> script_;
  LoopbackHttpServer server_;
  korvi::testing::AppSupportSettings settings_;
  std::function<void(bool)> network_;
  std::unique_ptr<WexoFeedbackQueue> queue_;
  std::unique_ptr<WexoFeedbackComposerVM> composer_;
  std::unique_ptr<WexoFeedbackWindowModel> model_;
  std::vector<Reaction> reactions_;
  std::vector<double> ids_;
  // Each reading adds 1.5 first, so the first identifier is 1700000000001.75. A double holds these
  // fractions exactly, which lets the test compare for equality and catch any rounding.
  double clock_ = 1700000000000.25;
};

TEST_F(FeedbackWindow, EachOutcomeSetsTheStatusAndWhatTheWindowDoes) {
  // before runs after the reset and just ahead of sending. An empty status means that the text is
  // checked according to kind instead. still_sending is true for outcomes that close the window,
  // while a refusal frees the model so that the user can try again.
  struct Case {
    const char* name;
    std::function<void(FeedbackWindow&)> before;
    Reaction::Kind kind;
    int delay_ms;
    std::string status;
    bool still_sending;
  };
  // Reports left queued are sent before the next case, so each case's
  // scripted answer meets its own report; offline comes last.
  const std::vector<Case> cases = {
      {"delivered", [](FeedbackWindow&) {}, Reaction::Kind::close_after, 800, WexoFeedbackWindowModel::kDelivered, true},
      {"refused", [](FeedbackWindow& t) { t.answer(LoopbackHttpServer::Answer(413)); }, Reaction::Kind::alert, 0, "",
       false},
      {"queued for another reason", [](FeedbackWindow& t) { t.answer(LoopbackHttpServer::Answer(503)); },
       Reaction::Kind::close_after, 1800, "", true},
      {"offline", [](FeedbackWindow& t) {
         t.network_(false);
         platform::run_main_queue_for(5ms);
       }, Reaction::Kind::close_after, 1800,
       WexoFeedbackWindowModel::kOffline, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Earlier queued reports go out first, so the script answers this one.
    network_(true);
    // The 503 case leaves its report in the outbox, for example, and the offline case delivers it
    // here with the default 201 before it cuts the network.
    queue_->flush();
    ASSERT_TRUE(platform::run_main_queue_until([&] { return queue_->pendingCount() == 0; }, 20s));
    model_->reset_for_new_report();
    // heard(1) counts from the start of the list, so a reaction left from the previous case would
    // end the wait at once.
    reactions_.clear();
    c.before(*this);
    composer_->setDraft("  the ruler jumps \n");
    composer_->setPending({png("shot.png")});
    model_->send_report();
    EXPECT_TRUE(model_->sending());
    EXPECT_EQ(model_->status(), WexoFeedbackWindowModel::kSending);
    ASSERT_TRUE(heard(1));
    EXPECT_EQ(reactions_[0].kind, c.kind);
    EXPECT_EQ(reactions_[0].delay_ms, c.delay_ms);
    EXPECT_EQ(model_->sending(), c.still_sending);
    if (!c.status.empty()) {
      EXPECT_EQ(model_->status(), c.status);
    } else if (c.kind == Reaction::Kind::close_after) {
      // Not offline: the outcome's own reason, never the offline sentence.
      EXPECT_NE(model_->status(), WexoFeedbackWindowModel::kOffline);
      EXPECT_NE(model_->status().find("Your feedback is queued: "), std::string::npos) << model_->status();
    } else {
      EXPECT_EQ(model_->status(), "");
      EXPECT_NE(reactions_[0].reason.find("413"), std::string::npos) << reactions_[0].reason;
      // Draft and attachments stay for another try.
      EXPECT_EQ(composer_->pending().size(), 1u);
      EXPECT_EQ(composer_->draft(), "  the ruler jumps \n");
    }
  }
  // What the server was sent: the trimmed message, the picture, the window as source.
  const auto requests = server_.requests();
  ASSERT_FALSE(requests.empty());
  const nlohmann::json body = nlohmann::json::parse(requests.front().body);
  EXPECT_EQ(body["message"], "the ruler jumps");
  EXPECT_EQ(body["context"]["source"], "window");
  // Identifiers are the clock's milliseconds, not rounded.
  EXPECT_EQ(ids_.front(), 1700000000001.75);
}

// ids_ grows with each handover to the outbox, so finding it empty shows that the refused reports
// stopped in the model. A draft of nothing but white space counts as empty.
TEST_F(FeedbackWindow, RefusesWhatCannotBeSentWithoutHandingItOver) {
  model_->send_report();
  EXPECT_EQ(model_->status(), WexoFeedbackWindowModel::kNothingToSend);
  composer_->setDraft(" \n\t");
  model_->send_report();
  EXPECT_EQ(model_->status(), WexoFeedbackWindowModel::kNothingToSend);

  // A picture over the server's limit keeps draft and attachment.
  composer_->setDraft("big");
  // 6 << 20 is 6291456 bytes, so the picture alone causes the refusal.
  composer_->setPending({png("huge.png", std::size_t(6) << 20)});
  model_->send_report();
  EXPECT_EQ(composer_->attachNotice(), utilities::feedbackRejectionText());
  EXPECT_FALSE(model_->sending());
  EXPECT_EQ(composer_->pending().size(), 1u);
  EXPECT_TRUE(ids_.empty());

  // An attachment alone goes out as "(attachment only)", once while sending.
  composer_->setDraft("");
  composer_->setPending({png("a.png")});
  model_->send_report();
  // The second call comes before the main queue has run again, so the model is still sending and
  // ignores it; ids_ keeps one entry.
  model_->send_report();
  EXPECT_EQ(ids_.size(), 1u);
  ASSERT_TRUE(heard(1));
  ASSERT_TRUE(server_.wait_for_requests(1, 5s));
  EXPECT_EQ(nlohmann::json::parse(server_.requests()[0].body)["message"], "(attachment only)");
}

// A reset does not recall a report that was handed over: the outbox keeps it, and the model drops
// its outcome as belonging to an earlier generation.
TEST_F(FeedbackWindow, AnOutcomeFromBeforeAResetIsIgnored) {
  network_(false);
  platform::run_main_queue_for(5ms);
  composer_->setDraft("first report");
  model_->send_report();
  model_->reset_for_new_report();
  EXPECT_FALSE(model_->sending());
  // This wait is meant to run out: 300 ms without a reaction shows that the old outcome was not
  // passed on.
  ASSERT_FALSE(platform::run_main_queue_until([&] { return !reactions_.empty(); }, 300ms));
  EXPECT_EQ(model_->status(), "");
  EXPECT_TRUE(composer_->draft().empty());
  // The old report is still the outbox's to deliver.
  EXPECT_EQ(queue_->pendingCount(), 1);
  // A direct outcome of an old generation changes nothing either.
  EXPECT_EQ(model_->apply_outcome(0, WexoFeedbackDelivery::delivered()).kind, Reaction::Kind::none);
  EXPECT_EQ(model_->status(), "");
}

}  // namespace
}  // namespace brenlow
