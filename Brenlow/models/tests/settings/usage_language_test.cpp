// The Usage Data and Language sections: sharing turned on and off against a
// loopback analytics backend, an erasure the backend refuses, what the
// confirmations ask and what cancelling leaves, and the language choice with
// its restart question.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <vector>

#include "Brenlow/models/settings-panes/WexoLanguageSection.h"
#include "Brenlow/models/settings-panes/WexoUsageDataSection.h"
#include "packages/utilities/app-support/QiroVantryLite.h"
#include "packages/utilities/app-support/vantry_services.h"
#include "packages/utilities/tests/vantry_https_fake.h"
#include "packages/utilities/tests/vantry_memory_store.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

using utilities::QiroVantryLite;

// Answers every confirmation with `answer` and keeps what was asked.
struct Confirmations {
  // A question is recorded the moment it is asked, so the size of this list counts questions even
  // before an answer has been delivered.
  std::vector<WexoSettingsConfirmation> asked;
  bool answer = true;
  WexoSettingsConfirm hook() {
    // The hook keeps a pointer to this object, so the object has to outlive the section that was
    // given the hook. As a fixture member it does, because the sections are locals of the test
    // bodies.
    return [this](const WexoSettingsConfirmation& c, std::function<void(bool)> done) {
      asked.push_back(c);
      // The answer is copied when the question is asked and delivered in a later turn of the main
      // queue. A test therefore sets `answer` before the call that asks, and has to run the queue
      // before the answer can take effect.
      platform::main_queue_post([done, a = answer] { done(a); });
    };
  }
};

// Each test builds its own facade and section on top of these members and talks to the loopback
// backend over real HTTPS, with storage kept in a temporary folder and in memory.
class UsageData : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    // Missing tools skip the test, while a backend that fails to start although the tools are
    // there fails it. Either way the test body does not run.
    if (fake.absent()) GTEST_SKIP() << "python3 or openssl is not installed";
    ASSERT_TRUE(fake.ready()) << "the loopback HTTPS backend did not start";
  }
  QiroVantryLite::Collaborators collaborators() {
    QiroVantryLite::Collaborators c;
    // The transport is given the fake's own CA file, since the system's certificate store would
    // not vouch for a loopback server.
    c.transport = std::make_shared<utilities::HttpSessionVantryTransport>(platform::HttpSession::shared(),
                                                                          fake.caFile());
    c.scheduler = std::make_shared<utilities::ThreadVantryRetryScheduler>();
    c.keyValueStore = store;
    c.metadataProvider = [] {
      return utilities::VantryAppMetadata::make("org.korvi.Korvi", "1.0", "7", QiroVantryLite::sdkVersion, "12.5.0");
    };
    // The factories below capture this path by value, so they do not depend on the fixture when
    // they are called.
    const std::filesystem::path base = dir.path();
    c.queueStorageFactory = [base](const std::string& ns) {
      return std::make_shared<utilities::FileVantryQueueStorage>(ns, base);
    };
    // Same folder and namespace as the queue storage, but with a file name of its own, so that
    // identity and queue are kept apart.
    c.identityStorageFactory = [base](const std::string& ns) {
      return std::make_shared<utilities::FileVantryQueueStorage>(ns, base, "identity-v1.json");
    };
    // Zero delays keep retries from slowing the tests down.
    c.feedbackRetryDelays = {0, 0, 0};
    return c;
  }
  utilities::WexoAnalyticsBackend backend() const { return {fake.endpoint(), "test-key"}; }
  // Runs the main queue until the section is idle, for at most 20 seconds. A section that has not
  // started yet is idle too, so the erasure tests first wait for working() to become true.
  bool waitIdle(WexoUsageDataSection& section) {
    return platform::run_main_queue_until([&] { return !section.working(); }, std::chrono::seconds(20));
  }

  // Members are destroyed in reverse order, so the backend, declared first, goes last, after the
  // storage and the confirmations.
  korvi::testing::VantryHttpsFake fake;
  korvi::testing::TempDir dir;
  std::shared_ptr<utilities::MemoryVantryStore> store = std::make_shared<utilities::MemoryVantryStore>();
  Confirmations confirmations;
};

TEST_F(UsageData, turning_sharing_off_asks_and_cancelling_keeps_it_on) {
  QiroVantryLite facade(collaborators());
  WexoUsageDataSection section(confirmations.hook(), facade, backend());
  EXPECT_FALSE(section.shares());
  // Turning sharing on takes effect at once and asks nothing: the single question counted further
  // down comes from turning it off.
  section.setSharing(true);
  EXPECT_TRUE(section.shares());
  EXPECT_TRUE(facade.isAnalyticsEnabled());

  // Set before the next call because the hook copies the answer at the moment of asking.
  confirmations.answer = false;
  section.setSharing(false);
  // The cancel travels through the main queue, so nothing below would prove anything before this
  // has run.
  platform::drain_main_queue();
  ASSERT_EQ(confirmations.asked.size(), 1u);
  EXPECT_EQ(confirmations.asked[0].title, "Stop sharing usage data?");
  EXPECT_EQ(confirmations.asked[0].confirm, "Stop and Remove");
  EXPECT_TRUE(confirmations.asked[0].destructive);
  // Cancelling leaves both the section and the facade behind it switched on, and no erasure is
  // under way.
  EXPECT_TRUE(section.shares());
  EXPECT_FALSE(section.working());
  EXPECT_TRUE(facade.isAnalyticsEnabled());
}

TEST_F(UsageData, a_confirmed_erasure_works_off_the_main_thread_and_switches_sharing_off) {
  QiroVantryLite facade(collaborators());
  WexoUsageDataSection section(confirmations.hook(), facade, backend());
  section.setSharing(true);
  // The reply the erasure will get. It is scripted before sharing is turned off, as the request
  // can go out as soon as the confirmation is answered.
  fake.setScript({{{"status", 200}, {"body", "{\"status\":\"deleted\"}"}}});
  section.setSharing(false);
  // The confirmation arrives in a later queue turn, so the work starts only while the queue runs.
  // Going straight to waitIdle could succeed before the erasure had begun.
  ASSERT_TRUE(platform::run_main_queue_until([&] { return section.working(); }, std::chrono::seconds(5)));
  // While it runs, neither control reacts.
  section.requestRemoval();
  // Still one question afterwards, so the removal request was dropped. That sharing ends up off
  // below shows that this switch was dropped too, not held back until the work ended.
  section.setSharing(true);
  EXPECT_EQ(confirmations.asked.size(), 1u);
  ASSERT_TRUE(waitIdle(section));
  EXPECT_FALSE(section.shares());
  EXPECT_FALSE(section.failure().has_value());
  EXPECT_FALSE(facade.isAnalyticsEnabled());
}

TEST_F(UsageData, a_refused_erasure_shows_the_failure_until_the_next_change) {
  QiroVantryLite facade(collaborators());
  WexoUsageDataSection section(confirmations.hook(), facade, backend());
  section.setSharing(true);
  // A 401 stands for the backend's refusal.
  fake.setScript({{{"status", 401}}});
  section.requestRemoval();
  ASSERT_TRUE(platform::run_main_queue_until([&] { return section.working(); }, std::chrono::seconds(5)));
  ASSERT_TRUE(waitIdle(section));
  // Asking for removal has its own title, different from the one shown when sharing is switched
  // off.
  EXPECT_EQ(confirmations.asked.back().title, "Remove your usage data?");
  EXPECT_EQ(section.failure(), std::optional<std::string>(WexoUsageDataSection::kErasureFailed));
  // Sharing goes off even though the backend refused to erase.
  EXPECT_FALSE(section.shares());
  fake.setScript({{{"ack", true}}});
  section.setSharing(true);
  // No queue turn lies between the switch and this check, so the old failure has to be cleared
  // within setSharing itself.
  EXPECT_FALSE(section.failure().has_value());
  EXPECT_TRUE(section.shares());
}

TEST_F(UsageData, remove_while_sharing_is_off_still_asks_and_erases) {
  QiroVantryLite facade(collaborators());
  WexoUsageDataSection section(confirmations.hook(), facade, backend());
  // Sharing was never turned on here, so the question is raised by the removal request alone.
  section.requestRemoval();
  ASSERT_TRUE(platform::run_main_queue_until([&] { return !confirmations.asked.empty() && !section.working(); },
                                             std::chrono::seconds(20)));
  EXPECT_EQ(confirmations.asked.size(), 1u);
  EXPECT_FALSE(section.failure().has_value());
  EXPECT_FALSE(section.shares());
}

// These tests write to the shared user defaults, so the language key is removed before and after
// each one. Otherwise a stored choice would leak into the next test.
class Language : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    platform::UserDefaults::shared().remove("AppleLanguages");
  }
  void TearDown() override { platform::UserDefaults::shared().remove("AppleLanguages"); }
  Confirmations confirmations;
  // Counts calls of the relaunch callback, which takes the place of a real restart.
  int relaunches = 0;
};

TEST_F(Language, only_languages_with_texts_can_be_chosen) {
  int enabled = 0;
  for (const WexoLanguageSection::Option& o : WexoLanguageSection::options()) {
    // An option is either enabled or carries a reason why not, never both and never neither.
    EXPECT_EQ(o.enabled, o.reason.empty()) << o.title;
    enabled += o.enabled;
  }
  EXPECT_EQ(enabled, 2);  // System and English
  WexoLanguageSection section(confirmations.hook(), [this] { ++relaunches; });
  // German is one of the disabled options, so choosing it changes no language, stores nothing and
  // asks nothing.
  section.selectLanguage(utilities::WexoAppLanguage::german);
  platform::drain_main_queue();
  EXPECT_EQ(section.language(), utilities::WexoAppLanguage::system);
  EXPECT_FALSE(platform::UserDefaults::shared().contains("AppleLanguages"));
  EXPECT_TRUE(confirmations.asked.empty());
}

TEST_F(Language, a_new_language_is_stored_and_restarting_asked_about) {
  struct Case {
    bool restart;
    int relaunches;
  };
  // Answering "Later" must give no relaunch and agreeing exactly one. The choice is stored in both
  // cases.
  for (const Case c : {Case{false, 0}, Case{true, 1}}) {
    platform::UserDefaults::shared().remove("AppleLanguages");
    relaunches = 0;
    confirmations.asked.clear();
    // Has to be set before selectLanguage, which asks the question and thereby fixes the answer.
    confirmations.answer = c.restart;
    WexoLanguageSection section(confirmations.hook(), [this] { ++relaunches; });
    section.selectLanguage(utilities::WexoAppLanguage::english);
    platform::drain_main_queue();
    // The choice is stored as a list with one entry, whatever the answer about restarting was.
    EXPECT_EQ(platform::UserDefaults::shared().get_string_list("AppleLanguages"), std::vector<std::string>{"en"});
    ASSERT_EQ(confirmations.asked.size(), 1u);
    EXPECT_EQ(confirmations.asked[0].title, "Restart Korvi to change the language?");
    EXPECT_EQ(confirmations.asked[0].cancel, "Later");
    EXPECT_FALSE(confirmations.asked[0].destructive);
    EXPECT_EQ(relaunches, c.relaunches);
    // The language already shown asks nothing.
    section.selectLanguage(utilities::WexoAppLanguage::english);
    platform::drain_main_queue();
    EXPECT_EQ(confirmations.asked.size(), 1u);
    // Going back to the system language removes the key instead of storing a value, so the
    // platform's own setting applies again.
    section.selectLanguage(utilities::WexoAppLanguage::system);
    platform::drain_main_queue();
    EXPECT_FALSE(platform::UserDefaults::shared().contains("AppleLanguages"));
  }
}

}  // namespace
}  // namespace brenlow
