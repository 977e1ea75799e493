#pragma once

// The process's HTTP client: requests run on one background thread over
// libcurl and complete there. Redirects are never followed, only http and
// https are spoken, and answers are cut off at a size limit. A request that
// names a reach is judged on the session's own lookup of its host, off the
// session's thread, and connects only to the addresses judged.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/http_reach.h"

namespace platform {

// A request body made as it goes out, for one too large to hold twice:
// its length is known before the first byte is sent. Read on the session's
// thread, one try at a time.
class HttpBodyStream {
 public:
  virtual ~HttpBodyStream() = default;
  // The whole body's length in bytes.
  virtual std::uint64_t size() const = 0;
  // Back to the first byte, before each try and whenever the transfer
  // starts the body again.
  virtual void restart() = 0;
  // Fills `buffer` with the next bytes, at most `capacity`, and answers how
  // many; 0 only once all `size()` bytes were given.
  virtual std::size_t read(char* buffer, std::size_t capacity) = 0;
};

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // Sent instead of `body` when set: the tries of one large request share
  // one text instead of copying it.
  std::shared_ptr<const std::string> shared_body;
  // Sent instead of either when set: the body is made piece by piece as
  // the transfer asks for it, never whole.
  std::shared_ptr<HttpBodyStream> body_stream;
  std::chrono::milliseconds timeout{75000};
  // Larger answers, and answers announcing more, end the request with a
  // transport error and `too_large`.
  std::size_t max_response_bytes = std::size_t(16) << 20;
  // When set, the body goes here in pieces instead of into the response
  // (downloads straight to a file); false ends the request with a transport
  // error. Runs on the session's thread.
  std::function<bool(std::string_view piece)> sink;
  // Bytes received so far and the announced total (0 when unknown); runs on
  // the session's thread.
  std::function<void(std::uint64_t received, std::uint64_t total)> progress;
  // A transfer slower than one byte a second for this long ends with a
  // transport error; zero leaves only `timeout`.
  std::chrono::seconds stall_timeout{0};
  // A PEM bundle of the authorities to trust instead of the system's; peer
  // verification stays on either way.
  std::string ca_file;
  // When set and turned true, the request ends at once with `cancelled`;
  // HttpSession::wake() makes a waiting session notice it without delay.
  std::shared_ptr<const std::atomic<bool>> cancel;
  // Where the request may go; refused before any connection otherwise.
  HttpReach reach = HttpReach::anywhere;
};

// What kind of failure below HTTP ended a request, for callers that decide
// whether another try may help.
enum class HttpTransportFailure {
  none,
  cannot_find_host,
  cannot_connect,
  not_connected,  // no route to any network
  connection_lost,
  timed_out,
  secure_connection_failed,
  bad_server_response,
  other,  // too large, refused by the sink, cancelled, unsupported address
};

struct HttpResponse {
  // Set when the request failed below HTTP (no connection, time-out, a reply
  // that is not HTTP); `status` is then 0.
  std::optional<std::string> transport_error;
  HttpTransportFailure failure = HttpTransportFailure::none;
  // The transfer's CURLcode when it failed below HTTP; 0 otherwise, and for
  // failures of our own (cancelled, too large, refused by the sink).
  int transport_code = 0;
  long status = 0;
  std::string body;
  // The reply's header fields in order, names in lower case.
  std::vector<std::pair<std::string, std::string>> headers;
  // The request was stopped through its `cancel` flag.
  bool cancelled = false;
  // The answer, received or announced, passed `max_response_bytes`: another
  // try would get the same answer.
  bool too_large = false;
  // The request's reach refused its address; nothing was sent.
  bool address_refused = false;
};

// The CURLcodes after which another try may reach the server: the host or
// its name server not found, no connection, the connection lost, a time-out,
// a failed TLS handshake, a reply that is not HTTP. Certificate refusals and
// a cancelled transfer are not among them. Built once.
const std::set<int>& transient_url_error_codes();
// A failure below HTTP whose code is transient; never one without a route to
// any network (nothing to wait for).
bool is_transient_transport_failure(const HttpResponse& response);

// The first header field named `name` (any case), or none.
std::optional<std::string> header_value(const HttpResponse& response, std::string_view name);

struct HttpUrl {
  std::string scheme;  // lower case
  std::string host;    // without brackets
};
// The scheme and host of an absolute http or https address; none for
// anything else or a malformed address.
std::optional<HttpUrl> parse_http_url(std::string_view url);

class HttpSession {
 public:
  // The process's session; never destroyed.
  static HttpSession& shared();

  HttpSession();
  // Ends the thread; requests still running complete with a transport error.
  ~HttpSession();
  HttpSession(const HttpSession&) = delete;
  HttpSession& operator=(const HttpSession&) = delete;

  // Starts `request`; `done` runs once, on the session's thread.
  void start(HttpRequest request, std::function<void(HttpResponse)> done);
  // Makes the session look at its requests' cancel flags now.
  void wake();
  // Runs `request` and waits for it on the calling thread (never the main
  // one); a raised cancel flag ends the wait at once.
  HttpResponse perform(HttpRequest request);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
