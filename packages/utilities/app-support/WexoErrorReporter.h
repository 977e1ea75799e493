#pragma once

// Automatic diagnostics for the app-support server: error reports from all
// over the application, a one-time report per unexpected code path, the
// previous launch's crash text and the web page's errors, all sent only while
// diagnostics are on. Each reporter sends one de-duplication key at most once
// a minute and at most 12 reports in any rolling minute. The keep-alive asks
// the server's "/health" at launch and every ten minutes.

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace utilities {

class WexoDebugLog;

class WexoErrorReporter {
 public:
  using Clock = std::chrono::steady_clock;
  using Cancel = std::function<void()>;

  // What the reporter takes from its surroundings; tests replace each part.
  struct Environment {
    std::function<Clock::time_point()> now;
    // Sends an error report body, answer ignored.
    std::function<void(const nlohmann::json& body)> send;
    std::function<bool()> diagnostics_on;
    std::function<std::string()> host;
    WexoDebugLog* debug_log = nullptr;
    // Runs `tick` on the main queue every `interval`.
    std::function<Cancel(std::chrono::milliseconds interval, std::function<void()> tick)> repeat;
  };

  static constexpr std::chrono::seconds kRepeatInterval{60};
  static constexpr std::size_t kReportsPerMinute = 12;
  static constexpr std::size_t kPruneAbove = 200;

  static Environment default_environment();
  static WexoErrorReporter& shared();

  explicit WexoErrorReporter(Environment environment);
  ~WexoErrorReporter();
  WexoErrorReporter(const WexoErrorReporter&) = delete;
  WexoErrorReporter& operator=(const WexoErrorReporter&) = delete;

  // Any thread.
  void reportErrorToServer(std::string_view message, std::optional<std::string_view> stack,
                           std::optional<std::string_view> where, std::optional<long long> line,
                           std::string_view category);
  void reportDeadPath(std::string_view id, std::optional<std::string_view> tool = std::nullopt,
                      std::optional<std::string_view> detail = std::nullopt);
  void reportNativeCrash(std::string_view crash_text);
  bool shouldSendErrorReport(const std::string& key);
  // Main thread.
  void reportPageErrorToServer(std::string_view text, std::string_view host);
  // Called once at launch; the first request goes out from the main queue.
  void startAppSupportKeepAlive();

 private:
  struct Budget {
    std::map<std::string, Clock::time_point> last_sent;
    std::deque<Clock::time_point> recent;
  };
  static bool admit(Budget* budget, const std::string& key, Clock::time_point now);
  void send_health_request();

  Environment env_;
  std::mutex report_lock_;
  Budget errors_;
  std::set<std::string> reported_dead_paths_;
  // Main thread only.
  Budget page_;
  Cancel keep_alive_;
  bool keep_alive_started_ = false;
  std::shared_ptr<WexoErrorReporter*> alive_;
};

// The shared reporter's operations, callable from any thread.
void reportErrorToServer(std::string_view message, std::optional<std::string_view> stack,
                         std::optional<std::string_view> where, std::optional<long long> line,
                         std::string_view category);
void reportDeadPath(std::string_view id, std::optional<std::string_view> tool = std::nullopt,
                    std::optional<std::string_view> detail = std::nullopt);
void reportNativeCrash(std::string_view crash_text);
void reportPageErrorToServer(std::string_view text, std::string_view host);
bool shouldSendErrorReport(const std::string& key);
void startAppSupportKeepAlive();

}  // namespace utilities
