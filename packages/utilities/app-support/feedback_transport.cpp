/*
 * Supplies what reports to the app-support server share: settings, common JSON fields, the address
 * check, the HTTP request and the reading of the answer. appSupportAddress decides whether a
 * report can be sent and yields its URL, reportRequest wraps URL and body with the key, and
 * classifyReportResponse turns the answer into delivered, queued or permanently failed. Error
 * reports take a shorter path through postErrorReport, which ignores the answer. The endpoint and
 * key are read from the user defaults on each call, so a changed setting applies to the next
 * report.
 */
#include "packages/utilities/app-support/feedback_transport.h"

#include <chrono>
#include <clocale>
#include <cstdlib>
#include <mutex>

#include "packages/utilities/foundation/build_info.h"
#include "packages/utilities/foundation/extensions.h"
#include "packages/utilities/foundation/machine_description.h"
#include "packages/utilities/logging/WexoLogFile.h"
#include "platform/atomic_file.h"
#include "platform/user_defaults.h"
#include "platform/utf8.h"
#include "platform/uuid.h"

namespace utilities {

namespace {

// Limits for the message and stack of an error report and for the log tail. The message limit is
// applied in makeErrorReportBody, not in appSupportReportBody, so other callers' messages keep
// their length.
constexpr std::size_t kMessageCharacters = 2000;
constexpr std::size_t kStackCharacters = 8000;
constexpr std::size_t kLogTailCharacters = 2000;
// The log tail is taken from at most this many bytes at the end of the file.
constexpr std::size_t kLogTailBytes = 64 * 1024;

// A function-local static exists from its first use, so the provider can be set even while other
// globals are still being initialised.
std::function<nlohmann::json()>& interface_facts() {
  static std::function<nlohmann::json()> facts;
  return facts;
}

std::string bundle_identifier() { return std::string(build_info_value("CFBundleIdentifier").value_or("org.korvi.Korvi")); }
std::string repository() { return std::string(build_info_value("KorviSourceRepository").value_or("")); }

std::int64_t now_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// The locale identifier from the environment, without encoding or modifier
// ("de_DE.UTF-8@euro" is "de_DE").
std::string locale_identifier() {
  const char* value = nullptr;
  // The first variable that is set and not empty wins. An empty LC_ALL therefore falls through to
  // LC_MESSAGES, then LANG.
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    value = std::getenv(var);
    if (value && *value) break;
  }
  std::string id = value && *value ? value : "en_US_POSIX";
  id = id.substr(0, id.find_first_of(".@"));
  // Tested after the encoding is cut off, so "C.UTF-8" also ends up as "en_US_POSIX".
  if (id == "C" || id == "POSIX") id = "en_US_POSIX";
  return id;
}

// The last `count` characters of UTF-8 text whose first bytes may be cut.
std::optional<std::string> log_tail(const std::string& path) {
  std::string text;
  if (!platform::read_file(path, &text, nullptr, std::size_t(1) << 30)) return std::nullopt;
  std::size_t start = text.size() > kLogTailBytes ? text.size() - kLogTailBytes : 0;
  // Skip continuation bytes of a character the cut split.
  while (start > 0 && start < text.size() && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) ++start;
  std::string_view tail = std::string_view(text).substr(start);
  if (!platform::is_valid_utf8(tail)) return std::nullopt;
  return last_characters(tail, kLogTailCharacters);
}

}  // namespace

std::string feedbackEndpoint() {
  return trimmed(platform::UserDefaults::shared().get_string("WexoFeedbackEndpoint", ""));
}

std::string feedbackIngestKey() {
  return trimmed(platform::UserDefaults::shared().get_string("WexoFeedbackIngestKey", ""));
}

// The id is made on first use and stored, so later calls return the same one. Clearing
// "WexoDeviceId" leads to a new id at the next call.
std::string feedbackDeviceId() {
  platform::UserDefaults& defaults = platform::UserDefaults::shared();
  std::string id = defaults.get_string("WexoDeviceId", "");
  if (!id.empty()) return id;
  id = platform::random_uuid_text();
  defaults.set("WexoDeviceId", id);
  return id;
}

std::string feedbackAppVersion() {
  return std::string(build_info_value("CFBundleShortVersionString").value_or("unknown"));
}

std::string feedbackBuildChannel() {
  // Worked out once and kept for the life of the process. A missing or unknown channel counts as
  // "dev".
  static const std::string channel = [] {
    std::string built(build_info_value("KorviBuildChannel").value_or("dev"));
    return built == "beta" || built == "release" ? built : std::string("dev");
  }();
  return channel;
}

AppSupportAddress appSupportAddress(std::string_view path, bool carries_key, std::string* url) {
  std::string endpoint = feedbackEndpoint();
  // An empty endpoint, or an empty key when one is needed, means not set up, which is kept apart
  // from an address that doesn't parse. The reach test applies only to requests that carry the
  // key. `url` is written only for a usable address, so callers must check the result before using
  // it.
  if (endpoint.empty() || (carries_key && feedbackIngestKey().empty())) return AppSupportAddress::not_set_up;
  std::string address = endpoint + std::string(path);
  std::optional<platform::HttpUrl> parsed = platform::parse_http_url(address);
  if (!parsed) return AppSupportAddress::misconfigured;
  if (carries_key && !platform::reaches(address, platform::HttpReach::own_server)) return AppSupportAddress::not_https;
  if (url) *url = std::move(address);
  return AppSupportAddress::usable;
}

// Replaces any earlier provider; an empty function switches the facts off. feedbackMetadata calls
// the provider anew each time, on its own caller's thread.
void set_feedback_interface_facts(std::function<nlohmann::json()> facts) { interface_facts() = std::move(facts); }

nlohmann::json feedbackMetadata() {
  nlohmann::json m = nlohmann::json::object();
  m["version"] = feedbackAppVersion();
  m["appName"] = "Korvi";
  m["bundle"] = bundle_identifier();
  m["engine"] = "skia";
  m["locale"] = locale_identifier();
  if (interface_facts()) {
    nlohmann::json facts = interface_facts()();
    // Only these three keys are taken over, so a provider can't overwrite the version or other
    // fields set above, and a result that isn't an object adds nothing.
    for (const char* key : {"keyboard", "screen", "doc"})
      if (facts.is_object() && facts.contains(key)) m[key] = facts[key];
  }
  // Without a readable, valid UTF-8 log the key is left out, which is why feedbackContext tests
  // for it.
  if (std::optional<std::string> tail = log_tail(WexoLogFile::shared().latest_path())) m["log_tail"] = *tail;
  return m;
}

nlohmann::json appSupportReportBody(std::string_view type, std::string_view message) {
  return nlohmann::json{
      {"type", type},
      {"app", "Korvi"},
      {"bundle", bundle_identifier()},
      {"version", feedbackAppVersion()},
      {"os", operating_system_version()},
      {"message", message},
      {"ts", now_ms()},
      {"build_type", feedbackBuildChannel()},
      {"repo", repository()},
  };
}

nlohmann::json makeErrorReportBody(std::string_view message, std::optional<std::string_view> stack,
                                   std::string_view host, std::string_view channel) {
  nlohmann::json body = appSupportReportBody("error", first_characters(message, kMessageCharacters));
  body["context"] = nlohmann::json{
      {"host", host},          {"channel", channel}, {"version", feedbackAppVersion()}, {"engine", "skia"},
      {"repo", repository()}, {"appName", "Korvi"}, {"bundle", bundle_identifier()},
  };
  // A missing or empty stack leaves the key out instead of sending an empty string.
  if (stack && !stack->empty()) body["stack"] = first_characters(*stack, kStackCharacters);
  return body;
}

platform::HttpRequest reportRequest(std::string url, std::string body) {
  platform::HttpRequest request;
  request.method = "POST";
  request.url = std::move(url);
  request.timeout = std::chrono::seconds(75);
  // The key is read again here, so callers check it through appSupportAddress first. The same
  // own_server reach is set on the request itself.
  request.headers = {{"Content-Type", "application/json"}, {"X-Api-Key", feedbackIngestKey()}};
  request.body = std::move(body);
  request.reach = platform::HttpReach::own_server;
  return request;
}

void postErrorReport(const nlohmann::json& body) {
  std::string url;
  if (appSupportAddress("/report", true, &url) != AppSupportAddress::usable) return;
  std::string text;
  try {
    // dump throws on text that isn't valid UTF-8. The report is then dropped, so that reporting an
    // error never raises another.
    text = body.dump();
  } catch (const nlohmann::json::exception&) {
    return;
  }
  platform::HttpSession::shared().start(reportRequest(std::move(url), std::move(text)), [](platform::HttpResponse) {});
}

WexoFeedbackDelivery classifyReportResponse(const platform::HttpResponse& response) {
  // The order matters: a transport error is tested before the status, which means nothing without
  // an answer. Network errors, 408, 429 and 5xx give queued, so the report may be tried again;
  // every other status outside 2xx, redirects included, is final.
  if (response.transport_error) return WexoFeedbackDelivery::queued(std::string("network error \u2014 ") + *response.transport_error);
  long status = response.status;
  if (status <= 0) return WexoFeedbackDelivery::queued(std::string("no response from the server"));
  std::string code = std::to_string(status);
  if (status >= 200 && status <= 299) return WexoFeedbackDelivery::delivered();
  if (status == 408 || (status >= 500 && status <= 599))
    return WexoFeedbackDelivery::queued(std::string("the server is busy (HTTP ") + code + ") \u2014 will retry");
  if (status == 429) return WexoFeedbackDelivery::queued(std::string("too many reports in a short time \u2014 will retry (HTTP 429)"));
  std::string detail;
  // With exceptions turned off, a body that isn't JSON gives a discarded value, which is no
  // object, and the detail stays empty. A 404 with {"error":"gone"} ends in "(HTTP 404) — gone".
  nlohmann::json answer = nlohmann::json::parse(response.body, nullptr, false);
  if (answer.is_object() && answer.contains("error") && answer["error"].is_string())
    detail = " \u2014 " + answer["error"].get<std::string>();
  if (status == 401 || status == 403)
    return WexoFeedbackDelivery::failedPermanent(std::string("the server refused this app\u2019s key (HTTP ") + code + ")" + detail);
  if (status == 413)
    return WexoFeedbackDelivery::failedPermanent(std::string("the attachments are too large for the server (HTTP 413)"));
  return WexoFeedbackDelivery::failedPermanent(std::string("the server rejected the report (HTTP ") + code + ")" + detail);
}

}  // namespace utilities
