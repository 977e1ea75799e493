/*
 * Drives the message, progress and timeline suites through their C function tables, the way a
 * plug-in would, and checks what the host stores and replies. A message is filed under a plug-in,
 * found from the handle or else from the PluginScope in force, and gets a growing serial. Readers
 * pass the last serial they saw to get only what is newer, and failure_text uses the same serial
 * to choose what to quote. The store, the question hook and the main queue outlive a test, so the
 * tests that use them begin with a CleanStore.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "SkiaBridge/wexoofx/effect.h"
#include "SkiaBridge/wexoofx/message_store.h"
#include "platform/main_queue.h"

namespace {

const OfxMessageSuiteV2& messages = wexoofx::message_suite;

// Resets the state shared by the tests at both ends. Marking the main thread lets questions reach
// the hook. The destructor drops the hook, which may capture a test's locals by reference, and
// drains the queue so that no job runs in a later test.
struct CleanStore {
  CleanStore() {
    platform::mark_main_thread();
    wexoofx::clear_messages();
  }
  ~CleanStore() {
    wexoofx::set_question_hook(nullptr);
    wexoofx::clear_messages();
    platform::drain_main_queue();
  }
};

}  // namespace

TEST(OfxMessageStore, keeps_the_newest_64_messages_per_plugin_with_growing_serials) {
  CleanStore clean;
  wexoofx::PluginScope scope("org.korvi.test.Chatty");
  for (int i = 0; i < 65; ++i) messages.message(nullptr, "OfxMessageLog", nullptr, "line %d", i);
  auto said = wexoofx::messages_since("org.korvi.test.Chatty", 0);
  ASSERT_EQ(said.size(), 64u);
  EXPECT_EQ(said.front().text, "line 1");
  EXPECT_EQ(said.back().text, "line 64");
  EXPECT_GT(said.back().serial, said.front().serial);
  // The serial is an exclusive bound: asking from the newest one returns nothing.
  EXPECT_TRUE(wexoofx::messages_since("org.korvi.test.Chatty", said.back().serial).empty());

  // A null type is stored as OfxMessageMessage, and the long text must come back whole, not cut to
  // a fixed buffer.
  messages.message(nullptr, nullptr, nullptr, "%s", std::string(5000, 'x').c_str());
  said = wexoofx::messages_since("org.korvi.test.Chatty", said.back().serial);
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0].type, "OfxMessageMessage");
  EXPECT_EQ(said[0].text.size(), 5000u);
}

TEST(OfxMessageStore, failure_text_quotes_new_messages_else_the_standing_one) {
  CleanStore clean;
  const std::string id = "org.korvi.test.Speaker";
  wexoofx::PluginScope scope(id);
  EXPECT_EQ(wexoofx::failure_text("Load failed", 1, id, 0), "Load failed (status kOfxStatFailed, 1). The plug-in gave no message.");
  messages.setPersistentMessage(nullptr, "OfxMessageError", "id", "needs a licence");
  // Taking the serial after the persistent message makes that message old, so the next text has to
  // fall back on it as the standing one. Once newer messages exist, they are quoted instead.
  const std::uint64_t after = wexoofx::messages_since(id, 0).back().serial;
  EXPECT_EQ(wexoofx::failure_text("Render failed", 3, id, after),
            "Render failed (status kOfxStatErrUnknown, 3). The plug-in's standing message is:\nneeds a licence");
  messages.message(nullptr, "OfxMessageError", nullptr, "first");
  messages.message(nullptr, "OfxMessageError", nullptr, "second");
  EXPECT_EQ(wexoofx::failure_text("Render failed", 1000, id, after),
            "Render failed (status kOfxStatErrImageFormat, 1000). The plug-in said:\nfirst\nsecond");
  EXPECT_EQ(messages.clearPersistentMessage(nullptr), kOfxStatOK);
  EXPECT_EQ(messages.clearPersistentMessage(nullptr), kOfxStatOK);
  // The serial is far above any given out here and the standing message has been cleared, so
  // neither source has text.
  EXPECT_EQ(wexoofx::failure_text("X", 1, id, 1u << 30), "X (status kOfxStatFailed, 1). The plug-in gave no message.");
}

TEST(OfxMessageStore, messages_are_attributed_by_handle_then_scope) {
  CleanStore clean;
  int effect = 0;
  {
    wexoofx::PluginScope outer("org.korvi.test.Outer");
    {
      wexoofx::PluginScope inner("org.korvi.test.Inner");
      EXPECT_EQ(wexoofx::plugin_for_handle(nullptr), "org.korvi.test.Inner");
    }
    EXPECT_EQ(wexoofx::plugin_for_handle(nullptr), "org.korvi.test.Outer");
    // A new thread that opened no scope still sees the outer one, so the scope is not kept per
    // thread.
    std::thread([] { EXPECT_EQ(wexoofx::plugin_for_handle(nullptr), "org.korvi.test.Outer"); }).join();
    {
      std::lock_guard lock(wexoofx::message_mutex);
      // message_mutex guards the owner map. An entry here wins over the scope in force, and by the
      // end of the block it no longer answers for this address.
      wexoofx::handle_owners[&effect] = "org.korvi.test.Owner";
    }
    wexoofx::HandleAttribution attribution(&effect);
    EXPECT_EQ(wexoofx::plugin_for_handle(&effect), "org.korvi.test.Owner");
  }
  EXPECT_EQ(wexoofx::plugin_for_handle(&effect), "");
}

TEST(OfxMessageStore, questions_are_asked_only_where_nobody_waits_on_a_lock) {
  CleanStore clean;
  wexoofx::PluginScope scope("org.korvi.test.Asker");
  // Nobody to ask: No, and still stored.
  EXPECT_EQ(messages.message(nullptr, "OfxMessageQuestion", nullptr, "Proceed?"), kOfxStatReplyNo);
  int asked = 0;
  // The hook counts its calls and says yes, so the final count of 1 shows that the persistent,
  // worker and render questions never reached it.
  wexoofx::set_question_hook([&](const std::string&, const std::string&) { return ++asked > 0; });
  EXPECT_EQ(messages.message(nullptr, "OfxMessageQuestion", nullptr, "Proceed?"), kOfxStatReplyYes);
  // A persistent question is stored, not asked.
  EXPECT_EQ(messages.setPersistentMessage(nullptr, "OfxMessageQuestion", nullptr, "Later?"), kOfxStatOK);
  int off_main = -1, during_render = -1;
  std::thread([&] {
    off_main = messages.message(nullptr, "OfxMessageQuestion", nullptr, "From a worker?");
    wexoofx::render_in_progress = true;
    during_render = messages.message(nullptr, "OfxMessageQuestion", nullptr, "While rendering?");
    wexoofx::render_in_progress = false;
  }).join();
  EXPECT_EQ(off_main, wexoofx::kDefaultQuestionReply);
  EXPECT_EQ(during_render, kOfxStatFailed);
  EXPECT_EQ(asked, 1);
  // All five questions are stored, whether they were asked, answered by default or refused.
  EXPECT_EQ(wexoofx::messages_since("org.korvi.test.Asker", 0).size(), 5u);
}

TEST(OfxMessageStore, timeline_has_one_frame_and_progress_is_never_refused) {
  const auto& t = wexoofx::timeline_suite;
  // The outputs start at 5 so that the zeros below must have been written by the calls.
  double time = 5, first = 5, last = 5;
  EXPECT_EQ(t.getTime(nullptr, &time), kOfxStatOK);
  EXPECT_EQ(time, 0);
  EXPECT_EQ(t.gotoTime(nullptr, 0), kOfxStatOK);
  EXPECT_EQ(t.gotoTime(nullptr, 1), kOfxStatFailed);
  // NaN compares unequal to everything, including the single frame at 0, and must be refused too.
  EXPECT_EQ(t.gotoTime(nullptr, std::nan("")), kOfxStatFailed);
  EXPECT_EQ(t.getTimeBounds(nullptr, &first, &last), kOfxStatOK);
  EXPECT_EQ(first + last, 0);
  EXPECT_EQ(wexoofx::progress_suite_v2.progressStart(nullptr, "M", "I"), kOfxStatOK);
  EXPECT_EQ(wexoofx::progress_suite_v1.progressUpdate(nullptr, 0.5), kOfxStatOK);
}
