/*
 * Checks what WexoErrorReporter sends, logs and holds back while the fixture supplies its clock,
 * sender, diagnostics switch and repeat timer. Reports go in through the public calls, and what
 * passes the filters lands as JSON in sent_; the debug log and LogCapture show what was written
 * locally. Only the keep-alive test makes real HTTP requests, to a loopback server.
 */
#include <gtest/gtest.h>

#include "packages/utilities/app-support/WexoErrorReporter.h"
#include "packages/utilities/logging/QiroLogger.h"
#include "packages/utilities/logging/WexoDebugLog.h"
#include "packages/utilities/tests/app_support_fixture.h"
#include "packages/utilities/tests/log_capture.h"
#include "platform/main_queue.h"
#include "testing/loopback_http_server.h"

namespace utilities {

namespace {

using namespace std::chrono_literals;
using korvi::testing::LogCapture;

class Reporter : public ::testing::Test {
 protected:
  // now_ is declared before debug_log_, so the clock callback has a value to read from the start,
  // and reporter_ comes last so that it is destroyed before the debug log it points to. Marking
  // the main thread lets debug log lines arrive without draining a queue.
  Reporter() : debug_log_([this] { return now_; }) {
    platform::mark_main_thread();
    WexoErrorReporter::Environment env;
    env.now = [this] { return now_; };
    env.send = [this](const nlohmann::json& body) { sent_.push_back(body); };
    env.diagnostics_on = [this] { return diagnostics_; };
    env.host = [] { return std::string("studio-pc"); };
    env.debug_log = &debug_log_;
    // The timer does not run by itself: interval and tick are kept for a test to inspect and call
    // by hand, and cancelling does nothing.
    env.repeat = [this](std::chrono::milliseconds interval, std::function<void()> tick) -> WexoErrorReporter::Cancel {
      repeat_interval_ = interval;
      tick_ = std::move(tick);
      return [] {};
    };
    reporter_ = std::make_unique<WexoErrorReporter>(std::move(env));
  }

  void report(const std::string& message, const std::string& category = "native-save",
              std::optional<std::string_view> where = std::nullopt, std::optional<long long> line = std::nullopt) {
    reporter_->reportErrorToServer(message, std::nullopt, where, line, category);
  }
  std::vector<std::string> sent_messages() const {
    std::vector<std::string> out;
    for (const auto& b : sent_) out.push_back(b["message"].get<std::string>());
    return out;
  }

  WexoErrorReporter::Clock::time_point now_{std::chrono::hours(10)};
  bool diagnostics_ = true;
  std::vector<nlohmann::json> sent_;
  WexoDebugLog debug_log_;
  std::chrono::milliseconds repeat_interval_{0};
  std::function<void()> tick_;
  std::unique_ptr<WexoErrorReporter> reporter_;
};

TEST_F(Reporter, one_key_is_sent_at_most_once_a_minute) {
  report("Save failed", "native-save", "save_document", 12);
  now_ += 30s;
  report("Save failed", "native-save", "save_document", 12);
  report("Save failed", "native-text", "save_document", 12);
  // This brings the clock to 61 s after the first send. The key passes although it was last tried
  // 31 s ago, so a dropped repeat does not restart the minute. The report at 30 s passed because
  // its category differs, which makes it another key.
  now_ += 31s;
  report("Save failed", "native-save", "save_document", 12);
  EXPECT_EQ(sent_messages(), (std::vector<std::string>{"Save failed @save_document:12", "Save failed @save_document:12",
                                                       "Save failed @save_document:12"}));
  EXPECT_EQ(sent_[1]["context"]["channel"], "native-text");
  EXPECT_EQ(sent_[0]["context"]["host"], "studio-pc");
}

TEST_F(Reporter, the_thirteenth_report_in_a_minute_is_refused_until_its_own_minute_passes) {
  for (int i = 0; i < 13; ++i) {
    report("error " + std::to_string(i));
    now_ += 1s;
  }
  EXPECT_EQ(sent_.size(), 12u);
  now_ += 20s;  // The budget has room again, but the key was refused 20 s ago.
  report("error 12");
  EXPECT_EQ(sent_.size(), 12u);
  // The clock now reads 73 s: 61 s after the key was refused at 12 s and 62 s after the last
  // accepted report at 11 s. The try at 33 s did not start the key's wait over.
  now_ += 40s;
  report("error 12");
  EXPECT_EQ(sent_.size(), 13u);
}

TEST_F(Reporter, errors_are_logged_even_when_diagnostics_are_off_and_blank_ones_not_at_all) {
  report(" \n\t ");
  EXPECT_TRUE(debug_log_.lines().empty());
  // With diagnostics off none of the three entry points used here sends, but the error still
  // reaches the debug log, trimmed and with its category in brackets.
  diagnostics_ = false;
  report("  Brush file unreadable \n", "native-brush");
  EXPECT_TRUE(sent_.empty());
  ASSERT_EQ(debug_log_.lines().size(), 1u);
  EXPECT_EQ(debug_log_.lines()[0], "0.00  ERROR [native-brush] Brush file unreadable");
  reporter_->reportNativeCrash("SIGSEGV");
  reporter_->reportPageErrorToServer("TypeError", "page-host");
  EXPECT_TRUE(sent_.empty());
}

TEST_F(Reporter, dead_paths_are_reported_once_per_process_keyed_with_their_detail) {
  LogCapture capture;
  reporter_->reportDeadPath("skia:zoom_to_fit", "hand", std::nullopt);
  // Two minutes pass so that a per-minute limit cannot explain why the next call is held back. The
  // tool is not part of the key; the detail is.
  now_ += 120s;
  reporter_->reportDeadPath("skia:zoom_to_fit", "zoom", std::nullopt);
  reporter_->reportDeadPath("skia:select_all", std::nullopt, "page absent");
  reporter_->reportDeadPath("skia:select_all", std::nullopt, "engine busy");
  // Without a detail this name sends nothing, and that does not use up the later report that
  // carries one.
  reporter_->reportDeadPath("skia:js_update_preferences_a()");
  reporter_->reportDeadPath("skia:js_update_preferences_a()", std::nullopt, "x");
  reporter_->reportDeadPath("   ");
  EXPECT_EQ(sent_messages(), (std::vector<std::string>{
                                 "dead-path: skia:zoom_to_fit [tool:hand] (gputest)",
                                 "dead-path: skia:select_all \u00abpage absent\u00bb (gputest)",
                                 "dead-path: skia:select_all \u00abengine busy\u00bb (gputest)",
                                 "dead-path: skia:js_update_preferences_a() \u00abx\u00bb (gputest)",
                             }));
  EXPECT_EQ(sent_[0]["context"]["channel"], "dead-path");
  EXPECT_TRUE(capture.contains("WARN dead-path: skia:zoom_to_fit [tool:hand]"));
  EXPECT_FALSE(capture.any_starts_with("WARN dead-path: skia:zoom_to_fit [tool:zoom]"));
}

// The headline is the first line with text, trimmed, while the stack keeps the raw text. A text of
// newlines alone gets a fixed headline.
TEST_F(Reporter, crash_texts_are_sent_with_their_first_line_as_headline) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"\n\n   SIGSEGV \t\nframe 1\n", "native crash: SIGSEGV"},
      {"\n\n\n", "native crash: native crash"},
  };
  for (const Case& c : cases) {
    sent_.clear();
    now_ += 120s;
    reporter_->reportNativeCrash(c.text);
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(sent_[0]["message"], c.message);
    EXPECT_EQ(sent_[0]["stack"], c.text);
    EXPECT_EQ(sent_[0]["context"]["channel"], "native-crash");
  }
}

TEST_F(Reporter, page_errors_skip_script_errors_and_keep_their_own_budget) {
  reporter_->reportPageErrorToServer("JSERR in handler", "page-host");
  // Trimming makes this and the next call the same message, so one is sent. The host argument
  // takes the place of the environment's studio-pc.
  reporter_->reportPageErrorToServer(" TypeError: x is undefined ", "page-host");
  reporter_->reportPageErrorToServer("TypeError: x is undefined", "page-host");
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0]["message"], "TypeError: x is undefined");
  EXPECT_EQ(sent_[0]["context"]["channel"], "native-log");
  EXPECT_EQ(sent_[0]["context"]["host"], "page-host");
  EXPECT_FALSE(sent_[0].contains("stack"));
  // The error reporter's budget is apart from the page's.
  EXPECT_TRUE(reporter_->shouldSendErrorReport("TypeError: x is undefined"));
}

TEST_F(Reporter, keep_alive_asks_for_health_without_the_key_and_logs_failures_at_debug) {
  LogCapture capture;
  QiroLogger::shared().set_env(qiroapp_env::dev);
  korvi::testing::LoopbackHttpServer server(
      [](const korvi::testing::LoopbackHttpServer::Request&) { return korvi::testing::LoopbackHttpServer::Answer(500); });
  korvi::testing::AppSupportSettings settings(server.base_url());
  reporter_->startAppSupportKeepAlive();
  reporter_->startAppSupportKeepAlive();
  // The answer to the first request arrives later, so the main queue is pumped until its failure
  // line appears; only then is the tick fired for a second request.
  platform::run_main_queue_until([&] { return capture.contains("DEBUG Wexo keepalive /health non-200: 500"); }, 20s);
  EXPECT_TRUE(capture.contains("DEBUG Wexo keepalive /health non-200: 500"));
  EXPECT_EQ(repeat_interval_, std::chrono::seconds(600));
  ASSERT_TRUE(tick_);
  tick_();
  ASSERT_TRUE(server.wait_for_requests(2, 20s));
  auto requests = server.requests();
  EXPECT_EQ(requests.size(), 2u) << "a second start adds no timer and no request";
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].path, "/health");
  EXPECT_EQ(requests[0].headers.count("x-api-key"), 0u);
}

}  // namespace

}  // namespace utilities
