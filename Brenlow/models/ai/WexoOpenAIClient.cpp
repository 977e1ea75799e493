/*
 * Sends one-shot prompts to Claude, OpenAI or Gemini with the user's key, or to the app's own
 * server, and gives back the reply's text or throws a WexoAIError. complete() picks address,
 * headers and body shape by provider; its posts and those of nativeComplete() go through send(),
 * which does the retries, waits and cancellation. The user text is streamed out of the caller's
 * string by UserTextBody where possible, so that string has to stay alive for the whole call. The
 * key test and the config fetch call the session directly, once, and the fetched config is shared
 * through one cache behind a mutex.
 */
#include "Brenlow/models/ai/WexoOpenAIClient.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <random>

#include "packages/utilities/app-support/feedback_transport.h"
#include "packages/utilities/foundation/extensions.h"
#include "platform/log.h"
#include "platform/numbers.h"

namespace brenlow::ai {

namespace {

using Provider = WexoAIPrefs::Provider;

// Goes with 429 and 503, the statuses on which send() repeats a POST. The words "already retried"
// therefore hold only for a caller that allows more than one try, as postBody() and
// nativeComplete() do with 3.
constexpr const char* kCongestion = " \u2014 temporary congestion upstream (already retried); try again in a moment";
// A POST answered with another 5xx is not sent again (it may have been
// carried out), so its sentence claims no retry.
constexpr const char* kUpstreamTrouble = " \u2014 a temporary problem upstream; try again in a moment";

bool transientStatus(long status) { return status == 429 || (status >= 500 && status <= 599); }
// The statuses on which a POST is sent again.
bool postRetriedStatus(long status) { return status == 429 || status == 503; }

// The end of a POST's failure sentence for a transient status.
const char* postFailureTail(long status) {
  if (!transientStatus(status)) return "";
  return postRetriedStatus(status) ? kCongestion : kUpstreamTrouble;
}

// A random part of a second added to each wait, so that clients that failed together do not all
// come back at the same instant. The engine is one per thread, so drawing from it needs no lock.
double jitter() {
  static thread_local std::mt19937_64 engine{std::random_device{}()};
  return std::uniform_real_distribution<double>(0.0, 1.0)(engine);
}

const char* failureName(platform::HttpTransportFailure failure) {
  using F = platform::HttpTransportFailure;
  switch (failure) {
    case F::none: return "none";
    case F::cannot_find_host: return "cannot-find-host";
    case F::cannot_connect: return "cannot-connect";
    case F::not_connected: return "not-connected";
    case F::connection_lost: return "connection-lost";
    case F::timed_out: return "timed-out";
    case F::secure_connection_failed: return "secure-connection-failed";
    case F::bad_server_response: return "bad-server-response";
    case F::other: return "other";
  }
  return "other";
}

// Empty when the address cannot be parsed; the callers put their own wording in its place, so a
// message never shows a blank host.
std::string hostOf(const std::string& url) {
  std::optional<platform::HttpUrl> parsed = platform::parse_http_url(url);
  return parsed ? parsed->host : std::string();
}

// Keys travel only over https; plain http only to this machine (a local
// model server, the tests' fakes).
bool keyedAddressAllowed(const std::string& url) { return platform::reaches(url, platform::HttpReach::own_server); }

std::string insecureAddressSentence(const std::string& url) {
  const std::string host = hostOf(url);
  return "The address of " + (host.empty() ? std::string("the AI provider") : host) +
         " does not use https, so the key was not sent.";
}

// The wait is multiplied by waitScale, so the seconds named in the log are those before scaling.
// Cancellation is looked at after the sleep, so that a task cancelled while waiting does not send
// another request.
void sleepOrThrow(WexoAITask& task, double seconds) {
  task.sleepFor(seconds * WexoAIPrefs::stores().waitScale);
  if (task.isCancelled()) throw WexoAIError::cancelled();
}

// Reads two forms of error: {"error": {"message": "text"}} and {"error": "text"}. Anything else
// gives none, and the caller falls back on a sentence made from the HTTP status.
std::optional<std::string> envelopeMessage(const nlohmann::json& json) {
  if (!json.is_object()) return std::nullopt;
  auto error = json.find("error");
  if (error == json.end()) return std::nullopt;
  if (error->is_object()) {
    auto message = error->find("message");
    if (message != error->end() && message->is_string()) return message->get<std::string>();
    return std::nullopt;
  }
  if (error->is_string()) return error->get<std::string>();
  return std::nullopt;
}

// Malformed text, or JSON that is no object, becomes an empty object, so later lookups simply
// miss. For a reply with status 200 this means complete() gathers no text and ends in
// badResponse().
nlohmann::json parsedObject(const std::string& body) {
  nlohmann::json json = nlohmann::json::parse(body, nullptr, false);
  if (json.is_discarded() || !json.is_object()) return nlohmann::json::object();
  return json;
}

// The model name becomes part of the address's path, where a slash, a colon or a question mark
// would change which address is called. "abc-1.5" passes, "models/abc" does not.
bool usableGeminiModel(const std::string& model) {
  if (model.empty()) return false;
  for (char c : model)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
          c == '_'))
      return false;
  return true;
}

// A function's static is built on first use, so the mutex is ready even for a call made while
// other globals are still being set up.
std::mutex& configMutex() {
  static std::mutex m;
  return m;
}

// Returns a reference to the shared value, so configMutex() must be held for as long as the caller
// reads or writes through it.
std::optional<WexoOpenAIClient::ServerConfig>& configCache() {
  static std::optional<WexoOpenAIClient::ServerConfig> cache;
  return cache;
}


// The user text stands in a request's tree as this marker while the tree is
// dumped; the text, escaped, then takes the marker's place, so a large
// document is neither copied into the tree nor dumped through it.
const std::string& userMarker() {
  // Control characters keep the marker apart from ordinary prompt text. It must be a whole string
  // value in the tree, because the search in the dump includes the quotes on both sides.
  static const std::string marker = "\x01\x02user text\x02\x01";
  return marker;
}
// The marker as dump() spells it, quotes included. It has to change together with userMarker(); if
// the two differ, UserTextBody::make() finds nothing and every request falls back to dumping the
// whole tree.
constexpr std::string_view kDumpedUserMarker = "\"\\u0001\\u0002user text\\u0002\\u0001\"";

// Feeds `out` the text escaped as the JSON dump escapes it (control
// characters, quote and backslash; UTF-8 kept); false when the text is not
// well-formed UTF-8, which the dump refuses with its own error.
template <class Out>
bool escapeJSONText(std::string_view text, Out&& out) {
  static constexpr char kHex[] = "0123456789abcdef";
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p < end) {
    const unsigned char c = *p;
    if (c >= 0x80) {
      // The well-formed sequences: no overlong forms, surrogates or code
      // points past U+10FFFF.
      std::size_t n = 0;
      // These bounds apply to the second byte alone; later bytes take 80 to BF. ED A0 80 would be
      // the surrogate U+D800 and fails because A0 lies above 9F; F4 90 fails because 90 lies above
      // 8F.
      unsigned char low = 0x80, high = 0xBF;
      if (c >= 0xC2 && c <= 0xDF) {
        n = 1;
      } else if (c >= 0xE0 && c <= 0xEF) {
        n = 2;
        if (c == 0xE0) low = 0xA0;
        if (c == 0xED) high = 0x9F;
      } else if (c >= 0xF0 && c <= 0xF4) {
        n = 3;
        if (c == 0xF0) low = 0x90;
        if (c == 0xF4) high = 0x8F;
      } else {
        return false;
      }
      // A character cut off by the end of the text is refused before its missing bytes are read:
      // with two bytes left, a three-byte lead has n = 2, and 2 <= 2 returns false.
      if (static_cast<std::size_t>(end - p) <= n || p[1] < low || p[1] > high) return false;
      for (std::size_t i = 2; i <= n; ++i)
        if (p[i] < 0x80 || p[i] > 0xBF) return false;
      out(std::string_view(reinterpret_cast<const char*>(p), n + 1));
      p += n + 1;
      continue;
    }
    // Plain ASCII goes out in one piece instead of byte by byte. When the run is empty, the byte
    // at p is one that needs an escape, which is what the switch below relies on.
    const unsigned char* run = p;
    while (p < end && *p >= 0x20 && *p < 0x80 && *p != '"' && *p != '\\') ++p;
    if (p > run) {
      out(std::string_view(reinterpret_cast<const char*>(run), static_cast<std::size_t>(p - run)));
      continue;
    }
    switch (c) {
      case '\b': out("\\b"); break;
      case '\t': out("\\t"); break;
      case '\n': out("\\n"); break;
      case '\f': out("\\f"); break;
      case '\r': out("\\r"); break;
      case '"': out("\\\""); break;
      case '\\': out("\\\\"); break;
      default: {
        const char code[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
        out(std::string_view(code, 6));
      }
    }
    ++p;
  }
  return true;
}

// The dump of the tree `make` builds around the user text, the same bytes as
// `make(user).dump()`, without the text ever copied: the tree is dumped
// around the marker, and the escaped text takes the marker's place as the
// body goes out, a slice at a time. The text must outlive the request.
class UserTextBody final : public platform::HttpBodyStream {
 public:
  // None where the marker is not once in the dump or the text is not
  // well-formed UTF-8 (the dump of the whole tree decides then).
  static std::shared_ptr<UserTextBody> make(const std::function<nlohmann::json(const std::string&)>& tree,
                                            const std::string& user) {
    std::string shape = tree(userMarker()).dump();
    const std::size_t at = shape.find(kDumpedUserMarker);
    // A second hit, for instance when the system text equals the marker, would leave it open which
    // one stands for the user text, so the caller then dumps the real tree instead.
    if (at == std::string::npos || shape.find(kDumpedUserMarker, at + 1) != std::string::npos) return nullptr;
    // This first pass writes nothing. It counts the escaped bytes, so that size() is exact before
    // the first read, and it checks the UTF-8, which is why next_slice() can ignore the result of
    // its own escaping.
    std::uint64_t escaped = 0;
    if (!escapeJSONText(user, [&](std::string_view piece) { escaped += piece.size(); })) return nullptr;
    // The tail has to be taken before shape is shortened, or it would be lost. The match covered
    // the marker's quotes, so both are put back: {"user":MARKER,"x":1} splits into the head
    // {"user":" and the tail ","x":1}.
    std::string tail = shape.substr(at + kDumpedUserMarker.size());
    shape.resize(at);
    shape += '"';
    tail.insert(tail.begin(), '"');
    return std::shared_ptr<UserTextBody>(new UserTextBody(std::move(shape), std::move(tail), user, escaped));
  }

  // Has to equal the sum of all that read() hands out. For the text a"b the middle part counts 4
  // bytes, since the quote gains a backslash.
  std::uint64_t size() const override { return head_.size() + escaped_ + tail_.size(); }

  // Goes back to the first byte so that another try sends the same body. The slice must be emptied
  // as well: an empty slice at offset 0 is what makes read() ask next_slice() for the start of the
  // text.
  void restart() override {
    part_ = 0;
    offset_ = 0;
    consumed_ = 0;
    slice_.clear();
  }

  // Fills the buffer across the borders of head, text and tail, so a count below the capacity
  // means that the body has ended, and further calls give 0.
  std::size_t read(char* buffer, std::size_t capacity) override {
    std::size_t written = 0;
    while (written < capacity && part_ < 3) {
      const std::string_view from = current();
      if (offset_ < from.size()) {
        const std::size_t n = std::min(capacity - written, from.size() - offset_);
        std::copy_n(from.data() + offset_, n, buffer + written);
        offset_ += n;
        written += n;
        continue;
      }
      // next_slice() sets offset_ back to 0 itself. For an empty text it answers false at once,
      // and the tail follows the head directly, which leaves an empty string in the JSON.
      if (part_ == 1 && next_slice()) continue;
      ++part_;
      offset_ = 0;
    }
    return written;
  }

 private:
  UserTextBody(std::string head, std::string tail, const std::string& user, std::uint64_t escaped)
      : head_(std::move(head)), tail_(std::move(tail)), user_(user), escaped_(escaped) {}

  std::string_view current() const {
    if (part_ == 0) return head_;
    if (part_ == 1) return slice_;
    return tail_;
  }

  // The next slice of the text escaped, cut before a byte that starts a
  // character so that each slice is well-formed on its own; false at the end.
  bool next_slice() {
    // Counts bytes of the text before escaping. A control character grows from one byte to six, so
    // a slice of nothing else takes 384 KiB in memory; the text as a whole is never held in
    // escaped form.
    constexpr std::size_t kSlice = std::size_t{64} << 10;
    slice_.clear();
    offset_ = 0;
    if (consumed_ >= user_.size()) return false;
    // The loop below moves the cut past continuation bytes. If byte 65536 is the second of a
    // three-byte character, end becomes 65538 and the slice keeps the character whole; cut in the
    // middle, escaping would stop there and the body would fall short of size().
    std::size_t end = std::min(user_.size(), consumed_ + kSlice);
    while (end < user_.size() && (static_cast<unsigned char>(user_[end]) & 0xC0) == 0x80) ++end;
    escapeJSONText(std::string_view(user_).substr(consumed_, end - consumed_),
                   [&](std::string_view piece) { slice_.append(piece); });
    consumed_ = end;
    return true;
  }

  std::string head_;  // the dump before the text, and its opening quote
  std::string tail_;  // the closing quote and the rest of the dump
  // A reference, not a copy: the caller's string must also stay unchanged until the last try is
  // over, since escaped_ was counted from it once and is not counted again.
  const std::string& user_;
  std::uint64_t escaped_ = 0;
  int part_ = 0;  // head, text, tail
  std::size_t offset_ = 0;
  std::size_t consumed_ = 0;  // of the text
  std::string slice_;
};

// The request's body: streamed from the user text where it can be, else
// the dump of the whole tree (which throws for malformed text, as before).
void setBodyAroundUser(platform::HttpRequest& request, const std::function<nlohmann::json(const std::string&)>& tree,
                       const std::string& user) {
  if (std::shared_ptr<UserTextBody> body = UserTextBody::make(tree, user)) {
    request.body_stream = std::move(body);
    return;
  }
  request.body = tree(user).dump();
}

// A POST of the body's text with the providers' error envelope turned into
// `http`.
nlohmann::json postBody(WexoAITask& task, const std::string& url, const std::map<std::string, std::string>& headers,
                        const std::function<void(platform::HttpRequest&)>& body);

platform::HttpRequest nativeTextRequest(const std::string& url);

}  // namespace

// ---- transport

bool WexoOpenAIClient::isTransientTransportError(const platform::HttpResponse& failure) {
  return platform::is_transient_transport_failure(failure);
}

std::string WexoOpenAIClient::networkErrorMessage(const platform::HttpResponse& failure,
                                                  const std::optional<std::string>& url) {
  std::string target = url ? hostOf(*url) : std::string();
  if (target.empty()) target = "the AI endpoint";
  const std::string description = failure.transport_error.value_or("the request failed");
  using F = platform::HttpTransportFailure;
  std::string reason;
  switch (failure.failure) {
    case F::none:
    case F::other:
      // With no known cause, the transport's own words stand alone, without the advice about
      // connection, VPN or proxy that follows the named causes.
      return description;
    case F::cannot_find_host: reason = "its hostname could not be resolved (DNS)"; break;
    case F::cannot_connect: reason = "the connection was refused"; break;
    case F::not_connected: reason = "this computer appears to be offline"; break;
    case F::connection_lost: reason = "the connection was lost"; break;
    case F::timed_out: reason = "the request timed out"; break;
    case F::secure_connection_failed: reason = "the secure connection failed"; break;
    case F::bad_server_response: reason = description; break;
  }
  return "Network error: could not reach " + target + " \u2014 " + reason + ". " +
         "Check your internet connection, and any VPN, proxy or firewall that may block " + target +
         ", then try again.";
}

// Answers with the reply for any HTTP status it does not try again, 400 and 500 included, and
// leaves the meaning to the caller. It throws for cancellation, a refused address and a transport
// failure that is final. An attempts value below 1 counts as one try.
WexoOpenAIClient::Reply WexoOpenAIClient::send(WexoAITask& task, platform::HttpRequest request, int attempts) {
  const int tries = std::max(1, attempts);
  const bool post = request.method == "POST";
  request.cancel = task.flag();
  // Every request carries a key; the session judges where it goes again.
  request.reach = platform::HttpReach::own_server;
  // Tries share one body text: a request for a large document is not
  // copied for each.
  if (tries > 1 && !request.body.empty() && !request.shared_body) {
    // A moved-from string may still hold something, so body is then set to empty explicitly and
    // shared_body stays the one source of the text. Streamed bodies have an empty body and pass by
    // this step.
    request.shared_body = std::make_shared<const std::string>(std::move(request.body));
    request.body = std::string();
  }
  platform::HttpSession& http = *WexoAIPrefs::stores().http;
  // Copied before the loop, because the last try moves the request away while the messages after
  // it still name its address and host.
  const std::string url = request.url;
  const std::string host = [&] {
    std::string h = hostOf(url);
    return h.empty() ? std::string("?") : h;
  }();
  for (int n = 0;; ++n) {
    if (task.isCancelled()) throw WexoAIError::cancelled();
    // With 3 tries n runs through 0, 1 and 2, and n = 2 is the last, so there are at most two
    // waits.
    const bool last = n >= tries - 1;
    // The last try hands its request over; earlier ones keep it for the next.
    platform::HttpResponse response = last ? http.perform(std::move(request)) : http.perform(request);
    if (response.cancelled || task.isCancelled()) throw WexoAIError::cancelled();
    if (response.address_refused) throw WexoAIError::api(insecureAddressSentence(url));
    if (response.transport_error) {
      using F = platform::HttpTransportFailure;
      // A POST is sent again only when it cannot have reached the server.
      const bool unsent = response.failure == F::cannot_find_host || response.failure == F::cannot_connect;
      if (!last && isTransientTransportError(response) && (!post || unsent)) {
        // The wait doubles with each try: 2 to 3 seconds after the first, 4 to 5 after the second,
        // before waitScale is applied.
        const double w = 2.0 * std::pow(2.0, n) + jitter();
        platform::log(platform::LogLevel::Warn, "",
                      std::string("[AIConsole] transport failure ") + failureName(response.failure) + " reaching " +
                          host + " \u2014 retry " + std::to_string(n + 1) + "/" + std::to_string(tries - 1) + " in " +
                          std::to_string(static_cast<long long>(w)) + "s");
        sleepOrThrow(task, w);
        continue;
      }
      throw WexoAIError::api(networkErrorMessage(response, url));
    }
    const long status = response.status;
    // A POST goes again on 429 and 503 alone, while a GET does so on any 5xx as well. On the last
    // try a status of this kind is returned like any other, and the caller words the failure.
    const bool retryable = transientStatus(status) && (!post || postRetriedStatus(status));
    if (!last && retryable) {
      double w = 2.0 * std::pow(2.0, n) + jitter();
      if (std::optional<std::string> after = platform::header_value(response, "retry-after")) {
        double r = 0;
        // The header can lengthen the wait but not shorten it, and 60 seconds is the ceiling. With
        // w at 2.4, a header of 1 leaves 2.4, 10 gives 10 and 300 gives 60. A value that does not
        // parse as a finite number changes nothing.
        if (platform::parse_double(utilities::trimmed(*after), &r) && std::isfinite(r)) w = std::min(std::max(w, r), 60.0);
      }
      platform::log(platform::LogLevel::Warn, "",
                    "[AIConsole] HTTP " + std::to_string(status) + " (transient) \u2014 retry " + std::to_string(n + 1) +
                        "/" + std::to_string(tries - 1) + " in " + std::to_string(static_cast<long long>(w)) + "s");
      sleepOrThrow(task, w);
      continue;
    }
    return {status, std::move(response.body), std::move(response.headers)};
  }
}

nlohmann::json WexoOpenAIClient::postJSON(WexoAITask& task, const std::string& url,
                                          const std::map<std::string, std::string>& headers,
                                          const nlohmann::json& body) {
  // Its headers carry the user's key.
  if (!keyedAddressAllowed(url)) throw WexoAIError::api(insecureAddressSentence(url));
  return postBody(task, url, headers, [&](platform::HttpRequest& request) {
    // Malformed UTF-8 is replaced by U+FFFD here, so the request still goes out. The dumps in
    // setBodyAroundUser() and nativeRequest() use the default handler, which throws instead.
    request.body = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  });
}

namespace {

nlohmann::json postBody(WexoAITask& task, const std::string& url, const std::map<std::string, std::string>& headers,
                        const std::function<void(platform::HttpRequest&)>& body) {
  platform::HttpRequest request;
  request.method = "POST";
  request.url = url;
  request.timeout = std::chrono::seconds(600);
  // Header names do not depend on letter case, so a caller's own "content-type" counts in any
  // spelling and the default is not added beside it.
  bool typed = false;
  for (const auto& [name, value] : headers) typed = typed || utilities::ascii_lowercased(name) == "content-type";
  if (!typed) request.headers.emplace_back("Content-Type", "application/json");
  for (const auto& [name, value] : headers) request.headers.emplace_back(name, value);
  // The callback puts the content in, either as body or as body_stream. It runs before send(),
  // which looks at body to decide whether the tries can share it.
  body(request);
  WexoOpenAIClient::Reply reply = WexoOpenAIClient::send(task, std::move(request), 3);
  nlohmann::json json = parsedObject(reply.body);
  // Success is exactly 200; any other status throws, another 2xx included. An answer of 429
  // without an error envelope reads "AI (429): HTTP 429" followed by the congestion sentence.
  if (reply.status == 200) return json;
  const std::string message = envelopeMessage(json).value_or("HTTP " + std::to_string(reply.status));
  std::string text = "AI (" + std::to_string(reply.status) + "): " + message;
  text += postFailureTail(reply.status);
  throw WexoAIError::http(reply.status, std::move(text));
}

}  // namespace

// ---- keys

std::optional<platform::HttpRequest> WexoOpenAIClient::modelListRequest(Provider provider, std::string_view key,
                                                                        bool forTest) {
  // None has two meanings: native has no model list here, or the address may not carry a key. A
  // caller that must tell them apart has to check for native first, as testKey() does.
  if (provider == Provider::native) return std::nullopt;
  const std::string k = utilities::trimmed(key);
  platform::HttpRequest request;
  request.method = "GET";
  const std::string base = WexoAIPrefs::apiBase(provider);
  switch (provider) {
    case Provider::claude:
      // A key test looks at the status and the error text, so it leaves out the page size; a real
      // listing asks for 1000 entries at once, here and for Gemini below.
      request.url = base + "/v1/models" + (forTest ? "" : "?limit=1000");
      request.headers = {{"x-api-key", k}, {"anthropic-version", "2023-06-01"}};
      break;
    case Provider::openai:
      request.url = base + "/v1/models";
      request.headers = {{"Authorization", "Bearer " + k}};
      break;
    case Provider::gemini:
      request.url = base + "/v1beta/models" + (forTest ? "" : "?pageSize=1000");
      request.headers = {{"x-goog-api-key", k}};
      break;
    case Provider::native:
      return std::nullopt;
  }
  if (!keyedAddressAllowed(request.url)) return std::nullopt;
  request.reach = platform::HttpReach::own_server;
  return request;
}

// None means that the provider accepted the key; otherwise the text is a sentence for the user.
// There is one try with a 15 second limit, so somebody waiting for the answer is not held up by
// the waits of send().
std::optional<std::string> WexoOpenAIClient::testKey(WexoAITask& task, Provider provider, std::string_view key) {
  const std::string k = utilities::trimmed(key);
  if (k.empty()) return "Enter a key first.";
  if (provider == Provider::native) return "Native uses the server key \u2014 nothing to test here.";
  std::optional<platform::HttpRequest> request = modelListRequest(provider, k, true);
  // Empty keys and native were answered above, so a missing request can only mean that the address
  // was refused.
  if (!request) return insecureAddressSentence(WexoAIPrefs::apiBase(provider));
  request->timeout = std::chrono::seconds(15);
  request->cancel = task.flag();
  const std::string url = request->url;
  platform::HttpResponse response = WexoAIPrefs::stores().http->perform(std::move(*request));
  if (response.cancelled) return "The test was cancelled.";
  if (response.transport_error) return networkErrorMessage(response, url);
  if (response.status <= 0) return "No response from the provider.";
  if (response.status >= 200 && response.status <= 299) return std::nullopt;
  nlohmann::json json = nlohmann::json::parse(response.body, nullptr, false);
  std::optional<std::string> message = json.is_discarded() ? std::nullopt : envelopeMessage(json);
  // The provider's own message comes first, as it can say more than the general sentence for 401
  // and 403 below.
  if (message) return message;
  if (response.status == 401 || response.status == 403)
    return "Invalid or unauthorized key (HTTP " + std::to_string(response.status) + ").";
  return "HTTP " + std::to_string(response.status) + ".";
}

// ---- one-shot requests

nlohmann::json WexoOpenAIClient::anthropicUserContent(const std::string& user,
                                                      const std::vector<WexoAIAttachment>& attachments) {
  // In this and the two builders below the user text has to remain a string value of its own.
  // Joined to a prefix, the quoted marker would not be found in the dump, and the text would no
  // longer be streamed.
  if (attachments.empty()) return user;
  nlohmann::json blocks = nlohmann::json::array();
  for (const WexoAIAttachment& a : attachments)
    blocks.push_back({{"type", "image"}, {"source", {{"type", "base64"}, {"media_type", a.mediaType}, {"data", a.base64}}}});
  blocks.push_back({{"type", "text"}, {"text", user}});
  return blocks;
}

nlohmann::json WexoOpenAIClient::openAIUserContent(const std::string& user,
                                                   const std::vector<WexoAIAttachment>& attachments) {
  if (attachments.empty()) return user;
  nlohmann::json blocks = nlohmann::json::array();
  blocks.push_back({{"type", "text"}, {"text", user}});
  // The image travels inside the request as a data URL: type image/png gives
  // "data:image/png;base64," followed by the attachment's base64 text.
  for (const WexoAIAttachment& a : attachments)
    blocks.push_back({{"type", "image_url"}, {"image_url", {{"url", "data:" + a.mediaType + ";base64," + a.base64}}}});
  return blocks;
}

// Always an array, even without attachments, unlike the other two builders, which then give the
// bare string.
nlohmann::json WexoOpenAIClient::geminiParts(const std::string& user, const std::vector<WexoAIAttachment>& attachments) {
  nlohmann::json parts = nlohmann::json::array();
  for (const WexoAIAttachment& a : attachments)
    parts.push_back({{"inline_data", {{"mime_type", a.mediaType}, {"data", a.base64}}}});
  parts.push_back({{"text", user}});
  return parts;
}

std::string WexoOpenAIClient::complete(WexoAITask& task, Provider provider, std::string_view key,
                                       const std::string& system, const std::string& user,
                                       const std::vector<WexoAIAttachment>& attachments) {
  const std::string model = WexoAIPrefs::resolveModel(task, provider, key);
  if (provider == Provider::native)
    return nativeComplete(task, "auto", system, user, false, attachments, std::nullopt).content;
  const std::string k = utilities::trimmed(key);
  const std::string base = WexoAIPrefs::apiBase(provider);
  std::string url;
  std::map<std::string, std::string> headers;
  switch (provider) {
    case Provider::claude:
      url = base + "/v1/messages";
      headers = {{"x-api-key", k}, {"anthropic-version", "2023-06-01"}};
      break;
    case Provider::openai:
      url = base + "/v1/chat/completions";
      headers = {{"Authorization", "Bearer " + k}};
      break;
    case Provider::gemini:
      if (!usableGeminiModel(model)) throw WexoAIError::badResponse();
      url = base + "/v1beta/models/" + model + ":generateContent";
      headers = {{"x-goog-api-key", k}};
      break;
    case Provider::native:
      break;
  }
  // Stops before the body is built. send() turns a refusal by the session into the same sentence,
  // so the user reads the same words in both cases.
  if (!keyedAddressAllowed(url)) throw WexoAIError::api(insecureAddressSentence(url));
  // Runs once with the marker and, if streaming is not possible, again with the real text. It must
  // therefore change nothing outside itself and place the text exactly once.
  const auto make = [&](const std::string& text) {
    nlohmann::json body = nlohmann::json::object();
    switch (provider) {
      case Provider::claude:
        body["model"] = model;
        body["max_tokens"] = 64000;
        body["messages"] =
            nlohmann::json::array({{{"role", "user"}, {"content", anthropicUserContent(text, attachments)}}});
        // The system text has a different place for each provider: a top-level field here, a first
        // message for OpenAI, and system_instruction for Gemini. When empty it is left out
        // altogether.
        if (!system.empty()) body["system"] = system;
        break;
      case Provider::openai: {
        nlohmann::json messages = nlohmann::json::array();
        if (!system.empty()) messages.push_back({{"role", "system"}, {"content", system}});
        messages.push_back({{"role", "user"}, {"content", openAIUserContent(text, attachments)}});
        body["model"] = model;
        body["messages"] = std::move(messages);
        break;
      }
      case Provider::gemini:
        body["contents"] = nlohmann::json::array({{{"parts", geminiParts(text, attachments)}}});
        if (!system.empty()) body["system_instruction"] = {{"parts", nlohmann::json::array({{{"text", system}}})}};
        break;
      case Provider::native:
        break;
    }
    return body;
  };
  const nlohmann::json reply =
      postBody(task, url, headers, [&](platform::HttpRequest& request) { setBodyAroundUser(request, make, user); });
  std::string text;
  switch (provider) {
    case Provider::claude: {
      // Looked at before any text is gathered, so that an answer cut off at max_tokens is not
      // taken for a complete one, even though it holds usable blocks.
      auto stop = reply.find("stop_reason");
      if (stop != reply.end() && stop->is_string() && *stop == "max_tokens")
        throw WexoAIError::api(
            "Reply truncated: the model hit its output limit (max_tokens). Try a simpler request or a smaller "
            "document.");
      // Text blocks are joined in order with nothing between them; blocks of another type are
      // passed over.
      auto content = reply.find("content");
      if (content != reply.end() && content->is_array())
        for (const nlohmann::json& block : *content)
          if (block.is_object() && block.value("type", "") == "text" && block.contains("text") &&
              block["text"].is_string())
            text += block["text"].get<std::string>();
      break;
    }
    case Provider::openai: {
      // Only the first choice is read. A null content fails the string test, leaves the text empty
      // and so ends in badResponse() below.
      auto choices = reply.find("choices");
      if (choices != reply.end() && choices->is_array() && !choices->empty()) {
        const nlohmann::json& first = (*choices)[0];
        if (first.is_object() && first.contains("message") && first["message"].is_object()) {
          const nlohmann::json& message = first["message"];
          if (message.contains("content") && message["content"].is_string()) text = message["content"];
        }
      }
      break;
    }
    case Provider::gemini: {
      // As with OpenAI, only the first candidate counts, but its text may be spread over several
      // parts, which are joined in order.
      auto candidates = reply.find("candidates");
      if (candidates != reply.end() && candidates->is_array() && !candidates->empty()) {
        const nlohmann::json& first = (*candidates)[0];
        if (first.is_object() && first.contains("content") && first["content"].is_object()) {
          const nlohmann::json& content = first["content"];
          if (content.contains("parts") && content["parts"].is_array())
            for (const nlohmann::json& part : content["parts"])
              if (part.is_object() && part.contains("text") && part["text"].is_string())
                text += part["text"].get<std::string>();
        }
      }
      break;
    }
    case Provider::native:
      break;
  }
  // The common end for a missing field, an unexpected shape, an unreadable body and an answer that
  // is really empty: callers never get an empty string.
  if (text.empty()) throw WexoAIError::badResponse();
  return text;
}

// ---- native backend

std::vector<WexoAISpeedOption> WexoOpenAIClient::parseSpeedOptions(const nlohmann::json* value) {
  // Entries without a usable id are dropped, and of two equal ids the first stays. From
  // [{"id":"fast","position":2},{"id":"slow"},{"id":"fast"}] come slow at position 1 and then fast
  // at 2; the third entry is gone. A missing or blank label shows the id.
  std::vector<WexoAISpeedOption> out;
  if (!value || !value->is_array()) return out;
  std::int64_t index = 0;
  for (const nlohmann::json& element : *value) {
    // Counted before any entry is skipped, so the default position is the entry's place in the
    // array as sent, not its place among those kept.
    const std::int64_t i = index++;
    if (!element.is_object()) continue;
    auto id = element.find("id");
    if (id == element.end() || !id->is_string()) continue;
    std::string idText = utilities::trimmed(id->get<std::string>());
    if (idText.empty()) continue;
    if (std::any_of(out.begin(), out.end(), [&](const WexoAISpeedOption& o) { return o.id == idText; })) continue;
    std::string label;
    auto l = element.find("label");
    if (l != element.end() && l->is_string()) label = utilities::trimmed(l->get<std::string>());
    if (label.empty()) label = idText;
    std::int64_t position = i;
    auto p = element.find("position");
    if (p != element.end() && p->is_number()) position = static_cast<std::int64_t>(p->get<double>());
    out.push_back({std::move(idText), std::move(label), position});
  }
  // The sort must be stable: entries with equal positions keep the order in which the server
  // listed them.
  std::stable_sort(out.begin(), out.end(),
                   [](const WexoAISpeedOption& a, const WexoAISpeedOption& b) { return a.position < b.position; });
  return out;
}

// The next fetch asks the server again. A fetch already under way can still store its answer after
// this call.
void WexoOpenAIClient::clearServerConfigCache() {
  std::lock_guard lock(configMutex());
  configCache().reset();
}

std::optional<WexoOpenAIClient::ServerConfig> WexoOpenAIClient::fetchServerConfig(WexoAITask& task) {
  {
    // The lock ends with this block, before the request, so a slow server does not hold up other
    // threads and the lock taken at the end cannot block on this one. Two threads may therefore
    // both fetch, and the later answer stays. Failures are not stored, so the next call tries
    // again.
    std::lock_guard lock(configMutex());
    if (configCache()) return configCache();
  }
  std::string url;
  if (utilities::appSupportAddress("/ai/config", true, &url) != utilities::AppSupportAddress::usable)
    return std::nullopt;
  platform::HttpRequest request;
  request.url = url;
  request.timeout = std::chrono::seconds(75);
  request.headers = {{"X-Api-Key", utilities::feedbackIngestKey()}};
  request.cancel = task.flag();
  request.reach = platform::HttpReach::own_server;
  platform::HttpResponse response = WexoAIPrefs::stores().http->perform(std::move(request));
  if (response.transport_error || response.status != 200) return std::nullopt;
  nlohmann::json json = nlohmann::json::parse(response.body, nullptr, false);
  if (json.is_discarded() || !json.is_object()) return std::nullopt;
  ServerConfig config;
  auto text = [&](const char* name) -> std::optional<std::string> {
    auto it = json.find(name);
    if (it == json.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
  };
  config.model = text("model");
  // An empty model counts as not given, like the empty default speed below, so callers have one
  // case to test. The prompt version is kept as sent.
  if (config.model && config.model->empty()) config.model.reset();
  config.promptVersion = text("system_prompt_version");
  auto options = json.find("options");
  config.speedOptions = parseSpeedOptions(options == json.end() ? nullptr : &*options);
  config.defaultSpeed = text("default");
  if (config.defaultSpeed && config.defaultSpeed->empty()) config.defaultSpeed.reset();
  std::lock_guard lock(configMutex());
  configCache() = config;
  return config;
}

// For a caller whose tree is complete already; the whole tree is dumped into body at once, and
// nothing is streamed.
platform::HttpRequest WexoOpenAIClient::nativeRequest(const std::string& url, const nlohmann::json& body) {
  platform::HttpRequest request = nativeTextRequest(url);
  request.body = body.dump();
  return request;
}

namespace {

// Leaves the body to the caller: nativeRequest() sets body, while nativeComplete() goes through
// setBodyAroundUser(). The user's own provider keys play no part in these headers.
platform::HttpRequest nativeTextRequest(const std::string& url) {
  platform::HttpRequest request;
  request.method = "POST";
  request.url = url;
  request.timeout = std::chrono::seconds(600);
  request.headers = {{"Content-Type", "application/json"},
                     {"X-Api-Key", utilities::feedbackIngestKey()},
                     {"X-Device-Id", utilities::feedbackDeviceId()}};
  return request;
}

}  // namespace

WexoOpenAIClient::NativeReply WexoOpenAIClient::nativeComplete(WexoAITask& task, const std::string& model,
                                                               const std::string& system, const std::string& user,
                                                               bool systemCustom,
                                                               const std::vector<WexoAIAttachment>& images,
                                                               const std::optional<std::string>& purpose) {
  std::string url;
  // Settled before anything is built, so that a server that is not set up, or one without https,
  // gets its own sentence instead of a network error.
  switch (utilities::appSupportAddress("/ai", true, &url)) {
    case utilities::AppSupportAddress::usable:
      break;
    case utilities::AppSupportAddress::not_set_up:
      throw WexoAIError::api("The native AI server is not configured.");
    case utilities::AppSupportAddress::not_https:
      throw WexoAIError::api(insecureAddressSentence(utilities::feedbackEndpoint()));
    case utilities::AppSupportAddress::misconfigured:
      throw WexoAIError::badResponse();
  }
  // Optional fields are left out rather than sent empty, but system always goes along, even when
  // empty, unlike in complete(). As there, the function can run twice, first with the marker.
  const auto make = [&](const std::string& text) {
    nlohmann::json body = {{"system", system}, {"user", text}};
    if (!model.empty()) body["model"] = model;
    if (systemCustom) body["system_custom"] = true;
    if (purpose) body["purpose"] = *purpose;
    if (!images.empty()) {
      nlohmann::json list = nlohmann::json::array();
      for (const WexoAIAttachment& a : images) list.push_back({{"mime", a.mediaType}, {"dataB64", a.base64}});
      body["images"] = std::move(list);
    }
    return body;
  };
  platform::HttpRequest request = nativeTextRequest(url);
  setBodyAroundUser(request, make, user);
  Reply reply = send(task, std::move(request), 3);
  // Parsed here and not through parsedObject(), because a 200 whose body is no object has to fail,
  // and because this server puts a short code in "error" that is compared below.
  nlohmann::json json = nlohmann::json::parse(reply.body, nullptr, false);
  if (reply.status == 200) {
    if (json.is_discarded() || !json.is_object()) throw WexoAIError::badResponse();
    auto content = json.find("content");
    if (content == json.end() || !content->is_string() || content->get<std::string>().empty())
      throw WexoAIError::badResponse();
    NativeReply out{content->get<std::string>(), std::nullopt};
    auto ms = json.find("ms");
    if (ms != json.end() && ms->is_number()) out.ms = static_cast<std::int64_t>(ms->get<double>());
    return out;
  }
  // Starts as "HTTP 500", for example, and gives way to the server's code when there is one, so
  // the last sentence always has something to show.
  std::string code = "HTTP " + std::to_string(reply.status);
  if (!json.is_discarded() && json.is_object() && json.contains("error") && json["error"].is_string())
    code = json["error"].get<std::string>();
  if (code == "daily_limit") {
    // Stands in when the server names no whole number. The code can only be "daily_limit" if json
    // is an object, so its members can be looked up without another check.
    std::int64_t limit = 50;
    if (json.contains("limit") && json["limit"].is_number_integer()) limit = json["limit"].get<std::int64_t>();
    throw WexoAIError::api("Daily AI limit reached (" + std::to_string(limit) + " calls/day). Try again tomorrow.");
  }
  if (code == "ai_not_configured")
    throw WexoAIError::api("AI is not configured on the server (missing Anthropic/OpenAI key on Render for this model).");
  std::string text = "AI (" + std::to_string(reply.status) + "): " + code;
  text += postFailureTail(reply.status);
  throw WexoAIError::api(std::move(text));
}

// ---- small pieces

std::string normalizedNativeModel(const std::optional<std::string>& choice) {
  // Gives a name in lower case without outer blanks, or "auto" for none, an empty one and whatever
  // matches no known prefix.
  if (!choice) return "auto";
  const std::string t = utilities::ascii_lowercased(utilities::trimmed(*choice));
  if (t.empty() || t == "auto") return "auto";
  // The rest of the name may hold neither the prefix again nor a blank, as two names run together
  // would: "claude-aclaude-b" and "claude-a b" become "auto", while " Claude-A " becomes
  // "claude-a". The gpt- names follow the same rule.
  if (t.starts_with("claude-"))
    return t.substr(7).find("claude-") == std::string::npos && t.find(' ') == std::string::npos ? t : "auto";
  if (t.starts_with("gpt-"))
    return t.substr(4).find("gpt-") == std::string::npos && t.find(' ') == std::string::npos ? t : "auto";
  // Matched by the prefix alone, so a longer name such as "o3-mini" passes unchanged.
  if (t.starts_with("o3") || t.starts_with("o4")) return t;
  return "auto";
}

bool isToolOrReasoningRejection(std::string_view message) {
  // A plain search for parts of words in any letter case, so "tool" is also found in "Tools" or
  // "tool_choice". The match is broad: any error text that mentions one of the three words counts.
  const std::string low = utilities::ascii_lowercased(message);
  return low.find("reasoning") != std::string::npos || low.find("tool") != std::string::npos ||
         low.find("function") != std::string::npos;
}

WexoAIPixelSize attachmentPixelSize(const std::vector<WexoAIImageRepresentation>& representations,
                                    WexoAIPixelSize pointSize) {
  // The largest pixel area wins and the first of equals stays: 100 x 100 beside 200 x 200 gives
  // 200 x 200. Representations without a positive pixel size are skipped; if none is left, the
  // point size is the answer.
  const WexoAIImageRepresentation* best = nullptr;
  for (const WexoAIImageRepresentation& r : representations) {
    if (!(r.pixelsWide > 0 && r.pixelsHigh > 0)) continue;
    if (!best || r.pixelsWide * r.pixelsHigh > best->pixelsWide * best->pixelsHigh) best = &r;
  }
  if (!best) return pointSize;
  return {best->pixelsWide, best->pixelsHigh};
}

bool aiNeedsKey() {
  const Provider p = WexoAIPrefs::provider();
  return p != Provider::native && !WexoAIPrefs::key(p);
}

// The tag changes with the provider and when a key is added or removed, but not when one key
// replaces another.
std::string aiKeyStateTag() {
  const Provider p = WexoAIPrefs::provider();
  if (p == Provider::native) return "native";
  return WexoAIPrefs::rawValue(p) + (WexoAIPrefs::key(p) ? ":true" : ":false");
}

std::string aiKeyStatusLine(Provider provider) {
  // Goes by the key of the provider passed in, which need not be the one chosen in the settings.
  if (WexoAIPrefs::key(provider)) return "AI: " + WexoAIPrefs::aiDefaultModel(provider) + " \u00b7 own key";
  return "AI: " + WexoAIPrefs::title(provider) + " \u2014 no key yet (add it in Settings \u25b8 AI)";
}

}  // namespace brenlow::ai
