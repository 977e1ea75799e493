/*
 * Turns errors, crash texts and page messages into report bodies and sends them within a budget.
 * Crash texts and dead paths go through reportErrorToServer(), which writes the local debug log,
 * asks whether diagnostics are on and lets admit() decide before a body is built. Page errors take
 * a separate road with a budget of their own, which is used without the lock and so ties them to
 * the main thread. The keep-alive is independent of this: it starts through the main queue, asks
 * for /health at once and then repeats on a timer.
 */
#include "packages/utilities/app-support/WexoErrorReporter.h"

#include "packages/utilities/app-support/feedback_transport.h"
#include "packages/utilities/foundation/extensions.h"
#include "packages/utilities/foundation/machine_description.h"
#include "packages/utilities/logging/QiroLogger.h"
#include "packages/utilities/logging/WexoDebugLog.h"
#include "packages/utilities/settings/preference_accessors.h"
#include "platform/http_session.h"
#include "platform/main_queue.h"
#include "platform/timer.h"

namespace utilities {

namespace {

// Dead paths of the web editor bridge that are expected while no page exists.
bool ignored_dead_path(std::string_view text) {
  return text == "skia:js_update_preferences_a()" || text == "skia:js_set_display_perf_a(_:)";
}

}  // namespace

WexoErrorReporter::Environment WexoErrorReporter::default_environment() {
  Environment env;
  env.now = [] { return Clock::now(); };
  env.send = [](const nlohmann::json& body) { postErrorReport(body); };
  env.diagnostics_on = [] { return sendDiagnosticLogsEnabled(); };
  env.host = [] { return computer_name(); };
  env.debug_log = &WexoDebugLog::shared();
  env.repeat = [](std::chrono::milliseconds interval, std::function<void()> tick) -> Cancel {
    // The cancel closure shares ownership of the timer, so the timer object lives for as long as
    // the closure or a copy of it is kept.
    auto timer = std::make_shared<platform::Timer>(platform::Timer::repeating(interval, std::move(tick)));
    return [timer] { timer->cancel(); };
  };
  return env;
}

WexoErrorReporter& WexoErrorReporter::shared() {
  // Allocated once and not deleted, so code that reports during process exit still finds a live
  // reporter.
  static WexoErrorReporter* reporter = new WexoErrorReporter(default_environment());
  return *reporter;
}

WexoErrorReporter::WexoErrorReporter(Environment environment)
    : env_(std::move(environment)), alive_(std::make_shared<WexoErrorReporter*>(this)) {}

WexoErrorReporter::~WexoErrorReporter() {
  *alive_ = nullptr;
  // Empty when the keep-alive was not started; calling an empty std::function would throw.
  if (keep_alive_) keep_alive_();
}

// Decides whether a report may go now and books it in the budget. It takes no lock itself: the
// caller holds report_lock_ for errors_ and is on the main thread for page_.
bool WexoErrorReporter::admit(Budget* budget, const std::string& key, Clock::time_point now) {
  auto it = budget->last_sent.find(key);
  // A key booked at second 0 is refused at second 59 and may pass again at exactly second 60.
  if (it != budget->last_sent.end() && now - it->second < kRepeatInterval) return false;
  budget->last_sent[key] = now;
  if (budget->last_sent.size() > kPruneAbove)
    std::erase_if(budget->last_sent, [&](const auto& entry) { return now - entry.second >= kRepeatInterval; });
  while (!budget->recent.empty() && now - budget->recent.front() > kRepeatInterval) budget->recent.pop_front();
  // The times are in order, oldest at the front, so trimming from the front is enough. With 12
  // admissions in the last 60 seconds the next one is refused, whatever its key.
  if (budget->recent.size() >= kReportsPerMinute) return false;
  budget->recent.push_back(now);
  return true;
}

bool WexoErrorReporter::shouldSendErrorReport(const std::string& key) {
  // The clock is read before the lock is taken, so the replaceable function does not run while
  // other threads wait.
  Clock::time_point now = env_.now();
  std::lock_guard lock(report_lock_);
  return admit(&errors_, key, now);
}

void WexoErrorReporter::reportErrorToServer(std::string_view message, std::optional<std::string_view> stack,
                                            std::optional<std::string_view> where, std::optional<long long> line,
                                            std::string_view category) {
  std::string text = trimmed(message);
  if (text.empty()) return;
  // This comes before the switch and the budget, so the local log also records errors that are not
  // sent.
  if (env_.debug_log) env_.debug_log->add("ERROR", "[" + std::string(category) + "] " + text);
  if (!env_.diagnostics_on()) return;
  // Missing parts become empty or 0, as in "boom||0|ui". The stack is not part of the key, so the
  // same error reached by two call paths counts as a repeat.
  std::string key = text + "|" + std::string(where.value_or("")) + "|" + std::to_string(line.value_or(0)) + "|" +
                    std::string(category);
  if (!shouldSendErrorReport(key)) return;
  std::string full = text;
  if (where && !where->empty()) {
    full += " @";
    full += *where;
    // The line number is added only behind a place, for example "boom @Editor.cpp:42"; without a
    // place it still counts in the key.
    if (line) full += ":" + std::to_string(*line);
  }
  env_.send(makeErrorReportBody(full, stack, env_.host(), category));
}

void WexoErrorReporter::reportNativeCrash(std::string_view crash_text) {
  if (!env_.diagnostics_on()) return;
  std::optional<std::string> headline;
  std::string_view rest = crash_text;
  while (!rest.empty() && !headline) {
    std::string_view line = rest.substr(0, rest.find('\n'));
    // The + 1 skips the line break. The last line may have none: for a remaining "ab" the minimum
    // of 2 and 3 keeps the removal inside the view.
    rest.remove_prefix(std::min(rest.size(), line.size() + 1));
    if (line.empty()) continue;
    // Spaces and tabs around the first line go; line breaks are not in it.
    std::size_t b = line.find_first_not_of(" \t");
    std::size_t e = line.find_last_not_of(" \t");
    headline = b == std::string_view::npos ? std::string() : std::string(line.substr(b, e - b + 1));
  }
  reportErrorToServer("native crash: " + headline.value_or("native crash"), crash_text, std::nullopt, std::nullopt, "native-crash");
}

void WexoErrorReporter::reportDeadPath(std::string_view id, std::optional<std::string_view> tool,
                                       std::optional<std::string_view> detail) {
  std::string text = trimmed(id);
  if (text.empty()) return;
  if (detail) {
    std::string d = trimmed(*detail);
    // The detail becomes part of the text that is remembered, so one id with two different details
    // is reported twice.
    if (!d.empty()) text += " \u00ab" + d + "\u00bb";
  }
  if (ignored_dead_path(text)) return;
  {
    // The lock covers just the set and is released before reportErrorToServer(), which takes the
    // same non-recursive mutex again in shouldSendErrorReport().
    std::lock_guard lock(report_lock_);
    if (!reported_dead_paths_.insert(text).second) return;
  }
  std::string suffix = tool && !tool->empty() ? " [tool:" + std::string(*tool) + "]" : std::string();
  QiroLogger::shared().warning("dead-path: " + text + suffix);
  reportErrorToServer("dead-path: " + text + suffix + " (gputest)", std::nullopt, std::nullopt, std::nullopt,
                      "dead-path");
}

void WexoErrorReporter::reportPageErrorToServer(std::string_view text, std::string_view host) {
  if (!env_.diagnostics_on()) return;
  if (text.find("JSERR") != std::string_view::npos) return;
  std::string message = trimmed(text);
  if (message.empty()) return;
  if (!admit(&page_, message, env_.now())) return;
  env_.send(makeErrorReportBody(message, std::nullopt, host, "native-log"));
}

void WexoErrorReporter::startAppSupportKeepAlive() {
  std::weak_ptr<WexoErrorReporter*> weak = alive_;
  // Running on the main queue lets the started flag go without a lock. The weak reference covers a
  // reporter destroyed before the task runs.
  platform::main_queue_post([weak] {
    std::shared_ptr<WexoErrorReporter*> alive = weak.lock();
    if (!alive || !*alive) return;
    WexoErrorReporter& r = **alive;
    if (r.keep_alive_started_) return;
    r.keep_alive_started_ = true;
    r.send_health_request();
    r.keep_alive_ = r.env_.repeat(std::chrono::seconds(600), [weak] {
      std::shared_ptr<WexoErrorReporter*> alive = weak.lock();
      if (alive && *alive) (*alive)->send_health_request();
    });
  });
}

void WexoErrorReporter::send_health_request() {
  std::string url;
  if (appSupportAddress("/health", false, &url) != AppSupportAddress::usable) return;
  platform::HttpRequest request;
  request.url = std::move(url);
  request.timeout = std::chrono::seconds(75);
  request.max_response_bytes = 64 * 1024;
  // The callback captures nothing of the reporter, so an answer may arrive after it is gone. A
  // failure is just logged; the next tick is the next attempt.
  platform::HttpSession::shared().start(std::move(request), [](platform::HttpResponse response) {
    if (response.transport_error) {
      QiroLogger::shared().debug("Wexo keepalive /health failed: " + *response.transport_error);
    } else if (response.status != 200) {
      QiroLogger::shared().debug("Wexo keepalive /health non-200: " + std::to_string(response.status));
    }
  });
}

void reportErrorToServer(std::string_view message, std::optional<std::string_view> stack,
                         std::optional<std::string_view> where, std::optional<long long> line,
                         std::string_view category) {
  WexoErrorReporter::shared().reportErrorToServer(message, stack, where, line, category);
}
void reportDeadPath(std::string_view id, std::optional<std::string_view> tool, std::optional<std::string_view> detail) {
  WexoErrorReporter::shared().reportDeadPath(id, tool, detail);
}
void reportNativeCrash(std::string_view crash_text) { WexoErrorReporter::shared().reportNativeCrash(crash_text); }
void reportPageErrorToServer(std::string_view text, std::string_view host) {
  WexoErrorReporter::shared().reportPageErrorToServer(text, host);
}
bool shouldSendErrorReport(const std::string& key) { return WexoErrorReporter::shared().shouldSendErrorReport(key); }
void startAppSupportKeepAlive() { WexoErrorReporter::shared().startAppSupportKeepAlive(); }

}  // namespace utilities
