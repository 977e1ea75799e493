// Output downloads arrive through a private temporary file: a 200 MB answer
// from a loopback server keeps the process's resident memory small, the
// file's folder is private while it arrives and gone afterwards, and failed
// answers still carry their message.
#include <sys/stat.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Brenlow/models/nuvra/WexoNuvraClient.h"
#include "packages/utilities/app-support/secret_store.h"
#include "platform/http_session.h"
#include "platform/user_defaults.h"
#include "testing/loopback_http_server.h"
#include "testing/peak_memory.h"
#include "testing/temp_dir.h"

namespace brenlow::nuvra {
namespace {

using Server = korvi::testing::LoopbackHttpServer;
using Answer = Server::Answer;

constexpr std::size_t kBig = std::size_t(200) << 20;

// The byte at `offset` of the generated answers: every position differs
// from its neighbours, so a lost or doubled piece shows.
char patterned(std::size_t offset) { return static_cast<char>((offset * 2654435761u) >> 13); }

std::vector<std::filesystem::path> downloadFolders(const std::filesystem::path& tmp) {
  std::vector<std::filesystem::path> found;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(tmp, ec))
    if (e.path().filename().string().starts_with("korvi-nvr-download")) found.push_back(e.path());
  return found;
}

class NuvraDownloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("TMPDIR");
    if (old) oldTmp = old;
    std::filesystem::create_directories(tmp);
    ::setenv("TMPDIR", tmp.c_str(), 1);
    server = std::make_unique<Server>([this](const Server::Request& r) { return answer(r); });
    ASSERT_FALSE(server->base_url().empty());
    defaults.set("WexoNuvraServerURL", server->base_url());
    timing.scale = 0.01;
    client = std::make_unique<WexoNuvraClient>(defaults, secrets, platform::HttpSession::shared(), timing);
  }
  void TearDown() override {
    // The server's thread may still be generating an answer the client gave
    // up on, and its callback reaches the task and the fields below: it goes
    // first.
    client.reset();
    server.reset();
    if (oldTmp) ::setenv("TMPDIR", oldTmp->c_str(), 1);
    else ::unsetenv("TMPDIR");
  }

  Answer answer(const Server::Request& r) {
    ++requests;
    if (r.path == "/out/big") {
      Answer a;
      a.generated_length = kBig;
      a.generate = [this](std::size_t offset, char* out, std::size_t n) {
        if (offset >= kBig / 2 && !lookedAtFolder.exchange(true)) inspectWhileArriving();
        for (std::size_t i = 0; i < n; ++i) out[i] = patterned(offset + i);
      };
      return a;
    }
    if (r.path == "/out/cancelled") {
      // The user stops the command a quarter of the way in.
      Answer a;
      a.generated_length = kBig;
      a.generate = [this](std::size_t offset, char* out, std::size_t n) {
        if (offset >= kBig / 4) task.cancel();
        for (std::size_t i = 0; i < n; ++i) out[i] = patterned(offset + i);
      };
      return a;
    }
    if (r.path == "/out/missing") return Answer(404, R"({"error":{"code":"gone","message":"the output expired"}})");
    if (r.path == "/out/announced") {
      Answer a(200, "{");
      a.content_length = std::size_t(1) << 40;
      return a;
    }
    if (r.path == "/out/flaky") {
      if (flakyDrops.fetch_add(1) == 0) return Answer::dropped();
      return Answer(200, "second time lucky");
    }
    if (r.path == "/out/short") {
      Answer a(200, "only part");
      a.content_length = 4096;
      return a;
    }
    return Answer(404);
  }

  // Halfway through the answer, the bytes so far sit in one private file.
  void inspectWhileArriving() {
    std::lock_guard lock(mutex);
    for (const std::filesystem::path& folder : downloadFolders(tmp)) {
      struct stat st {};
      if (::stat(folder.c_str(), &st) == 0) folderModes.push_back(st.st_mode & 0777);
      const std::filesystem::path body = folder / "body";
      if (::stat(body.c_str(), &st) == 0) {
        fileModes.push_back(st.st_mode & 0777);
        fileSizes.push_back(static_cast<std::uint64_t>(st.st_size));
      }
    }
  }

  korvi::testing::TempDir dir;
  std::filesystem::path tmp = dir / "tmp";
  std::optional<std::string> oldTmp;
  platform::UserDefaults defaults{dir / "defaults.json"};
  std::shared_ptr<utilities::MemorySecretStore> secrets = std::make_shared<utilities::MemorySecretStore>();
  WexoNuvraClient::Timing timing;
  std::unique_ptr<Server> server;
  std::unique_ptr<WexoNuvraClient> client;
  WexoNuvraTask task;
  std::atomic<int> requests{0};
  std::atomic<int> flakyDrops{0};
  std::atomic<bool> lookedAtFolder{false};
  std::mutex mutex;
  std::vector<unsigned> folderModes, fileModes;
  std::vector<std::uint64_t> fileSizes;
};

TEST_F(NuvraDownloadTest, a_large_output_arrives_through_a_private_file_and_stays_off_the_heap) {
  korvi::testing::reset_peak_rss();
  const long before = korvi::testing::peak_rss_kb();
  const WexoNuvraDownload got = client->download(task, server->base_url() + "/out/big", "layer", kBig);
  const long peak = korvi::testing::peak_rss_kb();
  std::printf("200 MB download: peak resident %ld KiB, %ld KiB above the start (%ld KiB)\n", peak, peak - before,
              before);
  ASSERT_EQ(got.size(), kBig);
  // A copy in memory would add 200 MB; the transfer's own buffers stay far below 32 MB.
  if (before > 0) EXPECT_LT(peak - before, 32 * 1024);
  {
    std::lock_guard lock(mutex);
    ASSERT_EQ(fileModes.size(), 1u) << "the body was not in one file while it arrived";
    EXPECT_EQ(folderModes.front(), 0700u);
    EXPECT_EQ(fileModes.front(), 0600u);
    EXPECT_GE(fileSizes.front(), kBig / 4);
  }
  EXPECT_TRUE(downloadFolders(tmp).empty()) << "the temporary file outlived the download";
  const std::string_view bytes = got.view();
  for (std::size_t offset : {std::size_t(0), std::size_t(1), kBig / 2 - 1, kBig / 2, kBig - 65537, kBig - 1})
    ASSERT_EQ(bytes[offset], patterned(offset)) << offset;
  EXPECT_EQ(got.bytes().size(), kBig);
}

TEST_F(NuvraDownloadTest, refused_and_cut_answers_leave_no_file_and_keep_their_message) {
  try {
    client->download(task, server->base_url() + "/out/missing", "layer", 4096);
    ADD_FAILURE() << "a 404 was taken";
  } catch (const WexoNuvraError& e) {
    EXPECT_EQ(e.kind(), WexoNuvraError::Kind::api);
    EXPECT_EQ(e.code(), "gone");
    EXPECT_NE(e.description().find("the output expired"), std::string::npos) << e.description();
  }
  EXPECT_TRUE(downloadFolders(tmp).empty());

  // An answer shorter than it announced is a transport failure, tried three times.
  requests = 0;
  try {
    client->download(task, server->base_url() + "/out/short", "layer", 8192);
    ADD_FAILURE() << "a cut answer was taken";
  } catch (const WexoNuvraError& e) {
    EXPECT_EQ(e.kind(), WexoNuvraError::Kind::transport);
  }
  EXPECT_EQ(requests.load(), 3);
  EXPECT_TRUE(downloadFolders(tmp).empty());

  // Larger than the caller's limit: refused while it arrives, nothing kept.
  try {
    client->download(task, server->base_url() + "/out/big", "layer", 1 << 20);
    ADD_FAILURE() << "an answer above the limit was taken";
  } catch (const WexoNuvraError& e) {
    EXPECT_EQ(e.kind(), WexoNuvraError::Kind::transport);
  }
  EXPECT_TRUE(downloadFolders(tmp).empty());
}

// A limit that an answer passes is passed again by every later try; a
// connection that failed on the way may well hold the next time.
TEST_F(NuvraDownloadTest, an_answer_over_the_limit_ends_at_once_while_transient_failures_are_retried) {
  struct Case {
    const char* path;
    std::size_t limit;
    int tries;
    const char* sentence;  // the failure's description; none when the download arrives
  };
  const Case cases[] = {
      {"/out/big", 1 << 20, 1, "Nuvra sent an answer larger than 1 MB, the most Korvi takes for this request."},
      {"/out/announced", 4096, 1, "Nuvra sent an answer larger than 4 KB, the most Korvi takes for this request."},
      {"/out/short", 8192, 3, "Nuvra could not be reached: "},
      {"/out/flaky", 8192, 2, nullptr},
  };
  for (const Case& c : cases) {
    requests = 0;
    try {
      const WexoNuvraDownload got = client->download(task, server->base_url() + c.path, "layer", c.limit);
      EXPECT_EQ(c.sentence, nullptr) << c.path << " was taken";
      EXPECT_EQ(got.view(), "second time lucky") << c.path;
    } catch (const WexoNuvraError& e) {
      ASSERT_NE(c.sentence, nullptr) << c.path << ": " << e.description();
      EXPECT_EQ(e.kind(), WexoNuvraError::Kind::transport) << c.path;
      EXPECT_TRUE(e.description().starts_with(c.sentence)) << c.path << ": " << e.description();
    }
    EXPECT_EQ(requests.load(), c.tries) << c.path;
    EXPECT_TRUE(downloadFolders(tmp).empty()) << c.path;
  }
}

TEST_F(NuvraDownloadTest, a_download_stopped_midway_leaves_no_partial_file_and_is_not_tried_again) {
  requests = 0;
  try {
    client->download(task, server->base_url() + "/out/cancelled", "layer", kBig);
    ADD_FAILURE() << "a cancelled download was taken";
  } catch (const WexoNuvraError& e) {
    EXPECT_EQ(e.kind(), WexoNuvraError::Kind::cancelled);
  }
  EXPECT_EQ(requests.load(), 1);
  EXPECT_TRUE(downloadFolders(tmp).empty()) << "the partial file outlived the cancel";
}

}  // namespace
}  // namespace brenlow::nuvra
