// Snapshots an earlier run left: which sidecars are offered, what Recover and
// Discard do, and that a sidecar cannot point outside the Recovery folder.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <fstream>

#include "Brenlow/AppDelegate.h"
#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/doc-manager/WexoAutoRecovery.h"
#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/doc-manager/WexoDocWindowController.h"
#include "Brenlow/tests/qt_test_app.h"
#include "platform/atomic_file.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

using namespace std::chrono_literals;

// Plants recovery snapshots by hand and checks how leftovers from an earlier run are scanned,
// offered, reopened or thrown away. A snapshot here is a JSON sidecar plus a TIFF named after the
// sidecar's id, both written into the folder that recoveryFolder() reports, so offerRecovery()
// meets them without being given a path. The fixture empties that folder before and after each
// test and puts back the shared ask_recovery hook, which tests replace to answer the question
// without a dialog. One test calls scanLeftovers directly; the others go through offerRecovery.
constexpr const char* kIds[] = {"0F8FAD5B-D9CB-469F-A165-70867728950E", "1A8FAD5B-D9CB-469F-A165-70867728950E",
                                "2B8FAD5B-D9CB-469F-A165-70867728950E", "3C8FAD5B-D9CB-469F-A165-70867728950E",
                                "4D8FAD5B-D9CB-469F-A165-70867728950E", "5E8FAD5B-D9CB-469F-A165-70867728950E"};

// Wall-clock seconds since the epoch, because savedAt is compared across processes; a steady
// clock's zero point would mean nothing there.
double now_seconds() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// A small TIFF as the snapshots are (any TIFF reads the same road).
std::string tiny_tiff() {
  // 1 × 1 RGB, uncompressed, little-endian.
  static const unsigned char bytes[] = {
      'I', 'I', 42, 0, 8, 0, 0, 0, 9, 0,
      0x00, 0x01, 3, 0, 1, 0, 0, 0, 1, 0, 0, 0,       // width 1
      0x01, 0x01, 3, 0, 1, 0, 0, 0, 1, 0, 0, 0,       // height 1
      0x02, 0x01, 3, 0, 1, 0, 0, 0, 8, 0, 0, 0,       // 8 bits
      0x03, 0x01, 3, 0, 1, 0, 0, 0, 1, 0, 0, 0,       // no compression
      0x06, 0x01, 3, 0, 1, 0, 0, 0, 1, 0, 0, 0,       // black is zero
      0x11, 0x01, 4, 0, 1, 0, 0, 0, 122, 0, 0, 0,     // strip at 122
      0x15, 0x01, 3, 0, 1, 0, 0, 0, 1, 0, 0, 0,       // one sample
      0x16, 0x01, 3, 0, 1, 0, 0, 0, 1, 0, 0, 0,       // one row a strip
      0x17, 0x01, 4, 0, 1, 0, 0, 0, 1, 0, 0, 0,       // one byte
      0, 0, 0, 0, 200};
  // The explicit length matters: the fourth byte is already 0, so building the string from the
  // pointer alone would stop after three bytes. The strip offset follows from the layout: 8 header
  // bytes + 2 for the entry count + 9 entries × 12 + 4 for the next-directory offset = 122, where
  // the single pixel byte 200 sits. Adding an entry moves it by 12.
  return std::string(reinterpret_cast<const char*>(bytes), sizeof(bytes));
}

class RecoveryOffer : public ::testing::Test {
 protected:
  void SetUp() override {
    ensure_qt_test_application();
    folder_ = *WexoAutoRecovery::recoveryFolder();
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) std::filesystem::remove(entry.path());
  }
  // Runs even after a failed assertion, so neither the replaced hook nor the child process leaks
  // into the next test.
  void TearDown() override {
    WexoAutoRecovery::shared().ask_recovery = saved_ask_;
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) std::filesystem::remove(entry.path());
    // The guard is essential: sleeper_ is -1 when no child was started or fork failed, and
    // kill(-1, SIGKILL) would signal every process this user may signal. waitpid then reaps the
    // child so no zombie remains.
    if (sleeper_ > 0) {
      kill(sleeper_, SIGKILL);
      waitpid(sleeper_, nullptr, 0);
    }
  }
  // Writes body under name and, unless with_tiff is false, a TIFF named after the id inside body,
  // not after name. Bodies without a string id, arrays included, get no TIFF. A failed ASSERT
  // leaves only this helper; the calling test carries on.
  void sidecar(const std::string& name, const nlohmann::json& body, bool with_tiff = true) {
    ASSERT_TRUE(platform::write_file_atomically(folder_ / name, body.dump()));
    if (with_tiff && body.contains("id") && body["id"].is_string()) {
      ASSERT_TRUE(platform::write_file_atomically(folder_ / (body["id"].get<std::string>() + ".tiff"), tiny_tiff()));
    }
  }
  // Gives the tests the pid of a process that is really running, for up to 30 seconds. If exec
  // fails, the child leaves through _exit so that it never returns into the test run as a second
  // copy.
  pid_t running_sleep() {
    sleeper_ = fork();
    if (sleeper_ == 0) {
      execlp("sleep", "sleep", "30", static_cast<char*>(nullptr));
      _exit(127);
    }
    return sleeper_;
  }
  std::filesystem::path folder_;
  pid_t sleeper_ = -1;
  // Initialised when the fixture is constructed, before any test body can replace the hook.
  std::function<bool(const std::string&, const std::string&)> saved_ask_ = WexoAutoRecovery::shared().ask_recovery;
};

TEST_F(RecoveryOffer, the_scan_skips_live_copies_and_malformed_sidecars_and_drops_orphans) {
  const double now = now_seconds();
  const pid_t live = running_sleep();
  // Saved 60 seconds ago by a running process, so it counts as a live copy and is not offered.
  sidecar(std::string(kIds[0]) + ".json", {{"id", kIds[0]}, {"title", "fresh"}, {"pid", live}, {"savedAt", now - 60}});
  sidecar(std::string(kIds[1]) + ".json", {{"id", kIds[1]}, {"title", "old"}, {"pid", live}, {"savedAt", now - 1800}});
  // A negative pid names no single process, so this one is offered although it was saved just now.
  // It has no title, which is what brings out the "Untitled" fallback below.
  sidecar(std::string(kIds[2]) + ".json", {{"id", kIds[2]}, {"pid", -4}, {"savedAt", now}});
  // A save time 600 seconds in the future is not offered.
  sidecar(std::string(kIds[3]) + ".json", {{"id", kIds[3]}, {"pid", live}, {"savedAt", now + 600}});
  sidecar(std::string(kIds[4]) + ".json", {{"id", kIds[4]}, {"title", 7}}, false);
  sidecar("no-id.json", {{"title", "x"}});
  sidecar("list.json", nlohmann::json::array({1, 2}));
  sidecar(std::string(kIds[5]) + ".json", {{"id", kIds[0]}});  // names another snapshot
  const auto leftovers = WexoAutoRecovery::scanLeftovers(folder_);
  // The count is also what proves that the fresh, future-dated, mismatched and id-less sidecars
  // were left out. It is an ASSERT because the lines below index both entries.
  ASSERT_EQ(leftovers.size(), 2u);
  EXPECT_EQ(leftovers[0].id, kIds[1]) << "30 minutes old: offered though the process runs";
  EXPECT_EQ(leftovers[0].title, "old");
  EXPECT_EQ(leftovers[1].id, kIds[2]);
  EXPECT_EQ(leftovers[1].title, "Untitled");
  EXPECT_FALSE(std::filesystem::exists(folder_ / (std::string(kIds[4]) + ".json"))) << "its snapshot is missing";
  for (const char* kept : {"no-id.json", "list.json"}) EXPECT_TRUE(std::filesystem::exists(folder_ / kept));
  EXPECT_TRUE(std::filesystem::exists(folder_ / (std::string(kIds[0]) + ".json"))) << "a live copy's stays";
}

TEST_F(RecoveryOffer, a_sidecar_naming_a_path_outside_the_folder_changes_nothing) {
  const std::filesystem::path victim = folder_.parent_path() / "x.tiff";
  ASSERT_TRUE(platform::write_file_atomically(victim, tiny_tiff()));
  ASSERT_TRUE(platform::write_file_atomically(folder_.parent_path() / "x.json", "{}"));
  for (const char* id : {"../x", "../X", "0f8fad5b-d9cb-469f-a165-70867728950e", "/etc/passwd"}) {
    sidecar("evil.json", {{"id", id}, {"title", "evil"}}, false);
  }
  // Here the id is well formed and the name lies inside the folder, but the TIFF is a link to the
  // file outside. Passing false below keeps the helper from writing its own TIFF at that name.
  std::filesystem::create_symlink(victim, folder_ / (std::string(kIds[0]) + ".tiff"));
  sidecar(std::string(kIds[0]) + ".json", {{"id", kIds[0]}}, false);
  int asked = 0;
  // Counts the question, then answers Discard through the comma operator.
  WexoAutoRecovery::shared().ask_recovery = [&](const std::string&, const std::string&) { return ++asked, false; };
  WexoAutoRecovery::shared().offerRecovery();
  EXPECT_EQ(asked, 0) << "nothing offered";
  EXPECT_TRUE(std::filesystem::exists(victim));
  EXPECT_TRUE(std::filesystem::exists(folder_.parent_path() / "x.json"));
  // These two lie one level above folder_, where TearDown does not clean.
  std::filesystem::remove(victim);
  std::filesystem::remove(folder_.parent_path() / "x.json");
}

// Two rounds over one delegate: Recover with two snapshots, then Discard with one, which also
// covers the plural and singular wording of the message.
TEST_F(RecoveryOffer, recover_reopens_untitled_edited_documents_and_both_answers_delete_the_offered_files) {
  AppDelegate delegate;
  // A savedAt of 0 and no pid: neither keeps the snapshot from being offered.
  sidecar(std::string(kIds[0]) + ".json", {{"id", kIds[0]}, {"title", "Beach"}, {"savedAt", 0}});
  sidecar(std::string(kIds[1]) + ".json", {{"id", kIds[1]}});
  std::string message, informative;
  WexoAutoRecovery::shared().ask_recovery = [&](const std::string& m, const std::string& i) {
    message = m;
    informative = i;
    return true;
  };
  WexoAutoRecovery::shared().offerRecovery();
  EXPECT_EQ(message, "Korvi found 2 unsaved documents from a previous session.");
  EXPECT_TRUE(informative.starts_with("• Beach\n• Untitled\n\nRecover reopens them as untitled documents")) << informative;
  ASSERT_EQ(delegate.doc_controller.documents().size(), 2u);
  Document* beach = delegate.doc_controller.documents()[0];
  EXPECT_EQ(beach->displayName(), "Beach (Recovered)");
  EXPECT_EQ(delegate.doc_controller.documents()[1]->displayName(), "Untitled (Recovered)");
  EXPECT_TRUE(beach->fileURL().empty()) << "saving asks for a place";
  EXPECT_EQ(beach->fileType(), "public.tiff");
  // The edited mark is polled for up to 3 seconds while events run, since it need not be set by
  // the time offerRecovery returns.
  EXPECT_TRUE(run_events_until([beach] { return beach->isDocumentEdited(); }, 3s));
  EXPECT_TRUE(std::filesystem::is_empty(folder_));

  sidecar(std::string(kIds[2]) + ".json", {{"id", kIds[2]}});
  WexoAutoRecovery::shared().ask_recovery = [&](const std::string& m, const std::string&) {
    message = m;
    return false;
  };
  WexoAutoRecovery::shared().offerRecovery();
  EXPECT_EQ(message, "Korvi found 1 unsaved document from a previous session.");
  // Still the two documents from the first round.
  EXPECT_EQ(delegate.doc_controller.documents().size(), 2u) << "Discard opens nothing";
  EXPECT_TRUE(std::filesystem::is_empty(folder_));
  // Walks a copy of the list, so the loop does not depend on the controller's own list while the
  // documents change. Clearing the change count leaves no document marked as edited when the
  // delegate is destroyed.
  for (Document* document : std::vector<Document*>(delegate.doc_controller.documents())) {
    document->updateChangeCount(WexoChangeKind::cleared);
  }
}

}  // namespace
}  // namespace brenlow
