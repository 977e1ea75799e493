/*
 * Tests the feedback form's model: what may be attached and sent, how a submission is retried, and
 * how imported and previewed files are handled. Each form works on a real facade that posts to a
 * loopback HTTPS backend, whose scripted answers decide whether a send ends as sent or failed.
 * Send, import and preview only start work and finish through the main queue, so tests call settle
 * before they look at the result. The fixture counts reads of the diagnostic log, and the request
 * ids found in the posted bodies show whether a submission was reused.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "packages/utilities/app-support/QiroVantryLite.h"
#include "packages/utilities/app-support/VantryFeedbackComposerModel.h"
#include "packages/utilities/tests/vantry_https_fake.h"
#include "packages/utilities/tests/vantry_memory_store.h"
#include "platform/main_queue.h"
#include "testing/temp_dir.h"

namespace utilities {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using korvi::testing::VantryHttpsFake;
using Kind = VantryFeedbackComposerModel::State::Kind;

// The content is filler and not a real image; only the name, the type and the size matter to these
// tests.
VantryFeedbackAttachment png(const std::string& name, std::size_t bytes = 4) {
  return VantryFeedbackAttachment(name, "image/png", std::string(bytes, 'p'));
}

// A configured facade over the loopback HTTPS backend, with diagnostic logs.
class FeedbackComposer : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    if (fake.absent()) GTEST_SKIP() << "python3 or openssl is not installed";
    ASSERT_TRUE(fake.ready()) << "the loopback HTTPS backend did not start";
    QiroVantryLite::Collaborators c;
    c.transport = std::make_shared<HttpSessionVantryTransport>(platform::HttpSession::shared(), fake.caFile());
    c.scheduler = std::make_shared<ThreadVantryRetryScheduler>();
    c.keyValueStore = std::make_shared<MemoryVantryStore>();
    c.metadataProvider = [] { return VantryAppMetadata::make("org.korvi.Korvi", "1.0", "7", "1.5.2", "12.5.0"); };
    const fs::path base = dir.path();
    c.queueStorageFactory = [base](const std::string& ns) { return std::make_shared<FileVantryQueueStorage>(ns, base); };
    c.identityStorageFactory = [base](const std::string& ns) {
      return std::make_shared<FileVantryQueueStorage>(ns, base, "identity-v1.json");
    };
    // With no retry delays a failed send is not repeated on its own, so each send() accounts for
    // one feedback request.
    c.feedbackRetryDelays = {};
    facade = std::make_shared<QiroVantryLite>(c);
    VantryConfiguration configuration;
    configuration.endpoint = fake.endpoint();
    configuration.apiKey = "k";
    configuration.keychainService = "org.korvi.Korvi.analytics";
    // Counts its calls, which lets a test tell a reused submission from one that collected the
    // logs again.
    configuration.diagnosticLogProvider = [this] {
      ++log_reads;
      return std::optional<std::string>("log line");
    };
    facade->configure(configuration, std::nullopt);
    fs::create_directories(previews);
  }
  std::unique_ptr<VantryFeedbackComposerModel> make(std::vector<VantryFeedbackAttachment> attachments = {},
                                                    std::string text = "it broke") {
    return std::make_unique<VantryFeedbackComposerModel>(facade, std::move(text), std::move(attachments), std::nullopt,
                                                         nullptr, previews);
  }
  // Runs the main queue while waiting. A plain sleep on this thread would block the very callbacks
  // that change the model's state.
  static bool settle(const std::function<bool()>& done) { return platform::run_main_queue_until(done, 20s); }
  static std::string receipt(const std::string& id) {
    return nlohmann::json{{"status", "ok"}, {"feedback", {{"feedback_id", id}}}}.dump();
  }
  // Lists the request ids of the feedback posts in arrival order, ignoring requests to other
  // paths.
  std::vector<std::string> sent_request_ids() const {
    std::vector<std::string> ids;
    for (const nlohmann::json& r : fake.requests()) {
      if (r["path"] != "/f") continue;
      ids.push_back(nlohmann::json::parse(r["body"].get<std::string>())["request_id"]);
    }
    return ids;
  }

  VantryHttpsFake fake;
  korvi::testing::TempDir dir;
  // Built from dir, so it has to be declared after it: members are initialized in declaration
  // order.
  fs::path previews = dir.path() / "tmp";
  std::shared_ptr<QiroVantryLite> facade;
  int log_reads = 0;
};

TEST_F(FeedbackComposer, SlotsLogsAndTextLimits) {
  auto two = make({png("a.png"), png("b.png")});
  EXPECT_TRUE(two->hasDiagnosticLogs());
  // The limit is three items and the logs count as one: 3 - 2 leaves one slot, and including the
  // logs takes it.
  EXPECT_EQ(two->remainingAttachmentSlots(), 1);
  two->setIncludeDiagnosticLogs(true);
  EXPECT_EQ(two->remainingAttachmentSlots(), 0);
  EXPECT_TRUE(two->canSend());

  auto three = make({png("a.png"), png("b.png"), png("c.png")});
  three->setIncludeDiagnosticLogs(true);
  EXPECT_FALSE(three->includeDiagnosticLogs()) << "the logs would be a fourth item";

  // A form may be opened with too many attachments. It keeps them all and blocks sending until one
  // is removed.
  auto four = make({png("a.png"), png("b.png"), png("c.png"), png("d.png")});
  EXPECT_TRUE(four->exceedsAttachmentLimit());
  EXPECT_FALSE(four->canSend());
  // Valid indexes are 0 to 3 here; -1 and 4 lie just outside and are ignored.
  four->removeAttachment(-1);
  four->removeAttachment(4);
  EXPECT_EQ(four->attachments().size(), 4u);
  four->removeAttachment(1);
  EXPECT_EQ(four->attachments()[1].name(), "c.png");
  EXPECT_TRUE(four->canSend());

  struct Case {
    std::string text;
    bool can_send;
  };
  // The limit is 8000 UTF-16 units, not bytes or characters. 7999 letters and an emoji make 8001
  // and fail, while 7998 and an emoji make exactly 8000 and pass. Text of nothing but whitespace
  // is refused.
  const std::vector<Case> cases = {
      {" \n\t ", false},
      {std::string(8000, 'x'), true},
      {std::string(8001, 'x'), false},
      {std::string(7999, 'x') + "\xF0\x9F\x98\x80", false},  // outside the BMP counts 2
      {std::string(7998, 'x') + "\xF0\x9F\x98\x80", true},
      {std::string(7999, ' ') + "xy", false},  // leading spaces count
      {std::string(3000, 'x') + std::string(4000, 'e') + "\xC3\xA9", true},
  };
  auto model = make();
  for (const Case& c : cases) {
    model->text = c.text;
    // The text is a plain field that the model does not watch, so each edit has to be followed by
    // this call.
    model->draftDidChange();
    EXPECT_EQ(model->canSend(), c.can_send) << c.text.size();
  }
}

TEST_F(FeedbackComposer, RetryReusesTheSubmissionUntilTheContentChanges) {
  auto model = make({png("shot.png")});
  model->setIncludeDiagnosticLogs(true);
  fake.setScript({{{"status", 400}, {"body", "{}"}}});
  model->send();
  // The state changes before send() returns, which is what blocks a second send while the first is
  // under way.
  EXPECT_EQ(model->state().kind, Kind::sending);
  EXPECT_FALSE(model->canSend());
  ASSERT_TRUE(settle([&] { return model->state().kind != Kind::sending; }));
  EXPECT_EQ(model->state().kind, Kind::failed);
  EXPECT_EQ(model->state().message, "The server rejected feedback (HTTP 400).");
  EXPECT_TRUE(model->hasStoredSubmission());
  // Taken after the first send, so that any further read of the logs during the retry shows up as
  // a difference.
  const int reads = log_reads;

  // The same submission again: no second look at the logs, the same request id.
  model->send();
  ASSERT_TRUE(settle([&] { return model->state().kind != Kind::sending; }));
  EXPECT_EQ(log_reads, reads);
  std::vector<std::string> ids = sent_request_ids();
  ASSERT_EQ(ids.size(), 2u);
  EXPECT_EQ(ids[0], ids[1]);

  // One more character: a fresh submission that is delivered.
  model->text += "!";
  model->draftDidChange();
  EXPECT_EQ(model->state().kind, Kind::editing);
  // An edit discards the kept submission, so the next send builds a new one with a new request id.
  EXPECT_FALSE(model->hasStoredSubmission());
  model->send();
  ASSERT_TRUE(fake.waitForRequests(3, 20s));
  ASSERT_TRUE(settle([&] { return model->state().kind != Kind::sending; }));
  ids = sent_request_ids();
  ASSERT_EQ(ids.size(), 3u);
  EXPECT_NE(ids[2], ids[1]);
}

TEST_F(FeedbackComposer, DeliveryEndsInSentAndAnUnconfiguredFacadeFailsWithoutSubmission) {
  auto model = make();
  // A receipt that names another request is refused; the retry of the same
  // submission gets one naming it and is delivered.
  fake.setScript({{{"status", 200}, {"body", receipt("00000000-0000-4000-8000-000000000000")}}});
  model->send();
  ASSERT_TRUE(settle([&] { return model->state().kind != Kind::sending; }));
  ASSERT_EQ(model->state().kind, Kind::failed);
  // The right id is known only once a request has been made. It can be taken from the last body
  // because the retry sends the same id again.
  fake.setScript({{{"status", 200}, {"body", receipt(sent_request_ids().back())}}});
  model->send();
  ASSERT_TRUE(settle([&] { return model->state().kind != Kind::sending; }));
  EXPECT_EQ(model->state().kind, Kind::sent) << model->state().message;
  EXPECT_FALSE(model->canSend());
  // Sent is final: editing the text afterwards neither reopens the form nor makes it sendable.
  model->text = "more";
  model->draftDidChange();
  EXPECT_EQ(model->state().kind, Kind::sent);

  // Only a settings store is given and configure() is never called, so sending fails before there
  // is a submission to keep for a retry.
  QiroVantryLite::Collaborators none;
  none.keyValueStore = std::make_shared<MemoryVantryStore>();
  auto idle = std::make_unique<VantryFeedbackComposerModel>(std::make_shared<QiroVantryLite>(none), "hello",
                                                            std::vector<VantryFeedbackAttachment>{}, std::nullopt,
                                                            nullptr, previews);
  idle->send();
  ASSERT_TRUE(settle([&] { return idle->state().kind != Kind::sending; }));
  EXPECT_EQ(idle->state().message, "QiroVantryLite is not configured");
  EXPECT_FALSE(idle->hasStoredSubmission());
}

TEST_F(FeedbackComposer, ImportsKeepTheLimitsAndFailWholly) {
  auto write = [&](const std::string& name, std::size_t bytes) {
    const fs::path p = dir.path() / name;
    std::ofstream(p, std::ios::binary) << std::string(bytes, 'z');
    return p;
  };
  const fs::path small = write("small.png", 10);
  const fs::path big = write("big.png", std::size_t(2) << 20);

  auto model = make({png("a.png"), png("b.png")});
  // Two attached plus two chosen make four, over the limit of three. The import is refused at once
  // and whole: nothing is read, and not even the one file that would fit is added.
  model->importFiles(std::vector<fs::path>{small, small});
  EXPECT_EQ(model->state().message, "Feedback supports at most 3 attachments, including diagnostics.");
  EXPECT_FALSE(model->isImporting());
  EXPECT_EQ(model->attachments().size(), 2u);

  // This overload receives the reason why choosing files failed; the form shows a general message
  // in place of that text.
  model->importFiles(std::string("permission denied"));
  EXPECT_EQ(model->state().message, "The selected files could not be opened.");

  // 14 MiB attached: 2 MiB more passes the 15 MiB of the whole form.
  auto full = make({VantryFeedbackAttachment("heavy.png", "image/png", std::string(std::size_t(14) << 20, 'h'))});
  full->importFiles(std::vector<fs::path>{big});
  // The size is checked in the background here, unlike the count above, so the import is still
  // running when the call returns.
  EXPECT_TRUE(full->isImporting());
  full->preview(full->attachments()[0]);  // busy: ignored
  EXPECT_FALSE(full->isPreparingPreview());
  ASSERT_TRUE(settle([&] { return !full->isImporting(); }));
  EXPECT_EQ(full->state().kind, Kind::failed);
  EXPECT_EQ(full->attachments().size(), 1u);
  // With the large attachment gone the same file fits, and its success also clears the failed
  // state left by the first attempt.
  full->removeAttachment(0);
  full->importFiles(std::vector<fs::path>{big});
  ASSERT_TRUE(settle([&] { return !full->isImporting(); }));
  ASSERT_EQ(full->attachments().size(), 1u);
  EXPECT_EQ(full->attachments()[0].name(), "big.png");
  EXPECT_EQ(full->state().kind, Kind::editing);
}

TEST_F(FeedbackComposer, PreviewCopiesArePrivateAndGoWithTheForm) {
  auto model = make();
  model->preview(VantryFeedbackAttachment("report.log", "text/plain", "hello"));
  ASSERT_TRUE(settle([&] { return !model->isPreparingPreview(); }));
  ASSERT_TRUE(model->previewURL());
  // Copied now because the next preview replaces the model's path, and the test still has to check
  // that this folder is gone.
  const fs::path first = *model->previewURL();
  EXPECT_EQ(first.filename(), "report.txt") << "the extension follows the type";
  EXPECT_EQ(first.parent_path().parent_path(), previews);
  EXPECT_EQ(first.parent_path().filename().string().rfind("VantryFeedbackPreview-", 0), 0u);
  struct stat info {};
  ASSERT_EQ(::stat(first.parent_path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  // Used as it stands, this name would point to the parent folder. It is replaced by a fixed one,
  // and the extension comes from the type.
  model->preview(VantryFeedbackAttachment("..", "image/png", "png"));
  ASSERT_TRUE(settle([&] { return !model->isPreparingPreview(); }));
  EXPECT_FALSE(fs::exists(first.parent_path())) << "a second preview deletes the first";
  const fs::path second = *model->previewURL();
  EXPECT_EQ(second.filename(), "Attachment.png");
  model->closePreview();
  EXPECT_FALSE(fs::exists(second.parent_path()));

  model->preview(VantryFeedbackAttachment("shot.png", "image/png", "png"));
  ASSERT_TRUE(settle([&] { return !model->isPreparingPreview(); }));
  const fs::path third = *model->previewURL();
  // Destroying the model must delete the copy without a call to closePreview().
  model.reset();
  EXPECT_FALSE(fs::exists(third.parent_path())) << "the copy goes with the form";

  // A folder a process left behind an hour ago is swept; a fresh one stays.
  const fs::path stale = previews / "VantryFeedbackPreview-OLD";
  const fs::path fresh = previews / "VantryFeedbackPreview-NEW";
  fs::create_directories(stale);
  fs::create_directories(fresh);
  // Both folders were created just now, so the changed modification time is all that separates
  // them: two hours is over the one-hour limit given to the sweep.
  fs::last_write_time(stale, fs::file_time_type::clock::now() - std::chrono::hours(2));
  VantryFeedbackPreviewFile::sweepStale(previews, std::chrono::hours(1));
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(fresh));
}

}  // namespace
}  // namespace utilities
