/*
 * Runs HTTP transfers on one background thread through curl's multi interface. start queues a
 * request on `incoming`, directly or, when it names a reach, after a separate thread has judged
 * it. loop takes the queue, begin sets up a curl handle and files the transfer in `running`,
 * curl's callbacks fill in the response, and finish removes the transfer and calls `done`. The
 * mutex guards `incoming` and `judging`, while `running` belongs to the loop's thread alone.
 * Whoever queues a transfer must wake the loop, which may be asleep in its poll.
 */
#include "platform/http_session.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <curl/curl.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <future>
#include <limits>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace platform {

namespace {

// Folds ASCII letters only, so the result does not depend on the locale.
std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// One request from start to its `done` call. curl keeps raw pointers to this object, its error
// buffer and its body, so it must stay at one heap address until finish has cleaned up the handle;
// moving the unique_ptr does not move it.
struct Transfer {
  HttpRequest request;
  std::function<void(HttpResponse)> done;
  HttpResponse response;
  curl_slist* headers = nullptr;
  char error[CURL_ERROR_SIZE] = {};
  // A callback can only tell curl to stop, which yields a general error code. These flags keep the
  // real reason for finish to report.
  bool too_large = false;
  bool sink_refused = false;
  bool cancelled = false;
  // Counted apart from the body, because with a sink the body stays empty and could not show how
  // much has come.
  std::size_t received = 0;
  // The judgement of a request that names a reach, made before it starts.
  HttpReachVerdict verdict;
  // The judged addresses pinned in a lookup cache of this transfer's own.
  curl_slist* pinned = nullptr;
  CURLSH* lookups = nullptr;
};

// curl asks for at most size * count bytes, and a return of 0 means the body has ended. Checking
// the cancel flag here stops an upload between two pieces.
std::size_t send_body(char* buffer, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  if (t->request.cancel && t->request.cancel->load()) {
    t->cancelled = true;
    return CURL_READFUNC_ABORT;
  }
  return t->request.body_stream->read(buffer, size * count);
}

// The transfer starts the body again (a reused connection found closed):
// from the first byte, skipping to `offset`.
int seek_body(void* user, curl_off_t offset, int origin) {
  auto* t = static_cast<Transfer*>(user);
  // CURL_SEEKFUNC_CANTSEEK tells curl that it may work around the seek, while CURL_SEEKFUNC_FAIL
  // below ends the transfer.
  if (origin != SEEK_SET || offset < 0) return CURL_SEEKFUNC_CANTSEEK;
  HttpBodyStream& body = *t->request.body_stream;
  body.restart();
  // The stream has no seek of its own, so bytes are read and thrown away: with full reads, an
  // offset of 10000 takes 4096, 4096 and 1808. A stream that ends before the offset fails the
  // transfer.
  char skipped[4096];
  for (auto left = static_cast<std::uint64_t>(offset); left > 0;) {
    const std::size_t n = body.read(skipped, static_cast<std::size_t>(std::min<std::uint64_t>(left, sizeof skipped)));
    if (n == 0) return CURL_SEEKFUNC_FAIL;
    left -= n;
  }
  return CURL_SEEKFUNC_OK;
}

std::size_t collect(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  std::size_t n = size * count;
  // Tested before anything is stored or handed to the sink: with a limit of 100 and 90 received, a
  // piece of 20 is refused whole. Returning a count other than n makes curl abort.
  if (t->received + n > t->request.max_response_bytes) {
    t->too_large = true;
    return 0;
  }
  t->received += n;
  if (t->request.sink) {
    if (!t->request.sink(std::string_view(data, n))) {
      t->sink_refused = true;
      return 0;
    }
    return n;
  }
  t->response.body.append(data, n);
  return n;
}

// curl calls this once for each header line, line end included. Skipped lines also return n, since
// a different count would abort the transfer.
std::size_t collect_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  std::size_t n = size * count;
  std::string_view line(data, n);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  // A new status line starts the fields of another reply (an interim one).
  if (line.starts_with("HTTP/")) {
    t->response.headers.clear();
    return n;
  }
  std::size_t colon = line.find(':');
  // The blank line that ends the headers has no colon and is dropped here, as is a line without a
  // name.
  if (colon == std::string_view::npos || colon == 0) return n;
  std::string_view value = line.substr(colon + 1);
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
  // Fields after the first 200 are dropped without an error. A repeated field keeps an entry for
  // each time it came, and names are stored in lower case for header_value.
  if (t->response.headers.size() < 200) t->response.headers.emplace_back(lower(line.substr(0, colon)), std::string(value));
  return n;
}

// `text` matters for CURLE_COULDNT_CONNECT alone: curl has one code for a refused connection and
// for a missing network, and only the message tells them apart.
HttpTransportFailure failure_kind(CURLcode code, const char* text) {
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return HttpTransportFailure::cannot_find_host;
    case CURLE_COULDNT_CONNECT:
      if (text && std::string_view(text).find("Network is unreachable") != std::string_view::npos)
        return HttpTransportFailure::not_connected;
      return HttpTransportFailure::cannot_connect;
    case CURLE_OPERATION_TIMEDOUT:
      return HttpTransportFailure::timed_out;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
      return HttpTransportFailure::connection_lost;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
      return HttpTransportFailure::secure_connection_failed;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_BAD_CONTENT_ENCODING:
      return HttpTransportFailure::bad_server_response;
    default:
      return HttpTransportFailure::other;
  }
}

}  // namespace

// Finer than failure_kind: CURLE_SSL_CONNECT_ERROR is in the set and
// CURLE_PEER_FAILED_VERIFICATION is not, though both become secure_connection_failed. So the
// choice to retry has to use the code, not the kind.
const std::set<int>& transient_url_error_codes() {
  static const std::set<int> codes = {
      CURLE_COULDNT_RESOLVE_HOST, CURLE_COULDNT_RESOLVE_PROXY, CURLE_COULDNT_CONNECT, CURLE_SEND_ERROR,
      CURLE_RECV_ERROR,           CURLE_GOT_NOTHING,           CURLE_PARTIAL_FILE,    CURLE_OPERATION_TIMEDOUT,
      CURLE_SSL_CONNECT_ERROR,    CURLE_WEIRD_SERVER_REPLY};
  return codes;
}

bool is_transient_transport_failure(const HttpResponse& response) {
  if (!response.transport_error || response.cancelled) return false;
  // Has to come before the set: not_connected carries CURLE_COULDNT_CONNECT, which the set
  // contains.
  if (response.failure == HttpTransportFailure::not_connected) return false;
  return transient_url_error_codes().contains(response.transport_code);
}

namespace {

// curl calls this during the transfer, also while no data moves, so a cancel is noticed on a
// silent connection too. A nonzero return aborts the transfer.
int report_progress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  if (t->request.cancel && t->request.cancel->load()) {
    t->cancelled = true;
    return 1;
  }
  // Nothing is reported before the first byte of the answer; a total of 0 means its length is not
  // known.
  if (t->request.progress && now > 0)
    t->request.progress(static_cast<std::uint64_t>(now), total > 0 ? static_cast<std::uint64_t>(total) : 0);
  return 0;
}

}  // namespace

// Gives nullopt for any scheme but http and https, for an empty host and for text curl cannot
// parse. The flags are 0, so curl does not guess a scheme: "host/path" alone is refused.
std::optional<HttpUrl> parse_http_url(std::string_view url) {
  CURLU* u = curl_url();
  if (!u) return std::nullopt;
  std::string text(url);
  std::optional<HttpUrl> out;
  char* scheme = nullptr;
  char* host = nullptr;
  if (curl_url_set(u, CURLUPART_URL, text.c_str(), 0) == CURLUE_OK &&
      curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
      curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK) {
    HttpUrl parsed{lower(scheme), host};
    if (parsed.host.size() >= 2 && parsed.host.front() == '[' && parsed.host.back() == ']')
      parsed.host = parsed.host.substr(1, parsed.host.size() - 2);
    if ((parsed.scheme == "http" || parsed.scheme == "https") && !parsed.host.empty()) out = parsed;
  }
  curl_free(scheme);
  curl_free(host);
  curl_url_cleanup(u);
  return out;
}

// Returns the first field of that name. Only `name` needs folding, as collect_header stored the
// fields in lower case.
std::optional<std::string> header_value(const HttpResponse& response, std::string_view name) {
  const std::string wanted = lower(name);
  for (const auto& [field, value] : response.headers)
    if (field == wanted) return value;
  return std::nullopt;
}

// State shared by the session's thread, the lookup threads and the callers. Of the calls on
// `multi`, curl_multi_wakeup is the one other threads may make while the loop runs.
struct HttpSession::Impl {
  CURLM* multi = nullptr;
  std::mutex mutex;
  std::deque<std::unique_ptr<Transfer>> incoming;
  // Keyed by the curl handle, which is what a completion message names.
  std::map<CURL*, std::unique_ptr<Transfer>> running;
  std::atomic<bool> stopping{false};
  std::thread thread;
  // Lookups of requests that name a reach, running on threads of their own.
  int judging = 0;
  // Notified under the mutex whenever `judging` falls; the destructor waits on it for zero.
  std::condition_variable judged;

  void loop();
  void judge(std::unique_ptr<Transfer> t);
  bool pin(Transfer& t, CURL* easy);
  void begin(std::unique_ptr<Transfer> t);
  void finish(CURL* easy, CURLcode code);
};

// Made on first use and never deleted, so the destructor, which joins the thread, does not run for
// it at program exit.
HttpSession& HttpSession::shared() {
  static HttpSession* session = new HttpSession();
  return *session;
}

HttpSession::HttpSession() : impl_(std::make_unique<Impl>()) {
  static std::once_flag global;
  // curl's global setup has to be done before the first handle is made, and once is enough however
  // many sessions exist.
  std::call_once(global, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  impl_->multi = curl_multi_init();
  // Started last, because the loop uses `multi` at once.
  impl_->thread = std::thread([impl = impl_.get()] { impl->loop(); });
}

HttpSession::~HttpSession() {
  // The flag is set before the wakeup; the other way round, the loop could wake, see no reason to
  // stop and sleep again.
  impl_->stopping.store(true);
  curl_multi_wakeup(impl_->multi);
  impl_->thread.join();
  std::deque<std::unique_ptr<Transfer>> late;
  {
    std::unique_lock lock(impl_->mutex);
    // Lookup threads hold a raw pointer to Impl, so nothing may be freed before the last has
    // finished. One of them may have queued its transfer after the loop took its final batch, and
    // those are collected here.
    impl_->judged.wait(lock, [this] { return impl_->judging == 0; });
    late.swap(impl_->incoming);
  }
  for (auto& t : late) {
    HttpResponse r;
    r.transport_error = "the request was cancelled";
    t->done(std::move(r));
  }
  // Comes after the wait, since each lookup thread still wakes `multi` before it counts itself
  // out.
  curl_multi_cleanup(impl_->multi);
}

// `done` normally runs on the session's thread, so it should not block there. If no lookup thread
// can be started, it runs on the caller's thread before start returns.
void HttpSession::start(HttpRequest request, std::function<void(HttpResponse)> done) {
  auto t = std::make_unique<Transfer>();
  t->request = std::move(request);
  t->done = std::move(done);
  if (t->request.reach != HttpReach::anywhere) {
    impl_->judge(std::move(t));
    return;
  }
  {
    std::lock_guard lock(impl_->mutex);
    impl_->incoming.push_back(std::move(t));
  }
  curl_multi_wakeup(impl_->multi);
}

// The lookup may wait on name servers: never on the session's thread.
void HttpSession::Impl::judge(std::unique_ptr<Transfer> t) {
  {
    // Counted before the thread exists, so that the destructor cannot see zero while a lookup is
    // about to begin.
    std::lock_guard lock(mutex);
    ++judging;
  }
  // Owned by the thread once it runs; by this call if none could start.
  Transfer* handed = t.release();
  try {
    std::thread([this, handed] {
      std::unique_ptr<Transfer> own(handed);
      own->verdict = judge_reach(own->request.url, own->request.reach);
      // The lock covers the push, the wakeup and the countdown together. The destructor therefore
      // cannot see zero before the transfer is queued and `multi` has been used for the last time.
      std::lock_guard lock(mutex);
      incoming.push_back(std::move(own));
      curl_multi_wakeup(multi);
      --judging;
      judged.notify_all();
    }).detach();
  } catch (const std::system_error&) {
    // No thread took the transfer, so this call owns it again. The count is put back first, and
    // `done` runs after the lock is released, so it may call start.
    std::unique_ptr<Transfer> own(handed);
    {
      std::lock_guard lock(mutex);
      --judging;
      judged.notify_all();
    }
    HttpResponse r;
    r.transport_error = "the network library could not start the request";
    r.failure = HttpTransportFailure::other;
    own->done(std::move(r));
  }
}

// Refuses a judged request, or makes it connect only to the addresses that
// were judged; false when it ended here.
bool HttpSession::Impl::pin(Transfer& t, CURL* easy) {
  const HttpReachVerdict& v = t.verdict;
  HttpResponse refused;
  refused.failure = HttpTransportFailure::other;
  // The flag may have been set while the lookup ran, and a cancel takes precedence over the
  // verdict.
  if (t.request.cancel && t.request.cancel->load()) {
    refused.cancelled = true;
    refused.transport_error = "the request was cancelled";
  } else if (!v.allowed) {
    refused.address_refused = true;
    refused.transport_error = v.refusal;
  } else if (v.looked_up && v.addresses.empty()) {
    refused.failure = HttpTransportFailure::cannot_find_host;
    refused.transport_code = CURLE_COULDNT_RESOLVE_HOST;
    refused.transport_error = "the host " + v.host + " could not be found";
  }
  // Each branch above sets this text, so its presence means the request ends here.
  if (refused.transport_error) {
    t.done(std::move(refused));
    return false;
  }
  // True for https to the user's own server, which judge_reach allows without a lookup: there are
  // no addresses to pin.
  if (!v.looked_up) return true;
  // A connection another request opened to this host was not judged.
  if (t.request.reach != HttpReach::own_server) curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
  // A numeric host is itself the judged address, and no lookup can change it.
  if (v.numeric) return true;
  std::string entry = v.host + ":" + std::to_string(v.port) + ":";
  for (std::size_t i = 0; i < v.addresses.size(); ++i) {
    if (i > 0) entry += ',';
    const bool six = v.addresses[i].find(':') != std::string::npos;
    entry += six ? "[" + v.addresses[i] + "]" : v.addresses[i];
  }
  // Its own cache, so that the pin neither meets nor outlives another
  // request's lookup of the same host. Without it the request does not go.
  t.lookups = curl_share_init();
  t.pinned = curl_slist_append(nullptr, entry.c_str());
  if (!t.lookups || !t.pinned || curl_share_setopt(t.lookups, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS) != CURLSHE_OK ||
      curl_easy_setopt(easy, CURLOPT_SHARE, t.lookups) != CURLE_OK ||
      curl_easy_setopt(easy, CURLOPT_RESOLVE, t.pinned) != CURLE_OK) {
    // The handle has to let go of the share first, as curl does not free a share that is still in
    // use.
    curl_easy_setopt(easy, CURLOPT_SHARE, nullptr);
    if (t.lookups) curl_share_cleanup(t.lookups);
    curl_slist_free_all(t.pinned);
    t.lookups = nullptr;
    t.pinned = nullptr;
    HttpResponse failed;
    failed.transport_error = "the network library could not start the request";
    failed.failure = HttpTransportFailure::other;
    t.done(std::move(failed));
    return false;
  }
  return true;
}

// Lets a caller that has just set a cancel flag have it seen at once, rather than when the loop's
// poll ends.
void HttpSession::wake() { curl_multi_wakeup(impl_->multi); }

// Blocks until `done` has run. It must not be called from a `done` callback on the session's
// thread, because that thread is the one that would have to complete it.
HttpResponse HttpSession::perform(HttpRequest request) {
  // Copied now, since the request is moved into start.
  std::shared_ptr<const std::atomic<bool>> cancel = request.cancel;
  std::promise<HttpResponse> promise;
  std::future<HttpResponse> future = promise.get_future();
  start(std::move(request), [&promise](HttpResponse response) { promise.set_value(std::move(response)); });
  bool woke = false;
  while (future.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
    // One wakeup is enough: the loop looks at the cancel flag of each running transfer on every
    // pass, and pin looks at it for a judged one.
    if (cancel && cancel->load() && !woke) {
      wake();
      woke = true;
    }
  }
  return future.get();
}

// Runs on the session's thread. When it fails early, `done` has been called and the transfer never
// enters `running`, so finish does not see it.
void HttpSession::Impl::begin(std::unique_ptr<Transfer> t) {
  CURL* easy = curl_easy_init();
  if (!easy) {
    HttpResponse r;
    r.transport_error = "the network library could not start the request";
    r.failure = HttpTransportFailure::other;
    t->done(std::move(r));
    return;
  }
  // pin has already called `done`, so only the handle is left to free.
  if (t->request.reach != HttpReach::anywhere && !pin(*t, easy)) {
    curl_easy_cleanup(easy);
    return;
  }
  const HttpRequest& q = t->request;
  curl_easy_setopt(easy, CURLOPT_URL, q.url.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  // A redirect comes back to the caller as an ordinary answer. If curl followed it, the new
  // address would not have been judged.
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
  // Keeps curl from using signals for its timeouts, which a program with several threads cannot
  // have.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(q.timeout.count()));
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t->error);
  if (!q.ca_file.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, q.ca_file.c_str());
  // An answer that announces more than the limit is refused before its body.
  if (q.max_response_bytes <= static_cast<std::size_t>(std::numeric_limits<curl_off_t>::max()))
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(q.max_response_bytes));
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, t.get());
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, collect_header);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, t.get());
  curl_easy_setopt(easy, CURLOPT_PRIVATE, t.get());
  if (q.progress || q.cancel) {
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, report_progress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, t.get());
    // curl leaves progress calls off by default, and without this line the callback would not run.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  }
  // Less than one byte a second for this many seconds ends the transfer as timed out, even if the
  // overall timeout has not passed.
  if (q.stall_timeout.count() > 0) {
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>(q.stall_timeout.count()));
  }
  if (q.method == "GET") {
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  } else {
    // Replaces only the method word; how the body is sent is decided by the options below, so a
    // PUT goes out in the way of a POST.
    curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, q.method.c_str());
    if (q.body_stream) {
      // The same request line and headers as a body given whole: its
      // length announced, the bytes read as they go out.
      q.body_stream->restart();
      curl_easy_setopt(easy, CURLOPT_POST, 1L);
      curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(q.body_stream->size()));
      curl_easy_setopt(easy, CURLOPT_READFUNCTION, send_body);
      curl_easy_setopt(easy, CURLOPT_READDATA, t.get());
      curl_easy_setopt(easy, CURLOPT_SEEKFUNCTION, seek_body);
      curl_easy_setopt(easy, CURLOPT_SEEKDATA, t.get());
    } else {
      const std::string& body = q.shared_body ? *q.shared_body : q.body;
      // curl does not copy this body, so it has to live in the transfer. The explicit size lets it
      // contain zero bytes.
      curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.data());
      curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    }
  }
  // No "Expect: 100-continue" round trip for large bodies.
  t->headers = curl_slist_append(t->headers, "Expect:");
  bool typed = false;
  for (const auto& [name, value] : q.headers) {
    t->headers = curl_slist_append(t->headers, (name + ": " + value).c_str());
    typed = typed || lower(name) == "content-type";
  }
  // A body goes out with the type its caller names or none, never curl's
  // form type.
  if (q.method != "GET" && !typed) t->headers = curl_slist_append(t->headers, "Content-Type:");
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t->headers);
  curl_multi_add_handle(multi, easy);
  // curl's pointers lead to the Transfer itself, so they stay valid when its unique_ptr moves into
  // the map.
  running.emplace(easy, std::move(t));
}

// Ends every transfer that reached `running`: takes it out, fills in the outcome, frees the curl
// objects and calls `done`.
void HttpSession::Impl::finish(CURL* easy, CURLcode code) {
  auto it = running.find(easy);
  // A handle already finished is not in the map, so `done` cannot be called for it twice.
  if (it == running.end()) return;
  std::unique_ptr<Transfer> t = std::move(it->second);
  running.erase(it);
  curl_multi_remove_handle(multi, easy);
  // CURLE_OK means that an answer arrived, whatever its status: a 404 is handled here too.
  if (code == CURLE_OK) {
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &t->response.status);
  } else {
    // A part of an answer is not passed on as if it were whole. Bytes already given to a sink are
    // not taken back.
    t->response.status = 0;
    t->response.body.clear();
    t->response.headers.clear();
    t->response.failure = HttpTransportFailure::other;
    // The flags go first, since curl's own code says only that a callback stopped it.
    // CURLE_FILESIZE_EXCEEDED covers an announced length above the limit, where collect never ran.
    if (t->cancelled) {
      t->response.cancelled = true;
      t->response.transport_error = "the request was cancelled";
    } else if (t->too_large || code == CURLE_FILESIZE_EXCEEDED) {
      t->response.too_large = true;
      t->response.transport_error = "the answer was larger than the limit of the request";
    } else if (t->sink_refused) {
      t->response.transport_error = "the answer could not be stored";
    } else {
      t->response.transport_error = t->error[0] ? std::string(t->error) : std::string(curl_easy_strerror(code));
      t->response.failure = failure_kind(code, t->error);
      t->response.transport_code = static_cast<int>(code);
    }
  }
  // The handle goes before the lists and the share, because it refers to them until it is cleaned
  // up.
  curl_easy_cleanup(easy);
  curl_slist_free_all(t->headers);
  curl_slist_free_all(t->pinned);
  if (t->lookups) curl_share_cleanup(t->lookups);
  t->done(std::move(t->response));
}

void HttpSession::Impl::loop() {
  while (!stopping.load()) {
    std::deque<std::unique_ptr<Transfer>> fresh;
    {
      std::lock_guard lock(mutex);
      // The queue is emptied under the lock but begun outside it: begin may call `done`, which may
      // call start and take the same mutex.
      fresh.swap(incoming);
    }
    for (auto& t : fresh) begin(std::move(t));
    // Gathered first and finished afterwards, since finish erases from `running` and would upset
    // the iteration.
    std::vector<CURL*> stopped;
    for (auto& [easy, t] : running)
      if (t->request.cancel && t->request.cancel->load()) {
        t->cancelled = true;
        stopped.push_back(easy);
      }
    for (CURL* easy : stopped) finish(easy, CURLE_ABORTED_BY_CALLBACK);
    int still = 0;
    curl_multi_perform(multi, &still);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left))
      if (msg->msg == CURLMSG_DONE) finish(msg->easy_handle, msg->data.result);
    // Sleeps until a socket is ready, a wakeup comes or a second passes. A wakeup sent before the
    // sleep begins is not lost: the poll then returns at once.
    curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
  }
  // Requests queued after the last pass have no curl handle yet, so they are answered here without
  // going through finish.
  std::deque<std::unique_ptr<Transfer>> fresh;
  {
    std::lock_guard lock(mutex);
    fresh.swap(incoming);
  }
  for (auto& t : fresh) {
    HttpResponse r;
    r.transport_error = "the request was cancelled";
    t->done(std::move(r));
  }
  while (!running.empty()) finish(running.begin()->first, CURLE_ABORTED_BY_CALLBACK);
}

}  // namespace platform
